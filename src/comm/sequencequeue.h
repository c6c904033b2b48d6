#pragma once
// ClSequenceQueue: a ring of sequence copies with a list index, a tag and a time per
// entry. A producer fills the slot at the write position through the accessors
// (atWritePosition true) and commits it with addToQueue; the consumer reads the head
// (atWritePosition false) and drops it with removeFromQueue. One slot always stays
// free, so a queue of maxQueueSize holds maxQueueSize entries.
//
// Slots are reused: a slot's sequence is created when the slot is first used and
// afterwards only overwritten. The UI thread fills and empties the queue; no locking.
#include "core/sequence.h"

#include <QDateTime>
#include <QtGlobal>

#include <memory>
#include <vector>

class ClSequenceQueue {
public:
    static constexpr int kMinQueueSize = 2;
    static constexpr int kMaxQueueSize = 32760;

    // A new queue runs init(2).
    ClSequenceQueue();
    ClSequenceQueue(const ClSequenceQueue&) = delete;
    ClSequenceQueue& operator=(const ClSequenceQueue&) = delete;

    // The slot's sequence (write slot or head), created when missing.
    ClSequence& seqData(bool atWritePosition);
    qint16 seqIndex(bool atWritePosition) const;
    void setSeqIndex(bool atWritePosition, qint16 value);
    qint16 seqTag(bool atWritePosition) const;
    void setSeqTag(bool atWritePosition, qint16 value);
    QDateTime seqDateTime(bool atWritePosition) const;
    void setSeqDateTime(bool atWritePosition, const QDateTime& value);
    qint16 seqMilliSeconds(bool atWritePosition) const;
    void setSeqMilliSeconds(bool atWritePosition, qint16 value);

    bool queueEmpty() const { return m_readPos == m_writePos; }
    bool queueFull() const;
    // Highest slot index; the slots are 0..maxQueueSize.
    int maxQueueSize() const { return m_maxQueueSize; }
    // Number of entries waiting.
    int count() const;

    // Commits the write slot; false (nothing changes) when full.
    bool addToQueue();
    // Drops the head when there is one; true when entries remain.
    bool removeFromQueue();
    // newMaxSize outside 2..32760 is internal error 1002. Creates all slots anew and
    // empties the queue.
    void init(int newMaxSize);
    // Drops all entries.
    void reset() { m_readPos = m_writePos = 0; }

private:
    struct Slot {
        std::unique_ptr<ClSequence> sequence;
        qint16 index = 0;
        qint16 tag = 0;
        QDateTime dateTime;
        qint16 milliSeconds = 0;
    };

    Slot& slot(bool atWritePosition) { return m_slots[static_cast<size_t>(atWritePosition ? m_writePos : m_readPos)]; }
    const Slot& slot(bool atWritePosition) const
    {
        return m_slots[static_cast<size_t>(atWritePosition ? m_writePos : m_readPos)];
    }
    int next(int position) const { return position >= m_maxQueueSize ? 0 : position + 1; }

    std::vector<Slot> m_slots;
    int m_maxQueueSize = 0;
    int m_readPos = 0;
    int m_writePos = 0;
};
