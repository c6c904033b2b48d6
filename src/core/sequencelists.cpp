/*
 * Edits the Send and Receive lists inside their fixed arrays and keeps the answer links between
 * them right. Inserting and deleting shift records by one place; in the Send list each such shift
 * is followed by a pass of updateAnswers(), which corrects the answer indexes in the Receive list
 * and in the clipboard's Receive record. The public insert and delete operations wrap private
 * record helpers, so that MoveAction can combine those helpers and notify the host just once, at
 * the end. Both lists share one capacity, one clipboard and one host, and a bad index or a full
 * list ends in fail().
 */
#include "sequencelists.h"

#include "desktopservices.h"
#include "internalerror.h"
#include "representation.h"
#include "sequencelimits.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("modSequenceManagement");

// Where MoveAction parks the answers to the moved sequence: below -1, so that no
// insertion or deletion on the way shifts it.
constexpr int kParkedAnswer = -999;

[[noreturn]] void fail(const char* message)
{
    raiseInternalError(INTERR_OUT_OF_RANGE, QString::fromLatin1(message), kModule);
}

SequenceListHost& nullHost()
{
    static SequenceListHost host;
    return host;
}

const QString kSendListTitle = QStringLiteral("Send Sequence List");
const QString kReceiveListTitle = QStringLiteral("Receive Sequence List");

} // namespace

// Both vectors get their final size here and are not resized later, so a reference to a record
// stays valid while the contents shift. The upper bound keeps every index within the qint16 that
// answer indexes are cast to: the highest possible one is 32766. m_receive can take its size from
// m_send because m_send is declared first.
SequenceLists::SequenceLists(int maximumSequenceListSize)
    : m_send(static_cast<size_t>(std::clamp(maximumSequenceListSize, 1, 32767))),
      m_receive(m_send.size())
{
    sendSeq_initList();
    receiveSeq_initList();
}

SequenceListHost& SequenceLists::host() const { return m_host ? *m_host : nullHost(); }

// --- reading ---------------------------------------------------------------------------

SendSequenceRecord& SequenceLists::sendSequence(int index)
{
    // Index count is legal because the blank record lives there; even an empty list therefore has
    // a record 0.
    if (index < 0 || index > m_sendCount)
        fail("illegal send sequence index");
    return m_send[static_cast<size_t>(index)];
}

const SendSequenceRecord& SequenceLists::sendSequence(int index) const
{
    // The non-const version only checks the index and returns a reference, so casting const away
    // modifies nothing.
    return const_cast<SequenceLists*>(this)->sendSequence(index);
}

ReceiveSequenceRecord& SequenceLists::receiveSequence(int index)
{
    if (index < 0 || index > m_receiveCount)
        fail("illegal receive sequence index");
    return m_receive[static_cast<size_t>(index)];
}

const ReceiveSequenceRecord& SequenceLists::receiveSequence(int index) const
{
    return const_cast<SequenceLists*>(this)->receiveSequence(index);
}

// --- answers ---------------------------------------------------------------------------

int SequenceLists::answerIndexOf(const ReceiveSequenceRecord& record) const
{
    const int answer = record.answerIndex;
    // The upper bound is strict because index count is the blank record: with 3 Send Sequences an
    // answer of 3 reads as none, and so does every negative value.
    return answer >= 0 && answer < m_sendCount ? answer : kNoAnswer;
}

int SequenceLists::answerIndexOf(int receiveIndex) const
{
    if (receiveIndex < 0 || receiveIndex >= m_receiveCount)
        return kNoAnswer;
    return answerIndexOf(m_receive[static_cast<size_t>(receiveIndex)]);
}

QString SequenceLists::refreshAnswerName(int receiveIndex)
{
    ReceiveSequenceRecord& record = receiveSequence(receiveIndex);
    const int answer = answerIndexOf(record);
    record.answerName = answer >= 0 ? m_send[static_cast<size_t>(answer)].name : QString();
    return record.answerName;
}

template <class F>
int SequenceLists::updateAnswers(F&& update)
{
    int changed = 0;
    for (ReceiveSequenceRecord& record : receiveSequences()) {
        if (update(record))
            ++changed;
    }
    // The clipboard's record needs the same correction, or a later paste would bring back an
    // answer to the wrong Send Sequence. Its result is ignored because the count covers list
    // records only.
    update(m_clipboard.clipboardReceiveRecord);
    return changed;
}

int SequenceLists::dropDanglingAnswers()
{
    return updateAnswers([this](ReceiveSequenceRecord& record) {
        // Records already set to kNoAnswer are skipped and not counted. What remains are other
        // negative values and indexes at or above the Send count.
        if (record.answerIndex == kNoAnswer || answerIndexOf(record) != kNoAnswer)
            return false;
        record.answerIndex = kNoAnswer;
        record.answerName.clear();
        return true;
    });
}

// Walks the list directly instead of using updateAnswers(), so the clipboard's Receive record
// keeps its answer. An oldIndex of kNoAnswer matches every Receive Sequence without an answer, and
// equal old and new indexes still count as a change.
bool SequenceLists::replaceAnswerIndex(int oldIndex, int newIndex, bool refresh)
{
    if (newIndex < 0 || newIndex >= m_sendCount)
        newIndex = kNoAnswer;
    int changed = 0;
    for (ReceiveSequenceRecord& record : receiveSequences()) {
        if (record.answerIndex == oldIndex) {
            record.answerIndex = static_cast<qint16>(newIndex);
            ++changed;
        }
    }
    if (refresh && changed > 0) {
        host().RefreshReceiveSeqList1();
        host().EnableSave();
    }
    return changed > 0;
}

bool SequenceLists::isUsedAsAnswer(int sendIndex)
{
    if (sendIndex < 0 || sendIndex >= m_sendCount)
        return false;
    for (ReceiveSequenceRecord& record : receiveSequences()) {
        if (record.answerIndex == sendIndex) {
            record.answerName = m_send[static_cast<size_t>(sendIndex)].name;
            return true;
        }
    }
    return false;
}

// --- Send list ---------------------------------------------------------------------------

void SequenceLists::sendSeq_initList()
{
    // Starting at -1 lets sendSeq_addNewElement() create the first blank record in the normal way:
    // the count becomes 0 and record 0 is reset. Older records behind it keep their contents, but
    // each is reset before the count can reach it again.
    m_sendCount = -1;
    sendSeq_addNewElement();
    currentSendSeqIndex = 0;
    m_clipboard.clipboardReceiveRecord.answerIndex = kNoAnswer;
    m_clipboard.clipboardReceiveRecord.answerName.clear();
}

bool SequenceLists::sendSeq_canAddNew()
{
    // One place is reserved for the blank record. With 1024 records, the last addition is allowed
    // at a count of 1022 and leaves 1023 sequences.
    if (m_sendCount < maximumSequenceListSize() - 1)
        return true;
    host().showMessage(QStringLiteral("Maximum number of Send Sequences reached"), ListMessageIcon::Critical,
                       kSendListTitle);
    return false;
}

int SequenceLists::sendSeq_clampIndex(int& index) const
{
    index = std::clamp(index, 0, m_sendCount);
    return index;
}

void SequenceLists::sendSeq_addNewElement()
{
    if (m_sendCount >= maximumSequenceListSize() - 1)
        fail("sendSeq_addNewElement: Maximum sequence size exceeded");
    // Raised first, so that the reset hits the new blank record. The former blank record keeps
    // what was filled into it and is now the last sequence.
    ++m_sendCount;
    sendSeq_resetElement(m_send[static_cast<size_t>(m_sendCount)]);
}

bool SequenceLists::sendSeq_removeLastElement()
{
    if (m_sendCount <= 0)
        return false;
    --m_sendCount;
    // The count already points at the former last sequence, whose place now serves as the blank
    // record and must hold reset values.
    sendSeq_resetElement(m_send[static_cast<size_t>(m_sendCount)]);
    return true;
}

void SequenceLists::sendSeq_ensureIndex(int index)
{
    // The highest place for a sequence is size - 2, since size - 1 can only hold the blank record.
    // Asking for index 5 in an empty list adds records until the count is 6; a negative index adds
    // nothing.
    if (index > maximumSequenceListSize() - 2)
        fail("illegal send sequence index");
    while (m_sendCount <= index)
        sendSeq_addNewElement();
}

int SequenceLists::insertSendRecord(const SendSequenceRecord& record, int index)
{
    if (m_sendCount >= maximumSequenceListSize() - 1)
        fail("InsertAction: Maximum sequence size reached");
    // The record may be one of the list's own; take it before anything shifts.
    const SendSequenceRecord inserted(record);
    // Clamped against the old count, before it grows: with 3 sequences, index 99 becomes 3 and
    // appends. Clamping afterwards would give 4, the place of the new blank record.
    sendSeq_clampIndex(index);
    sendSeq_addNewElement();
    // Runs from the end downwards so that no record is overwritten before it was copied. With 3
    // sequences and index 1, the old blank record goes from 3 to 4, then 2 goes to 3 and 1 to 2,
    // which frees place 1.
    for (int i = m_sendCount - 1; i >= index; --i)
        m_send[static_cast<size_t>(i) + 1] = m_send[static_cast<size_t>(i)];
    m_send[static_cast<size_t>(index)] = inserted;
    // kNoAnswer and kParkedAnswer lie below any clamped index and stay as they are. Dangling
    // answers move up as well, so the longer list cannot turn one of them into a valid answer by
    // accident.
    updateAnswers([index](ReceiveSequenceRecord& r) {
        if (r.answerIndex < index)
            return false;
        ++r.answerIndex;
        return true;
    });
    return index;
}

void SequenceLists::deleteSendRecord(int index)
{
    if (index < 0 || index > m_sendCount - 1)
        fail("illegal delete index");
    // Runs upwards and ends by copying the blank record over the last sequence. Reading place f +
    // 1 stays inside the array because the blank record always exists at index count.
    for (int f = index; f < m_sendCount; ++f)
        m_send[static_cast<size_t>(f)] = m_send[static_cast<size_t>(f) + 1];
    sendSeq_removeLastElement();
    updateAnswers([index](ReceiveSequenceRecord& r) {
        if (r.answerIndex == index) {
            r.answerIndex = kNoAnswer;
            r.answerName.clear();
            return true;
        }
        // With sequence 1 of 4 deleted, answers 2 and 3 become 1 and 2, while answer 0 and the
        // negative values stay.
        if (r.answerIndex > index) {
            --r.answerIndex;
            return true;
        }
        return false;
    });
}

void SequenceLists::InsertAction(const SendSequenceRecord& record, int index, bool refresh)
{
    insertSendRecord(record, index);
    dropDanglingAnswers();
    if (refresh) {
        host().RefreshReceiveSeqList1();
        host().RefreshSendSeqList1();
        host().EnableSave();
    }
}

void SequenceLists::DeleteAction(int index, bool refresh)
{
    deleteSendRecord(index);
    dropDanglingAnswers();
    if (refresh) {
        host().RefreshReceiveSeqList1();
        host().RefreshSendSeqList1();
        host().EnableSave();
    }
}

void SequenceLists::MoveAction(int fromIndex, int toIndex)
{
    // Checked before the answers are parked, so a bad index changes nothing.
    if (fromIndex < 0 || fromIndex > m_sendCount - 1)
        fail("illegal delete index");
    // Copied out because the deletion overwrites this place.
    const SendSequenceRecord moved(m_send[static_cast<size_t>(fromIndex)]);
    // Parking comes first, since deleteSendRecord() would set these answers to kNoAnswer and the
    // link would be lost. Moving 1 to 3 in a list of 4: answer 1 is parked, answers 2 and 3 drop
    // to 1 and 2, the insertion at 3 shifts none of them, and the parked answer becomes 3.
    updateAnswers([fromIndex](ReceiveSequenceRecord& r) {
        if (r.answerIndex != fromIndex)
            return false;
        r.answerIndex = kParkedAnswer;
        return true;
    });
    deleteSendRecord(fromIndex);
    // The deletion has just made room, so this cannot fail on a full list. The returned index is
    // used below because toIndex may have been clamped.
    const int landed = insertSendRecord(moved, toIndex);
    updateAnswers([landed](ReceiveSequenceRecord& r) {
        if (r.answerIndex != kParkedAnswer)
            return false;
        r.answerIndex = static_cast<qint16>(landed);
        return true;
    });
    // Must follow the step that resolves the parked answers, because it would take them for
    // dangling ones and clear them.
    dropDanglingAnswers();
    host().RefreshSendSeqList1();
    host().RefreshReceiveSeqList1();
    host().EnableSave();
}

PasteResult SequenceLists::sendSeq_pasteFromClipboard(SendSequenceRecord& record, int representation)
{
    PasteResult result;
    const QString text = getClipboardText(CF_PLAINTEXT);
    SendSequenceRecord pasted;
    // Comparing the text is the only test for an own copy, so the same text copied from elsewhere
    // also brings back the stored record, with the repeat settings and documentation that plain
    // text cannot carry.
    if (text != m_clipboard.clipboardCopyText) {
        result.shortened = pasted.sequence.parseText(representation, text, SequenceLimits::maximumSequenceLen());
        if (representation == REPR_ASCII)
            pasted.name = nameFromText(text);
    } else {
        pasted = m_clipboard.clipboardSendRecord;
        result.ownCopy = true;
    }
    result.specialsRemoved = pasted.sequence.filterSpecialCharacters(getSendSpecialChars());
    // A copy taken while the sequence was sending periodically must not start sending
    // by itself at the next start.
    pasted.periodicActive = 0;
    if (!result.ownCopy)
        sendSeq_resetElement(record);
    record = pasted;
    // Emptiness is judged after filtering, so a text made up of removed characters alone counts as
    // empty. The host is not asked to refresh or enable saving here; that stays with the caller.
    reportPaste(result, pasted.sequence.size() == 0, false);
    return result;
}

void SequenceLists::copySendSequence(int index, int representation)
{
    m_clipboard.copySendRecord(sendSequence(index), representation);
}

void SequenceLists::cutSendSequence(int index, int representation)
{
    // copySendSequence() accepts the blank record and would replace the clipboard before
    // DeleteAction() fails, so the stricter range is checked first.
    if (index < 0 || index > m_sendCount - 1)
        fail("illegal delete index");
    copySendSequence(index, representation);
    DeleteAction(index, true);
}

// --- Receive list ------------------------------------------------------------------------

void SequenceLists::receiveSeq_initList()
{
    m_receiveCount = -1;
    receiveSeq_addNewElement();
    currentReceiveSeqIndex = 0;
}

bool SequenceLists::receiveSeq_canAddNew()
{
    if (m_receiveCount < maximumSequenceListSize() - 1)
        return true;
    host().showMessage(QStringLiteral("Maximum number of Receive Sequences reached"), ListMessageIcon::Critical,
                       kReceiveListTitle);
    return false;
}

int SequenceLists::receiveSeq_clampIndex(int& index) const
{
    index = std::clamp(index, 0, m_receiveCount);
    return index;
}

void SequenceLists::receiveSeq_addNewElement()
{
    if (m_receiveCount >= maximumSequenceListSize() - 1)
        fail("receiveSeq_addNewElement: Maximum sequence size exceeded");
    ++m_receiveCount;
    receiveSeq_resetElement(m_receive[static_cast<size_t>(m_receiveCount)]);
}

bool SequenceLists::receiveSeq_removeLastElement()
{
    if (m_receiveCount <= 0)
        return false;
    --m_receiveCount;
    receiveSeq_resetElement(m_receive[static_cast<size_t>(m_receiveCount)]);
    return true;
}

void SequenceLists::receiveSeq_ensureIndex(int index)
{
    if (index > maximumSequenceListSize() - 2)
        fail("illegal receive sequence index");
    while (m_receiveCount <= index)
        receiveSeq_addNewElement();
}

int SequenceLists::insertReceiveRecord(const ReceiveSequenceRecord& record, int index)
{
    if (m_receiveCount >= maximumSequenceListSize() - 1)
        fail("InsertEvent: Maximum sequence size reached");
    const ReceiveSequenceRecord inserted(record);
    receiveSeq_clampIndex(index);
    receiveSeq_addNewElement();
    // Assigning a Receive record leaves out the match counter, captured data and last character
    // times (see receiveSeq_copyElement()). The sequences shift past these fields, which stay at
    // their positions, and the inserted record takes on those at index.
    for (int i = m_receiveCount - 1; i >= index; --i)
        m_receive[static_cast<size_t>(i) + 1] = m_receive[static_cast<size_t>(i)];
    m_receive[static_cast<size_t>(index)] = inserted;
    return index;
}

void SequenceLists::deleteReceiveRecord(int index)
{
    if (index < 0 || index > m_receiveCount - 1)
        fail("illegal delete index");
    for (int f = index; f < m_receiveCount; ++f)
        m_receive[static_cast<size_t>(f)] = m_receive[static_cast<size_t>(f) + 1];
    // Besides lowering the count, this resets the runtime fields at the freed last position, which
    // the shifting copies did not touch.
    receiveSeq_removeLastElement();
}

void SequenceLists::InsertEvent(const ReceiveSequenceRecord& record, int index, bool refresh)
{
    insertReceiveRecord(record, index);
    // The inserted record may come with an answer index that fits no current Send Sequence; the
    // pass covers the whole list, not just the new record.
    dropDanglingAnswers();
    if (refresh) {
        host().RefreshReceiveSeqList1();
        host().EnableSave();
    }
}

void SequenceLists::DeleteEvent(int index, bool refresh)
{
    // Answers need no correction here: they are stored in the Receive records themselves and point
    // into the Send list, which does not change.
    deleteReceiveRecord(index);
    if (refresh) {
        host().RefreshReceiveSeqList1();
        host().EnableSave();
    }
}

void SequenceLists::MoveEvent(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex > m_receiveCount - 1)
        fail("illegal delete index");
    // The same order as taking it out and inserting it at toIndex of the shorter list,
    // but as one rotation: the count never changes, so no position (the last one
    // included) loses its match counter on the way.
    const int to = std::clamp(toIndex, 0, m_receiveCount - 1);
    const ReceiveSequenceRecord moved(m_receive[static_cast<size_t>(fromIndex)]);
    // At most one of the two loops runs. Moving 0 to 2 in A, B, C, D shifts B and C one place
    // forward and gives B, C, A, D. With equal indexes neither runs, yet the host is still told to
    // refresh and enable saving.
    for (int i = fromIndex; i < to; ++i)
        m_receive[static_cast<size_t>(i)] = m_receive[static_cast<size_t>(i) + 1];
    for (int i = fromIndex; i > to; --i)
        m_receive[static_cast<size_t>(i)] = m_receive[static_cast<size_t>(i) - 1];
    m_receive[static_cast<size_t>(to)] = moved;
    host().RefreshReceiveSeqList1();
    host().EnableSave();
}

PasteResult SequenceLists::receiveSeq_pasteFromClipboard(ReceiveSequenceRecord& record, int representation)
{
    PasteResult result;
    const QString text = getClipboardText(CF_PLAINTEXT);
    ReceiveSequenceRecord pasted;
    if (text != m_clipboard.clipboardCopyText) {
        result.shortened = pasted.sequence.parseText(representation, text, SequenceLimits::maximumSequenceLen());
        if (representation == REPR_ASCII)
            pasted.name = nameFromText(text);
    } else {
        pasted = m_clipboard.clipboardReceiveRecord;
        result.ownCopy = true;
    }
    result.specialsRemoved = pasted.sequence.filterSpecialCharacters(getReceiveSpecialChars());
    // Parsed text carries no answer, and the stored copy may hold one that fits no Send Sequence;
    // both leave here with kNoAnswer and an empty name.
    if (answerIndexOf(pasted) == kNoAnswer) {
        pasted.answerIndex = kNoAnswer;
        pasted.answerName.clear();
    }
    // The assignment below does not touch the runtime fields, so without this reset a newly parsed
    // sequence would keep the match count and captured data of the one it replaces.
    if (!result.ownCopy)
        receiveSeq_resetElement(record);
    record = pasted;
    reportPaste(result, pasted.sequence.size() == 0, true);
    return result;
}

void SequenceLists::copyReceiveSequence(int index, int representation)
{
    m_clipboard.copyReceiveRecord(receiveSequence(index), representation);
}

void SequenceLists::cutReceiveSequence(int index, int representation)
{
    // Checked before copying for the same reason as in cutSendSequence(): the blank record could
    // be copied but not deleted.
    if (index < 0 || index > m_receiveCount - 1)
        fail("illegal delete index");
    copyReceiveSequence(index, representation);
    DeleteEvent(index, true);
}

void SequenceLists::reportPaste(PasteResult& result, bool empty, bool receiveList)
{
    // An empty sequence alone gives no message and leaves reported false, which is how the caller
    // can tell that case apart.
    if (!result.shortened && !result.specialsRemoved)
        return;
    QStringList lines;
    if (result.shortened) {
        lines << QStringLiteral("Not all of the clipboard text could be taken: a sequence holds at most %1 "
                                "characters. The pasted sequence was shortened.")
                     .arg(SequenceLimits::maximumSequenceLen());
    }
    if (result.specialsRemoved) {
        lines << (receiveList ? QStringLiteral("Special characters that a Receive Sequence cannot hold were removed "
                                               "from the pasted sequence.")
                              : QStringLiteral("Special characters that a Send Sequence cannot hold were removed "
                                               "from the pasted sequence."));
    }
    if (empty)
        lines << QStringLiteral("Nothing is left to paste.");
    host().showMessage(lines.join(QLatin1Char('\n')), ListMessageIcon::Warning,
                       receiveList ? kReceiveListTitle : kSendListTitle);
    result.reported = true;
}

// --- both lists ----------------------------------------------------------------------------

void SequenceLists::swapSequenceLists()
{
    const int oldSendCount = m_sendCount;
    const int oldReceiveCount = m_receiveCount;
    // Only the Send list needs a copy. It is overwritten first, while the Receive list is still
    // intact as the source; the second loop then reads the saved records.
    const std::vector<SendSequenceRecord> saved(m_send.begin(), m_send.begin() + oldSendCount + 1);

    m_sendCount = oldReceiveCount;
    // Runs up to and including the count, so that the new blank record is reset too. From 5 Send
    // and 2 Receive Sequences, Send records 0 and 1 are filled and 2 is blank. Both arrays have
    // the same size, so the exchanged counts fit.
    for (int i = 0; i <= m_sendCount; ++i) {
        SendSequenceRecord& target = m_send[static_cast<size_t>(i)];
        sendSeq_resetElement(target);
        if (i < m_sendCount) {
            const ReceiveSequenceRecord& source = m_receive[static_cast<size_t>(i)];
            target.name = source.name;
            target.sequence.copyFrom(source.sequence);
            target.checksumSpec = source.checksumSpec;
            target.documentation = source.documentation;
            target.sequence.filterSpecialCharacters(getSendSpecialChars());
        }
    }

    m_receiveCount = oldSendCount;
    for (int i = 0; i <= m_receiveCount; ++i) {
        ReceiveSequenceRecord& target = m_receive[static_cast<size_t>(i)];
        // The reset also sets the answer to kNoAnswer, so no Receive Sequence keeps an index that
        // belonged to the old Send list.
        receiveSeq_resetElement(target);
        if (i < m_receiveCount) {
            const SendSequenceRecord& source = saved[static_cast<size_t>(i)];
            target.name = source.name;
            target.sequence.copyFrom(source.sequence);
            target.checksumSpec = source.checksumSpec;
            target.documentation = source.documentation;
            target.sequence.filterSpecialCharacters(getReceiveSpecialChars());
        }
    }

    // The Send Sequence the clipboard's Receive record answered with is now a Receive
    // Sequence.
    m_clipboard.clipboardReceiveRecord.answerIndex = kNoAnswer;
    m_clipboard.clipboardReceiveRecord.answerName.clear();

    host().RefreshReceiveSeqList1();
    host().RefreshSendSeqList1();
    host().EnableSave();
}

// --- periodic-send buttons ---------------------------------------------------------------------

void SequenceLists::releasePeriodicSend(int index, int displayMode, SendSeqListRows& rows)
{
    SendSequenceRecord& record = sendSequence(index);
    record.periodicActive = 0;
    // Only "R" or nothing can appear here. The "A" that sendSeqRowAttribute() adds for a running
    // sequence no longer applies once periodicActive is 0.
    rows.ModifyAction(index, record.name, record.sequence.getSeqRepresentation(displayMode, true),
                      record.repeat > 0 ? QStringLiteral("R") : QString());
}

void SequenceLists::resetRepeatSend(int displayMode, SendSeqListRows& rows)
{
    for (int i = 0; i < m_sendCount; ++i) {
        // Rows of sequences that are not running are left alone, so only changed rows are redrawn.
        if (m_send[static_cast<size_t>(i)].periodicActive != 0)
            releasePeriodicSend(i, displayMode, rows);
    }
}
