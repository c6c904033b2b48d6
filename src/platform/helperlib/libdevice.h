#pragma once
// What every device of the library shares: its queue number, the receive queue it
// writes records to (time-stamped on the library clock, the queue number as source),
// its transmit queue with a writer thread, and a stop signal that ends its threads.
// Device threads only touch their own device, the receive queue and the clock; the
// device object itself is created and closed on the calling (UI) thread.
#include "platform/helperlib/hiresclock.h"
#include "platform/helperlib/rxqueue.h"
#include "platform/helperlib/txqueue.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class LibDevice {
public:
    LibDevice(RxQueue& rx, const HiresClock& clock);
    virtual ~LibDevice();
    LibDevice(const LibDevice&) = delete;
    LibDevice& operator=(const LibDevice&) = delete;

    int queueId() const { return m_queueId; }

    // Queues codes for sending: >0 taken, 0 the transmit queue is full, <0 failure.
    virtual std::int32_t transmit(const std::int16_t* codes, std::int32_t count);
    // Bytes queued or still being written.
    std::size_t transmitPending() const { return m_tx.pending(); }
    // Codes transmit() takes now; negative when the device cannot take any (it failed).
    virtual std::int32_t transmitRoom() const;

protected:
    // Writer side: sends one piece; false when the device failed (or on stop).
    virtual bool writePiece(const std::uint8_t* data, std::size_t count);

    void setQueueId(int queueId) { m_queueId = queueId; }
    // joinPieces: the writer may join and cut pieces (byte streams); otherwise each
    // transmit reaches writePiece as it was queued.
    void startWriter(bool joinPieces);
    // Ends all threads of the device: raises the stop signal, wakes the writer, calls
    // wakeThreads() for threads that wait elsewhere, and joins every thread.
    void stopThreads();
    virtual void wakeThreads() {}
    std::thread& addThread(std::thread t);

    // Back-pressure: while the receive queue holds its sources back, waits (up to
    // timeoutMs, -1 without limit) for room or the stop signal instead of reading the
    // device, so that its data wait in the kernel or at the sender. True when it waited.
    bool holdWhileQueueFull(int timeoutMs);
    // Waits up to `ms` for the stop signal; true when the device is stopping.
    bool waitForStop(int ms) const;
    bool stopping() const { return m_stopping.load(std::memory_order_acquire); }
    int stopDescriptor() const { return m_stopFd; }

    // Writes everything to a descriptor that may block (non-blocking descriptor, poll
    // for room); ends early on the stop signal. useSend: a socket (no SIGPIPE).
    bool writeAllTo(int fd, const std::uint8_t* data, std::size_t count, bool useSend);

    void pushRecord(std::uint16_t lineStatus, const std::uint8_t* data, std::size_t count,
                    const LibSystemTime& time);
    void pushRecord(std::uint16_t lineStatus, const std::uint8_t* data, std::size_t count)
    {
        pushRecord(lineStatus, data, count, m_clock.now());
    }

    // Marks the device failed; true for the first failure since the last recovery,
    // which then queues an I/O-error record unless errors are not reported.
    bool reportFailure();
    void recovered() { m_failed.store(false, std::memory_order_release); }
    bool failed() const { return m_failed.load(std::memory_order_acquire); }

    RxQueue& m_rx;
    const HiresClock& m_clock;
    TxQueue m_tx;
    std::atomic<int> m_failedErrno{0};
    // False: failures are neither reported as records (the device just stops).
    std::atomic<bool> m_reportErrors{true};

private:
    void writerLoop();

    int m_queueId = 0;
    bool m_joinPieces = true;
    int m_stopFd = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_failed{false};
    std::vector<std::thread> m_threads;
};
