/*
 * Polls the device list on a timer and turns a found change into a signal; the ChannelDevices
 * object is held by reference and must outlive the watcher.
 */
#include "model/devicewatcher.h"

#include "model/channeldevices.h"

ClDeviceWatcher::ClDeviceWatcher(ChannelDevices& devices, QObject* parent) : QObject(parent), m_devices(devices)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ClDeviceWatcher::step);
}

void ClDeviceWatcher::start()
{
    step();
    m_timer.start();
}

void ClDeviceWatcher::stop() { m_timer.stop(); }

void ClDeviceWatcher::step()
{
    if (m_devices.rescan())
        emit devicesChanged();
}
