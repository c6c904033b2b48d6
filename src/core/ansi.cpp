/*
 * Converts between bytes and UTF-16 units one by one, so a text keeps its length in both
 * directions. Only 0x80..0x9F needs a table: decoding indexes it and encoding searches it, while
 * elsewhere byte and code unit are equal.
 */
#include "ansi.h"

#include <array>

namespace ansi {
namespace {

// 0x80..0x9F; the rest of the table is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar toChar(unsigned char b)
{
    return (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
}

int fromChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // The index found is the offset from 0x80: U+20AC at index 0 gives 0x80, U+0178 at index 31
    // gives 0x9F.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

unsigned char fromCharOr(QChar c, unsigned char fallback)
{
    const int b = fromChar(c);
    return b < 0 ? fallback : static_cast<unsigned char>(b);
}

QString toUnicode(const char* data, qsizetype len)
{
    QString out(len, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < len; ++i)
        d[i] = toChar(static_cast<unsigned char>(data[i]));
    return out;
}

QString toUnicode(const QByteArray& bytes)
{
    return toUnicode(bytes.constData(), bytes.size());
}

QByteArray fromUnicode(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    // Works per UTF-16 unit, so a character stored as a surrogate pair becomes two '?'.
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = static_cast<char>(fromCharOr(text[i]));
    return out;
}

} // namespace ansi
