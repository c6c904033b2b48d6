/*
 * Each rescan builds the port text and two parallel tap lists afresh, then replaces the stored
 * ones together if any of them differs. The list accessors read only this stored state, so they
 * are as current as the last rescan.
 */
#include "comm/devicediscovery.h"

#include "comm/portenumeration.h"
#include "platform/helperlib/comportmap.h"

ClDeviceDiscovery::ClDeviceDiscovery(SerialPortEnumerator& ports, ComPortMap& map, FtdiDeviceLister& ftdi,
                                     ClFtdiSupport::DescriptionSource descriptions)
    : m_ports(ports), m_map(map), m_ftdi(ftdi, std::move(descriptions))
{
}

// The tap entries themselves are compared, not only their numbers: a tap that moves to
// another device index keeps the counts but needs new entries.
bool ClDeviceDiscovery::rescan()
{
    m_ftdi.scanFtdiTapDevices();
    QStringList taps1, taps2;
    const auto& a = m_ftdi.tapAList();
    const auto& b = m_ftdi.tapBList();
    // Both lists grow in step, so the same index in each names the two sides of one tap.
    for (int i = 0; i < m_ftdi.twoPortTapCount(); ++i) {
        taps1.append(QStringLiteral("TAP") + QString::number(a[i]));
        taps2.append(QStringLiteral("TAP") + QString::number(b[i]));
    }
    const auto& pro = m_ftdi.professionalPortList();
    // Ports are taken in pairs: 4, 5, 6 give QRL4 and QRL5, and the unpaired 6 is left out.
    for (qsizetype i = 0; i + 1 < pro.size(); i += 2) {
        taps1.append(QStringLiteral("QRL") + QString::number(pro[i]));
        taps2.append(QStringLiteral("QRL") + QString::number(pro[i + 1]));
    }
    const QString ports = enumerateComPorts(m_ports, m_map);
    if (ports == m_portListText && taps1 == m_tapEntries1 && taps2 == m_tapEntries2)
        return false;
    m_portListText = ports;
    m_tapEntries1 = taps1;
    m_tapEntries2 = taps2;
    return true;
}

QStringList ClDeviceDiscovery::serialPortLines() const { return portLinesByNumber(m_portListText); }

QStringList ClDeviceDiscovery::tapEntries(int channel) const
{
    // Any channel number other than 2 gets the list of channel 1.
    return channel == 2 ? m_tapEntries2 : m_tapEntries1;
}

int ClDeviceDiscovery::comNumberOfDevicePath(const QString& devicePath)
{
    return m_map.comNumberOfTypedPath(devicePath);
}
