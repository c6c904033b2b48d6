// The RTF subset: what is written reads back the same, and RTF from other programs
// gives its text and the formats the subset knows.
#include "core/rtftext.h"

#include <gtest/gtest.h>

namespace {

// The defaults mean "nothing set": -1 is the automatic colour and size 0 the size of the whole
// text, so a run made from text alone equals what rtfToText gives for unformatted text.
RtfTextRun run(const QString& text, int color = -1, bool bold = false, bool italic = false, bool underline = false,
               int fontSize = 0)
{
    RtfTextRun r;
    r.text = text;
    r.color = color;
    r.bold = bold;
    r.italic = italic;
    r.underline = underline;
    r.fontSize = fontSize;
    return r;
}

TEST(RtfText, WrittenRunsReadBackUnchanged)
{
    RtfText text;
    text.fontName = QStringLiteral("Mono {Sans}");
    text.fontSize = 10;
    // Neighbouring runs differ in at least one format, so each has to come back as a run of its
    // own. The last one begins with a blank, which would be lost if it were written straight after
    // a control word, where a blank is only the delimiter.
    text.runs = {
        run(QStringLiteral("12:00:01 TX: "), 0x000080, false, true),
        run(QStringLiteral("back\\slash {braces}\n"), 0xFF0000, true),
        run(QStringLiteral("caf\u00e9 \u20ac \u03a9\tend"), 0x008000, false, false, true),
        run(QStringLiteral("big"), -1, false, false, false, 14),
        run(QStringLiteral(" plain, with a blank in front")),
    };
    const QString rtf = rtfFromText(text);
    for (QChar c : rtf)
        ASSERT_LT(c.unicode(), 0x80) << "RTF is 7-bit text";
    RtfText back;
    ASSERT_TRUE(rtfToText(rtf, back));
    EXPECT_EQ(back.fontName, text.fontName);
    EXPECT_EQ(back.fontSize, 10);
    // A different count stops the test here, because the loop below indexes back.runs by the
    // length of text.runs.
    ASSERT_EQ(back.runs.size(), text.runs.size()) << rtf.toStdString();
    for (qsizetype i = 0; i < text.runs.size(); ++i)
        EXPECT_EQ(back.runs[i], text.runs[i]) << i << " " << back.runs[i].text.toStdString();
}

TEST(RtfText, AppendJoinsRunsOfTheSameFormat)
{
    RtfText text;
    text.append(run(QStringLiteral("a"), 5));
    text.append(run(QStringLiteral("b"), 5));
    // The empty run adds nothing to the count: "a" and "b" share colour 5 and make one run, "c"
    // with colour 7 makes the second.
    text.append(run(QString(), 7));
    text.append(run(QStringLiteral("c"), 7));
    ASSERT_EQ(text.runs.size(), 2);
    EXPECT_EQ(text.runs[0].text, QStringLiteral("ab"));
    EXPECT_EQ(text.plainText(), QStringLiteral("abc"));
}

TEST(RtfText, ForeignRtfGivesTextAndKnownFormats)
{
    // As a word processor writes it: generator, style sheet, an automatic first colour,
    // Unicode with fallback, escapes, and formats switched off again.
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fswiss\\fcharset0 Calibri;}"
        "{\\f1\\fmodern Courier New;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Riched20 10.0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title x}}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\f0\\fs22 Plain \\b bold\\b0  \\cf1 red\\cf0  \\i\\ul it\\ulnone\\i0 "
        "\\'e9\\u8364?\\par\r\n"
        "{\\cf2 blue\\line next}\\tab\\~x\\}\\{\\\\}");
    RtfText text;
    ASSERT_TRUE(rtfToText(rtf, text));
    EXPECT_EQ(text.fontName, QStringLiteral("Calibri"));
    // \fs counts half points, so \fs22 gives 11. The runs below keep size 0 because they do not
    // differ from it.
    EXPECT_EQ(text.fontSize, 11);
    EXPECT_EQ(text.plainText(), QStringLiteral("Plain bold red it\u00e9\u20ac\nblue\nnext\t\u00a0x}{\\"));
    ASSERT_GE(text.runs.size(), 6);
    EXPECT_EQ(text.runs[0], run(QStringLiteral("Plain ")));
    EXPECT_EQ(text.runs[1], run(QStringLiteral("bold"), -1, true));
    // Of the two blanks after \b0 the first only ends the control word; the second is text and,
    // with bold off, a run of its own.
    EXPECT_EQ(text.runs[2], run(QStringLiteral(" ")));
    // Red sits in the lowest byte, so \red255 reads as 0x0000FF and the blue entry below as
    // 0xFF0000.
    EXPECT_EQ(text.runs[3], run(QStringLiteral("red"), 0x0000FF));
    EXPECT_EQ(text.runs[4], run(QStringLiteral(" ")));
    EXPECT_EQ(text.runs[5], run(QStringLiteral("it"), -1, false, true, true));
    bool blueSeen = false;
    for (const RtfTextRun& r : text.runs)
        if (r.text.startsWith(QStringLiteral("blue")))
            blueSeen = r.color == 0xFF0000;
    EXPECT_TRUE(blueSeen);
}

TEST(RtfText, TextThatIsNotRtfIsRefusedAndAnOpenGroupEndsTheText)
{
    // One object takes the results in turn, so "done" alone at the end also shows that a
    // successful read replaces the earlier text.
    RtfText text;
    EXPECT_FALSE(rtfToText(QStringLiteral("plain words"), text));
    EXPECT_FALSE(rtfToText(QString(), text));
    ASSERT_TRUE(rtfToText(QStringLiteral("  {\\rtf1 {\\b cut off"), text));
    EXPECT_EQ(text.plainText(), QStringLiteral("cut off"));
    ASSERT_TRUE(rtfToText(QStringLiteral("{\\rtf1 done} trailing"), text));
    EXPECT_EQ(text.plainText(), QStringLiteral("done"));
}

} // namespace
