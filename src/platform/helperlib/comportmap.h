#pragma once
// COM port numbers and device paths. Texts and projects name serial ports COM1..COM256;
// here each number stands for a device path. Defaults: COM1-32 are /dev/ttyS0-31,
// COM33-96 /dev/ttyUSB0-63, COM97-160 /dev/ttyACM0-63. Overrides (the options section
// ComPorts, "COM161=/dev/serial/by-id/...") add or replace mappings; an override with
// an empty path takes the number out of use. A path that has no number gets the first
// free one from COM161, and the new assignment is reported so it can be stored.
#include <QMap>
#include <QString>

#include <functional>
#include <mutex>

class ComPortMap {
public:
    static constexpr int kFirstNumber = 1;
    static constexpr int kLastNumber = 256;
    static constexpr int kFirstFreeNumber = 161;

    using AssignmentCallback = std::function<void(int comNumber, const QString& devicePath)>;

    explicit ComPortMap(const QMap<int, QString>& overrides = {}, AssignmentCallback onAssign = {});

    void setOverrides(const QMap<int, QString>& overrides);
    QMap<int, QString> overrides() const;
    void setAssignmentCallback(AssignmentCallback onAssign);

    // Device path of COMn; "" for a number outside 1..256 or one without a device.
    QString devicePath(int comNumber) const;

    // COM number of a device path; 0 when it has none.
    int findComNumber(const QString& devicePath) const;

    // COM number of a device path, giving it the first free number from COM161 when it
    // has none (reported through the callback). 0 for an empty path or when all
    // numbers are taken.
    int comNumber(const QString& devicePath);

    // COM number of a device path a user typed: the number it has, or for a device that
    // exists the first free one (reported). A path that names nothing gets no number,
    // so a typing error never takes one.
    int comNumberOfTypedPath(const QString& devicePath);

    // The built-in path of COMn, "" outside the default ranges.
    static QString defaultDevicePath(int comNumber);

private:
    QString devicePathLocked(int comNumber) const;
    int findLocked(const QString& devicePath) const;

    mutable std::mutex m_mutex;
    QMap<int, QString> m_overrides;
    AssignmentCallback m_onAssign;
};
