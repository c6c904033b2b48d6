// termios2 lives in the kernel headers, which clash with <termios.h>; this file uses
// only the kernel's definitions.
#include "serialline.h"

#include "libresult.h"
#include "syserror.h"

#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace serialline {

// Reports the first bad field it meets. A baud of 0 passes: configure() then leaves the current
// rate alone. Without lineFormat the remaining fields are not looked at, so they may hold
// anything.
std::int32_t validate(const SerialLineSettings& s)
{
    if (s.baud < 0)
        return SIO_BADBAUD;
    if (!s.lineFormat)
        return LIB_OK;
    if (s.dataBits < 5 || s.dataBits > 8)
        return SIO_BADBYTESIZE;
    if (s.parity < LIB_PARITY_NONE || s.parity > LIB_PARITY_SPACE)
        return LIB_RANGE;
    // Linux sets one or two stop bits only.
    if (s.stopBits != LIB_STOP_1 && s.stopBits != LIB_STOP_2)
        return LIB_RANGE;
    if (s.flowControl < LIB_FLOW_NONE || s.flowControl > LIB_FLOW_RTS_SEND)
        return LIB_RANGE;
    return LIB_OK;
}

std::int32_t open(const std::string& path, int& fd)
{
    // O_NONBLOCK keeps the open from waiting for a carrier signal; O_NOCTTY keeps the port from
    // becoming the controlling terminal of the process.
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return systemErrorResult(errno);
    // ENOTTY and EINVAL are passed over here; TCGETS2 below decides whether this is a terminal.
    if (::ioctl(fd, TIOCEXCL) < 0 && errno != ENOTTY && errno != EINVAL) {
        const int err = errno;
        ::close(fd);
        fd = -1;
        return systemErrorResult(err);
    }
    // The exclusive mode does not stop root; the lock stops every program that locks
    // too (a second instance, the channel host), so none gets only part of the data.
    if (::flock(fd, LOCK_EX | LOCK_NB) < 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        fd = -1;
        return systemErrorResult(EBUSY);
    }
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) < 0) {
        // Not a terminal at all.
        const int err = errno;
        ::close(fd);
        fd = -1;
        return systemErrorResult(err);
    }
    return LIB_OK;
}

std::int32_t configure(int fd, const SerialLineSettings& s)
{
    if (std::int32_t check = validate(s); check < 0)
        return check;
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) < 0)
        return systemErrorResult(errno);

    // Raw bytes in both directions; errors and breaks come marked in the stream.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC |
                                        IXON | IXOFF | IXANY | IMAXBEL | INPCK);
    // PARMRK puts a faulty byte behind 0xFF 0x00, delivers a break as 0xFF 0x00 0x00 and doubles a
    // real 0xFF, so whoever reads the port must undo this.
    t.c_iflag |= PARMRK;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;

    if (s.baud > 0) {
        // BOTHER takes the rate as a plain number from c_ispeed and c_ospeed, so a rate without a
        // B constant, such as 250000, can be asked for. The old rate bits must go first, as BOTHER
        // shares their field.
        t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
        t.c_cflag |= BOTHER;
        t.c_ispeed = static_cast<speed_t>(s.baud);
        t.c_ospeed = static_cast<speed_t>(s.baud);
    }
    if (s.lineFormat) {
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
        static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        // validate() has kept the index within 0..3: 8 data bits pick sizes[3], CS8.
        t.c_cflag |= sizes[s.dataBits - 5];
        if (s.stopBits == LIB_STOP_2)
            t.c_cflag |= CSTOPB;
        // CMSPAR makes the parity bit fixed: with PARODD it is 1 (mark), without it 0 (space).
        switch (s.parity) {
        case LIB_PARITY_ODD: t.c_cflag |= PARENB | PARODD; break;
        case LIB_PARITY_EVEN: t.c_cflag |= PARENB; break;
        case LIB_PARITY_MARK: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case LIB_PARITY_SPACE: t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
        }
        if (s.flowControl == LIB_FLOW_RTSCTS)
            t.c_cflag |= CRTSCTS;
        if (s.flowControl == LIB_FLOW_XONXOFF)
            t.c_iflag |= IXON | IXOFF;
    }
    // Looks at the resulting flags, not at s.parity, so parity checking also stays on when
    // lineFormat is false and the port already used parity.
    if (t.c_cflag & PARENB)
        t.c_iflag |= INPCK;

    if (::ioctl(fd, TCSETS2, &t) < 0)
        return errno == EINVAL && s.baud > 0 ? SIO_BADBAUD : systemErrorResult(errno);
    return LIB_OK;
}

int modemBits(int fd)
{
    int bits = 0;
    if (::ioctl(fd, TIOCMGET, &bits) < 0)
        return systemErrorResult(errno);
    return bits;
}

// TIOCMBIS and TIOCMBIC change only the lines named in bits, so the others keep their state
// without being read first.
std::int32_t setModemBits(int fd, int bits, bool on)
{
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) < 0)
        return systemErrorResult(errno);
    return LIB_OK;
}

std::int32_t setBreak(int fd, bool on)
{
    if (::ioctl(fd, on ? TIOCSBRK : TIOCCBRK) < 0)
        return systemErrorResult(errno);
    return LIB_OK;
}

int outputQueue(int fd)
{
    int n = 0;
    if (::ioctl(fd, TIOCOUTQ, &n) < 0)
        return systemErrorResult(errno);
    return n;
}

int inputQueue(int fd)
{
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) < 0)
        return systemErrorResult(errno);
    return n;
}

bool counters(int fd, SerialCounters& out)
{
    // The driver keeps running totals, so new events show only as a difference between two
    // readings.
    serial_icounter_struct ic{};
    if (::ioctl(fd, TIOCGICOUNT, &ic) < 0)
        return false;
    out.frame = ic.frame;
    out.parity = ic.parity;
    out.brk = ic.brk;
    out.overrun = ic.overrun;
    out.bufferOverrun = ic.buf_overrun;
    out.cts = ic.cts;
    out.dsr = ic.dsr;
    out.ring = ic.rng;
    out.dcd = ic.dcd;
    return true;
}

// Blocks without a time limit until a line in mask changes or a signal interrupts the call. A
// failure gives a plain negative errno, not a LibResult code.
int waitModemChange(int fd, int mask)
{
    if (::ioctl(fd, TIOCMIWAIT, mask) < 0)
        return -errno;
    return 0;
}

bool setRtsOnSend(int fd, bool on)
{
    // The present settings are read first so that the delays and other flags survive the change.
    serial_rs485 rs{};
    if (::ioctl(fd, TIOCGRS485, &rs) < 0)
        return false;
    if (on)
        rs.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    else
        rs.flags &= ~static_cast<__u32>(SER_RS485_ENABLED);
    rs.flags &= ~static_cast<__u32>(SER_RS485_RTS_AFTER_SEND);
    return ::ioctl(fd, TIOCSRS485, &rs) == 0;
}

// A non-zero argument makes TCSBRK wait until the output has been sent instead of sending a break.
void drainOutput(int fd) { ::ioctl(fd, TCSBRK, 1); }

void flush(int fd, bool input, bool output)
{
    if (input || output)
        ::ioctl(fd, TCFLSH, input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH));
}

bool isPseudoTerminal(const std::string& path)
{
    // Judges by the text of the path alone: /dev/pts/3 matches, a link elsewhere that leads to it
    // does not.
    return path.rfind("/dev/pts/", 0) == 0 || path == "/dev/ptmx";
}

} // namespace serialline
