// The markup of log texts in HTML and RTF, the RTF prolog and the small helpers.
#include "output/logformat.h"
#include "outputtestutil.h"

#include <gtest/gtest.h>

namespace {

// One text with its markup. Format 1 is HTML, 2 is RTF, and 0 leaves the text alone. Style 0 is a
// comment, 1 and 2 are the two sides of the communication.
struct MarkupCase {
    const char* name;
    int format;
    int style;
    QString text;
    QString expected;
};

TEST(LogFormat, TextsAreMarkedUpByStyleAndFormat)
{
    const UserOptions o = styledOptions();
    const MarkupCase cases[] = {
        {"html plain comment", 1, 0, QStringLiteral("note"), QStringLiteral("<span style=\"color:#008000\">note</span>")},
        {"html bold side 0, entities", 1, 1, QStringLiteral("a<b>&\"c\""),
         QStringLiteral("<span style=\"color:#FF0000\"><b>a&lt;b&gt;&amp;&quot;c&quot;</b></span>")},
        {"html italic and underline nest", 1, 2, QStringLiteral("x"),
         QStringLiteral("<span style=\"color:#0000FF\"><u><i>x</i></u></span>")},
        {"html line breaks inside", 1, 0, QStringLiteral("a\r\nb"),
         QStringLiteral("<span style=\"color:#008000\">a<br\r\n>b</span>")},
        {"html line break alone", 1, 2, QStringLiteral("\r\n"), QStringLiteral("<br\r\n>")},
        {"html placeholders in the data stay as recorded", 1, 0, QStringLiteral("%TEXTCOLOR% %DATA%"),
         QStringLiteral("<span style=\"color:#008000\">%TEXTCOLOR% %DATA%</span>")},
        {"rtf side 1 with braces", 2, 2, QStringLiteral("{a}"), QStringLiteral("\\ul\\i\\cf3 \\{a\\}\\i0 \\ulnone")},
        {"rtf bold side 0, backslash, form feed", 2, 1, QStringLiteral("a\\b\fc"),
         QStringLiteral("\\b\\cf2 a\\\\b\\line c\\b0 ")},
        {"rtf line breaks", 2, 0, QStringLiteral("a\r\nb\r\n"), QStringLiteral("\\cf1 a\\line\r\nb\\line\r\n")},
        {"rtf line break alone", 2, 1, QStringLiteral("\r\n"), QStringLiteral("\\line\r\n")},
        {"other format unchanged", 0, 1, QStringLiteral("<{x}>\r\n"), QStringLiteral("<{x}>\r\n")},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text;
        // The text is changed in place, so each case works on a copy.
        formatLogText(o, 0, c.style, c.format, text);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(LogFormat, UserTemplateLineBreaksBecomeHtmlBreaks)
{
    UserOptions o = styledOptions();
    // This template has no colour placeholder, so no colour appears in the result. Its own line
    // break is turned into <br just like one in the data.
    o.logFile.htmlLogDataElementTemplate = QStringLiteral("<div>\r\n%DATA%</div>");
    QString text = QStringLiteral("x");
    formatLogText(o, 0, 0, 1, text);
    EXPECT_EQ(text, QStringLiteral("<div><br\r\n>x</div>"));
}

TEST(LogFormat, PrologFollowsCodePageFontAndColours)
{
    UserOptions o = styledOptions();
    Tweaks t;
    // The empty first entry is the automatic colour 0, so \cf1 is the green of comments, \cf2 red,
    // \cf3 blue and \cf4 the black of the start and stop texts. Reordering the entries would
    // recolour the markup.
    const QString colours = QStringLiteral(
        "{\\colortbl ;\\red0\\green128\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green0\\blue0;}");
    struct Case {
        int codePage;
        QString fontEntry;
    } cases[] = {
        {1252, QStringLiteral("{\\f0\\fnil\\fcharset0 Consolas;}")},
        {1251, QStringLiteral("{\\f0\\fnil\\cpg1251\\fcharset204 Consolas;}")},
        {437, QStringLiteral("{\\f0\\fnil\\cpg437\\fcharset0 Consolas;}")},
    };
    for (const Case& c : cases) {
        // The code page changes just the font entry; \ansicpg1252 stays. 1252 itself needs no
        // \cpg, and 437 has one although its charset is 0.
        t.RtfAnsiCodepage = c.codePage;
        EXPECT_EQ(buildRtfLogProlog(o, t), QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl") + c.fontEntry +
                                               QStringLiteral("}") + colours + QStringLiteral("\\f0\\fs20 "));
    }
    // The plain display with a large font uses Courier.
    o.textSetup.plainTextDisplay = 1;
    // RTF counts font sizes in half points, so 12 becomes \fs24, as 10 became \fs20 above.
    o.textSetup.DispFontSize = 12;
    t.RtfAnsiCodepage = 1252;
    const QString prolog = buildRtfLogProlog(o, t);
    EXPECT_TRUE(prolog.contains(QStringLiteral("\\fcharset0 Courier;}"))) << prolog.toStdString();
    EXPECT_TRUE(prolog.endsWith(QStringLiteral("\\fs24 ")));
}

TEST(LogFormat, Helpers)
{
    EXPECT_EQ(colorToHtmlHex(0xFFFFFF), QStringLiteral("FFFFFF"));
    // The colour number holds red in its lowest byte and HTML wants red first, so the bytes swap:
    // 0x123456 has red 56, green 34 and blue 12.
    EXPECT_EQ(colorToHtmlHex(0x123456), QStringLiteral("563412"));
    // Small values keep their leading zeros: red 0A still gives six digits.
    EXPECT_EQ(colorToHtmlHex(0x00000A), QStringLiteral("0A0000"));
    EXPECT_EQ(getColorRed(0x123456), 0x56);
    EXPECT_EQ(getColorGreen(0x123456), 0x34);
    EXPECT_EQ(getColorBlue(0x123456), 0x12);
    // Pairs of code page and RTF charset. 1252 and 437 both give 0, the ANSI charset.
    const int pairs[][2] = {{874, 222},  {932, 128},  {936, 134},  {949, 129},  {950, 136},  {1250, 238}, {1251, 204},
                            {1253, 161}, {1254, 162}, {1255, 177}, {1256, 178}, {1257, 186}, {1252, 0},   {437, 0}};
    for (const auto& p : pairs)
        EXPECT_EQ(getRtfCharsetForCodePage(p[0]), p[1]) << p[0];
    QString html = QStringLiteral("<a href=\"x\">&'</a>");
    escapeHtmlText(html);
    // The ampersand has to be escaped first, or the ones in &lt; and &quot; would be escaped
    // again. The apostrophe stays as it is.
    EXPECT_EQ(html, QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;"));
    EXPECT_EQ(getLogStartStopText(2, false, QStringLiteral("09:00:00 ")),
              QStringLiteral("Travinel Log File (Decimal) - Started 09:00:00 "));
    // An unknown representation loses its name together with the parentheses, which leaves two
    // blanks in a row.
    EXPECT_EQ(getLogStartStopText(7, true, QString()), QStringLiteral("Travinel Log File  - Stopped "));
    // The start and stop texts end a paragraph with \par, while line breaks in logged data become
    // \line.
    EXPECT_EQ(formatRtfHeaderText(QStringLiteral("a{b}\r\n")), QStringLiteral("\\cf4 a\\{b\\}\\par\r\n"));
}

} // namespace
