#pragma once
// A run of the program without a window, in this process: a project file whose
// channel 1 is a TCP client of a loopback peer, a script file, and "-i project script
// -r". Scripts report what they see with MsgBox, which the rig records.
#include "app/programmain.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/vbscript/dialoghost.h"
#include "scripting/commands/scriptfilechooser.h"
#include "scripting/commands/scriptkeystate.h"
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

// The window's part that the tests see: the script's boxes and file dialogs, the line
// marks, key states, the layout and the Output tab.
class RecordingScriptWindow : public ScriptWindow {
public:
    void SelectLineInScriptEditor(int lineNumber, bool marked) override { marks.append({lineNumber, marked}); }
    vbs::DialogHost* scriptDialogs() override { return &dialogs; }
    ScriptFileChooser* fileChooser() override { return &chooser; }
    KeyStateSource* keyState() override { return keys; }
    void setDocAndScriptVisibility(bool visible) override { docAreaShown.append(visible); }
    void SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile) override
    {
        outputs.append({text, isRtf, append, fromFile});
    }
    void updateAfterOptionsChanged() override { ++optionsChanged; }

    HeadlessFileChooser chooser;
    KeyStateSource* keys = nullptr;
    QList<bool> docAreaShown;
    struct Output {
        QString text;
        bool isRtf;
        bool append;
        bool fromFile;
        bool operator==(const Output&) const = default;
    };
    QList<Output> outputs;
    int optionsChanged = 0;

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
    // The messages in one line, to say why a run failed.
    QString failure() const { return messages().join(QLatin1Char('|')); }
    // A text with "%1" standing for the rig's folder.
    QString inFolder(const char* text) const
    {
        const QString t = QString::fromUtf8(text);
        return t.contains(QLatin1String("%1")) ? t.arg(folder) : t;
    }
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
