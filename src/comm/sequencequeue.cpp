/*
 * Implements a ring buffer whose read and write positions chase each other through slots
 * 0..m_maxQueueSize. The producer fills the write slot through the setters and seqData, then
 * addToQueue makes it visible; the consumer reads the head and removeFromQueue moves past it.
 * Equal positions mean empty, so one slot has to stay unused to tell full from empty.
 */
#include "comm/sequencequeue.h"

#include "core/internalerror.h"

namespace {
// Room given to the first slot's sequence, so that ordinary entries never grow it.
constexpr int kFirstSlotRoom = 8192;
} // namespace

ClSequenceQueue::ClSequenceQueue() { init(kMinQueueSize); }

ClSequence& ClSequenceQueue::seqData(bool atWritePosition)
{
    Slot& s = slot(atWritePosition);
    if (!s.sequence)
        s.sequence = std::make_unique<ClSequence>();
    return *s.sequence;
}

qint16 ClSequenceQueue::seqIndex(bool atWritePosition) const { return slot(atWritePosition).index; }
void ClSequenceQueue::setSeqIndex(bool atWritePosition, qint16 value) { slot(atWritePosition).index = value; }
qint16 ClSequenceQueue::seqTag(bool atWritePosition) const { return slot(atWritePosition).tag; }
void ClSequenceQueue::setSeqTag(bool atWritePosition, qint16 value) { slot(atWritePosition).tag = value; }
QDateTime ClSequenceQueue::seqDateTime(bool atWritePosition) const { return slot(atWritePosition).dateTime; }
void ClSequenceQueue::setSeqDateTime(bool atWritePosition, const QDateTime& value)
{
    slot(atWritePosition).dateTime = value;
}
qint16 ClSequenceQueue::seqMilliSeconds(bool atWritePosition) const { return slot(atWritePosition).milliSeconds; }
void ClSequenceQueue::setSeqMilliSeconds(bool atWritePosition, qint16 value)
{
    slot(atWritePosition).milliSeconds = value;
}

bool ClSequenceQueue::queueFull() const
{
    // Full means that advancing the write position would land on the read position; the second
    // test covers the wrap from the highest slot to 0.
    return m_writePos + 1 == m_readPos || (m_writePos == m_maxQueueSize && m_readPos == 0);
}

int ClSequenceQueue::count() const
{
    const int n = m_writePos - m_readPos;
    // After a wrap the difference is negative: with size 2, write 0 and read 2 give -2 + 3 = 1
    // entry.
    return n >= 0 ? n : n + m_maxQueueSize + 1;
}

bool ClSequenceQueue::addToQueue()
{
    if (queueFull())
        return false;
    m_writePos = next(m_writePos);
    return true;
}

bool ClSequenceQueue::removeFromQueue()
{
    // The dropped slot keeps its sequence and values until the producer overwrites them.
    if (!queueEmpty())
        m_readPos = next(m_readPos);
    return !queueEmpty();
}

void ClSequenceQueue::init(int newMaxSize)
{
    if (newMaxSize < kMinQueueSize || newMaxSize > kMaxQueueSize)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal sequence queue size. Must be between 2 and 32760."),
                           QStringLiteral("ClSequenceQueue"));
    m_maxQueueSize = newMaxSize;
    m_slots.clear();
    // One slot more than the size, for the slot that stays free.
    m_slots.resize(static_cast<size_t>(newMaxSize) + 1);
    // Reserve the first slot's storage once: filling and clearing keeps it.
    ClSequence& first = *(m_slots[0].sequence = std::make_unique<ClSequence>());
    std::vector<qint16> room(kFirstSlotRoom + 1, 0);
    room.back() = SEQ_END;
    first.setSequence(room);
    first.clear();
    reset();
}
