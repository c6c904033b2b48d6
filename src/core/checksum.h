#pragma once
// Checksum algorithms over the codes of a sequence: byte sums, LRC, XOR and the
// parametrised CRC (the Width/Poly/Init/RefIn/RefOut/XorOut model). Codes are the
// 16-bit values of a sequence: 0..255 data bytes, negative codes special characters.
// Nothing here keeps state; ClChecksumCalc builds on these functions.
#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

// The CRC of data[first..last] (both included), each code taken as its low byte, in
// index order. width 1..32; poly (without its top bit), init and xorOut are taken to
// the width. The result is below 2^width; for width 32 it holds all 32 bits (negative
// when the top bit is set). first > last gives the CRC of no bytes. The helper
// library's CRC call forwards here; the caller keeps the indexes inside the array.
qint32 calcCRC(int width, quint32 poly, quint32 init, quint32 xorOut, bool refIn, bool refOut,
               const qint16* data, qint32 first, qint32 last);

namespace checksum {

// Source and description of the error raised for an unknown or malformed specifier.
inline constexpr const char* kCalcErrorSource = "ClCalcChecksm";
inline constexpr const char* kIllegalSpecText = "Illegal CRC checksum specification";
// Source of the errors of the parametrised CRC call.
inline constexpr const char* kCrcErrorSource = "ClChecksumCalc";

struct CrcParameters {
    int width = 0;
    quint32 poly = 0;
    quint32 init = 0;
    quint32 xorOut = 0;
    bool refIn = false;
    bool refOut = false;
};

// The parameter text a preset name stands for ("CRC-16" -> "CRC:16,8005,0000,0000,Yes,Yes");
// empty for anything else. The name must be trimmed and upper case.
QString crcPresetParameterText(const QString& name);

// Reads "CRC:width,poly,init,xorout,refin,refout" (any case, blanks around the fields
// allowed); nothing when it is malformed or the width lies outside 1..32.
std::optional<CrcParameters> parseCrcParameters(const QString& text);

// The last one to four bytes of value by the width in bits (up to 8 one byte, up to
// 16 two, ...), as upper-case hex, most significant first when bigEndian, with one
// blank between the bytes when withSeparator.
QString formatChecksum(quint32 value, int widthBits, bool withSeparator, bool bigEndian);

// The checksum of codes[startPos..endPos] by the specifier ("MOD256", "-MOD256", "LRC",
// "LRC-ASCII", "XOR", a CRC preset, "CRC:..." or any CRC one negated by "-"), any
// case, blanks around it ignored. A negative start becomes 0; an end below 0 or past
// the last code becomes the last code; an empty range gives the empty text.
// Raises TravinelError 1002 for an unknown or malformed specifier and for a special
// character among the characters "LRC-ASCII" reads.
QString calc(std::span<const qint16> codes, int startPos, int endPos, const QString& checksumSpec,
             bool resultWithSeparator, bool bigEndian);

// The CRC with free parameters over msgData[firstIndex..lastIndex]. Indexes are
// clamped to the array, the width to 1..32. lowerBound is the array's lower bound
// as the caller knows it: above 0 raises TravinelError 1002. An array that cannot be
// read (empty) raises TravinelError 1006.
qint32 calcCRCWithParameters(qint16 Width, qint32 polynominal, qint32 initialRemainder, qint32 finalXOR,
                             bool reflectedInput, bool reflectedOutput, std::span<const qint16> msgData,
                             qint32 firstIndex, qint32 lastIndex, int lowerBound = 0);

} // namespace checksum
