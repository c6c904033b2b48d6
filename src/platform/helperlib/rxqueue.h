#pragma once
// The one receive queue of the library: time-stamped records of every device, oldest
// first, in a bounded ring of 16-bit words. Device threads write, the UI thread reads.
//
// Back-pressure: above a high-water mark the queue holds its sources back (holding()
// is true and the room descriptor is not readable); readers of devices that can wait
// (serial ports, pipes, HID, taps) then leave their data in the kernel or the sender
// until the queue is below the low-water mark again. A record that still does not fit
// is lost: nothing queued is dropped for it, and the loss (its byte count, its source)
// is queued in order as a loss record (line status RXLS_QUEUE_LOSS, four data codes
// holding the count, least significant first) ahead of the next record that fits, or
// handed out when the queue has run empty. While a loss waits to be read the status is
// Overflow.
//
// A wake-up descriptor (eventfd) is readable while records or a loss wait, so the main
// loop can sleep and wake when data arrive. After the last record was taken it stays
// readable until a read finds the queue empty.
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
    // Data codes of a loss record.
    static constexpr int kLossRecordData = 4;

    // The water marks default to a quarter and an eighth of the room; a source that
    // cannot be held back has the rest.
    explicit RxQueue(std::size_t capacityWords = kDefaultCapacityWords, std::size_t highWaterWords = 0,
                     std::size_t lowWaterWords = 0);
    ~RxQueue();
    RxQueue(const RxQueue&) = delete;
    RxQueue& operator=(const RxQueue&) = delete;

    // Stores one record of at most kRxRecordMaxData codes. False when it did not fit
    // (it is counted as lost) or is too long.
    bool pushBytes(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus,
                   const std::uint8_t* data, std::size_t count);
    bool pushWords(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus,
                   const std::int16_t* data, std::size_t count);

    // Copies the oldest record (header, data, a closing -1) to `record`, which must
    // hold kRxRecordMaxWords words, and returns its number of data codes; -1 when empty.
    std::int32_t read(std::int16_t* record);

    // Drops every record and every loss not yet read.
    void erase();
    // Drops the records (and a loss not yet queued) of one source; the others stay in
    // their order.
    void eraseSource(std::int16_t source);

    Status status() const;
    std::size_t dataWords() const;   // data codes of all queued records
    std::size_t recordCount() const;
    std::size_t capacityWords() const { return m_ring.size(); }

    // Sources that can wait should not be read now.
    bool holding() const;
    // Waits up to timeoutMs (-1: no limit) until the queue takes input again or
    // stopFd (optional) is readable; true when the queue takes input.
    bool waitForRoom(int stopFd, int timeoutMs) const;

    int wakeDescriptor() const { return m_wakeFd; }
    // Readable while the queue takes input.
    int roomDescriptor() const { return m_roomFd; }

    // The byte count of a loss record's data.
    static std::uint64_t lossCount(const std::int16_t* data);

private:
    template <typename T>
    bool push(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus, const T* data,
              std::size_t count);
    void putWord(std::size_t& pos, std::int16_t w);
    void putRecordLocked(std::int16_t source, const LibSystemTime& time, std::uint16_t lineStatus,
                         const std::int16_t* words, const std::uint8_t* bytes, std::size_t count);
    void putLossLocked();
    void updateWakeLocked();
    void updateRoomLocked();

    mutable std::mutex m_mutex;
    std::vector<std::int16_t> m_ring;
    std::size_t m_highWater;
    std::size_t m_lowWater;
    std::size_t m_head = 0; // first word of the oldest record
    std::size_t m_used = 0; // words in use
    std::size_t m_records = 0;
    std::size_t m_dataWords = 0;
    std::size_t m_lossRecords = 0; // loss records in the ring
    // A loss not yet in the ring: its bytes, the source of its first record, its time.
    bool m_lossPending = false;
    std::uint64_t m_lostBytes = 0;
    std::int16_t m_lossSource = 0;
    LibSystemTime m_lossTime{};
    bool m_holding = false;
    bool m_signalled = false;
    int m_wakeFd = -1;
    int m_roomFd = -1;
};
