/*
 * Reads VBScript number and Boolean texts and writes numbers back as text, keeping no state
 * between calls. Number parsing trims the text, hands a leading & to a radix reader, and otherwise
 * copies the accepted characters into a plain string for strtod, so commas and D exponents never
 * reach it. The formatters build digits with snprintf or integer arithmetic and then adjust them.
 * The parsers report failure by returning false, and their outputs count only after true.
 */
#include "platform/vbscript/convert.h"

#include <QChar>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vbs {

namespace {

// Wider than trimBlanks, which strips plain spaces only: a number may also have tabs, line breaks,
// no-break spaces or ideographic spaces around it.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' || c == QChar(0xA0)
           || c == QChar(0x3000);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// &H / &O numbers: up to four hexadecimal digits make an Integer, up to eight a Long.
bool parseRadix(QStringView s, double& value, bool& whole)
{
    // The caller has already matched s[0] as &, so scanning starts at 1. With neither H nor O
    // next, the digits are octal: &17 gives 15.
    int radix = 8;
    qsizetype i = 1;
    if (i < s.size() && (s[i] == u'h' || s[i] == u'H')) {
        radix = 16;
        ++i;
    } else if (i < s.size() && (s[i] == u'o' || s[i] == u'O')) {
        ++i;
    }
    if (i >= s.size())
        return false;
    std::uint64_t v = 0;
    int digits = 0;
    for (; i < s.size(); ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0 || d >= radix)
            return false;
        v = v * std::uint64_t(radix) + std::uint64_t(d);
        // Testing after each digit keeps v below 2^32 before the next multiplication, so the
        // 64-bit accumulator cannot wrap.
        if (v > 0xFFFFFFFFull)
            return false;
        ++digits;
    }
    // Hexadecimal width follows the digits written, leading zeros included; octal width follows
    // the value. &HFFFF becomes -1, &H0FFFF has five digits and stays 65535, and &O177777 equals
    // 0xFFFF and becomes -1.
    if (radix == 16 ? digits <= 4 : v <= 0xFFFF)
        value = double(std::int16_t(std::uint16_t(v)));
    else
        value = double(std::int32_t(std::uint32_t(v)));
    whole = true;
    return true;
}

} // namespace

bool parseNumberDetailed(QStringView text, double& value, bool& isWhole)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    QStringView s = text.mid(b, e - b);
    isWhole = false;
    if (s.isEmpty())
        return false;
    if (s[0] == u'&')
        return parseRadix(s, value, isWhole);

    std::string digits;
    digits.reserve(size_t(s.size()));
    qsizetype i = 0;
    if (s[i] == u'+' || s[i] == u'-') {
        if (s[i] == u'-')
            digits.push_back('-');
        ++i;
        // Blanks may separate the sign from the digits: "- 5" gives -5.
        while (i < s.size() && isBlank(s[i]))
            ++i;
    }
    int mantissaDigits = 0;
    bool sawPoint = false;
    bool lastWasComma = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digits.push_back(char(c));
            ++mantissaDigits;
            lastWasComma = false;
        } else if (c == u',' && !sawPoint && mantissaDigits > 0) {
            // Group sizes are not checked, so "1,2,3" reads as 123. A comma with no digit after it
            // leaves the flag set and the text is rejected below.
            lastWasComma = true; // thousands separator
        } else if (c == u'.' && !sawPoint) {
            sawPoint = true;
            digits.push_back('.');
        } else {
            break;
        }
    }
    if (mantissaDigits == 0 || lastWasComma)
        return false;
    bool hasExponent = false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ++i;
        // D is rewritten as e because strtod does not take it as an exponent mark.
        digits.push_back('e');
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            digits.push_back(char(s[i].unicode()));
            ++i;
        }
        int expDigits = 0;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            digits.push_back(char(s[i].unicode()));
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
        hasExponent = true;
    }
    // Leftover characters reject the whole text, as in "12abc" or "1.5,0".
    if (i != s.size())
        return false;
    value = std::strtod(digits.c_str(), nullptr);
    if (!std::isfinite(value))
        return false;
    // The notation counts as well as the value: "5.0" and "5E0" are not whole, and neither is
    // 2147483648, one past the largest Long.
    isWhole = !sawPoint && !hasExponent && value >= -2147483648.0 && value <= 2147483647.0;
    return true;
}

bool parseNumber(QStringView text, double& value)
{
    bool whole = false;
    return parseNumberDetailed(text, value, whole);
}

namespace {

QString formatG(double v, int precision)
{
    // Negative zero also compares equal to 0 and would otherwise print as "-0".
    if (v == 0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", precision, v);
    return QString::fromLatin1(buf);
}

} // namespace

QString formatDouble(double v)
{
    if (std::isnan(v))
        return QStringLiteral("-1.#IND");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("1.#INF") : QStringLiteral("-1.#INF");
    // Fifteen digits hide binary rounding residue: 0.1 + 0.2 prints as 0.3.
    return formatG(v, 15);
}

QString formatSingle(float v)
{
    if (std::isnan(v) || std::isinf(v))
        return formatDouble(double(v));
    return formatG(double(v), 7);
}

QString formatCurrency(std::int64_t cy)
{
    const bool negative = cy < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest int64, whose
    // positive counterpart does not fit the signed type.
    const std::uint64_t mag = negative ? std::uint64_t(0) - std::uint64_t(cy) : std::uint64_t(cy);
    QString s = QString::number(mag / 10000);
    std::uint64_t frac = mag % 10000;
    if (frac) {
        // Padding to four digits keeps the place value: 500 becomes "0500", then "05", so the
        // result ends in ".05".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    if (negative)
        s.prepend(QLatin1Char('-'));
    return s;
}

// Only plain spaces are trimmed, so a tab beside the word makes it fail; value is then left
// untouched.
bool parseBoolText(QStringView text, bool& value)
{
    // "#TRUE#" and "#FALSE#" are the texts that Booleans have in files.
    const QString t = trimBlanks(text);
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("#true#"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("#false#"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

QString formatFixed(double v, int decimals, bool leadingZero, bool group)
{
    char buf[400];
    // The sign is left out here and decided after rounding. The largest double has 309 digits
    // before the point, so the buffer still has room for decimals.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
    QString digits = QString::fromLatin1(buf);
    qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? digits : digits.left(point);
    QString fracPart = point < 0 ? QString() : digits.mid(point);
    if (group && intPart.size() > 3) {
        QString grouped;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            grouped += intPart[i];
            // Digits still to come decide the commas: in 1234567 they fall after the 1 (six left)
            // and the 4 (three left).
            const qsizetype left = n - i - 1;
            if (left > 0 && left % 3 == 0)
                grouped += QLatin1Char(',');
        }
        intPart = grouped;
    }
    // 0.5 with two decimals becomes ".50", but a bare "0" stays so that the result is not empty.
    if (!leadingZero && intPart == QLatin1String("0") && !fracPart.isEmpty())
        intPart.clear();
    QString result = intPart + fracPart;
    // The rounded digits decide the sign, so -0.004 with two decimals gives "0.00" and not
    // "-0.00".
    bool anyNonZero = false;
    for (QChar c : result)
        if (c >= u'1' && c <= u'9')
            anyNonZero = true;
    if (v < 0 && anyNonZero)
        result.prepend(QLatin1Char('-'));
    return result;
}

QString trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b).toString();
}

} // namespace vbs
