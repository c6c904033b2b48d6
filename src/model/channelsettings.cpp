/*
 * Turns a typed channel text into settings of one channel kind and back into one canonical
 * spelling, or into a message saying why it was refused. checkChannelSettings runs the whole path:
 * normalizeChannelSettings tidies the text and swaps a device path for its COM name,
 * channelTypeOfSettings picks the kind by prefix, and checkAs calls that kind's parser and then
 * its canonical writer. The parsers expect normalised text and hand over their result only after
 * the last check, so a refused text leaves the caller's struct as it was. No state is kept between
 * calls.
 */
#include "model/channelsettings.h"

#include "core/textutil.h"
#include "model/numbertext.h"

#include <QStringList>

namespace {

bool startsWithCi(const QString& text, QLatin1String prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// Signs, spaces, dots and digits of other scripts make this false, and so does an empty text.
bool isAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A port field: empty gives the default, otherwise 1..65535.
bool parsePortField(const QString& field, std::int32_t& port)
{
    if (field.isEmpty()) {
        port = channelsettings::kDefaultTcpPort;
        return true;
    }
    std::int32_t v = 0;
    // The port is handed over only when it is in range: 65535 passes, 65536 rejects the whole
    // text.
    if (!settingsToInt32(field, v) || v < 1 || v > 65535)
        return false;
    port = v;
    return true;
}

bool isNumericIpAddress(const QString& host)
{
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        std::int16_t v = 0;
        if (!settingsToInt16(part, v) || v < 0 || v > 255)
            return false;
    }
    return true;
}

// Accepts a numeric address or a host name. The two local names become one, so that they share a
// canonical text.
bool parseHost(const QString& field, QString& host)
{
    if (field == QLatin1String("LOCALHOST") || field == QLatin1String("LOCALIP")) {
        host = QStringLiteral("LOCALHOST");
        return true;
    }
    // Dropping the dots tells an address from a name: "10.0.1" becomes "1001", a number, and must
    // then pass as a full address, which it does not. "PLC1.LOCAL" is no number even without its
    // dot and is checked only for forbidden characters.
    QString withoutDots = field;
    withoutDots.remove(u'.');
    if (isSettingsNumber(withoutDots)) {
        if (!isNumericIpAddress(field))
            return false;
    } else {
        static const QString forbidden = QStringLiteral("\"*/<>?\\|");
        for (QChar c : field)
            if (forbidden.contains(c))
                return false;
    }
    host = field;
    return true;
}

// One of the two HID option numbers: empty is 0, outside 0..255 becomes 0.
bool parseHidOption(const QString& text, std::int16_t& option)
{
    option = 0;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    // Being no number rejects the text, while being out of range does not: 300 passes here, fails
    // the range test below and leaves the option at 0.
    const std::optional<double> v = settingsNumber(t);
    if (!v)
        return false;
    std::int32_t n = 0;
    if (settingsToInt32(t, n) && n >= 0 && n <= 255)
        option = static_cast<std::int16_t>(n);
    return true;
}

// The parameter part with a parity letter ("N", "E", "O", "M", "S") as the word the
// program writes, which the port also understands.
QString withParityWord(QStringList fields)
{
    // The caller has to make sure that there is a second field; parseComSettings does so by asking
    // for at least four.
    static const char* const words[] = {"NONE", "EVEN", "ODD", "MARK", "SPACE"};
    const QString parity = fields[1].trimmed();
    // Only a single capital letter is replaced: "9600,E,7,1" becomes "9600,EVEN,7,1". A parity
    // already written as a word, or one not in the list, stays as it is.
    for (const char* word : words)
        if (parity.size() == 1 && parity[0] == QLatin1Char(word[0]))
            fields[1] = QLatin1String(word);
    return fields.join(u',');
}

// Why a device port's parameter part was refused when its port name is right: the line
// settings it lacks, or a baud rate that is no number above 0. "" for anything else.
// The port is named as the user named it (portName), by default by its COM name.
QString comParametersProblem(const QString& normalized, const QString& portName)
{
    const QString name = portName.isEmpty() ? getColonField(normalized, 0, false) : portName;
    const QString parameters = getColonField(normalized, 1, false);
    // Missing parameters are no error, since the defaults stand in for them, and a refused
    // "NONE..." is left to the general message of the kind.
    if (parameters.isEmpty() || parameters.startsWith(QLatin1String("NONE")))
        return {};
    const QStringList fields = parameters.split(u',');
    const QString example = name + QStringLiteral(":9600,NONE,8,1");
    if (fields.size() < 4) {
        static const char* const names[] = {"baud rate", "parity", "data bits", "stop bits"};
        QStringList missing;
        // The number of fields given is also the index of the first missing one: "9600,E" has two,
        // so data bits and stop bits are listed. A non-empty text splits into at least one field,
        // so at most three are missing.
        for (qsizetype i = fields.size(); i < 4; ++i)
            missing << QLatin1String(names[i]);
        const QString list = missing.size() == 1 ? missing[0]
                                                 : missing.mid(0, missing.size() - 1).join(QStringLiteral(", ")) +
                                                       QStringLiteral(" and ") + missing.last();
        // The example keeps what the user typed and fills up the rest: "COM1:9600,E" is answered
        // with "COM1:9600,E,8,1".
        QStringList completed = fields;
        static const char* const defaults[] = {"9600", "NONE", "8", "1"};
        for (qsizetype i = fields.size(); i < 4; ++i)
            completed << QLatin1String(defaults[i]);
        return QStringLiteral("The line settings \"") + parameters + QStringLiteral("\" of ") + name +
               QStringLiteral(" lack ") + list + QStringLiteral(". Give baud rate, parity, data bits and stop bits, e.g. ") +
               name + u':' + completed.join(u',');
    }
    std::int32_t baud = 0;
    // This is the baud rate test of parseComSettings; the two must agree, or a refusal would get
    // the wrong explanation.
    if (!settingsToInt32(fields[0], baud) || baud <= 0)
        return QStringLiteral("The baud rate \"") + fields[0].trimmed() + QStringLiteral("\" of ") + name +
               QStringLiteral(" is no number above 0, e.g. ") + example;
    return {};
}

// Writes no leading zeros, so 0x04D8 gives "4D8".
QString hex(std::uint16_t v) { return QString::number(v, 16).toUpper(); }

// A baud rate given alone after a device path. Numbers below the slowest line rate are
// left to the path: in a by-path name they are USB port numbers ("...-usb-0:1").
bool isBaudRateAlone(const QString& tail)
{
    constexpr qlonglong kSlowestBaudRate = 50;
    if (!isAllDigits(tail))
        return false;
    bool fits = false;
    const qlonglong value = tail.toLongLong(&fits);
    // A run of digits too long for qlonglong still counts as a baud rate, so it is split off the
    // path and not looked up as part of it.
    return !fits || value >= kSlowestBaudRate;
}

// A typed device path, possibly followed by ":" and line settings. The parameter part
// is told from a colon inside the path (as in /dev/serial/by-path names, whose last
// part reads like "1.0" or "1.0-port0") by its form: empty, "NONE...", holding a comma,
// or a baud rate alone.
void splitDevicePath(const QString& text, QString& path, QString& parameters, bool& hasParameters)
{
    path = text;
    parameters.clear();
    hasParameters = false;
    // Only the last colon is examined. "/dev/ttyUSB0:19200,EVEN,7,1" is split there, while in a
    // path ending in "-usb-0:1:1.0" the tail "1.0" fits none of the forms and the whole text
    // remains the path.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0)
        return;
    const QString tail = text.mid(colon + 1).trimmed();
    // An empty tail still sets hasParameters: "/dev/ttyUSB0:" yields the path without its colon
    // and empty parameters.
    if (tail.isEmpty() || tail.contains(u',') || startsWithCi(tail, QLatin1String("NONE")) ||
        isBaudRateAlone(tail)) {
        path = text.left(colon).trimmed();
        parameters = tail;
        hasParameters = true;
    }
}

} // namespace

bool isDevicePathSettings(const QString& text) { return text.trimmed().startsWith(u'/'); }

bool devicePathHasParameters(const QString& text)
{
    QString path, parameters;
    bool hasParameters = false;
    splitDevicePath(text.trimmed(), path, parameters, hasParameters);
    return hasParameters;
}

// The first three letters select the kind and the range of port numbers: COM counts from 1 to 256,
// TAP and QRL from 0 to 255.
bool parseComSettings(const QString& text, ComSettings& out)
{
    const QString name = getColonField(text, 0, false);
    QString parameters = getColonField(text, 1, false);
    ChannelTypeDef type;
    int lowest, highest;
    if (name.startsWith(QLatin1String("COM"))) {
        type = CHNTP_COMPORT;
        lowest = 1;
        highest = 256;
    } else if (name.startsWith(QLatin1String("TAP"))) {
        type = CHNTP_FTDI;
        lowest = 0;
        highest = 255;
    } else if (name.startsWith(QLatin1String("QRL"))) {
        type = CHNTP_KAVRIN;
        lowest = 0;
        highest = 255;
    } else {
        return false;
    }
    std::int16_t portNo = 0;
    // What follows the three letters must be a number as a whole, so "COM257" fails by its range
    // and "COMX" by its form.
    if (!settingsToInt16(name.mid(3), portNo) || portNo < lowest || portNo > highest)
        return false;

    if (parameters.isEmpty()) {
        parameters = channelsettings::kDefaultComParameters;
    } else {
        const QStringList fields = parameters.split(u',');
        if (parameters.startsWith(QLatin1String("NONE"))) {
            // "NONE" alone: the port without line settings. Anything else that begins
            // with it would be taken as baud rate 0 with line settings, which only a
            // professional tap understands (its scan mode).
            const bool scanModeWithSettings =
                type == CHNTP_KAVRIN && fields.size() >= 4 && fields[0].trimmed() == QLatin1String("NONE");
            // The port without line settings keeps the text "NONE". "NONE,E,8,1" is accepted for
            // QRL alone and is stored as typed, without the parity letter being spelled out.
            if (parameters.trimmed() != QLatin1String("NONE") && !scanModeWithSettings)
                return false;
        } else {
            std::int32_t baud = 0;
            // Of the line settings only the baud rate is checked by value; of the other three it
            // is the presence that counts.
            if (fields.size() < 4 || !settingsToInt32(fields[0], baud) || baud <= 0)
                return false;
            parameters = withParityWord(fields);
        }
    }
    out.type = type;
    out.portNo = portNo;
    out.parameters = parameters;
    return true;
}

bool parseComSettings(const QString& text, ComSettings& out, const DevicePathResolver& resolveDevicePath)
{
    // Text that does not begin with "/" is parsed as it stands, without normalising, so the
    // resolver is not asked for it.
    if (!isDevicePathSettings(text))
        return parseComSettings(text, out);
    const NormalizedSettings n = normalizeChannelSettings(text, resolveDevicePath);
    // The unknown path has to be tested first, because n.text then still holds the path and not a
    // COM name.
    return !n.unknownDevicePath && parseComSettings(n.text, out);
}

// Both fields are parsed into locals before out is touched. A host without a port, such as "PLC1",
// gets kDefaultTcpPort.
bool parseTcpClientSettings(const QString& text, TcpClientSettings& out)
{
    QString host;
    std::int32_t port = 0;
    if (!parseHost(getColonField(text, 0, false), host) || !parsePortField(getColonField(text, 1, false), port))
        return false;
    out.host = host;
    out.port = port;
    return true;
}

// PROXY and SERVER differ only in the flag. The word alone is enough: "SERVER" listens on
// kDefaultTcpPort.
bool parseServerSettings(const QString& text, ServerSettings& out)
{
    const QString name = getColonField(text, 0, false);
    const bool proxy = name.startsWith(QLatin1String("PROXY"));
    if (!proxy && !name.startsWith(QLatin1String("SERVER")))
        return false;
    std::int32_t port = 0;
    if (!parsePortField(getColonField(text, 1, false), port))
        return false;
    out.port = port;
    out.proxy = proxy;
    return true;
}

bool parseUdpSettings(const QString& text, UdpSettings& out)
{
    const QString t = text.trimmed().toUpper();
    if (!t.startsWith(QLatin1String("UDP:")))
        return false;
    const QString field1 = getColonField(t, 1, false);
    const QString field2 = getColonField(t, 2, false);
    const QString field3 = getColonField(t, 3, false);
    std::int32_t listenPort = 0;
    if (field2.isEmpty() && field3.isEmpty() && settingsToInt32(field1, listenPort)) {
        // A single number out of range is refused here; otherwise it would go on to be read as a
        // remote host.
        if (listenPort < 1 || listenPort > 65535)
            return false;
        out.remoteHost.clear();
        out.remotePort = 0;
        out.localPort = listenPort;
        return true;
    }
    // "SERVER" where the remote host would stand is the listening form, as the
    // normalisation reads "UDP:SERVER:port": so "UDP:SERVER" listens on the default
    // port, and no canonical text names a remote host that reads back as that form.
    if (field1 == QLatin1String("SERVER")) {
        if (!field3.isEmpty() || !parsePortField(field2, listenPort))
            return false;
        out.remoteHost.clear();
        out.remotePort = 0;
        out.localPort = listenPort;
        return true;
    }
    TcpClientSettings remote;
    // Without "UDP:" the rest has the shape of a TCP client text, host and then port, so that
    // parser's host rules and default port hold here too. The local port behind them is read
    // separately.
    if (!parseTcpClientSettings(t.mid(4), remote))
        return false;
    // Without a third field the peer listens on the port it sends to.
    std::int32_t localPort = remote.port;
    if (!field3.isEmpty()) {
        if (!settingsToInt32(field3, localPort) || localPort < 1 || localPort > 65535)
            return false;
    }
    out.remoteHost = remote.host;
    out.remotePort = remote.port;
    out.localPort = localPort;
    return true;
}

// The word must match exactly. A text like "PIPEX:name" is still detected as a pipe by its prefix,
// but is refused here.
bool parsePipeSettings(const QString& text, PipeSettings& out)
{
    const QString word = getColonField(text, 0, false);
    std::int16_t mode;
    if (word == QLatin1String("PIPE"))
        mode = PIPEMODE_READWRITE;
    else if (word == QLatin1String("PIPEREAD"))
        mode = PIPEMODE_READ;
    else if (word == QLatin1String("PIPEWRITE"))
        mode = PIPEMODE_WRITE;
    else
        return false;
    const QString name = getColonField(text, 1, true);
    if (name.isEmpty())
        return false;
    // A name beginning with "/" is a socket path; any other name lives in the runtime
    // folder and cannot hold a folder part.
    if (!name.startsWith(u'/') && name.contains(u'/'))
        return false;
    out.name = name;
    out.mode = mode;
    return true;
}

bool parseHidSettings(const QString& text, HidSettings& out)
{
    if (getColonField(text, 0, false) != QLatin1String("USBHID"))
        return false;
    // Options are collected in a local copy, so a bad one found late leaves out unchanged.
    HidSettings s;
    const QString field1 = getColonField(text, 1, false);
    QString options;
    // A device path takes the place of both ids, which moves the options one field forward: they
    // are field 2 after a path and field 3 after vendor and product id.
    if (field1.startsWith(QLatin1String("\\\\?\\HID#")) || field1.startsWith(u'/')) {
        s.devicePath = getColonField(text, 1, true);
        options = getColonField(text, 2, false);
    } else {
        if (!parseHexId16(field1, s.vendorId) || !parseHexId16(getColonField(text, 2, false), s.productId))
            return false;
        options = getColonField(text, 3, false);
    }
    if (!options.isEmpty()) {
        const QStringList parts = options.split(u',');
        // The first part holds letters, the next two hold numbers: "P,3,7" sets dataOnly, option1
        // to 3 and option2 to 7.
        const QString& flags = parts[0];
        s.dataOnly = flags.contains(u'P');
        std::int16_t first = 0, second = 0;
        if (parts.size() > 1 && !parseHidOption(parts[1], first))
            return false;
        if (parts.size() > 2 && !parseHidOption(parts[2], second))
            return false;
        s.option1 = flags.contains(u'I') ? std::int16_t(-1) : first;
        s.option2 = second;
    }
    // With no path the vendor id has to name the device, so 0 is refused there; a product id of 0
    // is allowed.
    if (s.devicePath.isEmpty() && s.vendorId == 0)
        return false;
    out = s;
    return true;
}

// Types other than CHNTP_FTDI and CHNTP_KAVRIN are written as COM.
QString canonicalComSettings(const ComSettings& s)
{
    const char* prefix = s.type == CHNTP_FTDI ? "TAP" : s.type == CHNTP_KAVRIN ? "QRL" : "COM";
    return QLatin1String(prefix) + QString::number(s.portNo) + u':' + s.parameters;
}

QString canonicalTcpClientSettings(const TcpClientSettings& s)
{
    return s.host + u':' + QString::number(s.port);
}

QString canonicalServerSettings(const ServerSettings& s)
{
    return (s.proxy ? QStringLiteral("PROXY:") : QStringLiteral("SERVER:")) + QString::number(s.port);
}

QString canonicalUdpSettings(const UdpSettings& s)
{
    if (s.remoteHost.isEmpty() && s.remotePort == 0)
        return QStringLiteral("UDP:") + QString::number(s.localPort);
    QString t = QStringLiteral("UDP:") + s.remoteHost + u':' + QString::number(s.remotePort);
    if (s.localPort != s.remotePort)
        t += u':' + QString::number(s.localPort);
    return t;
}

QString canonicalPipeSettings(const PipeSettings& s)
{
    // The mode is the index, so the order of the words has to follow the values of the PIPEMODE
    // constants. A mode outside 0..2 is written as "PIPE".
    static const char* const words[] = {"PIPE", "PIPEREAD", "PIPEWRITE"};
    const int mode = s.mode >= 0 && s.mode <= 2 ? s.mode : 0;
    return QLatin1String(words[mode]) + u':' + s.name;
}

QString canonicalHidSettings(const HidSettings& s)
{
    QString t = QStringLiteral("USBHID:");
    if (!s.devicePath.isEmpty())
        t += s.devicePath;
    else
        t += hex(s.vendorId) + u':' + hex(s.productId);
    // With every option at its default the part is left out together with its colon, which
    // parseHidSettings reads back as the same defaults.
    if (s.dataOnly || s.option1 != 0 || s.option2 > 0) {
        t += u':';
        if (s.dataOnly)
            t += u'P';
        if (s.option1 == -1)
            t += u'I';
        // The place of option1 is kept even when it has no number to show, or option2 would be
        // read back as option1. With option1 at -1 and option2 at 7 the part reads ":I,,7"; with
        // option1 at 3 alone it reads ":,3".
        if (s.option1 >= 1 || s.option2 >= 1) {
            t += u',';
            if (s.option1 > 0)
                t += QString::number(s.option1);
            if (s.option2 > 0)
                t += u',' + QString::number(s.option2);
        }
    }
    return t;
}

NormalizedSettings normalizeChannelSettings(const QString& text, const DevicePathResolver& resolveDevicePath)
{
    NormalizedSettings result;
    QString t = text.trimmed();
    // These leave before the upper-casing below, because pipe names and HID device paths keep
    // their case.
    if (startsWithCi(t, QLatin1String("PIPE")) || startsWithCi(t, QLatin1String("USBHID")) ||
        startsWithCi(t, QLatin1String("HID"))) {
        result.text = t;
        return result;
    }
    if (isDevicePathSettings(t)) {
        QString path, parameters;
        bool hasParameters = false;
        splitDevicePath(t, path, parameters, hasParameters);
        // Without a resolver each device path counts as unknown, which is what the default
        // argument of checkChannelSettings leads to.
        const int comNumber = resolveDevicePath ? resolveDevicePath(path) : 0;
        if (comNumber < 1 || comNumber > 256) {
            // The text stays the typed path here, so callers have to look at this flag before they
            // parse it.
            result.unknownDevicePath = true;
            result.devicePath = path;
            result.text = t;
            return result;
        }
        // If the resolver gives 3, "/dev/ttyUSB0:19200,e,7,1" becomes "COM3:19200,e,7,1", and from
        // here on it is treated like a typed COM name.
        t = QStringLiteral("COM") + QString::number(comNumber);
        if (hasParameters)
            t += u':' + parameters;
        result.devicePath = path;
    }
    // This must come after the path is resolved: file names are case-sensitive here, and an
    // upper-cased path would name another device.
    t = t.toUpper();
    // Seven characters from position 4 are "SERVER:", so "UDP:SERVER:3001" becomes "UDP:3001".
    if (t.startsWith(QLatin1String("UDP:SERVER:")))
        t.remove(4, 7);
    if (t.isEmpty())
        t = QStringLiteral("COM1");
    else if (isAllDigits(t))
        t = QStringLiteral("COM") + t;
    result.text = t;
    return result;
}

// Expects normalised text: the first prefixes are compared in capitals, while PIPE and HID are
// matched in either case because normalising leaves them as typed. The prefix alone decides, and
// whether the rest makes sense is left to the parser.
ChannelTypeDef channelTypeOfSettings(const QString& normalized)
{
    const QString& t = normalized;
    if (t.startsWith(QLatin1String("COM")))
        return CHNTP_COMPORT;
    if (t.startsWith(QLatin1String("TAP")))
        return CHNTP_FTDI;
    if (t.startsWith(QLatin1String("QRL")))
        return CHNTP_KAVRIN;
    if (t.startsWith(QLatin1String("SERVER")) || t.startsWith(QLatin1String("PROXY")))
        return CHNTP_TCPSERVER;
    if (t.startsWith(QLatin1String("UDP")))
        return CHNTP_UDP;
    if (startsWithCi(t, QLatin1String("PIPE")))
        return CHNTP_NAMEDPIPE;
    // "HID" without "USB" is caught here too. parseHidSettings refuses it, so the user gets the
    // HID message and not the one for a TCP client.
    if (startsWithCi(t, QLatin1String("USBHID")) || startsWithCi(t, QLatin1String("HID")))
        return CHNTP_HID;
    return CHNTP_TCPCLIENT;
}

QString settingsRejectionText(ChannelTypeDef type)
{
    switch (type) {
    case CHNTP_COMPORT:
        return QStringLiteral("Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256.");
    case CHNTP_FTDI:
        return QStringLiteral("Illegal settings for USB Monitoring Tap. Specify a valid USB TAP port, e.g. TAP0 or TAP1");
    case CHNTP_KAVRIN:
        return QStringLiteral("Illegal settings for Kavrin / Quorrel. Specify a valid port, e.g. QRL0 or QRL1");
    case CHNTP_TCPSERVER:
        return QStringLiteral("Illegal settings for a TCP server. Specify a valid port number, e.g. SERVER:3001");
    case CHNTP_UDP:
        return QStringLiteral(
            "Illegal settings for an UDP peer. Specify remote IP address and UDP port (e.g. UDP:10.0.0.1:3001). "
            "Add a local port to listen to, if required (e.g. UDP:10.0.0.1:3001:3002 - send to port 3001, "
            "receive on port 3002).");
    case CHNTP_NAMEDPIPE:
        return QStringLiteral(
            "Illegal settings for a Named Pipe client. Use syntax like PIPE:MyPipeName or PIPEREAD:ReadOnlyPipe");
    case CHNTP_HID:
        return QStringLiteral("Illegal settings fo a USB HID channel. Use USBHID:<vid>:<pid> (e.g. USBHID:4D8:3F), "
                              "or extended syntax (see manual.)");
    // The TCP client text stands after the switch, so that the function also returns a message for
    // a value that is none of the cases.
    case CHNTP_TCPCLIENT:
        break;
    }
    return QStringLiteral("Illegal settings for a TCP client. Use IP address and port number of the client device "
                          "(e.g. 10.0.0.1:3001), or connect to a server on the same PC (e.g. LOCALHOST:502)");
}

namespace {

// Fills the settings struct of the given kind and then either canonical or message, depending on
// accepted. The other kinds' structs keep their defaults, so type has to be read before one of
// them is used.
ChannelSettingsCheck checkAs(const QString& normalized, ChannelTypeDef type, const QString& portName)
{
    ChannelSettingsCheck c;
    c.type = type;
    switch (type) {
    case CHNTP_COMPORT:
    case CHNTP_FTDI:
    case CHNTP_KAVRIN:
        // The prefix decided the kind, so the parsed kind is the same.
        c.accepted = parseComSettings(normalized, c.com) && c.com.type == type;
        if (c.accepted)
            c.canonical = canonicalComSettings(c.com);
        break;
    case CHNTP_TCPCLIENT:
        c.accepted = parseTcpClientSettings(normalized, c.tcp);
        if (c.accepted)
            c.canonical = canonicalTcpClientSettings(c.tcp);
        break;
    case CHNTP_TCPSERVER:
        c.accepted = parseServerSettings(normalized, c.server);
        if (c.accepted)
            c.canonical = canonicalServerSettings(c.server);
        break;
    case CHNTP_UDP:
        c.accepted = parseUdpSettings(normalized, c.udp);
        if (c.accepted)
            c.canonical = canonicalUdpSettings(c.udp);
        break;
    case CHNTP_NAMEDPIPE:
        c.accepted = parsePipeSettings(normalized, c.pipe);
        if (c.accepted)
            c.canonical = canonicalPipeSettings(c.pipe);
        break;
    case CHNTP_HID:
        c.accepted = parseHidSettings(normalized, c.hid);
        if (c.accepted)
            c.canonical = canonicalHidSettings(c.hid);
        break;
    }
    // The port name is parsed once more without its parameters, which then default, so this
    // succeeds exactly when the name itself is right. "COM1:9600,E" is told what it lacks, while
    // "COM999:9600,E" gets the general text about valid ports.
    if (!c.accepted) {
        // A right port name with incomplete line settings is told so, not blamed on the
        // port number.
        const bool devicePort = isDevicePortType(type);
        ComSettings nameOnly;
        const QString problem =
            devicePort && parseComSettings(getColonField(normalized, 0, false), nameOnly) && nameOnly.type == type
                ? comParametersProblem(normalized, portName)
                : QString();
        c.message = problem.isEmpty() ? settingsRejectionText(type) : problem;
    }
    return c;
}

} // namespace

// The kind comes from the caller and is not detected: "TAP0" checked as CHNTP_COMPORT is refused.
// With no path at hand, messages use the COM name.
ChannelSettingsCheck checkNormalizedSettings(const QString& normalized, ChannelTypeDef type)
{
    return checkAs(normalized, type, QString());
}

ChannelSettingsCheck checkNormalizedSettings(const NormalizedSettings& n)
{
    // An unresolved path is reported as a serial port problem without being parsed; its leading
    // "/" matches no prefix, so detection would call it a TCP client.
    if (n.unknownDevicePath) {
        ChannelSettingsCheck c;
        c.type = CHNTP_COMPORT;
        c.message = settingsRejectionText(CHNTP_COMPORT);
        return c;
    }
    // The typed path goes along because n.text holds only the COM name, which the user may never
    // have seen.
    return checkAs(n.text, channelTypeOfSettings(n.text), n.devicePath);
}

ChannelSettingsCheck checkChannelSettings(const QString& text, const DevicePathResolver& resolveDevicePath)
{
    return checkNormalizedSettings(normalizeChannelSettings(text, resolveDevicePath));
}
