/*
 * Turns sequence codes into text in four representations and reads them back one at a time.
 * Printing runs through printCodes, which picks the ASCII or the numeric token writer for each
 * code. Reading runs through GetSequenceCharacterFromString, which compares a token with the
 * special forms and then passes it to readCharacterValue. Both directions share the token widths
 * of getRepresentationCharWidth. Data codes are 0 to 255, special characters are negative codes,
 * and -1 ends an array or means that nothing was found.
 */
#include "representation.h"

#include "ansi.h"
#include "internalerror.h"

#include <array>
#include <vector>

namespace {

const QString kModule = QStringLiteral("Common Function");

struct ControlName {
    const char* shortName;
    const char* description;
};

// The index is the code itself, so the order of the rows matters: row 13 is CR. Too many rows fail
// to compile, but too few would leave null names at the end.
constexpr std::array<ControlName, 32> kControlNames = {{
    {"NUL", "Null"},
    {"SOH", "Start of heading"},
    {"STX", "Start of text"},
    {"ETX", "Break/end of text"},
    {"EOT", "End of transmission"},
    {"ENQ", "Enquiry"},
    {"ACK", "Positive acknowledgement"},
    {"BEL", "Bell"},
    {"BS", "Backspace"},
    {"HT", "Horizontal tab"},
    {"LF", "Line feed"},
    {"VT", "Vertical tab"},
    {"FF", "Form feed"},
    {"CR", "Carriage return"},
    {"SO", "Shift out"},
    {"SI", "Shift in/XON (resume input)"},
    {"DLE", "Data link escape"},
    {"DC1", "Device control character 1"},
    {"DC2", "Device control character 2"},
    {"DC3", "Device control character 3"},
    {"DC4", "Device control character 4"},
    {"NAK", "Negative Acknowledgement"},
    {"SYN", "Synchronous idle"},
    {"ETB", "End of transmission block"},
    {"CAN", "Cancel"},
    {"EM", "End of medium"},
    {"SUB", "substitute/end of file"},
    {"ESC", "Escape"},
    {"FS", "File seperator"},
    {"GS", "Group seperator"},
    {"RS", "Record seperator"},
    {"US", "Unit seperator"},
}};

// specialForms builds its whole table from this list, so a character added here becomes readable
// in HEX, Decimal and Binary, given that SpecialCharacterCode has a code for it.
constexpr char kSpecialChars[] = {'?', '#', '^', '~', '&', '%', '!'};

// The two written forms read back for each special character, per representation.
struct SpecialForm {
    // Must be exactly as long as the representation's token width, because the reader compares it
    // with a token cut to that width.
    QString form;
    qint16 code;
};

// Built once on the first call and indexed by representation; the ASCII slot stays empty because
// ASCII reading does not look here. For '#', HEX gets "##" and "# ", Decimal "###" and " # ", and
// Binary eight '#' or one '#' with three blanks before and four after it.
const std::array<std::vector<SpecialForm>, 4>& specialForms()
{
    static const std::array<std::vector<SpecialForm>, 4> forms = [] {
        std::array<std::vector<SpecialForm>, 4> f;
        for (char c : kSpecialChars) {
            const QChar ch = QLatin1Char(c);
            const qint16 code = SpecialCharacterCode(c);
            f[REPR_HEX].push_back({QString(2, ch), code});
            f[REPR_HEX].push_back({QString(ch) + QLatin1Char(' '), code});
            f[REPR_DECIMAL].push_back({QString(3, ch), code});
            f[REPR_DECIMAL].push_back({QLatin1Char(' ') + QString(ch) + QLatin1Char(' '), code});
            f[REPR_BINARY].push_back({QString(8, ch), code});
            f[REPR_BINARY].push_back({QString(3, QLatin1Char(' ')) + ch + QString(4, QLatin1Char(' ')), code});
        }
        return f;
    }();
    return forms;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// Expects a character already accepted as a digit. Setting bit 0x20 makes letters lower case, so
// 'B' and 'b' both give 11.
int hexValue(char16_t u)
{
    if (u <= '9')
        return u - '0';
    return (u | 0x20) - 'a' + 10;
}

// Digits of a code 0..255 in a numeric representation, or the special character
// repeated to the token width.
void appendNumericToken(QString& out, int code, int representation)
{
    static const char kHex[] = "0123456789ABCDEF";
    // A special character fills the whole token, which keeps columns aligned: -35 prints as "##"
    // in HEX and "###" in Decimal.
    if (code < 0 && code >= -255) {
        out.append(QString(getRepresentationCharWidth(representation), QChar(char16_t(-code))));
        return;
    }
    // Other codes are cut to their low eight bits, so 300 prints as 44, which is "2C" in HEX.
    const int v = code & 0xFF;
    switch (representation) {
    case REPR_HEX:
        out.append(QLatin1Char(kHex[v >> 4]));
        out.append(QLatin1Char(kHex[v & 15]));
        break;
    case REPR_DECIMAL:
        // Leading zeros are kept because the reader wants full-width tokens: 65 gives "065".
        out.append(QLatin1Char(char('0' + v / 100)));
        out.append(QLatin1Char(char('0' + v / 10 % 10)));
        out.append(QLatin1Char(char('0' + v % 10)));
        break;
    default:
        for (int bit = 7; bit >= 0; --bit)
            out.append(QLatin1Char((v >> bit) & 1 ? '1' : '0'));
        break;
    }
}

// Code 13 prints as "<CR>" and -35 as "<#>"; codes outside the listed ranges, such as 200, print
// as character 127. Reading is not the reverse here: the token reader takes "<CR>" as four
// separate characters.
void appendAsciiToken(QString& out, int code)
{
    if (code >= 32 && code <= 127)
        out.append(QChar(char16_t(code)));
    else if (code >= 0 && code <= 31)
        out.append(getControlCharName(code, true));
    else if (code >= -127 && code <= -32)
        out.append(QLatin1Char('<') + QChar(char16_t(-code)) + QLatin1Char('>'));
    else
        out.append(QChar(char16_t(127)));
}

QString printCodes(std::span<const qint16> codes, bool withSeparator, int representation)
{
    QString out;
    // With the last element left out, a shorter array has nothing to print. In HEX with
    // separators, {65, 66, -1} gives "41 42", while {65, 66} gives just "41".
    if (codes.size() < 2)
        return out;
    const size_t last = codes.size() - 1; // never read
    out.reserve(static_cast<qsizetype>(last) * (getRepresentationCharWidth(representation) + 1));
    for (size_t i = 0; i < last && codes[i] != SEQ_END; ++i) {
        if (withSeparator && i > 0)
            out.append(QLatin1Char(' '));
        if (representation == REPR_ASCII)
            appendAsciiToken(out, codes[i]);
        else
            appendNumericToken(out, codes[i], representation);
    }
    return out;
}

} // namespace

QString getRepresentationName(int representation)
{
    switch (representation) {
    case REPR_ASCII:
        return QStringLiteral("ASCII");
    case REPR_HEX:
        return QStringLiteral("HEX");
    case REPR_DECIMAL:
        return QStringLiteral("Decimal");
    case REPR_BINARY:
        return QStringLiteral("Binary");
    default:
        return QString();
    }
}

bool parseRepresentationLetter(int& representation, const QString& letter)
{
    const QString l = letter.trimmed().toUpper();
    // The position of a letter is its Representation value, so this order must follow the enum.
    static const QString kLetters = QStringLiteral("AHDB");
    representation = 0;
    if (l.size() != 1 || !kLetters.contains(l[0]))
        return false;
    representation = static_cast<int>(kLetters.indexOf(l[0]));
    return true;
}

int getRepresentationCharWidth(int representation)
{
    switch (representation) {
    case REPR_ASCII:
        return 1;
    case REPR_HEX:
        return 2;
    case REPR_DECIMAL:
        return 3;
    case REPR_BINARY:
        return 8;
    default:
        return 0;
    }
}

bool isRepresentationDigit(QChar c, int representation)
{
    const char16_t u = c.unicode();
    switch (representation) {
    case REPR_ASCII:
        return true;
    case REPR_HEX:
        return isHexDigit(c);
    case REPR_DECIMAL:
        return u >= '0' && u <= '9';
    case REPR_BINARY:
        return u == '0' || u == '1';
    default:
        return false;
    }
}

QString getControlCharName(int code, bool withBrackets)
{
    if (code < 0 || code > 31)
        return QString();
    const QString name = QString::fromLatin1(kControlNames[static_cast<size_t>(code)].shortName);
    return withBrackets ? QLatin1Char('<') + name + QLatin1Char('>') : name;
}

QString getControlCharDescription(int code)
{
    if (code < 0 || code > 31)
        return QString();
    return QString::fromLatin1(kControlNames[static_cast<size_t>(code)].description);
}

int charToByteValue(QChar c)
{
    const int b = ansi::fromChar(c);
    // The fallback means that ASCII reading finds a code at any position instead of skipping
    // characters.
    return b < 0 ? '?' : b;
}

bool isSeparatorChar(int code) { return code == 32 || code == 13 || code == 9 || code == 10; }

QString byteToBinaryText(int value)
{
    QString out;
    // The mask keeps the value from being negative, which would print a special character; -1
    // gives "11111111".
    appendNumericToken(out, value & 0xFF, REPR_BINARY);
    return out;
}

QString sequenceToAsciiText(std::span<const qint16> codes, bool withSeparator)
{
    return printCodes(codes, withSeparator, REPR_ASCII);
}

QString sequenceToHexText(std::span<const qint16> codes, bool withSeparator)
{
    return printCodes(codes, withSeparator, REPR_HEX);
}

QString sequenceToDecimalText(std::span<const qint16> codes, bool withSeparator)
{
    return printCodes(codes, withSeparator, REPR_DECIMAL);
}

QString sequenceToBinaryText(std::span<const qint16> codes, bool withSeparator)
{
    return printCodes(codes, withSeparator, REPR_BINARY);
}

int readCharacterValue(const QString& token, int representation)
{
    if (representation < REPR_ASCII || representation > REPR_BINARY)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("readCharacterValue: Illegal representation"),
                           kModule);
    if (representation == REPR_ASCII) {
        if (token.isEmpty())
            raiseInternalError(INTERR_PROCESSING, QStringLiteral("readCharacterValue: Internal error"), kModule);
        return ansi::fromChar(token[0]);
    }
    // Only longer tokens are refused; a short one such as "7" in Decimal is read as 7. The exact
    // width is enforced by GetSequenceCharacterFromString.
    if (token.size() > getRepresentationCharWidth(representation))
        return -1;
    const int base = representation == REPR_HEX ? 16 : representation == REPR_DECIMAL ? 10 : 2;
    int value = 0;
    for (QChar c : token) {
        if (!isRepresentationDigit(c, representation))
            return -1;
        // The digit test above is what makes hexValue valid here. For "1F" the value goes from 1
        // to 1 * 16 + 15 = 31.
        value = value * base + hexValue(c.unicode());
    }
    // Only Decimal can exceed the range, as in "256"; two HEX or eight Binary digits end at 255.
    return value <= 255 ? value : -1;
}

bool GetSequenceCharacterFromString(const QString& sourceText, int& pos, qint16& value, int representation)
{
    const int len = static_cast<int>(sourceText.size());
    if (pos < 1 || pos > len)
        raiseInternalError(INTERR_OUT_OF_RANGE,
                           QStringLiteral("GetSequenceCharacterFromString: pos must be between 1 and len(sourceText)"),
                           kModule);
    const int width = getRepresentationCharWidth(representation);
    if (width == 0)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT,
                           QStringLiteral("GetSequenceCharacterFromString: Illegal representation value"), kModule);

    int v = -1;
    // Stops at the last start where a full token still fits. In HEX, "414 42" read from position 1
    // fails at starts 1 to 4, since each touches a neighbouring character, and finds 66 at start
    // 5, leaving pos at 7. Text that is no token is passed over without any report.
    while (v == -1 && pos <= len - width + 1) {
        const int start = pos - 1; // 0-based
        if (representation == REPR_ASCII) {
            v = charToByteValue(sourceText[start]);
        } else {
            const bool before = start == 0 || isSeparatorChar(sourceText[start - 1].unicode());
            // The end of the text is tested first, so the character behind the token is read only
            // if there is one.
            const bool after = start + width == len || isSeparatorChar(sourceText[start + width].unicode());
            if (before && after) {
                const QStringView token = QStringView(sourceText).mid(start, width);
                for (const SpecialForm& f : specialForms()[static_cast<size_t>(representation)]) {
                    if (token == f.form) {
                        // Special codes are negative too, but must differ from -1, which this
                        // search uses for "not found yet".
                        v = f.code;
                        break;
                    }
                }
                if (v == -1)
                    v = readCharacterValue(token.toString(), representation);
            }
        }
        if (v == -1)
            ++pos;
    }
    if (v == -1) {
        pos = len + 1;
        value = -1;
        return false;
    }
    // After a token at the very end pos is length + 1, which the next call rejects, so callers
    // must compare pos with the length before calling again.
    pos += width;
    value = static_cast<qint16>(v);
    return true;
}
