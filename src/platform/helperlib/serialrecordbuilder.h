#pragma once
// Turns what a serial line delivers into receive records. The line runs with PARMRK:
// the kernel passes a byte 0xFF as FF FF, a byte received with a parity or framing
// error as FF 00 <byte> and a break as FF 00 00. Plain data become records of status
// 0; a marked byte becomes the parity error character (the byte itself when that is 0)
// in a record flagged with the error kind; a break becomes an empty record flagged as
// a break. Modem-line changes, overruns and device failures are records of their own.
// A mark cut between two reads is completed by the next feed.
#include "platform/helperlib/rxrecord.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class SerialRecordBuilder {
public:
    // Receives one record: line status and data (possibly none).
    using Sink = std::function<void(std::uint16_t lineStatus, const std::uint8_t* data, std::size_t count)>;

    SerialRecordBuilder();

    // Both may be changed from another thread while a reader feeds.
    void setParityErrorChar(std::uint8_t c) { m_parityErrorChar.store(c, std::memory_order_relaxed); }
    // Status of a record of marked bytes: RXLS_PARITY or RXLS_FRAME (the stream does
    // not tell them apart; the reader decides from the device's error counters).
    void setMarkStatus(std::uint16_t status) { m_markStatus.store(status, std::memory_order_relaxed); }
    std::uint16_t markStatus() const { return m_markStatus.load(std::memory_order_relaxed); }
    // FF 00 00 is a break unless the counters show a framing error without a break.
    void setZeroMarkIsBreak(bool isBreak) { m_zeroIsBreak = isBreak; }

    // Decodes raw bytes from the line; records of at most kRxRecordMaxData codes.
    void feed(const std::uint8_t* raw, std::size_t count, const Sink& sink);
    // Forgets a half-received mark (after a reopen or a flush).
    void reset();

    // Records of line events.
    static void modemChange(int tiocmBits, const Sink& sink);
    static void overrun(const Sink& sink) { sink(RXLS_OVERRUN, nullptr, 0); }
    static void inputOverflow(const Sink& sink) { sink(RXLS_INPUT_OVERFLOW, nullptr, 0); }
    static void ioError(const Sink& sink) { sink(RXLS_IO_ERROR, nullptr, 0); }

    // Line-state bits of a record from TIOCMGET bits (CTS, DSR, DCD, RI).
    static std::uint16_t modemLineBits(int tiocmBits);

private:
    void add(std::uint8_t byte, std::uint16_t status, const Sink& sink);
    void flush(const Sink& sink);

    enum class State { Data, AfterFF, AfterFF00 };
    State m_state = State::Data;
    std::atomic<std::uint8_t> m_parityErrorChar{63};
    std::atomic<std::uint16_t> m_markStatus{RXLS_FRAME};
    bool m_zeroIsBreak = true;
    std::vector<std::uint8_t> m_run;
    std::uint16_t m_runStatus = 0;
};
