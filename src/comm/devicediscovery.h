#pragma once
// What the channel lists of the Project Settings dialog need: the serial ports and the
// tap ports present, rescanned every 4 s while the dialog is open, with a change
// reported only when something differs from the last scan.
#include "comm/ftdisupport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class ComPortMap;
class SerialPortEnumerator;

class ClDeviceDiscovery {
public:
    ClDeviceDiscovery(SerialPortEnumerator& ports, ComPortMap& map, FtdiDeviceLister& ftdi,
                      ClFtdiSupport::DescriptionSource descriptions = {});

    // Scans the serial ports and the FTDI devices; true when the port list or the tap
    // entries differ from those of the previous scan (the first scan compares with an
    // empty state).
    bool rescan();

    // The port list of the last scan (lines "COMn  (description)" with CR LF).
    const QString& portListText() const { return m_portListText; }
    // Its lines in ascending COM-number order, without duplicates.
    QStringList serialPortLines() const;
    // Tap entries of channel 1 or 2, position by position partners: first the two-port
    // USB taps ("TAP" and the FTDI device index of the A port for channel 1, of the B
    // port for channel 2), then the professional-tap ports ("QRL" and the even port
    // number for channel 1, the odd one for channel 2).
    QStringList tapEntries(int channel) const;

    ClFtdiSupport& ftdi() { return m_ftdi; }

private:
    SerialPortEnumerator& m_ports;
    ComPortMap& m_map;
    ClFtdiSupport m_ftdi;
    QString m_portListText;
    QStringList m_tapEntries1;
    QStringList m_tapEntries2;
};

// Runs rescan every 4000 ms while started and signals devicesChanged on a change.
class ClDeviceWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 4000;

    explicit ClDeviceWatcher(ClDeviceDiscovery& discovery, QObject* parent = nullptr);

    // Scans once at once (reporting a change like the timer) and starts the timer.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    // One timer step.
    void step();

signals:
    void devicesChanged();

private:
    ClDeviceDiscovery& m_discovery;
    QTimer m_timer;
};
