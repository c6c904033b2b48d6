#pragma once
// A USB HID device through hidapi (hidraw). Every input report becomes one record.
// Options:
//   reportId: the report ID put in front of each piece sent; 255 means the pieces
//             already begin with their report ID.
//   reportLength: output reports are padded with zeros to this many data bytes (0: as
//             given); a longer piece is sent as several reports.
//   dataOnly: input reports are stored without their report ID byte (numbered
//             reports, reportId not 0).
#include "platform/helperlib/libdevice.h"

#include <memory>
#include <string>

struct hid_device_;

class HidDevice : public LibDevice {
public:
    struct Options {
        std::uint8_t reportId = 0;
        int reportLength = 0;
        bool dataOnly = false;
    };

    // Opens by path when one is given, else the first device with the ids. On success
    // devicePath holds the opened device's path.
    static std::int32_t open(int queueId, const Options& options, int vendorId, int productId,
                             std::string& devicePath, RxQueue& rx, const HiresClock& clock,
                             std::unique_ptr<HidDevice>& device);
    ~HidDevice() override;
    void close();

protected:
    bool writePiece(const std::uint8_t* data, std::size_t count) override;

private:
    HidDevice(hid_device_* handle, int queueId, const Options& options, RxQueue& rx, const HiresClock& clock);
    void readerLoop();

    hid_device_* m_handle = nullptr;
    Options m_options;
};
