#pragma once
// The logic of TN.CalcChecksum and TN.ConvertSequenceData: pure, no list, no channel.
// Numbers are read in one fixed form whatever the locale: an optional sign, digits, a
// decimal point ("," counts as one), an exponent, or &H/&O whole numbers; the whole
// text must be the number. A number that is not one, or does not fit the type, is an
// error for every type.
#include "scripting/commands/commandtext.h"

#include <QString>

// The checksum of dataStr[startPos..endPos] (1-based; negative from the end) as HEX
// text, or the command's error message.
CommandText calcChecksumCommand(const QString& checksumSpec, const QString& dataStr, const QString& representation,
                                int startPos, int endPos, bool bigEndian, int maxSequenceLen);

// "to<type>": sequence text to a value; "from<type>": a value to sequence text.
CommandText convertSequenceData(const QString& conversionType, const QString& source, const QString& representation,
                                bool bigEndian, int maxSequenceLen);

// Reads a number in the fixed form described above; false when the text is none.
bool readFixedNumber(const QString& text, double& value);
