/*
 * Turns option values into stored texts and back, on top of plain reads and writes of the store.
 * The typed getters pass their default as text for an absent key and also hold it as the start
 * value, so a text that does not parse ends in the default as well. strictNumber is the base of
 * the strict side: Boolean, integer and float parsing go through it and change their output on
 * success alone. lenientNumber takes whatever number a text begins with, and the hexadecimal pair
 * keeps multi-line texts on one line.
 */
#include "optionconvert.h"

#include "core/ansi.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

void saveOption(SettingsStore& store, const QString& section, const QString& key, const QString& value)
{
    store.write(section, key, value);
}

QString getOption(const SettingsStore& store, const QString& section, const QString& key, const QString& defaultValue)
{
    return store.read(section, key, defaultValue);
}

QString boolWord(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

void saveBoolSetting(SettingsStore& store, const QString& section, const QString& key, bool value)
{
    saveOption(store, section, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool getBoolSetting(const SettingsStore& store, const QString& section, const QString& key, bool defaultValue)
{
    // Start value for a text that parseBoolText cannot read, since it then leaves value alone.
    bool value = defaultValue;
    parseBoolText(getOption(store, section, key, boolWord(defaultValue)), value);
    return value;
}

void parseBoolText(const QString& text, bool& value)
{
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0) {
        value = true;
        return;
    }
    if (t.compare(u"false", Qt::CaseInsensitive) == 0) {
        value = false;
        return;
    }
    // Numbers are tried after the two plain words: "-1" and "2" give true, "0.0" gives false.
    double number = 0;
    if (strictNumber(t, number)) {
        value = number != 0;
        return;
    }
    const QString lower = t.toLower();
    if (lower == u"wahr" || lower == u"vrai")
        value = true;
    else if (lower == u"falsch" || lower == u"faux")
        value = false;
}

bool strictNumber(const QString& text, double& value)
{
    const QString t = text.trimmed();
    // A locale whose decimal point is not exactly one character falls back to ".".
    const QChar localePoint = QLocale().decimalPoint().size() == 1 ? QLocale().decimalPoint()[0] : QChar(u'.');
    QString normal;
    normal.reserve(t.size());
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        normal += t[i++];
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // One point at most and no group separators: where the locale uses a comma, "1,5" becomes
        // 1.5, but "1.234,5" is refused at its second mark.
        if (c >= u'0' && c <= u'9') {
            normal += c;
            ++digits;
        } else if (!point && (c == u'.' || c == localePoint)) {
            normal += u'.';
            point = true;
        } else {
            return false;
        }
    }
    // Refuses an empty text, a lone sign and a lone point, while ".5" and "5." pass.
    if (digits == 0)
        return false;
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// nearbyint follows the current rounding mode; under the default mode 2.5 gives 2 and 3.5 gives 4.
double roundHalfEven(double value) { return std::nearbyint(value); }

bool strictConvert(const QString& text, int& value, NumberWidth width)
{
    double number = 0;
    if (!strictNumber(text, number))
        return false;
    // Rounding comes before the range check, so for UInt8 255.4 is accepted as 255 while 255.5
    // becomes 256 and is refused.
    const double rounded = roundHalfEven(number);
    double low = 0, high = 0;
    switch (width) {
    case NumberWidth::UInt8: low = 0; high = 255; break;
    case NumberWidth::Int16: low = -32768; high = 32767; break;
    case NumberWidth::Int32: low = std::numeric_limits<qint32>::min(); high = std::numeric_limits<qint32>::max(); break;
    }
    if (rounded < low || rounded > high)
        return false;
    // The cast is defined because the range check has already limited the number to what an int
    // holds.
    value = int(rounded);
    return true;
}

double lenientNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    QString normal;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        normal += text[i++];
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            normal += c;
            ++digits;
        } else if (c == u'.' && !point) {
            normal += c;
            point = true;
        } else {
            // The first character that does not fit ends the number instead of refusing the text:
            // "12abc" gives 12 and "1.2.3" gives 1.2.
            break;
        }
    }
    if (digits == 0)
        return 0;
    const double v = normal.toDouble();
    return std::isfinite(v) ? v : 0;
}

QString formatTenths(qint64 tenths)
{
    const bool negative = tenths < 0;
    // Adding 1 before the negation keeps the smallest qint64 from overflowing; -25 becomes 24 and
    // then 25.
    const quint64 magnitude = negative ? quint64(-(tenths + 1)) + 1 : quint64(tenths);
    const quint64 whole = magnitude / 10;
    const quint64 fraction = magnitude % 10;
    QString text = negative ? QStringLiteral("-") : QStringLiteral(" ");
    // The whole part is left out when it is 0 and a fraction follows; a plain 0 still gives " 0".
    if (whole != 0 || fraction == 0)
        text += QString::number(whole);
    if (fraction != 0)
        text += u'.' + QString::number(fraction);
    return text;
}

QString formatFloatOption(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    char buffer[64];
    // Without a precision to_chars picks the shortest digits that read back the same float. 64
    // characters hold even the longest fixed form, that of very small values.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool parseFloatOption(const QString& text, float& value)
{
    double number = 0;
    if (!strictNumber(text, number))
        return false;
    // Checked while still a double, because a number beyond the float range must not reach the
    // cast below.
    if (std::fabs(number) > double(std::numeric_limits<float>::max()))
        return false;
    value = float(number);
    return true;
}

void saveFloatOption(SettingsStore& store, const QString& section, const QString& key, float value)
{
    saveOption(store, section, key, formatFloatOption(value));
}

float getFloatOption(const SettingsStore& store, const QString& section, const QString& key, float defaultValue)
{
    float value = defaultValue;
    parseFloatOption(getOption(store, section, key, formatFloatOption(defaultValue)), value);
    return value;
}

QString encodeSettingText(const QString& text)
{
    // The limit counts characters of the text, not of the hexadecimal form, which takes up to
    // three characters for each.
    const QString cut = text.left(kMaxEncodedTextLength);
    QString out;
    out.reserve(cut.size() * 3);
    for (qsizetype i = 0; i < cut.size(); ++i) {
        const int code = ansi::fromChar(cut[i]);
        if (i > 0)
            out += u' ';
        // Padded to two digits so that decoding can pair them: "A" and a line feed give "41 0A".
        out += QStringLiteral("%1").arg(code < 0 ? 63 : code, 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}

namespace {

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// Line breaks and tabs count as well as blanks, so a wrapped hexadecimal text still decodes.
bool isSeparator(QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; }

} // namespace

QString decodeSettingText(const QString& text)
{
    QString out;
    qsizetype i = 0;
    // One token is taken per pass; trailing separators leave an empty token, which ends the loop.
    while (i < text.size() && out.size() < kMaxEncodedTextLength) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !isSeparator(text[i]))
            ++i;
        const QStringView token = QStringView(text).mid(start, i - start);
        if (token.isEmpty())
            break;
        // A run of digits without blanks is read two by two.
        if (token.size() % 2 == 0 || token.size() == 1) {
            // "4142" gives the codes 41 and 42. One bad digit drops the whole token, as does an
            // odd length above 1, and reading goes on with the next token.
            bool good = true;
            for (QChar c : token)
                good = good && hexDigit(c) >= 0;
            if (!good)
                continue;
            if (token.size() == 1) {
                out += ansi::toChar(uchar(hexDigit(token[0])));
                continue;
            }
            // The limit is tested here too, because a single long token can pass it on its own.
            for (qsizetype k = 0; k + 1 < token.size() && out.size() < kMaxEncodedTextLength; k += 2)
                out += ansi::toChar(uchar(hexDigit(token[k]) * 16 + hexDigit(token[k + 1])));
        }
    }
    return out;
}
