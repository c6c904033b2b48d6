#pragma once
// Opens the three settings dialogs modally over the main window, each on a start tab
// (1-based; the first unless a later one is named).
#include "settings/dialogs/dialogui.h"
#include "settings/dialogs/firmwareloaderrunner.h"
#include "settings/dialogs/frmprojectsettings.h"

#include <functional>

class ProgramOptions;
class SettingsDialog;
class SettingsDialogHost;

class SettingsDialogs {
public:
    SettingsDialogs(ProgramOptions& options, SettingsDialogHost& host);

    bool showProjectSettings(int tab);
    bool showOptions(int tab);
    bool showExpertOptions(int tab);

    // Replaceable for tests: the message boxes and colour chooser, the loader's runner,
    // the devices the channel lists show, and how a dialog is run (default: exec).
    DialogUi* ui = nullptr;
    FirmwareLoaderRunner* loader = nullptr;
    DeviceSources devices;
    std::function<void(SettingsDialog&)> runDialog;

private:
    void run(SettingsDialog& dialog, int tab);

    ProgramOptions& m_options;
    SettingsDialogHost& m_host;
    QtDialogUi m_qtUi;
    ProcessFirmwareLoaderRunner m_processLoader;
};
