#pragma once
// The one receive queue of the library: time-stamped records of every device, oldest
// first, in a bounded ring of 16-bit words. Device threads write, the UI thread reads.
// A record that does not fit is refused and the queue reports the overflow until it
// is erased; what was queued before stays intact.
//
// A wake-up descriptor (eventfd) is readable while records wait or an overflow is
// pending, so the main loop can sleep in poll() and wake when data arrive. After the
// last record was taken it stays readable until a read finds the queue empty.
#include "platform/helperlib/rxrecord.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class RxQueue {
public:
    enum Status : std::int32_t { Empty = 0, HasRecords = 1, Overflow = 2 };

    // Default room: 4 Mi words, about a thousand full records.
    static constexpr std::size_t kDefaultCapacityWords = std::size_t(1) << 22;

    explicit RxQueue(std::size_t capacityWords = kDefaultCapacityWords);
    ~RxQueue();
    RxQueue(const RxQueue&) = delete;
    RxQueue& operator=(const RxQueue&) = delete;

    // Stores one record of at most kRxRecordMaxData codes. False when it did not fit
    // (the overflow status is then set) or is too long.
    bool pushBytes(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus,
                   const std::uint8_t* data, std::size_t count);
    bool pushWords(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus,
                   const std::int16_t* data, std::size_t count);

    // Copies the oldest record (header, data, a closing -1) to `record`, which must
    // hold kRxRecordMaxWords words, and returns its number of data codes; -1 when empty.
    std::int32_t read(std::int16_t* record);

    // Drops every record and the overflow status.
    void erase();

    Status status() const;
    std::size_t dataWords() const;   // data codes of all queued records
    std::size_t recordCount() const;
    std::size_t capacityWords() const { return m_ring.size(); }

    int wakeDescriptor() const { return m_wakeFd; }

private:
    template <typename T>
    bool push(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus, const T* data,
              std::size_t count);
    void putWord(std::size_t& pos, std::int16_t w);
    void updateWakeLocked();

    mutable std::mutex m_mutex;
    std::vector<std::int16_t> m_ring;
    std::size_t m_head = 0; // first word of the oldest record
    std::size_t m_used = 0; // words in use
    std::size_t m_records = 0;
    std::size_t m_dataWords = 0;
    bool m_overflow = false;
    bool m_signalled = false;
    int m_wakeFd = -1;
};
