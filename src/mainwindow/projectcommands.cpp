/*
 * Carries out the project file commands by asking the user through the host's message boxes and
 * the file dialog, then handing the work to ProjectLifecycle or SequenceLists. Commands that
 * replace or rearrange the project first pass VerifyIfSaveActualProject, which may itself save,
 * and end there when it returns false. Save falls back to Save As while the project has no name or
 * folder. Dropped files take a detour through a timer and are checked again before they are
 * opened.
 */
#include "mainwindow/projectcommands.h"

#include "core/pathutil.h"
#include "core/sequencelists.h"
#include "mainwindow/commondialog.h"
#include "mainwindow/filedrop.h"
#include "model/commandline.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"
#include "settings/projectpaths.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

const QString ProjectCommands::kOpenProjectFilter = QStringLiteral("Travinel Project Files (*.ptp)|*.ptp");
// The order of these entries is tied to formatOfFilter, which maps the position chosen in the
// dialog, counted from 1, to a file format. An entry inserted or moved here needs the same change
// there.
const QString ProjectCommands::kSaveProjectFilter =
    QStringLiteral("Travinel Project File (*.ptp)|*.ptp|Travinel V1.7-V2.0 Project File (*.ptp)|*.ptp|"
                   "Travinel V1.6 Project File (*.ptp)|*.ptp|Travinel V1.3-V1.5 Project File (*.ptp)|*.ptp");

namespace {

// The project file format of a filter of the Save Project dialog (0: the newest).
int formatOfFilter(int filterIndex)
{
    // Entry 1 and any unexpected index give 0, so a file is written in an older format only when
    // the user picked one of entries 2 to 4.
    switch (filterIndex) {
    case 2:
        return 8;
    case 3:
        return 7;
    case 4:
        return 6;
    default:
        return 0;
    }
}

QString versionsOfFormat(int format)
{
    // Called only for a format other than 0, so the default branch stands for format 8.
    switch (format) {
    case 6:
        return QStringLiteral("V1.3-V1.5");
    case 7:
        return QStringLiteral("V1.6");
    default:
        return QStringLiteral("V1.7-V2.0");
    }
}

} // namespace

ProjectCommands::ProjectCommands(ProjectCommandHost& host, ProjectLifecycle& lifecycle, ProgramOptions& options,
                                 SequenceLists& lists, CommonDialog& dialog)
    : m_host(host), m_lifecycle(lifecycle), m_options(options), m_lists(lists), m_dialog(&dialog)
{
}

QString ProjectCommands::startFolder(const QString& preferred) const
{
    // The caller's folder wins, then the project folder, then Documents. Save As passes an empty
    // string and so starts beside the open project.
    if (!preferred.isEmpty())
        return preferred;
    const QString& projectDir = m_options.values.paths.projectDirectory;
    return projectDir.isEmpty() ? getDocumentsFolder() : projectDir;
}

// ---- the save question ---------------------------------------------------------------------------

bool ProjectCommands::VerifyIfSaveActualProject(bool forAutoScript)
{
    if (!m_host.projectModified())
        return true;
    MessageBoxRequest question;
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNoCancel;
    question.text = forAutoScript
                        ? QStringLiteral("The new script is a '_auto.pts' script and tries to load its accompanying "
                                         "project file. Save changes for the currently open project?")
                        : QStringLiteral("Save changes for this project?");
    switch (m_host.showMessageBox(question)) {
    case MessageAnswer::Yes:
        // A cancelled or failed save stops the caller.
        return execSaveProject();
    case MessageAnswer::No:
        return true;
    // Cancel, and any answer other than Yes or No, keeps the project and stops the caller.
    default:
        return false;
    }
}

// ---- commands ------------------------------------------------------------------------------------

void ProjectCommands::execProjectNew()
{
    // The question comes before the stop, so cancelling it leaves communication as it was.
    if (!VerifyIfSaveActualProject(false))
        return;
    m_host.execUserStop();
    m_lifecycle.newProject();
}

void ProjectCommands::execOpenProjectDialog(const QString& initDir, bool addToExistingProject)
{
    // An import asks as well, although it only adds to the lists.
    if (!VerifyIfSaveActualProject(false))
        return;
    m_host.execUserStop();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = addToExistingProject ? QStringLiteral("Import Sequence List") : QStringLiteral("Open Project");
    request.filter = kOpenProjectFilter;
    request.initDir = startFolder(initDir);
    request.fileMustExist = true;
    if (!m_dialog->show(m_host.dialogOwner(), request))
        return;
    // Opening brings the project's "_auto" script along; importing only appends the
    // file's sequences to the lists.
    m_lifecycle.openProject(request.fileName, !addToExistingProject, addToExistingProject);
}

bool ProjectCommands::execSaveProject()
{
    m_host.execUserStop();
    const PathOptions& paths = m_options.values.paths;
    // Both parts are needed to write without asking; a project never saved goes on to the file
    // dialog.
    if (!paths.projectName.isEmpty() && !paths.projectDirectory.isEmpty()) {
        // 0 requests the newest format, so a plain Save does not keep an older format chosen
        // earlier in Save As.
        int version = 0;
        return m_lifecycle.saveProjectFile(paths.projectDirectory, paths.projectName, version);
    }
    return execSaveProjectAs();
}

bool ProjectCommands::execSaveProjectAs()
{
    m_host.execUserStop();
    const PathOptions& paths = m_options.values.paths;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = QStringLiteral("Save Project");
    request.filter = kSaveProjectFilter;
    request.initDir = startFolder(QString());
    // Folder and name are joined without a separator, so the folder has to end with one.
    request.fileName = paths.projectName.isEmpty() ? QString() : request.initDir + paths.projectName;
    request.overwritePrompt = true;
    request.defaultSuffix = QStringLiteral("ptp");
    QString folder;
    QString name;
    int format = 0;
    // Runs until a name and a format are settled. The request lives outside the loop, so the name
    // last chosen is offered again. Cancelling the dialog or the format warning leaves without
    // saving.
    for (;;) {
        // Reset in each round because the dialog reports the user's choice in the same field.
        request.filterIndex = 1;
        if (!m_dialog->show(m_host.dialogOwner(), request))
            return false;
        splitPathAndName(request.fileName, folder, name);
        if (name.isEmpty())
            continue;
        // The dialog asked about the name chosen; the files written are <name>.ptp and
        // <name>.ptn, so a project file of another name is asked about here.
        const QString target = fileForSaving(folder, name, QStringLiteral(".ptp"));
        if (target != request.fileName && QFileInfo::exists(target) &&
            m_host.showMessageBox(replaceOtherFileQuestion(QStringLiteral("Save Project"),
                                                           QStringLiteral("project file"), target)) !=
                MessageAnswer::Yes)
            continue;
        // Entry 3, for example, gives format 7, and the warning below then names V1.6. The newest
        // format loses nothing and skips the warning.
        format = formatOfFilter(request.filterIndex);
        if (format == 0)
            break;
        const QString versions = versionsOfFormat(format);
        MessageBoxRequest lossy;
        lossy.title = QStringLiteral("Save As Travinel ") + versions + QStringLiteral(" Project File");
        lossy.text = QStringLiteral("A Travinel ") + versions +
                     QStringLiteral(" file does not contain all Travinel V2.1 features. Some additional sequence "
                                    "information and project settings can get lost. ") +
                     QStringLiteral("Proceed and save in Travinel ") + versions + QStringLiteral(" file format?");
        lossy.icon = MessageIcon::Warning;
        lossy.buttons = MessageButtons::YesNoCancel;
        // Pressing Enter by habit leads back to the dialog and not to a file with less in it.
        lossy.noIsDefault = true;
        const MessageAnswer answer = m_host.showMessageBox(lossy);
        if (answer == MessageAnswer::Yes)
            break;
        if (answer != MessageAnswer::No)
            return false;
        // No: the dialog again, with the name last chosen and the first file type.
    }
    return m_lifecycle.saveProjectFile(folder, name, format);
}

void ProjectCommands::execSwapSequenceList()
{
    // The user can save before the swap, which loses what only one kind of list has.
    if (!VerifyIfSaveActualProject(false))
        return;
    m_host.execUserStop();
    MessageBoxRequest question;
    question.title = QStringLiteral("Swap Send and Receive Sequence List");
    question.text = QStringLiteral("Converting Send Sequences into Receive Sequences (and vice versa). All specific "
                                   "'send' or 'receive' information, e.g. actions defined for receive sequences, "
                                   "will be lost! Are you sure to swap the sequence lists?");
    question.icon = MessageIcon::Warning;
    question.buttons = MessageButtons::OkCancel;
    question.cancelIsDefault = true;
    if (m_host.showMessageBox(question) != MessageAnswer::Ok)
        return;
    // Edits in the pane belong to the sequence it shows, which moves to the other list.
    m_host.storeShownDocumentation();
    // Has to follow the storing of the pane's text: after the swap the same position belongs to a
    // sequence of the other kind.
    m_lists.swapSequenceLists();
    m_host.showProjectDocumentation();
}

void ProjectCommands::openRecentProject(const QString& pathWithoutExtension)
{
    // An empty menu item is dropped before the save question can appear.
    if (pathWithoutExtension.isEmpty() || !VerifyIfSaveActualProject(false))
        return;
    // "C:\jobs\pump" opens "C:\jobs\pump.ptp", together with its "_auto" script and in place of
    // the current project.
    m_lifecycle.openProject(pathWithoutExtension + QStringLiteral(".ptp"), true, false);
}

// ---- dropped files ---------------------------------------------------------------------------------

bool ProjectCommands::fileDragOver(const QMimeData* data) const
{
    QString file;
    int kind = 0;
    // While a script runs, nothing may replace its project or its text.
    return m_host.takesDrops() && m_host.scriptIdle() && getDroppedFile(data, file, kind);
}

void ProjectCommands::fileDragDrop(const QMimeData* data)
{
    QString file;
    int kind = 0;
    // The first call decides whether the drop is welcome at all; the second fetches the file and
    // its kind, which fileDragOver keeps to itself.
    if (!fileDragOver(data) || !getDroppedFile(data, file, kind))
        return;
    // Opened once the drop has ended: the questions are modal, and the program the
    // file came from waits for the end of the drop.
    QTimer::singleShot(0, m_host.dialogOwner(), [this, file, kind] { openDroppedFile(file, kind); });
}

bool ProjectCommands::openDroppedFile(const QString& file, int kind)
{
    // Checked again because a dialog may have opened or a script started between the drop and the
    // timer.
    if (!m_host.takesDrops() || !m_host.scriptIdle())
        return false;
    const bool script = kind == CMDARG_SCRIPT;
    // Unknown kinds are turned away here, so the default branch of the switch below can only mean
    // project notes.
    if (!script && kind != CMDARG_PROJECT && kind != CMDARG_DOCUMENTATION)
        return false;
    // Only the side about to be replaced is asked about: a script drop asks for the script, a
    // project or notes drop for the project.
    if (script ? !m_host.VerifyIfSaveActualScript(false) : !VerifyIfSaveActualProject(false))
        return false;
    // As File > Open: communication stops before another file comes in.
    m_host.execUserStop();
    switch (kind) {
    case CMDARG_PROJECT:
        m_lifecycle.openProject(file, true, false);
        break;
    case CMDARG_SCRIPT:
        m_host.OpenExistingScript(file, true);
        break;
    default:
        m_lifecycle.openProjectNotes(file);
        break;
    }
    // True means the file was handed over; whether it could be opened is not passed on.
    return true;
}
