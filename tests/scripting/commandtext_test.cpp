// Texts of the script host that need no running script: the error report, event
// data as text, and wildcard values filled into a Send Sequence.
#include "scripting/scripterrorreport.h"
#include "scripting/commands/commandtext.h"
#include "scripting/scripteventdata.h"

#include "core/representation.h"

#include <gtest/gtest.h>

namespace {

// Checks how script errors, event bytes and Send Sequence parameters turn into text or codes,
// mostly through tables of cases. Each parameterized suite takes its rows from the instantiation
// below it, so a new case means a new row and no new test body. The functions under test get their
// input as arguments and no script engine is started. Two directions meet here: codes are written
// as text in a chosen representation, and text is read back into codes. Expected texts are
// compared whole, so line ends, padding and separators are part of what is fixed.
struct ReportCase {
    const char* name;
    ScriptRunError error;
    const char* text;
    int help;
};

class ErrorReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReportTest, TextAndHelp)
{
    const ScriptErrorReport r = composeScriptErrorReport(GetParam().error);
    EXPECT_EQ(r.text.toStdString(), GetParam().text);
    EXPECT_EQ(r.helpContext, GetParam().help);
}

// Without a help argument the error carries 0, and the report then picks the help context itself:
// the rows below expect 50 for an unknown TN member and 40 for the rest. A number given by the
// error, such as 57, is kept.
ScriptRunError err(std::int32_t number, int line, const char* description, const char* source, int help = 0)
{
    ScriptRunError e;
    e.number = number;
    e.line = line;
    e.description = QString::fromUtf8(description);
    e.source = QString::fromUtf8(source);
    e.helpContext = help;
    return e;
}

ScriptRunError inInclude(ScriptRunError e)
{
    e.includeFile = QStringLiteral("/home/u/lib.pts");
    e.includeLine = 12;
    return e;
}

// The last argument makes the name field part of the test's name, so names have to be unique and
// made of letters, digits or underscores. Rows 438 differ just in the object named at the end of
// the description: 'TN.' changes the text and the help context, 'd.' leaves the engine's wording.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorReportTest,
    ::testing::Values(
        ReportCase{"Command",
                   err(kScriptCommandError, 7, "Undefined Send Sequence \"x\"", "TN.SendSequence", 57),
                   "Error in line 7\r\nTN.SendSequence: Undefined Send Sequence \"x\"\r\n", 57},
        ReportCase{"UnknownMember",
                   err(438, 3, "Object doesn't support this property or method: 'TN.SendSequense'", "VBScript"),
                   "Error in line 3\r\nVBScript: Unknown Travinel script command or property: 'TN.SendSequense'", 50},
        ReportCase{"OtherObject438",
                   err(438, 3, "Object doesn't support this property or method: 'd.Foo'", "VBScript"),
                   "Error in line 3\r\nVBScript: Object doesn't support this property or method: 'd.Foo'\r\n"
                   "(Run-time error 438)",
                   40},
        ReportCase{"TypeMismatch", err(13, 2, "Type mismatch: 'StartCommunication'", "VBScript"),
                   "Error in line 2\r\nVBScript: Type mismatch: 'StartCommunication' (Run-time error 13)\r\n"
                   "NOTE: A missing 'TN.' object name, e.g. 'StartCommunication' instead of "
                   "'TN.StartCommunication', can also cause this error.\r\n",
                   40},
        ReportCase{"SafeSubset", err(429, 1, "ActiveX component can't create object", "VBScript"),
                   "Error in line 1\r\nVBScript: ActiveX component can't create object (Run-time error 429)\r\n"
                   "NOTE: A Travinel script is executed in 'safe mode' by default. You cannot use the CreateObject "
                   "method and access the Windows FileSystemObject, for example. Press F1 (Help) for more "
                   "information about the 'safe subset' restrictions.",
                   40},
        ReportCase{"NoLine", err(1002, 0, "Syntax error", "VBScript"), "VBScript: Syntax error\r\n(Run-time error 1002)",
                   40},
        ReportCase{"Negative", err(-2147220000, 4, "raised", ""), "Error in line 4\r\nraised\r\n(Run-time error "
                                                                  "-2147220000)",
                   40},
        ReportCase{"IncludeFile", inInclude(err(11, 2, "Division by zero", "VBScript")),
                   "Error in line 12 of include file /home/u/lib.pts\r\nVBScript: Division by zero\r\n"
                   "(Run-time error 11)",
                   40}),
    [](const auto& info) { return std::string(info.param.name); });

struct CharCase {
    int value;
    int representation;
    const char* text;
};

class FormatCharacterTest : public ::testing::TestWithParam<CharCase> {};

TEST_P(FormatCharacterTest, SingleCode)
{
    EXPECT_EQ(formatCharacterValue(GetParam().value, GetParam().representation).toStdString(), GetParam().text);
}

// Numbers are padded to a fixed width: 10 gives 0A in hex, 010 in decimal and 00001010 in binary.
// Code 127 gets no name in angle brackets, unlike 0 to 31. The last row passes 4 as the
// representation and expects an empty text.
INSTANTIATE_TEST_SUITE_P(Table, FormatCharacterTest,
                         ::testing::Values(CharCase{65, REPR_ASCII, "A"}, CharCase{13, REPR_ASCII, "<CR>"},
                                           CharCase{0, REPR_ASCII, "<NUL>"}, CharCase{31, REPR_ASCII, "<US>"},
                                           CharCase{127, REPR_ASCII, "\x7F"},
                                           // the Windows-1252 character, in UTF-8 here
                                           CharCase{200, REPR_ASCII, "\xC3\x88"}, CharCase{128, REPR_ASCII, "\xE2\x82\xAC"},
                                           CharCase{10, REPR_HEX, "0A"},
                                           CharCase{10, REPR_DECIMAL, "010"}, CharCase{10, REPR_BINARY, "00001010"},
                                           CharCase{255, REPR_HEX, "FF"}, CharCase{SEQ_WILDCARD, REPR_ASCII, "<?>"},
                                           CharCase{SEQ_WILDCARD, REPR_HEX, "??"}, CharCase{65, 4, ""}));

TEST(SequencePartText, WholeAndParts)
{
    const ClSequence abc = ClSequence::fromCodes({65, 66, 13});
    // Control characters by their names, other bytes as their characters.
    EXPECT_EQ(sequencePartText(abc, REPR_ASCII, 1, -1), QStringLiteral("AB<CR>"));
    EXPECT_EQ(sequencePartText(ClSequence::fromCodes({0, 255, SEQ_WILDCARD}), REPR_ASCII, 1, -1),
              QStringLiteral("<NUL>") + QChar(0xFF) + QStringLiteral("<?>"));
    EXPECT_EQ(sequencePartText(abc, REPR_HEX, 1, -1), QStringLiteral("41 42 0D"));
    // Negative positions count from the end: in three codes -2 is the second and -1 the third,
    // which leaves 42 0D.
    EXPECT_EQ(sequencePartText(abc, REPR_HEX, -2, -1), QStringLiteral("42 0D"));
    // A start of 0 is taken as the first character.
    EXPECT_EQ(sequencePartText(abc, REPR_HEX, 0, 1), QStringLiteral("41"));
    // An end beyond the sequence is cut to its length, so 2 to 5 gives the second and third code.
    EXPECT_EQ(sequencePartText(abc, REPR_DECIMAL, 2, 5), QStringLiteral("066 013"));
    const ClSequence five = ClSequence::fromCodes({1, 2, 3, 4, 5});
    // A start beyond the last character gives an empty text and not the last character.
    EXPECT_EQ(sequencePartText(five, REPR_HEX, 10, -1), QString());
    EXPECT_EQ(sequencePartText(five, REPR_HEX, 1, -2), QStringLiteral("01 02 03 04"));
}

// What the ASCII form gives, the reader takes back; names of control characters only
// where they stand whole, and in capitals as written.
TEST(ScriptAsciiText, ReadBackGivesEveryByte)
{
    // Every byte value goes in once, including '<' and '>', which also delimit the names. The
    // limit of 1000 is well above the 256 codes, so it cuts nothing off.
    ClSequence all;
    for (int b = 0; b < 256; ++b)
        all.appendCharacter(b);
    EXPECT_EQ(parseScriptAsciiText(scriptAsciiText(all.codes()), 1000), all);
    // In the second row the first '<' starts no name, so it stays a character and ESC is still
    // found after it. The last row shows that a wildcard does not survive the way back: its text
    // is read as three plain characters.
    const struct {
        const char* text;
        std::vector<int> codes;
    } cases[] = {
        {"AT<CR><LF>", {'A', 'T', 13, 10}},
        {"<<ESC>>", {'<', 27, '>'}},
        {"<cr><CR", {'<', 'c', 'r', '>', '<', 'C', 'R'}},
        {"<?>", {'<', '?', '>'}},
    };
    for (const auto& c : cases) {
        ClSequence expected;
        for (int code : c.codes)
            expected.appendCharacter(code);
        EXPECT_EQ(parseScriptAsciiText(QString::fromLatin1(c.text), 1000), expected) << c.text;
    }
    // The limit counts resulting codes and not letters of the text: <CR> uses one of the two, 'A'
    // the other.
    EXPECT_EQ(parseScriptAsciiText(QStringLiteral("<CR>ABC"), 2), ClSequence::fromCodes({13, 'A'}));
}

TEST(CharacterPosition, FromStartAndEnd)
{
    EXPECT_EQ(characterPosition(1, 5), 1);
    EXPECT_EQ(characterPosition(-1, 5), 5);
    EXPECT_EQ(characterPosition(-5, 5), 1);
    // Zero means no such position: -6 reaches before the first of five characters.
    EXPECT_EQ(characterPosition(-6, 5), 0);
    EXPECT_EQ(characterPosition(0, 0), 0);
}

struct ParamCase {
    const char* parameters;
    int representation;
    std::vector<int> expected;
};

class ApplyParametersTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ApplyParametersTest, WildcardsFilledInOrder)
{
    // 01 ? ? 03 # 04
    const ClSequence definition = ClSequence::fromCodes({1, SEQ_WILDCARD, SEQ_WILDCARD, 3, SEQ_OPTIONAL, 4});
    // The two wildcards side by side form one group and the optional one after code 3 forms
    // another. Each group is filled from its own parameter.
    const ClSequence prepared =
        applySequenceParameters(definition, QString::fromUtf8(GetParam().parameters), GetParam().representation);
    std::vector<int> codes(prepared.codes().begin(), prepared.codes().end());
    EXPECT_EQ(codes, GetParam().expected);
}

// A missing character becomes 0 in hex and a blank in ASCII, while an optional one without a
// parameter is dropped. Surplus characters are dropped too: of "abc xyz" the first group takes a
// and b, c is lost, and the optional place takes x.
INSTANTIATE_TEST_SUITE_P(Table, ApplyParametersTest,
                         ::testing::Values(ParamCase{"0A 0B,FF", REPR_HEX, {1, 0x0A, 0x0B, 3, 0xFF, 4}},
                                           ParamCase{"0A", REPR_HEX, {1, 0x0A, 0, 3, 4}},
                                           ParamCase{"ab cd", REPR_ASCII, {1, 0x61, 0x62, 3, 0x63, 4}},
                                           ParamCase{"", REPR_ASCII, {1, 0x20, 0x20, 3, 4}},
                                           ParamCase{"abc xyz", REPR_ASCII, {1, 0x61, 0x62, 3, 0x78, 4}},
                                           ParamCase{"010 011,255", REPR_DECIMAL, {1, 10, 11, 3, 255, 4}}));

// Parameters without a place to go are ignored and add nothing to the sequence.
TEST(ApplyParameters, SequenceWithoutWildcardsStaysAsItIs)
{
    const ClSequence plain = ClSequence::fromCodes({1, 2, 3});
    EXPECT_EQ(applySequenceParameters(plain, QStringLiteral("x y"), REPR_ASCII), plain);
}

} // namespace
