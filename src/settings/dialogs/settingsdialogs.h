#pragma once
// Opens the three settings dialogs modally over the main window, each on a start tab
// (1-based; the first unless a later one is named).
#include "settings/dialogs/dialogui.h"
#include "settings/dialogs/firmwareloaderrunner.h"
#include "settings/dialogs/frmprojectsettings.h"

#include <functional>

class ChannelDevices;
class ProgramOptions;
class SettingsDialog;
class SettingsDialogHost;

class SettingsDialogs {
public:
    // devices: what the Project Settings dialog's channel boxes list.
    SettingsDialogs(ProgramOptions& options, SettingsDialogHost& host, ChannelDevices& devices);

    bool showProjectSettings(int tab);
    bool showOptions(int tab);
    bool showExpertOptions(int tab);

    // Replaceable for tests: the message boxes and colour chooser, the loader's runner,
    // and how a dialog is run (default: exec).
    DialogUi* ui = nullptr;
    FirmwareLoaderRunner* loader = nullptr;
    std::function<void(SettingsDialog&)> runDialog;

private:
    void run(SettingsDialog& dialog, int tab);

    ProgramOptions& m_options;
    SettingsDialogHost& m_host;
    ChannelDevices& m_devices;
    QtDialogUi m_qtUi;
    ProcessFirmwareLoaderRunner m_processLoader;
};
