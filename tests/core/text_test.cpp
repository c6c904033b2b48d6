/*
 * Checks the text helpers case by case: colon-separated fields, strict integers, the numeric key
 * filter, percent-encoding and mailto links. The helpers that beep or open a link do so through
 * the headless desktop services, whose beep counter, URL list and window flag the tests read. That
 * object is shared, so a test takes a baseline or clears the list before it acts.
 */
#include "core/desktopservices.h"
#include "core/process.h"
#include "core/textutil.h"

#include <gtest/gtest.h>

TEST(Text, ColonFields)
{
    const QString udp = QStringLiteral("udp:10.0.0.1:3001");
    EXPECT_EQ(getColonField(udp, 1, false), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(getColonField(udp, 3, false), QString());
    // With false the field comes back in upper case, with true its case is kept. An index past the
    // last field, or a negative one, gives an empty string.
    EXPECT_EQ(getColonField(udp, 0, false), QStringLiteral("UDP"));
    EXPECT_EQ(getColonField(udp, 0, true), QStringLiteral("udp"));
    EXPECT_EQ(getColonField(QStringLiteral("  pipe : MyPipe "), 1, true), QStringLiteral("MyPipe"));
    EXPECT_EQ(getColonField(udp, -1, false), QString());
}

TEST(Text, StrictIntegers)
{
    struct Case { const char* text; int value; };
    // Blanks at either end are accepted, but the number itself must be in plain form: 012, +12 and
    // -0 all fail. Failure is reported as -1, which is also a legal value, so a caller cannot tell
    // the two apart.
    const Case cases[] = {{"12", 12}, {" 12", 12}, {"12 ", 12}, {"0", 0}, {"-1", -1}, {"32767", 32767},
                          {"012", -1}, {"+12", -1}, {"12.0", -1}, {"40000", -1}, {"-2", -1}, {"", -1},
                          {"1 2", -1}, {"0x10", -1}, {"-0", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(parseIntegerStrict(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Text, NumericKeyFilter)
{
    auto& desk = headlessDesktopServices();
    const int beeps = desk.beeps;
    for (int key : {8, 13, 27, 32, int('0'), int('9'), int('-'), int('.')}) {
        // The filter takes the key by reference and sets a refused one to 0, so it gets a copy and
        // the loop value stays for the comparison.
        int k = key;
        EXPECT_TRUE(filterNumericKey(k)) << key;
        EXPECT_EQ(k, key);
    }
    EXPECT_EQ(desk.beeps, beeps);
    for (int key : {int('a'), int('+'), int('e'), int('/')}) {
        int k = key;
        EXPECT_FALSE(filterNumericKey(k)) << key;
        EXPECT_EQ(k, 0);
    }
    EXPECT_EQ(desk.beeps, beeps + 4);
}

TEST(Text, UrlEncoding)
{
    struct Case { QString in; QString out; };
    // Characters outside ASCII become one Windows-1252 byte: U+20AC gives %80, where UTF-8 would
    // give %E2%82%AC.
    const Case cases[] = {
        {"a=b&c", "a=b%26c"},
        {"a b", "a%20b"},
        {"x@y.z:1", "x@y.z:1"},
        {"a/b#c+d", "a%2Fb%23c%2Bd"},
        {"<?>", "%3C%3F%3E"},
        {"-._~", "-._~"},
        {"\r\n", "%0D%0A"},
        {QStringLiteral("\u00e4\u20ac"), "%E4%80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlEncode(c.in), c.out) << c.in.toStdString();
}

TEST(Text, MailLinks)
{
    auto& desk = headlessDesktopServices();
    struct Case { QString address, subject, body, link; };
    // An empty subject or body drops its parameter; the first one present follows a question mark,
    // the second an ampersand.
    const Case cases[] = {
        {"a@b.c", "", "a b", "mailto:a@b.c?body=a%20b"},
        {"a@b.c", "Hi there", "", "mailto:a@b.c?subject=Hi%20there"},
        {"a@b.c", "S", "x&y", "mailto:a@b.c?subject=S&body=x%26y"},
        {"a@b.c", "", "", "mailto:a@b.c"},
    };
    for (const auto& c : cases) {
        desk.openedUrls.clear();
        openMailClient(c.address, c.subject, c.body);
        EXPECT_EQ(desk.openedUrls, QStringList{c.link});
    }
}

TEST(Text, ShellOpenNeedsATextAndAWindow)
{
    auto& desk = headlessDesktopServices();
    desk.openedUrls.clear();
    shellOpen(QStringLiteral("   "));
    EXPECT_TRUE(desk.openedUrls.isEmpty());
    desk.activeWindow = false;
    shellOpen(QStringLiteral("https://travinel.example"));
    EXPECT_TRUE(desk.openedUrls.isEmpty());
    // The flag lives in the shared object, so it must go back to true for later tests too.
    desk.activeWindow = true;
    shellOpen(QStringLiteral("https://travinel.example"));
    EXPECT_EQ(desk.openedUrls, QStringList{QStringLiteral("https://travinel.example")});
}
