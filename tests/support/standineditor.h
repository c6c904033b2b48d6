#pragma once
// The tests' side of fake_script_editor (tests/scripting/fakeeditor), the stand-in for
// an external editor: the command that starts it, the arguments it reports, the saves
// it makes when told, its log, and its end. Its files live under base (a path prefix
// in the test's folder); the destructor ends any stand-in still running.
#include <QString>
#include <QStringList>

#include <functional>

// Calls done until it is true, at most ms long; its last answer.
bool waitFor(const std::function<bool()>& done, int ms = 5000);
// The whole content of a file; empty when it cannot be read.
QByteArray fileContent(const QString& path);
// Writes bytes as the whole content of a file; false when it cannot.
bool writeFileContent(const QString& path, const QByteArray& bytes);

class StandInEditor {
public:
    // binDir: the folder of the program; base: where its files go.
    StandInEditor(QString binDir, QString base);
    ~StandInEditor();
    StandInEditor(const StandInEditor&) = delete;
    StandInEditor& operator=(const StandInEditor&) = delete;

    const QString& base() const { return m_base; }
    // "path=<folder>" for a control text.
    QString pathLine() const;
    // The command of a control line: the stand-in with its report option and extra.
    QString command(const QString& extra);
    // The arguments the last stand-in started reported (waits for them).
    QStringList arguments() const;
    // Forgets the reported arguments, so that the next start is seen.
    void forgetArguments();
    // The stand-in saves content as its save n (n = 1..9); true once it has.
    bool saves(int n, const QByteArray& content);
    QString log() const;
    // Waits until the stand-in logged that it got SIGTERM.
    bool gotSigterm() const;

private:
    QString m_binDir;
    QString m_base;
    bool m_started = false;
};
