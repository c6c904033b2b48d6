/*
 * Turns command arguments into a checksum or a converted value and returns the result text or an
 * error message in a CommandText. Both commands resolve the representation letter first and then
 * work on the codes of a ClSequence, which stand between written text and numbers. The conversion
 * looks its type word up in a table; bool and text are settled on the spot, while the numeric
 * types pass through a 64-bit pattern that is assembled from, or cut into, single bytes. Nothing
 * is kept between calls.
 */
#include "scripting/commands/sequenceconversion.h"

#include "core/checksumcalc.h"
#include "core/representation.h"
#include "core/sequence.h"
#include "core/travinelerror.h"
#include "platform/vbscript/convert.h"

#include <QRegularExpression>

#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const QString kQuote = QStringLiteral("\"");

enum class NumberRead { Ok, NotANumber, OutOfRange };

// Value counts only when the result is Ok. OutOfRange is kept apart from NotANumber so that
// callers can report an overflow instead of a type mismatch.
NumberRead readNumber(const QString& text, double& value)
{
    QString t = vbs::trimBlanks(text);
    // A comma is a decimal point, never a grouping mark: "1,5" reads as 1.5, "1,000" as 1, and
    // "1,000.5" fails the pattern below because it then has two points.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Texts with a leading & go to the VBScript reader before the pattern is tried, since the
    // pattern knows decimal digits only.
    if (t.startsWith(QLatin1Char('&')))
        return vbs::parseNumber(t, value) ? NumberRead::Ok : NumberRead::NotANumber;
    // Keeps out words such as "inf" and "nan", which std::from_chars would accept. At least one
    // digit is required, so "5." and ".5" pass, but "." and empty text do not.
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!form.match(t).hasMatch())
        return NumberRead::NotANumber;
    const std::string s = t.toStdString();
    // std::from_chars takes a leading minus but no plus, so a plus is stepped over. Reading s[0]
    // relies on the pattern having matched, which means that the text is not empty.
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large is out of range.
        const auto e = s.find_first_of("eE");
        // std::from_chars reports overflow and underflow with the same code and leaves value
        // untouched, so the sign of the exponent decides: 1e-400 becomes 0, 1e400 is out of range.
        if (e != std::string::npos && s[e + 1] == '-') {
            value = 0;
            return NumberRead::Ok;
        }
        return NumberRead::OutOfRange;
    }
    // The end check refuses a number followed by anything else, including a final line feed, which
    // $ in the pattern lets through.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return NumberRead::NotANumber;
    return NumberRead::Ok;
}

QString conversionError(const QString& description)
{
    return QStringLiteral("Error while converting source data: ") + description;
}

const QString kOverflow = QStringLiteral("Overflow");
const QString kTypeMismatch = QStringLiteral("Type mismatch");

// A whole number of a type's range, rounded half to even; the message on failure.
bool readWhole(const QString& text, double low, double high, std::int64_t& value, QString& error)
{
    double v = 0;
    switch (readNumber(text, v)) {
    case NumberRead::NotANumber:
        error = conversionError(kTypeMismatch);
        return false;
    case NumberRead::OutOfRange:
        error = conversionError(kOverflow);
        return false;
    case NumberRead::Ok:
        break;
    }
    v = std::nearbyint(v); // the default rounding mode: half to even
    // The range is tested after rounding. With a high limit of 32767, 32767.4 becomes 32767 and
    // fits, while 32767.5 becomes 32768 and overflows; -32768.5 rounds to the even -32768 and
    // still fits.
    if (v < low || v > high) {
        error = conversionError(kOverflow);
        return false;
    }
    value = static_cast<std::int64_t>(v);
    return true;
}

enum class ValueType { Single, Double, Integer16, Integer32, Unsigned16, Unsigned32, Bool, Text };

// The byte count serves both directions: how many codes a number needs as source and how many it
// yields. Text has 0 because its length comes from the source.
struct TypeWord {
    const char* word;
    ValueType type;
    int bytes;
};

// The words are in lower case and lack their "to" or "from", because the lookup lowers the
// conversion type and cuts that prefix off before comparing.
constexpr std::array<TypeWord, 8> kTypes{{{"single", ValueType::Single, 4},
                                         {"double", ValueType::Double, 8},
                                         {"integer16", ValueType::Integer16, 2},
                                         {"integer32", ValueType::Integer32, 4},
                                         {"unsigned16", ValueType::Unsigned16, 2},
                                         {"unsigned32", ValueType::Unsigned32, 4},
                                         {"bool", ValueType::Bool, 1},
                                         {"text", ValueType::Text, 0}}};

// The bytes of the value's low `count` bytes, in the chosen order.
ClSequence bytesOf(std::uint64_t bits, int count, bool bigEndian)
{
    ClSequence seq;
    for (int i = 0; i < count; ++i) {
        // For 0x1234 and a count of 2, big endian shifts by 8 and then 0, giving 12 34; little
        // endian shifts by 0 and then 8, giving 34 12.
        const int shift = bigEndian ? 8 * (count - 1 - i) : 8 * i;
        seq.appendCharacter(int((bits >> shift) & 0xFF));
    }
    return seq;
}

CommandText toNumber(const TypeWord& type, const QString& conversionType, const QString& source, int representation,
                     bool bigEndian)
{
    ClSequence seq;
    // The type's width is passed as the maximum length, so what remains to be tested is whether
    // there are too few codes; the loop reads just the first type.bytes of them.
    seq.parseText(representation, source, type.bytes);
    bool valid = seq.size() >= type.bytes;
    std::uint64_t bits = 0;
    for (int i = 0; valid && i < type.bytes; ++i) {
        const int code = seq.getCharacter(i);
        // Codes need not be byte values: one outside 0..255 cannot become part of a number, so it
        // makes the whole source illegal.
        if (code < 0 || code > 255) {
            valid = false;
            break;
        }
        const int shift = bigEndian ? 8 * (type.bytes - 1 - i) : 8 * i;
        // Widened before the shift, because a double's bytes move by up to 56 bits, which an int
        // cannot hold.
        bits |= std::uint64_t(code) << shift;
    }
    if (!valid)
        return CommandText::failure(QStringLiteral("Illegal <source> sequence for requested <conversionType>: ") +
                                    kQuote + conversionType + kQuote);
    switch (type.type) {
    case ValueType::Single: {
        // The low 32 bits are taken over as the float's bit pattern, not converted as a number: 3F
        // 80 00 00 in big endian gives 1.
        const auto raw = static_cast<std::uint32_t>(bits);
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return CommandText::success(vbs::formatSingle(f));
    }
    case ValueType::Double: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return CommandText::success(vbs::formatDouble(d));
    }
    // The cast to the type's own width decides the sign: big endian FF FE is -2 as integer16 and
    // 65534 as unsigned16.
    case ValueType::Integer16:
        return CommandText::success(QString::number(static_cast<std::int16_t>(bits)));
    case ValueType::Unsigned16:
        return CommandText::success(QString::number(static_cast<std::uint16_t>(bits)));
    case ValueType::Integer32:
        return CommandText::success(QString::number(static_cast<std::int32_t>(bits)));
    case ValueType::Unsigned32:
        return CommandText::success(QString::number(static_cast<std::uint32_t>(bits)));
    // convertSequenceData answers these two types itself; they are listed so that the switch
    // covers each enumerator.
    case ValueType::Bool:
    case ValueType::Text:
        break;
    }
    return CommandText::failure(QString());
}

CommandText fromNumber(const TypeWord& type, const QString& source, int representation, bool bigEndian)
{
    std::uint64_t bits = 0;
    QString error;
    switch (type.type) {
    case ValueType::Single:
    case ValueType::Double: {
        double v = 0;
        const NumberRead read = readNumber(source, v);
        if (read == NumberRead::NotANumber)
            return CommandText::failure(conversionError(kTypeMismatch));
        // The limit is checked before the cast to float, since casting a double beyond the float
        // range is undefined. So 1e39 overflows as a single but is accepted as a double.
        const double limit = type.type == ValueType::Single ? double(FLT_MAX) : DBL_MAX;
        if (read == NumberRead::OutOfRange || std::fabs(v) > limit)
            return CommandText::failure(conversionError(kOverflow));
        if (type.type == ValueType::Single) {
            const float f = static_cast<float>(v);
            std::uint32_t raw;
            std::memcpy(&raw, &f, sizeof raw);
            bits = raw;
        } else {
            std::memcpy(&bits, &v, sizeof bits);
        }
        break;
    }
    // A signed type takes its own range; an unsigned one also the negative numbers of
    // the same width, as their two's complement (scripts hold 32-bit values in Longs).
    case ValueType::Integer16:
    case ValueType::Unsigned16:
    case ValueType::Integer32:
    case ValueType::Unsigned32: {
        const bool wide = type.type == ValueType::Integer32 || type.type == ValueType::Unsigned32;
        const bool isUnsigned = type.type == ValueType::Unsigned16 || type.type == ValueType::Unsigned32;
        const double low = wide ? -2147483648.0 : -32768.0;
        const double high = wide ? (isUnsigned ? 4294967295.0 : 2147483647.0) : (isUnsigned ? 65535.0 : 32767.0);
        std::int64_t v = 0;
        if (!readWhole(source, low, high, v, error))
            return CommandText::failure(error);
        // The cast extends the sign through all 64 bits and bytesOf then keeps the low ones, so -1
        // and 65535 both give FF FF as unsigned16.
        bits = static_cast<std::uint64_t>(v);
        break;
    }
    case ValueType::Bool:
    case ValueType::Text:
        return CommandText::failure(QString());
    }
    return CommandText::success(bytesOf(bits, type.bytes, bigEndian).getClipboardText(representation));
}

} // namespace

// Text that is no number and a number too large both give false here; one that underflows through
// its exponent succeeds with 0.
bool readFixedNumber(const QString& text, double& value) { return readNumber(text, value) == NumberRead::Ok; }

CommandText calcChecksumCommand(const QString& checksumSpec, const QString& dataStr, const QString& representation,
                                int startPos, int endPos, bool bigEndian, int maxSequenceLen)
{
    int repr = 0;
    if (!parseRepresentationLetter(repr, representation))
        return CommandText::failure(illegalRepresentationText(representation));
    ClSequence seq;
    seq.parseText(repr, dataStr, maxSequenceLen);
    const int size = seq.size();
    // Negative positions count from the end: with 5 codes, -1 becomes 5 and -5 becomes 1.
    if (startPos < 0)
        startPos = size + startPos + 1;
    if (endPos < 0)
        endPos = size + endPos + 1;
    // Comes before the position checks, because with no codes a start of 1 would already be beyond
    // the size and the message would blame the position.
    if (size == 0)
        return CommandText::failure(QStringLiteral("<dataStr> is empty or the representation format is wrong. Check "
                                                   "both <dataStr> and <representation> arguments."));
    if (startPos > size || startPos == 0)
        return CommandText::failure(QStringLiteral("Illegal <startPos> argument. <startPos> must be between 1 and the "
                                                   "size of the <sequenceData> sequence"));
    if (endPos >= 0 && (endPos < startPos || endPos > size))
        return CommandText::failure(QStringLiteral("Illegal <endPos> argument. <endPos> must be between <startPos> "
                                                   "and the size of the <sequenceData> sequence"));
    try {
        // Positions are 1-based and inclusive up to here and both go on less one, so 1..5 is
        // passed as 0..4.
        return CommandText::success(ClChecksumCalc::calc(seq, startPos - 1, endPos - 1, checksumSpec, true, bigEndian));
    } catch (const TravinelError&) {
        return CommandText::failure(QStringLiteral(
            "Illegal <checksumSpec> argument. Check your settings with the predefined values available and the CRC "
            "parameter spec. as described in the Travinel Manual."));
    }
}

CommandText convertSequenceData(const QString& conversionType, const QString& source, const QString& representation,
                                bool bigEndian, int maxSequenceLen)
{
    int repr = 0;
    if (!parseRepresentationLetter(repr, representation))
        return CommandText::failure(illegalRepresentationText(representation));
    // Applies to "fromtext" as well: its source is read as ASCII in any case, and the
    // representation given is the one for the result.
    if (repr == REPR_ASCII)
        return CommandText::failure(QStringLiteral("Cannot use ASCII (\"A\") representation for source or result data."));

    const QString word = vbs::trimBlanks(conversionType).toLower();
    const bool to = word.startsWith(QLatin1String("to"));
    const bool from = !to && word.startsWith(QLatin1String("from"));
    // An unknown prefix leaves rest empty, which matches no type word, so it ends in the same
    // error as an unknown type. "ToInteger16" is lowered first and leaves "integer16".
    const QString rest = to ? word.mid(2) : from ? word.mid(4) : QString();
    const TypeWord* type = nullptr;
    for (const TypeWord& t : kTypes)
        if (rest == QLatin1String(t.word))
            type = &t;
    if (!type || (from && type->type == ValueType::Bool))
        return CommandText::failure(QStringLiteral("Illegal value for <conversionType>: ") + kQuote + conversionType +
                                    kQuote + QStringLiteral(" is not a supported conversion"));

    if (type->type == ValueType::Bool) {
        ClSequence seq;
        seq.parseText(repr, source, 1);
        // Only the first code counts. An empty source, a 0 or a code above 255 gives False, not an
        // error.
        const bool value = seq.size() > 0 && seq.getCharacter(0) >= 1 && seq.getCharacter(0) <= 255;
        return CommandText::success(value ? QStringLiteral("True") : QStringLiteral("False"));
    }
    if (type->type == ValueType::Text) {
        ClSequence seq;
        if (to) {
            seq.parseText(repr, source, maxSequenceLen);
            QString text;
            // Codes outside printable ASCII are dropped without a substitute: 41 0D 42 in HEX
            // gives "AB".
            for (qint16 code : seq.codes())
                if (code >= 32 && code <= 126)
                    text += QChar(code);
            return CommandText::success(text);
        }
        seq.parseText(REPR_ASCII, source, maxSequenceLen);
        return CommandText::success(seq.getSeqRepresentation(repr, bigEndian));
    }
    return to ? toNumber(*type, conversionType, source, repr, bigEndian) : fromNumber(*type, source, repr, bigEndian);
}
