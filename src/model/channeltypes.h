#pragma once
// The kinds, states and modes of a channel: words of settings texts and dialogs as much
// as of the channels. The values travel between the main program and the channel host,
// so they never change.
#include <cstdint>

enum ChannelTypeDef : std::int32_t {
    CHNTP_COMPORT = 0,   // local serial port, "COM" and the port number
    CHNTP_TCPCLIENT = 1, // host and port
    CHNTP_TCPSERVER = 2, // "SERVER" or "PROXY" and the port
    CHNTP_UDP = 3,
    CHNTP_FTDI = 4,      // USB monitoring tap port, "TAP" and the FTDI device index
    CHNTP_KAVRIN = 5,    // professional tap port, "QRL" and the port number
    CHNTP_NAMEDPIPE = 6,
    CHNTP_HID = 7,
};

// COM, TAP and QRL: the kinds with a serial port behind them.
inline bool isDevicePortType(ChannelTypeDef type)
{
    return type == CHNTP_COMPORT || type == CHNTP_FTDI || type == CHNTP_KAVRIN;
}

enum ChannelStatusDef : std::int32_t {
    COMSTAT_CLOSED = 0,
    COMSTAT_OPEN = 1,
    COMSTAT_SETTINGSERROR = 2,  // the last settings text (or the stored one at opening) was rejected
    COMSTAT_COMMERROR = 3,      // an open, close, transmit or receive operation failed
    COMSTAT_BUFFEROVERFLOW = 4, // received data was lost
};

enum ChannelDataModeDef : std::int32_t {
    COMMODE_STREAM = 0, // received data is a byte stream
    COMMODE_FRAME = 1,  // each received record is a frame of its own
};

// Named-pipe modes.
enum ChannelPipeMode : std::int16_t { PIPEMODE_READWRITE = 0, PIPEMODE_READ = 1, PIPEMODE_WRITE = 2 };
