#pragma once
// The main window of the program until the windowed one exists, and of runs with
// "-i": the headless window of the engine, which also serves the project files and
// the options. It loads the options, opens scripts, answers the sequence lists and
// reports every message box (to standard error when asked).
#include "comm/headlessmainwindow.h"
#include "settings/optionshost.h"
#include "settings/projecthost.h"

#include <functional>

class CommEngine;
class ProgramOptions;
class ProjectLifecycle;

class HeadlessProgramWindow : public HeadlessMainWindow, public ProjectHost, public OptionsHost {
public:
    // The objects the window serves; set before it is loaded.
    void attach(CommEngine& engine, ProgramOptions& options, ProjectLifecycle& lifecycle);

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

    CommEngine* m_engine = nullptr;
    ProgramOptions* m_options = nullptr;
    ProjectLifecycle* m_lifecycle = nullptr;
};
