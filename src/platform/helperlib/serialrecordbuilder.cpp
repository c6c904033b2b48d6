/*
 * Decodes PARMRK input byte by byte, gathering neighbouring bytes of equal status in m_run. feed
 * runs the state machine, add collects bytes, and flush hands the run to the sink when the status
 * changes, the run is full, a break arrives or the input ends. The state outlives a feed, so a
 * mark may be split at any point.
 */
#include "serialrecordbuilder.h"

#include <sys/ioctl.h>

SerialRecordBuilder::SerialRecordBuilder() { m_run.reserve(kRxRecordMaxData); }

void SerialRecordBuilder::reset()
{
    m_state = State::Data;
    m_run.clear();
    m_runStatus = 0;
}

void SerialRecordBuilder::flush(const Sink& sink)
{
    if (m_run.empty())
        return;
    // The pointer leads into m_run, which is cleared next, so a sink must copy what it wants to
    // keep.
    sink(m_runStatus, m_run.data(), m_run.size());
    m_run.clear();
}

void SerialRecordBuilder::add(std::uint8_t byte, std::uint16_t status, const Sink& sink)
{
    if (status != m_runStatus || m_run.size() >= static_cast<std::size_t>(kRxRecordMaxData)) {
        flush(sink);
        m_runStatus = status;
    }
    m_run.push_back(byte);
}

void SerialRecordBuilder::feed(const std::uint8_t* raw, std::size_t count, const Sink& sink)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t c = raw[i];
        switch (m_state) {
        case State::Data:
            if (c == 0xFF)
                m_state = State::AfterFF;
            else
                add(c, 0, sink);
            break;
        case State::AfterFF:
            if (c == 0x00) {
                m_state = State::AfterFF00;
            } else {
                // FF FF is a data byte FF; anything else is not a mark the kernel
                // writes, so both bytes are kept as data.
                add(0xFF, 0, sink);
                if (c != 0xFF)
                    add(c, 0, sink);
                m_state = State::Data;
            }
            break;
        case State::AfterFF00:
            m_state = State::Data;
            if (c == 0x00 && m_zeroIsBreak) {
                // Data received before the break leave first, which keeps the records in line
                // order.
                flush(sink);
                sink(RXLS_BREAK, nullptr, 0);
            } else {
                const std::uint8_t replacement = m_parityErrorChar.load(std::memory_order_relaxed);
                // With the default replacement 63, the bytes 41 FF 00 42 43 give three records: 41
                // with status 0, 3F with the mark status, 43 with status 0.
                add(replacement ? replacement : c, markStatus(), sink);
            }
            break;
        }
    }
    flush(sink);
}

std::uint16_t SerialRecordBuilder::modemLineBits(int tiocmBits)
{
    std::uint16_t bits = 0;
    if (tiocmBits & TIOCM_CTS)
        bits |= RXLS_CTS;
    if (tiocmBits & TIOCM_DSR)
        bits |= RXLS_DSR;
    if (tiocmBits & TIOCM_CAR)
        bits |= RXLS_DCD;
    if (tiocmBits & TIOCM_RNG)
        bits |= RXLS_RI;
    return bits;
}

void SerialRecordBuilder::modemChange(int tiocmBits, const Sink& sink)
{
    sink(static_cast<std::uint16_t>(RXLS_MODEM_CHANGE | modemLineBits(tiocmBits)), nullptr, 0);
}
