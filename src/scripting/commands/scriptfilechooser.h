#pragma once
// The file dialogs of script commands, behind one small interface: the window shows
// Qt's dialog, a run without a window (and a test) answers without blocking.
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

class ScriptFileChooser {
public:
    struct Request {
        bool save = false;  // the save form (asks before an existing file is chosen)
        QString title;
        QString filter;     // Windows form: "All Files (*.*)|*.*|Logs (*.txt)|*.txt"
        QString directory;  // the folder to start in (ending with '/'); empty: Documents
        QString fileName;   // the name proposed, without a folder
    };
    struct Choice {
        QString directory;  // the folder of the chosen file, ending with '/'
        QString fileName;   // its name
    };

    virtual ~ScriptFileChooser() = default;
    // Nothing when the user cancelled or the dialog failed.
    virtual std::optional<Choice> choose(const Request& request) = 0;
};

// Splits a chosen path into the folder (ending with '/') and the name.
ScriptFileChooser::Choice splitChosenPath(const QString& path);

// Answers from a queue (a full path each; a null string cancels); with no answer
// left it cancels. Every request is kept. With echo, what a dialog would ask goes
// to standard error (runs with "-i").
class HeadlessFileChooser : public ScriptFileChooser {
public:
    explicit HeadlessFileChooser(bool echo = false) : m_echo(echo) {}
    std::optional<Choice> choose(const Request& request) override;

    std::deque<QString> answers;
    QList<Request> requests;

private:
    bool m_echo;
};
