// Names, baud texts and the channel settings texts built from the communication
// settings.
#include "model/serialvocabulary.h"

#include "core/internalerror.h"
#include "core/travinelerror.h"

#include <gtest/gtest.h>

TEST(SerialVocabulary, LibraryVersionText)
{
    // The version is packed one byte per part: 132100 is 0x020404, which reads as 2, 4 and 4. The
    // parts are printed in decimal, so 0xFF below becomes 255.
    EXPECT_EQ(formatLibraryVersion(132100), "V2.4.4");
    EXPECT_EQ(formatLibraryVersion(0x0204FF), "V2.4.255");
    EXPECT_EQ(formatLibraryVersion(0x0A0B0C), "V10.11.12");
}

TEST(SerialVocabulary, BaudRateTable)
{
    EXPECT_EQ(getBaudRateIndex(" 9600 "), 6);
    // A speed that is not in the table still gets an index: 9601 lands on the entry of 9600.
    EXPECT_EQ(getBaudRateIndex("9601"), 6);
    EXPECT_EQ(getBaudRateIndex("115200"), 13);
    EXPECT_EQ(getBaudRateIndex("110"), 0);
    EXPECT_EQ(getBaudRateIndex("230400"), 14);
    EXPECT_EQ(getBaudRateName(0), "110");
    EXPECT_EQ(getBaudRateName(14), "230400");
    // Valid indexes run from 0 to 14. One step outside on either side gives an empty text instead
    // of an error.
    EXPECT_EQ(getBaudRateName(15), "");
    EXPECT_EQ(getBaudRateName(-1), "");
    EXPECT_EQ(longToText(-42), "-42");
    EXPECT_EQ(longToText(7), "7");
}

// Parsing reads the longest numeric start and ignores blanks and tabs even between digits.
// Negative numbers and text without a number give 0. A number beyond the 32-bit range falls back
// to 9600, while one that fits is capped at 99999999: 2147483647 gives the cap, 2147483648 gives
// 9600.
TEST(SerialVocabulary, ParseBaudRate)
{
    // Besides plain decimals the table covers exponents written with e or D, and the prefixes &H
    // for hexadecimal and &O for octal. &H2580 is 8192 + 1280 + 128 = 9600. Four hex digits are
    // read as a signed 16-bit value, so &HFFFF is -1 and ends as 0, whereas &H10000 is 65536.
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"9600", 9600},
        {"abc", 0},
        {"", 0},
        {"9600 baud", 9600},
        {" 1 15\t200", 115200},
        {"123456789012", 9600},     // too large for 32 bits
        {"-5", 0},
        {"100000000", 99999999},
        {"2.5", 2},                 // halves go to the even neighbour
        {"3.5", 4},
        {"1e3", 1000},
        {"1D2", 100},
        {"1e", 1},
        {"&H2580", 9600},
        {"&HFFFF", 0},              // a 16-bit pattern: -1
        {"&H10000", 65536},
        {"&O22600", 9600},
        {"&H1FFFFFFFF", 9600},      // too large
        {"2147483647", 99999999},
        {"2147483648", 9600},
        {"1e400", 9600},
        {"12,5", 12},
        {"+300", 300},
        {".6", 1},
        {" 9 600 ", 9600},
        {"9600 baud", 9600},
        {"letters", 0},
        {"-300", 0},
        {"123456789012", 9600},
        {"100000000", 99999999},
        {"1200.5", 1200},
        {"1201.5", 1202},
        {"1e3", 1000},
        {"&O20", 16},
        {"", 0},
    };
    // The quotes in the message keep empty texts and outer blanks visible when a case fails.
    for (const auto& c : cases)
        EXPECT_EQ(parseBaudRate(c.text), c.expected) << '"' << c.text << '"';
}

// The stored settings are indexes into these tables, not the values themselves: data bits 4 means
// "8". For each table the first index past its end is checked to give an empty text.
TEST(SerialVocabulary, NameTables)
{
    EXPECT_EQ(getDataBitsName(0), "4");
    EXPECT_EQ(getDataBitsName(4), "8");
    EXPECT_EQ(getDataBitsName(5), "");
    EXPECT_EQ(getStopBitsName(1), "1.5");
    EXPECT_EQ(getStopBitsName(3), "");
    EXPECT_EQ(getParityName(0), "Even");
    EXPECT_EQ(getParityName(2), "None");
    EXPECT_EQ(getParityName(4), "Space");
    EXPECT_EQ(getParityName(5), "");
    EXPECT_EQ(getFlowControlName(0), "No Handshaking");
    EXPECT_EQ(getFlowControlName(6), "RTS high while sending");
    EXPECT_EQ(getFlowControlName(7), "");
    EXPECT_EQ(getLineModeName(1), "1-RS485/422");
    EXPECT_EQ(getLineModeName(3), "");
    EXPECT_EQ(getLineModeName(-1), "");
}

namespace {

// Baseline for the channel cases. Through the name tables, parity 2, data bits 4 and stop bits 0
// become NONE, 8 and 1.
CommSettings com1Defaults()
{
    CommSettings s;
    s.CommChannelA = "COM1";
    s.CommChannelB = "COM2";
    s.CommSpeed = 9600;
    s.CommParity = 2;
    s.CommDataBits = 4;
    s.CommStopBits = 0;
    s.CommFlowControl = 0;
    s.CommParErrChar = 0;
    return s;
}

} // namespace

// Channel 0 takes its text from CommChannelA and channel 1 from CommChannelB. Names such as COM1,
// TAP0, QRL0 or a device path get line settings appended, while network and pipe texts pass
// through unchanged. The match is case-sensitive, so com1 passes through as well. A device path
// that already ends in line settings is kept, but a colon inside the path does not count as such.
TEST(SerialVocabulary, ChannelSettingsTexts)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(CommSettings&);
        int channel;
        const char* expected;
    };
    // The fields after the colon are speed, parity, data bits, stop bits, flow control and the
    // parity error character. Flow control 2 and 5 both give RTSCTS, and 1 and 4 give OFF just
    // like 0.
    const Case cases[] = {
        {"defaults", [](CommSettings&) {}, 0, "COM1:9600,NONE,8,1,OFF,0"},
        {"RTS/CTS in Send/Receive", [](CommSettings& s) { s.CommFlowControl = 2; }, 0, "COM1:9600,NONE,8,1,RTSCTS,0"},
        {"single-byte RTS/CTS", [](CommSettings& s) { s.CommFlowControl = 5; }, 0, "COM1:9600,NONE,8,1,RTSCTS,0"},
        {"XON/XOFF", [](CommSettings& s) { s.CommFlowControl = 3; }, 0, "COM1:9600,NONE,8,1,XONXOFF,0"},
        {"RTS while sending", [](CommSettings& s) { s.CommFlowControl = 6; }, 0, "COM1:9600,NONE,8,1,RTSSEND,0"},
        {"manual lines", [](CommSettings& s) { s.CommFlowControl = 1; }, 0, "COM1:9600,NONE,8,1,OFF,0"},
        {"both handshakes", [](CommSettings& s) { s.CommFlowControl = 4; }, 0, "COM1:9600,NONE,8,1,OFF,0"},
        {"monitoring has no flow control",
         [](CommSettings& s) {
             // With CommType 1 the flow control is left out of the text: value 2 would otherwise
             // give RTSCTS.
             s.CommType = 1;
             s.CommFlowControl = 2;
         },
         1, "COM2:9600,NONE,8,1,OFF,0"},
        {"speed 0", [](CommSettings& s) { s.CommChannelA = "COM3"; s.CommSpeed = 0; }, 0, "COM3:NONE"},
        {"tap in monitoring",
         [](CommSettings& s) {
             s.CommType = 1;
             s.CommChannelA = "TAP0";
             s.CommSpeed = 19200;
             // Index 0 is EVEN, data bits index 3 is 7 and stop bits index 2 is 2.
             s.CommParity = 0;
             s.CommDataBits = 3;
             s.CommStopBits = 2;
         },
         0, "TAP0:19200,EVEN,7,2,OFF,0"},
        {"professional tap scan mode",
         [](CommSettings& s) {
             s.CommChannelA = "QRL0";
             // Speed 0 shortens a COM port's text to NONE alone, but a QRL channel keeps all its
             // fields and adds the signaling level at the end.
             s.CommSpeed = 0;
             s.QuorrelSignalingLevel = 1;
         },
         0, "QRL0:NONE,NONE,8,1,OFF,0,1"},
        {"parity error character", [](CommSettings& s) { s.CommParErrChar = 63; s.CommParity = 1; }, 0,
         "COM1:9600,MARK,8,1,OFF,63"},
        {"lower-case name unchanged", [](CommSettings& s) { s.CommChannelA = "com1"; }, 0, "com1"},
        {"network text unchanged", [](CommSettings& s) { s.CommChannelB = "UDP:10.0.0.1:3001"; }, 1,
         "UDP:10.0.0.1:3001"},
        {"pipe text unchanged", [](CommSettings& s) { s.CommChannelA = "PIPE:MyPipe"; }, 0, "PIPE:MyPipe"},
        // A port named by its device path takes the line settings as a COM name does.
        {"device path", [](CommSettings& s) { s.CommChannelA = "/dev/ttyUSB0"; s.CommSpeed = 19200; s.CommParity = 0; },
         0, "/dev/ttyUSB0:19200,EVEN,8,1,OFF,0"},
        {"device path with a colon inside",
         [](CommSettings& s) { s.CommChannelB = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1"; }, 1,
         "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:9600,NONE,8,1,OFF,0"},
        {"device path with its own line settings", [](CommSettings& s) { s.CommChannelA = "/dev/ttyS0:4800,ODD,7,2"; },
         0, "/dev/ttyS0:4800,ODD,7,2"},
        // Each channel's text decides about its own tap parts.
        {"channel 2 professional tap, channel 1 a COM port",
         [](CommSettings& s) {
             s.CommType = 1;
             s.CommChannelB = "QRL1";
             s.CommSpeed = 0;
             s.QuorrelSignalingLevel = 2;
         },
         1, "QRL1:NONE,NONE,8,1,OFF,0,2"},
        {"channel 2 COM port, channel 1 a professional tap",
         [](CommSettings& s) {
             s.CommType = 1;
             // The QRL name on channel 1 must not affect channel 2, whose COM port still gets the
             // short form for speed 0.
             s.CommChannelA = "QRL0";
             s.CommChannelB = "COM4";
             s.CommSpeed = 0;
         },
         1, "COM4:NONE"},
    };
    for (const auto& c : cases) {
        // Every case starts from fresh defaults, so a change cannot leak into the next one.
        CommSettings s = com1Defaults();
        c.change(s);
        EXPECT_EQ(getChannelSettingsString(s, c.channel), QString(c.expected)) << c.name;
    }
    CommSettings s = com1Defaults();
    EXPECT_EQ(getSerialParameterString(s), "9600,NONE,8,1,OFF,0");
}

TEST(SerialVocabulary, IllegalChannelIndexIsAnInternalError)
{
    // Takes the place of the real error display and keeps the text, so the test can check what
    // would be shown.
    struct Capture : InternalErrorPresenter {
        QString shown;
        void present(const QString& details) override { shown = details; }
    } capture;
    setInternalErrorPresenter(&capture);
    CommSettings s;
    // The two values lie directly below and above the valid range of 0 to 1.
    for (int index : {-1, 2}) {
        capture.shown.clear();
        try {
            getChannelSettingsString(s, index);
            ADD_FAILURE() << "no error for index " << index;
        } catch (const TravinelError& e) {
            // The error travels two ways: the caller gets it as an exception with number and
            // module, and the presenter gets the details checked below.
            EXPECT_TRUE(e.description().contains("Internal error 1002 in module frmMain"));
        }
        EXPECT_TRUE(capture.shown.endsWith("setupCommChannelObjects: Illegal channel no.")) << capture.shown.toStdString();
    }
    // The presenter is registered by address and capture is a local object, so it must be taken
    // out before the test returns.
    setInternalErrorPresenter(nullptr);
}
