/*
 * Checks the three steps that turn a command line into work: splitCommandLine cuts the text into
 * arguments, classifyCommandLineArg gives an argument its kind, and completeCommandLinePath puts
 * the current folder before a bare name. The tests call each function on its own, mostly through
 * tables of input and expected result.
 */
#include "model/commandline.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SplitsAtBlanksAndTabsAndGroupsQuotes)
{
    struct Case {
        QString text;
        QStringList expected;
    };
    // Quotes group text but do not end an argument, so a"b c"d becomes the single argument ab cd.
    // A quoted nothing counts as an empty argument when it stands alone, yet adds nothing after x.
    const QList<Case> cases{
        {"a", {"a"}},
        {"  a \t b  ", {"a", "b"}},
        {"-i -r demo.pts", {"-i", "-r", "demo.pts"}},
        {"\"my project.ptp\" -m", {"my project.ptp", "-m"}},
        {"a \"\" b", {"a", "", "b"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"tab\tinside\"", {"tab\tinside"}},
        {"x\"\"", {"x"}},
        {"a  ", {"a"}},
        {"\"\"", {""}},
        {"a \"\"", {"a", ""}},
        {" \t ", {}},
    };
    for (const Case& c : cases) {
        QStringList arguments;
        // ASSERT ends the test here, since comparing the list makes no sense once the split has
        // failed.
        ASSERT_TRUE(splitCommandLine(c.text, arguments)) << c.text.toStdString();
        EXPECT_EQ(arguments, c.expected) << c.text.toStdString();
    }
}

TEST(CommandLine, EmptyTextGivesNoList)
{
    // The filled list shows that a failed call leaves the caller's arguments alone. Text of blanks
    // only is different: it succeeds with an empty list.
    QStringList arguments{"untouched"};
    EXPECT_FALSE(splitCommandLine(QString(), arguments));
    EXPECT_EQ(arguments, QStringList{"untouched"});
}

TEST(CommandLine, ClassifiesEveryKindWhateverTheCase)
{
    struct Case {
        QString argument;
        CommandLineArgKind kind;
    };
    const QList<Case> cases{
        {"demo.ptp", CMDARG_PROJECT},
        {"/home/u/Demo.PTP", CMDARG_PROJECT},
        {"  x.ptp  ", CMDARG_PROJECT},
        {"notes.ptn", CMDARG_DOCUMENTATION},
        {"run_auto.Pts", CMDARG_SCRIPT},
        {"-m", CMDARG_MINIMIZED},
        {"-M", CMDARG_MINIMIZED},
        {"-r", CMDARG_RUN},
        {" -R ", CMDARG_RUN},
        {"-i", CMDARG_INVISIBLE},
        {"-I", CMDARG_INVISIBLE},
        {"-x", CMDARG_UNSUPPORTED},
        {"-ri", CMDARG_UNSUPPORTED},
        {"file.ptpx", CMDARG_UNSUPPORTED},
        {"file.txt", CMDARG_UNSUPPORTED},
        {"", CMDARG_UNSUPPORTED},
        // Only the last four characters count: the bare extension is a project.
        {".ptp", CMDARG_PROJECT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyCommandLineArg(c.argument), c.kind) << c.argument.toStdString();
}

TEST(CommandLine, BareNamesAreTakenFromTheCurrentFolder)
{
    const QString current = QDir::currentPath() + QLatin1Char('/');
    EXPECT_EQ(completeCommandLinePath(QStringLiteral("demo.ptp")), current + QStringLiteral("demo.ptp"));
    EXPECT_EQ(completeCommandLinePath(QStringLiteral("/tmp/demo.ptp")), QStringLiteral("/tmp/demo.ptp"));
    EXPECT_EQ(completeCommandLinePath(QStringLiteral("sub/demo.ptp")), QStringLiteral("sub/demo.ptp"));
    // A backslash counts as a folder separator too, so this name is not completed.
    EXPECT_EQ(completeCommandLinePath(QStringLiteral("sub\\demo.ptp")), QStringLiteral("sub\\demo.ptp"));
}

} // namespace
