/*
 * Updates the tap's flash in one fixed sequence held by run(), with small helpers for each
 * exchange. A helper builds a frame with tapframes, sends it with writeFrame() and, where a reply
 * is due, collects it with waitForQueue() and then readBytes(). Most failures return as codes that
 * run() hands to fatalError(), while timeouts call it directly; its exception ends in main() as
 * -1. unprotectFlash() has to run before erasing and also sets m_needsEwsr, which later decides
 * whether and how the flash is read back.
 */
#include "fwloader/tapfwloader.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr std::uint8_t kBusyBit = 0x01;
constexpr std::uint8_t kStatusProtectLock = 0x80;
constexpr int kNewFirmwareWithExtraBytes = 14;
constexpr int kFirstVersionReadingEwsrFlash = 23;
// Both dot intervals are multiples of the 128-byte piece, so the remainder tests in run() hit
// regularly: a dot for every 2 pieces written and every 32 verified.
constexpr std::uint32_t kWriteDotEvery = 256;
constexpr std::uint32_t kVerifyDotEvery = 4096;
// Sent in the one-byte count of the filler frame, so it must not exceed 255.
constexpr int kFillerBytes = 137;

// A 24-bit flash address, most significant byte first.
void appendAddress(std::vector<std::uint8_t>& frame, std::uint32_t address)
{
    // The casts keep the low eight bits of each shift: 0x028000, the start of the last erase
    // block, becomes 02 80 00.
    frame.push_back(std::uint8_t(address >> 16));
    frame.push_back(std::uint8_t(address >> 8));
    frame.push_back(std::uint8_t(address));
}

using Clock = std::chrono::steady_clock;

} // namespace

namespace tapframes {

std::vector<std::uint8_t> readVersion() { return {0x04}; }
std::vector<std::uint8_t> readFlashStatus() { return {0x05}; }
// The first 06 is the tap's pass-through command, the next byte counts the flash bytes that
// follow, and the last 06 is the flash's own write enable command.
std::vector<std::uint8_t> writeEnable() { return {0x06, 0x01, 0x06}; }
std::vector<std::uint8_t> enableStatusWrite() { return {0x06, 0x01, 0x50}; }
std::vector<std::uint8_t> writeStatus(std::uint8_t value) { return {0x06, 0x02, 0x01, value}; }

std::vector<std::uint8_t> eraseBlock(std::uint32_t address)
{
    // The count 04 covers the command 52 and the three address bytes appended next.
    std::vector<std::uint8_t> frame{0x06, 0x04, 0x52};
    appendAddress(frame, address);
    return frame;
}

std::vector<std::uint8_t> programByte(std::uint32_t address, std::uint8_t data)
{
    // Two flash commands in one frame: write enable, then program one byte.
    std::vector<std::uint8_t> frame{0x06, 0x01, 0x06, 0x06, 0x05, 0x02};
    // The second count, 05, covers the command 02, three address bytes and the data byte. Address
    // 0x81 with data AB gives 06 01 06 06 05 02 00 00 81 AB.
    appendAddress(frame, address);
    frame.push_back(data);
    return frame;
}

std::vector<std::uint8_t> filler()
{
    // Bytes FF only: no command, it gives the flash the time to program the byte.
    std::vector<std::uint8_t> frame{0x06, std::uint8_t(kFillerBytes)};
    frame.insert(frame.end(), kFillerBytes, 0xFF);
    return frame;
}

std::vector<std::uint8_t> readBlock(std::uint8_t count, std::uint32_t address)
{
    // Here the second byte is the number of flash bytes wanted back, not the length of the rest of
    // the frame.
    std::vector<std::uint8_t> frame{0x07, count};
    appendAddress(frame, address);
    return frame;
}

} // namespace tapframes

TapFwLoader::TapFwLoader(TapDriver& driver, LoaderConsole& console, std::vector<std::uint8_t> image)
    : m_driver(driver), m_console(console), m_image(std::move(image))
{
}

int TapFwLoader::main()
{
    try {
        run();
        return 0;
    } catch (const FatalExit&) {
        return -1;
    }
}

void TapFwLoader::fatalError(const std::string& message)
{
    // The device stays as it is; the system releases it when the program ends.
    m_console.print("Error: " + message + " \n");
    m_console.print("Press any key to exit program... \n");
    m_console.waitForKey();
    // Throwing lets a helper several calls deep end the run, so code after a call to fatalError()
    // may rely on the checked condition.
    throw FatalExit{};
}

void TapFwLoader::run()
{
    // Six blocks of 32,768 bytes make 196,608, all that gets erased; a longer image would be
    // programmed into flash that was not. The check comes before the tap is touched.
    if (m_image.empty() || m_image.size() > kEraseBlockSize * kEraseBlocks)
        fatalError("this program holds no usable firmware image");

    m_console.print("Ostrel Pro/Quorrel Firmware Update Utility\n");
    m_console.print("Connect Ostrel Pro or Quorrel to USB port and press the\n");
    m_console.print("spacebar to install firmware version " + std::to_string(kFirmwareVersion) + " ...\n\n");
    const int key = m_console.waitForKey();
    // The prompt names the spacebar, but any key other than v or V leads to the installation.
    const bool verifyOnly = key == 'v' || key == 'V';

    m_console.print("Initializing USB port...");
    m_console.waitMs(kUsbSettleMs);
    m_console.print("Done\n");

    FT_HANDLE handle = openTap();
    std::uint32_t written = 0;
    const auto versionFrame = tapframes::readVersion();
    // The short latency timer makes the chip pass on small replies soon instead of holding them
    // back to fill a USB packet; the version reply starts with just 2 bytes.
    if (m_driver.FT_SetLatencyTimer(handle, 2) != FT_OK ||
        m_driver.FT_Write(handle, versionFrame.data(), std::uint32_t(versionFrame.size()), written) != FT_OK ||
        written != versionFrame.size())
        fatalError("error reading chip status");
    const int version = readVersion(handle, true);
    if (version < 0)
        fatalError("error reading chip status");

    const std::uint32_t size = std::uint32_t(m_image.size());
    if (!verifyOnly) {
        // Each step is checked: a flash left protected, unerased or half written must
        // not pass for a completed update, the less so when it cannot be verified.
        m_console.print("Erasing...");
        if (unprotectFlash(handle) != 0)
            fatalError("error unprotecting the flash memory");
        for (int block = 0; block < kEraseBlocks; ++block)
            if (eraseFlashBlock(handle, std::uint32_t(block) * kEraseBlockSize) != 0)
                fatalError("error erasing the flash memory");
        m_console.print("Done\n");

        m_console.print("Writing...");
        for (std::uint32_t address = 0; address < size; address += kPieceSize) {
            // The last piece may be short: 166,808 bytes are 1303 full pieces up to address
            // 166,784 and one of 24 bytes.
            const std::uint32_t count = std::min(kPieceSize, size - address);
            if (programFlashBytes(address, count, handle, m_image.data() + address) != 0)
                fatalError("error writing the flash memory");
            if ((address + count) % kWriteDotEvery == 0)
                m_console.print(".");
        }
        m_console.print("Done\n");
    }

    // A flash that needed the status-write enable is read back correctly only by newer
    // tap firmware.
    if (m_needsEwsr == 1 && version < kFirstVersionReadingEwsrFlash) {
        m_console.print("Warning: the new firmware cannot be verified: tap firmware version " +
                        std::to_string(version) + " cannot read back this kind of flash memory (version " +
                        std::to_string(kFirstVersionReadingEwsrFlash) + " or later can). \n");
    } else {
        m_console.print("Verifying...");
        bool differs = false;
        std::vector<std::uint8_t> piece(kPieceSize);
        for (std::uint32_t address = 0; address < size; address += kPieceSize) {
            const std::uint32_t count = std::min(kPieceSize, size - address);
            std::fill(piece.begin(), piece.end(), 0);
            if (readFlashBlock(address, count, handle, piece.data()) != 0)
                fatalError("error reading the flash memory");
            // A difference is only noted, so the rest of the image is still read before the error
            // is reported; a failed read ends the run at once.
            if (!std::equal(piece.begin(), piece.begin() + count, m_image.begin() + address))
                differs = true;
            if ((address + count) % kVerifyDotEvery == 0)
                m_console.print(".");
        }
        if (differs)
            fatalError("verify error");
        m_console.print("Done\n");
    }

    // The power cycle ends this connection, so the handle is given up first and openTap() fetches
    // a new one afterwards.
    m_driver.FT_Close(handle);
    m_console.print("\nCycle device power by disconnecting and\n");
    m_console.print("reconnecting USB port then press any key... \n\n");
    m_console.waitForKey();

    m_console.print("Reinitializing USB port...");
    m_console.waitMs(kUsbSettleMs);
    m_console.print("Done\n");

    handle = openTap();
    if (m_driver.FT_Write(handle, versionFrame.data(), std::uint32_t(versionFrame.size()), written) != FT_OK ||
        written != versionFrame.size())
        fatalError("error reading FPGA status");
    // Extra bytes of the reply can stay unread here: the handle is closed next, so no later reply
    // can be confused with them.
    if (readVersion(handle, false) < 0)
        fatalError("error reading FPGA status");

    m_driver.FT_Close(handle);
    m_console.print("\n\nPress Any key to quit...");
    m_console.waitForKey();
}

FT_HANDLE TapFwLoader::openTap()
{
    FT_HANDLE handle = 0;
    if (m_driver.FT_OpenEx(kTapDescription, FT_OPEN_BY_DESCRIPTION, handle) != FT_OK || handle == 0)
        fatalError("error opening FT port");
    if (m_driver.FT_ResetDevice(handle) != FT_OK) {
        // fatalError() does not return, so the handle has to be closed before it.
        m_driver.FT_Close(handle);
        fatalError("error opening FT port");
    }
    return handle;
}

bool TapFwLoader::waitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t* reported)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(replyTimeoutMs);
    for (;;) {
        std::uint32_t queued = 0;
        if (m_driver.FT_GetQueueStatus(handle, queued) != FT_OK)
            return false;
        if (reported)
            *reported = queued;
        if (queued >= count)
            return true;
        // The clock is looked at after the queue, so a reply that is already there is accepted
        // even past the deadline, and a timeout of 0 still makes one query.
        if (Clock::now() >= deadline)
            fatalError("no reply from the tap");
    }
}

bool TapFwLoader::readBytes(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t count)
{
    std::uint32_t got = 0;
    // The count is checked too, because LibFtdiTapDriver returns FT_OK with fewer bytes when its
    // wait runs out.
    return m_driver.FT_Read(handle, buffer, count, got) == FT_OK && got == count;
}

bool TapFwLoader::writeFrame(FT_HANDLE handle, const std::vector<std::uint8_t>& frame)
{
    std::uint32_t written = 0;
    return m_driver.FT_Write(handle, frame.data(), std::uint32_t(frame.size()), written) == FT_OK &&
           written == frame.size();
}

int TapFwLoader::readVersion(FT_HANDLE handle, bool readExtra)
{
    // A version that was not read would decide about the verify as if it were 0.
    std::uint8_t reply[2]{};
    if (!waitForQueue(handle, 2) || !readBytes(handle, reply, 2))
        return -1;
    // The version is the second byte of the reply; the first is not evaluated.
    const int version = reply[1];
    m_console.print("Current firmware version: " + std::to_string(version) + "\n\n");
    if (readExtra && version >= kNewFirmwareWithExtraBytes) {
        // These bytes are read only to be dropped. Left in the queue, they would be taken for the
        // start of the next reply, such as the first flash block of a verify-only run.
        std::uint8_t extra[4];
        if (!waitForQueue(handle, 4) || !readBytes(handle, extra, 4))
            return -1;
    }
    return version;
}

std::uint8_t TapFwLoader::readFlashStatus(FT_HANDLE handle)
{
    if (!writeFrame(handle, tapframes::readFlashStatus()))
        return 0xFF;
    std::uint32_t queued = 0;
    // More than two bytes waiting cannot be a single status reply. That case gives 0xFF like a
    // failed read, and since 0xFF has the busy bit set, waitWhileBusy() asks again.
    const bool bad = !waitForQueue(handle, 2, &queued) || queued > 2;
    std::uint8_t reply[2]{};
    if (!readBytes(handle, reply, 2) || bad)
        return 0xFF;
    return reply[1];
}

std::uint8_t TapFwLoader::waitWhileBusy(FT_HANDLE handle)
{
    // A failed status read reads as busy; a flash that stays busy ends the run.
    const auto deadline = Clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        const std::uint8_t status = readFlashStatus(handle);
        // The whole status is returned, not just the busy bit, because unprotectFlash() compares
        // it with the value it wrote.
        if (!(status & kBusyBit))
            return status;
        if (Clock::now() >= deadline)
            fatalError("the tap's flash memory does not become ready");
    }
}

int TapFwLoader::flashWriteEnable(FT_HANDLE handle)
{
    const bool written = writeFrame(handle, tapframes::writeEnable());
    // The purge runs even after a failed write. It clears old reply bytes before the status
    // polling below, which accepts a queue of exactly two bytes only.
    const bool purged = m_driver.FT_Purge(handle, FT_PURGE_RX | FT_PURGE_TX) == FT_OK;
    if (!written || !purged)
        return 1;
    waitWhileBusy(handle);
    return 0;
}

int TapFwLoader::unprotectFlash(FT_HANDLE handle)
{
    // Flash chips that take the status write only after the enable-status-write command
    // keep their old status: they are recognised by the status read back.
    if (flashWriteEnable(handle) != 0 || !writeFrame(handle, tapframes::writeStatus(kStatusProtectLock)))
        return 1;
    // One test is not enough. A chip that ignores the write is caught here if its status was 00;
    // if it already held 80 it passes here and is caught below, when 00 does not take.
    if (waitWhileBusy(handle) != kStatusProtectLock)
        m_needsEwsr = 1;

    if (flashWriteEnable(handle) != 0 || !writeFrame(handle, tapframes::writeStatus(0x00)))
        return 1;
    std::uint8_t status = waitWhileBusy(handle);
    if (status != 0x00)
        m_needsEwsr = 1;

    if (m_needsEwsr == 1) {
        // The enable command directly precedes the status write, with no write enable or status
        // poll between them.
        if (!writeFrame(handle, tapframes::enableStatusWrite()) || !writeFrame(handle, tapframes::writeStatus(0x00)))
            return 1;
        status = waitWhileBusy(handle);
    }
    // Still protected: nothing could be erased or written.
    return status == 0x00 ? 0 : 1;
}

int TapFwLoader::eraseFlashBlock(FT_HANDLE handle, std::uint32_t address)
{
    // Serial flash drops its write enable after an erase, so each block needs its own.
    if (flashWriteEnable(handle) != 0)
        return 1;
    if (!writeFrame(handle, tapframes::eraseBlock(address)))
        return 1;
    // Without this wait the next command could reach a flash that is still erasing and be ignored.
    waitWhileBusy(handle);
    return 0;
}

int TapFwLoader::programFlashBytes(std::uint32_t address, std::uint32_t count, FT_HANDLE handle,
                                   const std::uint8_t* data)
{
    // Built once and sent after each programmed byte. No status is polled in this loop; the filler
    // alone sets the pace, so an image byte costs 149 bytes sent: 10 for the program frame and 139
    // for the filler.
    static const std::vector<std::uint8_t> fill = tapframes::filler();
    int result = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const bool programmed = writeFrame(handle, tapframes::programByte(address + i, data[i]));
        const bool filled = writeFrame(handle, fill);
        // A failed write does not stop the piece; it is remembered, and run() ends the update when
        // the piece returns.
        if (!programmed || !filled)
            result = 1;
    }
    return result;
}

int TapFwLoader::readFlashBlock(std::uint32_t address, std::uint32_t count, FT_HANDLE handle, std::uint8_t* buffer)
{
    // Two bytes precede the data, and a flash that needed the status-write enable adds a third.
    // For 128 bytes it is then asked for 129, 131 are awaited, 2 and 1 are dropped and 128 reach
    // the buffer; otherwise 128 are asked for and 130 awaited. The sum must fit the frame's
    // one-byte count.
    const std::uint32_t n = count + std::uint32_t(m_needsEwsr == 1 ? 1 : 0);
    if (!writeFrame(handle, tapframes::readBlock(std::uint8_t(n), address)))
        return 1;
    if (!waitForQueue(handle, n + 2))
        return 1;
    std::uint8_t dropped[3];
    if (!readBytes(handle, dropped, 2))
        return 1;
    if (m_needsEwsr == 1 && !readBytes(handle, dropped, 1))
        return 1;
    return readBytes(handle, buffer, count) ? 0 : 1;
}
