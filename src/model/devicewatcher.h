#pragma once
// Rescans the devices every 4000 ms while started and signals devicesChanged when the
// scan found a change.
#include <QObject>
#include <QTimer>

class ChannelDevices;

class ClDeviceWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 4000;

    explicit ClDeviceWatcher(ChannelDevices& devices, QObject* parent = nullptr);

    // Scans once at once (reporting a change like the timer) and starts the timer.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    // One timer step.
    void step();

signals:
    void devicesChanged();

private:
    ChannelDevices& m_devices;
    QTimer m_timer;
};
