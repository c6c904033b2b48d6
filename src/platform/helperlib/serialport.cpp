#include "serialport.h"

#include "libresult.h"
#include "syserror.h"

#include <sys/file.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <system_error>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int kModemLines = TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RNG;
// How often a failed device is looked for again.
constexpr int kReopenIntervalMs = 500;

// TIOCMIWAIT blocks in the kernel; a signal without SA_RESTART ends the wait when the
// port closes.
int wakeSignal()
{
    static const int sig = [] {
        const int s = SIGRTMAX - 3;
        struct sigaction sa {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(s, &sa, nullptr);
        return s;
    }();
    return sig;
}

std::uint16_t defaultMarkStatus(const SerialLineSettings& s)
{
    return s.lineFormat && s.parity != LIB_PARITY_NONE ? RXLS_PARITY : RXLS_FRAME;
}

} // namespace

SerialPort::SerialPort(const std::string& path, int fd, const SerialLineSettings& settings, RxQueue& rx,
                       const HiresClock& clock)
    : LibDevice(rx, clock), m_path(path), m_fd(fd), m_settings(settings)
{
}

SerialPort::~SerialPort() { close(); }

std::int32_t SerialPort::open(const std::string& path, const SerialLineSettings& settings, RxQueue& rx,
                              const HiresClock& clock, std::unique_ptr<SerialPort>& port)
{
    if (std::int32_t check = serialline::validate(settings); check < 0)
        return check;
    int fd = -1;
    if (std::int32_t r = serialline::open(path, fd); r < 0)
        return r;
    std::unique_ptr<SerialPort> p(new SerialPort(path, fd, settings, rx, clock));
    if (std::int32_t r = p->applySettings(settings); r < 0)
        return r; // p closes the device
    serialline::flush(fd, true, false);
    port = std::move(p);
    return LIB_OK;
}

std::int32_t SerialPort::applySettings(const SerialLineSettings& s)
{
    if (std::int32_t r = serialline::configure(m_fd, s); r < 0)
        return r;
    m_builder.setParityErrorChar(s.parityErrorChar);
    m_builder.setMarkStatus(defaultMarkStatus(s));
    // RTS while sending: the driver's RS-485 mode where it has one, else the writer
    // raises RTS around each piece.
    const bool rtsSend = s.lineFormat && s.flowControl == LIB_FLOW_RTS_SEND;
    if (rtsSend) {
        if (!m_driverRtsOnSend)
            m_driverRtsOnSend = serialline::setRtsOnSend(m_fd, true);
        if (!m_driverRtsOnSend)
            serialline::setModemBits(m_fd, TIOCM_RTS, false);
    } else if (m_driverRtsOnSend) {
        serialline::setRtsOnSend(m_fd, false);
        m_driverRtsOnSend = false;
    }
    m_rtsToggle.store(rtsSend && !m_driverRtsOnSend);
    std::lock_guard lock(m_settingsMutex);
    m_settings = s;
    return LIB_OK;
}

std::int32_t SerialPort::setLineFormat(std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                                       std::uint8_t parityErrorChar, std::int32_t flowControl)
{
    SerialLineSettings s;
    {
        std::lock_guard lock(m_settingsMutex);
        s = m_settings;
    }
    s.parity = parity;
    s.stopBits = stopBits;
    s.dataBits = dataBits;
    s.parityErrorChar = parityErrorChar;
    s.flowControl = flowControl;
    s.lineFormat = true;
    return applySettings(s);
}

std::int32_t SerialPort::setBaud(std::int32_t baud)
{
    if (baud <= 0)
        return SIO_BADBAUD;
    SerialLineSettings s;
    {
        std::lock_guard lock(m_settingsMutex);
        s = m_settings;
    }
    s.baud = baud;
    return applySettings(s);
}

std::int32_t SerialPort::startQueueing(int queueId, std::int32_t flags, std::int32_t waitMs)
{
    if (queueId <= 0 || queueId > 32767)
        return LIB_RANGE;
    if (queueing())
        return SIO_ALREADYOPEN;
    setQueueId(queueId);
    m_flags = flags;
    m_waitMs = waitMs < 1 ? 1 : (waitMs > 1000 ? 1000 : waitMs);
    m_reportErrors.store((flags & LIB_QUEUE_NO_HOTPLUG) == 0);
    m_builder.reset();
    // What was read directly before goes first.
    if (!m_direct.empty()) {
        pushRecord(0, m_direct.data(), m_direct.size());
        m_direct.clear();
    }
    try {
        addThread(std::thread([this] { readerLoop(); }));
        startWriter(true);
        if (flags & LIB_QUEUE_MODEM_RECORDS) {
            wakeSignal();
            m_modemRunning.store(true);
            m_modemThread = addThread(std::thread([this] { modemLoop(); })).native_handle();
        }
    } catch (const std::system_error&) {
        m_modemRunning.store(false);
        stopThreads();
        setQueueId(0);
        return LIB_NOTHREAD;
    }
    return LIB_OK;
}

void SerialPort::wakeThreads()
{
    // Output that cannot leave (flow control) must not hold the writer or the close;
    // what the line took on already (a pseudo-terminal passes it on) is not dropped.
    if (serialline::outputQueue(m_fd) > 0)
        serialline::flush(m_fd, false, true);
    while (m_modemRunning.load()) {
        pthread_kill(m_modemThread, wakeSignal());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SerialPort::close()
{
    if (m_fd < 0)
        return;
    stopThreads();
    if (m_driverRtsOnSend)
        serialline::setRtsOnSend(m_fd, false);
    serialline::flush(m_fd, true, serialline::outputQueue(m_fd) > 0);
    ::close(m_fd);
    m_fd = -1;
}

void SerialPort::checkCounters(SerialCounters& last, const LibSystemTime& time)
{
    SerialCounters now;
    if (!serialline::counters(m_fd, now))
        return;
    if (now.overrun != last.overrun)
        pushRecord(RXLS_OVERRUN, nullptr, 0, time);
    if (now.bufferOverrun != last.bufferOverrun)
        pushRecord(RXLS_INPUT_OVERFLOW, nullptr, 0, time);
    const bool parity = now.parity != last.parity;
    const bool frame = now.frame != last.frame;
    if (parity || frame)
        m_builder.setMarkStatus(static_cast<std::uint16_t>((parity ? RXLS_PARITY : 0) | (frame ? RXLS_FRAME : 0)));
    // FF 00 00 is a zero byte with a framing error when no break was counted.
    if (frame || now.brk != last.brk)
        m_builder.setZeroMarkIsBreak(now.brk != last.brk);
    last = now;
}

void SerialPort::readerLoop()
{
    std::uint8_t raw[kRxRecordMaxData];
    SerialCounters counters;
    bool haveCounters = serialline::counters(m_fd, counters);
    while (!stopping()) {
        // Held back, the port's data wait in the driver's buffer; a full buffer stops
        // the sender where flow control is configured (a pty's writer just blocks).
        if (holdWhileQueueFull(m_waitMs))
            continue;
        pollfd p[2] = {{m_fd, POLLIN, 0}, {stopDescriptor(), POLLIN, 0}};
        // The time-out only serves to see overruns that come without data; a device
        // without error counters (a pseudo-terminal) is waited for without one.
        const int r = ::poll(p, 2, haveCounters ? m_waitMs : -1);
        if (stopping())
            break;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (r == 0) {
            if (haveCounters) // overruns without data
                checkCounters(counters, m_clock.now());
            continue;
        }
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
            continue;
        const ssize_t n = ::read(m_fd, raw, sizeof raw);
        if (n > 0) {
            const LibSystemTime time = m_clock.now();
            if (haveCounters)
                checkCounters(counters, time);
            m_builder.feed(raw, static_cast<std::size_t>(n),
                           [this, &time](std::uint16_t status, const std::uint8_t* data, std::size_t count) {
                               pushRecord(status, data, count, time);
                           });
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // Hang-up, unplugged device or another failure.
        m_failedErrno.store(n < 0 ? errno : EIO);
        reportFailure();
        if (!m_reportErrors.load() || !waitForDevice())
            break;
        haveCounters = serialline::counters(m_fd, counters);
    }
}

bool SerialPort::waitForDevice()
{
    // Pseudo-terminals never come back; other devices may be plugged in again. The
    // lost device's lock goes, so a device that returns under the same node opens.
    ::flock(m_fd, LOCK_UN);
    while (!waitForStop(kReopenIntervalMs)) {
        if (serialline::isPseudoTerminal(m_path))
            continue;
        int fd = -1;
        if (serialline::open(m_path, fd) < 0)
            continue;
        SerialLineSettings s;
        {
            std::lock_guard lock(m_settingsMutex);
            s = m_settings;
        }
        if (serialline::configure(fd, s) < 0) {
            ::close(fd);
            continue;
        }
        // The descriptor number stays; every thread goes on with the new device.
        ::dup2(fd, m_fd);
        ::close(fd);
        m_builder.reset();
        recovered();
        return true;
    }
    return false;
}

void SerialPort::modemLoop()
{
    int previous = serialline::modemBits(m_fd);
    SerialCounters counters;
    bool haveCounters = serialline::counters(m_fd, counters);
    bool canWait = true;
    while (previous >= 0 && !stopping()) {
        if (canWait) {
            const int r = serialline::waitModemChange(m_fd, kModemLines);
            if (stopping())
                break;
            if (r == -EINTR)
                continue;
            if (r < 0) {
                if (r == -ENOTTY || r == -EINVAL || r == -ENOSYS || r == -515 /* ENOIOCTLCMD */)
                    canWait = false;
                else if (waitForStop(100)) // the device is gone for now
                    break;
                continue;
            }
        } else if (waitForStop(m_waitMs)) {
            break;
        }
        const int now = serialline::modemBits(m_fd);
        if (now < 0) {
            if (!canWait && waitForStop(100))
                break;
            continue;
        }
        // A short pulse (a ring) may be over before the lines are read; the counters
        // still show it.
        bool pulsed = false;
        if (haveCounters) {
            SerialCounters c;
            if (serialline::counters(m_fd, c)) {
                pulsed = c.cts != counters.cts || c.dsr != counters.dsr || c.ring != counters.ring ||
                         c.dcd != counters.dcd;
                counters = c;
            }
        }
        if (((now ^ previous) & kModemLines) || pulsed)
            SerialRecordBuilder::modemChange(now, [this](std::uint16_t status, const std::uint8_t* d, std::size_t n) {
                pushRecord(status, d, n);
            });
        previous = now;
    }
    m_modemRunning.store(false);
}

bool SerialPort::writePiece(const std::uint8_t* data, std::size_t count)
{
    const bool toggle = m_rtsToggle.load();
    if (toggle)
        serialline::setModemBits(m_fd, TIOCM_RTS, true);
    const bool ok = writeAllTo(m_fd, data, count, false);
    if (toggle) {
        if (ok)
            serialline::drainOutput(m_fd);
        serialline::setModemBits(m_fd, TIOCM_RTS, false);
    }
    return ok;
}

std::int32_t SerialPort::directAvailable()
{
    if (queueing())
        return 0;
    const std::size_t room = kRxRecordMaxData - m_direct.size();
    // One raw byte may complete a held-back FF into two data bytes.
    if (room >= 2) {
        std::uint8_t raw[kRxRecordMaxData];
        const ssize_t n = ::read(m_fd, raw, room - 1);
        if (n > 0) {
            m_builder.feed(raw, static_cast<std::size_t>(n),
                           [this](std::uint16_t, const std::uint8_t* data, std::size_t count) {
                               m_direct.insert(m_direct.end(), data, data + count);
                           });
        } else if (n == 0) {
            return systemErrorResult(EIO);
        } else if (errno != EAGAIN && errno != EINTR) {
            return systemErrorResult(errno);
        }
    }
    return static_cast<std::int32_t>(m_direct.size());
}

std::int32_t SerialPort::directRead(char* buffer, std::int32_t count)
{
    if (count < 0)
        return LIB_RANGE;
    const std::size_t n = std::min(static_cast<std::size_t>(count), m_direct.size());
    std::copy(m_direct.begin(), m_direct.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    m_direct.erase(m_direct.begin(), m_direct.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<std::int32_t>(n);
}

std::int32_t SerialPort::inputLine(int tiocmBit)
{
    const int bits = serialline::modemBits(m_fd);
    if (bits < 0)
        return bits;
    return (bits & tiocmBit) ? 1 : 0;
}

std::int32_t SerialPort::setOutputLine(int tiocmBit, bool on) { return serialline::setModemBits(m_fd, tiocmBit, on); }

std::int32_t SerialPort::setBreak(bool on) { return serialline::setBreak(m_fd, on); }

std::int32_t SerialPort::driverTransmitBytes() { return serialline::outputQueue(m_fd); }
