#pragma once
// The main window's part in a script run: the save question before it, the marking
// of the line a script is paused at or failed in, the focus, and the boxes of the
// script's MsgBox and InputBox over the main window.
#include "scripting/scriptwindow.h"

#include "platform/vbscript/dialoghost.h"

#include <functional>

class QWidget;
class ScriptEditorPane;

// MsgBox and InputBox as modal boxes over the window.
class WindowScriptDialogs : public vbs::DialogHost {
public:
    explicit WindowScriptDialogs(QWidget* owner) : m_owner(owner) {}
    int messageBox(const QString& prompt, int buttons, const QString& title) override;
    bool inputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& answer) override;

private:
    QWidget* m_owner;
};

class ScriptRunWindow : public ScriptWindow {
public:
    // verifyProject: the window's save question for a modified project.
    ScriptRunWindow(QWidget& window, ScriptEditorPane& pane, std::function<bool(bool)> verifyProject);

    bool VerifyIfSaveActualProject(bool forAutoScript) override;
    bool syncFromExternalEditor() override;
    void SelectLineInScriptEditor(int lineNumber, bool marked) override;
    void focusMainWindow() override;
    vbs::DialogHost* scriptDialogs() override { return m_dialogs ? m_dialogs : &m_ownDialogs; }

    // Tests answer the script's boxes (nullptr: the window's own boxes).
    void setScriptDialogs(vbs::DialogHost* dialogs) { m_dialogs = dialogs; }

private:
    QWidget& m_window;
    ScriptEditorPane& m_pane;
    std::function<bool(bool)> m_verifyProject;
    WindowScriptDialogs m_ownDialogs;
    vbs::DialogHost* m_dialogs = nullptr;
};
