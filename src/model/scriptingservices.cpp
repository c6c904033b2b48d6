/*
 * Refuses each request to run a script: a critical message box tells the user why, and false is
 * returned.
 */
#include "model/scriptingservices.h"

#include "model/mainwindowservices.h"

QString HeadlessScripting::noEngineMessage()
{
    return QStringLiteral("The script cannot run: no script host is installed.");
}

bool HeadlessScripting::runScript()
{
    m_window.showMessageBox({noEngineMessage(), QString(), MessageIcon::Critical, MessageButtons::Ok, false, 0});
    return false;
}
