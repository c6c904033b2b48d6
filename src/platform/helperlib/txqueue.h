#pragma once
// A transmit queue: pieces of bytes written by the UI thread and taken by one writer
// thread. A write is taken whole or not at all. Bytes count as pending from the write
// until the writer reports them gone, so "empty" means everything has left.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class TxQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 65536;

    explicit TxQueue(std::size_t capacityBytes = kDefaultCapacity) : m_capacity(capacityBytes) {}

    // False when the piece does not fit now.
    bool write(const std::int16_t* codes, std::size_t count);

    // Writer side: waits for data and moves it into `out`; false once stopped.
    // joinPieces: as many queued bytes as fit into maxBytes, across pieces (serial lines);
    // otherwise exactly the next piece (devices that keep message bounds).
    bool take(std::vector<std::uint8_t>& out, std::size_t maxBytes, bool joinPieces);
    // The writer is done with `count` bytes taken before (sent or dropped).
    void finished(std::size_t count);

    // Bytes queued or still being written.
    std::size_t pending() const;
    // Bytes a write takes now.
    std::size_t room() const;

    // Drops what is queued (not what the writer holds).
    void clear();
    // Wakes the writer for good.
    void stop();

private:
    std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::vector<std::uint8_t>> m_pieces;
    std::size_t m_frontUsed = 0; // bytes of the front piece already taken
    std::size_t m_queued = 0;    // bytes in m_pieces not yet taken
    std::size_t m_inFlight = 0;
    bool m_stopped = false;
};
