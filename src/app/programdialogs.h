#pragma once
// The dialogs and file commands that the main window opens, forwarded to the parts of
// the program that provide them. A member whose part is not installed answers as the
// window's default does ("... is not available in this version.").
#include "mainwindow/mainwindowdialogs.h"

class SettingsDialogs;

class ProgramDialogs : public MainWindowDialogs {
public:
    // ---- settings dialogs ------------------------------------------------------------
    void setSettingsDialogs(SettingsDialogs* dialogs) { m_settings = dialogs; }
    bool showProjectSettings(int tab) override;
    bool showOptions(int tab) override;
    bool showExpertOptions(int tab) override;

private:
    SettingsDialogs* m_settings = nullptr;
};
