#pragma once
// A professional tap as the loader sees it through its USB chip: the tap's command
// protocol and a serial flash behind it, with the ways such a device can fail. The
// flash starts write-protected; a chip of the kind that needs the enable-status-write
// command ignores a status write without it.
#include "fwloader/loaderconsole.h"
#include "fwloader/tapdriver.h"

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

class FakeTap : public TapDriver {
public:
    static constexpr std::size_t kFlashSize = 0x40000;
    static constexpr std::uint8_t kProtectedStatus = 0x1C;

    FakeTap();

    // ---- How the tap behaves ---------------------------------------------------------
    bool present = true;
    bool zeroHandle = false;
    bool resetFails = false;
    bool latencyFails = false;
    std::uint8_t version = 20;             // before the power cycle
    std::uint8_t versionAfterCycle = 26;   // after it
    bool needsEwsrChip = false;
    bool statusLocked = false;             // no status write ever takes: the flash stays protected
    bool answersVersion = true;
    int eraseBusyReads = 3;                // status reads that still show busy after an erase
    std::set<std::uint32_t> stuckAddresses; // programming does not reach these bytes
    // Called for every write with the frame; false makes that write fail.
    std::function<bool(const std::vector<std::uint8_t>&)> acceptWrite;

    // ---- What happened ----------------------------------------------------------------
    std::vector<std::uint8_t> flash;
    std::uint8_t status = kProtectedStatus;
    std::vector<std::vector<std::uint8_t>> frames; // every frame written, in order
    std::vector<std::string> calls;                // "open", "reset", "latency 2", "purge 3", "close"
    int opens = 0;
    int closes = 0;
    int openHandles = 0;

    int framesStartingWith(std::initializer_list<std::uint8_t> prefix) const;

    FT_STATUS FT_OpenEx(const std::string& description, std::uint32_t flags, FT_HANDLE& handle) override;
    FT_STATUS FT_ResetDevice(FT_HANDLE handle) override;
    FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override;
    FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) override;
    FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* data, std::uint32_t length,
                       std::uint32_t& written) override;
    FT_STATUS FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t& got) override;
    FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& count) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;

private:
    void flashCommand(const std::uint8_t* bytes, std::size_t count);
    bool isOpen(FT_HANDLE handle) const { return handle == m_handle && m_handle != 0; }

    std::deque<std::uint8_t> m_rx;
    FT_HANDLE m_handle = 0;
    bool m_cycled = false;
    bool m_writeEnabled = false;
    bool m_statusWriteEnabled = false;
    int m_busyReads = 0;
};

// Keys come from a list; waits are only added up.
class ScriptedConsole : public LoaderConsole {
public:
    explicit ScriptedConsole(std::string keys) : m_keys(std::move(keys)) {}
    void print(const std::string& text) override { output += text; }
    int waitForKey() override
    {
        ++keysAsked;
        if (m_keys.empty())
            return ' ';
        const int key = static_cast<unsigned char>(m_keys.front());
        m_keys.erase(0, 1);
        return key;
    }
    void waitMs(int milliseconds) override { waited.push_back(milliseconds); }

    std::string output;
    std::vector<int> waited;
    int keysAsked = 0;

private:
    std::string m_keys;
};
