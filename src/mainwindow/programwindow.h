#pragma once
// The window of a run as start-up sees it: the engine's main-window services, the host
// of the project files and of the options, attached to the run's objects. The main
// window implements it, and the headless window of runs with "-i" and of tests.
#include "model/mainwindowservices.h"
#include "settings/optionshost.h"
#include "settings/projecthost.h"

#include <functional>

class CommControl;
class CommRunView;
class LoggingServices;
class ProductServices;
class ProgramOptions;
class ProjectLifecycle;
class ScriptingServices;
class ScriptWindow;
class SequenceLists;
struct Tweaks;

// The objects of a run that its window serves; they outlive the window's use of them
// (until ProgramWindow::detach). The engine is seen through its commands and its
// read-only view.
struct ProgramParts {
    CommControl& comm;
    const CommRunView& commView;
    ProductServices& product;
    ProgramOptions& options;
    const Tweaks& tweaks;
    ProjectLifecycle& lifecycle;
    SequenceLists& lists;
    LoggingServices& logging;
    ScriptingServices& scripting;
};

class ProgramWindow {
public:
    virtual ~ProgramWindow() = default;
    virtual MainWindowServices& windowServices() = 0;
    virtual ProjectHost& projectHost() = 0;
    virtual OptionsHost& optionsHost() = 0;
    // Before the window is loaded.
    virtual void attach(const ProgramParts& parts) = 0;
    // The parts are about to go.
    virtual void detach() = 0;
    // The window's part in a script run (null: a window without one, the headless runs).
    virtual ScriptWindow* scriptWindow() { return nullptr; }
};

// Opens a script file for a window; with autoLoadProject and a name ending in "_auto"
// also the project of the same base name beside it, unless it is the open one or
// mayReplaceProject (asked only then) says no. Reports its own failures.
bool openScriptAndAutoProject(ProjectLifecycle& lifecycle, ProgramOptions& options, ProjectHost& host,
                              const QString& scriptPathAndName, bool autoLoadProject,
                              const std::function<bool()>& mayReplaceProject);
