/*
 * Answers the log files' requests by forwarding them to the engine or the window's log dialogs,
 * with a harmless default when either is absent.
 */
#include "app/programloghost.h"

#include "comm/engineinterfaces.h"

void ProgramLogHost::refreshMainScreenStatus()
{
    if (m_comm)
        m_comm->refreshMainScreenStatus();
}

bool ProgramLogHost::quitRequested() const { return m_view && m_view->quitRequested(); }

QString ProgramLogHost::currentTimeStampText()
{
    return m_comm ? m_comm->getTimeStampText(QDateTime(), -1) : QString();
}

void ProgramLogHost::showLogError(const QString& text)
{
    if (m_comm)
        m_comm->showMessage(text, MessageIcon::Critical);
}

bool ProgramLogHost::showStartLoggingDialog() { return dialogs && dialogs->showStartLoggingDialog(); }

bool ProgramLogHost::confirmOverwrite(const QString& question)
{
    // Without dialogs nobody can be asked, so the overwrite counts as not confirmed.
    return dialogs && dialogs->confirmOverwrite(question);
}
