/*
 * Turns a range of character codes and a specification text into a checksum printed as hex bytes.
 * calc settles the range and picks a sum, an XOR or a CRC; a CRC name is first replaced by its
 * parameter text, which is parsed and handed through calcCRCWithParameters to the table-driven
 * calcCRC. A range that selects nothing gives an empty text, whereas an unreadable specification
 * throws. The CRC tables live in a small cache per thread, so threads need no lock for them.
 */
#include "checksum.h"

#include "ansi.h"
#include "travinelerror.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

quint32 widthMask(int width)
{
    // Shifting a 32-bit value by 32 is undefined, so full width has its own case; width 7 gives
    // 0x7F.
    return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
}

quint32 reflectBits(quint32 value, int width)
{
    // Bits leave value at the low end and enter r there, so the first one ends up highest: 0x1021
    // over 16 bits becomes 0x8408.
    quint32 r = 0;
    for (int i = 0; i < width; ++i) {
        r = (r << 1) | (value & 1u);
        value >>= 1;
    }
    return r;
}

// One byte step of the register for every byte value. Unreflected registers are kept
// left-aligned in 32 bits, so one table form serves every width; reflected ones are
// right-aligned.
struct CrcTable {
    // 0 marks a slot not yet filled; calcCRC asks for widths 1 to 32, so its lookups cannot match
    // one.
    int width = 0;
    quint32 poly = 0;
    bool reflected = false;
    std::array<quint32, 256> entries{};
};

void buildTable(CrcTable& t)
{
    if (t.reflected) {
        const quint32 rpoly = reflectBits(t.poly, t.width);
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? (c >> 1) ^ rpoly : (c >> 1);
            t.entries[i] = c;
        }
    } else {
        // The polynomial moves to the top of the word like the register: width 8 with 0x07 gives
        // 0x07000000. Width must be at least 1, or the shift would reach 32.
        const quint32 lpoly = t.poly << (32 - t.width);
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ lpoly : (c << 1);
            t.entries[i] = c;
        }
    }
}

// Protocols use one or two CRCs at a time; a few tables per thread avoid rebuilding
// them for every sequence.
const CrcTable& tableFor(int width, quint32 poly, bool reflected)
{
    constexpr int kSlots = 4;
    thread_local std::array<CrcTable, kSlots> cache;
    thread_local int nextSlot = 0;
    for (const auto& t : cache) {
        if (t.width == width && t.poly == poly && t.reflected == reflected)
            return t;
    }
    // A miss overwrites the slots in turn, however recently they were used. The returned reference
    // therefore holds its table only until later misses on this thread come round to the same
    // slot.
    CrcTable& t = cache[nextSlot];
    nextSlot = (nextSlot + 1) % kSlots;
    t.width = width;
    t.poly = poly;
    t.reflected = reflected;
    buildTable(t);
    return t;
}

[[noreturn]] void raiseIllegalSpec()
{
    throw TravinelError(TravinelError::IllegalArgument, QString::fromLatin1(checksum::kCalcErrorSource),
                        QString::fromLatin1(checksum::kIllegalSpecText));
}

// value is written only when the character is a digit.
bool isHexDigit(QChar c, int& value)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        value = u - '0';
    else if (u >= 'A' && u <= 'F')
        value = u - 'A' + 10;
    else if (u >= 'a' && u <= 'f')
        value = u - 'a' + 10;
    else
        return false;
    return true;
}

// A hexadecimal field: digits only (blanks around allowed), at most eight significant.
std::optional<quint32> readHexField(const QString& field)
{
    const QString t = field.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    quint32 value = 0;
    int significant = 0;
    for (QChar c : t) {
        int d = 0;
        if (!isHexDigit(c, d))
            return std::nullopt;
        // Leading zeros do not count, so "0000000001" is accepted. A ninth significant digit is
        // refused before the shift below could push bits out.
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = (value << 4) | static_cast<quint32>(d);
    }
    return value;
}

// A decimal width: digits with an optional fraction, rounded half to even.
std::optional<int> readWidthField(const QString& field)
{
    const QString t = field.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    const int digitsStart = i;
    // isDigit also accepts digits of other scripts, hence the extra ASCII test.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    int digits = i - digitsStart;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        const int fracStart = i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        digits += i - fracStart;
    }
    // Digits on both sides of the point are counted together, so "." alone fails. Anything left
    // after the number fails as well.
    if (digits == 0 || i != t.size() || t.size() > 40)
        return std::nullopt;
    // In the default rounding mode 8.5 becomes 8 and 9.5 becomes 10. The range is tested after
    // rounding, so 32.5 passes as 32 while 0.5 is refused as 0.
    const double v = std::nearbyint(t.toDouble());
    if (negative || v < 1 || v > 32)
        return std::nullopt;
    return static_cast<int>(v);
}

// Value of a pair of characters read as hex: blanks, tabs and line feeds are skipped,
// reading stops at the first other non-digit.
int readHexPair(qint16 first, qint16 second)
{
    // '4','1' gives 0x41, a blank and 'A' give 0x0A, and '4','G' gives 4. A pair without digits
    // counts as 0.
    int value = 0;
    for (qint16 code : {first, second}) {
        const QChar c = ansi::toChar(static_cast<unsigned char>(code));
        if (code == ' ' || code == '\t' || code == '\n')
            continue;
        int d = 0;
        if (!isHexDigit(c, d))
            break;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

qint32 calcCRC(int width, quint32 poly, quint32 init, quint32 xorOut, bool refIn, bool refOut,
               const qint16* data, qint32 first, qint32 last)
{
    // Width is clamped first, since the masks, the table and the shifts below all depend on it.
    // The data range is taken as given: both ends are included, and first above last leaves only
    // init to work on.
    width = qBound(1, width, 32);
    const quint32 mask = widthMask(width);
    poly &= mask;
    init &= mask;
    xorOut &= mask;
    const CrcTable& table = tableFor(width, poly, refIn);
    quint32 crc;
    if (refIn) {
        // The reflected register shifts right, so init is mirrored once and each data byte meets
        // the low eight bits. Of each code only the low byte counts.
        crc = reflectBits(init, width);
        for (qint32 i = first; i <= last; ++i)
            crc = (crc >> 8) ^ table.entries[(crc ^ static_cast<quint32>(data[i])) & 0xFFu];
        // The register now holds the reflected remainder.
        if (!refOut)
            crc = reflectBits(crc, width);
    } else {
        // With the register at the top of the word, each byte meets the upper eight bits whatever
        // the width, even one below 8.
        const int shift = 32 - width;
        crc = init << shift;
        for (qint32 i = first; i <= last; ++i)
            crc = (crc << 8) ^ table.entries[((crc >> 24) ^ static_cast<quint32>(data[i])) & 0xFFu];
        // Moved back down before any reflection, because reflectBits counts its bits from bit 0.
        crc >>= shift;
        if (refOut)
            crc = reflectBits(crc, width);
    }
    return static_cast<qint32>((crc ^ xorOut) & mask);
}

namespace checksum {

// The name must match exactly, in upper case, which calc ensures beforehand. An unknown name gives
// an empty text.
QString crcPresetParameterText(const QString& name)
{
    struct Preset {
        const char* name;
        const char* parameters;
    };
    static constexpr Preset kPresets[] = {
        {"CRC-7", "CRC:7,09,00,00,No,No"},
        {"CRC-8", "CRC:8,07,00,00,No,No"},
        {"CRC-DOW", "CRC:8,31,00,00,Yes,Yes"},
        {"CRC-CCITT", "CRC:16,1021,FFFF,0000,No,No"},
        {"CRC-16", "CRC:16,8005,0000,0000,Yes,Yes"},
        {"CRC-MODBUS", "CRC:16,8005,FFFF,0000,Yes,Yes"},
        {"CRC-32", "CRC:32,04C11DB7,FFFFFFFF,FFFFFFFF,Yes,Yes"},
    };
    for (const auto& p : kPresets) {
        if (name == QLatin1String(p.name))
            return QString::fromLatin1(p.parameters);
    }
    return {};
}

std::optional<CrcParameters> parseCrcParameters(const QString& text)
{
    if (!text.startsWith(QLatin1String("CRC:"), Qt::CaseInsensitive))
        return std::nullopt;
    const QStringList fields = text.mid(4).split(u',');
    // All six fields must be there; an empty number field fails in its reader further down.
    if (fields.size() != 6)
        return std::nullopt;
    CrcParameters p;
    const auto width = readWidthField(fields[0]);
    const auto poly = readHexField(fields[1]);
    const auto init = readHexField(fields[2]);
    const auto xorOut = readHexField(fields[3]);
    if (!width || !poly || !init || !xorOut)
        return std::nullopt;
    p.width = *width;
    p.poly = *poly;
    p.init = *init;
    p.xorOut = *xorOut;
    // Any word other than "yes" counts as no, so a misspelt flag is not an error.
    p.refIn = fields[4].trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
    p.refOut = fields[5].trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
    return p;
}

QString formatChecksum(quint32 value, int widthBits, bool withSeparator, bool bigEndian)
{
    // Rounded up to whole bytes: width 7 prints one byte, width 12 two. Higher bits of value are
    // dropped, so 0x1FF at width 8 prints "FF".
    const int bytes = qBound(1, (widthBits + 7) / 8, 4);
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes * 3);
    for (int k = 0; k < bytes; ++k) {
        // 0x1234 at width 16 prints "12 34" in big-endian order and "34 12" otherwise.
        const int byteIndex = bigEndian ? bytes - 1 - k : k; // 0 = least significant
        const unsigned b = (value >> (8 * byteIndex)) & 0xFFu;
        if (k > 0 && withSeparator)
            out += u' ';
        out += QChar(kHex[b >> 4]);
        out += QChar(kHex[b & 0xF]);
    }
    return out;
}

QString calc(std::span<const qint16> codes, int startPos, int endPos, const QString& checksumSpec,
             bool resultWithSeparator, bool bigEndian)
{
    const int last = static_cast<int>(codes.size()) - 1;
    if (startPos < 0)
        startPos = 0;
    // A negative end means up to the last code, as does one past it.
    if (endPos > last || endPos < 0)
        endPos = last;
    // Also catches empty codes, where last is -1. It comes before the specification is looked at,
    // so an empty range returns quietly even with an illegal one.
    if (endPos < startPos)
        return {};

    QString s = checksumSpec.trimmed().toUpper();
    quint32 value = 0;
    int width = 8;
    bool negate = false;

    if (s == QLatin1String("MOD256") || s == QLatin1String("-MOD256") || s == QLatin1String("LRC")) {
        // Only the low byte is kept, which is the low byte of the plain sum.
        quint32 sum = 0;
        for (int i = startPos; i <= endPos; ++i)
            sum += static_cast<quint32>(static_cast<qint32>(codes[i]));
        value = sum;
        // A sum of 0x1FF prints as FF for MOD256 and as 01 for the other two, which brings the
        // total back to 0 modulo 256.
        negate = s != QLatin1String("MOD256");
    } else if (s == QLatin1String("LRC-ASCII")) {
        quint32 sum = 0;
        // Two codes make one byte, and an odd code at the end is left out. The text "4142" sums
        // 0x41 and 0x42 to 0x83, which is printed negated as 7D.
        for (int i = startPos; i <= endPos - 1; i += 2) {
            if (codes[i] < 0 || codes[i + 1] < 0)
                throw TravinelError(TravinelError::IllegalArgument, QString::fromLatin1(kCalcErrorSource),
                                    QStringLiteral("Invalid procedure call or argument"));
            sum = (sum + static_cast<quint32>(readHexPair(codes[i], codes[i + 1]))) & 0xFFu;
        }
        value = sum;
        negate = true;
    } else if (s == QLatin1String("XOR")) {
        quint32 x = 0;
        for (int i = startPos; i <= endPos; ++i)
            x ^= static_cast<quint32>(codes[i]) & 0xFFu;
        value = x;
    } else {
        if (s.startsWith(u'-')) {
            negate = true;
            s.remove(0, 1);
        }
        // The minus sign must be gone by now, or "-CRC-8" would match no preset. A text that is
        // not a preset goes to the parser unchanged.
        const QString preset = crcPresetParameterText(s);
        if (!preset.isEmpty())
            s = preset;
        const auto p = parseCrcParameters(s);
        if (!p)
            raiseIllegalSpec();
        width = p->width;
        // A leading minus has no effect on a 32-bit CRC.
        if (width == 32)
            negate = false;
        value = static_cast<quint32>(calcCRCWithParameters(
            static_cast<qint16>(p->width), static_cast<qint32>(p->poly), static_cast<qint32>(p->init),
            static_cast<qint32>(p->xorOut), p->refIn, p->refOut, codes, startPos, endPos));
    }
    // Unsigned subtraction wraps, giving the two's complement; formatChecksum then keeps the low
    // bytes.
    if (negate)
        value = 0u - value;
    return formatChecksum(value, width, resultWithSeparator, bigEndian);
}

qint32 calcCRCWithParameters(qint16 Width, qint32 polynominal, qint32 initialRemainder, qint32 finalXOR,
                             bool reflectedInput, bool reflectedOutput, std::span<const qint16> msgData,
                             qint32 firstIndex, qint32 lastIndex, int lowerBound)
{
    if (lowerBound > 0)
        throw TravinelError(TravinelError::IllegalArgument, QString::fromLatin1(kCrcErrorSource),
                            QStringLiteral("msgData() must be a zero-based array"));
    // Must come before upper is computed, which would be -1 for empty data and make the clamped
    // indexes negative.
    if (msgData.empty())
        throw TravinelError(TravinelError::ChecksumCallFailed, QString::fromLatin1(kCrcErrorSource),
                            QStringLiteral("Error calling the external TrvFctLb.dll:libCalcCrc() function"));
    const qint32 upper = static_cast<qint32>(msgData.size()) - 1;
    // Each end is clamped on its own. With ten values 12..-1 becomes 9..9, while 5..2 stays as it
    // is and calcCRC then reads no data.
    if (firstIndex < 0)
        firstIndex = 0;
    if (firstIndex > upper)
        firstIndex = upper;
    if (lastIndex > upper || lastIndex < 0)
        lastIndex = upper;
    const int width = qBound<int>(1, Width, 32);
    return calcCRC(width, static_cast<quint32>(polynominal), static_cast<quint32>(initialRemainder),
                   static_cast<quint32>(finalXOR), reflectedInput, reflectedOutput, msgData.data(), firstIndex,
                   lastIndex);
}

} // namespace checksum
