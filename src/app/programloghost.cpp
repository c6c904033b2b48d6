#include "app/programloghost.h"

#include "comm/commengine.h"

void ProgramLogHost::refreshMainScreenStatus()
{
    if (engine)
        engine->refreshMainScreenStatus();
}

bool ProgramLogHost::quitRequested() const { return engine && engine->quitRequested; }

QString ProgramLogHost::currentTimeStampText()
{
    return engine ? engine->renderer().getTimeStampText(QDateTime(), -1) : QString();
}

void ProgramLogHost::showLogError(const QString& text)
{
    if (engine)
        engine->showMessage(text, MessageIcon::Critical);
}

bool ProgramLogHost::showStartLoggingDialog() { return dialogs && dialogs->showStartLoggingDialog(); }

bool ProgramLogHost::confirmOverwrite(const QString& question)
{
    return dialogs && dialogs->confirmOverwrite(question);
}
