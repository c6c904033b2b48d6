/*
 * Checks how typed channel settings are parsed, rejected and brought into their canonical form.
 * Tables of texts go through checkChannelSettings, which yields an accepted flag, a kind, a
 * canonical text, a message and the parsed fields; the single parsers and number helpers are also
 * called directly. Device paths are turned into port numbers by a fake resolver, so no hardware is
 * needed. Two properties run through the tests: a canonical text checked again gives itself, and
 * it still means the same channel.
 */
#include "model/channelsettings.h"
#include "model/numbertext.h"
#include "model/serialvocabulary.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the COM port map: known device paths, some with ":" in their names.
const char* const kByPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0";
// Here the tail after the last colon, "1.0", is part of the device name, although it stands where
// line settings would.
const char* const kAcmByPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0";
// This name holds no colon, so the first colon after it begins the line settings.
const char* const kById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
// Ends in a port number, which is no baud rate.
const char* const kUsbPort = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:4";

// Compares the whole path, so a path with line settings still attached finds no port: the parser
// has to cut them off first. Each known path has its own number, so a canonical name such as
// COM161 shows which path was matched. 0 means that no port belongs to the path.
int fakeResolver(const QString& path)
{
    if (path == QLatin1String("/dev/ttyUSB0"))
        return 33;
    if (path == QLatin1String(kByPath))
        return 161;
    if (path == QLatin1String(kAcmByPath))
        return 162;
    if (path == QLatin1String(kById))
        return 163;
    if (path == QLatin1String(kUsbPort))
        return 164;
    return 0;
}

// A typed text, the text the check must turn it into, and the channel kind it must report.
struct Accepted {
    const char* input;
    const char* canonical;
    ChannelTypeDef type;
};

// A text that must be refused. messageOf is both the kind the check must report and the kind whose
// rejection text must be returned.
struct Rejected {
    const char* input;
    ChannelTypeDef messageOf;
};

} // namespace

TEST(ChannelSettings, AcceptedTextsBecomeCanonical)
{
    const Accepted cases[] = {
        // serial ports and defaults
        {"", "COM1:9600,NONE,8,1", CHNTP_COMPORT},
        {"7", "COM7:9600,NONE,8,1", CHNTP_COMPORT},
        {" com3 ", "COM3:9600,NONE,8,1", CHNTP_COMPORT},
        {"COM3:none", "COM3:NONE", CHNTP_COMPORT},
        {"COM05", "COM5:9600,NONE,8,1", CHNTP_COMPORT},
        {"COM5:9600,NONE,8,1", "COM5:9600,NONE,8,1", CHNTP_COMPORT},
        {"COM256", "COM256:9600,NONE,8,1", CHNTP_COMPORT},
        {"COM3:", "COM3:9600,NONE,8,1", CHNTP_COMPORT},
        {"com3:9600,even,4,1", "COM3:9600,EVEN,4,1", CHNTP_COMPORT},
        {"COM3:9600,NONE,8,1.5,RTSCTS,0", "COM3:9600,NONE,8,1.5,RTSCTS,0", CHNTP_COMPORT},
        {"COM1:9600,NONE,8,1,OFF,0", "COM1:9600,NONE,8,1,OFF,0", CHNTP_COMPORT},
        // a parity letter becomes the word the program writes
        {"COM170:115200,N,8,1", "COM170:115200,NONE,8,1", CHNTP_COMPORT},
        {"com3:9600, e ,7,2,RTSCTS", "COM3:9600,EVEN,7,2,RTSCTS", CHNTP_COMPORT},
        {"TAP0:4800,O,8,1", "TAP0:4800,ODD,8,1", CHNTP_FTDI},
        {"COM3:9600,M,8,1", "COM3:9600,MARK,8,1", CHNTP_COMPORT},
        {"COM3:9600,S,8,1", "COM3:9600,SPACE,8,1", CHNTP_COMPORT},
        // taps
        {"TAP255", "TAP255:9600,NONE,8,1", CHNTP_FTDI},
        {"tap0:19200,EVEN,7,2,OFF,0", "TAP0:19200,EVEN,7,2,OFF,0", CHNTP_FTDI},
        {"TAP0:NONE", "TAP0:NONE", CHNTP_FTDI},
        {"QRL1", "QRL1:9600,NONE,8,1", CHNTP_KAVRIN},
        {"QRL0:NONE", "QRL0:NONE", CHNTP_KAVRIN},
        {"QRL0:NONE,NONE,8,1,OFF,0,1", "QRL0:NONE,NONE,8,1,OFF,0,1", CHNTP_KAVRIN},
        // TCP client
        {"localip:502", "LOCALHOST:502", CHNTP_TCPCLIENT},
        {"LOCALHOST:502", "LOCALHOST:502", CHNTP_TCPCLIENT},
        {"10.0.0.1", "10.0.0.1:10001", CHNTP_TCPCLIENT},
        {"10.0.0.1:3001", "10.0.0.1:3001", CHNTP_TCPCLIENT},
        {"myhost:3001", "MYHOST:3001", CHNTP_TCPCLIENT},
        {"myhost:65535", "MYHOST:65535", CHNTP_TCPCLIENT},
        {"web.example.org:80", "WEB.EXAMPLE.ORG:80", CHNTP_TCPCLIENT},
        // server and proxy
        {"SERVER:3001", "SERVER:3001", CHNTP_TCPSERVER},
        {"server", "SERVER:10001", CHNTP_TCPSERVER},
        {"proxy:504", "PROXY:504", CHNTP_TCPSERVER},
        // UDP
        {"UDP:3001", "UDP:3001", CHNTP_UDP},
        {"UDP:10.0.0.1:3001", "UDP:10.0.0.1:3001", CHNTP_UDP},
        {"udp:server:4000", "UDP:4000", CHNTP_UDP},
        {"UDP:SERVER:3001", "UDP:3001", CHNTP_UDP},
        {"UDP:10.0.0.1:3001:3002", "UDP:10.0.0.1:3001:3002", CHNTP_UDP},
        {"UDP:10.0.0.1:3001:3001", "UDP:10.0.0.1:3001", CHNTP_UDP},
        {"udp:localip:3001", "UDP:LOCALHOST:3001", CHNTP_UDP},
        {"UDP:LOCALHOST:10001", "UDP:LOCALHOST:10001", CHNTP_UDP},
        // named pipes: the name keeps its case
        {"pipe:MyPipe", "PIPE:MyPipe", CHNTP_NAMEDPIPE},
        {"PipeRead:ReadOnlyPipe", "PIPEREAD:ReadOnlyPipe", CHNTP_NAMEDPIPE},
        {"pipewrite:Out", "PIPEWRITE:Out", CHNTP_NAMEDPIPE},
        {"PIPE:My:Pipe", "PIPE:My", CHNTP_NAMEDPIPE},
        {"PIPE:/run/user/1000/Probe.sock", "PIPE:/run/user/1000/Probe.sock", CHNTP_NAMEDPIPE},
        // USB HID
        {"usbhid:0x04d8:003fh", "USBHID:4D8:3F", CHNTP_HID},
        {"USBHID:4D8:3F", "USBHID:4D8:3F", CHNTP_HID},
        {"USBHID:4D8:3F:p,5,7", "USBHID:4D8:3F:P,5,7", CHNTP_HID},
        {"USBHID:4D8:3F:I", "USBHID:4D8:3F:I", CHNTP_HID},
        {"USBHID:4D8:3F:,0,300", "USBHID:4D8:3F", CHNTP_HID},
        {"USBHID:4D8:3F:,,7", "USBHID:4D8:3F:,,7", CHNTP_HID},
        {"USBHID:4D8:3F:i,9,7", "USBHID:4D8:3F:I,,7", CHNTP_HID},
        {"USBHID:FFFF:0", "USBHID:FFFF:0", CHNTP_HID},
        {"usbhid:/dev/hidraw3", "USBHID:/dev/hidraw3", CHNTP_HID},
        {"USBHID:/dev/hidraw3:p", "USBHID:/dev/hidraw3:P", CHNTP_HID},
        {"USBHID:\\\\?\\hid#vid_04d8&pid_003f#7&1a2b", "USBHID:\\\\?\\hid#vid_04d8&pid_003f#7&1a2b", CHNTP_HID},
        // serial device paths become COM names
        {"/dev/ttyUSB0", "COM33:9600,NONE,8,1", CHNTP_COMPORT},
        {" /dev/ttyUSB0:19200,even,7,2 ", "COM33:19200,EVEN,7,2", CHNTP_COMPORT},
        {"/dev/ttyUSB0:none", "COM33:NONE", CHNTP_COMPORT},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", "COM161:9600,NONE,8,1", CHNTP_COMPORT},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0:115200,NONE,8,1",
         "COM161:115200,NONE,8,1", CHNTP_COMPORT},
        {"/dev/ttyUSB0:115200,N,8,1", "COM33:115200,NONE,8,1", CHNTP_COMPORT},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0:19200,e,8,1", "COM161:19200,EVEN,8,1",
         CHNTP_COMPORT},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0", "COM162:9600,NONE,8,1", CHNTP_COMPORT},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0:none", "COM162:NONE", CHNTP_COMPORT},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0:", "COM162:9600,NONE,8,1", CHNTP_COMPORT},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0:9600,O,7,2", "COM163:9600,ODD,7,2",
         CHNTP_COMPORT},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:4", "COM164:9600,NONE,8,1", CHNTP_COMPORT},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:4:19200,N,8,1", "COM164:19200,NONE,8,1", CHNTP_COMPORT},
    };
    for (const auto& c : cases) {
        const ChannelSettingsCheck r = checkChannelSettings(QString::fromLatin1(c.input), fakeResolver);
        EXPECT_TRUE(r.accepted) << c.input << " -> " << r.message.toStdString();
        // The comparison is exact, so the letter case counts too: host names are expected in
        // capitals, while pipe names and HID device paths keep the case they were typed in.
        EXPECT_EQ(r.canonical, QString::fromLatin1(c.canonical)) << c.input;
        EXPECT_EQ(r.type, c.type) << c.input;
        // The canonical text is a fixed point.
        const ChannelSettingsCheck again = checkChannelSettings(r.canonical, fakeResolver);
        // The stored text goes through the same check when it is read again. "COM05" gives
        // "COM5:9600,NONE,8,1", and that text must give itself. A device path has already become a
        // COM name at this point, so the second pass no longer depends on the path.
        EXPECT_TRUE(again.accepted) << c.canonical;
        EXPECT_EQ(again.canonical, r.canonical) << c.canonical;
    }
}

// The rows sit mostly at the limits. COM runs from 1 to 256, so COM0 and COM257 fail, while TAP0
// and TAP255 are accepted elsewhere and TAP256 fails here. Ports end at 65535 and may not be 0.
// The kind follows from the beginning of the text: "COMPUTER:3001" is refused as a serial port and
// "HIDDENHOST:80" as a HID device, although both look like a host with a port.
TEST(ChannelSettings, RejectedTextsGiveTheKindsMessage)
{
    const Rejected cases[] = {
        {"COM0", CHNTP_COMPORT},
        {"COM257", CHNTP_COMPORT},
        {"COM", CHNTP_COMPORT},
        {"COMPUTER:3001", CHNTP_COMPORT},
        {"TAP256", CHNTP_FTDI},
        {"TAP-1", CHNTP_FTDI},
        {"QRL256", CHNTP_KAVRIN},
        {"10.0.0.300:5", CHNTP_TCPCLIENT},
        {"1.2.3:5", CHNTP_TCPCLIENT},
        {"1..2.3:5", CHNTP_TCPCLIENT},
        {"myhost:0", CHNTP_TCPCLIENT},
        {"myhost:65536", CHNTP_TCPCLIENT},
        {"myhost:http", CHNTP_TCPCLIENT},
        {"my*host:80", CHNTP_TCPCLIENT},
        {"a<b:80", CHNTP_TCPCLIENT},
        {"\"host\":80", CHNTP_TCPCLIENT},
        {"SERVER:0", CHNTP_TCPSERVER},
        {"PROXY:70000", CHNTP_TCPSERVER},
        {"UDP:10.0.0.1:3001:0", CHNTP_UDP},
        {"UDP", CHNTP_UDP},
        {"UDP:0", CHNTP_UDP},
        {"UDP:70000", CHNTP_UDP},
        {"UDP:10.0.0.1:3001:65536", CHNTP_UDP},
        {"UDP:10.0.0.256:3001", CHNTP_UDP},
        {"PIPE:", CHNTP_NAMEDPIPE},
        {"PIPEX:a", CHNTP_NAMEDPIPE},
        {"PIPE", CHNTP_NAMEDPIPE},
        {"PIPE:folder/name", CHNTP_NAMEDPIPE},
        {"USBHID:0:3F", CHNTP_HID},
        {"USBHID:4D8", CHNTP_HID},
        {"USBHID:10000:3F", CHNTP_HID},
        {"USBHID:4G8:3F", CHNTP_HID},
        {"USBHID:4D8:3F:P,x", CHNTP_HID},
        {"HIDDENHOST:80", CHNTP_HID},
        {"HID:4D8:3F", CHNTP_HID},
        // a device path that no port answers to
        {"/dev/ttyXYZ", CHNTP_COMPORT},
        {"/dev/nothing:9600,NONE,8,1", CHNTP_COMPORT},
        {"/dev/nothing:19200", CHNTP_COMPORT},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:3:1.0", CHNTP_COMPORT},
    };
    for (const auto& c : cases) {
        const ChannelSettingsCheck r = checkChannelSettings(QString::fromLatin1(c.input), fakeResolver);
        EXPECT_FALSE(r.accepted) << c.input << " -> " << r.canonical.toStdString();
        // The kind is reported for refused texts too, since the message depends on it. A device
        // path without a port counts as a serial port.
        EXPECT_EQ(r.type, c.messageOf) << c.input;
        // Compared with the function's own result, so this test is about choosing the right
        // message; the wording itself is pinned in ExactRejectionTexts.
        EXPECT_EQ(r.message, settingsRejectionText(c.messageOf)) << c.input;
    }
}

// A right port name with incomplete line settings: the message says what is missing and
// shows a text that works, instead of blaming the port number.
TEST(ChannelSettings, IncompleteLineSettingsSayWhatIsMissing)
{
    // Each message quotes the settings, names the missing fields and completes the text with
    // defaults: "9600,N,8" lacks the stop bits, so the example adds ",1" and keeps the typed N.
    // Settings are quoted in capitals, so "even" shows as EVEN, while a device path keeps its
    // case. In "usb-0:4:50" the 4 belongs to the device name and 50 is the baud rate.
    const struct {
        const char* input;
        const char* message;
    } cases[] = {
        {"COM33:115200", "The line settings \"115200\" of COM33 lack parity, data bits and stop bits. Give baud rate, "
                         "parity, data bits and stop bits, e.g. COM33:115200,NONE,8,1"},
        {"COM3:9600,N,8", "The line settings \"9600,N,8\" of COM3 lack stop bits. Give baud rate, parity, data bits "
                          "and stop bits, e.g. COM3:9600,N,8,1"},
        {"TAP1:19200,EVEN", "The line settings \"19200,EVEN\" of TAP1 lack data bits and stop bits. Give baud rate, "
                            "parity, data bits and stop bits, e.g. TAP1:19200,EVEN,8,1"},
        {"COM3:0,NONE,8,1", "The baud rate \"0\" of COM3 is no number above 0, e.g. COM3:9600,NONE,8,1"},
        {"COM3:FAST,NONE,8,1", "The baud rate \"FAST\" of COM3 is no number above 0, e.g. COM3:9600,NONE,8,1"},
        // a device path is named as it was given
        {"/dev/ttyUSB0:115200", "The line settings \"115200\" of /dev/ttyUSB0 lack parity, data bits and stop bits. "
                                "Give baud rate, parity, data bits and stop bits, e.g. /dev/ttyUSB0:115200,NONE,8,1"},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0:19200",
         "The line settings \"19200\" of /dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0 lack parity, data "
         "bits and stop bits. Give baud rate, parity, data bits and stop bits, e.g. "
         "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0:19200,NONE,8,1"},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0:19200,even",
         "The line settings \"19200,EVEN\" of /dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0 lack data bits and "
         "stop bits. Give baud rate, parity, data bits and stop bits, e.g. "
         "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0:19200,EVEN,8,1"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0:fast,N,8,1",
         "The baud rate \"FAST\" of /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 is no number "
         "above 0, e.g. /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0:9600,NONE,8,1"},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:4:50",
         "The line settings \"50\" of /dev/serial/by-path/pci-0000:00:14.0-usb-0:4 lack parity, data bits and stop "
         "bits. Give baud rate, parity, data bits and stop bits, e.g. "
         "/dev/serial/by-path/pci-0000:00:14.0-usb-0:4:50,NONE,8,1"},
        // a wrong port is still the port's fault
        {"COM300:115200", "Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256."},
        {"/dev/nothing:115200", "Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256."},
    };
    for (const auto& c : cases) {
        const ChannelSettingsCheck r = checkChannelSettings(QString::fromLatin1(c.input), fakeResolver);
        EXPECT_FALSE(r.accepted) << c.input;
        // The whole message is compared, so a changed wording or a different example in the parser
        // needs the same change in this table.
        EXPECT_EQ(r.message, QString::fromLatin1(c.message)) << c.input;
    }
}

// Parameter parts beginning with NONE are only "NONE" itself (no line settings), or, for
// a professional tap, NONE as the baud rate of its scan mode with four fields or more.
TEST(ChannelSettings, NonePrefixOnlyAsWholeWord)
{
    // Four fields after QRL0 are accepted with NONE as the baud rate, three are not. COM3 and TAP0
    // refuse the same four fields. NONE5 and NONEX show that a longer word beginning with NONE is
    // not taken for it. Blanks around the word are allowed.
    const struct {
        const char* input;
        bool accepted;
    } cases[] = {
        {"COM3:NONE", true},
        {"COM3: none ", true},
        {"COM3:NONE,NONE,8,1", false},
        {"COM3:NONE5", false},
        {"COM3:NONESENSE", false},
        {"TAP0:NONE,NONE,8,1", false},
        {"QRL0:NONE,NONE,8,1", true},
        {"QRL0:NONE,NONE,8", false},
        {"QRL0:NONEX,NONE,8,1", false},
    };
    // The resolver is left out because no row holds a device path.
    for (const auto& c : cases)
        EXPECT_EQ(checkChannelSettings(QString::fromLatin1(c.input)).accepted, c.accepted) << c.input;
}

// Pins the full text that a user reads for each kind. The other tests compare with the result of
// settingsRejectionText, so a change of wording in that function would mostly show up here.
TEST(ChannelSettings, ExactRejectionTexts)
{
    EXPECT_EQ(settingsRejectionText(CHNTP_COMPORT),
              "Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256.");
    EXPECT_EQ(settingsRejectionText(CHNTP_FTDI),
              "Illegal settings for USB Monitoring Tap. Specify a valid USB TAP port, e.g. TAP0 or TAP1");
    EXPECT_EQ(settingsRejectionText(CHNTP_KAVRIN),
              "Illegal settings for Kavrin / Quorrel. Specify a valid port, e.g. QRL0 or QRL1");
    EXPECT_EQ(settingsRejectionText(CHNTP_TCPSERVER),
              "Illegal settings for a TCP server. Specify a valid port number, e.g. SERVER:3001");
    EXPECT_EQ(settingsRejectionText(CHNTP_UDP),
              "Illegal settings for an UDP peer. Specify remote IP address and UDP port (e.g. UDP:10.0.0.1:3001). "
              "Add a local port to listen to, if required (e.g. UDP:10.0.0.1:3001:3002 - send to port 3001, "
              "receive on port 3002).");
    EXPECT_EQ(settingsRejectionText(CHNTP_NAMEDPIPE),
              "Illegal settings for a Named Pipe client. Use syntax like PIPE:MyPipeName or PIPEREAD:ReadOnlyPipe");
    EXPECT_EQ(settingsRejectionText(CHNTP_HID),
              "Illegal settings fo a USB HID channel. Use USBHID:<vid>:<pid> (e.g. USBHID:4D8:3F), or extended "
              "syntax (see manual.)");
    EXPECT_EQ(settingsRejectionText(CHNTP_TCPCLIENT),
              "Illegal settings for a TCP client. Use IP address and port number of the client device (e.g. "
              "10.0.0.1:3001), or connect to a server on the same PC (e.g. LOCALHOST:502)");
}

// Calls the parser of each kind directly and looks at the single fields, which the canonical text
// does not always show: a default, for example, may be left out of it.
TEST(ChannelSettings, ParsedFields)
{
    // The same object is filled three times, so each parse has to set all fields checked here. The
    // local port 3002 of the second text, for example, must not survive into the third, which
    // gives none.
    UdpSettings udp;
    ASSERT_TRUE(parseUdpSettings(QStringLiteral("UDP:3001"), udp));
    // A single number after UDP is the local port to listen on; the remote host stays empty and
    // the remote port 0.
    EXPECT_EQ(udp.remoteHost, QString());
    EXPECT_EQ(udp.remotePort, 0);
    EXPECT_EQ(udp.localPort, 3001);
    ASSERT_TRUE(parseUdpSettings(QStringLiteral("udp:10.0.0.1:3001:3002"), udp));
    EXPECT_EQ(udp.remoteHost, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(udp.remotePort, 3001);
    EXPECT_EQ(udp.localPort, 3002);
    ASSERT_TRUE(parseUdpSettings(QStringLiteral("UDP:10.0.0.1"), udp));
    // With a host but no port, both ports take the default 10001.
    EXPECT_EQ(udp.remotePort, 10001);
    EXPECT_EQ(udp.localPort, 10001);

    HidSettings hid;
    ASSERT_TRUE(parseHidSettings(QStringLiteral("USBHID:4D8:3F:Ip,5,7"), hid));
    EXPECT_EQ(hid.vendorId, 0x4D8);
    EXPECT_EQ(hid.productId, 0x3F);
    EXPECT_TRUE(hid.dataOnly);
    EXPECT_EQ(hid.option1, -1);
    EXPECT_EQ(hid.option2, 7);
    // A device path takes the place of the two ids, so the ids of the text before must be back at
    // 0. The value 256 is out of range and leaves option1 at 0, but does not reject the text; 12
    // is kept.
    ASSERT_TRUE(parseHidSettings(QStringLiteral("USBHID:/dev/hidraw0:,256,12"), hid));
    EXPECT_EQ(hid.devicePath, QStringLiteral("/dev/hidraw0"));
    EXPECT_EQ(hid.vendorId, 0);
    EXPECT_FALSE(hid.dataOnly);
    EXPECT_EQ(hid.option1, 0);
    EXPECT_EQ(hid.option2, 12);

    PipeSettings pipe;
    // Blanks around the keyword and around the name are dropped, and the keyword may be in any
    // case. The ending Read selects the read mode.
    ASSERT_TRUE(parsePipeSettings(QStringLiteral(" pipeRead : Data "), pipe));
    EXPECT_EQ(pipe.name, QStringLiteral("Data"));
    EXPECT_EQ(pipe.mode, PIPEMODE_READ);

    ServerSettings server;
    ASSERT_TRUE(parseServerSettings(QStringLiteral("PROXY:502"), server));
    // PROXY goes through the same parser as SERVER and differs in the proxy flag.
    EXPECT_TRUE(server.proxy);
    EXPECT_EQ(server.port, 502);

    ComSettings com;
    // This one parser serves the COM, TAP and QRL names, and type tells which of them it was. The
    // word "none" is stored in capitals.
    ASSERT_TRUE(parseComSettings(QStringLiteral("qrl5:none"), com));
    EXPECT_EQ(com.type, CHNTP_KAVRIN);
    EXPECT_EQ(com.portNo, 5);
    EXPECT_EQ(com.parameters, QStringLiteral("NONE"));
}

// The serial parser that also takes a device path: the path is the port the resolver
// gives it, and one it does not know rejects the text.
TEST(ChannelSettings, ComSettingsOfADevicePath)
{
    // Rows that must be refused carry 0 and an empty text as placeholders, which are never
    // compared. "/dev/ttyUSB0:19200" has a known port but incomplete line settings, while
    // "/dev/nothing" has complete settings but no port; either one is enough to refuse the text.
    // "TCP:5" does not name a serial port at all.
    const struct {
        const char* text;
        bool accepted;
        int portNo;
        const char* parameters;
    } cases[] = {
        {"COM5:19200,N,8,1", true, 5, "19200,NONE,8,1"},
        {"/dev/ttyUSB0:19200,e,7,1", true, 33, "19200,EVEN,7,1"},
        {" /dev/ttyUSB0 ", true, 33, "9600,NONE,8,1"},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:4", true, 164, "9600,NONE,8,1"},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0:none", true, 161, "NONE"},
        {"/dev/nothing:9600,NONE,8,1", false, 0, ""},
        {"/dev/ttyUSB0:19200", false, 0, ""},
        {"TCP:5", false, 0, ""},
    };
    for (const auto& c : cases) {
        ComSettings s;
        EXPECT_EQ(parseComSettings(QString::fromLatin1(c.text), s, fakeResolver), c.accepted) << c.text;
        // After a refused text the fields are not looked at, so the test promises nothing about
        // their contents.
        if (c.accepted) {
            EXPECT_EQ(s.portNo, c.portNo) << c.text;
            EXPECT_EQ(s.parameters, QString::fromLatin1(c.parameters)) << c.text;
        }
    }
    ComSettings s;
    // fakeResolver knows this path, so the refusal here comes from the missing resolver alone.
    EXPECT_FALSE(parseComSettings(QStringLiteral("/dev/ttyUSB0"), s, {})) << "no resolver, no port";
}

TEST(ChannelSettings, KindDetectionNeedsNoColon)
{
    const struct {
        const char* text;
        ChannelTypeDef type;
    } cases[] = {
        {"COMX", CHNTP_COMPORT},     {"TAPE", CHNTP_FTDI},         {"QRLY", CHNTP_KAVRIN},
        {"SERVERS", CHNTP_TCPSERVER}, {"PROXYHOST", CHNTP_TCPSERVER}, {"UDPX", CHNTP_UDP},
        {"pipework", CHNTP_NAMEDPIPE}, {"hidden", CHNTP_HID},        {"usbhid", CHNTP_HID},
        {"HOST", CHNTP_TCPCLIENT},   {"1.2.3.4", CHNTP_TCPCLIENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(channelTypeOfSettings(QString::fromLatin1(c.text)), c.type) << c.text;
}

// The number helpers must take the whole text or refuse it: "12a" and "1 2" fail instead of giving
// 12 or 1.
TEST(ChannelSettings, Numbers)
{
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. An exponent is allowed, but
    // needs digits on both sides: "1e3" is 1000, "e5" and "1e" fail. 2147483647 is the largest
    // 32-bit value, and one more is refused rather than wrapped around.
    const struct {
        const char* text;
        bool ok;
        std::int32_t value;
    } cases[] = {
        {"9600", true, 9600}, {" 05 ", true, 5}, {"+7", true, 7},     {"-3", true, -3},
        {"2.5", true, 2},     {"3.5", true, 4},  {"1e3", true, 1000}, {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"", false, 0}, {"12a", false, 0},  {"1 2", false, 0},
        {".", false, 0},      {"e5", false, 0},  {"1e", false, 0},
    };
    for (const auto& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(settingsToInt32(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    std::int16_t s = 0;
    // The 16-bit form has its own limit: 32767 fits and 32768 does not.
    EXPECT_TRUE(settingsToInt16(QStringLiteral("32767"), s));
    EXPECT_FALSE(settingsToInt16(QStringLiteral("32768"), s));

    std::uint16_t id = 0;
    // The prefix 0x and the ending h may appear together and in either case. What is left must
    // have at least one hex digit and fit into 16 bits, so "0x" and "h" alone fail, and so does
    // 1FFFF.
    EXPECT_TRUE(parseHexId16(QStringLiteral("0XfFfFh"), id));
    EXPECT_EQ(id, 0xFFFF);
    EXPECT_FALSE(parseHexId16(QStringLiteral("0x"), id));
    EXPECT_FALSE(parseHexId16(QStringLiteral("h"), id));
    EXPECT_FALSE(parseHexId16(QStringLiteral("1FFFF"), id));
}

// Every text the settings builder makes from the communication settings is accepted
// and kept as it is.
TEST(ChannelSettings, BuilderTextsAreCanonical)
{
    // Goes through 32 combinations: four channels, four speeds and two values of CommType. The
    // remaining fields stay the same throughout.
    for (const char* channel : {"COM1", "COM256", "TAP0", "QRL3"}) {
        // Speed 0 is included although a typed "COM3:0,NONE,8,1" is refused, so for a COM port the
        // builder must not write it as a baud rate of 0.
        for (std::int32_t speed : {0, 110, 9600, 115200}) {
            for (std::int32_t type : {0, 1}) {
                CommSettings s;
                s.CommType = type;
                s.CommChannelA = QString::fromLatin1(channel);
                s.CommSpeed = speed;
                s.CommParity = 0; // Even
                s.CommDataBits = 3;
                s.CommStopBits = 2;
                s.CommFlowControl = 2;
                s.QuorrelSignalingLevel = 1;
                const QString text = getChannelSettingsString(s, 0);
                // The builder is given port names and no device paths, so no resolver is passed.
                const ChannelSettingsCheck c = checkChannelSettings(text);
                EXPECT_TRUE(c.accepted) << text.toStdString();
                // Stricter than being accepted: the builder must already write the canonical form,
                // or a text would change merely by being checked.
                EXPECT_EQ(c.canonical, text);
            }
        }
    }
}

namespace {

// What a parsed text means: its kind and the fields of that kind.
QString meaningOf(const ChannelSettingsCheck& c)
{
    // Reads just the fields that belong to the reported kind. There is no default branch, so a
    // compiler that warns about unhandled enum values can point here when a kind is added.
    switch (c.type) {
    case CHNTP_COMPORT:
    case CHNTP_FTDI:
    case CHNTP_KAVRIN:
        // COM, TAP and QRL share this form, so "tap1" also gives "com 1 9600,NONE,8,1". The caller
        // therefore has to compare the kind separately.
        return QStringLiteral("com %1 %2").arg(c.com.portNo).arg(c.com.parameters);
    case CHNTP_TCPCLIENT:
        return QStringLiteral("tcp %1 %2").arg(c.tcp.host).arg(c.tcp.port);
    case CHNTP_TCPSERVER:
        return QStringLiteral("server %1 %2").arg(c.server.port).arg(c.server.proxy);
    case CHNTP_UDP:
        // The brackets make an empty host visible, as in "udp [] 0 3001".
        return QStringLiteral("udp [%1] %2 %3").arg(c.udp.remoteHost).arg(c.udp.remotePort).arg(c.udp.localPort);
    case CHNTP_NAMEDPIPE:
        // The mode is written as its number: 0 for PIPE and 2 for PIPEWRITE in the table below.
        return QStringLiteral("pipe %1 %2").arg(c.pipe.mode).arg(c.pipe.name);
    case CHNTP_HID:
        // The ids come out in decimal, so 04d8 reads as 1240 and 3f as 63. With ids instead of a
        // path the path is empty, which leaves two blanks in a row in the expected text.
        return QStringLiteral("hid %1 %2 %3 %4 %5 %6")
            .arg(c.hid.vendorId)
            .arg(c.hid.productId)
            .arg(c.hid.devicePath)
            .arg(c.hid.option1)
            .arg(c.hid.option2)
            .arg(c.hid.dataOnly);
    }
    return {};
}

} // namespace

// A project stores the canonical text; reading it back must give the channel the user
// chose, not just an accepted text.
TEST(ChannelSettings, StoredCanonicalTextsReadBackWithTheSameMeaning)
{
    const struct {
        const char* typed;
        const char* meaning;
    } cases[] = {
        {"com3", "com 3 9600,NONE,8,1"},
        {"com12", "com 12 9600,NONE,8,1"},
        {"COM3: 9600 ,odd,7,2,rtscts,35", "com 3 9600 ,ODD,7,2,RTSCTS,35"},
        {"com3:none", "com 3 NONE"},
        {"/dev/ttyUSB0:19200,EVEN,7,1", "com 33 19200,EVEN,7,1"},
        {"tap1", "com 1 9600,NONE,8,1"},
        {"qrl2:none,none,8,1,off,0,2", "com 2 NONE,NONE,8,1,OFF,0,2"},
        {"myhost", "tcp MYHOST 10001"},
        {"localip:502", "tcp LOCALHOST 502"},
        {":5000", "tcp  5000"},
        {"server", "server 10001 0"},
        {"servers", "server 10001 0"},
        {"proxy:504", "server 504 1"},
        {"PROXY:77", "server 77 1"},
        {"udp:3001", "udp [] 0 3001"},
        {"udp:server:4000", "udp [] 0 4000"},
        // "SERVER" where the remote host stands is the listening form, with or without
        // its port and whatever the blanks: stored as "UDP:SERVER:10001" it would
        // otherwise read back as another channel than the one typed.
        {"UDP:SERVER", "udp [] 0 10001"},
        {"udp: server", "udp [] 0 10001"},
        {"udp:server :4000", "udp [] 0 4000"},
        {"UDP:SERVER.LAN", "udp [SERVER.LAN] 10001 10001"},
        {"UDP:SERVERHOST:7", "udp [SERVERHOST] 7 7"},
        {"udp:10.0.0.1:3001:3002", "udp [10.0.0.1] 3001 3002"},
        {"udp:10.0.0.1:3001:3001", "udp [10.0.0.1] 3001 3001"},
        {"udp:localhost", "udp [LOCALHOST] 10001 10001"},
        {"UDP:LOCALIP:5:6", "udp [LOCALHOST] 5 6"},
        {"UDP:", "udp [] 10001 10001"},
        {"UDP::5000", "udp [] 5000 5000"},
        {"pipe: My Pipe ", "pipe 0 My Pipe"},
        {"PipeWrite:/run/x.sock", "pipe 2 /run/x.sock"},
        {"pipewrite:Out", "pipe 2 Out"},
        {"usbhid:04d8:3f:pi,,7", "hid 1240 63  -1 7 1"},
        {"usbhid:FFFF:1", "hid 65535 1  0 0 0"},
        {"usbhid:04d8:3f:,5", "hid 1240 63  5 0 0"},
        {"USBHID:/dev/hidraw0:P,3,4", "hid 0 0 /dev/hidraw0 3 4 1"},
    };
    for (const auto& c : cases) {
        // Adds the typed text to each failure below, which would otherwise not say which row it
        // came from.
        SCOPED_TRACE(c.typed);
        const ChannelSettingsCheck typed = checkChannelSettings(QString::fromLatin1(c.typed), fakeResolver);
        ASSERT_TRUE(typed.accepted) << typed.message.toStdString();
        EXPECT_EQ(meaningOf(typed), QString::fromLatin1(c.meaning));
        // The second pass starts from the canonical text alone, as when a stored project is read.
        const ChannelSettingsCheck stored = checkChannelSettings(typed.canonical, fakeResolver);
        ASSERT_TRUE(stored.accepted) << typed.canonical.toStdString();
        // Needed beside the meaning, which is the same for a COM port and a tap with equal number
        // and settings.
        EXPECT_EQ(stored.type, typed.type) << typed.canonical.toStdString();
        // Compared with the first pass, which was itself checked against the table, so both passes
        // are tied to the expected meaning.
        EXPECT_EQ(meaningOf(stored), meaningOf(typed)) << typed.canonical.toStdString();
        EXPECT_EQ(stored.canonical, typed.canonical);
    }
    // The listening form takes no remote part.
    EXPECT_FALSE(checkChannelSettings(QStringLiteral("UDP: SERVER:4000:4001")).accepted);
}
