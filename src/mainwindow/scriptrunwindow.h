#pragma once
// The main window's part in a script run: the save question before it, the marking
// of the line a script is paused at or failed in, the focus, and the boxes of the
// script's MsgBox and InputBox over the main window.
#include "mainwindow/commondialog.h"
#include "scripting/commands/scriptfilechooser.h"
#include "scripting/commands/scriptkeystate.h"
#include "scripting/scriptwindow.h"

#include "platform/vbscript/dialoghost.h"

#include <functional>

class PaneHost;
class QWidget;
class ScriptEditorPane;

// The window's file dialog, for the file dialogs of script commands: it starts in the
// folder asked for, else in Documents, with the name proposed.
class WindowFileChooser : public ScriptFileChooser {
public:
    explicit WindowFileChooser(QWidget* owner) : m_owner(owner) {}
    std::optional<Choice> choose(const Request& request) override;
    // The window's file dialog (nullptr: Qt's own).
    void setCommonDialog(CommonDialog* dialog) { m_dialog = dialog ? dialog : &m_qtDialog; }

private:
    QWidget* m_owner;
    QtCommonDialog m_qtDialog;
    CommonDialog* m_dialog = &m_qtDialog;
};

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
    ScriptFileChooser* fileChooser() override { return m_chooser ? m_chooser : &m_ownChooser; }
    KeyStateSource* keyState() override { return &m_keys; }
    void setDocAndScriptVisibility(bool visible) override;
    void SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile) override;
    void updateAfterOptionsChanged() override;

    // The window's areas that scripts change (set once the window is built).
    void setAreas(PaneHost& panes);
    // Tests answer the script's boxes and file dialogs (nullptr: the window's own).
    void setScriptDialogs(vbs::DialogHost* dialogs) { m_dialogs = dialogs; }
    void setFileChooser(ScriptFileChooser* chooser) { m_chooser = chooser; }
    void setCommonDialog(CommonDialog* dialog) { m_ownChooser.setCommonDialog(dialog); }

private:
    QWidget& m_window;
    ScriptEditorPane& m_pane;
    std::function<bool(bool)> m_verifyProject;
    WindowScriptDialogs m_ownDialogs;
    vbs::DialogHost* m_dialogs = nullptr;
    WindowFileChooser m_ownChooser;
    ScriptFileChooser* m_chooser = nullptr;
    ApplicationKeyState m_keys;
    PaneHost* m_panes = nullptr;
};
