#pragma once
// The devices a channel text can name, as the channel boxes of the Project Settings
// dialog offer them: the serial ports and the tap ports present, and the COM number
// of a serial device path. The engine's layer implements it over the helper library
// (ClDeviceDiscovery); the program hands it to the dialogs.
#include <QString>
#include <QStringList>

class ChannelDevices {
public:
    virtual ~ChannelDevices() = default;

    // Scans the serial ports and the taps; true when the port list or the tap entries
    // differ from those of the previous scan (the first scan compares with an empty
    // state).
    virtual bool rescan() = 0;
    // The port list of the last scan (lines "COMn  (description)" with CR LF).
    virtual QString portListText() const = 0;
    // Its lines in ascending COM-number order, without duplicates.
    virtual QStringList serialPortLines() const = 0;
    // Tap entries of channel 1 or 2 of the last scan, position by position partners.
    virtual QStringList tapEntries(int channel) const = 0;
    // COM number (1..256) of a serial device path; 0 when the path names no port. A
    // present device without a number gets one.
    virtual int comNumberOfDevicePath(const QString& devicePath) = 0;
};
