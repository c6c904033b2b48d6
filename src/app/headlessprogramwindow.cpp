/*
 * Serves a run without the full main window: attach takes pointers to the run's parts, the load,
 * show and unload calls follow the run's course, and detach drops the pointers again. The parts
 * belong to the caller and must stay alive between attach and detach. The message calls meet in
 * box, which goes through the engine while one is attached and straight to the window's own
 * message box otherwise.
 */
#include "app/headlessprogramwindow.h"

#include "comm/engineinterfaces.h"
#include "model/loggingservices.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"

void HeadlessProgramWindow::attach(const ProgramParts& parts)
{
    m_comm = &parts.comm;
    m_commView = &parts.commView;
    m_options = &parts.options;
    m_lifecycle = &parts.lifecycle;
    m_logging = &parts.logging;
    attachRun(&parts.comm, &parts.commView, &parts.scripting, &parts.options.values);
}

void HeadlessProgramWindow::loadMainWindow()
{
    // Needs attach first: m_options is used here without a null check. The channel settings go
    // last because they are read from m_options->values, after loadAllSettings has run.
    m_options->refreshRecentMenu(RecentProjects);
    m_options->refreshRecentMenu(RecentScripts);
    m_options->loadAllSettings(false);
    applyChannelSettings(m_options->values.comm);
}

void HeadlessProgramWindow::showMainWindow()
{
    HeadlessMainWindow::showMainWindow();
    if (onShow)
        onShow();
}

void HeadlessProgramWindow::unloadMainWindow()
{
    HeadlessMainWindow::unloadMainWindow();
    // After communication and the script: the log files get their footers.
    if (m_logging)
        m_logging->stopLogging(true);
    // An end from outside skips both saves. m_options is also null when the window is unloaded
    // before attach or after detach.
    if (!endedFromOutside && m_options) {
        m_options->savePaths();
        m_options->saveTextSetup();
    }
}

void HeadlessProgramWindow::detach()
{
    // The base class drops its pointers too, as ProgramMain's destructor frees the engine right
    // after this call.
    attachRun(nullptr, nullptr, nullptr, nullptr);
    m_comm = nullptr;
    m_commView = nullptr;
    m_options = nullptr;
    m_lifecycle = nullptr;
    m_logging = nullptr;
}

bool HeadlessProgramWindow::OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject)
{
    // A window without a user has no unsaved edits to keep: it leaves the open project.
    return openScriptAndAutoProject(*m_lifecycle, *m_options, *this, scriptPathAndName, autoLoadProject, {});
}

void HeadlessProgramWindow::box(const QString& text, MessageIcon icon, const QString& title)
{
    if (m_comm)
        m_comm->showMessage(text, icon, title);
    else
        showMessageBox({text, title, icon, MessageButtons::Ok, false, 0});
}

void HeadlessProgramWindow::showCriticalMessage(const QString& text) { box(text, MessageIcon::Critical); }

void HeadlessProgramWindow::showWarningMessage(const QString& text) { box(text, MessageIcon::Warning); }

void HeadlessProgramWindow::showMessage(const QString& text, ListMessageIcon icon, const QString& title)
{
    // An icon other than Critical or Warning becomes Information.
    const MessageIcon boxIcon = icon == ListMessageIcon::Critical  ? MessageIcon::Critical
                                : icon == ListMessageIcon::Warning ? MessageIcon::Warning
                                                                   : MessageIcon::Information;
    box(text, boxIcon, title);
}

void HeadlessProgramWindow::applyChannelSettings(const CommSettings& settings)
{
    if (m_comm)
        m_comm->applyChannelSettings(settings);
}

bool HeadlessProgramWindow::isNetworkSocket(int channelIndex) const
{
    // Without a view the answer is false; channelSettings gives an empty string in that case.
    return m_commView && m_commView->localChannelView(channelIndex).networkSocket;
}

QString HeadlessProgramWindow::channelSettings(int channelIndex) const
{
    return m_commView ? m_commView->localChannelView(channelIndex).settings : QString();
}
