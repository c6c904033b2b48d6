#pragma once
// The main window of a run as start-up sees it (ProgramWindow), and the form of it
// for runs with "-i" and tests: the headless window of the engine, which also serves
// the project files and the options. It loads the options, opens scripts, answers the
// sequence lists and reports every message box (to standard error when asked).
#include "comm/headlessmainwindow.h"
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

// The window of a run: the engine's main-window services, the host of the project
// files and of the options, in one object.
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
};

// Opens a script file for a window; with autoLoadProject and a name ending in "_auto"
// also the project of the same base name beside it, unless it is the open one or
// mayReplaceProject (asked only then) says no. Reports its own failures.
bool openScriptAndAutoProject(ProjectLifecycle& lifecycle, ProgramOptions& options, ProjectHost& host,
                              const QString& scriptPathAndName, bool autoLoadProject,
                              const std::function<bool()>& mayReplaceProject);

class HeadlessProgramWindow : public HeadlessMainWindow,
                              public ProjectHost,
                              public OptionsHost,
                              public ProgramWindow {
public:
    MainWindowServices& windowServices() override { return *this; }
    ProjectHost& projectHost() override { return *this; }
    OptionsHost& optionsHost() override { return *this; }
    // The objects the window serves; set before it is loaded.
    void attach(const ProgramParts& parts) override;
    void detach() override;

    void loadMainWindow() override;
    void showMainWindow() override;
    // Stops what runs; the window state is kept unless the program was ended from
    // outside (a termination signal).
    void unloadMainWindow() override;
    bool OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject) override;
    void setMainScreenDisplayStatus() override { HeadlessMainWindow::setMainScreenDisplayStatus(); }
    void closeFindDialog() override {}

    void showCriticalMessage(const QString& text) override;
    void showWarningMessage(const QString& text) override;
    void showMessage(const QString& text, ListMessageIcon icon, const QString& title) override;

    void applyChannelSettings(const CommSettings& settings) override;
    bool isNetworkSocket(int channelIndex) const override;
    QString channelSettings(int channelIndex) const override;

    // Set when a termination signal ends the program.
    bool endedFromOutside = false;
    // Called when the window is to become visible (the placeholder of the windowed
    // program shows itself).
    std::function<void()> onShow;

private:
    void box(const QString& text, MessageIcon icon, const QString& title = QString());

    CommControl* m_comm = nullptr;
    const CommRunView* m_commView = nullptr;
    ProgramOptions* m_options = nullptr;
    ProjectLifecycle* m_lifecycle = nullptr;
    LoggingServices* m_logging = nullptr;
};
