/*
 * Moves the communication settings between the record and the Communication section of a settings
 * store, with the conversions for flow-control codes and COM names that this needs. A load fills
 * the record from texts and defaults, and cleanCommSettings then applies the rules that involve
 * several fields, such as flow control depending on type and channel. A save writes the record
 * unchanged apart from two derived forms: the older port numbers, and speed 1 standing for no
 * speed on a QRL channel. Fields added here need a line in both the loader and the saver.
 */
#include "settings/commsettingsstore.h"

#include "model/channelsettings.h"
#include "model/serialvocabulary.h"

#include "settings/optionconvert.h"

#include "core/textutil.h"

#include <cmath>
#include <limits>

namespace {

const QString kSection = QStringLiteral("Communication");

// The comparison is case-sensitive and looks at both channels, since they share one speed.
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
    // A number that converts but names no port is clamped, so "0" becomes COM1 and "999" becomes
    // COM256. The fallback is not used for these.
    return comPortName(qBound(1, number, 256));
}

} // namespace

int normalizeContentFilter(int value)
{
    return value >= ContentFilterAll && value <= ContentFilterComments ? value : ContentFilterAll;
}

// Several texts lead to one code, so reading is not the exact reverse of writing. Anything
// unknown, including empty text, switches flow control off.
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

// Codes 4 and 5 have texts of their own but are read back as 3 and 2. A code outside 0 to 6 is
// written as "0".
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

int comPortNumber(const QString& channelText)
{
    if (!channelText.startsWith(u"COM"))
        return 1;
    // Only the part before the first colon counts, so in "COM12:9600" the text left after the
    // prefix is "12".
    const QString rest = getColonField(channelText, 0, false).mid(3).trimmed();
    if (rest.isEmpty())
        return 1;
    qsizetype i = 0;
    if (rest[0] == u'+' || rest[0] == u'-')
        ++i;
    // A sign with nothing after it is no number.
    if (i >= rest.size())
        return 1;
    // Checked by hand to admit ASCII digits only, after one optional sign. "COM3x" therefore gives
    // 1 and not 3.
    for (qsizetype k = i; k < rest.size(); ++k)
        if (!rest[k].isDigit() || rest[k].unicode() > 127)
            return 1;
    bool ok = false;
    const qlonglong n = rest.toLongLong(&ok);
    // The text is known to be a number here, so conversion fails only on 64-bit overflow. The sign
    // then tells which end of the range is nearest.
    if (!ok)
        return rest[0] == u'-' ? 1 : 256;
    return int(qBound(1LL, n, 256LL));
}

QString comPortName(int number) { return QStringLiteral("COM") + QString::number(number); }


// Works on the record alone and can be repeated without changing the result further. Unknown
// choices fall back to a default, while indexes and the speed are moved to the nearest valid
// value.
void cleanCommSettings(CommSettings& s)
{
    if (s.QuorrelSignalingLevel < 0 || s.QuorrelSignalingLevel > 2)
        s.QuorrelSignalingLevel = 0;
    s.ChannelAliasA = s.ChannelAliasA.trimmed();
    s.ChannelAliasB = s.ChannelAliasB.trimmed();
    // Values no name exists for would build settings texts no channel accepts.
    if (s.CommType != 0 && s.CommType != 1)
        s.CommType = 0;
    // These clamps come before the rules below, which compare the data bits and the speed with
    // exact values.
    s.CommParity = qBound(0, s.CommParity, 4);
    s.CommDataBits = qBound(0, s.CommDataBits, 4);
    s.CommStopBits = qBound(0, s.CommStopBits, 2);
    s.CommParErrChar = qBound(0, s.CommParErrChar, 255);
    s.CommSpeed = qBound(0, s.CommSpeed, 99999999);
    if (s.CommFlowControl < 0 || s.CommFlowControl > 6)
        s.CommFlowControl = 0;
    // Flow control is for serial ports, named by COM name or device path.
    if (s.CommType == 0 && !s.CommChannelA.startsWith(u"COM") && !isDevicePathSettings(s.CommChannelA))
        s.CommFlowControl = 0;
    // Index 0 passes the clamp above but is not kept; negative indexes arrive here as 0 and become
    // 1 as well.
    if (s.CommDataBits == 0)
        s.CommDataBits = 1;
    // The test looks at the start of the text, in capitals: "LOCALIP:5000" becomes
    // "LOCALHOST:5000".
    for (QString* channel : {&s.CommChannelA, &s.CommChannelB})
        if (channel->startsWith(u"LOCALIP"))
            channel->replace(QStringLiteral("LOCALIP"), QStringLiteral("LOCALHOST"));
    // Speed 1 is the stored sign for a QRL channel without a speed. On any other channel it stays
    // 1.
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
    // The derived names serve only as defaults for the channel texts read next. A missing
    // CommPortB counts as "2" and gives COM2, even if the record already held a channel; the
    // record's own text is used only when the stored number does not convert.
    const QString derivedA =
        channelFromPortNumber(getOption(store, kSection, QStringLiteral("CommPortA"), QStringLiteral("1")), fallbackA);
    const QString derivedB =
        channelFromPortNumber(getOption(store, kSection, QStringLiteral("CommPortB"), QStringLiteral("2")), fallbackB);
    s.CommChannelA = getOption(store, kSection, QStringLiteral("CommChannelA"), derivedA);
    s.CommChannelB = getOption(store, kSection, QStringLiteral("CommChannelB"), derivedB);
    s.CommSpeed = parseBaudRate(getOption(store, kSection, QStringLiteral("CommSpeedStr"), QStringLiteral("9600")));
    strictConvert(getOption(store, kSection, QStringLiteral("CommParity"), QStringLiteral("2")), s.CommParity,
                  NumberWidth::Int32);
    // Parity, data bits and stop bits are clamped at once, but the type and the signaling level
    // stay as read until cleanCommSettings runs.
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

void saveCommSettings(SettingsStore& store, const CommSettings& s)
{
    saveOption(store, kSection, QStringLiteral("CommType"), QString::number(s.CommType));
    // Derived from the channel text for the older key. A device path or network channel gives 1,
    // and the full text saved below is what a later load prefers.
    saveOption(store, kSection, QStringLiteral("CommPortA"), QString::number(comPortNumber(s.CommChannelA)));
    saveOption(store, kSection, QStringLiteral("CommPortB"), QString::number(comPortNumber(s.CommChannelB)));
    saveOption(store, kSection, QStringLiteral("CommChannelA"), s.CommChannelA);
    saveOption(store, kSection, QStringLiteral("CommChannelB"), s.CommChannelB);
    // Without this exchange a QRL channel's missing speed would be stored as "0"; the "1" is
    // turned back when the record is cleaned after loading.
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
