#pragma once
// The main window's commands on the one script file: the script-modified state, the
// question before a script with unsaved changes is replaced or the program closes,
// New Script, Open Script with its dialog (a script named <project>_auto brings its
// project along), Save Script, Save Script As and the recent scripts. Reading and writing the file is
// ProjectLifecycle's; the external editor's changes are taken first.
#include <QString>

#include <functional>
#include <memory>

class CommonDialog;
class PaneHost;
class ScriptEditorPane;

class ScriptFileCommands {
public:
    static const QString kOpenScriptFilter;
    static const QString kSaveScriptFilter;

    ScriptFileCommands(PaneHost& host, ScriptEditorPane& pane);
    ~ScriptFileCommands();
    ScriptFileCommands(const ScriptFileCommands&) = delete;
    ScriptFileCommands& operator=(const ScriptFileCommands&) = delete;

    // nullptr: the program's file dialog.
    void setCommonDialog(CommonDialog* dialog);

    // ---- modified state -----------------------------------------------------------------
    bool scriptModified() const { return m_modified; }
    void EnableScriptSave();
    void DisableScriptSave();
    // Called when the state changes.
    std::function<void(bool)> modifiedChanged;

    // ---- commands -------------------------------------------------------------------------
    // True when the caller may replace the script or close: nothing to save, the user
    // saved it, or chose not to. False on Cancel or when the save failed.
    bool VerifyIfSaveActualScript(bool forAutoProject);
    void execNewScript();
    // initDir: the dialog's start folder ("": the script folder, else Documents).
    void execOpenScriptDialog(const QString& initDir);
    // Opens the script file; with autoLoadProject a script <name>_auto also opens
    // the project <name> beside it (after that project's own question).
    bool OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject);
    // True when the file was written.
    bool execSaveScript();
    bool execSaveScriptAs();
    // A recent-scripts item: its caption, the path without ".pts".
    void openRecentScript(const QString& caption);

private:
    bool syncExternalEditor();

    PaneHost& m_host;
    ScriptEditorPane& m_pane;
    std::unique_ptr<CommonDialog> m_ownDialog;
    CommonDialog* m_dialog;
    bool m_modified = false;
};
