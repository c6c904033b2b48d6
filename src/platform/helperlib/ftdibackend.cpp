/*
 * Lists FTDI interfaces and opens one of them through libftdi. list() and open() both make a fresh
 * context and a DeviceList scan, so an index means a position in the scan order. When open()
 * succeeds, the context passes to a LibFtdiPort, which closes and frees it; otherwise the context
 * is freed before the call returns.
 */
#include "ftdibackend.h"

#include "libresult.h"

#include <ftdi.h>
#include <libusb.h>

#include <mutex>

namespace {

// Read timeout of a bulk read: how long a tap's reader waits before it looks at its
// stop request again.
constexpr int kReadTimeoutMs = 50;
// The chip sends what it has at least this often (ms); it bounds time-stamp delay.
constexpr unsigned char kLatencyMs = 2;

// The device pointer is borrowed from the libftdi list, so an entry must not be used after its
// DeviceList is gone.
struct Entry {
    libusb_device* device;
    FtdiDeviceInfo info;
};

// Lists (device, interface) entries; the device list stays alive while `list` lives.
class DeviceList {
public:
    explicit DeviceList(ftdi_context* ctx) : m_ctx(ctx) {}
    ~DeviceList() { ftdi_list_free(&m_list); }

    int scan()
    {
        // With vendor and product both 0, libftdi looks for its own default FTDI ids.
        const int n = ftdi_usb_find_all(m_ctx, &m_list, 0, 0);
        if (n < 0)
            return n;
        for (ftdi_device_list* d = m_list; d; d = d->next) {
            char description[128] = {};
            char serial[128] = {};
            if (ftdi_usb_get_strings(m_ctx, d->dev, nullptr, 0, description, sizeof description, serial,
                                     sizeof serial) < 0) {
                // A device whose texts cannot be read is still listed, with blank ones, and so
                // keeps its place in the index order.
                description[0] = '\0';
                serial[0] = '\0';
            }
            // One interface is assumed when the configuration cannot be read.
            int interfaces = 1;
            libusb_config_descriptor* config = nullptr;
            if (libusb_get_active_config_descriptor(d->dev, &config) == 0 && config) {
                interfaces = config->bNumInterfaces > 0 ? config->bNumInterfaces : 1;
                libusb_free_config_descriptor(config);
            }
            // The limit of 4 matches libftdi's interfaces A to D.
            for (int i = 0; i < interfaces && i < 4; ++i) {
                Entry e{d->dev, {}};
                e.info.description = description;
                e.info.serialNumber = serial;
                e.info.busNumber = libusb_get_bus_number(d->dev);
                e.info.deviceAddress = libusb_get_device_address(d->dev);
                // A single-interface device keeps its plain texts and interfaceIndex -1, by which
                // open() knows that it has no interface to select.
                if (interfaces > 1) {
                    const char letter = static_cast<char>('A' + i);
                    e.info.description += ' ';
                    e.info.description += letter;
                    e.info.serialNumber += letter;
                    e.info.interfaceIndex = i;
                }
                m_entries.push_back(e);
            }
        }
        return 0;
    }

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    ftdi_context* m_ctx;
    ftdi_device_list* m_list = nullptr;
    std::vector<Entry> m_entries;
};

class LibFtdiPort : public FtdiPort {
public:
    explicit LibFtdiPort(ftdi_context* ctx) : m_ctx(ctx) {}
    ~LibFtdiPort() override
    {
        // The USB handle belongs to the context, so it is closed before the context is freed.
        ftdi_usb_close(m_ctx);
        ftdi_free(m_ctx);
    }
    // Returns 0 once the timeout set in configure() passes without data, which gives the reader
    // loop its chance to stop.
    int read(std::uint8_t* buffer, int size) override { return ftdi_read_data(m_ctx, buffer, size); }

private:
    ftdi_context* m_ctx;
};

class LibFtdiBackend : public FtdiBackend {
public:
    std::int32_t list(std::vector<FtdiDeviceInfo>& devices) override
    {
        devices.clear();
        ftdi_context* ctx = ftdi_new();
        if (!ctx)
            return FT_NO_DRIVERS;
        std::int32_t status = FT_OK;
        {
            // The inner block destroys the list before ftdi_free(), because its device references
            // belong to the context's USB session.
            DeviceList list(ctx);
            if (list.scan() < 0)
                status = FT_IO_ERROR;
            for (const auto& e : list.entries())
                devices.push_back(e.info);
        }
        ftdi_free(ctx);
        return status;
    }

    std::int32_t open(int index, const FtdiLineSettings& s, std::unique_ptr<FtdiPort>& port) override
    {
        ftdi_context* ctx = ftdi_new();
        if (!ctx)
            return TAP_NODRIVERS;
        std::int32_t result = TAP_OK;
        {
            DeviceList list(ctx);
            if (list.scan() < 0) {
                result = FT_IO_ERROR;
            } else if (index < 0 || index >= static_cast<int>(list.entries().size())) {
                // The index is checked against this scan and not against an earlier list(); a
                // device plugged in or out between the two calls can shift the positions.
                result = TAP_NOTFOUND;
            } else {
                const Entry& e = list.entries()[static_cast<std::size_t>(index)];
                // The interface has to be selected first, because libftdi claims it while opening.
                if (e.info.interfaceIndex >= 0)
                    ftdi_set_interface(ctx, static_cast<ftdi_interface>(INTERFACE_A + e.info.interfaceIndex));
                const int r = ftdi_usb_open_dev(ctx, e.device);
                if (r == -5 || r == -11) // interface claimed by someone else
                    result = TAP_BUSY;
                else if (r < 0)
                    result = FT_DEVICE_NOT_OPENED;
                else
                    result = configure(ctx, s);
                // Closes only a device that did open and then refused its settings; after a failed
                // open there is nothing to close.
                if (r >= 0 && result != TAP_OK)
                    ftdi_usb_close(ctx);
            }
        }
        if (result != TAP_OK) {
            ftdi_free(ctx);
            return result;
        }
        // From here on the port owns the context, so nothing below may free it.
        port = std::make_unique<LibFtdiPort>(ctx);
        return TAP_OK;
    }

private:
    static std::int32_t configure(ftdi_context* ctx, const FtdiLineSettings& s)
    {
        ftdi_set_bitmode(ctx, 0, BITMODE_RESET);
        // A baud of 0 skips the whole line format, not just the rate: parity, stop bits and data
        // bits are then neither checked nor set.
        if (s.baud > 0) {
            if (ftdi_set_baudrate(ctx, s.baud) < 0)
                return FT_INVALID_BAUD_RATE;
            // The values are checked before the casts below turn them into libftdi enumerators.
            // The rate is already set by then, but on an error open() closes the device.
            if (s.dataBits != 7 && s.dataBits != 8)
                return FT_INVALID_PARAMETER;
            if (s.parity < 0 || s.parity > 4 || s.stopBits < 0 || s.stopBits > 2)
                return FT_INVALID_PARAMETER;
            if (ftdi_set_line_property(ctx, static_cast<ftdi_bits_type>(s.dataBits),
                                       static_cast<ftdi_stopbits_type>(s.stopBits),
                                       static_cast<ftdi_parity_type>(s.parity)) < 0)
                return FT_INVALID_PARAMETER;
        }
        ftdi_set_latency_timer(ctx, kLatencyMs);
        ctx->usb_read_timeout = kReadTimeoutMs;
        // Discards what the chip received before the settings applied, so the first read starts
        // with fresh data.
        ftdi_tciflush(ctx);
        return TAP_OK;
    }
};

} // namespace

std::unique_ptr<FtdiBackend> makeLibFtdiBackend() { return std::make_unique<LibFtdiBackend>(); }
