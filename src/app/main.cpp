#include "app/programmain.h"
#include "comm/commandline.h"
#include "core/gui/frminternalerror.h"
#include "core/gui/qtdesktopservices.h"
#include "core/gui/travinelapplication.h"
#include "settings/settingsstore.h"

#include <QMainWindow>

#include <csignal>

namespace {

volatile std::sig_atomic_t g_terminate = 0;

void onTerminate(int) { g_terminate = 1; }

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
    // A run without a window needs no display.
    if (hasInvisibleSwitch(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TravinelApplication app(argc, argv);
    QtDesktopServices desktop;
    setDesktopServices(&desktop);
    GuiInternalErrorPresenter presenter;
    setInternalErrorPresenter(&presenter);
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    IniSettingsStore store;
    ProgramMain program(store);
    program.window.echoMessages = true;
    // Until the main window is built, a placeholder stands for it; closing it ends the
    // program.
    QMainWindow placeholder;
    placeholder.setWindowTitle(QStringLiteral("Travinel Studio"));
    placeholder.resize(1024, 700);
    bool placeholderShown = false;
    program.window.onShow = [&] {
        placeholder.show();
        placeholderShown = true;
    };
    program.window.closeRequest = [&] {
        if (g_terminate) {
            program.window.endedFromOutside = true;
            return true;
        }
        return (placeholderShown && !placeholder.isVisible()) || app.unhandledError().has_value();
    };
    const int rc = program.Main(arguments);
    setInternalErrorPresenter(nullptr);
    setDesktopServices(nullptr);
    return app.unhandledError() ? 1 : rc;
}
