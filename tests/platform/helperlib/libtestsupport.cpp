/*
 * Takes records off the helper library's receive queue and plays the far end of a serial line over
 * a pseudo-terminal. Records are unpacked from the queue's 16-bit words one at a time, and the
 * collecting loop repeats that until the caller is satisfied or time runs out. A test maps the
 * slave path to a COM number first, opens that port through the library, and then exchanges bytes
 * over the master end. The queue and the COM map belong to the single library instance, so tests
 * share them and a record taken here is gone for everyone.
 */
#include "libtestsupport.h"

#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"

#include <QDate>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

std::int64_t QueuedRecord::stampMs() const
{
    const qint64 day = QDate(time.year, time.month, time.day).toJulianDay();
    // Julian day numbers run on across months and years, so 23:59:59.999 and the following
    // midnight differ by 1. Within a day, 01:02:03.004 counts as 3723004.
    return day * 86400000LL + ((time.hour * 60LL + time.minute) * 60 + time.second) * 1000 + time.milliseconds;
}

std::optional<QueuedRecord> takeRecord()
{
    // Allocated once per thread and reused, with some words to spare beyond the largest record.
    // Old contents stay in place, so only the words belonging to the current record may be read.
    static thread_local std::vector<std::int16_t> buffer(kRxRecordMaxWords + 16, 0x5555);
    const std::int32_t n = HelperLibrary::instance().libRXQueueRead(buffer.data());
    // A negative result means there is no record; 0 is a record without data, such as a pure
    // status report.
    if (n < 0)
        return std::nullopt;
    QueuedRecord r;
    r.source = buffer[RXW_SOURCE];
    r.time.year = buffer[RXW_YEAR];
    r.time.month = buffer[RXW_MONTH];
    r.time.day = buffer[RXW_DAY];
    r.time.hour = buffer[RXW_HOUR];
    r.time.minute = buffer[RXW_MINUTE];
    r.time.second = buffer[RXW_SECOND];
    r.time.milliseconds = buffer[RXW_MILLISECOND];
    r.lineStatus = static_cast<std::uint16_t>(buffer[RXW_LINESTATUS]);
    // Each data byte occupies a word of its own. With n = 3 the data fills RXW_DATA to RXW_DATA +
    // 2, and the closing word follows at RXW_DATA + 3.
    for (int i = 0; i < n; ++i)
        r.data.push_back(static_cast<std::uint8_t>(buffer[RXW_DATA + i]));
    r.closingWord = buffer[RXW_DATA + n];
    return r;
}

std::vector<QueuedRecord> collectRecords(const std::function<bool(const std::vector<QueuedRecord>&)>& done,
                                         std::chrono::milliseconds timeout)
{
    std::vector<QueuedRecord> records;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(records)) {
        if (auto r = takeRecord()) {
            records.push_back(std::move(*r));
            continue;
        }
        // The deadline counts only once the queue is empty, so waiting records are still collected
        // after it. On a time-out the caller gets what there is and has to check the count.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // The wait is capped at 100 ms, so the queue is looked at again even without a wake-up.
        pollfd p{HelperLibrary::instance().libRXQueueWakeHandle(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
    return records;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

PtyPair::PtyPair()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
        m_slavePath = name;
        // Raw mode switches off echo and the translation of line ends and control characters,
        // which would alter binary test data.
        termios t{};
        ::tcgetattr(m_master, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_master, TCSANOW, &t);
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        // The far end never blocks a test: nobody may be reading.
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    }
}

PtyPair::~PtyPair()
{
    closeMaster();
    closeSlave();
}

void PtyPair::mapTo(int comNumber) const
{
    // The new entry goes into a copy of the current overrides, so ports mapped earlier keep their
    // paths.
    auto overrides = HelperLibrary::instance().comPortMap().overrides();
    overrides[comNumber] = QString::fromStdString(m_slavePath);
    HelperLibrary::instance().comPortMap().setOverrides(overrides);
}

bool PtyPair::writeAll(const std::vector<std::uint8_t>& bytes) const
{
    std::size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done < bytes.size()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The master does not block, so a full terminal buffer takes only part of the data, or
        // none; `done` marks where the next attempt continues.
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> PtyPair::readCount(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::vector<std::uint8_t> out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::uint8_t buffer[65536];
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        // Never asks for more than is still missing, so extra bytes stay in the terminal for the
        // next call.
        const ssize_t n = ::read(m_master, buffer, std::min(sizeof buffer, count - out.size()));
        if (n > 0)
            out.insert(out.end(), buffer, buffer + n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    return out;
}

void PtyPair::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // The mark lets a test close an end early without the destructor closing the same descriptor
    // number again.
    m_master = -1;
}

void PtyPair::closeSlave()
{
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
}

std::vector<std::uint8_t> testPattern(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        // The same seed gives the same bytes, so sender and checker can each generate them. The
        // top byte of the state is used because the low bits of such a generator repeat quickly.
        // With seed 0 the first byte is 60.
        bytes[i] = static_cast<std::uint8_t>((x >> 24) ^ i);
    }
    return bytes;
}
