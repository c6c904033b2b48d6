/*
 * Turns the file names of a script into absolute paths, based on a folder that the constructor
 * fixes once.
 */
#include "scripting/scriptpathresolver.h"

#include "core/pathutil.h"

#include <QDir>
#include <QFileInfo>

ScriptPathResolver::ScriptPathResolver(const QString& scriptFolder)
{
    QString folder = scriptFolder.isEmpty() ? getDocumentsFolder() : toNativeRelativePath(scriptFolder);
    if (!QDir::isAbsolutePath(folder))
        folder = QDir(folder).absolutePath();
    // cleanPath removes a final separator, so the separator that resolve relies on is added after
    // it.
    folder = QDir::cleanPath(folder);
    addTrailingBackslash(folder);
    m_folder = folder;
}

QString ScriptPathResolver::resolve(const QString& name) const
{
    const QString path = toNativeRelativePath(name);
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // Only a default-constructed resolver has an empty folder and falls back to the documents
    // folder. With "/s/a/", the name "../b.txt" gives "/s/b.txt".
    return QDir::cleanPath((m_folder.isEmpty() ? ScriptPathResolver(QString()).m_folder : m_folder) + path);
}

QString ScriptPathResolver::canonical(const QString& absolutePath)
{
    const QString target = QFileInfo(absolutePath).canonicalFilePath();
    return target.isEmpty() ? QDir::cleanPath(absolutePath) : target;
}
