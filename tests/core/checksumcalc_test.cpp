/*
 * Tests the object that reads a checksum line such as "(1,3) CRC-16 @ 10 # note", keeps the
 * analysis, and then checks, writes or previews the checksum of a sequence. setChecksumSpec comes
 * first: it writes the normalized line back into its argument and fills the state that
 * calcFromSpec and getDocumentedSequence later use. Positions from 0 count from the left and
 * negative ones from the right, with -1 as the last character. Tables cover parsing, number
 * reading, writing and preview, and a final pseudo-random run checks that normalizing a second
 * time changes nothing.
 */
#include "core/checksum.h"
#include "core/checksumcalc.h"
#include "core/representation.h"
#include "core/sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Codes are taken as given, so a test can place special characters such as -63 in a sequence.
// seqOfText cannot do that, because it yields byte values from 1 to 255 only.
ClSequence seqOf(std::initializer_list<int> codes)
{
    return ClSequence::fromCodes(codes);
}

ClSequence seqOfText(const char* text)
{
    ClSequence s;
    for (const char* p = text; *p; ++p)
        s.appendCharacter(static_cast<unsigned char>(*p));
    return s;
}

std::vector<int> codesOf(const ClSequence& s)
{
    return std::vector<int>(s.codes().begin(), s.codes().end());
}

ClChecksumCalc calcFor(const char* spec)
{
    ClChecksumCalc c;
    // setChecksumSpec changes the text it is given, so it gets a named QString. The normalized
    // text is dropped here; the callers need just the analysed object.
    QString text = QString::fromLatin1(spec);
    c.setChecksumSpec(text);
    return c;
}

QString q(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

TEST(ChecksumSpec, AnalysisNormalizationAndExplanation)
{
    // Expected outcome of one line: the rewritten text, then the analysis. For an unused line the
    // three positions are only filler, since the loop leaves them out of the comparison; a null
    // explanation is left out too.
    struct Case {
        const char* line;
        const char* normalized;
        bool valid;
        bool notUsed;
        int areaStart;
        int areaEnd;
        int resultStart;
        int resultSize;
        bool ascii;
        bool lowFirst;
        const char* explanation;
    };
    // Typed positions start at 1 and are stored from 0, and a positive second number is a length:
    // (1,3) gives 0 to 0 + 3 - 1 = 2. Without @ the result takes the last places and the area ends
    // just before it: CRC-16 AL needs four characters, so the result starts at -4 and the area
    // ends at -5. A position of 0 counts as not given, and a length of 0 leaves the area end at 0.
    // Only the first option letter counts, so AL means text and LA low byte first.
    const Case cases[] = {
        {"", "", false, true, 0, -2, 0, 0, false, false, "Off. Not used."},
        {"   ", "", false, true, 0, -2, 0, 0, false, false, "Off. Not used."},
        {"'only a comment", " # only a comment", false, true, 0, -1, 0, 0, false, false, "Off. Not used."},
        {"# (off, no checksum)", " # (off, no checksum)", false, true, 0, -1, 0, 0, false, false, "Off. Not used."},
        {"(1,3)", "(1,3) ", false, true, 0, 2, 0, 0, false, false, "Off. Not used."},
        {"MOD256 #", "MOD256", true, false, 0, -2, -1, 1, false, false,
         R"("MOD256" checksum from character pos "1st from left" to pos "2nd from right". Store result at pos "1st from right".)"},
        {"MOD256 @", "MOD256", true, false, 0, -2, -1, 1, false, false, nullptr},
        {" (2,-5)  lrc-ascii  a  @  -4  # note ", "(2,-5) LRC-ASCII a @  -4 # note", true, false, 1, -5, -4, 2, true,
         false,
         R"("LRC-ASCII" checksum from character pos "2nd from left" to pos "5th from right". Store result at pos "4th from right" in readable text format.)"},
        {"(2, -5) LRC-ASCII A @ -4", "(2, -5) LRC-ASCII A @ -4", true, false, 1, -5, -4, 2, true, false,
         R"("LRC-ASCII" checksum from character pos "2nd from left" to pos "5th from right". Store result at pos "4th from right" in readable text format.)"},
        {"(1,3) CRC-16 @ 10", "(1,3) CRC-16 @ 10", true, false, 0, 2, 9, 2, false, false,
         R"("CRC-16" checksum from character pos "1st from left" with length 3. Store result at pos "10th from left".)"},
        {"CRC-16 L@10", "CRC-16 L@10", true, false, 0, -3, -2, 2, false, true,
         R"("CRC-16" checksum from character pos "1st from left" to pos "3rd from right". Store result at pos "2nd from right" with lowest byte first / Litte Endian.)"},
        {"CRC-16 AL", "CRC-16 AL", true, false, 0, -5, -4, 4, true, false, nullptr},
        {"CRC-16 LA", "CRC-16 LA", true, false, 0, -3, -2, 2, false, true, nullptr},
        {"crc-32 a", "CRC-32 a", true, false, 0, -9, -8, 8, true, false, nullptr},
        {"-CRC:12,80F,0,0,No,Yes", "-CRC:12,80F,0,0,NO,YES", true, false, 0, -3, -2, 2, false, false, nullptr},
        {"MOD256 @ 0", "MOD256 @ 0", true, false, 0, -2, -1, 1, false, false, nullptr},
        {"(0,5) MOD256", "(0,5) MOD256", true, false, 0, -2, -1, 1, false, false, nullptr},
        {"MOD256 @ 1", "MOD256 @ 1", true, false, 0, -1, 0, 1, false, false, nullptr},
        {"(2,) MOD256", "(2,) MOD256", true, false, 1, 0, -1, 1, false, false,
         R"("MOD256" checksum from character pos "2nd from left" to pos "1st from left". Store result at pos "1st from right".)"},
        {"(3,0) MOD256", "(3,0) MOD256", true, false, 2, 0, -1, 1, false, false, nullptr},
        {"(-2,5) MOD256", "(-2,5) MOD256", true, false, -2, 2, -1, 1, false, false, nullptr},
        {"(1.5, 2.5) XOR @ 3.5", "(1.5, 2.5) XOR @ 3.5", true, false, 1, 2, 3, 1, false, false, nullptr},
        {"(9998,2) MOD256", "(9998,2) MOD256", true, false, 9997, 9998, -1, 1, false, false, nullptr},
        {"(9999,2) MOD256", "(9999,2) MOD256", false, false, 9998, 9999, -1, 1, false, false,
         "INVALID! CORRECTION NEEDED: illegal checksum area start: 9999"},
        {"(1,9999) MOD256", "(1,9999) MOD256", false, false, 0, 9998, -1, 1, false, false,
         "INVALID! CORRECTION NEEDED: illegal checkum area end/length: 9999"},
        {"MOD256 @ -9999", "MOD256 @ -9999", false, false, 0, -10000, -9999, 1, false, false,
         "INVALID! CORRECTION NEEDED: illegal result position: -9999"},
        {"(-99999,1) CRC-99 @ 99999", "(-99999,1) CRC-99 @ 99999", false, false, -9999, -9999, 9998, 1, false,
         false, "INVALID! CORRECTION NEEDED: illegal checksum area start: -99999"},
        {"CRC-99 # x", "CRC-99 # x", false, false, 0, -2, -1, 1, false, false,
         "INVALID! CORRECTION NEEDED: illegal specifier: CRC-99"},
        {"-XOR", "-XOR", false, false, 0, -2, -1, 1, false, false,
         "INVALID! CORRECTION NEEDED: illegal specifier: -XOR"},
        {"\xA0MOD256\xA0@\xA0" "1\xA0#\xA0note\xA0", "MOD256 @\xA0" "1 # note", true, false, 0, -1, 0, 1, false,
         false, nullptr},
        {"(1;3) MOD256", "(1;3) # MOD256", false, false, 0, -2, -1, 1, false, false,
         "INVALID! CORRECTION NEEDED: illegal specifier: (1;3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ClChecksumCalc calc;
        QString text = q(c.line);
        // The return value is true even for lines that cannot be used, so validity has to be asked
        // with valid(). Invalid lines still get positions, cut to 9999 at most. When a line has
        // several faults the explanation names one: the start -99999 is reported ahead of CRC-99
        // and the position 99999.
        EXPECT_TRUE(calc.setChecksumSpec(text));
        EXPECT_EQ(text, q(c.normalized));
        EXPECT_EQ(calc.valid(), c.valid);
        EXPECT_EQ(calc.notUsed(), c.notUsed);
        if (!c.notUsed) {
            EXPECT_EQ(calc.areaStart(), c.areaStart);
            EXPECT_EQ(calc.areaEnd(), c.areaEnd);
            EXPECT_EQ(calc.resultStart(), c.resultStart);
        }
        EXPECT_EQ(calc.resultSize(), c.resultSize);
        EXPECT_EQ(calc.resultIsAsciiText(), c.ascii);
        EXPECT_EQ(calc.lowestByteFirst(), c.lowFirst);
        if (c.explanation) {
            EXPECT_EQ(calc.getChecksumSpecExplanation(), QString::fromUtf8(c.explanation));
        }

        // The normalized form reads back to itself and to the same analysis.
        ClChecksumCalc again;
        // The second pass starts from a copy of the normalized text, so a change made by the call
        // can be seen against the untouched text.
        QString second = text;
        again.setChecksumSpec(second);
        EXPECT_EQ(second, text);
        EXPECT_EQ(again.valid(), calc.valid());
        EXPECT_EQ(again.resultStart(), calc.resultStart());
        EXPECT_EQ(again.areaEnd(), calc.areaEnd());
        EXPECT_EQ(again.getChecksumSpecExplanation(), calc.getChecksumSpecExplanation());
    }
}

TEST(ChecksumSpec, NewLineReplacesTheWholeState)
{
    // A new object behaves like one given an empty line: not used and not valid.
    ClChecksumCalc calc;
    EXPECT_TRUE(calc.notUsed());
    EXPECT_FALSE(calc.valid());
    QString text = q("(2,4) CRC-32 A @ 3 # first");
    calc.setChecksumSpec(text);
    EXPECT_TRUE(calc.valid());
    EXPECT_EQ(calc.specComment(), q("first"));
    // The first line set an area, the text option, a position and a comment, and XOR names none of
    // them. Each must fall back to its default, here one byte at -1 and an area from 0. A text
    // option left over from before would double the result size to 2 and move the result to -2.
    text = q("XOR");
    calc.setChecksumSpec(text);
    EXPECT_TRUE(calc.valid());
    EXPECT_FALSE(calc.resultIsAsciiText());
    EXPECT_EQ(calc.resultSize(), 1);
    EXPECT_EQ(calc.resultStart(), -1);
    EXPECT_EQ(calc.areaStart(), 0);
    EXPECT_EQ(calc.specComment(), QString());
    text = QString();
    calc.setChecksumSpec(text);
    EXPECT_TRUE(calc.notUsed());
    EXPECT_FALSE(calc.valid());
    EXPECT_EQ(calc.resultSize(), 0);
}

TEST(ChecksumSpec, ExampleLines)
{
    // A type with nothing but addItem is enough for the call, so the test needs no widget.
    struct FakeCombo {
        QStringList items;
        void addItem(const QString& s) { items << s; }
    } combo;
    ClChecksumCalc::addExamplesToCombo(&combo);
    ASSERT_EQ(combo.items.size(), 7);
    EXPECT_EQ(combo.items, ClChecksumCalc::exampleLines());
    EXPECT_EQ(combo.items[2], q("CRC-MODBUS L #  MODBUS RTU checksum. Lower Byte first ('Little Endian')"));
    EXPECT_EQ(combo.items[6], q("(2, -5) CRC:8,07,00,00,No,Yes # CRC with custom, non-standard spec."));
    // The first switches the checksum off, every other one is usable as it stands.
    for (int i = 0; i < combo.items.size(); ++i) {
        ClChecksumCalc calc;
        QString text = combo.items[i];
        EXPECT_TRUE(calc.setChecksumSpec(text));
        EXPECT_EQ(calc.notUsed(), i == 0) << i;
        EXPECT_EQ(calc.valid(), i != 0) << i;
    }
}

TEST(ChecksumSpec, PositionTextsAndNumbers)
{
    struct Pos {
        int position;
        const char* text;
    };
    // Positions count from 0 on the left but from -1 on the right, so 0 and -1 are both the 1st.
    // Numbers ending in 11, 12 or 13 take "th", as 111 shows, while 21, 22 and 101 follow their
    // last digit.
    const Pos positions[] = {
        {0, "1st from left"},    {1, "2nd from left"},     {2, "3rd from left"},    {3, "4th from left"},
        {10, "11th from left"},  {11, "12th from left"},   {12, "13th from left"},  {20, "21st from left"},
        {21, "22nd from left"},  {100, "101st from left"}, {110, "111th from left"}, {-1, "1st from right"},
        {-2, "2nd from right"},  {-13, "13th from right"}, {-23, "23rd from right"},
    };
    for (const auto& p : positions)
        EXPECT_EQ(ClChecksumCalc::positionText(p.position), q(p.text)) << p.position;

    struct Num {
        QString text;
        int value;
    };
    // Halves round to the even neighbour: 1.5 and 2.5 both give 2. What follows a second dot or an
    // inner minus is dropped, so 1.2.3 and 1-2 both give 1, and text without digits gives 0.
    // Results are limited to 9999 either way, which also covers the 400 digits, a number larger
    // than a double can hold.
    const Num numbers[] = {
        {"", 0},         {"-", 0},          {"12", 12},        {"1.5", 2},        {"2.5", 2},
        {"-2.5", -2},    {"3.5", 4},        {".7", 1},         {"-.5", 0},        {"1-2", 1},
        {"--3", 0},      {"1.2.3", 1},      {"7.", 7},         {"9998.5", 9998},  {"9998.6", 9999},
        {"12345", 9999}, {"-12345", -9999}, {QString(400, u'9'), 9999},
        {QStringLiteral("-") + QString(400, u'9'), 9999},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(ClChecksumCalc::readSpecNumber(n.text), n.value) << n.text.left(12).toStdString();
    // The limit itself marks a number as illegal, because values beyond it are cut to the same
    // 9999. The largest usable number is therefore 9998, and 9998.6 would already round up to the
    // limit.
    EXPECT_FALSE(ClChecksumCalc::isSpecNumberIllegal(q("9998")));
    EXPECT_FALSE(ClChecksumCalc::isSpecNumberIllegal(q("-9998")));
    EXPECT_TRUE(ClChecksumCalc::isSpecNumberIllegal(q("9999")));
    EXPECT_TRUE(ClChecksumCalc::isSpecNumberIllegal(q("-9999")));
}

TEST(ChecksumSpec, CheckAndWrite)
{
    // The last two zeros are the places for the result. The CRC of the six bytes before them is
    // 0A84, so the L option stores 84 0A.
    const ClSequence modbusFrame = seqOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00});
    struct Case {
        const char* spec;
        ClSequence seq;
        bool store;
        bool result;
        std::vector<int> after; // empty: unchanged
    };
    // calcFromSpec answers whether the sequence already held the right checksum, so a call that
    // writes a corrected one returns false. In the LRC-ASCII frame the area from 2 to -5 encloses
    // 0103: 01 + 03 = 04, and 100 - 04 = FC. For (-2,5) on six characters the area would run from
    // index 4 back to 2, so it is empty and nothing is written. The same holds when a special
    // character makes LRC-ASCII raise.
    const Case cases[] = {
        {"MOD256", seqOf({1, 2, 3, 6}), false, true, {}},
        {"MOD256", seqOf({1, 2, 3, 7}), false, false, {}},
        {"MOD256", seqOf({1, 2, 3, 0}), true, false, {1, 2, 3, 6}},
        {"MOD256", seqOf({1, 2, 3, 6}), true, true, {}},
        {"CRC-MODBUS L", modbusFrame, true, false, {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}},
        {"CRC-MODBUS", seqOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x84}), false, true, {}},
        {"CRC-MODBUS A", seqOf({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0, 0, 0, 0}), true, false,
         {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, '0', 'A', '8', '4'}},
        {"(2, -5) LRC-ASCII A @ -4", seqOfText(":0103FC\r\n"), false, true, {}},
        {"(2, -5) LRC-ASCII A @ -4", seqOfText(":0103FD\r\n"), false, false, {}},
        {"(2, -2) LRC", seqOf({0x02, 0x10, 0x20, 0x03, 0xCD}), false, true, {}},
        {"(2, -5) LRC-ASCII A @ -4", seqOf({':', '0', -63, '0', '3', 0, 0, 13, 10}), true, false, {}},
        {"CRC-99", seqOf({1, 2, 3}), true, false, {}},
        {"", seqOf({1, 2, 3}), true, false, {}},
        {"(2,) MOD256", seqOf({1, 2, 3, 4}), true, false, {}},
        {"(3,0) MOD256", seqOf({1, 2, 3, 4}), true, false, {}},
        {"(-2,5) MOD256", seqOf({1, 2, 3, 4, 5, 6}), true, false, {}},
        {"(1,3) CRC-16 @ 10", seqOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0}), true, false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA1, 0x10}},
        // A checksum that does not fit the sequence never counts as right and is never
        // written, not even in part.
        {"MOD256", seqOf({7}), false, false, {}},
        {"MOD256", seqOf({7}), true, false, {}},
        {"MOD256", seqOf({}), true, false, {}},
        {"MOD256 @ 20", seqOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), false, false, {}},
        {"MOD256 @ 20", seqOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), true, false, {}},
        {"CRC-16 @ 10", seqOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), true, false, {}},
        {"(1,3) CRC-16 @ 10", seqOf({1, 2, 3, 4, 5}), true, false, {}},
        {"(1,20) MOD256 @ 1", seqOf({0, 2, 3, 4, 5, 6, 7, 8, 9, 10}), true, false, {}},
        {"(-20,-2) MOD256", seqOf({1, 2, 3}), true, false, {}},
        {"MOD256 @ -5", seqOf({1, 2, 3}), true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        const ClChecksumCalc calc = calcFor(c.spec);
        ClSequence s(c.seq);
        // Bounds are not clamped here as they are in checksum::calc: an area of (1,20) on ten
        // characters gives false and writes nothing. CRC-16 @ 10 on the same length would have
        // room for its first byte at index 9 but not for the second, and the sequence stays as it
        // was.
        EXPECT_EQ(calc.calcFromSpec(s, c.store), c.result);
        EXPECT_EQ(codesOf(s), c.after.empty() ? codesOf(c.seq) : c.after);
        // The repeated check can only succeed because area and result do not overlap in the rows
        // that write; otherwise the new characters would change the sum they are compared with.
        if (c.store && !c.after.empty()) {
            // What was written checks as right.
            EXPECT_TRUE(calc.calcFromSpec(s, false));
        }
    }
}

TEST(ChecksumSpec, ResultInsideItsAreaUsesTheOldCharacters)
{
    const ClSequence original = seqOf({0x11, 0x22, 0x33, 0x44});
    // The expected digits come from the original characters, before anything is written: the area
    // is index 0 to 2 and the result covers 1 and 2. The first two hex digits, the high byte,
    // replace 22, and the other two replace 33.
    const QString expected = checksum::calc(original.codes(), 0, 2, q("CRC-16"), false, true);
    const ClChecksumCalc calc = calcFor("(1,3) CRC-16 @ 2");
    ClSequence s(original);
    // No second check follows the write, as the stored bytes have now become part of the area they
    // were computed from.
    EXPECT_FALSE(calc.calcFromSpec(s, true));
    EXPECT_EQ(codesOf(s), (std::vector<int>{0x11, expected.left(2).toInt(nullptr, 16),
                                            expected.mid(2).toInt(nullptr, 16), 0x44}));
}

TEST(ChecksumSpec, Preview)
{
    struct Case {
        const char* spec;
        ClSequence seq;
        int representation;
        const char* expected;
    };
    // Braces enclose the area and parentheses the result. For -63 the preview sums 3F, so 01 + 3F
    // = 40, whereas checksum::calc would count the same code as C1. With @ 20 on three characters
    // just the opening brace has a place; the closing one and the result fall outside. The row
    // without an expected text checks only that the sequence is left alone.
    const Case cases[] = {
        {"MOD256", seqOf({1, 2, 3, 0}), REPR_HEX, "{01 02 03}  = (06) "},
        {"MOD256", seqOf({1, 2, 3, 0}), REPR_DECIMAL, "{001 002 003}  = (006) "},
        {"", seqOf({1, 2, 3}), REPR_HEX, "01 02 03"},
        {"CRC-MODBUS L", seqOf({1, 3, 0, 0, 0, 1, 0, 0}), REPR_HEX, "{01 03 00 00 00 01}  = (84 0A) "},
        {"CRC-MODBUS A", seqOf({1, 3, 0, 0, 0, 1, 0, 0, 0, 0}), REPR_HEX,
         "{01 03 00 00 00 01}  = (30 41 38 34) "},
        {"(1,3) CRC-16 @ 2", seqOf({0x11, 0x22, 0x33, 0x44}), REPR_HEX, nullptr},
        // Wildcards are computed as their character codes ('?' = 3F).
        {"MOD256", seqOf({1, -63, 0}), REPR_HEX, "{01 3F}  = (40) "},
        // Braces and parentheses outside the sequence are left out.
        {"MOD256 @ 20", seqOf({1, 2, 3}), REPR_HEX, "{01 02 03 "},
        // A failed computation leaves the characters and marks one.
        {"CRC-99", seqOf({1, 2, 3}), REPR_HEX, "{01 02}  = (03) "},
        {"(2, -5) LRC-ASCII A @ -4", seqOfText(":0103??\r\n"), REPR_ASCII, ": {0 1 0 3}  = (F C) <CR> <LF> "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        const ClChecksumCalc calc = calcFor(c.spec);
        // The preview shows a computed checksum without storing it, so the codes are kept for a
        // comparison after the call.
        const std::vector<int> before = codesOf(c.seq);
        const QString preview = calc.getDocumentedSequence(c.seq, c.representation);
        if (c.expected) {
            EXPECT_EQ(preview, q(c.expected));
        }
        EXPECT_EQ(codesOf(c.seq), before);
    }
    // Overlap: the preview shows what calcFromSpec writes.
    const ClChecksumCalc overlap = calcFor("(1,3) CRC-16 @ 2");
    ClSequence written = seqOf({0x11, 0x22, 0x33, 0x44});
    overlap.calcFromSpec(written, true);
    // In hex text each character takes two digits and a blank, so the four characters start at 0,
    // 3, 6 and 9. Area and result both end at index 2, which puts the closing brace after the
    // closing parenthesis.
    const QString hex = written.getClipboardText(REPR_HEX);
    EXPECT_EQ(overlap.getDocumentedSequence(seqOf({0x11, 0x22, 0x33, 0x44}), REPR_HEX),
              QStringLiteral("{%1  = (%2 %3)} %4 ").arg(hex.mid(0, 2), hex.mid(3, 2), hex.mid(6, 2), hex.mid(9, 2)));
}

TEST(ChecksumSpec, ComputingMembersNeedNoSpecification)
{
    const ClSequence digits = seqOfText("123456789");
    // A default-constructed object has no valid specification, yet calc works because range,
    // specifier and output form are all passed in. Low byte first with blanks turns CBF43926 into
    // 26 39 F4 CB.
    EXPECT_EQ(ClChecksumCalc().calc(digits, 0, -1, q("CRC-32"), true, false), q("26 39 F4 CB"));
    const SequenceArray arr = digits.IntSequence();
    // Polynomial 8005 with both reflections and zero as initial value and final XOR is CRC-16,
    // hence BB3D for the nine digits at 0 to 8.
    EXPECT_EQ(ClChecksumCalc::calcCRCWithParameters(16, 0x8005, 0, 0, true, true, sequenceArraySpan(arr), 0, 8),
              0xBB3D);
}

TEST(ChecksumSpec, NormalizingANormalizedTextChangesNothing)
{
    // Lines of up to six pieces a user may type or paste, blanks of every kind among
    // them: normalizing the normalized line gives it back with the same analysis.
    const QStringList pieces{
        QStringLiteral(" "),      QStringLiteral("\t"),     QString(QChar(0xA0)),   QString(QChar(0x2003)),
        QString(QChar(0x3000)),   QString(QChar(0x85)),     QString(QChar(0x2028)), QStringLiteral("\r"),
        QStringLiteral("\n"),     QStringLiteral("("),      QStringLiteral(")"),    QStringLiteral(","),
        QStringLiteral("2"),      QStringLiteral("-5"),     QStringLiteral("1.5"),  QStringLiteral("#"),
        QStringLiteral("'"),      QStringLiteral("@"),      QStringLiteral("MOD256"), QStringLiteral("a"),
        QStringLiteral("L"),      QStringLiteral("crc-16"), QStringLiteral("x"),
    };
    // A fixed seed gives the same lines in each run, so a reported failure can be repeated.
    std::uint32_t state = 12345;
    const auto pick = [&state](int n) {
        // Unsigned arithmetic wraps at 32 bits, which serves as the generator's modulus. The low
        // bits of such a generator repeat after short periods, so the lowest eight are dropped
        // before the remainder is taken.
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % std::uint32_t(n));
    };
    int failures = 0;
    // Five failures end the run early, so that one fault does not fill the log with thousands of
    // lines.
    for (int round = 0; round < 40000 && failures < 5; ++round) {
        QString line;
        // pick(6) gives 0 to 5 and the loop counts down to 0 inclusive, so a line has one to six
        // pieces and is not empty.
        for (int k = pick(6); k >= 0; --k)
            line += pieces[pick(int(pieces.size()))];
        ClChecksumCalc first;
        // Each call overwrites its argument: once holds the normalized text after the first call,
        // and twice starts from there. The raw line stays untouched for the failure message.
        QString once = line;
        first.setChecksumSpec(once);
        ClChecksumCalc second;
        QString twice = once;
        second.setChecksumSpec(twice);
        // Text and analysis must both agree. Equal texts alone could still hide that the raw line
        // was read differently from its normalized form, for example with another area or option.
        const bool same = twice == once && second.valid() == first.valid() && second.notUsed() == first.notUsed() &&
                          second.specifier() == first.specifier() && second.areaStart() == first.areaStart() &&
                          second.areaEnd() == first.areaEnd() && second.resultStart() == first.resultStart() &&
                          second.lowestByteFirst() == first.lowestByteFirst() &&
                          second.resultIsAsciiText() == first.resultIsAsciiText() &&
                          second.specComment() == first.specComment();
        if (!same) {
            ++failures;
            ADD_FAILURE() << "line [" << line.toStdString() << "] once [" << once.toStdString() << "] twice ["
                          << twice.toStdString() << "]";
        }
    }
}
