/*
 * Fills the Send and Receive list controls from the project's lists and applies what the user does
 * in them to those lists. Both controls raise the same events, so one set of template handlers
 * serves them, with SendSide and ReceiveSide supplying the calls that differ. A handler that
 * changes the order or number of sequences clamps the index, stops the user's run through the
 * host, takes the documentation off its subject and only then changes the list. Editing is not
 * done here: the index is left in the lists and a command is stored with the host. The handlers
 * need a run to be present.
 */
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


// Hides a control for its refill (it lays nothing out while hidden) and puts it back as
// it was: a control that was not shown (the Receive Only page is in front) stays so,
// and one that had the keyboard keeps it.
class RefillGuard {
public:
    // The members are read before the body hides the control, since hiding takes the keyboard
    // focus away. isHidden tells whether the control itself was hidden, not whether a parent is,
    // so a control in a hidden area still gets its show call afterwards.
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
        // The position is put back while the control is still hidden, so it does not appear at the
        // top first. Focus comes last, because a control that is not visible cannot take it.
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
    // Holds a reference only: the options store must live until detach.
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

// The panes object is a child of sendParent and is deleted with it.
SequenceListPanes::SequenceListPanes(PaneHost& host, QWidget* sendParent, QWidget* receiveParent)
    : QObject(sendParent), m_host(host)
{
    // No store until a run is attached: a window without one reads and writes nothing.
    m_send = new SendSeqList(sendParent, nullptr);
    m_send->setObjectName(QStringLiteral("SendSeqList1"));
    m_receive = new ReceiveSeqList(receiveParent, nullptr);
    m_receive->setObjectName(QStringLiteral("ReceiveSeqList1"));

    connect(m_send, &SendSeqList::SendAction, this, &SequenceListPanes::sendAction);
    connect(m_receive, &ReceiveSeqList::ActivateEvent, this, &SequenceListPanes::receiveActivate);
    connectList<SendSide>();
    connectList<ReceiveSide>();
}

// Defined here and not in the header, because the unique_ptr needs the complete ColumnStore to
// delete it.
SequenceListPanes::~SequenceListPanes() = default;

void SequenceListPanes::attach(SettingsStore& store)
{
    m_columnStore = std::make_unique<ColumnStore>(store);
    m_send->setColumnStore(m_columnStore.get());
    m_receive->setColumnStore(m_columnStore.get());
}

// The controls let go of the adapter before it is destroyed. The options store must still exist at
// this point, as the column positions go back to it now.
void SequenceListPanes::detach()
{
    m_send->setColumnStore(nullptr);
    m_receive->setColumnStore(nullptr);
    m_columnStore.reset();
}

// Needs a run; callers that may come without one test m_host.run() first. The lists are looked up
// on each call, so nothing here holds on to those of an earlier run.
SequenceLists& SequenceListPanes::lists() const { return m_host.run()->lists; }

// Read anew on each call, so refills, copy, cut and paste go by the mode set at that moment.
int SequenceListPanes::displayMode() const { return m_host.run()->options.values.textSetup.sequenceDisplayMode; }

// ---- refills ----------------------------------------------------------------------------------

void SequenceListPanes::RefreshSendSeqList1()
{
    if (!m_host.run())
        return;
    m_host.setBusyPointer(true);
    // The guard lives inside refillSend, so the list is shown again before the busy pointer is
    // taken back.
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
    // Must stand before ClearAll, or the scroll position to be restored would be that of an
    // emptied list.
    const RefillGuard guard(*m_send);
    m_send->ClearAll();
    const int mode = displayMode();
    for (const SendSequenceRecord& record : lists().sendSequences())
        m_send->AddAction(record.name, record.sequence.getSeqRepresentation(mode, true), sendSeqRowAttribute(record));
}

void SequenceListPanes::refillReceive()
{
    const RefillGuard guard(*m_receive);
    m_receive->ClearAll();
    const int mode = displayMode();
    SequenceLists& l = lists();
    for (int i = 0; i < l.receiveSeqCount(); ++i) {
        // The answer's name is asked from the lists for each row at every refill, not taken from
        // the row's record.
        const QString answer = l.refreshAnswerName(i);
        const ReceiveSequenceRecord& record = l.receiveSequence(i);
        m_receive->AddEvent(record.name, record.sequence.getSeqRepresentation(mode, true), answer, record.active);
    }
}

// Changes one row in place, so it needs neither the guard nor the busy pointer. The index goes to
// the control as given; the caller has to name an existing row.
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
    // Remembered besides being passed on, so that afterEditDialog can select the same row again.
    // The value -1 means no sequence on that side.
    m_subjectSend = sendIndex;
    m_subjectReceive = receiveIndex;
    m_host.selectDocumentationSubject(sendIndex, receiveIndex);
}

// Calls the host directly and not selectSubject, which would overwrite the remembered row with -1.
void SequenceListPanes::beforeEditDialog()
{
    // Written back while the indexes still name the sequences it belongs to.
    m_host.selectDocumentationSubject(-1, -1);
}

void SequenceListPanes::afterEditDialog()
{
    if (!m_host.run())
        return;
    // The dialog may have changed the number of sequences. With a remembered index of 4 and only 4
    // sequences left, 4 < 4 fails and nothing is selected again.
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
    // The index must name an existing sequence, since its name goes into the title; both callers
    // check this first. A Send Sequence in use as an answer gets the longer warning, because its
    // deletion also affects Receive Sequences.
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
    // Any answer other than OK counts as a no.
    return m_host.showMessageBox({text, title, MessageIcon::Warning, MessageButtons::OkCancel, false, 0}) ==
           MessageAnswer::Ok;
}

// ---- the events both lists raise ----------------------------------------------------------------

// What differs between the two lists for the events they share.
struct SequenceListPanes::SendSide {
    using Record = SendSequenceRecord;
    static constexpr bool kSend = true;
    static const char* editCommand() { return "EditSendSeq"; }
    static SeqListControl* control(const SequenceListPanes& panes) { return panes.m_send; }
    static int count(const SequenceLists& l) { return l.sendSeqCount(); }
    static void clamp(const SequenceLists& l, int& index) { l.sendSeq_clampIndex(index); }
    // Returned by reference, so that edit and paste can assign the index through it.
    static int& current(SequenceLists& l) { return l.currentSendSeqIndex; }
    static void copy(SequenceLists& l, int index, int mode) { l.copySendSequence(index, mode); }
    static void cut(SequenceLists& l, int index, int mode) { l.cutSendSequence(index, mode); }
    static void remove(SequenceLists& l, int index) { l.DeleteAction(index, true); }
    static bool canAddNew(SequenceLists& l) { return l.sendSeq_canAddNew(); }
    static void reset(Record& r) { sendSeq_resetElement(r); }
    static PasteResult paste(SequenceLists& l, Record& r, int mode) { return l.sendSeq_pasteFromClipboard(r, mode); }
    static void insert(SequenceLists& l, const Record& r, int index) { l.InsertAction(r, index, true); }
    static void move(SequenceLists& l, int from, int to) { l.MoveAction(from, to); }
};

// Has the same static names as SendSide, which the handler templates use at compile time. A new
// operation used by a shared handler has to be added to both.
struct SequenceListPanes::ReceiveSide {
    using Record = ReceiveSequenceRecord;
    static constexpr bool kSend = false;
    static const char* editCommand() { return "EditReceiveSeq"; }
    static SeqListControl* control(const SequenceListPanes& panes) { return panes.m_receive; }
    static int count(const SequenceLists& l) { return l.receiveSeqCount(); }
    static void clamp(const SequenceLists& l, int& index) { l.receiveSeq_clampIndex(index); }
    static int& current(SequenceLists& l) { return l.currentReceiveSeqIndex; }
    static void copy(SequenceLists& l, int index, int mode) { l.copyReceiveSequence(index, mode); }
    static void cut(SequenceLists& l, int index, int mode) { l.cutReceiveSequence(index, mode); }
    static void remove(SequenceLists& l, int index) { l.DeleteEvent(index, true); }
    static bool canAddNew(SequenceLists& l) { return l.receiveSeq_canAddNew(); }
    static void reset(Record& r) { receiveSeq_resetElement(r); }
    static PasteResult paste(SequenceLists& l, Record& r, int mode)
    {
        return l.receiveSeq_pasteFromClipboard(r, mode);
    }
    static void insert(SequenceLists& l, const Record& r, int index) { l.InsertEvent(r, index, true); }
    static void move(SequenceLists& l, int from, int to) { l.MoveEvent(from, to); }
};

template <class Side>
void SequenceListPanes::connectList()
{
    SeqListControl* list = Side::control(*this);
    connect(list, &SeqListControl::Edit, this, &SequenceListPanes::edit<Side>);
    connect(list, &SeqListControl::CopyElement, this, &SequenceListPanes::copy<Side>);
    connect(list, &SeqListControl::CutElement, this, &SequenceListPanes::cut<Side>);
    connect(list, &SeqListControl::DeleteElement, this, &SequenceListPanes::remove<Side>);
    connect(list, &SeqListControl::PasteAtIndex, this, &SequenceListPanes::paste<Side>);
    connect(list, &SeqListControl::ReOrder, this, &SequenceListPanes::reorder<Side>);
    // A selection in one list passes -1 for the other, so the documentation has one subject at a
    // time.
    connect(list, &SeqListControl::SelectIndex, this, [this](int index) {
        Side::kSend ? selectSubject(index, -1) : selectSubject(-1, index);
    });
}

template <class Side>
void SequenceListPanes::edit(int index)
{
    // Clamping still allows an index equal to the count, which is the add-new row: with 3
    // sequences, 3 stays 3. Here that is a valid choice; the handlers that need an existing
    // sequence test for it themselves.
    Side::clamp(lists(), index);
    m_host.execUserStop();
    // Set before the command is stored, because the command carries only a name and the index is
    // found through the lists.
    Side::current(lists()) = index;
    m_host.storeCommand(QString::fromLatin1(Side::editCommand()));
}

// Leaves the lists as they are, so unlike the handlers that change them it stops nothing and keeps
// the documentation's subject. On the add-new row it does nothing.
template <class Side>
void SequenceListPanes::copy(int index)
{
    Side::clamp(lists(), index);
    if (index < Side::count(lists()))
        Side::copy(lists(), index, displayMode());
}

template <class Side>
void SequenceListPanes::cut(int index)
{
    Side::clamp(lists(), index);
    m_host.execUserStop();
    if (index >= Side::count(lists()))
        return;
    // Cutting an answer takes it from the Receive Sequences that use it: that is a
    // delete, and it is asked as one.
    if (Side::kSend && lists().isUsedAsAnswer(index) && !confirmDelete(true, index))
        return;
    // The subject is cleared before the cut, while its index still names the right sequence;
    // afterwards the later sequences have moved up by one. It comes after the question, so a
    // refusal leaves the documentation shown.
    m_host.selectDocumentationSubject(-1, -1);
    Side::cut(lists(), index, displayMode());
}

// Asks for every sequence, while cut asks only for a Send Sequence in use as an answer.
template <class Side>
void SequenceListPanes::remove(int index)
{
    Side::clamp(lists(), index);
    m_host.execUserStop();
    if (index >= Side::count(lists()) || !confirmDelete(Side::kSend, index))
        return;
    m_host.selectDocumentationSubject(-1, -1);
    Side::remove(lists(), index);
    // The row that now has the index: the next sequence or the add-new row.
    SeqListControl* list = Side::control(*this);
    // With 5 sequences, deleting index 2 selects the former index 3; deleting index 4 leaves a
    // count of 4 and selects the add-new row. The focus is set here so that the keyboard works on
    // in the list after the question box.
    list->setFocus(Qt::OtherFocusReason);
    Side::kSend ? m_send->SelectAction(index) : m_receive->SelectEvent(index);
}

template <class Side>
void SequenceListPanes::paste(int index)
{
    SequenceLists& l = lists();
    Side::clamp(l, index);
    m_host.execUserStop();
    // Tested before the clipboard is read, so a list that takes no more sequences ends the paste
    // at once.
    if (!Side::canAddNew(l))
        return;
    typename Side::Record record;
    // Starts from a reset record, and an empty sequence after the paste is what marks a failure.
    Side::reset(record);
    const PasteResult result = Side::paste(l, record, displayMode());
    if (record.sequence.size() == 0) {
        // With reported set, the user has been told already and a second message is left out.
        if (!result.reported)
            m_host.showCriticalMessage(QStringLiteral("Clipboard text format does not match current edit mode (%1). "
                                                      "Check data format of clipboard contents and try again.")
                                           .arg(getRepresentationName(displayMode())));
        return;
    }
    m_host.selectDocumentationSubject(-1, -1);
    // The new sequence takes the index, and those from there on move down by one; on the add-new
    // row it goes to the end. Nothing was changed before this point, so a failed paste leaves the
    // list and the documentation alone.
    Side::insert(l, record, index);
    // The pasted sequence is then opened for editing in the same way as in edit.
    Side::current(l) = index;
    m_host.storeCommand(QString::fromLatin1(Side::editCommand()));
}

template <class Side>
void SequenceListPanes::reorder(int oldPosition, int newPosition)
{
    SequenceLists& l = lists();
    Side::clamp(l, oldPosition);
    Side::clamp(l, newPosition);
    m_host.execUserStop();
    // Only the old position has to name a sequence. The new one may equal the count and is passed
    // on like that.
    if (oldPosition >= Side::count(l))
        return;
    // Cleared first for the same reason as in cut: a move changes which sequences the indexes
    // between the two positions name.
    m_host.selectDocumentationSubject(-1, -1);
    Side::move(l, oldPosition, newPosition);
}

// ---- the first-column controls --------------------------------------------------------------------

void SequenceListPanes::sendAction(int index, int buttonState)
{
    // The clamp changes the local copy of the index, so the test below and the send both use the
    // corrected value.
    lists().sendSeq_clampIndex(index);
    // The add-new row has no button; a clamped index there names no sequence.
    if (index >= lists().sendSeqCount())
        return;
    m_host.run()->comm.sendSequenceFromList(index, buttonState);
}

void SequenceListPanes::receiveActivate(int index, int value)
{
    SequenceLists& l = lists();
    l.receiveSeq_clampIndex(index);
    if (index >= l.receiveSeqCount())
        return;
    ReceiveSequenceRecord& record = l.receiveSequence(index);
    // Any non-zero value counts as on and is stored as 1. With active at 1, a value of 2 is
    // therefore no change, and saving is enabled only when the stored state really differs.
    const qint16 active = value ? 1 : 0;
    if (record.active != active) {
        record.active = active;
        m_host.EnableSave();
    }
}
