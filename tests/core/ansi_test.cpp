/*
 * Checks the conversion between single bytes and Unicode characters in both directions: first that
 * all 256 byte values come back unchanged, then that selected bytes map to fixed code points and a
 * character without a byte is refused.
 */
#include "core/ansi.h"

#include <gtest/gtest.h>

TEST(Ansi, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString text = ansi::toUnicode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ansi::fromUnicode(text), all);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(ansi::fromChar(ansi::toChar(static_cast<unsigned char>(i))), i) << i;
}

TEST(Ansi, MapsTheWindowsBlockAndRejectsOthers)
{
    struct Case { int byte; char16_t unicode; };
    const Case cases[] = {{0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x99, 0x2122},
                          {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE4, 0x00E4}, {0xFF, 0x00FF}};
    for (const auto& c : cases) {
        EXPECT_EQ(ansi::toChar(static_cast<unsigned char>(c.byte)).unicode(), c.unicode) << c.byte;
        EXPECT_EQ(ansi::fromChar(QChar(c.unicode)), c.byte) << c.byte;
    }
    // A character without a byte gives -1 from fromChar, but fromUnicode puts '?' in its place, so
    // the length stays three.
    EXPECT_EQ(ansi::fromChar(QChar(0x4E2D)), -1);
    EXPECT_EQ(ansi::fromUnicode(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
}
