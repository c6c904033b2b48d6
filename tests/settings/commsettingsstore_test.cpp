/*
 * Checks how communication settings pass between texts and numeric fields, and how a whole set of
 * them is brought into range. Two tables cover the flow control codes in both directions, another
 * the port number read out of a channel text. The cleaning test changes one set of good values
 * case by case and compares the complete result.
 */
#include "settings/commsettingsstore.h"

#include <gtest/gtest.h>

namespace {

TEST(CommSettingsTexts, FlowControlCodes)
{
    // Blanks around a code are ignored, and a text without a code gives 0. Reading is no exact
    // inverse of writing: 4 is written as "4" but read back as 3, and 5 is written as "+2" but
    // read back as 2.
    const std::pair<const char*, int> reads[] = {
        {"0", 0}, {"1", 1}, {" 1 ", 1}, {"2", 2}, {"+2", 2}, {"3", 3}, {"4", 3},
        {"+0", 6}, {"5", 0}, {"", 0},   {"x", 0}, {"-2", 0},
    };
    for (const auto& [text, value] : reads)
        EXPECT_EQ(flowControlFromText(QLatin1String(text)), value) << text;
    const std::pair<int, const char*> writes[] = {{0, "0"}, {1, "1"}, {2, "2"}, {3, "3"},
                                                 {4, "4"}, {5, "+2"}, {6, "+0"}, {9, "0"}};
    for (const auto& [value, text] : writes)
        EXPECT_EQ(flowControlToText(value), QLatin1String(text)) << value;
}

TEST(CommSettingsTexts, ComPortNumberOfAChannelText)
{
    // The result is held within 1 to 256: COM0 gives 1, COM999 gives 256, and so does a number too
    // long for an int. A text without digits right after an upper-case COM, blanks aside, falls
    // back to 1.
    const std::pair<const char*, int> cases[] = {
        {"COM5", 5},       {"COM12:9600,NONE,8,1,OFF,0", 12}, {"COM 7 :x", 7}, {"COM0", 1}, {"COM999", 256},
        {"COM", 1},        {"COMX", 1},                       {"com5", 1},     {"TCP:a:1", 1}, {"", 1},
        {"COM-3", 1},      {"COM99999999999999999999", 256},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(comPortNumber(QLatin1String(text)), number) << text;
    EXPECT_EQ(comPortName(17), QStringLiteral("COM17"));
}

// The starting point for both sides of each comparison. Flow control is 2 rather than 0, so a case
// in which cleaning switches it off can be told from one in which it stays.
CommSettings sane()
{
    CommSettings s;
    s.CommChannelA = QStringLiteral("COM1");
    s.CommChannelB = QStringLiteral("COM2");
    s.CommSpeed = 9600;
    s.CommParity = 2;
    s.CommDataBits = 4;
    s.CommFlowControl = 2;
    return s;
}

TEST(CommSettingsTexts, CleaningFollowsItsRules)
{
    // Both functions work on a fresh copy of the same values: change makes the input, expect the
    // result by hand. As whole sets are compared, a field that cleaning alters beyond those named
    // in expect fails the case too.
    struct Case {
        const char* what;
        std::function<void(CommSettings&)> change;
        std::function<void(CommSettings&)> expect;
    };
    // What replaces a value out of range depends on the field: parity 9 becomes 4, but flow
    // control 8 becomes 0. In the last case expect does not name CommType, so 4 must go back to
    // the value a new CommSettings has.
    const Case cases[] = {
        {"level outside 0..2", [](CommSettings& s) { s.QuorrelSignalingLevel = 3; },
         [](CommSettings& s) { s.QuorrelSignalingLevel = 0; }},
        {"aliases trimmed", [](CommSettings& s) { s.ChannelAliasA = QStringLiteral("  A "); s.ChannelAliasB = QStringLiteral("\tB"); },
         [](CommSettings& s) { s.ChannelAliasA = QStringLiteral("A"); s.ChannelAliasB = QStringLiteral("B"); }},
        {"no flow control on a network channel", [](CommSettings& s) { s.CommChannelA = QStringLiteral("SERVER:5000"); },
         [](CommSettings& s) { s.CommChannelA = QStringLiteral("SERVER:5000"); s.CommFlowControl = 0; }},
        {"flow control kept in Monitoring",
         [](CommSettings& s) { s.CommType = 1; s.CommChannelA = QStringLiteral("TAP0"); },
         [](CommSettings& s) { s.CommType = 1; s.CommChannelA = QStringLiteral("TAP0"); }},
        {"flow control kept on a port named by its device path",
         [](CommSettings& s) { s.CommChannelA = QStringLiteral("/dev/ttyUSB0"); },
         [](CommSettings& s) { s.CommChannelA = QStringLiteral("/dev/ttyUSB0"); }},
        {"lower-case com is no COM port", [](CommSettings& s) { s.CommChannelA = QStringLiteral("com1"); },
         [](CommSettings& s) { s.CommChannelA = QStringLiteral("com1"); s.CommFlowControl = 0; }},
        {"data bits 0", [](CommSettings& s) { s.CommDataBits = 0; }, [](CommSettings& s) { s.CommDataBits = 1; }},
        {"LOCALIP", [](CommSettings& s) { s.CommChannelB = QStringLiteral("LOCALIP:LOCALIP:1"); },
         [](CommSettings& s) { s.CommChannelB = QStringLiteral("LOCALHOST:LOCALHOST:1"); }},
        {"LOCALIP inside stays", [](CommSettings& s) { s.CommChannelB = QStringLiteral("UDP:LOCALIP:1"); },
         [](CommSettings& s) { s.CommChannelB = QStringLiteral("UDP:LOCALIP:1"); }},
        {"speed 1 on QRL", [](CommSettings& s) { s.CommChannelB = QStringLiteral("QRL1"); s.CommSpeed = 1; },
         [](CommSettings& s) { s.CommChannelB = QStringLiteral("QRL1"); s.CommSpeed = 0; }},
        {"speed 1 elsewhere", [](CommSettings& s) { s.CommSpeed = 1; }, [](CommSettings& s) { s.CommSpeed = 1; }},
        {"indexes without names", [](CommSettings& s) { s.CommParity = 9; s.CommStopBits = -1; s.CommDataBits = 12; s.CommType = 4; s.CommFlowControl = 8; s.CommParErrChar = 999; },
         [](CommSettings& s) { s.CommParity = 4; s.CommStopBits = 0; s.CommDataBits = 4; s.CommFlowControl = 0; s.CommParErrChar = 255; }},
    };
    for (const Case& c : cases) {
        CommSettings actual = sane();
        c.change(actual);
        cleanCommSettings(actual);
        CommSettings expected = sane();
        c.expect(expected);
        EXPECT_EQ(actual, expected) << c.what;
    }
}

} // namespace
