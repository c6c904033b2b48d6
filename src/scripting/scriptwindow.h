#pragma once
// What the script host needs of the main window beyond the engine's window services
// and the project host: the save question before a run, the external editor's text,
// the marking of the script line that is paused at or failed, the focus, the boxes
// of MsgBox and InputBox, the file dialogs and key states of script commands, the
// layout of the window's areas and the script's Output tab. The main window
// implements it; without one (runs with "-i", tests) the defaults answer: nothing to
// save, nothing to mark, script boxes and dialogs on standard error, no key down,
// nothing shown.
#include <QString>

class KeyStateSource;
class ScriptFileChooser;

namespace vbs {
class DialogHost;
}

class ScriptWindow {
public:
    virtual ~ScriptWindow() = default;

    // True when a modified project may be saved or dropped; false cancels the run.
    virtual bool VerifyIfSaveActualProject(bool forAutoScript)
    {
        (void)forAutoScript;
        return true;
    }
    // Takes over the text of the external editor before a run; true when it changed.
    virtual bool syncFromExternalEditor() { return false; }
    // Shows the script and selects its line (from 1), bold when marked; unmarked, the
    // caret goes to the end of that line. A line below 1 only clears the selection.
    virtual void SelectLineInScriptEditor(int lineNumber, bool marked)
    {
        (void)lineNumber;
        (void)marked;
    }
    // The main window comes to the front and takes the focus.
    virtual void focusMainWindow() {}
    // MsgBox and InputBox of scripts; null: the host's own headless boxes.
    virtual vbs::DialogHost* scriptDialogs() { return nullptr; }

    // The file dialogs of script commands; null: the host's own, which cancel.
    virtual ScriptFileChooser* fileChooser() { return nullptr; }
    // Key states for TN.GetKeyState; null: no key is down.
    virtual KeyStateSource* keyState() { return nullptr; }
    // Shows or minimizes the documentation and script area (the sequence lists: the
    // project host).
    virtual void setDocAndScriptVisibility(bool visible) { (void)visible; }
    // The script's Output tab: a text (or the file it names, with fromFile) as plain
    // text or RTF, appended or replacing; an empty text removes the tab.
    virtual void SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile)
    {
        (void)text;
        (void)isRtf;
        (void)append;
        (void)fromFile;
    }
    // Options a script loaded reach the window.
    virtual void updateAfterOptionsChanged() {}
};
