#pragma once
// Where a script's file names point. Every relative name a script gives (an
// #include, a file it opens, writes, uploads or plays back) is taken relative to
// the folder of the script, never to the process's current folder; a '\' from a
// script made on Windows separates like '/'. Names keep their letter case.
#include <QString>

class ScriptPathResolver {
public:
    ScriptPathResolver() = default;
    // scriptFolder: the folder of the running script (with or without its final
    // separator); empty: the user's documents folder.
    explicit ScriptPathResolver(const QString& scriptFolder);

    // The folder, ending with '/'.
    const QString& scriptFolder() const { return m_folder; }

    // The absolute, cleaned path of a name: an absolute name as it is, any other
    // relative to the script's folder ("." and ".." resolved).
    QString resolve(const QString& name) const;

    // The file a path names, for telling two names of one file apart: the target of
    // its links when the file exists, else the cleaned absolute path.
    static QString canonical(const QString& absolutePath);

private:
    QString m_folder;
};
