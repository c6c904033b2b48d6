/*
 * Converts the communication settings between the record in memory and the texts of the
 * Communication section, and brings a record's values into range. Loading reads each option with a
 * default and clamps only some of the numbers, so cleanCommSettings has to follow it to settle the
 * type, the signaling level, the aliases and the rules that tie speed and flow control to the
 * channel. Saving writes the channel texts and also the older port numbers derived from them.
 * Nothing here reports an error: unreadable text ends in a fallback value.
 */
#include "commsettings.h"

#include "settings/optionconvert.h"

#include "core/textutil.h"

#include <cmath>
#include <limits>

namespace {

const QString kSection = QStringLiteral("Communication");

// Gives 0 to 15 for a hexadecimal digit in either case and -1 for anything else. The caller checks
// the result against its base, so 8 is still a digit here but ends an octal number.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// One QRL channel of the two is enough, because both share a single speed. Saving and cleaning
// both use this test for the special speed 1.
bool beginsWithQrl(const CommSettings& s)
{
    return s.CommChannelA.startsWith(u"QRL") || s.CommChannelB.startsWith(u"QRL");
}

// The channel text a stored COM number stands for; fallback when it is no number.
QString channelFromPortNumber(const QString& text, const QString& fallback)
{
    int number = 0;
    if (!strictConvert(text, number, NumberWidth::Int16))
        return fallback;
    // Out-of-range numbers are pulled to the nearest port rather than replaced by the fallback: 0
    // gives COM1 and 300 gives COM256.
    return comPortName(qBound(1, number, 256));
}

} // namespace

// The range test relies on the filter values being contiguous from ContentFilterAll to
// ContentFilterComments.
int normalizeContentFilter(int value)
{
    return value >= ContentFilterAll && value <= ContentFilterComments ? value : ContentFilterAll;
}

// Surrounding blanks are ignored and an unknown text means 0. Codes 4 and 5 never come from here,
// since "4" is folded into 3 and "+2" into 2.
int flowControlFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t == u"1")
        return 1;
    if (t == u"2" || t == u"+2")
        return 2;
    if (t == u"3" || t == u"4")
        return 3;
    if (t == u"+0")
        return 6;
    return 0;
}

// Codes 0 to 3 and 6 survive a save and a load. Code 4 is written as "4" but comes back as 3, and
// 5 is written as "+2" but comes back as 2.
QString flowControlToText(int value)
{
    switch (value) {
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("2");
    case 3: return QStringLiteral("3");
    case 4: return QStringLiteral("4");
    case 5: return QStringLiteral("+2");
    case 6: return QStringLiteral("+0");
    default: return QStringLiteral("0");
    }
}

// The result is within 1 to 256 for any text: "COM3:9600" gives 3, "COM300" gives 256 and "COM-5"
// gives 1. The prefix must be in capitals.
int comPortNumber(const QString& channelText)
{
    if (!channelText.startsWith(u"COM"))
        return 1;
    const QString rest = getColonField(channelText, 0, false).mid(3).trimmed();
    if (rest.isEmpty())
        return 1;
    qsizetype i = 0;
    if (rest[0] == u'+' || rest[0] == u'-')
        ++i;
    if (i >= rest.size())
        return 1;
    // isDigit also accepts the digits of other scripts, so the code limit keeps this to ASCII. One
    // stray character makes the whole text count as no number.
    for (qsizetype k = i; k < rest.size(); ++k)
        if (!rest[k].isDigit() || rest[k].unicode() > 127)
            return 1;
    bool ok = false;
    const qlonglong n = rest.toLongLong(&ok);
    // Only digits and a sign are left by now, so a failure means that the number is too large for
    // 64 bits. It is clamped by its sign, as a smaller number would be.
    if (!ok)
        return rest[0] == u'-' ? 1 : 256;
    return int(qBound(1LL, n, 256LL));
}

QString comPortName(int number) { return QStringLiteral("COM") + QString::number(number); }

// Reads the leading number of a speed text and ignores what follows it, so "9600 baud" gives 9600.
// Text without a number gives 0, while a number too large for 32 bits gives the fallback 9600.
int parseBaudRateText(const QString& text)
{
    constexpr int kFallback = 9600;
    QString t;
    // Blanks are dropped everywhere, not just at the ends, so "19 200" is read as 19200.
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            t += c;
    double value = 0;
    // Hexadecimal and octal numbers are marked by a prefix: "&H2580" gives 9600, as does
    // "&O22600".
    if (t.startsWith(u"&H", Qt::CaseInsensitive) || t.startsWith(u"&O", Qt::CaseInsensitive)) {
        const int base = t[1].toUpper() == u'H' ? 16 : 8;
        qsizetype i = 2;
        quint64 n = 0;
        int digits = 0;
        for (; i < t.size(); ++i) {
            const int d = digitValue(t[i]);
            if (d < 0 || d >= base)
                break;
            n = n * quint64(base) + quint64(d);
            ++digits;
            // Checked after each digit, so that a long row of digits cannot wrap around the 64-bit
            // sum.
            if (n > 0xFFFFFFFFull)
                return kFallback;
        }
        // As the classic conversion does: up to 16 bits is a signed 16-bit
        // value, up to 32 bits a signed 32-bit value.
        if (n <= 0xFFFF)
            value = double(qint16(quint16(n)));
        else
            value = double(qint32(quint32(n)));
        if (digits == 0)
            value = 0;
    } else {
        QString number;
        qsizetype i = 0;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            number += t[i++];
        int digits = 0;
        bool point = false;
        for (; i < t.size(); ++i) {
            if (t[i].isDigit() && t[i].unicode() < 128) {
                number += t[i];
                ++digits;
            } else if (t[i] == u'.' && !point) {
                number += t[i];
                point = true;
            } else {
                break;
            }
        }
        if (digits > 0 && i < t.size() && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
            QString exponent = QStringLiteral("e");
            qsizetype k = i + 1;
            if (k < t.size() && (t[k] == u'+' || t[k] == u'-'))
                exponent += t[k++];
            int expDigits = 0;
            while (k < t.size() && t[k].isDigit() && t[k].unicode() < 128) {
                exponent += t[k++];
                ++expDigits;
            }
            // A marker without digits after it is left out, so "96e" is read as 96 instead of
            // failing as a whole.
            if (expDigits > 0)
                number += exponent;
        }
        value = digits > 0 ? number.toDouble() : 0;
    }
    const double rounded = roundHalfEven(value);
    // This has to come before the cast to int, which is undefined for values outside the range of
    // int.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<qint32>::min()
        || rounded > std::numeric_limits<qint32>::max())
        return kFallback;
    // A negative value becomes 0, as with "&HFFFF", which was read as -1. A large one such as
    // 200000000 stops at eight digits.
    return qBound(0, int(rounded), 99999999);
}

// The order matters: the type is settled before the flow-control rule reads it, and each number is
// clamped before a rule compares it.
void cleanCommSettings(CommSettings& s)
{
    if (s.QuorrelSignalingLevel < 0 || s.QuorrelSignalingLevel > 2)
        s.QuorrelSignalingLevel = 0;
    s.ChannelAliasA = s.ChannelAliasA.trimmed();
    s.ChannelAliasB = s.ChannelAliasB.trimmed();
    // Values no name exists for would build settings texts no channel accepts.
    if (s.CommType != 0 && s.CommType != 1)
        s.CommType = 0;
    s.CommParity = qBound(0, s.CommParity, 4);
    s.CommDataBits = qBound(0, s.CommDataBits, 4);
    s.CommStopBits = qBound(0, s.CommStopBits, 2);
    s.CommParErrChar = qBound(0, s.CommParErrChar, 255);
    s.CommSpeed = qBound(0, s.CommSpeed, 99999999);
    if (s.CommFlowControl < 0 || s.CommFlowControl > 6)
        s.CommFlowControl = 0;
    // Type 1 keeps its flow control whatever the channel is. With type 0 only channel A decides.
    if (s.CommType == 0 && !s.CommChannelA.startsWith(u"COM"))
        s.CommFlowControl = 0;
    // Runs after the clamp, so a negative index, which became 0 there, also ends as 1.
    if (s.CommDataBits == 0)
        s.CommDataBits = 1;
    for (QString* channel : {&s.CommChannelA, &s.CommChannelB})
        if (channel->startsWith(u"LOCALIP"))
            channel->replace(QStringLiteral("LOCALIP"), QStringLiteral("LOCALHOST"));
    // Undoes the special form written by saveCommSettings, where a QRL channel without a speed is
    // stored as 1.
    if (s.CommSpeed == 1 && beginsWithQrl(s))
        s.CommSpeed = 0;
}

void loadCommSettings(const SettingsStore& store, CommSettings& s)
{
    strictConvert(getOption(store, kSection, QStringLiteral("CommType"), QStringLiteral("0")), s.CommType,
                  NumberWidth::Int32);
    // The older single-number keys give the defaults of the channel texts.
    const QString fallbackA = s.CommChannelA.isEmpty() ? comPortName(1) : s.CommChannelA;
    const QString fallbackB = s.CommChannelB.isEmpty() ? comPortName(2) : s.CommChannelB;
    // The channel text in use comes from CommChannelA if stored, else from CommPortA, so a store
    // holding just CommPortA=5 gives COM5. The record's earlier channel is used only when the
    // stored port number cannot be converted; a missing number counts as 1.
    const QString derivedA =
        channelFromPortNumber(getOption(store, kSection, QStringLiteral("CommPortA"), QStringLiteral("1")), fallbackA);
    const QString derivedB =
        channelFromPortNumber(getOption(store, kSection, QStringLiteral("CommPortB"), QStringLiteral("2")), fallbackB);
    s.CommChannelA = getOption(store, kSection, QStringLiteral("CommChannelA"), derivedA);
    s.CommChannelB = getOption(store, kSection, QStringLiteral("CommChannelB"), derivedB);
    s.CommSpeed = parseBaudRateText(getOption(store, kSection, QStringLiteral("CommSpeedStr"), QStringLiteral("9600")));
    strictConvert(getOption(store, kSection, QStringLiteral("CommParity"), QStringLiteral("2")), s.CommParity,
                  NumberWidth::Int32);
    s.CommParity = qBound(0, s.CommParity, 4);
    strictConvert(getOption(store, kSection, QStringLiteral("CommParErrChar"), QStringLiteral("63")), s.CommParErrChar,
                  NumberWidth::UInt8);
    strictConvert(getOption(store, kSection, QStringLiteral("CommDataBits"), QStringLiteral("4")), s.CommDataBits,
                  NumberWidth::Int32);
    s.CommDataBits = qBound(0, s.CommDataBits, 4);
    strictConvert(getOption(store, kSection, QStringLiteral("CommStopBits"), QStringLiteral("0")), s.CommStopBits,
                  NumberWidth::Int32);
    s.CommStopBits = qBound(0, s.CommStopBits, 2);
    s.CommFlowControl =
        flowControlFromText(getOption(store, kSection, QStringLiteral("CommFlowControl"), QStringLiteral("0")));
    strictConvert(getOption(store, kSection, QStringLiteral("QuorrelSignalingLevel"), QStringLiteral("0")),
                  s.QuorrelSignalingLevel, NumberWidth::Int32);
    s.ChannelAliasA = getOption(store, kSection, QStringLiteral("ChannelAliasA"), QString());
    s.ChannelAliasB = getOption(store, kSection, QStringLiteral("ChannelAliasB"), QString());
}

// Writes the record as it stands, without cleaning it first.
void saveCommSettings(SettingsStore& store, const CommSettings& s)
{
    saveOption(store, kSection, QStringLiteral("CommType"), QString::number(s.CommType));
    // The port number is kept beside the channel text for the older key. A channel that is no COM
    // port is written as 1 here, which does no harm on loading because the channel text takes
    // precedence.
    saveOption(store, kSection, QStringLiteral("CommPortA"), QString::number(comPortNumber(s.CommChannelA)));
    saveOption(store, kSection, QStringLiteral("CommPortB"), QString::number(comPortNumber(s.CommChannelB)));
    saveOption(store, kSection, QStringLiteral("CommChannelA"), s.CommChannelA);
    saveOption(store, kSection, QStringLiteral("CommChannelB"), s.CommChannelB);
    // Speed 0 on a QRL channel is stored as 1, and cleanCommSettings turns it back into 0 after
    // loading. On other channels 0 is stored as it is.
    const bool qrlWithoutSpeed = s.CommSpeed == 0 && beginsWithQrl(s);
    saveOption(store, kSection, QStringLiteral("CommSpeedStr"),
               qrlWithoutSpeed ? QStringLiteral("1") : QString::number(s.CommSpeed));
    saveOption(store, kSection, QStringLiteral("CommParity"), QString::number(s.CommParity));
    saveOption(store, kSection, QStringLiteral("CommParErrChar"), QString::number(s.CommParErrChar));
    saveOption(store, kSection, QStringLiteral("CommDataBits"), QString::number(s.CommDataBits));
    saveOption(store, kSection, QStringLiteral("CommStopBits"), QString::number(s.CommStopBits));
    saveOption(store, kSection, QStringLiteral("CommFlowControl"), flowControlToText(s.CommFlowControl));
    saveOption(store, kSection, QStringLiteral("QuorrelSignalingLevel"), QString::number(s.QuorrelSignalingLevel));
    saveOption(store, kSection, QStringLiteral("ChannelAliasA"), s.ChannelAliasA);
    saveOption(store, kSection, QStringLiteral("ChannelAliasB"), s.ChannelAliasB);
}
