/*
 * Puts up the Start Logging dialog and the overwrite question through the shared dialog services,
 * with the owner as parent.
 */
#include "output/gui/guilogdialogs.h"

#include "output/gui/frmsavelogfiledlg.h"
#include "output/gui/logdialogservices.h"

GuiLogDialogs::GuiLogDialogs(ProgramOptions& options, LogDialogServices& services, QWidget* owner,
                             const QString& appTitle)
    : m_options(options), m_services(services), m_owner(owner), m_appTitle(appTitle)
{
}

bool GuiLogDialogs::showStartLoggingDialog()
{
    frmSaveLogFileDlg dialog(m_options, m_services, m_owner);
    // The result code is dropped; okFlag alone tells whether OK was accepted.
    m_services.execModal(dialog);
    return dialog.okFlag;
}

bool GuiLogDialogs::confirmOverwrite(const QString& question)
{
    return m_services.askYesNo(m_owner, m_appTitle, question);
}
