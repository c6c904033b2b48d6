/*
 * Checks how ClSequence turns typed or printed text into codes in the ASCII, HEX, decimal and
 * binary representations. detectSeparator first shows how a line is classed: one regular
 * separator, digits only, or irregular. parseText is then given whole texts with a limit on the
 * number of codes; it replaces the old content and returns true when something was dropped. The
 * last tests send printed sequences back through the parser and make sure that an illegal
 * representation changes nothing.
 */
#include "core/representation.h"
#include "core/sequence.h"
#include "internalerror_capture.h"
#include "sequence_testutil.h"

#include <gtest/gtest.h>

using namespace sc;

TEST(SequenceParse, SeparatorDetection)
{
    struct Case { const char* line; int repr; SeparatorScan::Kind kind; char separator; };
    // A separator has to stand alone between tokens and stay the same along the line. Two blanks
    // in a row, a comma followed by a blank, or a comma after an earlier blank make the line
    // irregular.
    const Case cases[] = {
        {"41 42", REPR_HEX, SeparatorScan::Separator, ' '},
        {"41-42-43", REPR_HEX, SeparatorScan::Separator, '-'},
        {",41", REPR_HEX, SeparatorScan::Separator, ','},   // the start counts as a digit
        {"414243", REPR_HEX, SeparatorScan::DigitsOnly, 0},
        {"41,", REPR_HEX, SeparatorScan::DigitsOnly, 0},    // not chosen as the last character
        {"4G", REPR_HEX, SeparatorScan::DigitsOnly, 0},     // letters are not separators
        {"41, 42", REPR_HEX, SeparatorScan::Irregular, 0},
        {"41  42", REPR_HEX, SeparatorScan::Irregular, 0},
        {"41 ?? 42", REPR_HEX, SeparatorScan::Irregular, 0},
        {"41 42,43", REPR_HEX, SeparatorScan::Irregular, 0},
        {"0 2", REPR_BINARY, SeparatorScan::Separator, ' '},
        {"0A 1", REPR_DECIMAL, SeparatorScan::Irregular, 0}, // 'A' is no decimal digit
    };
    for (const auto& c : cases) {
        const SeparatorScan scan = ClSequence::detectSeparator(QString::fromLatin1(c.line), c.repr);
        EXPECT_EQ(scan.kind, c.kind) << c.line;
        // The 0 in the other rows only fills the field; a separator is compared only where one was
        // found.
        if (c.kind == SeparatorScan::Separator) {
            EXPECT_EQ(scan.separator, QLatin1Char(c.separator)) << c.line;
        }
    }
}

TEST(SequenceParse, Texts)
{
    struct Case { const char* what; int repr; QString text; int max; std::vector<int> codes; bool dropped; };
    // The flag tells whether codes were lost, not whether the text was good. "ZZ" alone gives
    // false, because nothing had been read before it. In "41\nZZ\n42" the code 0x41 is read, the
    // bad line throws it away and sets the flag, and the next line is still read, which leaves
    // 0x42. At the limit the flag depends on what is left over: two codes with a limit of 2 give
    // false, three give true. Digits without separators are cut to fixed widths, so decimal
    // "065066" becomes 65 and 66.
    const Case cases[] = {
        {"blank", REPR_HEX, "41 42 43", 1024, {0x41, 0x42, 0x43}, false},
        {"digits only", REPR_HEX, "414243", 1024, {0x41, 0x42, 0x43}, false},
        {"comma", REPR_HEX, "41,42,43", 1024, {0x41, 0x42, 0x43}, false},
        {"dash", REPR_HEX, "41-42-43", 1024, {0x41, 0x42, 0x43}, false},
        {"tab", REPR_HEX, "41\t42", 1024, {0x41, 0x42}, false},
        {"irregular", REPR_HEX, "41, 42", 1024, {0x42}, false},
        {"special in HEX", REPR_HEX, "41 ?? 42", 1024, {0x41, Q, 0x42}, false},
        {"lone ? passed over", REPR_HEX, "41 ? 42", 1024, {0x41, 0x42}, false},
        {"? and blank", REPR_HEX, "41 ?  42", 1024, {0x41, Q, 0x42}, false},
        {"decimal blank", REPR_DECIMAL, "065 066", 1024, {65, 66}, false},
        {"decimal digits", REPR_DECIMAL, "065066", 1024, {65, 66}, false},
        {"decimal short tokens", REPR_DECIMAL, "65 66", 1024, {65, 66}, false},
        {"decimal two blanks", REPR_DECIMAL, "65  66", 1024, {}, false},
        {"decimal too big", REPR_DECIMAL, "300", 1024, {}, false},
        {"decimal blank-form special", REPR_DECIMAL, "065  ?  066", 1024, {65, Q, 66}, false},
        {"binary", REPR_BINARY, "01000001", 1024, {0x41}, false},
        {"binary short tokens", REPR_BINARY, "0100 0001", 1024, {0x04, 0x01}, false},
        {"binary blank-form special", REPR_BINARY, "01000001    ^     01000010", 1024, {0x41, MASK, 0x42}, false},
        {"odd digits", REPR_HEX, "123", 1024, {}, false},
        {"leading separator", REPR_HEX, ",41,42", 1024, {0x00, 0x41, 0x42}, false},
        {"trailing separator", REPR_HEX, "41,42,", 1024, {0x41, 0x42}, false},
        {"one token and separator", REPR_HEX, "41,", 1024, {}, false},
        {"lower case", REPR_HEX, "0a", 1024, {0x0A}, false},
        {"lines", REPR_HEX, "41\n42\r43\r\n44", 1024, {0x41, 0x42, 0x43, 0x44}, false},
        {"blanks around", REPR_HEX, "  41 42  ", 1024, {0x41, 0x42}, false},
        {"short line passed over", REPR_HEX, "41\n4", 1024, {0x41}, false},
        {"long tokens passed over", REPR_HEX, "4142 43", 1024, {0x43}, false},
        {"nothing readable", REPR_HEX, "ZZ", 1024, {}, false},
        {"ascii line break", REPR_ASCII, "A\r\n", 1024, {0x41, 0x0D, 0x0A}, false},
        {"ascii through the ANSI table", REPR_ASCII, "\u00c4\u20ac\u2713", 1024, {0xC4, 0x80, '?'}, false},
        {"ascii limit", REPR_ASCII, "ABC", 2, {A, B}, true},
        {"limit", REPR_HEX, "41 42 43", 2, {0x41, 0x42}, true},
        {"limit digits only", REPR_HEX, "414243", 2, {0x41, 0x42}, true},
        {"limit irregular", REPR_HEX, "41  42  43", 2, {0x41, 0x42}, true},
        {"limit ends later lines", REPR_HEX, "41 42 43\n44 45", 2, {0x41, 0x42}, true},
        {"exactly at the limit", REPR_HEX, "41 42", 2, {0x41, 0x42}, false},
        {"empty", REPR_HEX, "", 1024, {}, false},
        // A line with an unreadable fixed-width token throws away what was read, and says so.
        {"bad line clears earlier lines", REPR_HEX, "4142\r\nZZ", 1024, {}, true},
        {"bad token clears its own line", REPR_HEX, "414G", 1024, {}, true},
        {"bad line, later lines read", REPR_HEX, "41\nZZ\n42", 1024, {0x42}, true},
    };
    for (const auto& c : cases) {
        // The old codes 1, 2, 3 must be gone in each result, even where nothing could be read from
        // the text.
        ClSequence s = ClSequence::fromCodes({1, 2, 3});
        EXPECT_EQ(s.parseText(c.repr, c.text, c.max), c.dropped) << c.what;
        EXPECT_EQ(codesOf(s), c.codes) << c.what;
    }
}

TEST(SequenceParse, PrintedTextsReadBack)
{
    // Holds special characters with their parameters as well as plain data, so a parameter such as
    // 0xF0 behind '^' has to come back in its place and not as a code of its own.
    const ClSequence original = ClSequence::fromCodes(
        {0x00, Q, H, AMP, 0x0A, PCT, EXC, 0x05, MASK, 0xF0, 0x30, NOT, 0x0D, 0xFF, 0x7F});
    // The loops count through the representation constants, so these have to stay consecutive,
    // with REPR_BINARY as the last.
    for (int r = REPR_HEX; r <= REPR_BINARY; ++r) {
        ClSequence back;
        EXPECT_FALSE(back.parseText(r, original.getClipboardText(r), 1024)) << r;
        EXPECT_EQ(codesOf(back), codesOf(original)) << r;
    }
    // Data without special characters also reads back from the unseparated form.
    ClSequence data;
    // The 256 data codes include 0x0D and 0x0A. The ASCII form has to return them as content,
    // while in the number forms a line break in the text only separates lines.
    for (int v = 0; v < 256; ++v)
        data.appendCharacter(v);
    for (int r = REPR_ASCII; r <= REPR_BINARY; ++r) {
        const QString text = r == REPR_ASCII ? data.getRawASCII() : data.getSeqRepresentation(r, false);
        ClSequence back;
        EXPECT_FALSE(back.parseText(r, text, 1024)) << r;
        EXPECT_EQ(back, data) << r;
    }
}

TEST(SequenceParse, IllegalRepresentationLeavesSequence)
{
    ClSequence s = ClSequence::fromCodes({A});
    // 4 is no known representation. The error has to come before the old content is cleared, or
    // the check below would find an empty sequence.
    EXPECT_TRUE(raisesInternalError([&] { s.parseText(4, QStringLiteral("41"), 1024); }, 1002,
                                    QStringLiteral("parseText: Illegal representation"), QStringLiteral("ClSequence")));
    EXPECT_EQ(codesOf(s), std::vector<int>{A});
}
