#pragma once
// The tap firmware loader's run: it finds the professional tap by its USB description,
// reads its firmware version, unprotects and erases the tap's serial flash, writes the
// image byte by byte, reads it back and compares, then asks for a power cycle and
// shows the version the tap now runs. Pressing "v" at the start only verifies. Every
// step is checked; a failed one ends the run with -1, and a verify that the tap's
// firmware cannot do is skipped with a warning.
//
// The flash is reached through the tap's small command protocol: 04 read version, 05
// read flash status, 06 pass bytes to the flash as one command, 07 read a flash block.
#include "fwloader/loaderconsole.h"
#include "fwloader/tapdriver.h"

#include <cstdint>
#include <string>
#include <vector>

class TapFwLoader {
public:
    // The firmware version the image belongs to.
    static constexpr int kFirmwareVersion = 26;
    static constexpr const char* kTapDescription = "FT245R USB FIFO";
    // The serial flash is erased in six 32 KB blocks from address 0.
    static constexpr std::uint32_t kEraseBlockSize = 0x8000;
    static constexpr int kEraseBlocks = 6;
    static constexpr std::uint32_t kPieceSize = 128;
    static constexpr int kUsbSettleMs = 8000;
    // A reply that has not come within this time ends the run with an error.
    static constexpr int kDefaultReplyTimeoutMs = 5000;
    // The flash must be ready (busy bit clear) within this time.
    static constexpr int kDefaultBusyTimeoutMs = 10000;

    TapFwLoader(TapDriver& driver, LoaderConsole& console, std::vector<std::uint8_t> image);

    // The whole run: 0 after the final key of a completed run, -1 after a fatal error.
    int main();

    int replyTimeoutMs = kDefaultReplyTimeoutMs;
    int busyTimeoutMs = kDefaultBusyTimeoutMs;

    int needsEwsr() const { return m_needsEwsr; }

private:
    struct FatalExit {};

    void run();
    [[noreturn]] void fatalError(const std::string& message);
    FT_HANDLE openTap();
    // Waits until at least `count` received bytes wait (the count last reported in
    // `reported`); false when the queue query failed. A reply that does not come in
    // time is fatal.
    bool waitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t* reported = nullptr);
    // The version shown, or -1 when its reply could not be read.
    int readVersion(FT_HANDLE handle, bool readExtra);
    bool writeFrame(FT_HANDLE handle, const std::vector<std::uint8_t>& frame);
    bool readBytes(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t count);

    std::uint8_t readFlashStatus(FT_HANDLE handle);
    // Polls the status until the busy bit is clear; the last status read.
    std::uint8_t waitWhileBusy(FT_HANDLE handle);
    int flashWriteEnable(FT_HANDLE handle);
    int unprotectFlash(FT_HANDLE handle);
    int eraseFlashBlock(FT_HANDLE handle, std::uint32_t address);
    int programFlashBytes(std::uint32_t address, std::uint32_t count, FT_HANDLE handle, const std::uint8_t* data);
    int readFlashBlock(std::uint32_t address, std::uint32_t count, FT_HANDLE handle, std::uint8_t* buffer);

    TapDriver& m_driver;
    LoaderConsole& m_console;
    std::vector<std::uint8_t> m_image;
    int m_needsEwsr = 0;
};

// The frames of the protocol, byte by byte.
namespace tapframes {
std::vector<std::uint8_t> readVersion();
std::vector<std::uint8_t> readFlashStatus();
std::vector<std::uint8_t> writeEnable();
std::vector<std::uint8_t> enableStatusWrite();
std::vector<std::uint8_t> writeStatus(std::uint8_t value);
std::vector<std::uint8_t> eraseBlock(std::uint32_t address);
std::vector<std::uint8_t> programByte(std::uint32_t address, std::uint8_t data);
std::vector<std::uint8_t> filler();
std::vector<std::uint8_t> readBlock(std::uint8_t count, std::uint32_t address);
} // namespace tapframes
