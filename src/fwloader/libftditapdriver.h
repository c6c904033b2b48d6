#pragma once
// The tap driver on libftdi1: the chip is found by its USB description (FTDI's vendor
// id with the FT245R's product id), and the receive queue the loader polls is kept
// here, filled by reading the chip. Without the device, or without USB access, opening
// fails with FT_DEVICE_NOT_FOUND.
#include "fwloader/tapdriver.h"

#include <deque>
#include <map>
#include <memory>

struct ftdi_context;

class LibFtdiTapDriver : public TapDriver {
public:
    static constexpr int kVendorId = 0x0403;
    static constexpr int kProductId = 0x6001;
    // How long FT_Read waits for bytes the queue does not hold yet.
    static constexpr int kReadTimeoutMs = 5000;

    LibFtdiTapDriver();
    ~LibFtdiTapDriver() override;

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
    struct Device {
        ftdi_context* context = nullptr;
        std::deque<std::uint8_t> received;
    };
    Device* find(FT_HANDLE handle);
    // Moves what the chip has into the queue; false when reading failed.
    bool fill(Device& device);

    std::map<FT_HANDLE, std::unique_ptr<Device>> m_devices;
    FT_HANDLE m_nextHandle = 1;
};
