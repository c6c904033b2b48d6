#pragma once
// The life of the program: the start-up in its fixed order (helper library, tuning
// options, command line, channel objects, main window, sequence lists and queues,
// a new project and script, the files named on the command line, the Welcome dialog,
// a "-r" script run), the main loop, and the end.
//
// The objects of the run live in this object and stay after Main returns, so a test
// can look at them; the channel objects are released at the end of Main.
#include "app/programloghost.h"
#include "app/headlessprogramwindow.h"
#include "comm/channelaccess.h"
#include "comm/commengine.h"
#include "comm/helperlibrarybinding.h"
#include "model/productinfo.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "model/optionvalues.h"
#include "output/commlogfiles.h"
#include "scripting/scripthost.h"
#include "core/sequencelists.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"

#include <QStringList>

#include <functional>
#include <memory>

class SettingsStore;

class ProgramMain {
public:
    // Exit codes of Main.
    static constexpr int kExitNormal = 0;
    static constexpr int kExitNoHelperLibrary = 1;
    // "-i -r": the script run failed (the reason is on standard error).
    static constexpr int kExitScriptFailed = 2;

    // store: the user's options; library: the helper library of the run; mainWindow:
    // the window of the run, or nullptr for the headless `window` below; standIn: answers
    // the library's version, clock and error calls (a test stands in for a library of
    // the wrong version). All outlive this object.
    ProgramMain(SettingsStore& store, HelperLibrary& library, ProgramWindow* mainWindow = nullptr,
                HelperLibraryFunctions* standIn = nullptr);
    ~ProgramMain();
    ProgramMain(const ProgramMain&) = delete;
    ProgramMain& operator=(const ProgramMain&) = delete;

    // The whole run. arguments: the command line without the program, one element per
    // argument (the system has split it already).
    int Main(const QStringList& arguments);

    // The headless window, the window of the run unless another is given; its hooks
    // (closeRequest, onShow, echoMessages) may be set before Main.
    HeadlessProgramWindow window;
    // Channel objects (default: the program's own channel class).
    ChannelAccess::ChannelFactory channelFactory;
    // Starts the channel host of the high-priority driver mode (default: the host
    // program beside this program).
    ChannelHostFactory channelHostFactory;
    // The script host (default: the program's own, scriptHost()).
    ScriptingServices* scripting = nullptr;
    // The wildcard parameter dialog of the send path (default: none, which cancels:
    // nothing with wildcards is sent).
    WildcardDialogServices* wildcardDialog = nullptr;

    // After (and during) Main.
    CommEngine* engine() { return m_engine.get(); }
    // The helper library of the run.
    HelperLibrary& helperLibrary() { return m_library.library(); }
    ProductServices& product() { return m_product; }
    ProgramOptions& options() { return m_options; }
    CommLogFiles& logging() { return m_logging; }
    ScriptHost& scriptHost() { return m_scriptHost; }
    // The window's log dialogs go in here (ProgramLogHost::dialogs).
    ProgramLogHost& logHost() { return m_logHost; }
    SequenceLists* lists() { return m_lists.get(); }
    ProjectLifecycle* lifecycle() { return m_lifecycle.get(); }
    const Tweaks& tweaks() const { return m_tweaks; }
    bool invisible() const { return m_invisible; }

private:
    // Opens the files named on the command line; the names of those that could not be
    // opened.
    QStringList handleArguments(const QStringList& arguments, bool& runRequested);
    // The open project is the one of this file (folder and base name).
    bool isCurrentProject(const QString& pathAndName) const;

    SettingsStore& m_store;
    ProgramWindow& m_window;
    MainWindowServices& m_services;
    HelperLibraryBinding m_library;
    ProductServices m_product;
    ProgramOptions m_options;
    Tweaks m_tweaks;
    ScriptHost m_scriptHost;
    ProgramLogHost m_logHost;
    CommLogFiles m_logging;
    HeadlessWildcardDialog m_wildcardDialog;
    std::unique_ptr<SequenceLists> m_lists;
    std::unique_ptr<CommEngine> m_engine;
    std::unique_ptr<ProjectLifecycle> m_lifecycle;
    bool m_invisible = false;
};
