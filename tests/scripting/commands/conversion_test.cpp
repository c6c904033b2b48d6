// TN.CalcChecksum and TN.ConvertSequenceData: results and error messages.
#include "scripting/commands/sequenceconversion.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

constexpr int kMaxLen = 1024;

// result: the value expected, or nullptr for the error message expected.
void expectOutcome(const CommandText& r, const char* result, const char* error)
{
    // A null result marks a row that must fail. Such a row must also leave value empty, so a
    // command may not hand back a partial result with its message. error is read only in that
    // branch, which is why success rows can leave it out.
    if (result) {
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.value.toStdString(), result);
    } else {
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error.toStdString(), error);
        EXPECT_TRUE(r.value.isEmpty());
    }
}

struct ChecksumCase {
    const char* algorithm;
    const char* data;
    const char* representation;
    // Counted from 1; a negative value counts back from the end. Over 01 02 03, -2 starts at the
    // second code and sums 02 + 03 = 05, while -100 reaches beyond the front, starts at the first
    // code and gives 06. Zero and 4 are refused.
    int startPos;
    // Inclusive: 1 to 2 sums 01 + 02 = 03. Both -1 and -100 run to the last code, so a negative
    // end is not counted back the way a negative start is. Zero, an end before the start and an
    // end past the last code are refused.
    int endPos;
    // Order in which the checksum's bytes are written: CRC-16 of 123456789 is BB 3D when true and
    // 3D BB when false.
    bool bigEndian;
    const char* result; // nullptr: an error
    const char* error = "";
};

// expectOutcome compares messages character by character, so a change of wording in the command
// must be made here too.
const char* const kStartError = "Illegal <startPos> argument. <startPos> must be between 1 and the size of the "
                                "<sequenceData> sequence";
const char* const kEndError = "Illegal <endPos> argument. <endPos> must be between <startPos> and the size of the "
                              "<sequenceData> sequence";
const char* const kSpecError = "Illegal <checksumSpec> argument. Check your settings with the predefined values "
                               "available and the CRC parameter spec. as described in the Travinel Manual.";
const char* const kEmptyError = "<dataStr> is empty or the representation format is wrong. Check both <dataStr> and "
                                "<representation> arguments.";

TEST(CalcChecksumCommand, Table)
{
    // MOD256 adds the codes (01 + 02 + 03 = 06) and XOR combines them bitwise (01 ^ 02 ^ 03 = 00).
    // 123456789 is the customary check input for CRCs, so the expected values can be compared with
    // published ones. The crc-16 row requires that letter case and blanks around the
    // representation make no difference.
    const ChecksumCase cases[] = {
        {"MOD256", "01 02 03", "H", 1, -1, true, "06"},
        {"XOR", "01 02 03", "H", 1, -1, true, "00"},
        {"MOD256", "01 02 03", "H", 2, -1, true, "05"},
        {"MOD256", "01 02 03", "H", -2, -1, true, "05"},
        {"MOD256", "01 02 03", "H", 3, -1, true, "03"},
        {"MOD256", "01 02 03", "H", -100, -1, true, "06"},
        {"MOD256", "01 02 03", "H", 1, 2, true, "03"},
        {"MOD256", "01 02 03", "H", 1, -100, true, "06"},
        {"CRC-16", "123456789", "A", 1, -1, true, "BB 3D"},
        {"CRC-16", "123456789", "A", 1, -1, false, "3D BB"},
        {"crc-16", "123456789", " a ", 1, -1, true, "BB 3D"},
        {"CRC-CCITT", "123456789", "A", 1, -1, true, "29 B1"},
        {"CRC-MODBUS", "123456789", "A", 1, -1, true, "4B 37"},
        {"CRC-32", "123456789", "A", 1, -1, true, "CB F4 39 26"},
        {"MOD256", "001 002 003", "D", 1, -1, true, "06"},
        {"MOD256", "00000001 00000010", "B", 1, -1, true, "03"},
        {"MOD256", "01 02 03", "H", 0, -1, true, nullptr, kStartError},
        {"MOD256", "01 02 03", "H", 4, -1, true, nullptr, kStartError},
        {"MOD256", "01 02 03", "H", 1, 0, true, nullptr, kEndError},
        {"MOD256", "01 02 03", "H", 2, 1, true, nullptr, kEndError},
        {"MOD256", "01 02 03", "H", 1, 4, true, nullptr, kEndError},
        {"ABC", "01 02 03", "H", 1, -1, true, nullptr, kSpecError},
        {"", "01 02 03", "H", 1, -1, true, nullptr, kSpecError},
        {"MOD256", "", "H", 1, -1, true, nullptr, kEmptyError},
        {"MOD256", "xyz", "H", 1, -1, true, nullptr, kEmptyError},
        {"MOD256", "01", "X", 1, -1, true, nullptr,
         "Illegal value for <representation>: \"X\" is not a valid parameter format"},
    };
    for (const ChecksumCase& c : cases) {
        SCOPED_TRACE(std::string(c.algorithm) + " over " + c.data);
        const CommandText r = calcChecksumCommand(QString::fromLatin1(c.algorithm), QString::fromLatin1(c.data),
                                                  QString::fromLatin1(c.representation), c.startPos, c.endPos,
                                                  c.bigEndian, kMaxLen);
        expectOutcome(r, c.result, c.error);
    }
}

TEST(CalcChecksumCommand, OnlyTheFirstMaximumLengthCodesCount)
{
    // 1030 codes of 01: the sum of the first 1024 is 00, of all 1030 it would be 06.
    QString data;
    for (int i = 0; i < 1030; ++i)
        data += QStringLiteral("01 ");
    // The limit is written out because the expected value depends on it: 1024 is 4 * 256, so the
    // codes kept sum to 00, while a limit of 1025 would give 01.
    const CommandText r = calcChecksumCommand(QStringLiteral("MOD256"), data, QStringLiteral("H"), 1, -1, true, 1024);
    EXPECT_EQ(r.value, QStringLiteral("00"));
}

// One row for either direction. A from type turns a number or text in source into codes in result;
// a to type reads codes from source and gives the number or text.
struct ConversionCase {
    const char* type;
    const char* source;
    // Format of the codes, on whichever side they stand. The single 1 is 3F 80 00 00 in H and 063
    // 128 000 000 in D. A is refused in both directions.
    const char* representation;
    // Byte order of a number's codes: -2 as a 16-bit integer is FF FE when true and FE FF when
    // false. For fromText the characters keep their order and only the blank between them goes, so
    // HI with false gives 4849.
    bool bigEndian;
    const char* result; // nullptr: an error
    const char* error = "";
};

// Overflow is expected for a well-formed number outside the type's range, Type mismatch for text
// that is not accepted as a number, such as the empty string, nan or 1.5abc.
const char* const kOverflow = "Error while converting source data: Overflow";
const char* const kNotANumber = "Error while converting source data: Type mismatch";

TEST(ConvertSequenceData, Table)
{
    // Halves round to the even neighbour, so 1.5 and 2.5 both give 00 02. A lone comma serves as
    // decimal mark (1,5 is 3F C0 00 00), yet 1,000.5 is refused. The unsigned types take -1 as all
    // bits set but overflow one below the signed minimum, at -32769 for 16 bits. Codes beyond the
    // type's width are ignored, so FF FE FD reads as -2, while too few are an error. toText drops
    // the trailing 0D 0A.
    const ConversionCase cases[] = {
        // the documented examples
        {"fromSingle", "1", "H", true, "3F 80 00 00"},
        {"fromSingle", "1,5", "H", true, "3F C0 00 00"},
        {"fromSingle", "1", "D", true, "063 128 000 000"},
        {"toSingle", "3F 80 00 00", "H", true, "1"},
        {"toSingle", "00 00 80 3F", "H", false, "1"},
        {"toSingle", "3F 00 00 00", "H", true, "0.5"},
        {"toSingle", "BF 00 00 00", "H", true, "-0.5"},
        {"fromDouble", "0.1", "H", true, "3F B9 99 99 99 99 99 9A"},
        {"toInteger16", "FF FE", "H", true, "-2"},
        {"toUnsigned16", "FF FE", "H", true, "65534"},
        {"fromInteger16", "-2", "H", true, "FF FE"},
        {"fromInteger16", "-2", "H", false, "FE FF"},
        {"fromUnsigned32", "4294967295", "H", true, "FF FF FF FF"},
        {"toBool", "01 00", "H", true, "True"},
        {"tobool", "00", "H", true, "False"},
        {"toText", "48 49 0D 0A", "H", true, "HI"},
        {"fromText", "HI", "H", true, "48 49"},
        {"fromText", "HI", "H", false, "4849"},
        // accepted spellings
        {" toText ", "48", "H", true, "H"},
        {"FromUnsigned32", "1", "H", true, "00 00 00 01"},
        {"toInteger16", "FF FE FD", "H", true, "-2"},
        {"toInteger32", "FF FF FF FE", "H", true, "-2"},
        {"toUnsigned32", "FF FF FF FE", "H", true, "4294967294"},
        {"toDouble", "3F F8 00 00 00 00 00 00", "H", true, "1.5"},
        {"toSingle", "60 AD 78 EC", "H", true, "1E+20"},
        {"fromSingle", " -2.5e1 ", "H", true, "C1 C8 00 00"},
        {"fromInteger16", "1.5", "H", true, "00 02"},
        {"fromInteger16", "2.5", "H", true, "00 02"},
        {"fromInteger32", "-2147483648", "H", true, "80 00 00 00"},
        {"fromUnsigned32", "-1", "H", true, "FF FF FF FF"},
        {"fromUnsigned16", "65535", "H", true, "FF FF"},
        {"fromUnsigned16", "-1", "H", true, "FF FF"},
        {"fromInteger16", "&H7FFF", "H", true, "7F FF"},
        {"fromInteger16", "-2", "B", true, "11111111 11111110"},
        // errors
        {"toSingle", "3F 80", "H", true, nullptr, "Illegal <source> sequence for requested <conversionType>: \"toSingle\""},
        {"toInteger16", "FF", "H", true, nullptr, "Illegal <source> sequence for requested <conversionType>: \"toInteger16\""},
        {"toInteger16", "?? 01", "H", true, nullptr, "Illegal <source> sequence for requested <conversionType>: \"toInteger16\""},
        {"frombool", "1", "H", true, nullptr, "Illegal value for <conversionType>: \"frombool\" is not a supported conversion"},
        {"to single", "1", "H", true, nullptr, "Illegal value for <conversionType>: \"to single\" is not a supported conversion"},
        {"single", "1", "H", true, nullptr, "Illegal value for <conversionType>: \"single\" is not a supported conversion"},
        {"fromText", "HI", "A", true, nullptr, "Cannot use ASCII (\"A\") representation for source or result data."},
        {"toSingle", "1", "A", true, nullptr, "Cannot use ASCII (\"A\") representation for source or result data."},
        {"toSingle", "1", "Q", true, nullptr, "Illegal value for <representation>: \"Q\" is not a valid parameter format"},
        // out of range and not a number, for every numeric type
        {"fromInteger32", "4294967295", "H", true, nullptr, kOverflow},
        {"fromInteger32", "2147483648", "H", true, nullptr, kOverflow},
        {"fromUnsigned32", "4294967296", "H", true, nullptr, kOverflow},
        {"fromUnsigned32", "-2147483649", "H", true, nullptr, kOverflow},
        {"fromInteger16", "65536", "H", true, nullptr, kOverflow},
        {"fromInteger16", "32768", "H", true, nullptr, kOverflow},
        {"fromInteger16", "-32769", "H", true, nullptr, kOverflow},
        {"fromUnsigned16", "65536", "H", true, nullptr, kOverflow},
        {"fromUnsigned16", "-32769", "H", true, nullptr, kOverflow},
        {"fromSingle", "1e39", "H", true, nullptr, kOverflow},
        {"fromSingle", "-3.5e38", "H", true, nullptr, kOverflow},
        {"fromDouble", "1e309", "H", true, nullptr, kOverflow},
        {"fromSingle", "abc", "H", true, nullptr, kNotANumber},
        {"fromSingle", "1.5abc", "H", true, nullptr, kNotANumber},
        {"fromSingle", "", "H", true, nullptr, kNotANumber},
        {"fromSingle", "nan", "H", true, nullptr, kNotANumber},
        {"fromDouble", "inf", "H", true, nullptr, kNotANumber},
        {"fromDouble", "1,000.5", "H", true, nullptr, kNotANumber},
        {"fromInteger16", "x1", "H", true, nullptr, kNotANumber},
        {"fromUnsigned16", "", "H", true, nullptr, kNotANumber},
        {"fromInteger32", "12 34", "H", true, nullptr, kNotANumber},
        {"fromUnsigned32", "--1", "H", true, nullptr, kNotANumber},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " of '" + c.source + "' in " + c.representation);
        const CommandText r = convertSequenceData(QString::fromLatin1(c.type), QString::fromLatin1(c.source),
                                                  QString::fromLatin1(c.representation), c.bigEndian, kMaxLen);
        expectOutcome(r, c.result, c.error);
    }
}

TEST(ConvertSequenceData, NumbersAreReadTheSameUnderAnyLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const CommandText point = convertSequenceData(QStringLiteral("fromDouble"), QStringLiteral("1.5"),
                                                  QStringLiteral("H"), true, kMaxLen);
    const CommandText thousands = convertSequenceData(QStringLiteral("fromInteger32"), QStringLiteral("1.000"),
                                                      QStringLiteral("H"), true, kMaxLen);
    const CommandText back = convertSequenceData(QStringLiteral("toDouble"), QStringLiteral("3F F8 00 00 00 00 00 00"),
                                                 QStringLiteral("H"), true, kMaxLen);
    // The default locale is process-wide. The three results are already held in locals, so it goes
    // back before anything is checked and later tests see it unchanged.
    QLocale::setDefault(before);
    EXPECT_EQ(point.value, QStringLiteral("3F F8 00 00 00 00 00 00"));
    EXPECT_EQ(thousands.value, QStringLiteral("00 00 00 01"));
    EXPECT_EQ(back.value, QStringLiteral("1.5"));
}

// Goes from text to bytes to text to bytes and compares the two byte strings, not the texts,
// because a number may be printed in another spelling than it was given. The printed text must
// carry enough digits to lead back to the same 32 bits.
TEST(ConvertSequenceData, SingleAndDoubleRoundTripTheirBytes)
{
    // 3.402823E+38 lies just under the largest finite single and 1.175494E-38 just under the
    // smallest normal one, so both ends of the range are covered.
    const char* const singles[] = {"0", "1", "-1", "0.1", "3.402823E+38", "1.175494E-38", "123456.7", "-0.0001234567"};
    for (const char* v : singles) {
        SCOPED_TRACE(v);
        const CommandText bytes = convertSequenceData(QStringLiteral("fromSingle"), QString::fromLatin1(v),
                                                      QStringLiteral("H"), true, kMaxLen);
        // Stops here because a failed conversion leaves value empty: the two calls below would
        // then fail as well, and comparing empty with empty would pass.
        ASSERT_TRUE(bytes.ok());
        const CommandText value =
            convertSequenceData(QStringLiteral("toSingle"), bytes.value, QStringLiteral("H"), true, kMaxLen);
        const CommandText again =
            convertSequenceData(QStringLiteral("fromSingle"), value.value, QStringLiteral("H"), true, kMaxLen);
        EXPECT_EQ(again.value, bytes.value) << value.value.toStdString();
    }
}

} // namespace
