#include "app/programdialogs.h"
#include "app/programmain.h"
#include "app/terminationhandler.h"
#include "core/gui/frminternalerror.h"
#include "core/gui/qtdesktopservices.h"
#include "core/gui/travinelapplication.h"
#include "dialogs/sequencedialogs.h"
#include "mainwindow/frmmain.h"
#include "model/commandline.h"
#include "platform/helperlib/helperlibrary.h"
#include "settings/settingsstore.h"

#include <csignal>
#include <memory>

namespace {

bool hasInvisibleSwitch(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (classifyCommandLineArg(QString::fromLocal8Bit(argv[i])) == CMDARG_INVISIBLE)
            return true;
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // A file-size limit must not end the program in the middle of a save: the write
    // then fails (EFBIG) like any other, and the save keeps the previous file.
    std::signal(SIGXFSZ, SIG_IGN);
    // A run without a window needs no display.
    const bool invisible = hasInvisibleSwitch(argc, argv);
    if (invisible && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TravinelApplication app(argc, argv);
    // The program's own loop runs the events; closing the window ends it.
    app.setQuitOnLastWindowClosed(false);
    QtDesktopServices desktop;
    setDesktopServices(&desktop);
    GuiInternalErrorPresenter presenter;
    setInternalErrorPresenter(&presenter);

    // A termination signal ends the program even while a modal box or a script runs:
    // the run is asked to end at once and every box is closed. Before the run exists,
    // the start-up's own polls see the signal.
    ProgramMain* running = nullptr;
    std::unique_ptr<frmMain> mainWindow;
    TerminationHandler termination([&] {
        if (!running || !running->engine())
            return;
        if (mainWindow) {
            mainWindow->QueryUnload(frmMain::UnloadReason::System);
        } else {
            running->window.endedFromOutside = true;
            running->engine()->requestQuit();
            running->scriptHost().stopScriptOnUserStop();
        }
    });

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    IniSettingsStore store;
    // "-i" keeps the headless window; otherwise the main window serves the run.
    if (!invisible) {
        mainWindow = std::make_unique<frmMain>();
        mainWindow->setSystemCloseRequest(
            [&app] { return TerminationHandler::requested() || app.unhandledError().has_value(); });
    }
    int rc = 0;
    {
        ProgramMain program(store, HelperLibrary::instance(), mainWindow.get());
        running = &program;
        // What the window opens of the other parts: dialogs, log files, printing.
        std::unique_ptr<ProgramDialogs> dialogs;
        if (mainWindow) {
            dialogs = std::make_unique<ProgramDialogs>(program, *mainWindow);
            mainWindow->setDialogs(dialogs.get());
            // Sending a sequence with wildcards asks the user for the values.
            program.wildcardDialog = dialogs->sequenceDialogs();
        }
        program.window.echoMessages = true;
        program.window.closeRequest = [&] {
            if (TerminationHandler::requested()) {
                program.window.endedFromOutside = true;
                return true;
            }
            return app.unhandledError().has_value();
        };
        rc = program.Main(arguments);
        running = nullptr;
        if (mainWindow)
            mainWindow->setDialogs(nullptr);
    }
    mainWindow.reset();
    setInternalErrorPresenter(nullptr);
    setDesktopServices(nullptr);
    return app.unhandledError() ? 1 : rc;
}
