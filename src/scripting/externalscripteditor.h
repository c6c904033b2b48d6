#pragma once
// The external script editor: the script is edited in a text editor of the user's
// choice on a copy in a temporary folder, while the program's own script editor is a
// read-only viewer. What opening the editor, going to a line, saving and closing mean
// comes from the user's control text (ScriptEditorOptions::applicationControlText):
// lines "open:", "goto:", "save:" and "close:" with a program to start (split into
// its arguments, never run through a shell), "sleep", "endtask", "activate" or
// "sendkeys", and one "path=" line with the editor's folder.
//
// The program takes the editor's text back only at fixed moments: before a script
// runs, when the script is saved or the user is asked about saving it, and when the
// external edit is closed. A change of the copy is seen by its modification time (to
// the millisecond), its size and its content, so two saves within one second are both
// taken. The copies live in a temporary folder that goes when the external edit is
// closed or the program ends. The editor is asked to end with SIGTERM only, after its
// text was taken: nothing the user typed is thrown away by a kill.
//
// UI thread only; an action list blocks while it runs (sleep, keys).
#include "model/mainwindowservices.h"
#include "scripting/editordesktop.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class QTemporaryDir;
class UserProcess;
struct UserOptions;

// What the external editor needs of the main window and its script editor.
class ExternalEditorHost {
public:
    virtual ~ExternalEditorHost() = default;
    // The script editor's text, and loading a text into it as plain text.
    virtual QString scriptEditorText() const = 0;
    virtual void loadScriptEditorText(const QString& text) = 0;
    // The 1-based line of the caret in the script editor.
    virtual int calcLineNoFromSelection() const = 0;
    virtual void EnableScriptSave() = 0;
    virtual void setScriptEditorLock() = 0;
    // Shows the copy's file name under "Temporary editor file used:"; empty hides both.
    virtual void showTempEditorFile(const QString& fileName) = 0;
    // The main window takes the focus back from the editor.
    virtual void activateMainWindow() = 0;
    virtual void setBusyPointer(bool busy) = 0;
    virtual MessageAnswer showMessageBox(const MessageBoxRequest& request) = 0;
    // A short note that needs no answer.
    virtual void showNotice(const QString& text) = 0;
};

class ExternalScriptEditor {
public:
    static constexpr int kHelpContext = 81;
    // A sleep line pauses at most this long.
    static constexpr int kMaxSleepMs = 500;
    // After keys were sent to save, the copy is given this long to change.
    static constexpr int kSaveSettleMs = 400;
    // After SIGTERM the editor is given this long to end before its folder goes.
    static constexpr int kEndWaitMs = 2000;

    // The options and the host outlive this object; desktop nullptr: xdotool.
    ExternalScriptEditor(const UserOptions& options, ExternalEditorHost& host, EditorDesktop* desktop = nullptr);
    ~ExternalScriptEditor();
    ExternalScriptEditor(const ExternalScriptEditor&) = delete;
    ExternalScriptEditor& operator=(const ExternalScriptEditor&) = delete;

    // Writes the script to the copy and runs the open lines, or, while the editor
    // started for it still runs, only the goto lines. False (after a message) when it
    // failed.
    bool openScriptInExternalEditor();
    // Runs the save lines and loads the copy into the script editor when it changed;
    // true when it was loaded.
    bool syncFromExternalEditor();
    // Takes the editor's text, runs the close lines and removes the copies; false when
    // no external edit was open.
    bool closeExternalEditor();
    // Remembers the line for %LINE% (negative: 0) and, during an external edit, runs
    // the goto lines.
    void gotoLineInExternalEditor(int lineNumber);

    // The editor process started by the open lines still runs.
    bool externalEditorRunning();
    // Runs the lines of one action ("open:", "goto:", "save:" or "close:"); false
    // when it showed a message or failed twice after starting a program.
    bool runExternalEditorAction(const QString& actionPrefix);
    // The editor's folder from the first "path=" line, with its final "/".
    QString getExternalEditorPath() const;

    // Why "sendkeys" and "activate" lines do nothing here; empty when they work.
    QString keysUnavailableReason() const { return m_desktop->unavailableReason(); }

    // The copy's full name; empty while no external edit is open.
    const QString& externalEditorTempFile() const { return m_tempFile; }
    // The folder of the copies; empty while there is none.
    QString tempFolder() const;
    int externalEditorLineNo() const { return m_lineNo; }
    qint64 externalEditorProcessId() const;

private:
    // What the copy looked like when the program last wrote or read it.
    struct CopyStamp {
        QDateTime modified;
        qint64 size = -1;
        QByteArray content;
        bool operator==(const CopyStamp&) const = default;
    };
    // BadKeys: a "sendkeys" line that breaks the notation (m_keysProblem says how).
    enum class CommandResult { Done, Failed, StartFailed, BadKeys };

    CommandResult runCommand(const QString& command, const QString& folder);
    CommandResult startProgram(const QString& command, const QString& folder);
    CommandResult desktopResult(EditorDesktop::Result result);
    void forgetEndedEditor();
    void endEditor();
    bool makeCopyName();
    bool writeCopy(const QString& text);
    bool readCopy(CopyStamp& stamp) const;
    // Loads a changed copy into the script editor; true when loaded.
    bool importChangedCopy();
    void waitForCopyChange(int ms);
    void forgetCopy();
    void showActionError(const QString& text);

    const UserOptions& m_options;
    ExternalEditorHost& m_host;
    std::unique_ptr<EditorDesktop> m_ownDesktop;
    EditorDesktop* m_desktop;

    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_tempFile;
    CopyStamp m_stamp;
    std::unique_ptr<UserProcess> m_editor;
    // Programs that were started besides the editor, or asked to end and not yet
    // ended: kept until they end, so that none is left a zombie.
    std::vector<std::unique_ptr<UserProcess>> m_others;
    int m_lineNo = 0;
    // Of the action list that ran last.
    bool m_keysSent = false;
    bool m_programStarted = false;
    bool m_unavailableNoticeShown = false;
    QString m_keysProblem;
};
