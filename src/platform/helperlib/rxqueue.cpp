#include "rxqueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {
// Stored per record: the data length, then the nine header words, then the data.
constexpr std::size_t kStoredHeader = 1 + kRxRecordHeaderWords;
} // namespace

RxQueue::RxQueue(std::size_t capacityWords)
    : m_ring(std::max<std::size_t>(capacityWords, kStoredHeader + kRxRecordMaxData))
{
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

RxQueue::~RxQueue()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void RxQueue::putWord(std::size_t& pos, std::int16_t w)
{
    m_ring[pos] = w;
    if (++pos == m_ring.size())
        pos = 0;
}

void RxQueue::updateWakeLocked()
{
    const bool wanted = m_records > 0 || m_overflow;
    if (wanted == m_signalled || m_wakeFd < 0)
        return;
    if (wanted) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto r = ::write(m_wakeFd, &one, sizeof one);
    } else {
        std::uint64_t value = 0;
        [[maybe_unused]] auto r = ::read(m_wakeFd, &value, sizeof value);
    }
    m_signalled = wanted;
}

template <typename T>
bool RxQueue::push(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus, const T* data,
                   std::size_t count)
{
    if (count > static_cast<std::size_t>(kRxRecordMaxData))
        return false;
    const std::size_t need = kStoredHeader + count;
    std::lock_guard lock(m_mutex);
    if (m_ring.size() - m_used < need) {
        m_overflow = true;
        updateWakeLocked();
        return false;
    }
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
        for (std::size_t i = 0; i < run; ++i)
            out[i] = static_cast<std::int16_t>(data[done + i]);
        done += run;
        pos = (pos + run) % m_ring.size();
    }
    m_used += need;
    ++m_records;
    m_dataWords += count;
    updateWakeLocked();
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
        // The wake-up is cleared by the read that finds nothing, not by the one that
        // takes the last record: a reader draining the queue pays one system call per
        // pass instead of one per record.
        updateWakeLocked();
        return -1;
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
    if (m_used == 0)
        m_head = 0;
    --m_records;
    m_dataWords -= count;
    return static_cast<std::int32_t>(count);
}

void RxQueue::erase()
{
    std::lock_guard lock(m_mutex);
    m_head = 0;
    m_used = 0;
    m_records = 0;
    m_dataWords = 0;
    m_overflow = false;
    updateWakeLocked();
}

RxQueue::Status RxQueue::status() const
{
    std::lock_guard lock(m_mutex);
    if (m_overflow)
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
