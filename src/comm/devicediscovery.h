#pragma once
// The devices of this machine for the channel lists of the Project Settings dialog:
// the serial ports by COM name and the FTDI tap ports, with a change reported only
// when something differs from the last scan.
#include "comm/ftdisupport.h"
#include "model/channeldevices.h"

#include <QString>
#include <QStringList>

class ComPortMap;
class SerialPortEnumerator;

class ClDeviceDiscovery : public ChannelDevices {
public:
    ClDeviceDiscovery(SerialPortEnumerator& ports, ComPortMap& map, FtdiDeviceLister& ftdi,
                      ClFtdiSupport::DescriptionSource descriptions = {});

    bool rescan() override;
    QString portListText() const override { return m_portListText; }
    QStringList serialPortLines() const override;
    // First the two-port USB taps ("TAP" and the FTDI device index of the A port for
    // channel 1, of the B port for channel 2), then the professional-tap ports ("QRL"
    // and the even port number for channel 1, the odd one for channel 2).
    QStringList tapEntries(int channel) const override;
    int comNumberOfDevicePath(const QString& devicePath) override;

    ClFtdiSupport& ftdi() { return m_ftdi; }

private:
    SerialPortEnumerator& m_ports;
    ComPortMap& m_map;
    ClFtdiSupport m_ftdi;
    QString m_portListText;
    QStringList m_tapEntries1;
    QStringList m_tapEntries2;
};
