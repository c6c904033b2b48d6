#include "app/programdialogs.h"

#include "settings/dialogs/settingsdialogs.h"

// ---- settings dialogs ----------------------------------------------------------------

bool ProgramDialogs::showProjectSettings(int tab)
{
    return m_settings ? m_settings->showProjectSettings(tab) : MainWindowDialogs::showProjectSettings(tab);
}

bool ProgramDialogs::showOptions(int tab)
{
    return m_settings ? m_settings->showOptions(tab) : MainWindowDialogs::showOptions(tab);
}

bool ProgramDialogs::showExpertOptions(int tab)
{
    return m_settings ? m_settings->showExpertOptions(tab) : MainWindowDialogs::showExpertOptions(tab);
}
