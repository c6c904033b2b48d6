#pragma once
// The window of runs with "-i" and of tests: the headless window of the engine, which
// also serves the project files and the options. It loads the options, opens scripts,
// answers the sequence lists and reports every message box (to standard error when
// asked).
#include "comm/headlessmainwindow.h"
#include "mainwindow/programwindow.h"

#include <functional>

class CommControl;
class CommRunView;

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
    ScriptWindow* scriptWindow() override { return scriptPart; }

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
    // The window's part in script runs (tests answer the script's boxes through it);
    // null: none, the boxes go to standard error.
    ScriptWindow* scriptPart = nullptr;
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
