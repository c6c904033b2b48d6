#pragma once
// The helper library as an object: its clock, the receive queue, the COM port map and
// every open device (serial ports by port index, pipes, HID devices and taps by queue
// number), and the calls of the library's interface as its members. Calls come from
// one thread (the UI thread); the devices' own threads touch only the receive queue,
// the clock and their device.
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
#include <vector>

class FtdiTap;
class HidDevice;
class LibDevice;
class PipeClient;
class SerialPort;

class HelperLibrary {
public:
    // Version 2.4.16.
    static constexpr std::int32_t kVersion = (2 << 16) | (4 << 8) | 16;
    static constexpr int kPortCount = 256;

    // The library of this process: what the calls of trvfctlb.h use, and what the
    // program hands its engine. Tests and benchmarks make libraries of their own, each
    // with its own clock, receive queue, port map and devices.
    static HelperLibrary& instance();

    // capacityWords: room of the receive queue.
    explicit HelperLibrary(std::size_t rxQueueWords = RxQueue::kDefaultCapacityWords);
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

    // ---- The call interface: trvfctlb.h describes each call ------------------------
    std::int32_t libInit() const { return kVersion; }
    std::int32_t libInitHiresTime(std::int32_t mode);
    std::int32_t libGetHiresTime(LibSystemTime* time);
    std::int32_t SioSystemError(char* buffer, std::int32_t size) const;

    std::int32_t libRXQueueRead(std::int16_t* record);
    std::int32_t libRXQueueStatus() const;
    std::int32_t libRXQueueBytes() const;
    std::int32_t libRXQueueErase();
    std::int32_t libRXQueueWriteBytes(const std::uint8_t* bytes, std::int32_t count, std::int32_t queueId);
    std::int32_t libRXQueueWriteWordsAndTime(const std::int16_t* words, std::int32_t count, std::int32_t queueId);
    int libRXQueueWakeHandle() const { return m_rx.wakeDescriptor(); }

    std::int32_t libTXQueueWrite(std::int32_t port, const std::int16_t* codes, std::int32_t count,
                                 std::int32_t queueId);
    std::int32_t libTXQueueStatus(std::int32_t queueId);
    std::int32_t libPortTXBytes(std::int32_t port);

    std::int32_t SioResetExt(std::int32_t port, std::int32_t rxBufferSize, std::int32_t txBufferSize,
                             std::int32_t baud, std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                             std::int32_t parityErrorChar, std::int32_t flowControl);
    std::int32_t SioParmsExt(std::int32_t port, std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                             std::int32_t parityErrorChar, std::int32_t flowControl);
    std::int32_t SioBaud(std::int32_t port, std::int32_t baud);
    std::int32_t SioDone(std::int32_t port);
    std::int32_t SioRxQue(std::int32_t port);
    std::int32_t SioGets(std::int32_t port, char* buffer, std::int32_t count);
    std::int32_t SioCTS(std::int32_t port);
    std::int32_t SioDSR(std::int32_t port);
    std::int32_t SioDCD(std::int32_t port);
    std::int32_t SioRI(std::int32_t port);
    std::int32_t SioRTS(std::int32_t port, std::int32_t command);
    std::int32_t SioDTR(std::int32_t port, std::int32_t command);
    std::int32_t SioBrkSig(std::int32_t port, std::int32_t command);
    std::int32_t libInitQueueing(std::int32_t port, std::int32_t queueId, std::int32_t flags, std::int32_t reserved,
                                 std::int32_t waitMs);

    std::int32_t libInitFTDIMonitor(std::int32_t tapNumber, std::int32_t queueId, std::int32_t reserved,
                                    std::int32_t baud, std::int32_t parity, std::int32_t stopBits,
                                    std::int32_t dataBits, std::int32_t parityErrorChar);
    std::int32_t libCloseFTDIMonitor(std::int32_t queueId);
    std::int32_t libInitProMonitor(std::int32_t device, std::int32_t queueOdd, std::int32_t queueEven,
                                   std::int32_t reserved, std::int32_t baud, std::int32_t parity,
                                   std::int32_t stopBits, std::int32_t dataBits, std::int32_t parityErrorChar,
                                   std::int32_t lineMode, std::int32_t timeMode);
    std::int32_t libCloseProMonitor(std::int32_t device);

    std::int32_t libInitPipeClient(const std::string& pipePath, std::int32_t queueId, std::int32_t mode,
                                   std::int32_t reserved);
    std::int32_t libClosePipeClient(std::int32_t queueId);
    std::int32_t libInitHidDevice(std::int32_t queueId, std::int32_t reserved, std::uint8_t reportId,
                                  std::int32_t reportLength, std::int32_t dataOnly, std::int32_t vendorId,
                                  std::int32_t productId, std::string& devicePath);
    std::int32_t libCloseHidDevice(std::int32_t queueId);

    std::int32_t libListFtdiDevices(std::vector<FtdiDeviceInfo>& devices) { return ftdiBackend().list(devices); }

private:
    std::int32_t inputLine(std::int32_t port, int bit);
    std::int32_t outputLine(std::int32_t port, int bit, std::int32_t command);
    SerialPort* port(std::int32_t port);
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
