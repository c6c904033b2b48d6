/*
 * Turns stored serial settings into texts for display and port set-up, and baud texts back into
 * numbers. Most choices are kept as an index into one of the tables below, which nameAt looks up.
 * getChannelSettingsString picks a channel's text and, where line settings are called for, appends
 * what getSerialParameterString builds. Baud texts go through leadingNumber, whose result
 * parseBaudRate rounds and limits. No state is kept between calls.
 */
#include "serialvocabulary.h"

#include "core/internalerror.h"
#include "model/channelsettings.h"

#include <QStringList>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The order matters: callers hold positions, and getBaudRateIndex returns 6 for an unknown text,
// which has to stay the place of 9600.
const char* const kBaudRates[] = {"110",   "300",   "600",   "1200",  "2400",  "4800",   "9600",  "14400",
                                  "19200", "28800", "38400", "56000", "57600", "115200", "230400"};
const char* const kDataBits[] = {"4", "5", "6", "7", "8"};
const char* const kStopBits[] = {"1", "1.5", "2"};
const char* const kParities[] = {"Even", "Mark", "None", "Odd", "Space"};
// getSerialParameterString switches on these positions by number: 2 and 5 give RTSCTS, 3 XONXOFF,
// 6 RTSSEND. An entry inserted in the middle would shift them.
const char* const kFlowControls[] = {"No Handshaking",      "Manual RTS/DTR Control", "RTS/CTS Handshaking",
                                     "XON/XOFF Handshaking", "RTS/CTS + XON/XOFF",     "RTS/CTS (Single Byte)",
                                     "RTS high while sending"};
const char* const kLineModes[] = {"0-RS232/TTL", "1-RS485/422", "2-Inverted"};

template <std::size_t N>
QString nameAt(const char* const (&table)[N], int index)
{
    return index >= 0 && index < static_cast<int>(N) ? QString::fromLatin1(table[index]) : QString();
}

// The classic leading-number conversion: blanks and TABs anywhere are skipped; the
// longest leading number is taken (sign, digits, point, exponent E or D; or &H / &O
// with hexadecimal or octal digits, which give 16-bit values while they fit 16 bits).
// False when the number is too large.
bool leadingNumber(const QString& text, double& value)
{
    std::string s;
    // A character beyond ASCII becomes 0x7F, which no test below accepts, so it ends the number
    // instead of being cut down to a byte that might look like a digit.
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x7f');
    value = 0;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const bool hex = s[1] == 'H' || s[1] == 'h';
        unsigned long long v = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            const char c = s[i];
            int digit;
            if (c >= '0' && c <= '7')
                digit = c - '0';
            else if (hex && (c == '8' || c == '9'))
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            v = v * (hex ? 16 : 8) + static_cast<unsigned>(digit);
            if (v > 0xFFFFFFFFull)
                return false;
        }
        // Up to 16 bits the top bit is the sign: &HFFFF gives -1 and &H8000 gives -32768, while
        // &H10000 gives 65536. Longer values take their sign from bit 31, so &HFFFFFFFF is -1 too.
        if (v <= 0xFFFF)
            value = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
        else
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    std::size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number.push_back(s[i++]);
    // Digits on either side of the point count, so ".5" and "5." are numbers, while "." or "-"
    // alone leaves the value at 0.
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        number.push_back(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back(s[i++]);
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            number.push_back(s[i++]);
            digits = true;
        }
    }
    if (!digits)
        return true;
    // The exponent is collected apart and joined only when it has digits: 96E stays 96, while 1D3
    // is rewritten as 1e3 for strtod and gives 1000.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        bool expDigits = false;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            exponent.push_back(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    value = std::strtod(number.c_str(), nullptr);
    // strtod returns infinity for a number like 1E999, which counts as too large.
    return std::isfinite(value);
}

} // namespace

QString formatLibraryVersion(std::int32_t version)
{
    // Example: 66051 is 1 * 65536 + 2 * 256 + 3 and gives V1.2.3.
    const std::int32_t major = version / 65536;
    const std::int32_t minor = (version / 256) % 256;
    const std::int32_t revision = version % 256;
    return QStringLiteral("V%1.%2.%3").arg(major).arg(minor).arg(revision);
}

int getBaudRateIndex(const QString& text)
{
    const QString t = text.trimmed();
    for (int i = 0; i < static_cast<int>(std::size(kBaudRates)); ++i)
        if (t == QLatin1String(kBaudRates[i]))
            return i;
    return 6;
}

QString getBaudRateName(int index) { return nameAt(kBaudRates, index); }

QString longToText(std::int32_t value) { return QString::number(value); }

// 9600 replaces only numbers outside 32 bits: 3000000000 gives 9600, but 200000000 is cut to
// 99999999, and a negative or missing number gives 0.
std::int32_t parseBaudRate(const QString& text)
{
    double value = 0;
    if (!leadingNumber(text, value))
        return 9600;
    const double rounded = std::nearbyint(value); // ties to even
    // The range is tested while the value is still a double, because converting one that does not
    // fit into an int32 is undefined behaviour.
    if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return 9600;
    const auto n = static_cast<std::int32_t>(rounded);
    if (n < 0)
        return 0;
    return n > 99999999 ? 99999999 : n;
}

QString getDataBitsName(int index) { return nameAt(kDataBits, index); }
QString getStopBitsName(int index) { return nameAt(kStopBits, index); }
QString getParityName(int index) { return nameAt(kParities, index); }
QString getFlowControlName(int index) { return nameAt(kFlowControls, index); }
QString getLineModeName(int index) { return nameAt(kLineModes, index); }

// Example: COM3 at 9600 baud, no parity, 8 data bits, 1 stop bit, no flow control and
// CommParErrChar 0 gives COM3:9600,NONE,8,1,OFF,0. The prefixes are matched with their case.
QString getChannelSettingsString(const CommSettings& settings, int channelIndex)
{
    if (channelIndex != 0 && channelIndex != 1)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("setupCommChannelObjects: Illegal channel no."),
                           QStringLiteral("frmMain"));
    const QString& channel = channelIndex == 0 ? settings.CommChannelA : settings.CommChannelB;
    // A port named by its device path takes the project's line settings as its COM
    // name would, unless the text gives its own.
    if (channel.startsWith(QLatin1String("COM")) || channel.startsWith(QLatin1String("TAP")) ||
        channel.startsWith(QLatin1String("QRL")) ||
        (isDevicePathSettings(channel) && !devicePathHasParameters(channel)))
        return channel + QLatin1Char(':') + getSerialParameterString(settings, channelIndex);
    return channel;
}

QString getSerialParameterString(const CommSettings& settings, int channelIndex)
{
    const QString& channel = channelIndex == 1 ? settings.CommChannelB : settings.CommChannelA;
    const bool professionalTap = channel.startsWith(QLatin1String("QRL"));
    QString speed;
    // With speed 0 the whole text is just NONE, except on a QRL channel: there NONE is only the
    // first field and the others follow, up to the signaling level.
    if (settings.CommSpeed != 0)
        speed = QString::number(settings.CommSpeed);
    else if (!professionalTap)
        return QStringLiteral("NONE");
    else
        speed = QStringLiteral("None");

    QString text = QStringList{speed, getParityName(settings.CommParity), getDataBitsName(settings.CommDataBits),
                               getStopBitsName(settings.CommStopBits)}
                       .join(QLatin1Char(','))
                       .toUpper();
    QString flow = QStringLiteral("OFF");
    // The flow control setting counts only for CommType 0; with another type the field stays OFF.
    if (settings.CommType == 0) {
        switch (settings.CommFlowControl) {
        case 2:
        case 5: flow = QStringLiteral("RTSCTS"); break;
        case 3: flow = QStringLiteral("XONXOFF"); break;
        case 6: flow = QStringLiteral("RTSSEND"); break;
        default: break;
        }
    }
    text += QLatin1Char(',') + flow + QLatin1Char(',') + QString::number(settings.CommParErrChar);
    if (professionalTap)
        text += QLatin1Char(',') + QString::number(settings.QuorrelSignalingLevel);
    return text;
}
