// Kernel termios2 definitions only; <termios.h> must not be included here.
#include "support/linestate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

LineState readLineState(int fd)
{
    LineState s;
    termios2 t{};
    // On failure the untouched result goes back with ok still false, so callers must check ok
    // before trusting the other fields.
    if (::ioctl(fd, TCGETS2, &t) < 0)
        return s;
    s.ok = true;
    s.baud = t.c_ospeed;
    s.twoStopBits = (t.c_cflag & CSTOPB) != 0;
    s.parityOdd = (t.c_cflag & PARODD) != 0;
    s.parityStick = (t.c_cflag & CMSPAR) != 0;
    s.parityCheck = (t.c_iflag & INPCK) != 0;
    s.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    // Flow control counts only when it is on in both directions.
    s.xonXoff = (t.c_iflag & IXON) && (t.c_iflag & IXOFF);
    s.raw = !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_oflag & OPOST);
    s.marksErrors = (t.c_iflag & PARMRK) && !(t.c_iflag & (IGNPAR | IGNBRK | BRKINT | ISTRIP));
    return s;
}

bool setLineState(int fd, unsigned baud)
{
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) < 0)
        return false;
    // BOTHER is a value inside the CBAUD bits, so the old rate must be cleared first or the two
    // would mix. Clearing CMSPAR keeps PARODD meaning odd parity and not mark.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | CMSPAR);
    t.c_cflag |= BOTHER | CSTOPB | PARODD | PARENB;
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    return ::ioctl(fd, TCSETS2, &t) == 0;
}
