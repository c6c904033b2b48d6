#pragma once
// Windows-1252 ("ANSI") conversions. Every text file and every byte shown as a
// character goes through this table, so bytes survive a round trip 1:1.
#include <QByteArray>
#include <QString>

namespace ansi {

// The character that byte b stands for. Bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D,
// which Windows-1252 leaves undefined, map to the C1 controls of the same value.
QChar toChar(unsigned char b);

// The byte for a character, or -1 when Windows-1252 has none.
int fromChar(QChar c);

// Byte for a character; characters without one become '?'.
unsigned char fromCharOr(QChar c, unsigned char fallback = '?');

QString toUnicode(const QByteArray& bytes);
QString toUnicode(const char* data, qsizetype len);
QByteArray fromUnicode(const QString& text);

} // namespace ansi
