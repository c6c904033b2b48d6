#pragma once
// Access to FTDI USB devices, behind an interface so taps can be tested without
// hardware. Devices are listed one entry per interface: a chip with several ports
// gives one entry per port, its description and serial number followed by " A",
// " B", ... (serial numbers: the letter alone), as the tap descriptions expect.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FtdiDeviceInfo {
    std::string description;
    std::string serialNumber;
    int busNumber = 0;
    int deviceAddress = 0;
    int interfaceIndex = -1; // -1 single-port chip, else 0 = A, 1 = B, ...
};

struct FtdiLineSettings {
    std::int32_t baud = 9600; // 0: leave the rate as it is
    std::int32_t parity = 0;  // LibParity
    std::int32_t stopBits = 0; // LibStopBits (all three exist on FTDI chips)
    std::int32_t dataBits = 8;
};

// An opened port.
class FtdiPort {
public:
    virtual ~FtdiPort() = default;
    // Waits briefly for data: the number of bytes read (0 when none came), negative
    // when the device failed.
    virtual int read(std::uint8_t* buffer, int size) = 0;
};

class FtdiBackend {
public:
    virtual ~FtdiBackend() = default;
    // An FtdiStatus: FT_OK, or FT_NO_DRIVERS when USB access is unavailable.
    virtual std::int32_t list(std::vector<FtdiDeviceInfo>& devices) = 0;
    // Opens entry `index` of the list for reading: TAP_OK, TAP_NODRIVERS, TAP_BUSY,
    // TAP_NOTFOUND or an FtdiStatus above 2.
    virtual std::int32_t open(int index, const FtdiLineSettings& settings, std::unique_ptr<FtdiPort>& port) = 0;
};

// The libftdi1 implementation.
std::unique_ptr<FtdiBackend> makeLibFtdiBackend();
