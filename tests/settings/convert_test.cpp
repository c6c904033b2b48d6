/*
 * Checks the conversions between option texts and values: booleans, whole numbers of a given
 * width, floats, tenths and the hex form of multi-line texts. Most tests run a table of inputs
 * through one function. Where a refused text must leave the target alone, the target starts with a
 * known value, so that the test can see whether it was touched.
 */
#include "settings/optionconvert.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Restores the default locale when a test changed it.
class LocaleGuard {
public:
    // The initializer list runs before the body, so m_saved takes the default still in force; read
    // after setDefault, it would only hold the new one.
    explicit LocaleGuard(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// start is what the variable holds before the call. A text that is no boolean must leave it alone,
// which is why "yes" and the empty text appear with both starts.
struct BoolCase {
    const char* text;
    bool start;
    bool expected;
};

TEST(OptionConvert, BooleanTextsAreReadLeniently)
{
    const BoolCase cases[] = {
        {"true", false, true},   {"FALSE", true, false},  {" True ", false, true}, {"1", false, true},
        {"-1", false, true},     {"0", true, false},      {"2.5", false, true},    {"Wahr", false, true},
        {" vrai", false, true},  {"FALSCH", true, false}, {"faux ", true, false},  {"yes", false, false},
        {"yes", true, true},     {"", true, true},        {"", false, false},      {"tru", true, true},
    };
    for (const BoolCase& c : cases) {
        bool value = c.start;
        parseBoolText(QString::fromUtf8(c.text), value);
        EXPECT_EQ(value, c.expected) << c.text << " from " << c.start;
    }
}

struct StrictCase {
    const char* text;
    NumberWidth width;
    bool ok;
    int value;
};

TEST(OptionConvert, StrictConversionFitsTheWidthAfterRoundingHalfToEven)
{
    // Rounding comes before the range check: 32767.4 becomes 32767 and fits Int16, while 32767.6
    // becomes 32768 and does not. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    const StrictCase cases[] = {
        {"12", NumberWidth::Int32, true, 12},
        {"  -7 ", NumberWidth::Int32, true, -7},
        {"+8", NumberWidth::Int32, true, 8},
        {"2.5", NumberWidth::Int32, true, 2},
        {"3.5", NumberWidth::Int32, true, 4},
        {"-2.5", NumberWidth::Int32, true, -2},
        {".5", NumberWidth::Int32, true, 0},
        {"7.", NumberWidth::Int32, true, 7},
        {"2147483647", NumberWidth::Int32, true, 2147483647},
        {"2147483648", NumberWidth::Int32, false, 0},
        {"99999999999", NumberWidth::Int32, false, 0},
        {"32767", NumberWidth::Int16, true, 32767},
        {"32767.4", NumberWidth::Int16, true, 32767},
        {"32767.6", NumberWidth::Int16, false, 0},
        {"-32768", NumberWidth::Int16, true, -32768},
        {"40000", NumberWidth::Int16, false, 0},
        {"255", NumberWidth::UInt8, true, 255},
        {"256", NumberWidth::UInt8, false, 0},
        {"-1", NumberWidth::UInt8, false, 0},
        {"abc", NumberWidth::Int32, false, 0},
        {"", NumberWidth::Int32, false, 0},
        {"1 2", NumberWidth::Int32, false, 0},
        {"1e3", NumberWidth::Int32, false, 0},
        {"0x10", NumberWidth::Int32, false, 0},
        {"-", NumberWidth::Int32, false, 0},
        {".", NumberWidth::Int32, false, 0},
        {"1.2.3", NumberWidth::Int32, false, 0},
    };
    for (const StrictCase& c : cases) {
        int value = 4711;
        EXPECT_EQ(strictConvert(QString::fromUtf8(c.text), value, c.width), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 4711) << c.text;
    }
}

TEST(OptionConvert, DecimalsReadInTheFixedAndTheUsersFormat)
{
    // In German the comma is the decimal sign and the dot groups digits. "3.5" must still be read
    // in the fixed format, and both texts give 3.5, which rounds to the even 4.
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    int value = 0;
    EXPECT_TRUE(strictConvert(QStringLiteral("3,5"), value, NumberWidth::Int32));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(strictConvert(QStringLiteral("3.5"), value, NumberWidth::Int32));
    EXPECT_EQ(value, 4);
    float f = 0;
    EXPECT_TRUE(parseFloatOption(QStringLiteral("1234,5"), f));
    EXPECT_FLOAT_EQ(f, 1234.5f);
    // Written in one format whatever the locale.
    EXPECT_EQ(formatFloatOption(1234.5f), QStringLiteral("1234.5"));
}

TEST(OptionConvert, FloatsRoundTripInShortestFixedNotation)
{
    const float values[] = {0.0f, 1234.5f, -300.0f, 0.3f, 28800.0f, 1.0e7f, 123.456f};
    for (float v : values) {
        const QString text = formatFloatOption(v);
        EXPECT_FALSE(text.contains(u'e')) << text.toStdString();
        float back = -1;
        ASSERT_TRUE(parseFloatOption(text, back)) << text.toStdString();
        EXPECT_EQ(back, v) << text.toStdString();
    }
    // As a double, 0.3f is about 0.300000012; the text must have only the digits that a float
    // needs to be read back unchanged.
    EXPECT_EQ(formatFloatOption(0.3f), QStringLiteral("0.3"));
    EXPECT_EQ(formatFloatOption(-300.0f), QStringLiteral("-300"));
    float unchanged = 7;
    EXPECT_FALSE(parseFloatOption(QStringLiteral("wide"), unchanged));
    // 1 followed by 60 zeros is beyond the largest float, about 3.4e38, and must be refused rather
    // than turned into infinity.
    EXPECT_FALSE(parseFloatOption(QStringLiteral("1") + QString(60, u'0'), unchanged));
    EXPECT_EQ(unchanged, 7);
}

TEST(OptionConvert, LenientNumberTakesTheLeadingNumber)
{
    // Reading stops at the first character that cannot continue the number, so "1,5" gives 1 and
    // "1.2.3" gives 1.2; without a number the result is 0.
    const std::pair<const char*, double> cases[] = {
        {"500", 500}, {"  0.5", 0.5}, {".1", 0.1}, {"12abc", 12}, {"-3.25x", -3.25},
        {"abc", 0},   {"", 0},        {"1,5", 1},  {"+7", 7},     {"1.2.3", 1.2},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(lenientNumber(QString::fromUtf8(text)), expected) << text;
}

TEST(OptionConvert, TenthsAreWrittenWithALeadingBlankAndNoLeadingZero)
{
    // The blank stands where a negative number has its sign: 25 gives " 2.5" and -15 gives "-1.5".
    // A whole result loses its decimals, so 20 gives " 2".
    const std::pair<qint64, const char*> cases[] = {
        {25, " 2.5"}, {2, " .2"}, {500, " 50"}, {5000, " 500"}, {0, " 0"}, {20, " 2"}, {-15, "-1.5"},
    };
    for (const auto& [tenths, expected] : cases)
        EXPECT_EQ(formatTenths(tenths), QString::fromUtf8(expected)) << tenths;
}

TEST(OptionConvert, HexFormOfMultiLineTexts)
{
    EXPECT_EQ(encodeSettingText(QString()), QString());
    EXPECT_EQ(encodeSettingText(QStringLiteral("ab\r\n")), QStringLiteral("61 62 0D 0A"));
    // Windows-1252 codes; a character without one becomes "?".
    EXPECT_EQ(encodeSettingText(QStringLiteral("\u20ac\u00ff\u4e2d")), QStringLiteral("80 FF 3F"));
    EXPECT_EQ(decodeSettingText(QStringLiteral("61 62 0D 0A")), QStringLiteral("ab\r\n"));

    QString all;
    for (int c = 0; c < 256; ++c)
        all += QChar(char16_t(c));
    // Through the Windows-1252 table: bytes the table maps elsewhere come back as that character.
    const QString decoded = decodeSettingText(encodeSettingText(all));
    // The decoded text may differ from the original, so the bytes of a second encoding are
    // compared instead. The size shows that no code is dropped, not even 0.
    EXPECT_EQ(encodeSettingText(decoded), encodeSettingText(all));
    EXPECT_EQ(decoded.size(), 256);

    const QString longText(5000, u'x');
    EXPECT_EQ(decodeSettingText(encodeSettingText(longText)), QString(4096, u'x'));
}

TEST(OptionConvert, DecodingIsTolerantAndBounded)
{
    // Groups that are not hex are skipped and reading goes on. A group of four digits is two bytes
    // and a single digit one byte, but a group of three gives nothing: "41 423" keeps only the
    // "A".
    const std::pair<const char*, const char*> cases[] = {
        {"41 42", "AB"},  {"  41\t42 ", "AB"}, {"4142", "AB"}, {"41 ZZ 42", "AB"}, {"41 ?? 42", "AB"},
        {"6a", "j"},      {"1", "\x01"},       {"414", ""},    {"", ""},           {"41 423", "A"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(decodeSettingText(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
    QString many;
    for (int i = 0; i < 5000; ++i)
        many += QStringLiteral("41 ");
    EXPECT_EQ(decodeSettingText(many).size(), 4096);
}

} // namespace
