/*
 * Passes the main window's commands for dialogs, log files and printing on to the objects that
 * carry them out. The constructor with a program builds those objects, then useServices picks the
 * log and print services and hooks the log dialogs into the program's log host; the destructor
 * unhooks them. Settings and sequence commands depend only on their own part being present, while
 * logging and printing depend on m_program. Where a part is missing, most commands fall back to
 * the base class.
 */
#include "app/programdialogs.h"

#include "app/programmain.h"
#include "comm/devicediscovery.h"
#include "comm/libraryftdilister.h"
#include "comm/portenumeration.h"
#include "dialogs/sequencedialogs.h"
#include "mainwindow/frmmain.h"
#include "model/productinfo.h"
#include "output/gui/clmyprinter.h"
#include "output/gui/guilogdialogs.h"
#include "output/gui/logdialogservices.h"
#include "output/gui/mdprint.h"
#include "platform/helperlib/helperlibrary.h"
#include "settings/dialogs/settingsdialogs.h"

// ---- logging and printing ---------------------------------------------------------------------------

namespace {

// The log dialogs' help pages go through the program's help.
class ProgramLogDialogServices : public LogDialogServices {
public:
    explicit ProgramLogDialogServices(ProgramMain& program) : m_program(program) {}
    void showHelp(int contextId) override
    {
        m_program.product().showHelp(HH_HELP_CONTEXT, contextId);
    }

private:
    ProgramMain& m_program;
};

} // namespace

ProgramDialogs::ProgramDialogs() = default;

// The order matters: m_devices takes a reference to *m_ftdi, and m_ownSettings one to *m_devices.
// Members are initialised in the order the header declares them, not the order written here, so
// the declarations must keep this sequence. It also makes destruction run the other way, users
// before what they use.
ProgramDialogs::ProgramDialogs(ProgramMain& program, frmMain& window)
    : m_program(&program), m_window(&window),
      m_ftdi(std::make_unique<LibraryFtdiLister>(program.helperLibrary())),
      m_devices(std::make_unique<ClDeviceDiscovery>(systemSerialPorts(), program.helperLibrary().comPortMap(), *m_ftdi)),
      m_ownSettings(std::make_unique<SettingsDialogs>(program.options(), window, *m_devices)),
      m_sequenceDialogs(std::make_unique<SequenceDialogs>(window.sequenceDialogHost())),
      m_logServices(std::make_unique<ProgramLogDialogServices>(program)),
      m_printDialog(std::make_unique<QtPrintDialogService>(&window))
{
    m_settings = m_ownSettings.get();
    // Comes last because the null arguments select m_logServices and m_printDialog, which must
    // exist by then.
    useServices(nullptr, nullptr);
}

// ---- settings dialogs ----------------------------------------------------------------

bool ProgramDialogs::showProjectSettings(int tab)
{
    // Tests m_settings, not m_ownSettings, so dialogs given to setSettingsDialogs take over, even
    // in an object built without a program.
    return m_settings ? m_settings->showProjectSettings(tab) : MainWindowDialogs::showProjectSettings(tab);
}

bool ProgramDialogs::showOptions(int tab)
{
    return m_settings ? m_settings->showOptions(tab) : MainWindowDialogs::showOptions(tab);
}

bool ProgramDialogs::showExpertOptions(int tab)
{
    return m_settings ? m_settings->showExpertOptions(tab) : MainWindowDialogs::showExpertOptions(tab);
}

// ---- sequence dialogs ----------------------------------------------------------------

bool ProgramDialogs::showEditSendSequence(int index)
{
    return m_sequenceDialogs ? m_sequenceDialogs->showEditSendSequence(index)
                             : MainWindowDialogs::showEditSendSequence(index);
}

bool ProgramDialogs::showEditReceiveSequence(int index)
{
    return m_sequenceDialogs ? m_sequenceDialogs->showEditReceiveSequence(index)
                             : MainWindowDialogs::showEditReceiveSequence(index);
}

bool ProgramDialogs::showFind() { return m_sequenceDialogs ? m_sequenceDialogs->showFind() : MainWindowDialogs::showFind(); }

void ProgramDialogs::closeFindDialog()
{
    // Without sequence dialogs there is nothing to close, reset or update, so these three calls do
    // nothing instead of asking the base class.
    if (m_sequenceDialogs)
        m_sequenceDialogs->closeFindDialog();
}

void ProgramDialogs::resetFindDialogState()
{
    if (m_sequenceDialogs)
        m_sequenceDialogs->resetFindDialogState();
}

void ProgramDialogs::sequenceListsChanged()
{
    if (m_sequenceDialogs)
        m_sequenceDialogs->sequenceListsChanged();
}

// ---- logging and printing ---------------------------------------------------------------------------

void ProgramDialogs::useServices(LogDialogServices* logServices, PrintDialogService* printDialog)
{
    if (!m_program)
        return;
    m_logServicesInUse = logServices ? logServices : m_logServices.get();
    m_printDialogInUse = printDialog ? printDialog : m_printDialog.get();
    // The assignment destroys the previous log dialogs, so the log host must be given the new
    // pointer straight afterwards. The title stays empty until startLoggingWithDialog sets it.
    m_logDialogs = std::make_unique<GuiLogDialogs>(m_program->options(), *m_logServicesInUse, m_window, QString());
    m_program->logHost().dialogs = m_logDialogs.get();
    // A printer that already exists is switched to the chosen dialog; one made later gets it in
    // printer().
    if (m_printer)
        m_printer->setDialog(m_printDialogInUse);
}

ProgramDialogs::~ProgramDialogs()
{
    // The log host belongs to ProgramMain and holds a plain pointer to m_logDialogs, so it is
    // cleared before the members go. The program must therefore outlive this object.
    if (m_program)
        m_program->logHost().dialogs = nullptr;
}

bool ProgramDialogs::startLoggingWithDialog()
{
    if (!m_program)
        return MainWindowDialogs::startLoggingWithDialog();
    m_logDialogs->setAppTitle(m_program->product().appTitle());
    m_program->logging().startLoggingWithDialog();
    // True means the command was handled here, not that logging has started.
    return true;
}

bool ProgramDialogs::stopLogging(bool ignoreErrors)
{
    return m_program ? m_program->logging().stopLogging(ignoreErrors) : MainWindowDialogs::stopLogging(ignoreErrors);
}

ClMyPrinter& ProgramDialogs::printer()
{
    // Relies on useServices having set m_printDialogInUse, which holds whenever there is a
    // program.
    if (!m_printer)
        m_printer = std::make_unique<ClMyPrinter>(m_printDialogInUse);
    return *m_printer;
}

bool ProgramDialogs::printCommWindow()
{
    // The engine and the lists are created during ProgramMain::Main, so a command that comes
    // before then answers false and prints nothing.
    if (!m_program || !m_program->engine() || !m_program->lists())
        return false;
    MdPrint(printer(), m_window->printHost(), m_program->options().values, *m_program->lists(),
            m_program->product().appTitle())
        .printCommWindow();
    return true;
}

bool ProgramDialogs::printProject()
{
    if (!m_program || !m_program->engine() || !m_program->lists())
        return false;
    // MdPrint lives only for this statement, while the printer is kept and shared with
    // printCommWindow.
    MdPrint(printer(), m_window->printHost(), m_program->options().values, *m_program->lists(),
            m_program->product().appTitle())
        .printProject();
    return true;
}
