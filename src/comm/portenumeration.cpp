/*
 * Builds the text list of serial ports by COM number and takes such a text apart again. Ports that
 * the system reports come first, numbered by the COM port map; mapped paths that exist follow
 * under numbers the list has not used yet. Reading back files each line in a table indexed by its
 * number, so the later of two lines with one number wins and the lines come out in ascending
 * order.
 */
#include "comm/portenumeration.h"

#include "platform/helperlib/comportmap.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>

namespace {

class QtSerialPortEnumerator : public SerialPortEnumerator {
public:
    QList<SerialPortEntry> presentPorts() override
    {
        QList<SerialPortEntry> result;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            result.append({info.systemLocation(), info.description()});
        return result;
    }
};

QString portLine(int comNumber, const QString& description)
{
    // Number 3 with the description "USB" gives "COM3  (USB)" and CR LF.
    QString line = QStringLiteral("COM") + QString::number(comNumber);
    if (!description.isEmpty())
        line += QStringLiteral("  (") + description + u')';
    return line + QStringLiteral("\r\n");
}

} // namespace

SerialPortEnumerator& systemSerialPorts()
{
    // Built at the first call; later calls return the same object.
    static QtSerialPortEnumerator enumerator;
    return enumerator;
}

QString enumerateComPorts(SerialPortEnumerator& ports, ComPortMap& map)
{
    QString list;
    QSet<int> listed;
    for (const SerialPortEntry& port : ports.presentPorts()) {
        const int number = map.comNumber(port.systemLocation);
        // Two locations can map to one number: the first keeps it, and the set also stops the loop
        // over the overrides from listing it again.
        if (number < 1 || listed.contains(number))
            continue;
        listed.insert(number);
        const QString description = port.description.isEmpty()
                                        ? port.systemLocation
                                        : port.description + QStringLiteral(" - ") + port.systemLocation;
        list += portLine(number, description);
    }
    const QMap<int, QString> overrides = map.overrides();
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
        const QString path = it->trimmed();
        if (listed.contains(it.key()) || path.isEmpty() || !QFileInfo::exists(path))
            continue;
        if (map.devicePath(it.key()) != path)
            continue; // a number outside 1..256
        listed.insert(it.key());
        list += portLine(it.key(), path);
    }
    return list;
}

void parsePortListByNumber(const QString& listText, QStringList& ports)
{
    // Index 0 stays empty, so that a COM number indexes the table directly.
    ports = QStringList(257, QString());
    if (listText.isEmpty())
        return;
    for (QString line : listText.split(QStringLiteral("\r\n"))) {
        line.replace(QStringLiteral("(Standard "), QStringLiteral("("));
        const qsizetype com = line.indexOf(QLatin1String("COM"));
        if (com < 0)
            continue;
        // The number runs from behind "COM" to the next blank, searched from the
        // second character behind "COM" on.
        const qsizetype start = com + 3;
        const qsizetype blank = line.indexOf(u' ', start + 1);
        if (blank < 0)
            continue;
        bool ok = false;
        // In "COM12  (USB)" start is 3, the search from 4 finds the blank at 5, and the two
        // characters between give 12.
        const int number = line.mid(start, blank - start).trimmed().toInt(&ok);
        if (ok && number >= 1 && number <= 256)
            ports[number] = line;
    }
}

QStringList portLinesByNumber(const QString& listText)
{
    QStringList table;
    parsePortListByNumber(listText, table);
    QStringList lines;
    for (const QString& line : std::as_const(table))
        if (!line.isEmpty())
            lines.append(line);
    return lines;
}
