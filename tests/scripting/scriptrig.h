#pragma once
// A run of the program without a window, in this process: a project file whose
// channel 1 is a TCP client of a loopback peer, a script file, and "-i project script
// -r". Scripts report what they see with MsgBox, which the rig records.
#include "app/programmain.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/vbscript/dialoghost.h"
#include "scripting/scriptwindow.h"
#include "settings/projectfile.h"
#include "settings/settingsstore.h"
#include "support/scriptlines.h"
#include "support/tcppeer.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The window's part that the tests see: the script's boxes and the line marks.
class RecordingScriptWindow : public ScriptWindow {
public:
    void SelectLineInScriptEditor(int lineNumber, bool marked) override { marks.append({lineNumber, marked}); }
    vbs::DialogHost* scriptDialogs() override { return &dialogs; }

    vbs::HeadlessDialogHost dialogs;
    struct Mark {
        int line;
        bool marked;
        bool operator==(const Mark&) const = default;
    };
    QList<Mark> marks;
};

class ScriptRig {
public:
    ScriptRig();

    // ---- the project ----
    ProjectFileContent project;
    void addSend(const QString& name, const QString& hex);
    void addReceive(const QString& name, const QString& hex, int answerIndex = -1, bool active = true);
    // Writes the file name + ".pts" into the rig's folder.
    void writeScript(const QString& name, const QString& text);

    // Writes the project and the script and runs "-i rig.ptp job.pts -r" (plus extra
    // arguments); the program's exit code.
    int run(const QString& script);

    // ---- what the run left ----
    // Prompts of the script's MsgBox calls, in order.
    QStringList reports() const;
    // Texts of the window's message boxes (error reports and other messages).
    QStringList messages() const;
    const MessageBoxRequest* lastMessage() const;
    // The text of a communication window (0 ASCII ... 3 Binary).
    QString windowText(int view) const;

    QTemporaryDir dir;
    QString folder;
    TcpPeer peer;
    MemorySettingsStore store;
    HelperLibrary library;
    RecordingScriptWindow scriptWindow;
    std::unique_ptr<ProgramMain> program;
    // Called inside the run (from every main-loop step of the headless window's close
    // poll); a test's way to act while the script runs.
    std::function<void(ProgramMain&)> duringRun;
};
