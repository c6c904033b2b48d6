// The main window's side of the sequence dialogs: the commands that open the edit
// dialogs, and the part that serves the dialogs from the window's panes.
#include "mainwindow/frmmain_sequencedialogs.h"

#include "comm/engineinterfaces.h"
#include "core/sequencelists.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/frmmain_hosts.h"
#include "mainwindow/sequencelistpanes.h"
#include "model/productinfo.h"
#include "settings/programoptions.h"

// ---- commands ---------------------------------------------------------------------------------------

SequenceDialogHost& frmMain::sequenceDialogHost()
{
    if (!m_sequenceDialogPart)
        m_sequenceDialogPart = std::make_unique<SequenceDialogPart>(*this);
    return *m_sequenceDialogPart;
}

void frmMain::editSequenceCommand(bool sendList)
{
    // The edit dialogs change the lists in place: never while communication uses them.
    if (commRunning())
        return;
    // The documentation shown in the pane goes into its sequence first, so the dialog
    // edits the latest text.
    m_listPanes->beforeEditDialog();
    if (sendList)
        m_dialogs->showEditSendSequence(m_run->lists.currentSendSeqIndex);
    else
        m_dialogs->showEditReceiveSequence(m_run->lists.currentReceiveSeqIndex);
    m_listPanes->afterEditDialog();
}

// ---- what the dialogs see -----------------------------------------------------------------------------

SequenceLists& frmMain::SequenceDialogPart::sequenceLists() { return m_window.m_run->lists; }

UserOptions& frmMain::SequenceDialogPart::userOptions() { return m_window.m_run->options.values; }

const Tweaks& frmMain::SequenceDialogPart::tweaks() { return m_window.m_run->tweaks; }

DialogAnswer frmMain::SequenceDialogPart::messageBox(QWidget* parent, const DialogMessage& message)
{
    if (m_window.m_messageBoxAnswer) {
        // The window's answering hook knows OK and Cancel: Yes stands for OK, No for Cancel.
        MessageBoxRequest request{message.text,
                                  message.title,
                                  message.icon,
                                  message.buttons == DialogButtons::Ok ? MessageButtons::Ok : MessageButtons::OkCancel,
                                  message.secondIsDefault,
                                  message.helpContext};
        const bool ok = m_window.m_messageBoxAnswer(request) == MessageAnswer::Ok;
        if (message.buttons == DialogButtons::YesNo)
            return ok ? DialogAnswer::Yes : DialogAnswer::No;
        return ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
    }
    return runDialogMessageBox(parent, message, [this](int contextId) { m_window.showHelpTopic(contextId); });
}

void frmMain::SequenceDialogPart::AddAction(const QString&, const QString&, const QString&)
{
    m_window.m_projectFiles->RefreshSendSeqList1();
}

void frmMain::SequenceDialogPart::ModifyAction(int index, const QString& name, const QString& sequenceText,
                                               const QString& attribute)
{
    m_window.ModifyAction(index, name, sequenceText, attribute);
}

void frmMain::SequenceDialogPart::AddEvent(const QString&, const QString&, const QString&, int)
{
    m_window.m_projectFiles->RefreshReceiveSeqList1();
}

void frmMain::SequenceDialogPart::ModifyEvent(int, const QString&, const QString&, const QString&)
{
    m_window.m_projectFiles->RefreshReceiveSeqList1();
}

void frmMain::SequenceDialogPart::RefreshReceiveSeqList1() { m_window.m_projectFiles->RefreshReceiveSeqList1(); }

QString frmMain::SequenceDialogPart::commWindowText(int representation)
{
    // Document positions: a line break counts one, as in the selection.
    return m_window.m_commPane->windowText(representation);
}

void frmMain::SequenceDialogPart::selectCommWindowText(int representation, int start, int length)
{
    m_window.m_commPane->selectWindowText(representation, start, length);
}

bool frmMain::SequenceDialogPart::commWindowGetSelectedSequence(ClSequence& sequence)
{
    return m_window.m_commPane->commWindowGetSelectedSequence(sequence);
}
