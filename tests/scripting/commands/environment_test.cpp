// TN.GetEnvironment: variables without case, the TRAVINEL_* keywords and Like patterns.
#include "scripting/commands/scriptenvironment.h"

#include <gtest/gtest.h>

namespace {

// Supplies a fixed list of NAME=value entries, so the lookup can be tested without touching the
// variables of the running process.
class FixedEnvironment : public EnvironmentSource {
public:
    explicit FixedEnvironment(QStringList e) : m_entries(std::move(e)) {}
    QStringList entries() const override { return m_entries; }

private:
    QStringList m_entries;
};

TEST(EnvironmentLookup, ExactNameFirstThenWithoutCase)
{
    // "Temp" and "TEMP" differ only in case and carry different values, which shows which of them
    // a lookup picks. "EMPTY=" has a name but no value, and "X=1=2" has a second "=" that belongs
    // to the value, so the split is at the first one.
    const FixedEnvironment env({QStringLiteral("PATH=/usr/bin"), QStringLiteral("Temp=/a"), QStringLiteral("TEMP=/b"),
                                QStringLiteral("EMPTY="), QStringLiteral("X=1=2")});
    // An exact name wins over a match without case: "Temp" gives "/a" although "TEMP" sorts before
    // it. The whole name must match, so the prefix "PAT" finds nothing. Neither does "PATH=",
    // although an entry starts with that text, nor the empty name.
    const struct {
        const char* name;
        const char* value; // nullptr: none
    } cases[] = {
        {"PATH", "/usr/bin"}, {"path", "/usr/bin"}, {"Path", "/usr/bin"},
        {"Temp", "/a"},       {"TEMP", "/b"},       {"temp", "/b"}, // sorted: "TEMP" before "Temp"
        {"EMPTY", ""},        {"X", "1=2"},         {"", nullptr},
        {"PAT", nullptr},     {"PATH=", nullptr},   {"NOSUCH", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = lookupEnvironmentVariable(env, QString::fromLatin1(c.name));
        // A null pointer stands for "no such variable" and "" for a variable with an empty value.
        // The two must stay distinct, because scripts can set a variable to nothing.
        if (c.value) {
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(v->toStdString(), c.value);
        } else {
            EXPECT_FALSE(v.has_value());
        }
    }
}

TEST(EnvironmentLookup, ProcessEnvironmentIsRead)
{
    // Set before the source is built and asked for in lower case, so the search without case also
    // runs on the real environment.
    qputenv("TRAVINEL_TEST_VARIABLE", "some value");
    const auto v = lookupEnvironmentVariable(ProcessEnvironmentSource(), QStringLiteral("travinel_test_variable"));
    // Removed before the assertions, since a failing ASSERT leaves the function at once and would
    // keep the variable for later tests.
    qunsetenv("TRAVINEL_TEST_VARIABLE");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, QStringLiteral("some value"));
}

TEST(LikePattern, Table)
{
    // "*" takes any number of characters including none, "?" exactly one and "#" one digit. A list
    // in brackets takes one character, or one outside the list after "!". A "-" at the end of a
    // list and a "[" that is not closed stand for themselves, and "[*]" matches a real asterisk.
    const struct {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"ABC", "ABC", true},      {"ABC", "AB", false},     {"ABC", "AB*", true},    {"AB", "AB*", true},
        {"XAB", "AB*", false},     {"ABC", "*C", true},      {"ABC", "A?C", true},    {"AC", "A?C", false},
        {"A1", "A#", true},        {"AX", "A#", false},      {"B", "[A-C]", true},    {"D", "[A-C]", false},
        {"D", "[!A-C]", true},     {"B", "[!A-C]", false},   {"X", "[XYZ]", true},    {"-", "[A-]", true},
        {"A[", "A[", true},        {"ABCABC", "*B*B*", true}, {"", "*", true},        {"", "?", false},
        {"A*", "A[*]", true},      {"AB", "A[*]", false},    {"SEND_1", "SEND_#", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(likePatternMatch(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern)), c.match)
            << c.text << " like " << c.pattern;
}

EnvironmentKeywordContext context()
{
    // Both folders end in a slash, so text that follows a keyword directly becomes a file name:
    // "/home/u/Scripts/" and "data/Log.txt" need no separator.
    EnvironmentKeywordContext ctx;
    ctx.productName = QStringLiteral("Travinel Studio");
    ctx.versionText = QStringLiteral("V1.2.3");
    ctx.scriptDirectory = QStringLiteral("/home/u/Scripts/");
    ctx.lastDialogDirectory = QStringLiteral("/home/u/Data/");
    ctx.portLines = [] { return QStringList{QStringLiteral("COM1"), QStringLiteral("COM33  (USB Serial)")}; };
    ctx.sendSequences = [] {
        return std::vector<EnvironmentKeywordContext::Sequence>{{QStringLiteral("Abort"), QStringLiteral("18"), 1},
                                                                {QStringLiteral("Ping"), QStringLiteral("01 02"), 1},
                                                                {QStringLiteral("abc"), QStringLiteral("03"), 1}};
    };
    // The third value of a sequence appears in the DEF output of receive sequences, as 1 for "Ack"
    // and 0 for "Nak". The send list leaves it out.
    ctx.receiveSequences = [] {
        return std::vector<EnvironmentKeywordContext::Sequence>{{QStringLiteral("Ack"), QStringLiteral("06"), 1},
                                                                {QStringLiteral("Nak"), QStringLiteral("15"), 0}};
    };
    return ctx;
}

TEST(EnvironmentKeywords, Table)
{
    const EnvironmentKeywordContext ctx = context();
    // A list keyword gives one CR LF after each item. DEF adds the definition, and a pattern after
    // the colon filters by name without case, so "A*" keeps both "Abort" and "abc". If a replacing
    // keyword comes first, the list is appended and its keyword stays in the text. "PATH" gives an
    // empty result, because plain variables are not looked up here.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"TRAVINEL_VERSION", "Travinel Studio V1.2.3"},
        {" travinel_version ", "Travinel Studio V1.2.3"},
        {"TRAVINEL_SCRIPTDIR", "/home/u/Scripts/"},
        // the rest keeps its case: it is a file name on Linux
        {"TRAVINEL_SCRIPTDIRdata/Log.txt", "/home/u/Scripts/data/Log.txt"},
        {"TRAVINEL_DIALOGDIR", "/home/u/Data/"},
        // the later of two replacing keywords wins
        {"TRAVINEL_SCRIPTDIR TRAVINEL_DIALOGDIR", "TRAVINEL_SCRIPTDIR /home/u/Data/"},
        {"TRAVINEL_PORTLIST", "COM1\r\nCOM33  (USB Serial)\r\n"},
        {"TRAVINEL_SENDSEQ", "Abort\r\nPing\r\nabc\r\n"},
        {"TRAVINEL_SENDSEQ DEF", "Abort\r\n18\r\nPing\r\n01 02\r\nabc\r\n03\r\n"},
        {"TRAVINEL_SENDSEQ DEF:A*", "Abort\r\n18\r\nabc\r\n03\r\n"},
        {"TRAVINEL_SENDSEQ DEF:P?NG", "Ping\r\n01 02\r\n"},
        {"TRAVINEL_SENDSEQ DEF:[!A]*", "Ping\r\n01 02\r\n"},
        {"TRAVINEL_RECEIVESEQ", "Ack\r\nNak\r\n"},
        {"TRAVINEL_RECEIVESEQ DEF", "Ack\r\n06\r\n1\r\nNak\r\n15\r\n0\r\n"},
        {"TRAVINEL_VERSION TRAVINEL_PORTLIST", "Travinel Studio V1.2.3 TRAVINEL_PORTLISTCOM1\r\nCOM33  (USB Serial)\r\n"},
        {"PATH", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandEnvironmentKeywords(QString::fromLatin1(c.text), ctx).toStdString(), c.result) << c.text;
}

} // namespace
