/*
 * Opens a HID device through hidapi and runs two threads on its one handle: the reader turns input
 * reports into receive records, the writer sends queued pieces as output reports. A device is
 * handed out by open only once both threads run. Either thread marks the device failed on an I/O
 * error, and close joins both before the handle goes away.
 */
#include "hiddevice.h"

#include "libresult.h"
#include "syserror.h"

#include <hidapi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// hid_init is not thread-safe and must run once.
bool hidReady()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = hid_init() == 0; });
    return ok;
}

constexpr int kReadTimeoutMs = 50;

} // namespace

HidDevice::HidDevice(hid_device_* handle, int queueId, const Options& options, RxQueue& rx,
                     const HiresClock& clock)
    : LibDevice(rx, clock), m_handle(handle), m_options(options)
{
    setQueueId(queueId);
}

// Must close here: the threads use m_handle and writePiece, which are gone by the time the base
// destructor runs.
HidDevice::~HidDevice() { close(); }

std::int32_t HidDevice::open(int queueId, const Options& options, int vendorId, int productId,
                             std::string& devicePath, RxQueue& rx, const HiresClock& clock,
                             std::unique_ptr<HidDevice>& device)
{
    if (queueId <= 0 || queueId > 32767)
        return LIB_RANGE;
    if (!hidReady())
        return SIO_NOHARDWARE;
    std::string path = devicePath;
    if (path.empty()) {
        if (vendorId == 0)
            return LIB_RANGE;
        hid_device_info* list = hid_enumerate(static_cast<unsigned short>(vendorId), static_cast<unsigned short>(productId));
        if (list && list->path)
            path = list->path;
        hid_free_enumeration(list);
        if (path.empty())
            return SIO_NOHARDWARE;
    }
    // hidapi may fail without setting errno, so a leftover value must not be taken for the cause;
    // 0 counts as no hardware.
    errno = 0;
    hid_device* handle = hid_open_path(path.c_str());
    if (!handle)
        return errno == ENOENT || errno == 0 ? SIO_NOHARDWARE : systemErrorResult(errno);
    std::unique_ptr<HidDevice> d(new HidDevice(handle, queueId, options, rx, clock));
    // If the second thread cannot start, d is destroyed on return, which stops and joins the first
    // and closes the handle.
    try {
        d->addThread(std::thread([p = d.get()] { p->readerLoop(); }));
        // Pieces stay apart because writePiece starts a new report at the beginning of each one.
        d->startWriter(false);
    } catch (const std::system_error&) {
        return LIB_NOTHREAD;
    }
    devicePath = path;
    device = std::move(d);
    return LIB_OK;
}

void HidDevice::close()
{
    if (!m_handle)
        return;
    stopThreads();
    hid_close(m_handle);
    m_handle = nullptr;
}

void HidDevice::readerLoop()
{
    std::uint8_t report[kRxRecordMaxData];
    while (!stopping()) {
        // The device's own buffer holds the reports meanwhile, as far as it can.
        if (holdWhileQueueFull(kReadTimeoutMs))
            continue;
        // The read does not watch the stop descriptor, so its timeout bounds how long stopThreads
        // waits for this thread.
        const int n = hid_read_timeout(m_handle, report, sizeof report, kReadTimeoutMs);
        if (n == 0)
            continue;
        if (n < 0) {
            if (stopping())
                break;
            // Stored before the failed flag is raised, so that transmit finds the error once it
            // sees the flag.
            m_failedErrno.store(EIO);
            reportFailure();
            break;
        }
        // With an ID in front, a 9-byte report is stored as the 8 bytes after it.
        const bool skipId = m_options.dataOnly && m_options.reportId != 0 && n > 0;
        pushRecord(0, report + (skipId ? 1 : 0), static_cast<std::size_t>(n - (skipId ? 1 : 0)));
    }
}

bool HidDevice::writePiece(const std::uint8_t* data, std::size_t count)
{
    const bool idIncluded = m_options.reportId == 0xFF;
    const std::size_t length = m_options.reportLength > 0 ? static_cast<std::size_t>(m_options.reportLength) : count;
    const std::size_t head = idIncluded ? 0 : 1;
    std::vector<std::uint8_t> report;
    std::size_t done = 0;
    // With reportId 2, reportLength 8 and 20 bytes, three 9-byte reports go out, carrying 8, 8 and
    // 4 bytes, the last padded with 4 zeros. With reportLength 0 the whole piece is one report.
    do {
        const std::size_t take = std::min(length, count - done);
        report.assign(head + (m_options.reportLength > 0 ? length : take), 0);
        if (!idIncluded)
            report[0] = m_options.reportId;
        std::memcpy(report.data() + head, data + done, take);
        done += take;
        if (hid_write(m_handle, report.data(), report.size()) < 0) {
            m_failedErrno.store(EIO);
            return false;
        }
    } while (done < count && !stopping());
    return true;
}
