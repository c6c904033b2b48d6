// The external editor's command lines: split into arguments before the placeholders
// go in, and the SendKeys notation of its keystroke lines.
#include "scripting/editorcommandline.h"
#include "scripting/sendkeys.h"

#include <gtest/gtest.h>

#include <ostream>

// Checks the two small languages of the editor's control lines: command lines with placeholders,
// and key strokes in SendKeys notation. A command is split first and its placeholders are replaced
// afterwards, argument by argument, so a file name with blanks or quotes cannot break an argument
// apart. Key strokes become a list of chords with repeat counts, or a refusal with an empty list
// and a reason. The printing function makes a failed comparison show a QString as readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

TEST(EditorCommandLine, SplitsIntoArguments)
{
    struct Case {
        const char* command;
        QStringList arguments;
    };
    // Inside double quotes a backslash takes effect before a quote or another backslash, and stays
    // as it is before n. Two single quotes in a row close and reopen the quoting, so 'it''s' gives
    // its. An empty pair of quotes still counts as an argument.
    const Case cases[] = {
        {"gedit --standalone +%LINE% \"%FILE%\"",
         {QStringLiteral("gedit"), QStringLiteral("--standalone"), QStringLiteral("+%LINE%"), QStringLiteral("%FILE%")}},
        {"  code\t--goto   \"%FILE%:%LINE%\"  ",
         {QStringLiteral("code"), QStringLiteral("--goto"), QStringLiteral("%FILE%:%LINE%")}},
        // Quotes join what they enclose to the rest of the word.
        {"SciTE \"-open:%FILE_ESC%\" -goto:%LINE%",
         {QStringLiteral("SciTE"), QStringLiteral("-open:%FILE_ESC%"), QStringLiteral("-goto:%LINE%")}},
        {"ed pre\"a b\"post", {QStringLiteral("ed"), QStringLiteral("prea bpost")}},
        {"ed 'it''s' 'a \"b\"'", {QStringLiteral("ed"), QStringLiteral("its"), QStringLiteral("a \"b\"")}},
        {"ed \"say \\\"hi\\\" \\\\ \\n\"", {QStringLiteral("ed"), QStringLiteral("say \"hi\" \\ \\n")}},
        {"ed \"\" x", {QStringLiteral("ed"), QString(), QStringLiteral("x")}},
        // A quote left open runs to the end.
        {"ed \"a b", {QStringLiteral("ed"), QStringLiteral("a b")}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitCommandLine(QString::fromUtf8(c.command)), c.arguments) << c.command;
}

TEST(EditorCommandLine, PlaceholdersGoIntoTheArgumentsInOnePass)
{
    struct Case {
        const char* text;
        const char* file;
        int line;
        const char* result;
    };
    // %FILE_UNIX% turns backslashes into slashes, %FILE_ESC% doubles them. A second pass over the
    // result would replace the %LINE% inside the file name by 9, which the sixth row rules out.
    const Case cases[] = {
        {"+%LINE%", "/tmp/a.vbs", 12, "+12"},
        {"%FILE%:%LINE%", "/tmp/my \"best\" script.vbs", 3, "/tmp/my \"best\" script.vbs:3"},
        {"%FILE_UNIX%", "C:\\Temp\\a.vbs", 0, "C:/Temp/a.vbs"},
        {"-open:%FILE_ESC%", "C:\\Temp\\a.vbs", 0, "-open:C:\\\\Temp\\\\a.vbs"},
        // Case matters; a placeholder in lower case stays.
        {"%file% %Line% %LINE%", "/x", 5, "%file% %Line% 5"},
        // A file name that holds a placeholder's name is put in as it is.
        {"%FILE% %LINE%", "/tmp/a%LINE%b.vbs", 9, "/tmp/a%LINE%b.vbs 9"},
        {"100%", "/x", 1, "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(substitutePlaceholders(QString::fromUtf8(c.text), {QString::fromUtf8(c.file), c.line}),
                  QString::fromUtf8(c.result))
            << c.text;
}

TEST(SendKeys, NotationBecomesXdotoolKeys)
{
    // Builds an expected chord that is pressed once unless a count is given.
    auto k = [](const char* chord, int repeat = 1) { return KeyChord{QString::fromLatin1(chord), repeat}; };
    struct Case {
        const char* keys;
        QList<KeyChord> chords;
    };
    // Modifiers come out in a fixed order, so "+^" gives shift+ctrl, and a modifier before a group
    // applies to each key in it: %(fx) is alt+f and alt+x. A count of 0 gives no chord at all. A
    // character without a key name here, such as U+00E4, is written by its code point.
    const Case cases[] = {
        {"^s", {k("ctrl+s")}},
        {"+^{HOME}{DOWN 12}+{UP}", {k("shift+ctrl+Home"), k("Down", 12), k("shift+Up")}},
        {"^i42~", {k("ctrl+i"), k("4"), k("2"), k("Return")}},
        {"%(fx)", {k("alt+f"), k("alt+x")}},
        {"+(ab)c", {k("shift+a"), k("shift+b"), k("c")}},
        {"{+}{^}{%}{~}{(}{)}{{}{}}", {k("plus"), k("asciicircum"), k("percent"), k("asciitilde"), k("parenleft"),
                                        k("parenright"), k("braceleft"), k("braceright")}},
        {"{enter}{Esc}{bs}{PGDN}{F12}{a 3}", {k("Return"), k("Escape"), k("BackSpace"), k("Next"), k("F12"), k("a", 3)}},
        {"{DOWN 0}x", {k("x")}},
        {"a b.", {k("a"), k("space"), k("b"), k("period")}},
        {"\xc3\xa4", {k("U00E4")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QList<KeyChord> chords;
        EXPECT_TRUE(parseSendKeys(QString::fromUtf8(c.keys), chords)) << c.keys;
        EXPECT_EQ(chords, c.chords) << c.keys;
    }
}

TEST(SendKeys, BrokenNotationIsRefused)
{
    for (const char* keys : {"{HOME", "{NOSUCHKEY}", "{DOWN -1}", "{DOWN x}", "(ab", "a)", "}", "{"}) {
        // The list starts filled, so the check below proves that a refusal empties it and leaves
        // no keys of an earlier call to be sent.
        QList<KeyChord> chords{KeyChord{QStringLiteral("left over"), 1}};
        QString problem;
        EXPECT_FALSE(parseSendKeys(QString::fromLatin1(keys), chords, &problem)) << keys;
        EXPECT_TRUE(chords.isEmpty()) << keys;
        EXPECT_EQ(problem, QStringLiteral("The keys do not follow the SendKeys notation.")) << keys;
    }
}

TEST(SendKeys, GroupsNestAtMostThirtyTwoDeep)
{
    // Repeats the opening "+(" and closes it as often: depth 2 around a gives +(+(a)).
    auto nested = [](int depth, const QString& inner) {
        return QStringLiteral("+(").repeated(depth) + inner + QString(depth, QLatin1Char(')'));
    };
    QList<KeyChord> chords;
    ASSERT_TRUE(parseSendKeys(nested(kMaxSendKeysGroupDepth, QStringLiteral("a")), chords));
    // Shift is pressed once however many groups ask for it.
    EXPECT_EQ(chords, QList<KeyChord>({KeyChord{QStringLiteral("shift+a"), 1}}));
    // Side by side they are no deeper.
    ASSERT_TRUE(parseSendKeys(nested(20, QStringLiteral("a")) + nested(20, QStringLiteral("b")), chords));
    EXPECT_EQ(chords.size(), 2);
    // One level above the limit tests the boundary. The huge depths would exhaust the call stack
    // of a parser that went one call deeper per group without stopping at the limit.
    for (const int depth : {kMaxSendKeysGroupDepth + 1, 15000, 1000000}) {
        QString problem;
        EXPECT_FALSE(parseSendKeys(nested(depth, QStringLiteral("a")), chords, &problem)) << depth;
        EXPECT_TRUE(chords.isEmpty()) << depth;
        EXPECT_EQ(problem, QStringLiteral("The keys nest groups in parentheses more than 32 deep.")) << depth;
    }
}

} // namespace
