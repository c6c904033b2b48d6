/*
 * Routes calls that carry a port index or a queue number to serial ports, pipes, HID devices and
 * FTDI taps. Serial ports sit in slots by port index, the other devices in maps by queue number;
 * deviceForQueue() searches them all, and the init calls use it to keep one device per queue
 * number. Devices are opened with the shared receive queue and clock, and libRXQueueRead() fetches
 * the records. A serial port is opened with SioResetExt() before libInitQueueing() can give it a
 * queue, while the other kinds get their number as they are opened.
 */
#include "helperlibrary.h"

#include "core/checksum.h"

#include "ftditap.h"
#include "hiddevice.h"
#include "libresult.h"
#include "pipeclient.h"
#include "serialport.h"
#include "syserror.h"

#include <sys/ioctl.h>

#include <cstring>
#include <system_error>

namespace {
// The upper limit is the largest value a 16-bit queue number can hold, so the casts after this
// check lose nothing. 0 passes here, although deviceForQueue() finds no device for it.
bool validQueue(std::int32_t queueId) { return queueId >= 0 && queueId <= 32767; }
} // namespace

HelperLibrary& HelperLibrary::instance()
{
    // Built at the first call; the language makes that happen once even when several threads
    // arrive together.
    static HelperLibrary library;
    return library;
}

HelperLibrary::HelperLibrary(std::size_t rxQueueWords) : m_rx(rxQueueWords), m_ftdi(makeLibFtdiBackend()) {}

// Closes the devices in the destructor body, while the receive queue and the clock they were given
// still exist.
HelperLibrary::~HelperLibrary() { closeAll(); }

void HelperLibrary::setFtdiBackend(std::unique_ptr<FtdiBackend> backend)
{
    std::lock_guard lock(m_mutex);
    // A null argument brings back the libftdi backend, so m_ftdi is not left empty; ftdiBackend()
    // and libInitFTDIMonitor() use it without a check. Taps that are already open are not touched.
    m_ftdi = backend ? std::move(backend) : makeLibFtdiBackend();
}

FtdiBackend& HelperLibrary::ftdiBackend()
{
    // The lock covers only the lookup. The reference is good until setFtdiBackend() replaces the
    // backend.
    std::lock_guard lock(m_mutex);
    return *m_ftdi;
}

void HelperLibrary::closeAll()
{
    std::lock_guard lock(m_mutex);
    for (auto& p : m_ports)
        p.reset();
    m_pipes.clear();
    m_hids.clear();
    m_taps.clear();
}

// The caller must hold m_mutex, since the slots and maps are read here without locking. Numbers of
// 0 and below match nothing.
LibDevice* HelperLibrary::deviceForQueue(int queueId)
{
    if (queueId <= 0)
        return nullptr;
    // Ports are stored by index, so their queue number has to be compared one by one; the maps
    // below have it as their key.
    for (auto& p : m_ports)
        if (p && p->queueId() == queueId)
            return p.get();
    if (auto it = m_pipes.find(queueId); it != m_pipes.end())
        return it->second.get();
    if (auto it = m_hids.find(queueId); it != m_hids.end())
        return it->second.get();
    if (auto it = m_taps.find(queueId); it != m_taps.end())
        return it->second.get();
    return nullptr;
}

SerialPort* HelperLibrary::port(std::int32_t port)
{
    // An index out of range and a slot with no open port both give null, which most callers turn
    // into SIO_BADPORT.
    if (port < 0 || port >= kPortCount)
        return nullptr;
    std::lock_guard lock(m_mutex);
    return m_ports[static_cast<std::size_t>(port)].get();
}

// ---- Version and clock ----------------------------------------------------------------

std::int32_t HelperLibrary::libInitHiresTime(std::int32_t)
{
    m_clock.restart();
    return 0;
}

std::int32_t HelperLibrary::libGetHiresTime(LibSystemTime* time)
{
    if (!time)
        return 0;
    *time = m_clock.now();
    return 1;
}

std::int32_t HelperLibrary::SioSystemError(char* buffer, std::int32_t size) const
{
    // The error is fetched first and returned even when there is no buffer for the text.
    const int err = lastSystemError();
    if (buffer && size > 0) {
        char text[256];
        // This form of strerror_r may return a fixed text and leave the array unused, so the
        // returned pointer is what gets copied.
        const char* message = ::strerror_r(err, text, sizeof text);
        // strncpy() sets no terminator when the text fills the space, hence the line after it:
        // with size 10, up to 9 characters are kept and the zero goes to index 9.
        std::strncpy(buffer, message, static_cast<std::size_t>(size - 1));
        buffer[size - 1] = '\0';
    }
    return err;
}

// ---- Receive queue -----------------------------------------------------------------------

std::int32_t HelperLibrary::libRXQueueRead(std::int16_t* record) { return record ? m_rx.read(record) : LIB_RANGE; }

std::int32_t HelperLibrary::libRXQueueStatus() const { return m_rx.status(); }

// The value is the queue's count of data words, in spite of the name.
std::int32_t HelperLibrary::libRXQueueBytes() const { return static_cast<std::int32_t>(m_rx.dataWords()); }

std::int32_t HelperLibrary::libRXQueueErase()
{
    m_rx.erase();
    return 0;
}

std::int32_t HelperLibrary::libRXQueueEraseSource(std::int32_t queueId)
{
    // Checked before the cast, which would turn 70000 into 4464 and erase the records of another
    // source.
    if (!validQueue(queueId))
        return LIB_RANGE;
    m_rx.eraseSource(static_cast<std::int16_t>(queueId));
    return 0;
}

std::int32_t HelperLibrary::libRXQueueWriteBytes(const std::uint8_t* bytes, std::int32_t count, std::int32_t queueId)
{
    // An empty record is refused here, whereas libRXQueueWriteWordsAndTime() accepts a count of 0.
    if (!bytes || count < 1 || count > kRxRecordMaxData || !validQueue(queueId))
        return LIB_RANGE;
    // The record gets the library clock's present time. The result is 1 when the queue took it and
    // 0 when it did not; bad arguments give LIB_RANGE instead.
    return m_rx.pushBytes(static_cast<std::int16_t>(queueId), m_clock.now(), 0, bytes, static_cast<std::size_t>(count))
               ? 1
               : 0;
}

std::int32_t HelperLibrary::libRXQueueWriteWordsAndTime(const std::int16_t* words, std::int32_t count,
                                                       std::int32_t queueId)
{
    // count covers only the data behind the eight leading words, so the caller's array must hold
    // count + 8 words.
    if (!words || count < 0 || count > kRxRecordMaxData || !validQueue(queueId))
        return LIB_RANGE;
    LibSystemTime t;
    // Words 0 to 6 are the time stamp, word 7 is passed on by itself and the data starts at word
    // 8. With a count of 3 the data is words 8 to 10.
    t.year = words[0];
    t.month = words[1];
    t.day = words[2];
    t.hour = words[3];
    t.minute = words[4];
    t.second = words[5];
    t.milliseconds = words[6];
    return m_rx.pushWords(static_cast<std::int16_t>(queueId), t, static_cast<std::uint16_t>(words[7]), words + 8,
                          static_cast<std::size_t>(count))
               ? 1
               : 0;
}

// ---- Transmit queues ---------------------------------------------------------------------

std::int32_t HelperLibrary::libTXQueueWrite(std::int32_t port, const std::int16_t* codes, std::int32_t count,
                                            std::int32_t queueId)
{
    if (!codes || count < 1 || count > kRxRecordMaxData)
        return LIB_RANGE;
    // Held until transmit() returns, so the device cannot be closed by another thread during the
    // call.
    std::lock_guard lock(m_mutex);
    LibDevice* device = deviceForQueue(queueId);
    if (!device)
        return SIO_BADPORT;
    // A port index names the serial port that must own this queue; -1 takes the
    // queue's own device.
    if (port >= 0 && (port >= kPortCount || m_ports[static_cast<std::size_t>(port)].get() != device))
        return SIO_BADPORT;
    return device->transmit(codes, count);
}

std::int32_t HelperLibrary::libTXQueueStatus(std::int32_t queueId)
{
    std::lock_guard lock(m_mutex);
    LibDevice* device = deviceForQueue(queueId);
    // An unknown queue reports 0, the same as a device with nothing pending; libTXQueueRoom()
    // reports SIO_BADPORT for it.
    return device ? static_cast<std::int32_t>(device->transmitPending()) : 0;
}

std::int32_t HelperLibrary::libTXQueueRoom(std::int32_t queueId)
{
    std::lock_guard lock(m_mutex);
    LibDevice* device = deviceForQueue(queueId);
    return device ? device->transmitRoom() : SIO_BADPORT;
}

std::int32_t HelperLibrary::libPortTXBytes(std::int32_t portIndex)
{
    SerialPort* p = port(portIndex);
    if (!p)
        return 0;
    const std::int32_t n = p->driverTransmitBytes();
    // A closed port and a driver error both read as 0, so the caller gets a count and not an error
    // code.
    return n < 0 ? 0 : n;
}

// ---- Serial ports --------------------------------------------------------------------------

std::int32_t HelperLibrary::SioResetExt(std::int32_t portIndex, std::int32_t, std::int32_t, std::int32_t baud,
                                        std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                                        std::int32_t parityErrorChar, std::int32_t flowControl)
{
    // The character is checked before the cast to 8 bits, which would turn 256 into 0.
    if (parityErrorChar < 0 || parityErrorChar > 255)
        return LIB_RANGE;
    SerialLineSettings s;
    s.baud = baud;
    // A baud of 0 also clears lineFormat, which goes to the port along with the other settings.
    s.lineFormat = baud != 0;
    s.parity = parity;
    s.stopBits = stopBits;
    s.dataBits = dataBits;
    s.parityErrorChar = static_cast<std::uint8_t>(parityErrorChar);
    s.flowControl = flowControl;
    if (portIndex < 0 || portIndex >= kPortCount)
        return SIO_BADPORT;
    std::lock_guard lock(m_mutex);
    // An open port is refused and not reopened; SioDone() has to free the slot first.
    if (m_ports[static_cast<std::size_t>(portIndex)])
        return SIO_ALREADYOPEN;
    // Port indexes start at 0 and COM numbers at 1: index 0 is COM1, by default /dev/ttyS0. An
    // empty path means that the number has no device.
    const QString path = m_comPorts.devicePath(portIndex + 1);
    if (path.isEmpty())
        return SIO_BADPORT;
    // The slot itself is handed over for the opened port, so there is no separate step to store
    // it.
    return SerialPort::open(path.toStdString(), s, m_rx, m_clock, m_ports[static_cast<std::size_t>(portIndex)]);
}

std::int32_t HelperLibrary::SioParmsExt(std::int32_t portIndex, std::int32_t parity, std::int32_t stopBits,
                                        std::int32_t dataBits, std::int32_t parityErrorChar, std::int32_t flowControl)
{
    SerialPort* p = port(portIndex);
    // The port is checked before the character, the other way round from SioResetExt(), so with
    // both wrong the result here is SIO_BADPORT.
    if (!p)
        return SIO_BADPORT;
    if (parityErrorChar < 0 || parityErrorChar > 255)
        return LIB_RANGE;
    return p->setLineFormat(parity, stopBits, dataBits, static_cast<std::uint8_t>(parityErrorChar), flowControl);
}

std::int32_t HelperLibrary::SioBaud(std::int32_t portIndex, std::int32_t baud)
{
    SerialPort* p = port(portIndex);
    return p ? p->setBaud(baud) : SIO_BADPORT;
}

std::int32_t HelperLibrary::SioDone(std::int32_t portIndex)
{
    if (portIndex < 0 || portIndex >= kPortCount)
        return SIO_BADPORT;
    std::lock_guard lock(m_mutex);
    auto& p = m_ports[static_cast<std::size_t>(portIndex)];
    // Closing a port that is not open is an error, so a second SioDone() returns SIO_BADPORT.
    if (!p)
        return SIO_BADPORT;
    // Destroying the port empties the slot, and SioResetExt() can use it again.
    p.reset();
    return LIB_OK;
}

std::int32_t HelperLibrary::SioRxQue(std::int32_t portIndex)
{
    SerialPort* p = port(portIndex);
    return p ? p->directAvailable() : SIO_BADPORT;
}

std::int32_t HelperLibrary::SioGets(std::int32_t portIndex, char* buffer, std::int32_t count)
{
    SerialPort* p = port(portIndex);
    if (!p)
        return SIO_BADPORT;
    if (!buffer)
        return LIB_RANGE;
    return p->directRead(buffer, count);
}

// bit is one of the system's TIOCM modem line masks; the four input calls below differ only in the
// mask they pass.
std::int32_t HelperLibrary::inputLine(std::int32_t portIndex, int bit)
{
    SerialPort* p = port(portIndex);
    return p ? p->inputLine(bit) : SIO_BADPORT;
}

std::int32_t HelperLibrary::outputLine(std::int32_t portIndex, int bit, std::int32_t command)
{
    SerialPort* p = port(portIndex);
    if (!p)
        return SIO_BADPORT;
    // The command is a character code, 'S' to set and 'C' to clear. Other values, the lower-case
    // letters included, are refused before the line is touched.
    if (command != 'S' && command != 'C')
        return LIB_RANGE;
    return p->setOutputLine(bit, command == 'S');
}

std::int32_t HelperLibrary::SioCTS(std::int32_t portIndex) { return inputLine(portIndex, TIOCM_CTS); }
std::int32_t HelperLibrary::SioDSR(std::int32_t portIndex) { return inputLine(portIndex, TIOCM_DSR); }
std::int32_t HelperLibrary::SioDCD(std::int32_t portIndex) { return inputLine(portIndex, TIOCM_CAR); }
std::int32_t HelperLibrary::SioRI(std::int32_t portIndex) { return inputLine(portIndex, TIOCM_RNG); }

std::int32_t HelperLibrary::SioRTS(std::int32_t portIndex, std::int32_t command)
{
    return outputLine(portIndex, TIOCM_RTS, command);
}

std::int32_t HelperLibrary::SioDTR(std::int32_t portIndex, std::int32_t command)
{
    return outputLine(portIndex, TIOCM_DTR, command);
}

std::int32_t HelperLibrary::SioBrkSig(std::int32_t portIndex, std::int32_t command)
{
    SerialPort* p = port(portIndex);
    if (!p)
        return SIO_BADPORT;
    // The letters differ from those for RTS and DTR: 'A' starts the break and 'C' ends it, while
    // 'S' is refused.
    if (command != 'A' && command != 'C')
        return LIB_RANGE;
    return p->setBreak(command == 'A');
}

std::int32_t HelperLibrary::libInitQueueing(std::int32_t portIndex, std::int32_t queueId, std::int32_t flags,
                                            std::int32_t, std::int32_t waitMs)
{
    if (portIndex < 0 || portIndex >= kPortCount)
        return SIO_BADPORT;
    std::lock_guard lock(m_mutex);
    auto& p = m_ports[static_cast<std::size_t>(portIndex)];
    if (!p)
        return SIO_BADPORT;
    // Finding this same port is no conflict, so a port can start queueing again under the number
    // it already has. Only a different device on that number blocks it.
    if (LibDevice* other = deviceForQueue(queueId); other && other != p.get())
        return SIO_ALREADYOPEN;
    return p->startQueueing(queueId, flags, waitMs);
}

// ---- Taps -----------------------------------------------------------------------------------

std::int32_t HelperLibrary::libInitFTDIMonitor(std::int32_t tapNumber, std::int32_t queueId, std::int32_t,
                                               std::int32_t baud, std::int32_t parity, std::int32_t stopBits,
                                               std::int32_t dataBits, std::int32_t)
{
    // 0 is refused here, unlike in validQueue(), because deviceForQueue() would not find a tap
    // stored under it.
    if (queueId <= 0 || queueId > 32767)
        return LIB_RANGE;
    std::lock_guard lock(m_mutex);
    if (deviceForQueue(queueId))
        return TAP_BUSY;
    std::unique_ptr<FtdiPort> ftdiPort;
    // Filled by position, so the order must follow the members of FtdiLineSettings, where stopBits
    // comes before dataBits.
    const FtdiLineSettings settings{baud, parity, stopBits, dataBits};
    // m_ftdi is used directly because the lock that ftdiBackend() takes is already held.
    const std::int32_t r = m_ftdi->open(tapNumber, settings, ftdiPort);
    if (r != TAP_OK)
        return r;
    try {
        m_taps[queueId] = std::make_unique<FtdiTap>(std::move(ftdiPort), queueId, m_rx, m_clock);
    } catch (const std::system_error&) {
        // The tap starts its reader thread while it is built, and std::thread throws system_error
        // when it cannot. The erase makes sure that no empty entry stays under this number; the
        // opened port is released with the unfinished tap.
        m_taps.erase(queueId);
        return LIB_NOTHREAD;
    }
    return TAP_OK;
}

std::int32_t HelperLibrary::libCloseFTDIMonitor(std::int32_t queueId)
{
    std::lock_guard lock(m_mutex);
    // Erasing destroys the tap, whose destructor stops the reader and then releases the port.
    // erase() returns 0 for an unknown number, which becomes SIO_BADPORT.
    return m_taps.erase(queueId) ? LIB_OK : SIO_BADPORT;
}

// Reports that no such tap was found, whatever the arguments; the matching close call succeeds
// without doing anything.
std::int32_t HelperLibrary::libInitProMonitor(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                              std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                              std::int32_t)
{
    return TAP_NOTFOUND;
}

std::int32_t HelperLibrary::libCloseProMonitor(std::int32_t) { return LIB_OK; }

// ---- Pipes and HID ----------------------------------------------------------------------------

std::int32_t HelperLibrary::libInitPipeClient(const std::string& pipePath, std::int32_t queueId, std::int32_t mode,
                                              std::int32_t)
{
    std::lock_guard lock(m_mutex);
    if (deviceForQueue(queueId))
        return SIO_ALREADYOPEN;
    std::unique_ptr<PipeClient> client;
    const std::int32_t r = PipeClient::connect(pipePath, queueId, mode, m_rx, m_clock, client);
    // Stored only after a successful connect, so a failed one leaves the queue number free for
    // another try.
    if (r == LIB_OK)
        m_pipes[queueId] = std::move(client);
    return r;
}

std::int32_t HelperLibrary::libClosePipeClient(std::int32_t queueId)
{
    std::lock_guard lock(m_mutex);
    return m_pipes.erase(queueId) ? LIB_OK : SIO_BADPORT;
}

std::int32_t HelperLibrary::libInitHidDevice(std::int32_t queueId, std::int32_t, std::uint8_t reportId,
                                             std::int32_t reportLength, std::int32_t dataOnly, std::int32_t vendorId,
                                             std::int32_t productId, std::string& devicePath)
{
    std::lock_guard lock(m_mutex);
    if (deviceForQueue(queueId))
        return SIO_ALREADYOPEN;
    HidDevice::Options options;
    options.reportId = reportId;
    // A length outside 1 to 255 is passed on as 0: 64 stays 64, while 300 and -1 both become 0.
    options.reportLength = reportLength > 0 && reportLength <= 255 ? reportLength : 0;
    options.dataOnly = dataOnly != 0;
    std::unique_ptr<HidDevice> device;
    const std::int32_t r = HidDevice::open(queueId, options, vendorId, productId, devicePath, m_rx, m_clock, device);
    // As with pipes, the map gets an entry only when the open succeeded.
    if (r == LIB_OK)
        m_hids[queueId] = std::move(device);
    return r;
}

std::int32_t HelperLibrary::libCloseHidDevice(std::int32_t queueId)
{
    std::lock_guard lock(m_mutex);
    return m_hids.erase(queueId) ? LIB_OK : SIO_BADPORT;
}

// ---- CRC --------------------------------------------------------------------------------------

std::int32_t HelperLibrary::libCalcCRC(std::int16_t width, std::int32_t poly, std::int32_t init, std::int32_t xorOut,
                                       std::int16_t reflectIn, std::int16_t reflectOut, const std::int16_t* codes,
                                       std::int32_t first, std::int32_t last)
{
    // The casts keep the bit pattern, so a 32-bit value that arrives as -1 is used as 0xFFFFFFFF.
    // For the two reflect arguments, each value other than 0 means yes.
    return calcCRC(width, static_cast<std::uint32_t>(poly), static_cast<std::uint32_t>(init),
                   static_cast<std::uint32_t>(xorOut), reflectIn != 0, reflectOut != 0, codes, first, last);
}
