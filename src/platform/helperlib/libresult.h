#pragma once
// Result codes of the helper library. Negative codes are failures; the engine turns
// them into texts. Tap openings also give positive status codes.
#include <cstdint>

enum LibResult : std::int32_t {
    LIB_OK = 0,
    SIO_BADPORT = -1,        // no such COM port (number out of range or not mapped)
    SIO_ALREADYOPEN = -2,
    SIO_CANNOTOPEN = -3,
    SIO_NOMEMORY = -4,
    SIO_BADDEFAULTS = -5,
    SIO_NOHARDWARE = -10,    // the device is not present
    SIO_BADBYTESIZE = -11,
    SIO_BADBAUD = -12,
    LIB_NODATA = -100,
    LIB_RANGE = -101,        // an argument is out of range
    LIB_SYSTEMERROR = -103,  // a system call failed; SioSystemError gives its errno and text
    LIB_NOBUFFERS = -105,
    LIB_NOTHREAD = -106,
};

// Results of the tap openings.
enum TapResult : std::int32_t {
    TAP_OK = 0,
    TAP_NODRIVERS = -2,  // the USB access library cannot be used
    TAP_BUSY = 1,        // the device is in use
    TAP_NOTFOUND = 2,    // no device with this number
    // Greater than 2: a status code of the FTDI device (FtdiStatus).
};

// FTDI device status codes, as the tap messages name them.
enum FtdiStatus : std::int32_t {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_OTHER_ERROR = 18,
    FT_NO_DRIVERS = 10001,
};

// Line-setting codes the callers pass.
enum LibParity : std::int32_t { LIB_PARITY_NONE = 0, LIB_PARITY_ODD = 1, LIB_PARITY_EVEN = 2, LIB_PARITY_MARK = 3, LIB_PARITY_SPACE = 4 };
enum LibStopBits : std::int32_t { LIB_STOP_1 = 0, LIB_STOP_1_5 = 1, LIB_STOP_2 = 2 };
enum LibFlowControl : std::int32_t { LIB_FLOW_NONE = 0, LIB_FLOW_RTSCTS = 1, LIB_FLOW_XONXOFF = 2, LIB_FLOW_RTS_SEND = 3 };

// libInitQueueing flags.
enum LibQueueingFlags : std::int32_t {
    LIB_QUEUE_MODEM_RECORDS = 1,  // report modem-line changes as records
    LIB_QUEUE_NO_HOTPLUG = 2,     // neither report I/O errors nor reopen a device that comes back
};
