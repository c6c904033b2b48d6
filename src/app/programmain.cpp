#include "app/programmain.h"

#include "comm/remotechannelhost.h"
#include "core/process.h"
#include "core/sequencelimits.h"
#include "model/commandline.h"
#include "model/productinfo.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"
#include "settings/comports.h"
#include "settings/projectpaths.h"
#include "settings/settingsstore.h"
#include "settings/tweaks.h"

#include <QDir>

#include <cstdio>

ProgramMain::ProgramMain(SettingsStore& store, HelperLibrary& library, ProgramWindow* mainWindow,
                         HelperLibraryFunctions* standIn)
    : m_store(store), m_window(mainWindow ? *mainWindow : window), m_services(m_window.windowServices()),
      m_library(library, standIn), m_product(m_services), m_options(store, &m_window.optionsHost()),
      m_logging(m_options.values, m_tweaks, &m_logHost)
{
}

ProgramMain::~ProgramMain()
{
    // The window lets go of the run's objects first; the engine goes before the lists
    // and options.
    m_window.detach();
    m_scriptHost.detach();
    m_logging.stopLogging(true);
    m_logHost.setEngine(nullptr, nullptr);
    m_lifecycle.reset();
    m_engine.reset();
}

int ProgramMain::Main(const QStringList& arguments)
{
    bool quit = false;
    initCommonControls();

    if (!m_library.checkHelperLibrary()) {
        m_services.showMessageBox({m_library.helperLibraryError() + QStringLiteral("\r\n") +
                                   QStringLiteral(" Please re-install the application or contact the Travinel support."),
                               getFullProductTitle(), MessageIcon::Critical, MessageButtons::Ok, false, 0});
        quit = true;
    }
    if (quit)
        return kExitNoHelperLibrary;

    // The tuning options come before any sequence, channel or window object.
    m_tweaks = loadTweaks(m_store);
    // The project reader, the lists' paste and the sequence clipboard take the longest
    // sequence from here.
    SequenceLimits::setMaximumSequenceLen(m_tweaks.MaximumSequenceLen);
    // Serial ports: the user's COM map, and numbers given to new devices are kept.
    ComPortMap& comPorts = m_library.library().comPortMap();
    comPorts.setOverrides(m_options.readComPortMap());
    comPorts.setAssignmentCallback(
        [this](int number, const QString& path) { m_options.writeComPortEntry(number, path); });

    for (const QString& argument : arguments)
        if (classifyCommandLineArg(argument) == CMDARG_INVISIBLE)
            m_invisible = true;

    m_lists = std::make_unique<SequenceLists>(m_tweaks.MaximumSequenceListSize);
    m_lists->setHost(&m_window.projectHost());
    ScriptingServices& scriptHost = scripting ? *scripting : m_scriptHost;
    m_engine = std::make_unique<CommEngine>(m_options.values, m_tweaks, *m_lists, m_library,
                                            CommEngine::Services{m_services, scriptHost, m_logging,
                                                                 wildcardDialog ? *wildcardDialog : m_wildcardDialog},
                                            channelFactory);
    m_logHost.setEngine(m_engine.get(), m_engine.get());
    m_engine->setChannelHostFactory(channelHostFactory ? channelHostFactory : makeChannelHostFactory(comPorts));
    m_product.setOptionsReportSource([this] {
        m_options.saveAllSettings(true);
        return m_options.optionsXmlText();
    });
    m_lifecycle = std::make_unique<ProjectLifecycle>(m_options, *m_lists, m_window.projectHost());
    m_window.attach(ProgramParts{*m_engine, *m_engine, m_product, m_options, m_tweaks, *m_lifecycle, *m_lists,
                                 m_logging, scriptHost});
    m_scriptHost.attach(ScriptHost::Parts{*m_engine, *m_engine, *m_engine, m_services, m_window.projectHost(), m_options,
                                          m_tweaks, *m_lifecycle, *m_lists, m_logging},
                        m_window.scriptWindow());

    m_services.loadMainWindow();
    if (!m_invisible)
        m_services.showMainWindow();
    m_product.setAppTitle();

    m_lifecycle->newProject();
    m_lifecycle->newScript();

    bool runRequested = false;
    const QStringList unopened = handleArguments(arguments, runRequested);
    if (arguments.isEmpty() && !m_options.values.paths.skipWelcomeScreen)
        m_services.showWelcomeDialog();

    int exitCode = kExitNormal;
    if (runRequested && !unopened.isEmpty()) {
        // The job is not what was asked for: it is not run, and a run without a window
        // fails (its box has said why).
        if (m_invisible) {
            exitCode = kExitScriptFailed;
            std::fprintf(stderr, "Script run failed: The script did not run: %s could not be opened.\n",
                         qPrintable(unopened.join(QStringLiteral(", "))));
            std::fflush(stderr);
            m_engine->requestQuit();
        }
    } else if (runRequested) {
        const bool succeeded = scriptHost.runScript();
        if (m_invisible) {
            // Nobody could look at a window left open: the run's end is the program's.
            if (!succeeded) {
                exitCode = kExitScriptFailed;
                const QString reason =
                    &scriptHost == &m_scriptHost ? m_scriptHost.lastRunFailure() : QStringLiteral("The script failed.");
                std::fprintf(stderr, "Script run failed: %s\n", qPrintable(reason));
                std::fflush(stderr);
            }
            m_engine->requestQuit();
        } else if (succeeded) {
            m_engine->requestQuit();
        }
    }

    m_services.MainLoop();

    m_services.unloadMainWindow();
    m_engine->releaseCommChannelObjects();
    comPorts.setAssignmentCallback({});
    return exitCode;
}

bool ProgramMain::isCurrentProject(const QString& pathAndName) const
{
    QString folder, name;
    splitPathAndName(pathAndName, folder, name);
    const PathOptions& paths = m_options.values.paths;
    return !name.isEmpty() && paths.projectName == name && paths.projectDirectory == folder;
}

QStringList ProgramMain::handleArguments(const QStringList& arguments, bool& runRequested)
{
    QStringList unopened;
    for (const QString& argument : arguments) {
        // A path relative to the current folder is made full: it goes into the recent
        // lists and the project and script folders, which later starts use from elsewhere.
        QString path = completeCommandLinePath(argument);
        if (QDir::isRelativePath(path))
            path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        switch (classifyCommandLineArg(argument)) {
        case CMDARG_PROJECT:
            if (!m_lifecycle->openProject(path, true, false))
                unopened << path;
            break;
        case CMDARG_SCRIPT:
            if (!m_services.OpenExistingScript(path, true))
                unopened << path;
            break;
        case CMDARG_DOCUMENTATION:
            // Documentation without a project file beside it answers False though it
            // became the project: then it is named after the file.
            if (!m_lifecycle->openProjectNotes(path) && !isCurrentProject(path))
                unopened << path;
            break;
        case CMDARG_RUN:
            m_options.values.paths.skipWelcomeScreen = true;
            runRequested = true;
            break;
        case CMDARG_MINIMIZED:
            m_services.setWindowState(1);
            break;
        case CMDARG_INVISIBLE:
            break;
        case CMDARG_UNSUPPORTED:
            m_engine->showMessage(QStringLiteral("Unsupported command line argument: ") + argument,
                                  MessageIcon::Critical);
            break;
        }
    }
    return unopened;
}
