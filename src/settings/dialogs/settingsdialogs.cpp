/*
 * Builds a settings dialog on the stack for each call, hands it the shared options and host, and
 * stays in run until the dialog is done. The members ui, loader and runDialog are read at each
 * call, so a replacement set between two calls takes effect at the next. The result is true
 * however the dialog ended.
 */
#include "settings/dialogs/settingsdialogs.h"

#include "settings/dialogs/frmexpertoptions.h"
#include "settings/dialogs/frmoptions.h"
#include "settings/dialogs/settingsdialoghost.h"

#include <QApplication>

SettingsDialogs::SettingsDialogs(ProgramOptions& options, SettingsDialogHost& host, ChannelDevices& devices)
    : m_options(options), m_host(host), m_devices(devices), m_qtUi([&host](int contextId) { host.showHelpTopic(contextId); })
{
}

void SettingsDialogs::run(SettingsDialog& dialog, int tab)
{
    dialog.selectStartTab(tab);
    if (runDialog)
        runDialog(dialog);
    else
        dialog.exec();
}

bool SettingsDialogs::showProjectSettings(int tab)
{
    frmProjectSettings dialog(m_options, m_host, ui ? *ui : m_qtUi, m_devices, m_host.dialogOwner());
    run(dialog, tab);
    return true;
}

bool SettingsDialogs::showOptions(int tab)
{
    frmOptions dialog(m_options, m_host, ui ? *ui : m_qtUi, m_host.dialogOwner());
    run(dialog, tab);
    return true;
}

bool SettingsDialogs::showExpertOptions(int tab)
{
    frmExpertOptions dialog(m_options, m_host, ui ? *ui : m_qtUi, loader ? *loader : m_processLoader,
                            m_host.dialogOwner());
    // The window keeps repainting while the loader runs; user input waits.
    m_processLoader.whileWaiting = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    run(dialog, tab);
    // The callback is wanted only during this dialog, and m_processLoader outlives it.
    m_processLoader.whileWaiting = nullptr;
    return true;
}
