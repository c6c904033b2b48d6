#pragma once
// The state of the helper library: its clock, the receive queue, the COM port map and
// every open device (serial ports by port index, pipes, HID devices and taps by queue
// number). One instance serves the process; the calls of trvfctlb.h use it. Calls
// come from one thread (the UI thread); the devices' own threads touch only the
// receive queue, the clock and their device.
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/ftdibackend.h"
#include "platform/helperlib/hiresclock.h"
#include "platform/helperlib/rxqueue.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class FtdiTap;
class HidDevice;
class LibDevice;
class PipeClient;
class SerialPort;
struct SerialLineSettings;

class HelperLibrary {
public:
    // Version 2.4.16.
    static constexpr std::int32_t kVersion = (2 << 16) | (4 << 8) | 16;
    static constexpr int kPortCount = 256;

    static HelperLibrary& instance();

    HelperLibrary();
    ~HelperLibrary();
    HelperLibrary(const HelperLibrary&) = delete;
    HelperLibrary& operator=(const HelperLibrary&) = delete;

    HiresClock& clock() { return m_clock; }
    RxQueue& rxQueue() { return m_rx; }
    ComPortMap& comPortMap() { return m_comPorts; }

    // Replaces the FTDI access (tests use a fake).
    void setFtdiBackend(std::unique_ptr<FtdiBackend> backend);
    FtdiBackend& ftdiBackend();

    // Closes every device.
    void closeAll();

    // Serial ports (port index = COM number - 1).
    std::int32_t openPort(std::int32_t port, const SerialLineSettings& settings);
    std::int32_t closePort(std::int32_t port);
    SerialPort* port(std::int32_t port);
    std::int32_t startQueueing(std::int32_t port, std::int32_t queueId, std::int32_t flags, std::int32_t waitMs);

    std::int32_t transmit(std::int32_t port, const std::int16_t* codes, std::int32_t count, std::int32_t queueId);
    std::int32_t transmitPending(std::int32_t queueId);

    std::int32_t openFtdiTap(std::int32_t tapNumber, std::int32_t queueId, std::int32_t baud, std::int32_t parity,
                             std::int32_t stopBits, std::int32_t dataBits);
    std::int32_t closeFtdiTap(std::int32_t queueId);

    std::int32_t openPipe(const std::string& pipeName, std::int32_t queueId, std::int32_t mode);
    std::int32_t closePipe(std::int32_t queueId);

    std::int32_t openHid(std::int32_t queueId, std::uint8_t reportId, std::int32_t reportLength, bool dataOnly,
                         std::int32_t vendorId, std::int32_t productId, std::string& devicePath);
    std::int32_t closeHid(std::int32_t queueId);

private:
    LibDevice* deviceForQueue(int queueId);

    std::mutex m_mutex;
    HiresClock m_clock;
    RxQueue m_rx;
    ComPortMap m_comPorts;
    std::unique_ptr<FtdiBackend> m_ftdi;
    std::array<std::unique_ptr<SerialPort>, kPortCount> m_ports;
    std::map<int, std::unique_ptr<PipeClient>> m_pipes;
    std::map<int, std::unique_ptr<HidDevice>> m_hids;
    std::map<int, std::unique_ptr<FtdiTap>> m_taps;
};
