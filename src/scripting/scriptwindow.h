#pragma once
// What the script host needs of the main window beyond the engine's window services
// and the project host: the save question before a run, the external editor's text,
// the marking of the script line that is paused at or failed, the focus, and the
// boxes of MsgBox and InputBox. The main window implements it; without one (runs with
// "-i", tests) the defaults answer: nothing to save, nothing to mark, script boxes on
// standard error.
#include <QString>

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
};
