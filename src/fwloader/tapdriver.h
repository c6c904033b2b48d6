#pragma once
// The calls the firmware loader makes on the tap's USB chip (an FT245R USB FIFO), in
// the shape of the chip maker's driver interface: status codes, handles, a receive
// queue that can be asked how much it holds. The libftdi1 implementation drives the
// real chip; tests put a simulated tap behind it.
#include <cstdint>
#include <string>

using FT_STATUS = std::uint32_t;
using FT_HANDLE = std::uintptr_t; // 0: no device

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INVALID_PARAMETER = 6,
    FT_OTHER_ERROR = 18,
};

constexpr std::uint32_t FT_OPEN_BY_DESCRIPTION = 2;
constexpr std::uint32_t FT_PURGE_RX = 1;
constexpr std::uint32_t FT_PURGE_TX = 2;

class TapDriver {
public:
    virtual ~TapDriver() = default;
    // Opens the first device whose USB description is `description`.
    virtual FT_STATUS FT_OpenEx(const std::string& description, std::uint32_t flags, FT_HANDLE& handle) = 0;
    virtual FT_STATUS FT_ResetDevice(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) = 0;
    // mask: FT_PURGE_RX and/or FT_PURGE_TX.
    virtual FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) = 0;
    virtual FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* data, std::uint32_t length,
                               std::uint32_t& written) = 0;
    // Success means all `length` bytes were read.
    virtual FT_STATUS FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t& got) = 0;
    // Received bytes waiting.
    virtual FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& count) = 0;
    virtual FT_STATUS FT_Close(FT_HANDLE handle) = 0;
};
