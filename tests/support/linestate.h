#pragma once
// What a terminal's settings say, read with termios2 (the rate as a number). A
// pseudo-terminal forces 8 data bits and no parity generation, but keeps the other
// bits, so parity is told by the odd and stick bits and the input check.
struct LineState {
    bool ok = false;
    unsigned baud = 0;
    bool twoStopBits = false;
    bool parityOdd = false;    // PARODD
    bool parityStick = false;  // CMSPAR: mark (with PARODD) or space
    bool parityCheck = false;  // INPCK
    bool rtsCts = false;
    bool xonXoff = false;
    bool raw = false;          // no canonical input, echo or output processing
    bool marksErrors = false;  // PARMRK without IGNPAR/IGNBRK
};

LineState readLineState(int fd);
// Sets a rate, two stop bits and odd parity, as another program could have left them.
bool setLineState(int fd, unsigned baud);
