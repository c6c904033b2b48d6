/*
 * Translates between COM numbers and device paths, with the overrides looked up before the
 * built-in ranges. One mutex guards the overrides and the callback: public members that touch them
 * take it, while devicePathLocked() and findLocked() expect the caller to hold it. comNumber() is
 * the one lookup that can add an override, and it reports that through the callback after the lock
 * is released.
 */
#include "comportmap.h"

#include <QFileInfo>

ComPortMap::ComPortMap(const QMap<int, QString>& overrides, AssignmentCallback onAssign)
    : m_overrides(overrides), m_onAssign(std::move(onAssign))
{
}

void ComPortMap::setOverrides(const QMap<int, QString>& overrides)
{
    std::lock_guard lock(m_mutex);
    m_overrides = overrides;
}

QMap<int, QString> ComPortMap::overrides() const
{
    std::lock_guard lock(m_mutex);
    return m_overrides;
}

void ComPortMap::setAssignmentCallback(AssignmentCallback onAssign)
{
    std::lock_guard lock(m_mutex);
    m_onAssign = std::move(onAssign);
}

// Each range starts again at device 0: COM34 gives /dev/ttyUSB1, because 34 - 33 = 1.
QString ComPortMap::defaultDevicePath(int comNumber)
{
    if (comNumber >= 1 && comNumber <= 32)
        return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
    if (comNumber >= 33 && comNumber <= 96)
        return QStringLiteral("/dev/ttyUSB%1").arg(comNumber - 33);
    if (comNumber >= 97 && comNumber <= 160)
        return QStringLiteral("/dev/ttyACM%1").arg(comNumber - 97);
    return {};
}

QString ComPortMap::devicePathLocked(int comNumber) const
{
    if (comNumber < kFirstNumber || comNumber > kLastNumber)
        return {};
    // An override wins even when it is blank; the empty path is then returned and the default does
    // not come back.
    if (auto it = m_overrides.constFind(comNumber); it != m_overrides.constEnd())
        return it->trimmed();
    return defaultDevicePath(comNumber);
}

QString ComPortMap::devicePath(int comNumber) const
{
    std::lock_guard lock(m_mutex);
    return devicePathLocked(comNumber);
}

// The map is walked in ascending order, so of two overrides with the same path the lower number
// wins, ahead of a default. If COM1 is overridden by another device, /dev/ttyS0 has no number left
// and comNumber() gives it one from 161 up.
int ComPortMap::findLocked(const QString& devicePath) const
{
    const QString path = devicePath.trimmed();
    if (path.isEmpty())
        return 0;
    for (auto it = m_overrides.constBegin(); it != m_overrides.constEnd(); ++it)
        if (it.key() >= kFirstNumber && it.key() <= kLastNumber && it->trimmed() == path)
            return it.key();
    // A default path counts only while its number is not overridden by another device.
    for (int n = 1; n < kFirstFreeNumber; ++n)
        if (defaultDevicePath(n) == path && !m_overrides.contains(n))
            return n;
    return 0;
}

int ComPortMap::findComNumber(const QString& devicePath) const
{
    std::lock_guard lock(m_mutex);
    return findLocked(devicePath);
}

int ComPortMap::comNumber(const QString& devicePath)
{
    AssignmentCallback notify;
    int number = 0;
    const QString path = devicePath.trimmed();
    {
        // Lookup and insertion share one lock, so two threads cannot take the same number or give
        // one path two numbers.
        std::lock_guard lock(m_mutex);
        if (path.isEmpty())
            return 0;
        if (int found = findLocked(path))
            return found;
        for (int n = kFirstFreeNumber; n <= kLastNumber; ++n) {
            // A number with a blank override counts as taken too.
            if (!m_overrides.contains(n)) {
                number = n;
                break;
            }
        }
        if (number == 0)
            return 0;
        m_overrides.insert(number, path);
        // The callback is copied and called after the block, so it can call back into the map
        // without a deadlock.
        notify = m_onAssign;
    }
    if (notify)
        notify(number, path);
    return number;
}

int ComPortMap::comNumberOfTypedPath(const QString& devicePath)
{
    // A path that already has a number keeps it even while the device is unplugged.
    if (const int n = findComNumber(devicePath))
        return n;
    return QFileInfo::exists(devicePath) ? comNumber(devicePath) : 0;
}
