/*
 * Reads decimal numbers and hexadecimal ids from settings texts. settingsNumber checks the whole
 * text against its own grammar before converting it; the integer conversions build on it, adding
 * rounding and a range check. Outputs are written only on success.
 */
#include "model/numbertext.h"

#include <cmath>
#include <limits>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

template <typename T>
bool toInteger(const QString& text, T& value)
{
    const std::optional<double> v = settingsNumber(text);
    if (!v)
        return false;
    // So 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(*v); // the default rounding mode rounds halves to even
    // The check follows the rounding: for 16 bits 32767.4 fits, but 32767.5 becomes 32768 and is
    // refused.
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        return false;
    value = static_cast<T>(r);
    return true;
}

} // namespace

std::optional<double> settingsNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(t[i])) {
        ++i;
        ++digits;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Catches well-formed numbers too large for a double, such as 1e999.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool isSettingsNumber(const QString& text) { return settingsNumber(text).has_value(); }

bool settingsToInt32(const QString& text, std::int32_t& value) { return toInteger(text, value); }

bool settingsToInt16(const QString& text, std::int16_t& value) { return toInteger(text, value); }

bool parseHexId16(const QString& text, std::uint16_t& value)
{
    QString t = text.trimmed().toUpper();
    if (t.startsWith(QLatin1String("0X")))
        t.remove(0, 2);
    if (t.endsWith(u'H'))
        t.chop(1);
    if (t.isEmpty())
        return false;
    std::uint32_t v = 0;
    for (QChar c : t) {
        int d;
        if (isDigit(c))
            d = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        else
            return false;
        v = v * 16 + std::uint32_t(d);
        // Checking after each digit keeps the 32-bit sum from overflowing, however long the text;
        // leading zeros do no harm.
        if (v > 0xFFFF)
            return false;
    }
    value = static_cast<std::uint16_t>(v);
    return true;
}
