#pragma once
// SequenceLists: the project's Send Sequence list (internally "Actions") and Receive
// Sequence list ("Events"), the dialogs' current indexes and the sequence clipboard.
// Every structural change of a list goes through here; other parts read and write the
// fields of single records directly.
//
// Each list is a fixed array of records: the sequences 0..count-1, then the blank
// record at index count (reset values; what the edit dialogs fill for a new sequence),
// so a list holds at most maximumSequenceListSize() - 1 sequences. Records behind the
// blank one have no meaning and cannot be reached.
//
// Answers: a Receive Sequence answers with the Send Sequence at its answerIndex. The
// Send list operations keep every answer pointing at the same Send Sequence (or at
// none when it is deleted). An answer index that names no Send Sequence, wherever it
// came from, means "no answer": read answers through answerIndexOf().
//
// Only the user-interface thread uses the lists.
#include "listservices.h"
#include "sequenceclipboard.h"
#include "sequencerecords.h"

#include <span>
#include <vector>

// What a paste into a list found on the clipboard.
struct PasteResult {
    bool ownCopy = false;         // the program's own copy was taken, not parsed text
    bool shortened = false;       // the clipboard text gave more than a sequence may hold
    bool specialsRemoved = false; // special characters the list cannot hold were removed
    // The user was told what the paste left out. When the record's sequence is empty
    // and nothing was reported, the clipboard text did not fit the representation.
    bool reported = false;
};

class SequenceLists {
public:
    static constexpr int kDefaultMaximumSequenceListSize = 1024;

    // Sizes both lists once for the run: maximumSequenceListSize records each, the
    // blank record included (the tuning option MaximumSequenceListSize; at least 1).
    // Both lists start empty.
    explicit SequenceLists(int maximumSequenceListSize = kDefaultMaximumSequenceListSize);
    SequenceLists(const SequenceLists&) = delete;
    SequenceLists& operator=(const SequenceLists&) = delete;

    // The main window's services; nullptr (the default) does nothing. The caller keeps
    // ownership.
    void setHost(SequenceListHost* host) { m_host = host; }
    int maximumSequenceListSize() const { return static_cast<int>(m_send.size()); }

    // --- reading -------------------------------------------------------------------
    int sendSeqCount() const { return m_sendCount; }
    int receiveSeqCount() const { return m_receiveCount; }
    // Record 0..count (count: the blank record); any other index is internal error 1003.
    SendSequenceRecord& sendSequence(int index);
    const SendSequenceRecord& sendSequence(int index) const;
    ReceiveSequenceRecord& receiveSequence(int index);
    const ReceiveSequenceRecord& receiveSequence(int index) const;
    // The sequences 0..count-1, without the blank record.
    std::span<SendSequenceRecord> sendSequences() { return {m_send.data(), static_cast<size_t>(m_sendCount)}; }
    std::span<const SendSequenceRecord> sendSequences() const
    {
        return {m_send.data(), static_cast<size_t>(m_sendCount)};
    }
    std::span<ReceiveSequenceRecord> receiveSequences()
    {
        return {m_receive.data(), static_cast<size_t>(m_receiveCount)};
    }
    std::span<const ReceiveSequenceRecord> receiveSequences() const
    {
        return {m_receive.data(), static_cast<size_t>(m_receiveCount)};
    }

    // The record each edit dialog opens at; the count opens it on the blank record.
    int currentSendSeqIndex = 0;
    int currentReceiveSeqIndex = 0;

    SequenceClipboard& sequenceClipboard() { return m_clipboard; }
    const SequenceClipboard& sequenceClipboard() const { return m_clipboard; }

    // --- answers -------------------------------------------------------------------
    // The Send Sequence that Receive Sequence receiveIndex (0..count-1) answers with,
    // or -1 when its answer index names none.
    int answerIndexOf(int receiveIndex) const;
    int answerIndexOf(const ReceiveSequenceRecord& record) const;
    // Sets the record's answerName to the name of its answer (empty for none) and
    // returns it; the Receive pane calls it for every row it shows.
    QString refreshAnswerName(int receiveIndex);
    // Every answer index that names no Send Sequence becomes -1 with an empty answer
    // name (the clipboard's Receive record included). The number of list records
    // changed. The project reader calls it once all records are read.
    int dropDanglingAnswers();
    // Every Receive Sequence answering with oldIndex answers with newIndex (-1 when
    // newIndex names no Send Sequence); answer names are left to the next refill. With
    // refresh and a change: RefreshReceiveSeqList1, EnableSave. True when one changed.
    bool replaceAnswerIndex(int oldIndex, int newIndex, bool refresh);
    // True when a Receive Sequence answers with Send Sequence sendIndex; the first one
    // found gets that Send Sequence's current name as answerName. False for an index
    // that names no Send Sequence.
    bool isUsedAsAnswer(int sendIndex);

    // --- Send list -----------------------------------------------------------------
    // Empties the list; currentSendSeqIndex 0. The clipboard's Receive record loses its
    // answer, which named a Send Sequence of the list that is gone.
    void sendSeq_initList();
    // True while another sequence fits; otherwise the message box "Maximum number of
    // Send Sequences reached" and false.
    bool sendSeq_canAddNew();
    // Brings an index into 0..count; returns it.
    int sendSeq_clampIndex(int& index) const;
    // The blank record becomes the last sequence and a new blank record follows.
    // Internal error 1003 when the list is full.
    void sendSeq_addNewElement();
    // The last sequence becomes the blank record; false (nothing changed) when empty.
    bool sendSeq_removeLastElement();
    // Adds blank records until record index is a sequence (the project reader places
    // records so). Internal error 1003 when index lies beyond the list's capacity.
    void sendSeq_ensureIndex(int index);
    // Inserts a copy of the record at index (clamped to 0..count; count appends).
    // Answers to index and above move up with their sequences. Internal error 1003
    // when full. With refresh: RefreshReceiveSeqList1, RefreshSendSeqList1, EnableSave.
    void InsertAction(const SendSequenceRecord& record, int index, bool refresh);
    // Removes sequence index (0..count-1, else internal error 1003 "illegal delete
    // index"); answers to it become -1 with an empty name, answers above move down.
    // With refresh as InsertAction.
    void DeleteAction(int index, bool refresh);
    // Moves sequence fromIndex (0..count-1, else internal error 1003) to toIndex of the
    // list without it (clamped); its answers follow it. Refreshes Send, then Receive,
    // then EnableSave.
    void MoveAction(int fromIndex, int toIndex);
    // Fills a record from the clipboard: the own copy while the system clipboard still
    // shows its text, otherwise the text parsed in the representation (at most the
    // maximum sequence length; in ASCII the text also gives the name). Special
    // characters a Send Sequence cannot hold are removed and the pasted record never
    // starts periodic sending by itself. What had to be left out is told to the user
    // (message box, title "Send Sequence List"). Parsed text resets the record first;
    // the own copy leaves its runtime fields alone.
    PasteResult sendSeq_pasteFromClipboard(SendSequenceRecord& record, int representation);
    // Copy: the record at index (0..count) goes to the sequence clipboard and its text
    // in the representation to the system clipboard.
    void copySendSequence(int index, int representation);
    // Cut: copy, then DeleteAction with refresh; index 0..count-1 (else internal error
    // 1003 before anything changes).
    void cutSendSequence(int index, int representation);

    // --- Receive list: the same without answer upkeep --------------------------------
    void receiveSeq_initList();
    bool receiveSeq_canAddNew();
    int receiveSeq_clampIndex(int& index) const;
    void receiveSeq_addNewElement();
    bool receiveSeq_removeLastElement();
    void receiveSeq_ensureIndex(int index);
    // With refresh: RefreshReceiveSeqList1, EnableSave. An inserted record whose answer
    // names no Send Sequence gets -1.
    void InsertEvent(const ReceiveSequenceRecord& record, int index, bool refresh);
    void DeleteEvent(int index, bool refresh);
    // Refreshes the Receive pane, then EnableSave. Match counters and per-channel
    // states stay at their positions.
    void MoveEvent(int fromIndex, int toIndex);
    PasteResult receiveSeq_pasteFromClipboard(ReceiveSequenceRecord& record, int representation);
    void copyReceiveSequence(int index, int representation);
    void cutReceiveSequence(int index, int representation);

    // Exchanges the lists: names, sequences, checksum specifications and documentation
    // cross over, each sequence filtered to the special characters of its new list;
    // everything else starts from the reset values. Refreshes Receive, then Send, then EnableSave.
    void swapSequenceLists();

    // --- periodic-send buttons --------------------------------------------------------
    // Ends the periodic sending of Send Sequence index and shows its button released:
    // ModifyAction with the name, the sequence in displayMode and "R" or "".
    void releasePeriodicSend(int index, int displayMode, SendSeqListRows& rows);
    // releasePeriodicSend for every Send Sequence whose periodic sending runs.
    void resetRepeatSend(int displayMode, SendSeqListRows& rows);

private:
    SequenceListHost& host() const;
    int insertSendRecord(const SendSequenceRecord& record, int index);
    void deleteSendRecord(int index);
    int insertReceiveRecord(const ReceiveSequenceRecord& record, int index);
    void deleteReceiveRecord(int index);
    // Applies update to every Receive Sequence and to the clipboard's Receive record;
    // the number of list records for which it returned true.
    template <class F>
    int updateAnswers(F&& update);
    void reportPaste(PasteResult& result, bool empty, bool receiveList);

    std::vector<SendSequenceRecord> m_send;
    std::vector<ReceiveSequenceRecord> m_receive;
    int m_sendCount = 0;
    int m_receiveCount = 0;
    SequenceClipboard m_clipboard;
    SequenceListHost* m_host = nullptr;
};
