#pragma once
// The serial ports present, by COM name. Each line of a port list is the COM name,
// two blanks and a description in parentheses (or the name alone), ended by CR LF.
// Names come from the COM port map: a present device without a number gets the first
// free one from COM161, and ports mapped to a device path that exists (a by-id link,
// a pseudo-terminal) are listed under their mapped number as well.
#include <QList>
#include <QString>
#include <QStringList>

class ComPortMap;

struct SerialPortEntry {
    QString systemLocation; // "/dev/ttyUSB0"
    QString description;    // "" when the system has none
};

class SerialPortEnumerator {
public:
    virtual ~SerialPortEnumerator() = default;
    virtual QList<SerialPortEntry> presentPorts() = 0;
};

// The system's serial ports (QSerialPortInfo).
SerialPortEnumerator& systemSerialPorts();

// The port list of the present ports.
QString enumerateComPorts(SerialPortEnumerator& ports, ComPortMap& map);

// Files the lines of a port list by COM number: `ports` gets 257 texts, index 1..256
// holding the last line of that number ("(Standard " shortened to "("), the others "".
void parsePortListByNumber(const QString& listText, QStringList& ports);
// The lines of a port list in ascending COM-number order, one per number, as filed by
// parsePortListByNumber.
QStringList portLinesByNumber(const QString& listText);
