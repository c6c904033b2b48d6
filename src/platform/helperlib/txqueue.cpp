/*
 * Hands bytes from write() to take() through a deque of pieces, with one mutex guarding all the
 * counters. A byte is counted in m_queued from write(), moves to m_inFlight in take() and leaves
 * the count in finished(), so the capacity covers bytes the writer still holds. Each successful
 * take() therefore needs a finished() for the same bytes, or the room never comes back.
 */
#include "txqueue.h"

#include <algorithm>

bool TxQueue::write(const std::int16_t* codes, std::size_t count)
{
    // Filled before the lock is taken, so the copy does not hold up the writer. Only the low byte
    // of each code is kept: 0x0141 becomes 0x41.
    std::vector<std::uint8_t> piece(count);
    for (std::size_t i = 0; i < count; ++i)
        piece[i] = static_cast<std::uint8_t>(codes[i]);
    {
        std::lock_guard lock(m_mutex);
        if (m_queued + m_inFlight + count > m_capacity)
            return false;
        m_queued += count;
        m_pieces.push_back(std::move(piece));
    }
    m_cv.notify_one();
    return true;
}

bool TxQueue::take(std::vector<std::uint8_t>& out, std::size_t maxBytes, bool joinPieces)
{
    out.clear();
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_stopped || m_queued > 0; });
    // Checked before the data: after stop() bytes still queued are not handed out.
    if (m_stopped)
        return false;
    if (!joinPieces) {
        out = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_frontUsed = 0;
        m_queued -= out.size();
        m_inFlight += out.size();
        return true;
    }
    while (!m_pieces.empty() && out.size() < maxBytes) {
        auto& front = m_pieces.front();
        // With pieces of 5 and 4 bytes and maxBytes 6, the first round takes 5 and the second 1;
        // m_frontUsed stays at 1 and 3 bytes remain queued.
        const std::size_t n = std::min(front.size() - m_frontUsed, maxBytes - out.size());
        out.insert(out.end(), front.begin() + static_cast<std::ptrdiff_t>(m_frontUsed),
                   front.begin() + static_cast<std::ptrdiff_t>(m_frontUsed + n));
        m_frontUsed += n;
        if (m_frontUsed == front.size()) {
            m_pieces.pop_front();
            m_frontUsed = 0;
        }
    }
    m_queued -= out.size();
    m_inFlight += out.size();
    return true;
}

void TxQueue::finished(std::size_t count)
{
    std::lock_guard lock(m_mutex);
    // Capped, since the unsigned count would wrap if more were reported than is in flight.
    m_inFlight -= std::min(count, m_inFlight);
}

std::size_t TxQueue::room() const
{
    std::lock_guard lock(m_mutex);
    const std::size_t used = m_queued + m_inFlight;
    return used < m_capacity ? m_capacity - used : 0;
}

std::size_t TxQueue::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_queued + m_inFlight;
}

void TxQueue::clear()
{
    std::lock_guard lock(m_mutex);
    m_pieces.clear();
    m_frontUsed = 0;
    // m_inFlight stays: the writer still reports those bytes through finished().
    m_queued = 0;
}

void TxQueue::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_cv.notify_all();
}
