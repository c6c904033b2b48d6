#pragma once
// Layout of what the helper library hands out: the time block of its clock and the
// receive record (header words, data codes, a closing -1).
#include <cstdint>

// Year, month, day of week, day, hour, minute, second, millisecond; 16 bytes.
struct LibSystemTime {
    std::int16_t year = 0;
    std::int16_t month = 0;
    std::int16_t dayOfWeek = 0;
    std::int16_t day = 0;
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    std::int16_t second = 0;
    std::int16_t milliseconds = 0;
};
static_assert(sizeof(LibSystemTime) == 16);

// Word positions in a record as libRXQueueRead writes it. The data codes follow the
// header and are closed by one -1 word (not counted in the result).
enum RxRecordWord : int {
    RXW_SOURCE = 0,
    RXW_YEAR = 1,
    RXW_MONTH = 2,
    RXW_DAY = 3,
    RXW_HOUR = 4,
    RXW_MINUTE = 5,
    RXW_SECOND = 6,
    RXW_MILLISECOND = 7,
    RXW_LINESTATUS = 8,
    RXW_DATA = 9,
};

constexpr int kRxRecordHeaderWords = 9;
// Largest data part of one record; larger writes are refused or split by the writer.
constexpr int kRxRecordMaxData = 4096;
// Words a reader's buffer must hold for any record, the closing -1 included.
constexpr int kRxRecordMaxWords = kRxRecordHeaderWords + kRxRecordMaxData + 1;

// Line-status word of a record.
enum RxLineStatusBits : std::uint16_t {
    RXLS_INPUT_OVERFLOW = 0x01, // data were lost before they reached the queue
    RXLS_OVERRUN = 0x02,        // the device reports lost bytes
    RXLS_PARITY = 0x04,         // the data hold bytes received with a parity error
    RXLS_FRAME = 0x08,          // the data hold bytes received with a framing error
    RXLS_BREAK = 0x10,          // a break was received
    RXLS_IO_ERROR = 0x20,       // the device failed or went away
    RXLS_QUEUE_LOSS = 0x40,     // records did not fit the receive queue: the data hold their byte count
    RXLS_MODEM_CHANGE = 0x80,   // modem lines changed; their states are in the line bits
    RXLS_CTS = 0x0200,
    RXLS_DSR = 0x0400,
    RXLS_DCD = 0x0800,
    RXLS_RI = 0x1000,
    RXLS_RTS = 0x2000,
    RXLS_DTR = 0x4000,
};
