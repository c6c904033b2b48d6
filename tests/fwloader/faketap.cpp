/*
 * Plays the tap and its flash in memory so that the loader can run without hardware. FT_Write
 * records a frame and acts on its first byte; replies are queued in m_rx, and FT_Read takes them
 * from there. Pass-through frames go on to flashCommand, which changes flash and status and keeps
 * the two write enables that later commands depend on. FT_OpenEx has to succeed first, because the
 * other driver calls check their handle against the one it gave out.
 */
#include "faketap.h"

#include <algorithm>

FakeTap::FakeTap() : flash(kFlashSize, 0xA5) {}

int FakeTap::framesStartingWith(std::initializer_list<std::uint8_t> prefix) const
{
    return int(std::count_if(frames.begin(), frames.end(), [&](const std::vector<std::uint8_t>& f) {
        return f.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), f.begin());
    }));
}

FT_STATUS FakeTap::FT_OpenEx(const std::string& description, std::uint32_t flags, FT_HANDLE& handle)
{
    calls.push_back("open");
    handle = 0;
    if (!present || description != "FT245R USB FIFO" || flags != FT_OPEN_BY_DESCRIPTION)
        return FT_DEVICE_NOT_FOUND;
    ++opens;
    // The second successful opening counts as the power cycle: from then on the version reply
    // carries versionAfterCycle.
    m_cycled = opens > 1;
    m_rx.clear();
    m_writeEnabled = false;
    // Openings give 101, then 102, so a handle kept from the first one fails isOpen after the
    // second. With zeroHandle the call still returns FT_OK.
    m_handle = zeroHandle ? 0 : FT_HANDLE(100 + opens);
    handle = m_handle;
    ++openHandles;
    return FT_OK;
}

FT_STATUS FakeTap::FT_ResetDevice(FT_HANDLE handle)
{
    calls.push_back("reset");
    return isOpen(handle) && !resetFails ? FT_OK : FT_IO_ERROR;
}

FT_STATUS FakeTap::FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds)
{
    calls.push_back("latency " + std::to_string(milliseconds));
    return isOpen(handle) && !latencyFails ? FT_OK : FT_IO_ERROR;
}

FT_STATUS FakeTap::FT_Purge(FT_HANDLE handle, std::uint32_t mask)
{
    calls.push_back("purge " + std::to_string(mask));
    if (!isOpen(handle))
        return FT_INVALID_HANDLE;
    if (mask & FT_PURGE_RX)
        m_rx.clear();
    return FT_OK;
}

FT_STATUS FakeTap::FT_Write(FT_HANDLE handle, const std::uint8_t* data, std::uint32_t length, std::uint32_t& written)
{
    written = 0;
    if (!isOpen(handle))
        return FT_INVALID_HANDLE;
    std::vector<std::uint8_t> frame(data, data + length);
    // A refused frame is not recorded, so framesStartingWith counts one fewer than the loader
    // tried to send.
    if (acceptWrite && !acceptWrite(frame))
        return FT_IO_ERROR;
    frames.push_back(frame);
    written = length;
    switch (frame.at(0)) {
    case 0x04: {
        if (!answersVersion)
            break;
        const std::uint8_t v = m_cycled ? versionAfterCycle : version;
        m_rx.insert(m_rx.end(), {0x04, v});
        if (v >= 14)
            m_rx.insert(m_rx.end(), {1, 2, 3, 4});
        break;
    }
    case 0x05: {
        std::uint8_t s = status;
        if (m_writeEnabled)
            s |= 0x02;
        // Busy time is counted in status reads, not in milliseconds: with eraseBusyReads at 3,
        // three polls show busy and the fourth shows ready.
        if (m_busyReads > 0) {
            --m_busyReads;
            s |= 0x01;
        }
        m_rx.insert(m_rx.end(), {0x05, s});
        break;
    }
    case 0x06:
        if (frame.size() >= 2) {
            // One pass-through of N bytes; the rest of the frame may hold another.
            std::size_t at = 0;
            // For 06 01 06 06 05 02 and four more bytes, the first pass runs the one-byte write
            // enable and moves at to 3; the second runs the five-byte program command. A count
            // larger than the rest of the frame is cut to what is there.
            while (at + 2 <= frame.size() && frame[at] == 0x06) {
                const std::size_t n = frame[at + 1];
                const std::size_t available = std::min(n, frame.size() - at - 2);
                flashCommand(frame.data() + at + 2, available);
                at += 2 + available;
            }
        }
        break;
    case 0x07: {
        const std::uint32_t n = frame.at(1);
        const std::uint32_t address = (std::uint32_t(frame.at(2)) << 16) | (frame.at(3) << 8) | frame.at(4);
        m_rx.insert(m_rx.end(), {0x07, 0x00});
        // Such a flash delivers one byte late: a byte of no meaning comes first.
        std::uint32_t fromFlash = n;
        if (needsEwsrChip) {
            m_rx.push_back(0x5A);
            // The meaningless byte counts towards n: a request for 129 yields it and 128 bytes of
            // flash.
            fromFlash = n - 1;
        }
        for (std::uint32_t i = 0; i < fromFlash; ++i)
            m_rx.push_back(flash[(address + i) % kFlashSize]);
        break;
    }
    default:
        break;
    }
    return FT_OK;
}

void FakeTap::flashCommand(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0)
        return;
    const auto address = [&] {
        return count >= 4 ? ((std::uint32_t(bytes[1]) << 16) | (bytes[2] << 8) | bytes[3]) % kFlashSize : 0u;
    };
    const bool isProtected = (status & 0x1C) != 0;
    switch (bytes[0]) {
    case 0x06:
        m_writeEnabled = true;
        break;
    case 0x50:
        m_statusWriteEnabled = true;
        break;
    case 0x01:
        if (count >= 2 && !statusLocked && (needsEwsrChip ? m_statusWriteEnabled : m_writeEnabled)) {
            // Bits 0 and 1 are masked out because FT_Write adds them to each status reply from
            // m_busyReads and m_writeEnabled.
            status = bytes[1] & 0xBC;
            m_busyReads = 1;
        }
        // The enables are used up even when the write was refused, so each status write needs a
        // new one.
        m_writeEnabled = false;
        m_statusWriteEnabled = false;
        break;
    case 0x52:
        if (count >= 4 && m_writeEnabled && !isProtected) {
            // The address is rounded down to its 32 KiB block: 0x028B97 erases 0x028000 to
            // 0x02FFFF.
            const std::uint32_t start = address() & ~0x7FFFu;
            std::fill(flash.begin() + start, flash.begin() + start + 0x8000, 0xFF);
            m_busyReads = eraseBusyReads;
        }
        m_writeEnabled = false;
        break;
    case 0x02:
        // Programming can only clear bits, so a byte has to be erased first: C3 written over A5
        // leaves 81.
        if (count >= 5 && m_writeEnabled && !isProtected && !stuckAddresses.count(address()))
            flash[address()] &= bytes[4];
        m_writeEnabled = false;
        break;
    default:
        break; // FF: no command
    }
}

FT_STATUS FakeTap::FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t& got)
{
    got = 0;
    if (!isOpen(handle))
        return FT_INVALID_HANDLE;
    // Never waits: with too few bytes queued it still returns FT_OK, and got tells how many came.
    while (got < length && !m_rx.empty()) {
        buffer[got++] = m_rx.front();
        m_rx.pop_front();
    }
    return FT_OK;
}

FT_STATUS FakeTap::FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& count)
{
    count = std::uint32_t(m_rx.size());
    return isOpen(handle) ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS FakeTap::FT_Close(FT_HANDLE handle)
{
    calls.push_back("close");
    if (!isOpen(handle))
        return FT_INVALID_HANDLE;
    ++closes;
    --openHandles;
    m_handle = 0;
    return FT_OK;
}
