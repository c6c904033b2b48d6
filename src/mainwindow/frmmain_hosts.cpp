// The main window's hosts of the project files and of the options: parts that serve
// those interfaces from the window's panes, its dialogs and its own state.
#include "mainwindow/frmmain.h"

#include "comm/engineinterfaces.h"
#include "mainwindow/documentationpane.h"
#include "mainwindow/frmmain_hosts.h"
#include "mainwindow/scripteditorpane.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scriptoutputpane.h"
#include "mainwindow/sequencelistpanes.h"
#include "model/scriptingservices.h"
#include "scripting/externalscripteditor.h"
#include "settings/programoptions.h"

#include <QAction>
#include <QTabBar>

// ---- project files ------------------------------------------------------------------------------------

void frmMain::ProjectFiles::showCriticalMessage(const QString& text) { m_window.showCriticalMessage(text); }

// With a run the warning goes through its communication interface; without one, for instance
// before a run is set, the window shows its own box with an OK button, so the text is not lost.
void frmMain::ProjectFiles::showWarningMessage(const QString& text)
{
    if (const ProgramParts* run = m_window.run())
        run->comm.showMessage(text, MessageIcon::Warning);
    else
        m_window.showMessageBox({text, QString(), MessageIcon::Warning, MessageButtons::Ok, false, 0});
}

void frmMain::ProjectFiles::showMessage(const QString& text, ListMessageIcon icon, const QString& title)
{
    // An icon that is neither Critical nor Warning becomes Information. Unlike showWarningMessage,
    // this goes to the window's box with or without a run, and takes a title.
    const MessageIcon boxIcon = icon == ListMessageIcon::Critical  ? MessageIcon::Critical
                                : icon == ListMessageIcon::Warning ? MessageIcon::Warning
                                                                   : MessageIcon::Information;
    m_window.showMessageBox({text, title, boxIcon, MessageButtons::Ok, false, 0});
}

bool frmMain::ProjectFiles::confirmCharacterLoss(const QString& message)
{
    MessageBoxRequest question;
    question.text = message + QStringLiteral("\r\n\r\nSave anyway? With No nothing is saved, so the texts can be changed first.");
    question.icon = MessageIcon::Warning;
    question.buttons = MessageButtons::YesNo;
    // No is the default, so pressing Enter without reading does not save a file with lost
    // characters.
    question.noIsDefault = true;
    // Only a clear Yes returns true; every other answer counts as a refusal.
    return m_window.showMessageBox(question) == MessageAnswer::Yes;
}

void frmMain::ProjectFiles::closeFindDialog() { m_window.closeFindDialog(); }


void frmMain::ProjectFiles::resetFindDialogState() { m_window.m_dialogs->resetFindDialogState(); }

void frmMain::ProjectFiles::EnableSave() { m_window.EnableSave(); }

void frmMain::ProjectFiles::DisableSave()
{
    // The flag has to be cleared first: updateCommandStates reads it to grey out the Save button
    // and the Save menu item, and would leave them enabled otherwise.
    m_window.m_projectModified = false;
    if (m_window.run())
        m_window.updateCommandStates();
}

void frmMain::ProjectFiles::setSequenceVisibility(bool visible) { m_window.setSequenceVisibility(visible); }

void frmMain::ProjectFiles::setMainScreenDisplayStatus() { m_window.setMainScreenDisplayStatus(); }

// The pane is refreshed first, then the sequence dialogs are told that the lists changed. An
// action added in a dialog comes through here as well, so both sides show it.
void frmMain::ProjectFiles::RefreshSendSeqList1()
{
    m_window.m_listPanes->RefreshSendSeqList1();
    m_window.m_dialogs->sequenceListsChanged();
}

void frmMain::ProjectFiles::RefreshReceiveSeqList1()
{
    m_window.m_listPanes->RefreshReceiveSeqList1();
    m_window.m_dialogs->sequenceListsChanged();
}

void frmMain::ProjectFiles::ResetSequenceDoc() { m_window.m_docPane->ResetSequenceDoc(); }

bool frmMain::ProjectFiles::LoadDocumentation(const QString& documentationFile, bool addToExistingProject,
                                              int actionIdStartOffset, int eventIdStartOffset)
{
    return m_window.m_docPane->LoadDocumentation(documentationFile, addToExistingProject, actionIdStartOffset,
                                                 eventIdStartOffset);
}

bool frmMain::ProjectFiles::SaveDocumentation(const QString& documentationFile)
{
    return m_window.m_docPane->SaveDocumentation(documentationFile);
}

void frmMain::ProjectFiles::clearDocumentation() { m_window.m_docPane->clearDocumentation(); }

bool frmMain::ProjectFiles::documentationIsEmpty() { return m_window.m_docPane->documentationIsEmpty(); }

bool frmMain::ProjectFiles::VerifyIfSaveActualScript(bool forAutoProject)
{
    return m_window.m_scriptPane->files().VerifyIfSaveActualScript(forAutoProject);
}

void frmMain::ProjectFiles::showScript()
{
    QTabBar* tabs = m_window.m_docAndScriptTabs;
    // The script has the second tab, index 1. With a single tab there is nothing to switch to, and
    // the current tab stays.
    if (tabs->count() > 1)
        tabs->setCurrentIndex(1);
    // Called only when the area is minimized, since setDocAndScriptVisibility also locks the
    // documentation and refreshes the whole main screen.
    if (!m_window.m_docAreaVisible)
        m_window.setDocAndScriptVisibility(true);
}

void frmMain::ProjectFiles::setScriptEditorLock() { m_window.m_scriptPane->setScriptEditorLock(); }

void frmMain::ProjectFiles::DisableScriptSave() { m_window.m_scriptPane->files().DisableScriptSave(); }

void frmMain::ProjectFiles::clearUserOutput()
{
    // An empty text replaces the output shown so far.
    m_window.m_scriptPane->SetUserOutput(QString(), false, false, false);
}

void frmMain::ProjectFiles::closeExternalEditor()
{
    // The external editor is reached only while a run exists; without one the call does nothing.
    if (m_window.run())
        m_window.m_scriptPane->externalEditor().closeExternalEditor();
}

QString frmMain::ProjectFiles::scriptEditorText() const { return m_window.m_scriptPane->text(); }

void frmMain::ProjectFiles::setScriptEditorText(const QString& text) { m_window.m_scriptPane->setText(text); }

// ---- options --------------------------------------------------------------------------------------------

void frmMain::OptionsPart::loadWindowLayout(const SettingsStore& store) { m_window.loadWindowLayout(store); }

void frmMain::OptionsPart::setWindowCaption() { m_window.setWindowCaption(); }

void frmMain::OptionsPart::setBusyPointer(bool busy) { m_window.setBusyPointer(busy); }

// Without a run the settings are dropped here without a message, so a caller that needs them
// applied has to call again once a run exists.
void frmMain::OptionsPart::applyChannelSettings(const CommSettings& settings)
{
    if (const ProgramParts* run = m_window.run())
        run->comm.applyChannelSettings(settings);
}

bool frmMain::OptionsPart::isNetworkSocket(int channelIndex) const
{
    const ProgramParts* run = m_window.run();
    // The test of run comes first and guards the channel lookup: without a run no channel counts
    // as a network socket.
    return run && run->commView.localChannelView(channelIndex).networkSocket;
}

QString frmMain::OptionsPart::channelSettings(int channelIndex) const
{
    const ProgramParts* run = m_window.run();
    // An empty text stands for "no run"; with one, the settings are those in the channel's current
    // view.
    return run ? run->commView.localChannelView(channelIndex).settings : QString();
}

// Separators are only made visible here, not hidden again, so repeated calls do no harm. A kind
// other than projects or scripts is ignored.
void frmMain::OptionsPart::showRecentSeparator(RecentListKind kind)
{
    if (kind == RecentProjects)
        m_window.mnuRecentProjectSeparator->setVisible(true);
    else if (kind == RecentScripts)
        m_window.mnuRecentScriptSeparator->setVisible(true);
}

void frmMain::OptionsPart::showRecentItem(RecentListKind kind, int index, const QString& caption)
{
    // Each list has places 0 to 3. A fifth entry, index 4, is dropped here before it could reach
    // past the menu items.
    if (index < 0 || index > 3)
        return;
    // An unknown kind gives null and ends at the test below, which also covers a menu item that
    // has not been created.
    QAction* item = kind == RecentProjects  ? m_window.mnuRecentProject[static_cast<size_t>(index)]
                    : kind == RecentScripts ? m_window.mnuRecentScript[static_cast<size_t>(index)]
                                            : nullptr;
    if (!item)
        return;
    // The item opens the path it keeps; an "&" in the shown path is no shortcut.
    item->setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Keeps the path without the doubling: for "R&D" the text is "R&&D", which Qt draws as "R&D",
    // while the data stays "R&D". openRecentProject opens what is stored here, so the escaped text
    // must not go in.
    item->setData(caption);
    item->setVisible(true);
}
