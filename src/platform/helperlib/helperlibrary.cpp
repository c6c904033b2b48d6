#include "helperlibrary.h"

#include "ftditap.h"
#include "hiddevice.h"
#include "libresult.h"
#include "pipeclient.h"
#include "serialport.h"

#include <system_error>

HelperLibrary& HelperLibrary::instance()
{
    static HelperLibrary library;
    return library;
}

HelperLibrary::HelperLibrary() : m_ftdi(makeLibFtdiBackend()) {}

HelperLibrary::~HelperLibrary() { closeAll(); }

void HelperLibrary::setFtdiBackend(std::unique_ptr<FtdiBackend> backend)
{
    std::lock_guard lock(m_mutex);
    m_ftdi = backend ? std::move(backend) : makeLibFtdiBackend();
}

FtdiBackend& HelperLibrary::ftdiBackend()
{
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

LibDevice* HelperLibrary::deviceForQueue(int queueId)
{
    if (queueId <= 0)
        return nullptr;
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

std::int32_t HelperLibrary::openPort(std::int32_t port, const SerialLineSettings& settings)
{
    if (port < 0 || port >= kPortCount)
        return SIO_BADPORT;
    std::lock_guard lock(m_mutex);
    if (m_ports[static_cast<std::size_t>(port)])
        return SIO_ALREADYOPEN;
    const QString path = m_comPorts.devicePath(port + 1);
    if (path.isEmpty())
        return SIO_BADPORT;
    return SerialPort::open(path.toStdString(), settings, m_rx, m_clock, m_ports[static_cast<std::size_t>(port)]);
}

std::int32_t HelperLibrary::closePort(std::int32_t port)
{
    if (port < 0 || port >= kPortCount)
        return SIO_BADPORT;
    std::lock_guard lock(m_mutex);
    auto& p = m_ports[static_cast<std::size_t>(port)];
    if (!p)
        return SIO_BADPORT;
    p.reset();
    return LIB_OK;
}

SerialPort* HelperLibrary::port(std::int32_t port)
{
    if (port < 0 || port >= kPortCount)
        return nullptr;
    std::lock_guard lock(m_mutex);
    return m_ports[static_cast<std::size_t>(port)].get();
}

std::int32_t HelperLibrary::startQueueing(std::int32_t port, std::int32_t queueId, std::int32_t flags,
                                          std::int32_t waitMs)
{
    if (port < 0 || port >= kPortCount)
        return SIO_BADPORT;
    std::lock_guard lock(m_mutex);
    auto& p = m_ports[static_cast<std::size_t>(port)];
    if (!p)
        return SIO_BADPORT;
    if (LibDevice* other = deviceForQueue(queueId); other && other != p.get())
        return SIO_ALREADYOPEN;
    return p->startQueueing(queueId, flags, waitMs);
}

std::int32_t HelperLibrary::transmit(std::int32_t port, const std::int16_t* codes, std::int32_t count,
                                     std::int32_t queueId)
{
    if (!codes || count < 1 || count > kRxRecordMaxData)
        return LIB_RANGE;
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

std::int32_t HelperLibrary::transmitPending(std::int32_t queueId)
{
    std::lock_guard lock(m_mutex);
    LibDevice* device = deviceForQueue(queueId);
    return device ? static_cast<std::int32_t>(device->transmitPending()) : 0;
}

std::int32_t HelperLibrary::openFtdiTap(std::int32_t tapNumber, std::int32_t queueId, std::int32_t baud,
                                        std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits)
{
    if (queueId <= 0 || queueId > 32767)
        return LIB_RANGE;
    std::lock_guard lock(m_mutex);
    if (deviceForQueue(queueId))
        return TAP_BUSY;
    std::unique_ptr<FtdiPort> ftdiPort;
    const FtdiLineSettings settings{baud, parity, stopBits, dataBits};
    const std::int32_t r = m_ftdi->open(tapNumber, settings, ftdiPort);
    if (r != TAP_OK)
        return r;
    try {
        m_taps[queueId] = std::make_unique<FtdiTap>(std::move(ftdiPort), queueId, m_rx, m_clock);
    } catch (const std::system_error&) {
        m_taps.erase(queueId);
        return LIB_NOTHREAD;
    }
    return TAP_OK;
}

std::int32_t HelperLibrary::closeFtdiTap(std::int32_t queueId)
{
    std::lock_guard lock(m_mutex);
    return m_taps.erase(queueId) ? LIB_OK : SIO_BADPORT;
}

std::int32_t HelperLibrary::openPipe(const std::string& pipeName, std::int32_t queueId, std::int32_t mode)
{
    std::lock_guard lock(m_mutex);
    if (deviceForQueue(queueId))
        return SIO_ALREADYOPEN;
    std::unique_ptr<PipeClient> client;
    const std::int32_t r = PipeClient::connect(pipeName, queueId, mode, m_rx, m_clock, client);
    if (r == LIB_OK)
        m_pipes[queueId] = std::move(client);
    return r;
}

std::int32_t HelperLibrary::closePipe(std::int32_t queueId)
{
    std::lock_guard lock(m_mutex);
    return m_pipes.erase(queueId) ? LIB_OK : SIO_BADPORT;
}

std::int32_t HelperLibrary::openHid(std::int32_t queueId, std::uint8_t reportId, std::int32_t reportLength,
                                    bool dataOnly, std::int32_t vendorId, std::int32_t productId,
                                    std::string& devicePath)
{
    std::lock_guard lock(m_mutex);
    if (deviceForQueue(queueId))
        return SIO_ALREADYOPEN;
    HidDevice::Options options;
    options.reportId = reportId;
    options.reportLength = reportLength > 0 && reportLength <= 255 ? reportLength : 0;
    options.dataOnly = dataOnly;
    std::unique_ptr<HidDevice> device;
    const std::int32_t r = HidDevice::open(queueId, options, vendorId, productId, devicePath, m_rx, m_clock, device);
    if (r == LIB_OK)
        m_hids[queueId] = std::move(device);
    return r;
}

std::int32_t HelperLibrary::closeHid(std::int32_t queueId)
{
    std::lock_guard lock(m_mutex);
    return m_hids.erase(queueId) ? LIB_OK : SIO_BADPORT;
}
