#pragma once
// Thin layer over a serial device: opening, line settings through termios2 (any baud
// rate with BOTHER, mark and space parity with CMSPAR, PARMRK marks), modem lines,
// break, driver queues and error counters. Results are 0 (or a count) on success and
// a negative LibResult on failure; system failures keep their errno (syserror.h).
#include <cstdint>
#include <string>

struct SerialLineSettings {
    std::int32_t baud = 9600;     // 0: keep the device's rate
    bool lineFormat = true;       // false: keep the device's parity, sizes and flow control
    std::int32_t parity = 0;      // LibParity
    std::int32_t stopBits = 0;    // LibStopBits
    std::int32_t dataBits = 8;
    std::uint8_t parityErrorChar = 63;
    std::int32_t flowControl = 0; // LibFlowControl
};

struct SerialCounters {
    int frame = 0;
    int parity = 0;
    int brk = 0;
    int overrun = 0;
    int bufferOverrun = 0;
    int cts = 0;
    int dsr = 0;
    int ring = 0;
    int dcd = 0;
};

namespace serialline {

// Checks the codes before anything reaches the device.
std::int32_t validate(const SerialLineSettings& s);

// Opens the device for exclusive, non-blocking use; the descriptor goes to fd.
std::int32_t open(const std::string& path, int& fd);

// Raw mode with PARMRK and the line settings that are given.
std::int32_t configure(int fd, const SerialLineSettings& s);

// TIOCM_* bits of the modem lines, or a negative result.
int modemBits(int fd);
std::int32_t setModemBits(int fd, int bits, bool on);
std::int32_t setBreak(int fd, bool on);

// Bytes in the driver's transmit buffer, or a negative result.
int outputQueue(int fd);
// Bytes the driver holds for reading.
int inputQueue(int fd);

bool counters(int fd, SerialCounters& out);

// Blocks until one of the TIOCM_* lines in mask changes (TIOCMIWAIT).
int waitModemChange(int fd, int mask);

// Lets the driver raise RTS while sending; false when it cannot.
bool setRtsOnSend(int fd, bool on);

void drainOutput(int fd);
void flush(int fd, bool input, bool output);

// True for a device that cannot come back once gone (pseudo-terminals).
bool isPseudoTerminal(const std::string& path);

} // namespace serialline
