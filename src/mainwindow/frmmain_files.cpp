// The main window's project file commands, dropped files, About and Welcome: the
// window's side of ProjectCommands, the drop targets, the Welcome dialog's first
// steps, and the end of the desktop session.
#include "mainwindow/frmmain_files.h"

#include "comm/engineinterfaces.h"
#include "model/productinfo.h"
#include "model/scriptingservices.h"
#include "core/pathutil.h"
#include "core/process.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/documentationpane.h"
#include "mainwindow/filedrop.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/frmwelcome.h"
#include "mainwindow/scripteditorpane.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scriptrunwindow.h"
#include "mainwindow/sequencelistpanes.h"
#include "controls/receivelist/receiveseqlist.h"
#include "controls/sendlist/sendseqlist.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The Welcome dialog's first steps in the window. Opened from the Help menu, a
// changed project or script is asked about before the sample replaces it.
class WindowWelcomeActions : public WelcomeActions {
public:
    // Keeps references only: the window, the run and both command objects must outlive this
    // object. showWelcome makes it as a local for one dialog, which meets that.
    WindowWelcomeActions(frmMain& window, const ProgramParts& run, ProjectCommands& commands,
                         ScriptFileCommands& scripts)
        : m_window(window), m_run(run), m_commands(commands), m_scripts(scripts)
    {
    }

    void openProjectDialog(const QString& folder) override { m_commands.execOpenProjectDialog(folder, false); }
    void openScriptDialog(const QString& folder) override { m_scripts.execOpenScriptDialog(folder); }
    void openProject(const QString& pathAndName) override
    {
        // A false answer leaves at once, before the stop and the opening, so the present project
        // and whatever is running stay as they are.
        if (!m_commands.VerifyIfSaveActualProject(false))
            return;
        m_window.execUserStop();
        m_run.lifecycle.openProject(pathAndName, false, false);
    }
    void openScript(const QString& pathAndName) override
    {
        // The same question for scripts; a false answer keeps the script that is loaded. The
        // second argument turns autoLoadProject off for the script opened here.
        if (m_scripts.VerifyIfSaveActualScript(false))
            m_window.OpenExistingScript(pathAndName, false);
    }
    void showHelpTopic(int contextId) override { m_run.product.showHelp(HH_HELP_CONTEXT, contextId); }
    // A folder the desktop cannot show is not worth a message.
    void exploreFolder(const QString& folder) override { shellOpen(folder); }

private:
    frmMain& m_window;
    const ProgramParts& m_run;
    ProjectCommands& m_commands;
    ScriptFileCommands& m_scripts;
};

} // namespace

frmMain::FileCommandsPart::FileCommandsPart(frmMain& window) : m_window(window) {}

// Members are destroyed in reverse order of declaration, so m_commands goes before m_qtDialog, the
// dialog it may have been given.
frmMain::FileCommandsPart::~FileCommandsPart() = default;

void frmMain::FileCommandsPart::attach(const ProgramParts& parts)
{
    // Hands over whatever m_dialog points to now, so a dialog set before the run started is used
    // too. This object is the host the commands call back.
    m_commands = std::make_unique<ProjectCommands>(*this, parts.lifecycle, parts.options, parts.lists, *m_dialog);
}

// From here commands() returns null, and the drop handlers, showWelcome and the window's commands
// each test for that.
void frmMain::FileCommandsPart::detach() { m_commands.reset(); }

void frmMain::FileCommandsPart::setCommonDialog(CommonDialog* dialog)
{
    // Null brings back the built-in Qt dialog, so m_dialog always points to something and attach
    // can dereference it. A dialog passed in is not owned and must stay alive while it is set.
    m_dialog = dialog ? dialog : &m_qtDialog;
    // Commands that already exist were given the earlier dialog and have to be told; later ones
    // get it from attach.
    if (m_commands)
        m_commands->setCommonDialog(*m_dialog);
}

// Needs the communication, documentation, script and list panes to exist already. A run is not
// needed: the handlers look at m_commands when a drag arrives, so one setup serves through later
// calls of attach and detach.
void frmMain::FileCommandsPart::setUpDrops()
{
    m_drops = new FileDropFilter(
        [this](const QMimeData* data, Qt::DropAction& effect) {
            // The effect is the answer to the drag: copy when the commands would take the files,
            // ignore when they refuse or when there is no run.
            effect = m_commands && m_commands->fileDragOver(data) ? Qt::CopyAction : Qt::IgnoreAction;
        },
        [this](const QMimeData* data, Qt::DropAction&) {
            if (m_commands)
                m_commands->fileDragDrop(data);
        },
        &m_window);
    m_drops->addTarget(&m_window);
    m_window.m_commPane->refuseFileDrops(*m_drops);
    m_window.m_docPane->takeFileDrops(*m_drops);
    m_window.m_scriptPane->takeFileDrops(*m_drops);
    // The list controls take drags themselves and hand them on; they take a file
    // only when the window would open it.
    for (SeqListControl* list : {static_cast<SeqListControl*>(m_window.m_listPanes->sendList()),
                                 static_cast<SeqListControl*>(m_window.m_listPanes->receiveList())}) {
        // The window is the context object of the connection, so Qt drops the connection when the
        // window is destroyed. A drag that is refused leaves the event as the list control set it.
        QObject::connect(list, &SeqListControl::OLEDragOver, &m_window, [this](QDropEvent* data, int) {
            if (data && m_commands && m_commands->fileDragOver(data->mimeData())) {
                data->setDropAction(Qt::CopyAction);
                data->accept();
            }
        });
        QObject::connect(list, &SeqListControl::OLEDragDrop, &m_window, [this](QDropEvent* data) {
            // The drop is tested again and does not rely on the last drag-over, since the state
            // can change in between, for example when a run ends.
            if (!data || !m_commands || !m_commands->fileDragOver(data->mimeData()))
                return;
            data->setDropAction(Qt::CopyAction);
            data->accept();
            m_commands->fileDragDrop(data->mimeData());
        });
    }
}

void frmMain::FileCommandsPart::showWelcome()
{
    // This also stands for a test of m_run, which is dereferenced next: attach and detach must
    // keep m_commands in step with the run.
    if (!m_commands)
        return;
    const ProgramParts& run = *m_window.m_run;
    // Declared before the dialog and so destroyed after it; the dialog can use the actions for its
    // whole life.
    WindowWelcomeActions actions(m_window, run, *m_commands, m_window.m_scriptPane->files());
    // A window that is not shown is not used as parent; the dialog then stands on its own.
    frmWelcome dialog(getAppPath(), run.options.values.paths.skipWelcomeScreen, actions,
                      m_window.isVisible() ? &m_window : nullptr);
    dialog.exec();
}

void frmMain::FileCommandsPart::showAbout()
{
    // Unlike Welcome, About also works without a run: product is then null, and the report comes
    // from the free function with an empty second argument.
    ProductServices* product = m_window.m_run ? &m_window.m_run->product : nullptr;
    frmAbout dialog(
        [product] { return product ? product->getConfigurationReport(false) : getConfigurationReport(false, {}); },
        m_window.isVisible() ? &m_window : nullptr);
    dialog.exec();
}

MessageAnswer frmMain::FileCommandsPart::showMessageBox(const MessageBoxRequest& request)
{
    return m_window.showMessageBox(request);
}

void frmMain::FileCommandsPart::execUserStop() { m_window.execUserStop(); }

bool frmMain::FileCommandsPart::projectModified() const { return m_window.m_projectModified; }

// A paused script is not idle here; only SCRIPT_IDLE counts.
bool frmMain::FileCommandsPart::scriptIdle() const { return m_window.scriptState() == SCRIPT_IDLE; }

// Files are refused while the window is disabled or a modal dialog is open, so a drop cannot
// replace the project underneath, say, the About dialog.
bool frmMain::FileCommandsPart::takesDrops() const
{
    return m_window.isEnabled() && QApplication::activeModalWidget() == nullptr;
}

void frmMain::FileCommandsPart::storeShownDocumentation() { m_window.m_docPane->storeShownDocumentation(); }

void frmMain::FileCommandsPart::showProjectDocumentation() { m_window.m_docPane->ResetSequenceDoc(); }

bool frmMain::FileCommandsPart::VerifyIfSaveActualScript(bool forAutoProject)
{
    return m_window.m_scriptPane->files().VerifyIfSaveActualScript(forAutoProject);
}

bool frmMain::FileCommandsPart::OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject)
{
    return m_window.OpenExistingScript(scriptPathAndName, autoLoadProject);
}

// ---- the window's commands ---------------------------------------------------------------------------

ProjectCommands* frmMain::projectCommands() const { return m_fileCommands->commands(); }

// The three parts must get the same dialog, or file questions would come from different ones. Null
// is passed on as well; for the file commands it means the built-in dialog.
void frmMain::setCommonDialog(CommonDialog* dialog)
{
    m_fileCommands->setCommonDialog(dialog);
    m_scriptPane->setCommonDialog(dialog);
    m_scriptRun->setCommonDialog(dialog);
}

bool frmMain::VerifyIfSaveActualProject(bool forAutoScript)
{
    ProjectCommands* commands = m_fileCommands->commands();
    // True means the caller may go on. Without a run there are no commands to ask, so the answer
    // is true.
    return !commands || commands->VerifyIfSaveActualProject(forAutoScript);
}

void frmMain::showWelcomeDialog() { m_fileCommands->showWelcome(); }

void frmMain::showAboutDialog() { m_fileCommands->showAbout(); }

void frmMain::openRecentProject(int index)
{
    ProjectCommands* commands = m_fileCommands->commands();
    // With four items, indexes 0 to 3 are accepted and -1 or 4 does nothing. The path is read from
    // the action's data, because the item's text has its "&" doubled for display.
    if (commands && index >= 0 && index < static_cast<int>(mnuRecentProject.size()))
        commands->openRecentProject(mnuRecentProject[static_cast<size_t>(index)]->data().toString());
}

bool frmMain::endOfSession(bool interactionAllowed)
{
    // With the user there, unsaved work gets the questions of a normal close, and Cancel
    // asks the session to wait; without, everything stops and nothing is saved.
    if (interactionAllowed && m_run && !m_run->commView.quitRequested())
        return QueryUnload(UnloadReason::User);
    // Reached without the user, and also when there is no run or a quit has already been
    // requested. The result is dropped and false returned, so this path does not hold the session
    // up.
    QueryUnload(UnloadReason::System);
    return false;
}
