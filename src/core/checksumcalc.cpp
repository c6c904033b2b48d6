/*
 * Turns one line of checksum text into positions, sizes and flags, then uses them to check, write,
 * preview or describe a checksum; the arithmetic itself is left to the functions of namespace
 * checksum. setChecksumSpec has to run first: it splits the line with specPattern, converts the
 * numbers with readSpecNumber and fills the members that the const methods read. Positions stay
 * relative, negative from the right, until a sequence is at hand and resolvePosition turns them
 * into indexes for its length. Within these steps an algorithm error becomes an empty text in
 * calcOrEmpty, while the static calc and calcCRCWithParameters let it through to the caller.
 */
#include "checksumcalc.h"

#include "checksum.h"
#include "travinelerror.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace {

// The blanks of a specification are the characters QString::trimmed removes, in the
// pattern too, so a normalized line analyses to itself (a no-break space included).
QString blankClass()
{
    QString ranges;
    // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop. Neighbouring
    // blanks are joined into one range: tab to carriage return gives \x{9}-\x{d}.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (!QChar(char16_t(c)).isSpace())
            continue;
        char32_t last = c;
        while (last < 0xFFFF && QChar(char16_t(last + 1)).isSpace())
            ++last;
        ranges += QStringLiteral("\\x{%1}").arg(uint(c), 0, 16);
        if (last != c)
            ranges += QStringLiteral("-\\x{%1}").arg(uint(last), 0, 16);
        c = last;
    }
    return ranges;
}

// Groups: 1 area as typed, 2 and 3 its numbers, 4 specifier, 5 option word, 6 its
// first letter, 7 "@" part as typed, 8 its number, 9 comment mark, 10 comment.
const QRegularExpression& specPattern()
{
    // Each thread compiles its own pattern on first use, so the returned reference must not
    // outlive the calling thread.
    thread_local const QRegularExpression pattern = [] {
        // %1: the blanks.
        const QString text =
            QStringLiteral(R"(^[%1]*(\([%1]*([\d.\-]*)[%1]*,[%1]*([\d.\-]*)[%1]*\))?[%1]*([^#'%1]*)[%1]*((A|L)[^%1]*)?)"
                           R"([%1]*(@[%1]*([\d.\-]*))?[%1]*(#|')?(.*)$)")
                .arg(blankClass());
        // Case is ignored and the option word may be longer than its letter, so "all" counts as A.
        // Text that fits no earlier group becomes the comment even without a mark: "MOD256 foo" is
        // MOD256 with the comment foo.
        QRegularExpression re(text, QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        re.optimize();
        return re;
    }();
    return pattern;
}

// calc, with any failure counting as no checksum.
QString calcOrEmpty(const ClSequence& seq, int start, int end, const QString& specifier, bool bigEndian)
{
    // The separator is off, so two hex digits stand for each byte; the callers derive sizes and
    // values from that. Exceptions of other types pass through.
    try {
        return checksum::calc(seq.codes(), start, end, specifier, false, bigEndian);
    } catch (const TravinelError&) {
        return {};
    }
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// In the LRC-ASCII line CR and LF are the characters -2 and -1, so the two hex digits start at -4
// and the area ends right before them at -5.
const QStringList& ClChecksumCalc::exampleLines()
{
    static const QStringList lines = {
        QStringLiteral("# (off, no checksum)"),
        QStringLiteral("MOD256 # simple one byte sum on all but the last character"),
        QStringLiteral("CRC-MODBUS L #  MODBUS RTU checksum. Lower Byte first ('Little Endian')"),
        QStringLiteral("(2, -5) LRC-ASCII A @ -4 # MODBUS ASCII checksum is LRC over readable HEX data, excluding "
                       "start ':' and end 'CR/LF'"),
        QStringLiteral("(2, -2) LRC # Binary LRC, e.g. for POS/payment protocols with STX/ETX telegrams"),
        QStringLiteral("(1,3) CRC-16 @ 10 # CRC-16 checksum over the first 3 bytes."),
        QStringLiteral("(2, -5) CRC:8,07,00,00,No,Yes # CRC with custom, non-standard spec."),
    };
    return lines;
}

QString ClChecksumCalc::calc(const ClSequence& sequenceData, int startPos, int endPos, const QString& checksumSpec,
                             bool resultWithSeparator, bool bigEndian)
{
    return checksum::calc(sequenceData.codes(), startPos, endPos, checksumSpec, resultWithSeparator, bigEndian);
}

qint32 ClChecksumCalc::calcCRCWithParameters(qint16 Width, qint32 polynominal, qint32 initialRemainder,
                                             qint32 finalXOR, bool reflectedInput, bool reflectedOutput,
                                             std::span<const qint16> msgData, qint32 firstIndex, qint32 lastIndex,
                                             int lowerBound)
{
    return checksum::calcCRCWithParameters(Width, polynominal, initialRemainder, finalXOR, reflectedInput,
                                           reflectedOutput, msgData, firstIndex, lastIndex, lowerBound);
}

// The positions left here are those of a one-character checksum at the end: result at -1, area up
// to -2.
void ClChecksumCalc::reset()
{
    m_valid = false;
    m_specifier.clear();
    m_specComment.clear();
    m_areaStartText.clear();
    m_areaEndText.clear();
    m_resultPositionText.clear();
    m_areaStart = 0;
    m_areaEnd = -2;
    m_resultStart = -1;
    m_resultSize = 0;
    m_resultIsAsciiText = false;
    m_lowestByteFirst = false;
}

// An unknown algorithm or a number out of range still returns true with the line normalized, so
// callers have to ask valid() before they rely on the result.
bool ClChecksumCalc::setChecksumSpec(QString& checksumSpec)
{
    reset();
    int a = 0;
    int b = 0;
    int p = 0;
    QString normalized;

    checksumSpec = checksumSpec.trimmed();
    const QRegularExpressionMatch m = specPattern().match(checksumSpec);
    if (!m.hasMatch()) {
        checksumSpec = normalized;
        return false;
    }

    const QString area = m.captured(1);
    if (!area.isEmpty())
        normalized = area + QLatin1Char(' ');

    m_areaStartText = m.captured(2);
    if (!m_areaStartText.isEmpty())
        a = readSpecNumber(m_areaStartText);
    m_areaEndText = m.captured(3);
    if (!m_areaEndText.isEmpty())
        b = readSpecNumber(m_areaEndText);

    // The pattern ends the specifier at the first blank, so the fields of a "CRC:" specifier have
    // to be written without blanks in a line, although parseCrcParameters accepts them.
    m_specifier = m.captured(4).toUpper();
    normalized += m_specifier;

    const QString optionLetter = m.captured(6).toUpper();
    if (!optionLetter.isEmpty()) {
        m_resultIsAsciiText = optionLetter == QLatin1String("A");
        m_lowestByteFirst = optionLetter == QLatin1String("L");
        normalized += QLatin1Char(' ') + m.captured(5);
    }

    if (!m_specifier.isEmpty()) {
        // A trial over one character fixes how many characters the checksum takes.
        const ClSequence probe = ClSequence::fromCodes({0});
        const QString trial = calcOrEmpty(probe, 0, 0, m_specifier, true);
        // A 16-bit CRC gives four hex digits: two characters when stored as bytes, four with
        // option A. An empty trial means an unusable specifier; the size then becomes 1 so that
        // the default positions can still be derived.
        m_resultSize = m_resultIsAsciiText ? int(trial.size()) : int(trial.size()) / 2;
        if (m_resultSize != 0)
            m_valid = true;
        else
            m_resultSize = 1;
    }

    m_resultPositionText = m.captured(8);
    if (!m_resultPositionText.isEmpty()) {
        p = readSpecNumber(m_resultPositionText);
        normalized += QLatin1Char(' ') + m.captured(7);
    }

    // A comment of blanks alone (a line break behind the mark) adds nothing, so the
    // normalized line does not end in a mark that the next reading drops.
    m_specComment = m.captured(10).trimmed();
    // Either comment mark comes back as #.
    if (!m_specComment.isEmpty())
        normalized += QLatin1String(" # ") + m_specComment;

    // The checksum defaults to the end of the sequence; written positions count from
    // 1 on the left and from -1 on the right.
    m_resultStart = -m_resultSize;
    // 10 becomes index 9, while -4 is kept until the length is known. Zero or no number leaves the
    // default.
    if (p != 0)
        m_resultStart = p >= 1 ? p - 1 : p;

    // The area defaults to everything before the checksum. A second number of 1 or
    // more is a length, otherwise a position.
    m_areaStart = 0;
    m_areaEnd = m_resultStart - 1;
    // (1,3) gives 0 to 2 and (2,-5) gives 1 to -5. The second number counts only with a nonzero
    // first one, so (0,5) keeps the default area.
    if (a != 0) {
        m_areaStart = a >= 1 ? a - 1 : a;
        m_areaEnd = b;
        if (b >= 1)
            m_areaEnd = m_areaStart + b - 1;
    }

    // readSpecNumber limits numbers that are too large to 9999 on either side, which this test
    // still recognises. It has to follow the trial, which may already have set m_valid.
    if (isSpecNumberIllegal(QString::number(a)) || isSpecNumberIllegal(QString::number(b)) ||
        isSpecNumberIllegal(QString::number(p)))
        m_valid = false;

    checksumSpec = normalized;
    return true;
}

bool ClChecksumCalc::calcFromSpec(ClSequence& sequenceData, bool storeResult) const
{
    if (!m_valid)
        return false;
    const int n = sequenceData.size();
    // The range is checked here because checksum::calc would clamp a start or end outside the
    // sequence and return the checksum of a different area.
    const int s = resolvePosition(m_areaStart, n);
    const int e = resolvePosition(m_areaEnd, n);
    const int r = resolvePosition(m_resultStart, n);
    // A checksum that does not fit the sequence can be neither right nor written.
    if (s < 0 || e < s || e >= n)
        return false;
    // With 8 characters and a two-byte checksum, index 6 is the last start that fits.
    if (r < 0 || r > n - m_resultSize)
        return false;

    const QString text = calcOrEmpty(sequenceData, s, e, m_specifier, !m_lowestByteFirst);
    if (text.isEmpty())
        return false;

    // All values come from the one computation, before anything is written, so a
    // result inside its own area is computed over the old contents.
    std::vector<int> values(static_cast<size_t>(m_resultSize));
    // The loop relies on the text having the length found by the trial in setChecksumSpec. Without
    // option A each pair of digits is one byte: "1A2B" gives 26 and 43.
    for (int k = 0; k < m_resultSize; ++k) {
        if (m_resultIsAsciiText)
            values[k] = text.at(k).unicode();
        else
            values[k] = text.mid(2 * k, 2).toInt(nullptr, 16);
    }
    bool correct = true;
    for (int k = 0; k < m_resultSize; ++k) {
        // Each character is compared before it is overwritten, so even with storeResult the return
        // value tells whether the old checksum was right.
        if (sequenceData.getCharacter(r + k) != values[k])
            correct = false;
        if (storeResult)
            sequenceData.setCharacter(r + k, values[k]);
    }
    return correct;
}

QString ClChecksumCalc::getDocumentedSequence(const ClSequence& seqExample, int representation) const
{
    if (notUsed())
        return seqExample.getClipboardText(representation);

    // Wildcards and other special characters are computed as their character codes.
    ClSequence t(seqExample);
    // The changes go to the copy. Code -1 becomes 1, and the mask keeps larger ones within a byte.
    for (int i = 0; i < t.size(); ++i) {
        const int c = t.getCharacter(i);
        if (c < 0)
            t.setCharacter(i, (-c) & 0xFF);
    }
    // The return value is not needed: if the area or result does not fit, the copy stays without a
    // new checksum and is still shown.
    calcFromSpec(t, true);

    const int n = t.size();
    const int s = resolvePosition(m_areaStart, n);
    const int e = resolvePosition(m_areaEnd, n);
    const int r = resolvePosition(m_resultStart, n);
    // Only the length of this text is used, to place the closing parenthesis, so the byte order
    // does not matter.
    const QString text = calcOrEmpty(t, s, e, m_specifier, true);
    int m = m_resultIsAsciiText ? int(text.size()) : int(text.size()) / 2;
    if (m == 0)
        m = 1;

    QString out;
    ClSequence one;
    // With area 0 to 2 and the result at 3, the brace closes after the third character, a blank
    // follows, and " = (" adds its own, hence the two blanks in "{01 02 03}  = (06) ". A position
    // outside the sequence matches no index and draws no mark.
    for (int i = 0; i < n; ++i) {
        if (i == s)
            out += QLatin1Char('{');
        if (i == r)
            out += QLatin1String(" = (");
        t.getPart(i, i, one);
        out += one.getClipboardText(representation);
        if (i == r + m - 1)
            out += QLatin1Char(')');
        if (i == e)
            out += QLatin1Char('}');
        out += QLatin1Char(' ');
    }
    return out;
}

QString ClChecksumCalc::getChecksumSpecExplanation() const
{
    // This test comes first because a line without an algorithm is not valid either and would
    // otherwise be reported as an error.
    if (notUsed())
        return QStringLiteral("Off. Not used.");
    if (m_valid) {
        QString text = quoted(m_specifier) + QLatin1String(" checksum from character pos ") +
                       quoted(positionText(m_areaStart));
        // A length can be given when the end is numerically above the start: 0 to 2 is length 3,
        // -5 to -3 as well. For 1 to -5 the length depends on the sequence, so the end position is
        // named.
        if (m_areaEnd - m_areaStart > 0)
            text += QLatin1String(" with length ") + QString::number(m_areaEnd - m_areaStart + 1);
        else
            text += QLatin1String(" to pos ") + quoted(positionText(m_areaEnd));
        text += QLatin1String(". Store result at pos ") + quoted(positionText(m_resultStart));
        if (m_resultIsAsciiText)
            text += QLatin1String(" in readable text format");
        if (m_lowestByteFirst)
            text += QLatin1String(" with lowest byte first / Litte Endian");
        return text + QLatin1Char('.');
    }
    QString text = QStringLiteral("INVALID! CORRECTION NEEDED: ");
    // The texts as typed are tested, so the message can quote them. The specifier is blamed only
    // when all three numbers are in range.
    if (isSpecNumberIllegal(m_areaStartText))
        text += QLatin1String("illegal checksum area start: ") + m_areaStartText;
    else if (isSpecNumberIllegal(m_areaEndText))
        text += QLatin1String("illegal checkum area end/length: ") + m_areaEndText;
    else if (isSpecNumberIllegal(m_resultPositionText))
        text += QLatin1String("illegal result position: ") + m_resultPositionText;
    else
        text += QLatin1String("illegal specifier: ") + m_specifier;
    return text;
}

QString ClChecksumCalc::positionText(int position)
{
    // The 64-bit type lets even the smallest int be negated. Index 0 becomes 1, and -2 becomes 2.
    const qint64 m = position < 0 ? -qint64(position) : qint64(position) + 1;
    const int last = int(m % 10);
    // The last two digits single out 11 to 13, which take "th": 111 gives 111th, but 21 gives
    // 21st.
    const int lastTwo = int(m % 100);
    const char* suffix = "th";
    if (last >= 1 && last <= 3 && (lastTwo < 10 || lastTwo > 20))
        suffix = last == 1 ? "st" : last == 2 ? "nd" : "rd";
    return QString::number(m) + QLatin1String(suffix) +
           QLatin1String(position < 0 ? " from right" : " from left");
}

int ClChecksumCalc::readSpecNumber(const QString& text)
{
    // One above the limit, this value is both the clamp and the mark of an illegal number.
    constexpr int kOutOfRange = kSpecNumberLimit + 1;
    // The longest leading part that forms a decimal number.
    int i = 0;
    const int len = int(text.size());
    auto isDigit = [&](int k) { return k < len && text[k].unicode() >= '0' && text[k].unicode() <= '9'; };
    if (i < len && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    int digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < len && text[i] == u'.') {
        int j = i + 1;
        while (isDigit(j))
            ++j;
        // A point counts only with a digit behind it: "5." is read as 5, "1.2.3" as 1.2.
        if (j > i + 1) {
            digits += j - i - 1;
            i = j;
        }
    }
    // An empty text or a lone "-" gives 0, which setChecksumSpec treats as not written.
    if (digits == 0)
        return 0;
    bool ok = false;
    const double v = text.left(i).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return kOutOfRange;
    // Both limits have to be applied before the cast, since converting a double outside the int
    // range is undefined.
    if (v > kOutOfRange)
        return kOutOfRange;
    if (v < -kOutOfRange)
        return -kOutOfRange;
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<int>(std::nearbyint(v));
}

// 9998.5 rounds to 9998 and is accepted, while 9999 and -20000 are illegal.
bool ClChecksumCalc::isSpecNumberIllegal(const QString& text)
{
    const int v = readSpecNumber(text);
    return v > kSpecNumberLimit || v < -kSpecNumberLimit;
}
