/*
 * Runs one reader thread that moves bytes from an FtdiPort into the shared receive queue until it
 * is stopped or the port fails.
 */
#include "ftditap.h"

#include "libresult.h"

FtdiTap::FtdiTap(std::unique_ptr<FtdiPort> port, int queueId, RxQueue& rx, const HiresClock& clock)
    : LibDevice(rx, clock), m_port(std::move(port))
{
    // Set before the thread starts, because the reader files its records under this number.
    setQueueId(queueId);
    addThread(std::thread([this] { readerLoop(); }));
}

// The thread must end here: m_port is destroyed before the base class.
FtdiTap::~FtdiTap() { close(); }

void FtdiTap::close()
{
    if (!m_port)
        return;
    // The reader uses m_port, so it is stopped before the port is released.
    stopThreads();
    m_port.reset();
}

std::int32_t FtdiTap::transmit(const std::int16_t*, std::int32_t) { return LIB_RANGE; }

void FtdiTap::readerLoop()
{
    std::uint8_t buffer[kRxRecordMaxData];
    while (!stopping()) {
        // The chip's buffer holds the data meanwhile, as far as it can.
        if (holdWhileQueueFull(100))
            continue;
        const int n = m_port->read(buffer, sizeof buffer);
        if (n > 0) {
            pushRecord(0, buffer, static_cast<std::size_t>(n));
        } else if (n < 0) {
            // The failure ends the reader; the tap object itself stays until it is closed.
            reportFailure();
            break;
        }
    }
}
