/*
 * Tests the free checksum functions against fixed check values, a bitwise polynomial division
 * written here, and relations such as output reflection being a bit mirror. Texts become vectors
 * of signed 16-bit codes, in which negative values stand for special characters, and go through
 * checksum::calc with a zero-based inclusive range and a specifier. Several table tests call it
 * through runCalc, which turns a raised TravinelError into a number that can be compared. The
 * tests for error contents catch the exception themselves, and the lower-level CRC calls take
 * numeric parameters in place of a specifier.
 */
#include "core/checksum.h"
#include "core/travinelerror.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The step through unsigned char keeps bytes from 80 hex upwards positive where char is signed: FE
// becomes 254, not -2, and so cannot be mistaken for a special character, whose code is negative.
// Reading stops at the first zero byte, so a text with an embedded zero would be cut short.
std::vector<qint16> codesOf(const char* text)
{
    std::vector<qint16> v;
    for (const char* p = text; *p; ++p)
        v.push_back(static_cast<qint16>(static_cast<unsigned char>(*p)));
    return v;
}

// Runs calc and gives the error code instead of the text when it raises.
struct Outcome {
    QString text;
    int error = 0;
};

Outcome runCalc(const std::vector<qint16>& codes, int start, int end, const char* spec, bool sep = false,
                bool big = true)
{
    // Only TravinelError becomes an error code; another exception type would leave the helper and
    // fail the running test. A raised error and an empty range both give an empty text, so a test
    // that must tell them apart has to look at error as well.
    try {
        return {checksum::calc(codes, start, end, QString::fromLatin1(spec), sep, big), 0};
    } catch (const TravinelError& e) {
        return {QString(), e.userCode()};
    }
}

// Independent CRC by long division of the message polynomial (bits in sending order),
// for the plain form: no reflection, initial value 0, no final XOR.
quint32 crcByDivision(int width, quint64 poly, const std::vector<qint16>& bytes)
{
    std::vector<int> bits;
    for (qint16 b : bytes)
        for (int i = 7; i >= 0; --i)
            bits.push_back((b >> i) & 1);
    // Appending width zero bits multiplies the message by x to the power of width, which leaves
    // room for the remainder in the last width positions.
    bits.insert(bits.end(), width, 0);
    // The divisor has width + 1 bits because its top bit is implied in poly: width 8 with 07 gives
    // 107 hex. At width 32 that needs bit 32, hence the 64-bit type.
    const quint64 full = (quint64{1} << width) | poly;
    // The loop visits the message bits only and subtracts the divisor, by XOR, wherever a leading
    // 1 remains. Since the divisor's top bit is 1, that bit is cleared, and after the last step
    // just the remainder bits can be non-zero.
    for (size_t i = 0; i + width < bits.size(); ++i) {
        if (!bits[i])
            continue;
        for (int k = 0; k <= width; ++k)
            bits[i + k] ^= static_cast<int>((full >> (width - k)) & 1);
    }
    quint32 r = 0;
    for (size_t i = bits.size() - width; i < bits.size(); ++i)
        r = (r << 1) | static_cast<quint32>(bits[i]);
    return r;
}

} // namespace

TEST(ChecksumAlgorithms, CheckValuesAndExamples)
{
    const auto digits = codesOf("123456789");
    const std::vector<qint16> b123 = {1, 2, 3};
    struct Case {
        std::vector<qint16> codes;
        const char* spec;
        bool sep;
        bool big;
        const char* expected;
    };
    // The result has two hex digits per started byte, so 3 bits print as 04 and 17 bits as 004F03.
    // MOD256 keeps the low byte of the sum (FF + 02 = 101 gives 01), LRC is its two's complement
    // (1 + 2 + 3 = 6 gives FA), and -63 counts as its low byte C1. The minus sign on CRC-16 gives
    // 10000 - BB3D = 44C3.
    const Case cases[] = {
        // The presets against the catalogue's check values.
        {digits, "CRC-7", false, true, "75"},
        {digits, "CRC-8", false, true, "F4"},
        {digits, "CRC-DOW", false, true, "A1"},
        {digits, "CRC-CCITT", false, true, "29B1"},
        {digits, "CRC-16", false, true, "BB3D"},
        {digits, "CRC-MODBUS", false, true, "4B37"},
        {digits, "CRC-32", false, true, "CBF43926"},
        {digits, "CRC-32", true, false, "26 39 F4 CB"},
        // Free parameters across the widths (catalogue check values).
        {digits, "CRC:3,3,0,7,No,No", false, true, "04"},
        {digits, "CRC:3,3,7,0,Yes,Yes", false, true, "06"},
        {digits, "CRC:4,3,0,0,Yes,Yes", false, true, "07"},
        {digits, "CRC:4,3,F,F,No,No", false, true, "0B"},
        {digits, "CRC:5,05,1F,1F,Yes,Yes", false, true, "19"},
        {digits, "CRC:5,15,00,00,Yes,Yes", false, true, "07"},
        {digits, "CRC:6,27,3F,00,No,No", false, true, "0D"},
        {digits, "CRC:6,03,00,00,Yes,Yes", false, true, "06"},
        {digits, "CRC:7,4F,7F,00,Yes,Yes", false, true, "53"},
        {digits, "CRC:10,233,000,000,No,No", false, true, "0199"},
        {digits, "CRC:11,385,01A,000,No,No", false, true, "05A3"},
        {digits, "CRC:12,80F,000,000,No,No", false, true, "0F5B"},
        {digits, "CRC:12,80F,000,000,No,Yes", false, true, "0DAF"},
        {digits, "CRC:14,0805,0000,0000,Yes,Yes", false, true, "082D"},
        {digits, "CRC:15,4599,0,0,No,No", false, true, "059E"},
        {digits, "CRC:16,1021,0000,0000,No,No", false, true, "31C3"},
        {digits, "CRC:16,1021,0000,0000,Yes,Yes", false, true, "2189"},
        {digits, "CRC:17,1685B,0,0,No,No", false, true, "004F03"},
        {digits, "CRC:21,102899,0,0,No,No", false, true, "0ED841"},
        {digits, "CRC:24,864CFB,B704CE,0,No,No", false, true, "21CF02"},
        {digits, "CRC:24,00065B,555555,0,Yes,Yes", false, true, "C25A56"},
        {digits, "CRC:30,2030B9C7,3FFFFFFF,3FFFFFFF,No,No", false, true, "04C34ABF"},
        {digits, "CRC:31,04C11DB7,7FFFFFFF,7FFFFFFF,No,No", false, true, "0CE9E46C"},
        {digits, "CRC:32,04C11DB7,FFFFFFFF,FFFFFFFF,No,No", false, true, "FC891918"},
        {digits, "CRC:32,04C11DB7,FFFFFFFF,00000000,No,No", false, true, "0376E6E7"},
        {digits, "CRC:32,1EDC6F41,FFFFFFFF,FFFFFFFF,Yes,Yes", false, true, "E3069283"},
        {digits, "CRC:32,000000AF,0,0,No,No", false, true, "BD0BE338"},
        {digits, "crc:8,07,00,00,no,YES", false, true, "2F"}, // reflect output only
        // Sums and XOR.
        {b123, "MOD256", false, true, "06"},
        {b123, "-MOD256", false, true, "FA"},
        {b123, "LRC", false, true, "FA"},
        {b123, "XOR", false, true, "00"},
        {{0xFF, 0x02}, "MOD256", false, true, "01"},
        {{-63}, "MOD256", false, true, "C1"},
        {{-63}, "XOR", false, true, "C1"},
        {codesOf("0102"), "LRC-ASCII", false, true, "FD"},
        {codesOf("01020"), "LRC-ASCII", false, true, "FD"}, // the unpaired last character is not read
        {codesOf("0G"), "LRC-ASCII", false, true, "00"},
        {codesOf(" A\t1"), "LRC-ASCII", false, true, "F5"}, // blanks and tabs skipped: 0A + 01
        {codesOf("ff01"), "LRC-ASCII", false, true, "00"},
        // Negated CRCs: two's complement in the width's bytes; no effect at 32 bits.
        {digits, "-CRC-16", false, true, "44C3"},
        {digits, "-CRC-32", false, true, "CBF43926"},
        {digits, "-CRC:8,07,00,00,No,No", false, true, "0C"},
        // Case and blanks around the specifier.
        {b123, " Mod256 ", false, true, "06"},
        {b123, "mod256", false, true, "06"},
    };
    for (const auto& c : cases) {
        // Start 0 and end -1 cover the complete vector. The error is compared as well as the text,
        // so that a refused specifier shows up as such and not just as a missing result.
        const Outcome r = runCalc(c.codes, 0, -1, c.spec, c.sep, c.big);
        EXPECT_EQ(r.error, 0) << c.spec;
        EXPECT_EQ(r.text, QString::fromLatin1(c.expected)) << c.spec;
    }
}

TEST(ChecksumAlgorithms, EveryWidthMatchesPolynomialDivision)
{
    const auto digits = codesOf("123456789");
    // A dense and a sparse polynomial per width, each taken to the width.
    for (int width = 1; width <= 32; ++width) {
        // Masking in 64 bits avoids an undefined shift by 32 at the largest width. Both
        // polynomials stay odd after masking: the dense one ends in a 1 bit, and the sparse one
        // gets its low bit set. At width 1 both are 1; from width 3 on the sparse one is 5.
        const quint64 mask = (quint64{1} << width) - 1;
        for (quint64 poly : {quint64{0x04C11DB7} & mask, (quint64{0x5} & mask) | 1}) {
            const QString spec = QStringLiteral("CRC:%1,%2,0,0,No,No").arg(width).arg(poly, 0, 16);
            const QString text = checksum::calc(digits, 0, -1, spec, false, true);
            // The width is rounded up to complete bytes of two hex digits: 9 bits give (9 + 7) / 8
            // = 2 bytes, so four digits. The length needs its own check because the number read
            // from the text would not show lost leading zeros.
            const int digitsExpected = 2 * ((width + 7) / 8);
            ASSERT_EQ(text.size(), digitsExpected) << spec.toStdString();
            EXPECT_EQ(text.toUInt(nullptr, 16), crcByDivision(width, poly, digits)) << spec.toStdString();
        }
    }
}

TEST(ChecksumAlgorithms, ReflectionAndInitFollowTheModel)
{
    // Reflected input and output of the same CRC are the bit mirror of the plain one when
    // both are reflected and the initial value is 0.
    const auto data = codesOf("\x01\x80\x7F\xFE travinel");
    for (int width : {1, 5, 8, 12, 16, 24, 31, 32}) {
        // Shifting a 32-bit 1 by 32 is undefined, so width 32 takes its mask directly; the
        // upper-bound check further down skips that width for the same reason.
        const quint32 poly = 0x04C11DB7u & ((width == 32) ? 0xFFFFFFFFu : ((1u << width) - 1));
        const quint32 plain =
            static_cast<quint32>(calcCRC(width, poly, 0, 0, false, false, data.data(), 0, int(data.size()) - 1));
        const quint32 outOnly =
            static_cast<quint32>(calcCRC(width, poly, 0, 0, false, true, data.data(), 0, int(data.size()) - 1));
        // Bit i moves to width - 1 - i, so at width 8 a value of 01 becomes 80. The mirror works
        // within the CRC width, not within a complete byte or word, which matters for widths such
        // as 5 or 12.
        quint32 mirror = 0;
        for (int i = 0; i < width; ++i)
            mirror |= ((plain >> i) & 1u) << (width - 1 - i);
        EXPECT_EQ(outOnly, mirror) << width;
        if (width < 32) {
            EXPECT_LT(plain, 1u << width);
        }
    }
    // An empty range gives the register's initial value through the output stage.
    EXPECT_EQ(calcCRC(16, 0x1021, 0xFFFF, 0, false, false, nullptr, 0, -1), 0xFFFF);
    // Nothing is read when the end lies before the start, so a null pointer will do. Register 01
    // mirrored over 8 bits is 80, and XOR with FF gives 7F.
    EXPECT_EQ(calcCRC(8, 0x07, 0x01, 0xFF, false, true, nullptr, 0, -1), 0x7F);
    // Special characters count as their low byte.
    const std::vector<qint16> special = {-63};
    const std::vector<qint16> byte = {0xC1};
    EXPECT_EQ(calcCRC(16, 0x8005, 0, 0, true, true, special.data(), 0, 0),
              calcCRC(16, 0x8005, 0, 0, true, true, byte.data(), 0, 0));
}

TEST(ChecksumAlgorithms, Ranges)
{
    const std::vector<qint16> c = {1, 2, 3, 4};
    struct Case {
        int start;
        int end;
        const char* expected;
    };
    // Both bounds are inclusive and zero-based, and -1 as the end means the last element. A start
    // of -5 acts as 0 and an end of 99 as 3, so 2..99 sums 3 + 4 = 7. For 9..9 the end drops to 3,
    // which leaves the start behind it and the range empty.
    const Case cases[] = {
        {0, -1, "0A"},  {1, 2, "05"},  {-5, 1, "03"}, {2, 99, "07"}, {3, 3, "04"},
        {4, -1, ""},    {2, 1, ""},    {9, 9, ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(runCalc(c, k.start, k.end, "MOD256").text, QString::fromLatin1(k.expected))
            << k.start << ".." << k.end;
    EXPECT_EQ(runCalc({}, 0, -1, "MOD256").text, QString());
    // An empty range ends before the specifier is looked at.
    EXPECT_EQ(runCalc({}, 0, -1, "NOSUCH").error, 0);
    // The range of a CRC is the same clamped range.
    const auto digits = codesOf("xx123456789yy");
    EXPECT_EQ(runCalc(digits, 2, 10, "CRC-32").text, QStringLiteral("CBF43926"));
}

TEST(ChecksumAlgorithms, ResultForms)
{
    struct Case {
        quint32 value;
        int width;
        bool sep;
        bool big;
        const char* expected;
    };
    // Width only selects how many low bytes are printed, (width + 7) / 8 of them; it does not mask
    // single bits. So 12345678 at width 12 prints 5678, not 0678, and at width 17 three bytes, 34
    // 56 78. With big false the bytes are reversed, while the two digits within each byte keep
    // their order.
    const Case cases[] = {
        {0xABCD, 16, false, true, "ABCD"},         {0xABCD, 16, true, true, "AB CD"},
        {0xABCD, 16, false, false, "CDAB"},        {0xABCD, 16, true, false, "CD AB"},
        {0x12345678, 32, false, true, "12345678"}, {0x12345678, 32, true, true, "12 34 56 78"},
        {0x12345678, 32, false, false, "78563412"}, {0x12345678, 32, true, false, "78 56 34 12"},
        {0x5A, 8, true, false, "5A"},              {0x12345678, 7, true, true, "78"},
        {0x12345678, 12, false, true, "5678"},     {0x12345678, 17, true, true, "34 56 78"},
        {0x12345678, 24, false, false, "785634"},  {0x12345678, 25, false, true, "12345678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checksum::formatChecksum(c.value, c.width, c.sep, c.big), QString::fromLatin1(c.expected))
            << c.value << " w" << c.width;
}

TEST(ChecksumAlgorithms, IllegalSpecifiers)
{
    const auto digits = codesOf("123456789");
    // A custom CRC needs exactly six fields: width, polynomial, initial value, final XOR, reflect
    // input, reflect output. Five or seven are refused, as are an empty field, a 0x prefix, a
    // value over 32 bits and a width outside 1 to 32. A minus sign is accepted before MOD256 and
    // the CRC forms but not before XOR or the LRC kinds.
    const char* illegal[] = {
        "-XOR", "-LRC", "-LRC-ASCII", "", "  ", "CRC-99", "MOD 256", "--CRC-16", "CRC:33,07,00,00,No,No",
        "CRC:0,07,00,00,No,No", "CRC:8,07,00,00,No", "CRC:8,,00,00,No,No", "CRC:8,07,00,00,No,No,No",
        "CRC:8,0x07,00,00,No,No", "CRC:8,07,1FFFFFFFF,00,No,No", "CRC:-8,07,00,00,No,No", "CRC:eight,07,00,00,No,No",
        "CRC8,07,00,00,No,No",
    };
    for (const char* spec : illegal) {
        try {
            // The call does not go through runCalc, which would keep just one number, while
            // number, source and description are all compared here.
            checksum::calc(digits, 0, -1, QString::fromLatin1(spec), false, true);
            ADD_FAILURE() << "accepted: " << spec;
        } catch (const TravinelError& e) {
            EXPECT_EQ(e.number(), static_cast<qint32>(0x800403EAu)) << spec;
            EXPECT_EQ(e.source(), QStringLiteral("ClCalcChecksm")) << spec;
            EXPECT_EQ(e.description(), QStringLiteral("Illegal CRC checksum specification")) << spec;
        }
    }
    // Accepted field forms: blanks around, leading zeros, eight digits with the top bit,
    // a fractional width rounded half to even, any text but YES meaning no.
    struct Case {
        const char* spec;
        const char* expected;
    };
    // 15.5 and 16.5 both round to the even 16, so both rows give the CRC-16 value BB3D. Y and true
    // count as no, which is why that row gives the unreflected 29B1.
    const Case accepted[] = {
        {"CRC: 16 , 1021 , FFFF , 0000 , no , no ", "29B1"},
        {"CRC:16,00001021,0000FFFF,0,No,No", "29B1"},
        {"CRC:15.5,8005,0000,0000,Yes,Yes", "BB3D"},
        {"CRC:16.5,8005,0000,0000,Yes,Yes", "BB3D"},
        {"CRC:16,8005,0000,0000, yes ,YES", "BB3D"},
        {"CRC:16,1021,FFFF,0000,Y,true", "29B1"},
        {"CRC:32,04c11db7,ffffffff,ffffffff,Yes,Yes", "CBF43926"},
    };
    for (const auto& c : accepted) {
        const Outcome r = runCalc(digits, 0, -1, c.spec);
        EXPECT_EQ(r.error, 0) << c.spec;
        EXPECT_EQ(r.text, QString::fromLatin1(c.expected)) << c.spec;
    }
}

TEST(ChecksumAlgorithms, LrcAsciiRefusesSpecialCharacters)
{
    // Inside a pair the code -63 raises, unlike an ordinary letter such as G, which is no hex
    // digit either but gives no error.
    const std::vector<qint16> withWildcard = {'0', -63, '0', '2'};
    EXPECT_NE(runCalc(withWildcard, 0, -1, "LRC-ASCII").error, 0);
    // A special character that is not read (the unpaired last one) does no harm.
    const std::vector<qint16> tail = {'0', '2', -63};
    // Only the pair 02 is summed, and 100 - 02 = FE.
    const Outcome r = runCalc(tail, 0, -1, "LRC-ASCII");
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.text, QStringLiteral("FE"));
}

TEST(ChecksumAlgorithms, ParametrisedCall)
{
    const auto digits = codesOf("123456789");
    // The parameters are signed 32-bit values, so -1 stands for FFFFFFFF as initial value and
    // final XOR. The result is signed as well; CBF43926 has its top bit set and comes back
    // negative, hence the cast before the comparison.
    const qint32 crc32 =
        checksum::calcCRCWithParameters(32, 0x04C11DB7, -1, -1, true, true, digits, 0, 8);
    EXPECT_EQ(static_cast<quint32>(crc32), 0xCBF43926u);
    // Indexes are clamped to the array, the width to 1..32.
    EXPECT_EQ(checksum::calcCRCWithParameters(16, 0x8005, 0, 0, true, true, digits, -3, 99), 0xBB3D);
    // Width 40 is taken as 32 and end -1 as the last element, so the result equals the full
    // CRC-32.
    EXPECT_EQ(checksum::calcCRCWithParameters(40, 0x04C11DB7, -1, -1, true, true, digits, 0, -1), crc32);
    // Width 0 is taken as 1, and dividing by the two-bit divisor 11 leaves the parity of the
    // message bits.
    EXPECT_EQ(checksum::calcCRCWithParameters(0, 1, 0, 0, false, false, digits, 0, 8), 1); // parity: 33 one bits
    // Start 12 is pulled back to the last index 8, so one character is computed, where
    // checksum::calc would find the range empty.
    EXPECT_EQ(checksum::calcCRCWithParameters(8, 0x07, 0, 0, false, false, digits, 12, 8),
              checksum::calcCRCWithParameters(8, 0x07, 0, 0, false, false, digits, 8, 8));

    struct Failure {
        std::vector<qint16> data;
        int lowerBound;
        qint32 number;
        const char* description;
    };
    // Unlike checksum::calc, which answers an empty range with an empty text, this call raises on
    // an empty array. A lower bound of 1 is refused with the same number as an illegal specifier,
    // so a caller has to tell the two apart by source or description.
    const Failure failures[] = {
        {digits, 1, static_cast<qint32>(0x800403EAu), "msgData() must be a zero-based array"},
        {{}, 0, static_cast<qint32>(0x800403EEu),
         "Error calling the external TrvFctLb.dll:libCalcCrc() function"},
    };
    for (const auto& f : failures) {
        try {
            checksum::calcCRCWithParameters(8, 7, 0, 0, false, false, f.data, 0, 0, f.lowerBound);
            ADD_FAILURE() << f.description;
        } catch (const TravinelError& e) {
            EXPECT_EQ(e.number(), f.number);
            EXPECT_EQ(e.source(), QStringLiteral("ClChecksumCalc"));
            EXPECT_EQ(e.description(), QString::fromLatin1(f.description));
        }
    }
}
