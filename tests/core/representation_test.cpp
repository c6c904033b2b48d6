/*
 * Checks the conversion between character codes and their ASCII, hex, decimal and binary text, in
 * both directions. Printing starts from sequences built out of code lists or from raw arrays.
 * Reading is strict in readCharacterValue, which takes one token, and tolerant in
 * GetSequenceCharacterFromString, which searches a longer text from a given position. Misuse of
 * the two readers is checked with raisesInternalError, which compares the number, message and
 * module of the report.
 */
#include "core/representation.h"
#include "core/sequence.h"
#include "internalerror_capture.h"
#include "sequence_testutil.h"

#include <gtest/gtest.h>

using namespace sc;

namespace {
const QString kModule = QStringLiteral("Common Function");
const QString kDel = QString(QChar(char16_t(127)));

// Every special character with its parameters, between control characters.
ClSequence allSpecials()
{
    // When printed, a parameter is written like any ordinary byte: MASK, 0xF0, 0x30 comes out in
    // hex as "^^ F0 30".
    return ClSequence::fromCodes({Q, H, AMP, 0x0A, PCT, EXC, 0x05, MASK, 0xF0, 0x30, NOT, 0x0D});
}
} // namespace

TEST(Representation, NamesLettersWidths)
{
    struct Case { int repr; const char* name; const char* letter; int width; };
    // Letters are accepted in either case and with blanks around them, as "h" and " D " show.
    const Case cases[] = {{0, "ASCII", "A", 1}, {1, "HEX", "h", 2}, {2, "Decimal", " D ", 3}, {3, "Binary", "b", 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(getRepresentationName(c.repr), QString::fromLatin1(c.name));
        EXPECT_EQ(getRepresentationCharWidth(c.repr), c.width);
        int r = -5;
        EXPECT_TRUE(parseRepresentationLetter(r, QString::fromLatin1(c.letter)));
        EXPECT_EQ(r, c.repr);
    }
    for (int bad : {-1, 4}) {
        EXPECT_EQ(getRepresentationName(bad), QString());
        EXPECT_EQ(getRepresentationCharWidth(bad), 0);
    }
    for (const char* bad : {"", "X", "HE", "1"}) {
        // The start value 3 is itself valid, so the check proves that a failed parse sets the
        // result to 0 instead of leaving it alone.
        int r = 3;
        EXPECT_FALSE(parseRepresentationLetter(r, QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(r, 0);
    }
}

TEST(Representation, ControlCharacterNames)
{
    EXPECT_EQ(getControlCharName(0, false), QStringLiteral("NUL"));
    EXPECT_EQ(getControlCharName(13, true), QStringLiteral("<CR>"));
    EXPECT_EQ(getControlCharName(31, true), QStringLiteral("<US>"));
    EXPECT_EQ(getControlCharName(21, false), QStringLiteral("NAK"));
    EXPECT_EQ(getControlCharDescription(15), QStringLiteral("Shift in/XON (resume input)"));
    EXPECT_EQ(getControlCharDescription(28), QStringLiteral("File seperator"));
    EXPECT_EQ(getControlCharDescription(26), QStringLiteral("substitute/end of file"));
    for (int other : {-1, 32, 127, 200}) {
        EXPECT_EQ(getControlCharName(other, true), QString());
        EXPECT_EQ(getControlCharDescription(other), QString());
    }
    for (int code = 0; code < 32; ++code) {
        EXPECT_FALSE(getControlCharDescription(code).isEmpty());
        EXPECT_EQ(getControlCharName(code, true), QLatin1Char('<') + getControlCharName(code, false) + QLatin1Char('>'));
    }
}

TEST(Representation, CharacterHelpers)
{
    struct Case { QChar c; int value; };
    // The euro sign maps to its ANSI byte 0x80. Characters without such a byte become '?', among
    // them U+2713 and the lone surrogate 0xD83D. U+0081 keeps its own value.
    const Case cases[] = {{QLatin1Char('A'), 65}, {QChar(0x20AC), 0x80}, {QChar(0xE4), 0xE4}, {QChar(0x2713), '?'},
                          {QChar(0xD83D), '?'}, {QChar(0), 0}, {QChar(0x81), 0x81}};
    for (const auto& c : cases)
        EXPECT_EQ(charToByteValue(c.c), c.value) << int(c.c.unicode());

    for (int code : {32, 13, 9, 10})
        EXPECT_TRUE(isSeparatorChar(code));
    // Vertical tab (11) and form feed (12) lie between LF and CR, so a plain range test from 9 to
    // 13 would wrongly accept them.
    for (int code : {0, 11, 12, 160, int(',')})
        EXPECT_FALSE(isSeparatorChar(code));

    EXPECT_EQ(byteToBinaryText(65), QStringLiteral("01000001"));
    EXPECT_EQ(byteToBinaryText(0), QStringLiteral("00000000"));
    // 0x1FF has nine one bits; only the low eight are printed, which keeps the width at 8.
    EXPECT_EQ(byteToBinaryText(0x1FF), QStringLiteral("11111111"));
}

TEST(Representation, PrintingAllSpecialCharacters)
{
    const ClSequence s = allSpecials();
    struct Case { int repr; bool sep; QString text; };
    // In the numeric forms a special character repeats its sign to fill the column, 2, 3 or 8
    // times, and numbers are padded with zeros: 0x0A prints as 0A, 010 or 00001010. ASCII uses
    // angle brackets instead, which keeps a special "?" apart from a literal one. Representation
    // numbers outside 0 to 3 give empty text.
    const Case cases[] = {
        {REPR_ASCII, false, "<?><#><&><LF><%><!><ENQ><^>" + kDel + "0<~><CR>"},
        {REPR_ASCII, true, "<?> <#> <&> <LF> <%> <!> <ENQ> <^> " + kDel + " 0 <~> <CR>"},
        {REPR_HEX, true, "?? ## && 0A %% !! 05 ^^ F0 30 ~~ 0D"},
        {REPR_HEX, false, "??##&&0A%%!!05^^F030~~0D"},
        {REPR_DECIMAL, true, "??? ### &&& 010 %%% !!! 005 ^^^ 240 048 ~~~ 013"},
        {REPR_BINARY, true,
         "???????? ######## &&&&&&&& 00001010 %%%%%%%% !!!!!!!! 00000101 ^^^^^^^^ 11110000 00110000 "
         "~~~~~~~~ 00001101"},
        {4, true, ""},
        {-1, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.getSeqRepresentation(c.repr, c.sep), c.text) << c.repr << c.sep;

    const ClSequence example = ClSequence::fromCodes({0x41, 0x0D, 0xE4, Q});
    EXPECT_EQ(example.getSeqRepresentation(REPR_ASCII, false), "A<CR>" + kDel + "<?>");
    EXPECT_EQ(example.getSeqRepresentation(REPR_ASCII, true), "A <CR> " + kDel + " <?>");
    // These codes sit at the edges of the printable range: 32 and 126 print as themselves, 31 by
    // its name, and 127 and 128 both as character 127.
    EXPECT_EQ(ClSequence::fromCodes({32, 126, 127, 128, 31}).getSeqRepresentation(REPR_ASCII, false),
              " ~" + kDel + kDel + "<US>");
    EXPECT_EQ(ClSequence().getSeqRepresentation(REPR_HEX, true), QString());
}

TEST(Representation, PrintingSequenceArrays)
{
    // Codes up to the first -1; the last element is never read.
    EXPECT_EQ(sequenceToHexText(sequenceArraySpan({0x41, 0x42}), true), QStringLiteral("41"));
    EXPECT_EQ(sequenceToHexText(sequenceArraySpan({0x41, -1, 0x42, -1}), true), QStringLiteral("41"));
    // The padding to three digits keeps the text readable without separators: 7 becomes 007, so
    // 007255 still splits into two codes.
    EXPECT_EQ(sequenceToDecimalText(sequenceArraySpan({7, 255, -1}), false), QStringLiteral("007255"));
    EXPECT_EQ(sequenceToBinaryText(sequenceArraySpan({5, -1}), false), QStringLiteral("00000101"));
    EXPECT_EQ(sequenceToAsciiText(sequenceArraySpan({}), true), QString());
    // The single 0x41 is also the last element, so nothing is printed.
    EXPECT_EQ(sequenceToAsciiText(sequenceArraySpan({0x41}), true), QString());
}

TEST(Representation, PrintClipboardAndRawTexts)
{
    const ClSequence ab = ClSequence::fromCodes({0x41, 0x42});
    EXPECT_EQ(ab.getSeqPrintText(REPR_HEX), QStringLiteral("41 | 42"));
    EXPECT_EQ(ClSequence::fromCodes({A, Q, 0x0D}).getSeqPrintText(REPR_ASCII), QStringLiteral("A | <?> | <CR>"));
    EXPECT_EQ(ClSequence().getSeqPrintText(REPR_HEX), QString());
    // Clipboard text separates codes in the numeric forms but not in ASCII, where a blank would
    // look like a character of the sequence.
    EXPECT_EQ(ab.getClipboardText(REPR_ASCII), QStringLiteral("AB"));
    EXPECT_EQ(ab.getClipboardText(REPR_HEX), QStringLiteral("41 42"));
    EXPECT_EQ(ab.getClipboardText(REPR_DECIMAL), QStringLiteral("065 066"));
    EXPECT_EQ(ab.getClipboardText(REPR_BINARY), QStringLiteral("01000001 01000010"));
    // Parameter codes stay, special codes go; bytes through the ANSI table.
    EXPECT_EQ(ClSequence::fromCodes({0x41, Q, 0x80, AMP, 0x0A, 0xE4}).getRawASCII(), QStringLiteral("A\u20ac\n\u00e4"));
}

TEST(Representation, ReadCharacterValue)
{
    struct Case { const char* token; int repr; int value; };
    // Numeric tokens may be shorter than the full width, and an empty one reads as 0, but longer
    // ones are refused: "100" in hex gives -1. The same result marks values above 255, foreign
    // digits, signs and blanks; it cannot be mistaken for a byte. ASCII takes the first character,
    // so "AB" gives 65.
    const Case cases[] = {
        {"A", 0, 65},    {"AB", 0, 65},  {"0a", 1, 10},   {"FF", 1, 255},  {"", 1, 0},         {"1", 1, 1},
        {"100", 1, -1},  {"G1", 1, -1},  {" 1", 1, -1},   {"??", 1, -1},   {"255", 2, 255},    {"256", 2, -1},
        {"007", 2, 7},   {"", 2, 0},     {"1234", 2, -1}, {"1a", 2, -1},   {"", 3, 0},         {"1", 3, 1},
        {"11111111", 3, 255}, {"111111111", 3, -1}, {"2", 3, -1}, {"-1", 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readCharacterValue(QString::fromLatin1(c.token), c.repr), c.value) << c.token << " " << c.repr;
    EXPECT_EQ(readCharacterValue(QStringLiteral("\u20ac"), REPR_ASCII), 0x80);
    // A character without an ANSI byte is refused here, whereas charToByteValue turns it into '?'.
    EXPECT_EQ(readCharacterValue(QStringLiteral("\u2713"), REPR_ASCII), -1);

    EXPECT_TRUE(raisesInternalError([] { readCharacterValue(QStringLiteral("1"), 4); }, 1002,
                                    QStringLiteral("readCharacterValue: Illegal representation"), kModule));
    EXPECT_TRUE(raisesInternalError([] { readCharacterValue(QStringLiteral("1"), -1); }, 1002,
                                    QStringLiteral("readCharacterValue: Illegal representation"), kModule));
    // Unlike the numeric forms, ASCII has no value for an empty token, because there is no first
    // character to take.
    EXPECT_TRUE(raisesInternalError([] { readCharacterValue(QString(), REPR_ASCII); }, 1000,
                                    QStringLiteral("readCharacterValue: Internal error"), kModule));
}

TEST(Representation, TolerantTokenReader)
{
    struct Case { const char* text; int repr; int pos; bool found; int value; int after; };
    // Positions count from 1. The reader moves forward until a full-width token fits, then leaves
    // pos just behind it; in the failing cases pos ends one past the text. In "065  ?  066" from
    // 4, the three characters at 4 do not match, but " ? " at 5 to 7 does and is followed by a
    // blank, so pos becomes 8. ASCII needs no separators: "xyz" from 2 gives 'y'.
    const Case cases[] = {
        {"41 42", 1, 1, true, 0x41, 3},
        {"41 42", 1, 2, true, 0x42, 6},   // "1 " and " 4" do not stand between separators
        {"A", 1, 1, false, -1, 2},        // shorter than a token
        {"5 65", 2, 1, false, -1, 5},
        {"xyz", 0, 2, true, 'y', 3},
        {"?? 4", 1, 1, true, Q, 3},
        {"41?? 42", 1, 1, true, 0x42, 8}, // runs into other characters
        {"41\t42", 1, 3, true, 0x42, 6},
        {"41\r\n42", 1, 3, true, 0x42, 7},
        {"41 ? 42", 1, 3, true, 0x42, 8}, // "? " needs a separator after it
        {"41 ?  42", 1, 3, true, Q, 6},
        {"065  ?  066", 2, 4, true, Q, 8},
        {"ZZ", 1, 1, false, -1, 3},
    };
    for (const auto& c : cases) {
        // The reader changes pos in place, so each case works on a copy.
        int pos = c.pos;
        // No case expects 99, so a value left unwritten would show up, also on failure, where -1
        // is required.
        qint16 value = 99;
        EXPECT_EQ(GetSequenceCharacterFromString(QString::fromLatin1(c.text), pos, value, c.repr), c.found) << c.text;
        EXPECT_EQ(value, c.found ? c.value : -1) << c.text;
        EXPECT_EQ(pos, c.after) << c.text;
    }

    // Both written forms of every special character in every numeric representation.
    for (char c : {'?', '#', '^', '~', '&', '%', '!'}) {
        const QChar ch = QLatin1Char(c);
        // One row for each width of 2, 3 and 8 characters. The first form fills the width with the
        // sign; the second is a single sign padded with blanks, in binary with three before and
        // four after.
        const QString forms[][2] = {
            {QString(2, ch), QString(ch) + QLatin1Char(' ')},
            {QString(3, ch), QLatin1Char(' ') + QString(ch) + QLatin1Char(' ')},
            {QString(8, ch), QStringLiteral("   ") + ch + QStringLiteral("    ")},
        };
        // The numeric representations run from 1 for hex to 3 for binary, so r - 1 selects the row
        // whose width matches.
        for (int r = REPR_HEX; r <= REPR_BINARY; ++r) {
            for (const QString& form : forms[r - 1]) {
                int pos = 1;
                qint16 value = 0;
                EXPECT_TRUE(GetSequenceCharacterFromString(form, pos, value, r)) << form.toStdString() << r;
                EXPECT_EQ(value, SpecialCharacterCode(c)) << form.toStdString() << r;
                // The whole form must be consumed, leaving pos at 3, 4 or 9. The end of the text
                // counts as a boundary, since nothing follows the token here.
                EXPECT_EQ(pos, form.size() + 1);
            }
        }
    }

    // Position 0 lies before the text, and 3 lies past the end of the two characters in "41". Both
    // must raise the error, not be moved into range.
    int pos = 0;
    qint16 value = 0;
    const QString posMsg = QStringLiteral("GetSequenceCharacterFromString: pos must be between 1 and len(sourceText)");
    EXPECT_TRUE(raisesInternalError([&] { GetSequenceCharacterFromString(QStringLiteral("41"), pos, value, 1); },
                                    1003, posMsg, kModule));
    pos = 3;
    EXPECT_TRUE(raisesInternalError([&] { GetSequenceCharacterFromString(QStringLiteral("41"), pos, value, 1); },
                                    1003, posMsg, kModule));
    // Position 1 is valid for "41" but not for an empty text, which has no valid position. With
    // "41" again, the representation 4 is the only wrong argument, so error 1002 is expected
    // instead of 1003.
    pos = 1;
    EXPECT_TRUE(raisesInternalError([&] { GetSequenceCharacterFromString(QString(), pos, value, 1); }, 1003,
                                    posMsg, kModule));
    EXPECT_TRUE(raisesInternalError([&] { GetSequenceCharacterFromString(QStringLiteral("41"), pos, value, 4); },
                                    1002,
                                    QStringLiteral("GetSequenceCharacterFromString: Illegal representation value"),
                                    kModule));
}
