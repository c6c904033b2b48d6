#pragma once
// The helper library as an object: its clock, the receive queue, the COM port map and
// every open device (serial ports by port index, pipes, HID devices and taps by queue
// number), and the calls of the library's interface as its members. Calls come from
// one thread (the UI thread); the devices' own threads touch only the receive queue,
// the clock and their device.
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/ftdibackend.h"
#include "platform/helperlib/hiresclock.h"
#include "platform/helperlib/libresult.h"
#include "platform/helperlib/rxrecord.h"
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

    // The library of this process, which the program hands its engine and the channel
    // host uses. Tests and benchmarks make libraries of their own, each with its own
    // clock, receive queue, port map and devices.
    static HelperLibrary& instance();

    // rxQueueWords: room of the receive queue.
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

    // ---- The call interface of the helper library --------------------------------------
    // Negative results are failures (LibResult, libresult.h); LIB_SYSTEMERROR leaves the
    // errno for SioSystemError. Port indexes are COM numbers minus 1 (COM1 = 0); the COM
    // map gives the device.

    // ---- Version and clock ---------------------------------------------------
    // Packed version: major * 65536 + minor * 256 + revision.
    std::int32_t libInit() const { return kVersion; }
    // Restarts the clock from the wall-clock time; mode is not used. Returns 0.
    std::int32_t libInitHiresTime(std::int32_t mode);
    // Local date and time of the clock; non-zero on success. Never goes back between two
    // restarts; records are stamped on the same clock.
    std::int32_t libGetHiresTime(LibSystemTime* time);
    // Text of the system error behind the last LIB_SYSTEMERROR of this thread (at most
    // size - 1 characters and a NUL); returns its errno (2: the device does not exist).
    std::int32_t SioSystemError(char* buffer, std::int32_t size) const;

    // ---- Receive queue -------------------------------------------------------
    // Copies the oldest record (kRxRecordHeaderWords header words, the data codes, a -1)
    // into `record`, which holds kRxRecordMaxWords words; returns the number of data codes,
    // -1 when the queue is empty.
    std::int32_t libRXQueueRead(std::int16_t* record);
    // 0 empty, 1 records waiting, 2 overflow (records were refused: their loss record,
    // RXLS_QUEUE_LOSS with the byte count, waits to be read; RxQueue describes it).
    std::int32_t libRXQueueStatus() const;
    // Data codes of all queued records.
    std::int32_t libRXQueueBytes() const;
    // Drops all records and every loss not yet read. Returns 0.
    std::int32_t libRXQueueErase();
    // Drops what the queue holds of one source; 0, or LIB_RANGE for a bad queue number.
    std::int32_t libRXQueueEraseSource(std::int32_t queueId);
    // Adds count (1..4096) bytes as one record of source queueId, time-stamped now, line
    // status 0. 1 when stored, 0 when the queue is full, negative for bad arguments.
    std::int32_t libRXQueueWriteBytes(const std::uint8_t* bytes, std::int32_t count, std::int32_t queueId);
    // Adds a record with its own time: words[0..6] year, month, day, hour, minute, second,
    // millisecond; words[7] line status; words[8..7+count] the data codes (count 0..4096).
    // Results as libRXQueueWriteBytes.
    std::int32_t libRXQueueWriteWordsAndTime(const std::int16_t* words, std::int32_t count, std::int32_t queueId);
    // An eventfd that is readable while records (or a loss) wait and
    // until a libRXQueueRead has found the queue empty; the main loop waits on it. Owned
    // by the library; never read or close it.
    int libRXQueueWakeHandle() const { return m_rx.wakeDescriptor(); }
    // True while the receive queue holds its sources back (above its high-water mark).
    bool libRXQueueHolding() const { return m_rx.holding(); }

    // ---- Transmit queues -----------------------------------------------------
    // Queues count (1..4096) codes (each taken as a byte) for the device of queueId; port
    // is that device's port index, or -1 for pipes and HID devices. Returns at once:
    // greater than 0 taken, 0 the transmit queue is full, negative failure.
    std::int32_t libTXQueueWrite(std::int32_t port, const std::int16_t* codes, std::int32_t count,
                                 std::int32_t queueId);
    // Bytes of the queue not yet handed to the device driver; 0 when empty.
    std::int32_t libTXQueueStatus(std::int32_t queueId);
    // Codes libTXQueueWrite takes now for queueId (at most 4096); negative when its
    // device takes none (it failed, or there is no such queue).
    std::int32_t libTXQueueRoom(std::int32_t queueId);
    // Bytes still in the serial driver's transmit buffer (0 for port -1).
    std::int32_t libPortTXBytes(std::int32_t port);

    // ---- Serial ports --------------------------------------------------------
    // Opens the port. Buffer sizes are not used (the driver has its own). baud 0 leaves
    // the line settings as they are. parity LibParity, stopBits LibStopBits (1.5 stop bits
    // cannot be set here: LIB_RANGE), dataBits 5..8, parityErrorChar 0..255 (0: bytes
    // with errors are kept as received), flowControl LibFlowControl.
    std::int32_t SioResetExt(std::int32_t port, std::int32_t rxBufferSize, std::int32_t txBufferSize, std::int32_t baud,
                             std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                             std::int32_t parityErrorChar, std::int32_t flowControl);
    std::int32_t SioParmsExt(std::int32_t port, std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                             std::int32_t parityErrorChar, std::int32_t flowControl);
    std::int32_t SioBaud(std::int32_t port, std::int32_t baud);
    std::int32_t SioDone(std::int32_t port);
    // Direct reading of a port without queueing: bytes waiting (at most 4096), and
    // copying count of them into buffer (returns the number copied).
    std::int32_t SioRxQue(std::int32_t port);
    std::int32_t SioGets(std::int32_t port, char* buffer, std::int32_t count);
    // Input lines: 1 on, 0 off, negative failure.
    std::int32_t SioCTS(std::int32_t port);
    std::int32_t SioDSR(std::int32_t port);
    std::int32_t SioDCD(std::int32_t port);
    std::int32_t SioRI(std::int32_t port);
    // Output lines: command 'S' (83) sets, 'C' (67) clears.
    std::int32_t SioRTS(std::int32_t port, std::int32_t command);
    std::int32_t SioDTR(std::int32_t port, std::int32_t command);
    // Break: 'A' (65) asserts, 'C' (67) clears.
    std::int32_t SioBrkSig(std::int32_t port, std::int32_t command);
    // From now on the port is read into the receive queue under queueId and sent from
    // that transmit queue. flags: LibQueueingFlags. waitMs (1..1000): how often the
    // reader looks at the device's error counters and a modem poll runs where the driver
    // cannot wait for line changes. reserved is not used.
    std::int32_t libInitQueueing(std::int32_t port, std::int32_t queueId, std::int32_t flags, std::int32_t reserved,
                                 std::int32_t waitMs);

    // ---- Taps ----------------------------------------------------------------
    // Reads FTDI list entry tapNumber into the queue under queueId. TapResult, or an
    // FtdiStatus above 2. parityErrorChar is not used (the chip reports no byte errors).
    std::int32_t libInitFTDIMonitor(std::int32_t tapNumber, std::int32_t queueId, std::int32_t reserved,
                                    std::int32_t baud, std::int32_t parity, std::int32_t stopBits,
                                    std::int32_t dataBits, std::int32_t parityErrorChar);
    std::int32_t libCloseFTDIMonitor(std::int32_t queueId);
    // The professional tap's wire protocol is not known here: always TAP_NOTFOUND.
    std::int32_t libInitProMonitor(std::int32_t device, std::int32_t queueOdd, std::int32_t queueEven,
                                   std::int32_t reserved, std::int32_t baud, std::int32_t parity, std::int32_t stopBits,
                                   std::int32_t dataBits, std::int32_t parityErrorChar, std::int32_t lineMode,
                                   std::int32_t timeMode);
    std::int32_t libCloseProMonitor(std::int32_t device);

    // ---- Pipes and HID -------------------------------------------------------
    // Connects to the pipe server (a Unix-domain socket, see PipeClient::socketPath).
    // mode 0 read and write, 1 read only, 2 write only. 0 when connected.
    std::int32_t libInitPipeClient(const std::string& pipePath, std::int32_t queueId, std::int32_t mode,
                                   std::int32_t reserved);
    std::int32_t libClosePipeClient(std::int32_t queueId);
    // Opens a HID device by devicePath, or the first with vendorId/productId when the
    // path is empty; devicePath then holds the opened device's path. reportId, reportLength
    // and dataOnly: see HidDevice. 0 when opened.
    std::int32_t libInitHidDevice(std::int32_t queueId, std::int32_t reserved, std::uint8_t reportId,
                                  std::int32_t reportLength, std::int32_t dataOnly, std::int32_t vendorId,
                                  std::int32_t productId, std::string& devicePath);
    std::int32_t libCloseHidDevice(std::int32_t queueId);

    // ---- CRC -----------------------------------------------------------------
    // CRC of codes[first..last] (low bytes, both indexes included) in the parametrised model.
    static std::int32_t libCalcCRC(std::int16_t width, std::int32_t poly, std::int32_t init, std::int32_t xorOut,
                            std::int16_t reflectIn, std::int16_t reflectOut, const std::int16_t* codes,
                            std::int32_t first, std::int32_t last);

    // ---- Additions of this platform ---------------------------------------------------
    // FTDI entries in the order the taps number them; an FtdiStatus.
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
