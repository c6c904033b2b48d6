/*
 * Commands that create, open and save the script, together with the flag that says whether it has
 * unsaved changes. Creating or opening a script first goes through VerifyIfSaveActualScript, which
 * brings in edits from the external editor, asks about unsaved changes and can call the whole
 * command off. The dialogs here only settle folder and name; the reading and writing is left to
 * the run's lifecycle and the window services. Without a run, the new, open and save commands do
 * nothing, and the save commands report false.
 */
#include "mainwindow/scriptfilecommands.h"

#include "core/pathutil.h"
#include "mainwindow/commondialog.h"
#include "mainwindow/panehost.h"
#include "mainwindow/scripteditorpane.h"
#include "scripting/externalscripteditor.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"
#include "settings/projectpaths.h"
#include "settings/scriptfile.h"

#include <QFileInfo>

const QString ScriptFileCommands::kOpenScriptFilter = QStringLiteral("Travinel Script Files (*.pts)|*.pts");
const QString ScriptFileCommands::kSaveScriptFilter = QStringLiteral("Travinel Script File (*.pts)|*.pts");

namespace {
const QString kScriptSuffix = QStringLiteral(".pts");
} // namespace

ScriptFileCommands::ScriptFileCommands(PaneHost& host, ScriptEditorPane& pane)
    : m_host(host), m_pane(pane), m_ownDialog(std::make_unique<QtCommonDialog>()), m_dialog(m_ownDialog.get())
{
}

ScriptFileCommands::~ScriptFileCommands() = default;

// The dialog passed in is not owned and must outlive its use here; null goes back to the built-in
// one.
void ScriptFileCommands::setCommonDialog(CommonDialog* dialog) { m_dialog = dialog ? dialog : m_ownDialog.get(); }

// ---- modified state ---------------------------------------------------------------------------------

void ScriptFileCommands::EnableScriptSave()
{
    // Repeated calls end here, so modifiedChanged fires only when the state really flips, not on
    // every edit.
    if (m_modified)
        return;
    m_modified = true;
    if (modifiedChanged)
        modifiedChanged(true);
}

void ScriptFileCommands::DisableScriptSave()
{
    if (!m_modified)
        return;
    m_modified = false;
    if (modifiedChanged)
        modifiedChanged(false);
}

// ---- commands ---------------------------------------------------------------------------------------

bool ScriptFileCommands::syncExternalEditor()
{
    const ProgramParts* run = m_host.run();
    // The order of the tests matters: externalEditor() creates the editor on first use, so it is
    // reached only with a run present and the option on.
    return run && run->options.values.scripting.externalEditorInUse && m_pane.externalEditor().syncFromExternalEditor();
}

// True means the caller may go on and replace the script; false means it must stop and leave
// everything as it is.
bool ScriptFileCommands::VerifyIfSaveActualScript(bool forAutoProject)
{
    // What was typed in the external editor counts as well.
    syncExternalEditor();
    if (!m_modified)
        return true;
    MessageBoxRequest question;
    question.text = forAutoProject ? QStringLiteral("The new project tries to load an accompanying '_auto.pts' "
                                                    "script file. Save changes for the currently open script?")
                                   : QStringLiteral("Save changes for this script ?");
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNoCancel;
    switch (m_host.showMessageBox(question)) {
    case MessageAnswer::Yes:
    case MessageAnswer::Ok:
        // The save's own result decides, so cancelling the Save Script dialog or a failed write
        // also holds the caller back.
        return execSaveScript();
    case MessageAnswer::No:
        return true;
    case MessageAnswer::Cancel:
        break;
    }
    return false;
}

void ScriptFileCommands::execNewScript()
{
    if (!m_host.run() || !VerifyIfSaveActualScript(false))
        return;
    // The stop comes after the question, so answering Cancel leaves a running script undisturbed.
    m_host.execUserStop();
    m_host.run()->lifecycle.newScript();
}

void ScriptFileCommands::execOpenScriptDialog(const QString& initDir)
{
    if (!m_host.run() || !VerifyIfSaveActualScript(false))
        return;
    m_host.execUserStop();
    const QString& scriptDirectory = m_host.run()->options.values.paths.scriptDirectory;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = QStringLiteral("Open Script");
    request.filter = kOpenScriptFilter;
    // The caller's folder wins, then the script directory from the options, then the documents
    // folder.
    request.initDir = !initDir.isEmpty()           ? initDir
                      : !scriptDirectory.isEmpty() ? scriptDirectory
                                                   : getDocumentsFolder();
    request.fileMustExist = true;
    if (!m_dialog->show(m_host.dialogOwner(), request))
        return;
    m_host.windowServices().OpenExistingScript(request.fileName, true);
}

bool ScriptFileCommands::execSaveScript()
{
    const ProgramParts* run = m_host.run();
    if (!run)
        return false;
    m_host.execUserStop();
    syncExternalEditor();
    const PathOptions& paths = run->options.values.paths;
    // Both parts must be known to save without asking; a script that lacks either goes through the
    // Save Script dialog.
    if (!paths.scriptName.isEmpty() && !paths.scriptDirectory.isEmpty())
        return run->lifecycle.saveScriptFile(paths.scriptDirectory, paths.scriptName, kScriptFileVersion);
    return execSaveScriptAs();
}

bool ScriptFileCommands::execSaveScriptAs()
{
    const ProgramParts* run = m_host.run();
    if (!run)
        return false;
    m_host.execUserStop();
    // This happens before the dialog is shown, so cancelling the dialog does not undo it.
    if (run->options.values.scripting.externalEditorInUse)
        m_pane.externalEditor().closeExternalEditor();
    const PathOptions& paths = run->options.values.paths;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = QStringLiteral("Save Script");
    request.filter = kSaveScriptFilter;
    request.initDir = paths.scriptDirectory.isEmpty() ? getDocumentsFolder() : paths.scriptDirectory;
    // Folder and name are joined as they stand, so the folder has to end with a separator.
    request.fileName = paths.scriptName.isEmpty() ? QString() : request.initDir + paths.scriptName;
    request.overwritePrompt = true;
    request.filterIndex = 1;
    QString folder;
    QString name;
    // Declining the replace question shows the dialog again with the last choice still in the
    // request; only cancelling the dialog leaves without saving.
    for (;;) {
        if (!m_dialog->show(m_host.dialogOwner(), request))
            return false;
        folder = getDirectoryFromPath(request.fileName);
        name = removeFileExtension(getFileNameFromPath(request.fileName));
        // The dialog asked about the name chosen; the file written is <name>.pts, so
        // a script file of another name is asked about here.
        const QString target = fileForSaving(folder, name, kScriptSuffix);
        // Choosing demo.txt gives the target demo.pts: if that exists, the question is asked here.
        // Choosing demo.pts gives an equal target and skips it, as the dialog has already asked.
        if (target == request.fileName || !QFileInfo::exists(target) ||
            m_host.showMessageBox(replaceOtherFileQuestion(QStringLiteral("Save Script"), QStringLiteral("script file"),
                                                           target)) == MessageAnswer::Yes)
            break;
    }
    return run->lifecycle.saveScriptFile(folder, name, kScriptFileVersion);
}

void ScriptFileCommands::openRecentScript(const QString& caption)
{
    if (!VerifyIfSaveActualScript(false))
        return;
    // The caption comes without its suffix, so an entry "demo" opens demo.pts.
    m_host.windowServices().OpenExistingScript(caption + kScriptSuffix, true);
}
