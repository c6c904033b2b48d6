/*
 * Common base of the devices: it owns their threads, the stop signal and the failed state. Codes
 * given to transmit wait in the transmit queue until the writer thread passes them to the derived
 * class's writePiece; received data goes to the shared receive queue through pushRecord. A failure
 * is latched once, after which transmit returns the stored error.
 */
#include "libdevice.h"

#include "libresult.h"
#include "syserror.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

LibDevice::LibDevice(RxQueue& rx, const HiresClock& clock) : m_rx(rx), m_clock(clock)
{
    m_stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

LibDevice::~LibDevice()
{
    // The descriptor may be closed only after the join, as the threads wait on it.
    stopThreads();
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

std::thread& LibDevice::addThread(std::thread t)
{
    m_threads.push_back(std::move(t));
    return m_threads.back();
}

void LibDevice::startWriter(bool joinPieces)
{
    m_joinPieces = joinPieces;
    addThread(std::thread([this] { writerLoop(); }));
}

void LibDevice::stopThreads()
{
    if (m_threads.empty())
        return;
    // The flag is set before anything is woken, so a thread that wakes up already sees it. The
    // event descriptor, the transmit queue and wakeThreads cover the different places a thread can
    // block in.
    m_stopping.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(m_stopFd, &one, sizeof one);
    m_tx.stop();
    wakeThreads();
    for (auto& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

bool LibDevice::holdWhileQueueFull(int timeoutMs)
{
    if (!m_rx.holding())
        return false;
    m_rx.waitForRoom(m_stopFd, timeoutMs);
    // True even if room appeared meanwhile: the caller goes round its loop and checks for stopping
    // and for room again.
    return true;
}

bool LibDevice::waitForStop(int ms) const
{
    pollfd p{m_stopFd, POLLIN, 0};
    while (!stopping()) {
        const int r = ::poll(&p, 1, ms);
        if (r >= 0 || errno != EINTR)
            break;
    }
    return stopping();
}

std::int32_t LibDevice::transmit(const std::int16_t* codes, std::int32_t count)
{
    if (count < 1 || count > kRxRecordMaxData)
        return LIB_RANGE;
    if (failed()) {
        // A failure that left no errno is returned as EIO.
        const int err = m_failedErrno.load();
        return systemErrorResult(err ? err : EIO);
    }
    return m_tx.write(codes, static_cast<std::size_t>(count)) ? count : 0;
}

std::int32_t LibDevice::transmitRoom() const
{
    if (failed()) {
        const int err = m_failedErrno.load();
        return systemErrorResult(err ? err : EIO);
    }
    return static_cast<std::int32_t>(std::min<std::size_t>(m_tx.room(), kRxRecordMaxData));
}

bool LibDevice::writePiece(const std::uint8_t*, std::size_t) { return false; }

void LibDevice::writerLoop()
{
    std::vector<std::uint8_t> piece;
    while (m_tx.take(piece, kRxRecordMaxData, m_joinPieces)) {
        if (!failed() && !writePiece(piece.data(), piece.size()) && !stopping())
            reportFailure();
        // Also called for pieces dropped after a failure, so the queue's count of unfinished bytes
        // still goes down.
        m_tx.finished(piece.size());
    }
}

bool LibDevice::writeAllTo(int fd, const std::uint8_t* data, std::size_t count, bool useSend)
{
    while (count > 0) {
        // MSG_NOSIGNAL makes a closed peer show up as an error instead of a SIGPIPE that could end
        // the process.
        const ssize_t n = useSend ? ::send(fd, data, count, MSG_NOSIGNAL) : ::write(fd, data, count);
        if (n > 0) {
            // A short write goes on with the rest: if 40 of 100 bytes are taken, 60 remain from
            // data + 40.
            data += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            m_failedErrno = errno;
            return false;
        }
        // The descriptor takes nothing now; waiting without a timeout is possible because the stop
        // descriptor ends the wait too.
        pollfd p[2] = {{fd, POLLOUT, 0}, {m_stopFd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            return false;
        if (stopping())
            return false;
        if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            m_failedErrno = EIO;
            return false;
        }
    }
    return true;
}

void LibDevice::pushRecord(std::uint16_t lineStatus, const std::uint8_t* data, std::size_t count,
                           const LibSystemTime& time)
{
    m_rx.pushBytes(static_cast<std::int16_t>(m_queueId), time, lineStatus, data, count);
}

bool LibDevice::reportFailure()
{
    // Reader and writer may fail together; the exchange lets only the first one add the error
    // record.
    if (m_failed.exchange(true, std::memory_order_acq_rel))
        return false;
    if (m_reportErrors.load(std::memory_order_relaxed))
        pushRecord(RXLS_IO_ERROR, nullptr, 0);
    return true;
}
