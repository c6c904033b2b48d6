/*
 * Maps the handle-based tap calls onto libftdi contexts. FT_OpenEx creates a context and numbers
 * it, and the other calls look the handle up first and answer FT_INVALID_HANDLE for one that is
 * unknown or already closed. Received bytes pass through fill() into a queue per device:
 * FT_GetQueueStatus counts that queue without emptying it, and FT_Read takes bytes out of it.
 */
#include "fwloader/libftditapdriver.h"

#include <ftdi.h>

#include <chrono>

namespace {
constexpr int kReadChunk = 4096;
constexpr int kUsbReadTimeoutMs = 2;
} // namespace

LibFtdiTapDriver::LibFtdiTapDriver() = default;

LibFtdiTapDriver::~LibFtdiTapDriver()
{
    // FT_Close erases the entry it closes, so taking begin() anew each time ends the loop; an
    // iterator kept across the call would be invalid.
    while (!m_devices.empty())
        FT_Close(m_devices.begin()->first);
}

LibFtdiTapDriver::Device* LibFtdiTapDriver::find(FT_HANDLE handle)
{
    auto it = m_devices.find(handle);
    return it == m_devices.end() ? nullptr : it->second.get();
}

FT_STATUS LibFtdiTapDriver::FT_OpenEx(const std::string& description, std::uint32_t flags, FT_HANDLE& handle)
{
    // Stays 0, the value for no device, on every failing path.
    handle = 0;
    if (flags != FT_OPEN_BY_DESCRIPTION)
        return FT_INVALID_PARAMETER;
    ftdi_context* context = ftdi_new();
    if (!context)
        return FT_DEVICE_NOT_FOUND; // no USB access at all
    const int rc = ftdi_usb_open_desc(context, kVendorId, kProductId, description.c_str(), nullptr);
    if (rc < 0) {
        // No Device holds the context yet, so it has to be freed here.
        ftdi_free(context);
        // -3: no device with that description; the others: found but not usable.
        return rc == -3 ? FT_DEVICE_NOT_FOUND : FT_DEVICE_NOT_OPENED;
    }
    context->usb_read_timeout = kUsbReadTimeoutMs;
    auto device = std::make_unique<Device>();
    device->context = context;
    // Handles count up from 1, so a closed one does not come to name the next device opened.
    handle = m_nextHandle++;
    m_devices[handle] = std::move(device);
    return FT_OK;
}

FT_STATUS LibFtdiTapDriver::FT_ResetDevice(FT_HANDLE handle)
{
    Device* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    // Bytes from before the reset would otherwise be taken for the next reply.
    d->received.clear();
    return ftdi_usb_reset(d->context) == 0 ? FT_OK : FT_IO_ERROR;
}

FT_STATUS LibFtdiTapDriver::FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds)
{
    Device* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    return ftdi_set_latency_timer(d->context, milliseconds) == 0 ? FT_OK : FT_IO_ERROR;
}

FT_STATUS LibFtdiTapDriver::FT_Purge(FT_HANDLE handle, std::uint32_t mask)
{
    Device* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    int rc = 0;
    // A mask with neither bit set flushes nothing and returns FT_OK.
    if ((mask & FT_PURGE_RX) && (mask & FT_PURGE_TX))
        rc = ftdi_tcioflush(d->context);
    else if (mask & FT_PURGE_RX)
        rc = ftdi_tciflush(d->context);
    else if (mask & FT_PURGE_TX)
        rc = ftdi_tcoflush(d->context);
    // The queue here is part of the receive side, so it is emptied even when the chip's own flush
    // failed.
    if (mask & FT_PURGE_RX)
        d->received.clear();
    return rc == 0 ? FT_OK : FT_IO_ERROR;
}

FT_STATUS LibFtdiTapDriver::FT_Write(FT_HANDLE handle, const std::uint8_t* data, std::uint32_t length,
                                     std::uint32_t& written)
{
    written = 0;
    Device* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    const int rc = ftdi_write_data(d->context, data, static_cast<int>(length));
    if (rc < 0)
        return FT_IO_ERROR;
    // A short write is still FT_OK, so callers compare this with the length they asked for.
    written = static_cast<std::uint32_t>(rc);
    return FT_OK;
}

bool LibFtdiTapDriver::fill(Device& device)
{
    unsigned char chunk[kReadChunk];
    const int rc = ftdi_read_data(device.context, chunk, kReadChunk);
    if (rc < 0)
        return false;
    // A read that brought no bytes appends nothing and still counts as success.
    device.received.insert(device.received.end(), chunk, chunk + rc);
    return true;
}

FT_STATUS LibFtdiTapDriver::FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t& got)
{
    got = 0;
    Device* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    // When the deadline passes first, the call still returns FT_OK with what there is: asked for 4
    // bytes with 3 queued, got is 3.
    while (d->received.size() < length && std::chrono::steady_clock::now() < deadline)
        if (!fill(*d))
            return FT_IO_ERROR;
    while (got < length && !d->received.empty()) {
        buffer[got++] = d->received.front();
        d->received.pop_front();
    }
    return FT_OK;
}

FT_STATUS LibFtdiTapDriver::FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& count)
{
    count = 0;
    Device* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    if (!fill(*d))
        return FT_IO_ERROR;
    count = static_cast<std::uint32_t>(d->received.size());
    return FT_OK;
}

FT_STATUS LibFtdiTapDriver::FT_Close(FT_HANDLE handle)
{
    auto it = m_devices.find(handle);
    if (it == m_devices.end())
        return FT_INVALID_HANDLE;
    // Device holds the context as a plain pointer, so erasing the entry alone would leave it open
    // and allocated.
    ftdi_usb_close(it->second->context);
    ftdi_free(it->second->context);
    m_devices.erase(it);
    return FT_OK;
}
