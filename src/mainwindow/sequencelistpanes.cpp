#include "mainwindow/sequencelistpanes.h"

#include "comm/engineinterfaces.h"
#include "controls/common/seqlistsettings.h"
#include "controls/common/seqlistview.h"
#include "controls/receivelist/receiveseqlist.h"
#include "controls/sendlist/sendseqlist.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "mainwindow/panehost.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

namespace {

const QString kEditSendSeq = QStringLiteral("EditSendSeq");
const QString kEditReceiveSeq = QStringLiteral("EditReceiveSeq");

QString sendAttribute(const SendSequenceRecord& record)
{
    QString attribute;
    if (record.repeat > 0)
        attribute += QLatin1Char('R');
    if (record.periodicActive != 0)
        attribute += QLatin1Char('A');
    return attribute;
}

// Hides a control for its refill (it lays nothing out while hidden) and puts it back as
// it was: a control that was not shown (the Receive Only page is in front) stays so,
// and one that had the keyboard keeps it.
class RefillGuard {
public:
    explicit RefillGuard(SeqListControl& control)
        : m_control(control),
          m_wasHidden(control.isHidden()),
          m_hadFocus(control.view()->hasFocus()),
          m_position(control.GetScrollPosition())
    {
        control.hide();
    }
    ~RefillGuard()
    {
        m_control.SetScrollPosition(m_position);
        if (!m_wasHidden)
            m_control.show();
        if (m_hadFocus && m_control.isVisible())
            m_control.setFocus(Qt::OtherFocusReason);
    }
    RefillGuard(const RefillGuard&) = delete;
    RefillGuard& operator=(const RefillGuard&) = delete;

private:
    SeqListControl& m_control;
    bool m_wasHidden;
    bool m_hadFocus;
    int m_position;
};

} // namespace

// The column positions live in the run's options store, section by section.
class SequenceListPanes::ColumnStore : public SeqListSettings {
public:
    explicit ColumnStore(SettingsStore& store) : m_store(store) {}
    QString read(const QString& section, const QString& key, const QString& defaultValue) const override
    {
        return m_store.read(section, key, defaultValue);
    }
    void write(const QString& section, const QString& key, const QString& value) override
    {
        m_store.write(section, key, value);
    }

private:
    SettingsStore& m_store;
};

SequenceListPanes::SequenceListPanes(PaneHost& host, QWidget* sendParent, QWidget* receiveParent)
    : QObject(sendParent), m_host(host)
{
    // No store until a run is attached: a window without one reads and writes nothing.
    m_send = new SendSeqList(sendParent, nullptr);
    m_send->setObjectName(QStringLiteral("SendSeqList1"));
    m_receive = new ReceiveSeqList(receiveParent, nullptr);
    m_receive->setObjectName(QStringLiteral("ReceiveSeqList1"));

    connect(m_send, &SendSeqList::SendAction, this, &SequenceListPanes::sendAction);
    connect(m_send, &SeqListControl::Edit, this, &SequenceListPanes::sendEdit);
    connect(m_send, &SeqListControl::SelectIndex, this, [this](int index) { selectSubject(index, -1); });
    connect(m_send, &SeqListControl::CopyElement, this, &SequenceListPanes::sendCopy);
    connect(m_send, &SeqListControl::CutElement, this, &SequenceListPanes::sendCut);
    connect(m_send, &SeqListControl::DeleteElement, this, &SequenceListPanes::sendDelete);
    connect(m_send, &SeqListControl::PasteAtIndex, this, &SequenceListPanes::sendPaste);
    connect(m_send, &SeqListControl::ReOrder, this, &SequenceListPanes::sendReOrder);

    connect(m_receive, &ReceiveSeqList::ActivateEvent, this, &SequenceListPanes::receiveActivate);
    connect(m_receive, &SeqListControl::Edit, this, &SequenceListPanes::receiveEdit);
    connect(m_receive, &SeqListControl::SelectIndex, this, [this](int index) { selectSubject(-1, index); });
    connect(m_receive, &SeqListControl::CopyElement, this, &SequenceListPanes::receiveCopy);
    connect(m_receive, &SeqListControl::CutElement, this, &SequenceListPanes::receiveCut);
    connect(m_receive, &SeqListControl::DeleteElement, this, &SequenceListPanes::receiveDelete);
    connect(m_receive, &SeqListControl::PasteAtIndex, this, &SequenceListPanes::receivePaste);
    connect(m_receive, &SeqListControl::ReOrder, this, &SequenceListPanes::receiveReOrder);
}

SequenceListPanes::~SequenceListPanes() = default;

void SequenceListPanes::attach(SettingsStore& store)
{
    m_columnStore = std::make_unique<ColumnStore>(store);
    m_send->setColumnStore(m_columnStore.get());
    m_receive->setColumnStore(m_columnStore.get());
}

void SequenceListPanes::detach()
{
    m_send->setColumnStore(nullptr);
    m_receive->setColumnStore(nullptr);
    m_columnStore.reset();
}

SequenceLists& SequenceListPanes::lists() const { return m_host.run()->lists; }

int SequenceListPanes::displayMode() const { return m_host.run()->options.values.textSetup.sequenceDisplayMode; }

// ---- refills ----------------------------------------------------------------------------------

void SequenceListPanes::RefreshSendSeqList1()
{
    if (!m_host.run())
        return;
    m_host.setBusyPointer(true);
    refillSend();
    m_host.setBusyPointer(false);
}

void SequenceListPanes::RefreshReceiveSeqList1()
{
    if (!m_host.run())
        return;
    m_host.setBusyPointer(true);
    refillReceive();
    m_host.setBusyPointer(false);
}

void SequenceListPanes::refillSend()
{
    const RefillGuard guard(*m_send);
    m_send->ClearAll();
    const int mode = displayMode();
    for (const SendSequenceRecord& record : lists().sendSequences())
        m_send->AddAction(record.name, record.sequence.getSeqRepresentation(mode, true), sendAttribute(record));
}

void SequenceListPanes::refillReceive()
{
    const RefillGuard guard(*m_receive);
    m_receive->ClearAll();
    const int mode = displayMode();
    SequenceLists& l = lists();
    for (int i = 0; i < l.receiveSeqCount(); ++i) {
        const QString answer = l.refreshAnswerName(i);
        const ReceiveSequenceRecord& record = l.receiveSequence(i);
        m_receive->AddEvent(record.name, record.sequence.getSeqRepresentation(mode, true), answer, record.active);
    }
}

void SequenceListPanes::ModifyAction(int index, const QString& name, const QString& sequenceText,
                                     const QString& attribute)
{
    m_send->ModifyAction(index, name, sequenceText, attribute);
}

void SequenceListPanes::setAllowKeyboardControl(bool allow)
{
    m_send->setAllowKeyboardControl(allow);
    m_receive->setAllowKeyboardControl(allow);
}

// ---- documentation -----------------------------------------------------------------------------

void SequenceListPanes::selectSubject(int sendIndex, int receiveIndex)
{
    m_subjectSend = sendIndex;
    m_subjectReceive = receiveIndex;
    m_host.selectDocumentationSubject(sendIndex, receiveIndex);
}

void SequenceListPanes::beforeEditDialog()
{
    // Written back while the indexes still name the sequences it belongs to.
    m_host.selectDocumentationSubject(-1, -1);
}

void SequenceListPanes::afterEditDialog()
{
    if (!m_host.run())
        return;
    const bool sendShown = m_subjectSend >= 0 && m_subjectSend < lists().sendSeqCount();
    const bool receiveShown = m_subjectReceive >= 0 && m_subjectReceive < lists().receiveSeqCount();
    if (sendShown || receiveShown)
        m_host.selectDocumentationSubject(sendShown ? m_subjectSend : -1, receiveShown ? m_subjectReceive : -1);
}

// ---- questions ------------------------------------------------------------------------------------

bool SequenceListPanes::confirmDelete(bool sendList, int index)
{
    SequenceLists& l = lists();
    QString text;
    QString title;
    if (sendList) {
        text = l.isUsedAsAnswer(index)
                   ? QStringLiteral("Deleting a sequence cannot be undone. Besides, one or several Receive Sequences "
                                    "use this Send Sequence as an automatic answer. Are you sure to delete this "
                                    "sequence?")
                   : QStringLiteral("Deleting a Send Sequence cannot be undone. Are you sure to delete this Send "
                                    "Sequence?");
        title = QStringLiteral("Delete Send Sequence \"") + l.sendSequence(index).name + QLatin1Char('"');
    } else {
        text = QStringLiteral("Deleting a Receive Sequence cannot be undone. Are you sure to delete this Receive "
                              "Sequence?");
        title = QStringLiteral("Delete Receive Sequence \"") + l.receiveSequence(index).name + QLatin1Char('"');
    }
    return m_host.showMessageBox({text, title, MessageIcon::Warning, MessageButtons::OkCancel, false, 0}) ==
           MessageAnswer::Ok;
}

// ---- Send list events -------------------------------------------------------------------------------

void SequenceListPanes::sendAction(int index, int buttonState)
{
    lists().sendSeq_clampIndex(index);
    // The add-new row has no button; a clamped index there names no sequence.
    if (index >= lists().sendSeqCount())
        return;
    m_host.run()->comm.sendSequenceFromList(index, buttonState);
}

void SequenceListPanes::sendEdit(int index)
{
    lists().sendSeq_clampIndex(index);
    m_host.execUserStop();
    lists().currentSendSeqIndex = index;
    m_host.storeCommand(kEditSendSeq);
}

void SequenceListPanes::sendCopy(int index)
{
    lists().sendSeq_clampIndex(index);
    if (index < lists().sendSeqCount())
        lists().copySendSequence(index, displayMode());
}

void SequenceListPanes::sendCut(int index)
{
    lists().sendSeq_clampIndex(index);
    m_host.execUserStop();
    if (index >= lists().sendSeqCount())
        return;
    // Cutting an answer takes it from the Receive Sequences that use it: that is a
    // delete, and it is asked as one.
    if (lists().isUsedAsAnswer(index) && !confirmDelete(true, index))
        return;
    m_host.selectDocumentationSubject(-1, -1);
    lists().cutSendSequence(index, displayMode());
}

void SequenceListPanes::sendDelete(int index)
{
    lists().sendSeq_clampIndex(index);
    m_host.execUserStop();
    if (index >= lists().sendSeqCount() || !confirmDelete(true, index))
        return;
    m_host.selectDocumentationSubject(-1, -1);
    lists().DeleteAction(index, true);
    m_send->setFocus(Qt::OtherFocusReason);
    m_send->SelectAction(index);
}

void SequenceListPanes::sendPaste(int index)
{
    SequenceLists& l = lists();
    l.sendSeq_clampIndex(index);
    m_host.execUserStop();
    if (!l.sendSeq_canAddNew())
        return;
    SendSequenceRecord record;
    sendSeq_resetElement(record);
    const PasteResult result = l.sendSeq_pasteFromClipboard(record, displayMode());
    if (record.sequence.size() == 0) {
        if (!result.reported)
            m_host.showCriticalMessage(QStringLiteral("Clipboard text format does not match current edit mode (%1). "
                                                      "Check data format of clipboard contents and try again.")
                                           .arg(getRepresentationName(displayMode())));
        return;
    }
    m_host.selectDocumentationSubject(-1, -1);
    l.InsertAction(record, index, true);
    l.currentSendSeqIndex = index;
    m_host.storeCommand(kEditSendSeq);
}

void SequenceListPanes::sendReOrder(int oldPosition, int newPosition)
{
    SequenceLists& l = lists();
    l.sendSeq_clampIndex(oldPosition);
    l.sendSeq_clampIndex(newPosition);
    m_host.execUserStop();
    if (oldPosition >= l.sendSeqCount())
        return;
    m_host.selectDocumentationSubject(-1, -1);
    l.MoveAction(oldPosition, newPosition);
}

// ---- Receive list events ------------------------------------------------------------------------------

void SequenceListPanes::receiveActivate(int index, int value)
{
    SequenceLists& l = lists();
    l.receiveSeq_clampIndex(index);
    if (index >= l.receiveSeqCount())
        return;
    ReceiveSequenceRecord& record = l.receiveSequence(index);
    const qint16 active = value ? 1 : 0;
    if (record.active != active) {
        record.active = active;
        m_host.EnableSave();
    }
}

void SequenceListPanes::receiveEdit(int index)
{
    lists().receiveSeq_clampIndex(index);
    m_host.execUserStop();
    lists().currentReceiveSeqIndex = index;
    m_host.storeCommand(kEditReceiveSeq);
}

void SequenceListPanes::receiveCopy(int index)
{
    lists().receiveSeq_clampIndex(index);
    if (index < lists().receiveSeqCount())
        lists().copyReceiveSequence(index, displayMode());
}

void SequenceListPanes::receiveCut(int index)
{
    lists().receiveSeq_clampIndex(index);
    m_host.execUserStop();
    if (index >= lists().receiveSeqCount())
        return;
    m_host.selectDocumentationSubject(-1, -1);
    lists().cutReceiveSequence(index, displayMode());
}

void SequenceListPanes::receiveDelete(int index)
{
    lists().receiveSeq_clampIndex(index);
    m_host.execUserStop();
    if (index >= lists().receiveSeqCount() || !confirmDelete(false, index))
        return;
    m_host.selectDocumentationSubject(-1, -1);
    lists().DeleteEvent(index, true);
    m_receive->setFocus(Qt::OtherFocusReason);
    m_receive->SelectEvent(index);
}

void SequenceListPanes::receivePaste(int index)
{
    SequenceLists& l = lists();
    l.receiveSeq_clampIndex(index);
    m_host.execUserStop();
    if (!l.receiveSeq_canAddNew())
        return;
    ReceiveSequenceRecord record;
    receiveSeq_resetElement(record);
    const PasteResult result = l.receiveSeq_pasteFromClipboard(record, displayMode());
    if (record.sequence.size() == 0) {
        if (!result.reported)
            m_host.showCriticalMessage(QStringLiteral("Clipboard text format does not match current edit mode (%1). "
                                                      "Check data format of clipboard contents and try again.")
                                           .arg(getRepresentationName(displayMode())));
        return;
    }
    m_host.selectDocumentationSubject(-1, -1);
    l.InsertEvent(record, index, true);
    l.currentReceiveSeqIndex = index;
    m_host.storeCommand(kEditReceiveSeq);
}

void SequenceListPanes::receiveReOrder(int oldPosition, int newPosition)
{
    SequenceLists& l = lists();
    l.receiveSeq_clampIndex(oldPosition);
    l.receiveSeq_clampIndex(newPosition);
    m_host.execUserStop();
    if (oldPosition >= l.receiveSeqCount())
        return;
    m_host.selectDocumentationSubject(-1, -1);
    l.MoveEvent(oldPosition, newPosition);
}
