#include "app/programmain.h"

#include "comm/commandline.h"
#include "comm/productinfo.h"
#include "core/process.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/trvfctlb.h"
#include "settings/comports.h"
#include "settings/settingsstore.h"
#include "settings/tweaks.h"

ProgramMain::ProgramMain(SettingsStore& store, HelperLibraryFunctions& functions)
    : m_store(store), m_library(functions), m_options(store, &window), m_scripting(window)
{
}

ProgramMain::~ProgramMain()
{
    // The window's engine goes first; the lists and options outlive it.
    window.setEngine(nullptr);
    m_lifecycle.reset();
    m_engine.reset();
}

int ProgramMain::Main(const QStringList& arguments)
{
    bool quit = false;
    initCommonControls();

    if (!m_library.checkHelperLibrary()) {
        window.showMessageBox({m_library.helperLibraryError() + QStringLiteral("\r\n") +
                                   QStringLiteral(" Please re-install the application or contact the Travinel support."),
                               getFullProductTitle(), MessageIcon::Critical, MessageButtons::Ok, false, 0});
        quit = true;
    }
    if (quit)
        return kExitNoHelperLibrary;

    // The tuning options come before any sequence, channel or window object.
    m_tweaks = loadTweaks(m_store);
    // Serial ports: the user's COM map, and numbers given to new devices are kept.
    ComPortMap& comPorts = libComPortMap();
    comPorts.setOverrides(m_options.readComPortMap());
    comPorts.setAssignmentCallback(
        [this](int number, const QString& path) { m_options.writeComPortEntry(number, path); });

    for (const QString& argument : arguments)
        if (classifyCommandLineArg(argument) == CMDARG_INVISIBLE)
            m_invisible = true;

    m_lists = std::make_unique<SequenceLists>(m_tweaks.MaximumSequenceListSize);
    m_lists->setHost(&window);
    m_engine = std::make_unique<CommEngine>(
        m_options.values, m_tweaks, *m_lists, m_library,
        CommEngine::Services{window, scripting ? *scripting : m_scripting, m_logging, m_wildcardDialog}, channelFactory);
    m_engine->setOptionsReportSource([this] {
        m_options.saveAllSettings(true);
        return m_options.optionsXmlText();
    });
    m_lifecycle = std::make_unique<ProjectLifecycle>(m_options, *m_lists, window);
    window.attach(*m_engine, m_options, *m_lifecycle);

    window.loadMainWindow();
    if (!m_invisible)
        window.showMainWindow();
    m_engine->setAppTitle();

    m_lifecycle->newProject();
    m_lifecycle->newScript();

    bool runRequested = false;
    handleArguments(arguments, runRequested);
    if (arguments.isEmpty() && !m_options.values.paths.skipWelcomeScreen)
        window.showWelcomeDialog();

    if (runRequested)
        m_engine->quitRequested = m_engine->scripting().runScript() || m_engine->quitRequested;

    window.MainLoop();

    window.unloadMainWindow();
    m_engine->releaseCommChannelObjects();
    comPorts.setAssignmentCallback({});
    return kExitNormal;
}

void ProgramMain::handleArguments(const QStringList& arguments, bool& runRequested)
{
    for (const QString& argument : arguments) {
        switch (classifyCommandLineArg(argument)) {
        case CMDARG_PROJECT:
            m_lifecycle->openProject(completeCommandLinePath(argument), true, false);
            break;
        case CMDARG_SCRIPT:
            window.OpenExistingScript(completeCommandLinePath(argument), true);
            break;
        case CMDARG_DOCUMENTATION:
            m_lifecycle->openProjectNotes(completeCommandLinePath(argument));
            break;
        case CMDARG_RUN:
            m_options.values.paths.skipWelcomeScreen = true;
            runRequested = true;
            break;
        case CMDARG_MINIMIZED:
            window.setWindowState(1);
            break;
        case CMDARG_INVISIBLE:
            break;
        case CMDARG_UNSUPPORTED:
            m_engine->showMessage(QStringLiteral("Unsupported command line argument: ") + argument,
                                  MessageIcon::Critical);
            break;
        }
    }
}
