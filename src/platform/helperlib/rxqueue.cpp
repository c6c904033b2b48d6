/*
 * Keeps records of variable length back to back in a ring of 16-bit words under one mutex, which
 * the ...Locked helpers expect to be held. A push either stores the whole record or adds its size
 * to a pending loss, which enters the ring as a record of its own before the next one that fits.
 * read() unpacks the oldest record and frees its words. Two eventfds carry the state outside: one
 * wakes the reader, the other tells sources that there is room.
 */
#include "rxqueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Stored per record: the data length, then the nine header words, then the data.
constexpr std::size_t kStoredHeader = 1 + kRxRecordHeaderWords;
constexpr std::size_t kLossWords = kStoredHeader + RxQueue::kLossRecordData;

// An eventfd is readable while its counter is above zero. Writing 1 raises it and a read sets it
// back to 0; callers come here only on a change of state, so the counter stays at 0 or 1.
void setSignal(int fd, bool on)
{
    if (fd < 0)
        return;
    if (on) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto r = ::write(fd, &one, sizeof one);
    } else {
        std::uint64_t value = 0;
        [[maybe_unused]] auto r = ::read(fd, &value, sizeof value);
    }
}
} // namespace

// The ring has at least 10 + 4096 + 14 = 4120 words, so an empty one can take the longest record
// together with a loss record ahead of it.
RxQueue::RxQueue(std::size_t capacityWords, std::size_t highWaterWords, std::size_t lowWaterWords)
    : m_ring(std::max<std::size_t>(capacityWords, kStoredHeader + kRxRecordMaxData + kLossWords))
{
    // Zero means the default: 4194304 words give marks of 1048576 and 524288. The low mark is
    // capped at the high one, as the hysteresis needs.
    m_highWater = highWaterWords ? std::min(highWaterWords, m_ring.size()) : m_ring.size() / 4;
    m_lowWater = lowWaterWords ? std::min(lowWaterWords, m_highWater) : m_highWater / 2;
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Starts readable to match m_holding = false: an empty queue takes input.
    m_roomFd = ::eventfd(1, EFD_NONBLOCK | EFD_CLOEXEC);
}

RxQueue::~RxQueue()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_roomFd >= 0)
        ::close(m_roomFd);
}

void RxQueue::putWord(std::size_t& pos, std::int16_t w)
{
    m_ring[pos] = w;
    if (++pos == m_ring.size())
        pos = 0;
}

void RxQueue::updateWakeLocked()
{
    const bool wanted = m_records > 0 || m_lossPending;
    if (wanted == m_signalled)
        return;
    setSignal(m_wakeFd, wanted);
    m_signalled = wanted;
}

// With marks of 1000 and 500 words, holding starts when 1000 are used, goes on at 501 and ends at
// 500, so sources do not switch on and off around a single mark.
void RxQueue::updateRoomLocked()
{
    // Hysteresis: held from the high-water mark until the low-water mark.
    const bool holding = m_holding ? m_used > m_lowWater : m_used >= m_highWater;
    if (holding == m_holding)
        return;
    m_holding = holding;
    setSignal(m_roomFd, !holding);
}

// The caller must have checked that kStoredHeader + count words are free, or the oldest record
// would be overwritten. Exactly one of words and bytes is given; bytes are widened to 0..255, so
// they cannot look like the closing -1.
void RxQueue::putRecordLocked(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus,
                              const std::int16_t* words, const std::uint8_t* bytes, std::size_t count)
{
    std::size_t pos = (m_head + m_used) % m_ring.size();
    putWord(pos, static_cast<std::int16_t>(count));
    putWord(pos, source);
    putWord(pos, time.year);
    putWord(pos, time.month);
    putWord(pos, time.day);
    putWord(pos, time.hour);
    putWord(pos, time.minute);
    putWord(pos, time.second);
    putWord(pos, time.milliseconds);
    putWord(pos, static_cast<std::int16_t>(lineStatus));
    // Data in at most two straight runs around the end of the ring.
    std::size_t done = 0;
    while (done < count) {
        const std::size_t run = std::min(count - done, m_ring.size() - pos);
        std::int16_t* out = m_ring.data() + pos;
        if (words)
            std::memcpy(out, words + done, run * sizeof(std::int16_t));
        else
            for (std::size_t i = 0; i < run; ++i)
                out[i] = static_cast<std::int16_t>(bytes[done + i]);
        done += run;
        pos = (pos + run) % m_ring.size();
    }
    m_used += kStoredHeader + count;
    ++m_records;
    m_dataWords += count;
}

// Needs 14 free words. 1000 lost bytes (0x3E8) become the codes 0xE8, 3, 0, 0. Source and time are
// those of the first lost record, since push() sets them only when no loss is pending.
void RxQueue::putLossLocked()
{
    std::int16_t count[kLossRecordData];
    for (int i = 0; i < kLossRecordData; ++i)
        count[i] = static_cast<std::int16_t>((m_lostBytes >> (8 * i)) & 0xFF);
    // A count beyond four bytes says "at least this many".
    if (m_lostBytes > 0xFFFFFFFFull)
        std::fill(count, count + kLossRecordData, std::int16_t(0xFF));
    putRecordLocked(m_lossSource, m_lossTime, RXLS_QUEUE_LOSS, count, nullptr, kLossRecordData);
    m_dataWords -= kLossRecordData; // not received data
    ++m_lossRecords;
    m_lossPending = false;
    m_lostBytes = 0;
}

template <typename T>
bool RxQueue::push(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus, const T* data,
                   std::size_t count)
{
    if (count > static_cast<std::size_t>(kRxRecordMaxData))
        return false;
    std::lock_guard lock(m_mutex);
    // A loss waiting goes in first, so it keeps its place in the stream.
    if (m_ring.size() - m_used < kStoredHeader + count + (m_lossPending ? kLossWords : 0)) {
        // Later losses, from other sources too, join the pending one and add to its byte count.
        if (!m_lossPending) {
            m_lossSource = source;
            m_lossTime = time;
        }
        m_lossPending = true;
        m_lostBytes += count;
        updateWakeLocked();
        return false;
    }
    if (m_lossPending)
        putLossLocked();
    if constexpr (sizeof(T) == 1)
        putRecordLocked(source, time, lineStatus, nullptr, data, count);
    else
        putRecordLocked(source, time, lineStatus, data, nullptr, count);
    updateWakeLocked();
    updateRoomLocked();
    return true;
}

bool RxQueue::pushBytes(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus,
                        const std::uint8_t* data, std::size_t count)
{
    return push(source, time, lineStatus, data, count);
}

bool RxQueue::pushWords(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus,
                        const std::int16_t* data, std::size_t count)
{
    return push(source, time, lineStatus, data, count);
}

std::int32_t RxQueue::read(std::int16_t* record)
{
    std::lock_guard lock(m_mutex);
    if (m_records == 0) {
        if (m_lossPending) {
            // Everything before the loss has been read: it comes out now.
            putLossLocked();
        } else {
            // The wake-up is cleared by the read that finds nothing, not by the one that
            // takes the last record: a reader draining the queue pays one system call per
            // pass instead of one per record.
            updateWakeLocked();
            return -1;
        }
    }
    const std::size_t size = m_ring.size();
    const std::size_t count = static_cast<std::uint16_t>(m_ring[m_head]);
    std::size_t pos = (m_head + 1) % size;
    for (int i = 0; i < kRxRecordHeaderWords; ++i) {
        record[i] = m_ring[pos];
        if (++pos == size)
            pos = 0;
    }
    std::size_t done = 0;
    while (done < count) {
        const std::size_t run = std::min(count - done, size - pos);
        std::memcpy(record + kRxRecordHeaderWords + done, m_ring.data() + pos, run * sizeof(std::int16_t));
        done += run;
        pos = (pos + run) % size;
    }
    record[kRxRecordHeaderWords + count] = -1;
    m_head = pos;
    m_used -= kStoredHeader + count;
    // An emptied ring restarts at word 0, so the records that follow lie in straight runs.
    if (m_used == 0)
        m_head = 0;
    --m_records;
    // Mirrors putLossLocked(): a loss record is not part of m_dataWords, so reading it lowers
    // m_lossRecords instead. Once none is left and none is pending, status() leaves Overflow.
    if (static_cast<std::uint16_t>(record[RXW_LINESTATUS]) == RXLS_QUEUE_LOSS && count == kLossRecordData)
        --m_lossRecords;
    else
        m_dataWords -= count;
    updateRoomLocked();
    return static_cast<std::int32_t>(count);
}

void RxQueue::erase()
{
    std::lock_guard lock(m_mutex);
    m_head = 0;
    m_used = 0;
    m_records = 0;
    m_dataWords = 0;
    m_lossRecords = 0;
    m_lossPending = false;
    m_lostBytes = 0;
    updateWakeLocked();
    updateRoomLocked();
}

// Records lie back to back, so one in the middle cannot simply be cut out: those to keep are
// copied out in order, written back from word 0 and counted anew. The whole pass holds the mutex,
// so pushes wait for it.
void RxQueue::eraseSource(std::int16_t source)
{
    std::lock_guard lock(m_mutex);
    const std::size_t size = m_ring.size();
    std::vector<std::int16_t> kept;
    kept.reserve(m_used);
    std::size_t records = 0;
    std::size_t dataWords = 0;
    std::size_t lossRecords = 0;
    std::size_t pos = m_head;
    for (std::size_t r = 0; r < m_records; ++r) {
        const std::size_t count = static_cast<std::uint16_t>(m_ring[pos]);
        const std::size_t words = kStoredHeader + count;
        // The extra 1 skips the length word in front of the header; the modulo is needed because a
        // record may wrap.
        if (m_ring[(pos + 1 + RXW_SOURCE) % size] != source) {
            for (std::size_t i = 0; i < words; ++i)
                kept.push_back(m_ring[(pos + i) % size]);
            ++records;
            const auto lineStatus = static_cast<std::uint16_t>(m_ring[(pos + 1 + RXW_LINESTATUS) % size]);
            if (lineStatus == RXLS_QUEUE_LOSS && count == kLossRecordData)
                ++lossRecords;
            else
                dataWords += count;
        }
        pos = (pos + words) % size;
    }
    std::copy(kept.begin(), kept.end(), m_ring.begin());
    m_head = 0;
    m_used = kept.size();
    m_records = records;
    m_dataWords = dataWords;
    m_lossRecords = lossRecords;
    if (m_lossPending && m_lossSource == source) {
        m_lossPending = false;
        m_lostBytes = 0;
    }
    updateWakeLocked();
    updateRoomLocked();
}

RxQueue::Status RxQueue::status() const
{
    std::lock_guard lock(m_mutex);
    if (m_lossPending || m_lossRecords > 0)
        return Overflow;
    return m_records ? HasRecords : Empty;
}

std::size_t RxQueue::dataWords() const
{
    std::lock_guard lock(m_mutex);
    return m_dataWords;
}

std::size_t RxQueue::recordCount() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

bool RxQueue::holding() const
{
    std::lock_guard lock(m_mutex);
    return m_holding;
}

// Polls the room eventfd without reading it, so one waiter does not use up the signal for others.
// A signal restarts the wait with the full timeout. The result comes from holding(), not from
// poll(), because the stop descriptor or the timeout may also have ended the wait.
bool RxQueue::waitForRoom(int stopFd, int timeoutMs) const
{
    pollfd p[2] = {{m_roomFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    const nfds_t n = stopFd >= 0 ? 2 : 1;
    while (::poll(p, n, timeoutMs) < 0 && errno == EINTR) {
    }
    return !holding();
}

// Inverse of putLossLocked(); data points at the codes behind the header. 0xE8, 3, 0, 0 give 1000,
// and 0xFFFFFFFF means that many bytes or more.
std::uint64_t RxQueue::lossCount(const std::int16_t* data)
{
    std::uint64_t n = 0;
    for (int i = 0; i < kLossRecordData; ++i)
        n |= static_cast<std::uint64_t>(data[i] & 0xFF) << (8 * i);
    return n;
}
