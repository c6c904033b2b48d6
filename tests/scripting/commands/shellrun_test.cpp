// TN.ShellRun on Linux: argument lists without a shell, the desktop opener for
// documents, waiting inside main-loop steps.
#include "scripting/commands/scriptshellrun.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The operation word counts as a wait when it starts with "wait" in any letter case, after leading
// spaces; "nowait" does not. What follows is read as a number of milliseconds and rounded, with
// halves going to the even neighbour: 100.6 gives 101, 0.5 gives 0, 1.5 gives 2. A negative number
// or text that is no number gives 0.
TEST(ShellOperation, Table)
{
    const struct {
        const char* text;
        bool wait;
        int timeoutMs;
    } cases[] = {
        {"open", false, 0},  {"", false, 0},      {"wait", true, 0},    {"WAIT", true, 0},
        {"wait 100", true, 100}, {"Wait100.6", true, 101}, {"wait-5", true, 0}, {"waitx", true, 0},
        {" wait 2.5e3", true, 2500}, {"wait 0.5", true, 0}, {"wait 1.5", true, 2}, {"nowait", false, 0},
    };
    for (const auto& c : cases) {
        const ShellOperation op = parseShellOperation(QString::fromLatin1(c.text));
        EXPECT_EQ(op.wait, c.wait) << c.text;
        EXPECT_EQ(op.timeoutMs, c.timeoutMs) << c.text;
    }
}

// Each test gets its own temporary folder, which goes away with the fixture, so output files of
// one test cannot be taken for those of another.
class ShellRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A program that writes its arguments, one per line, to `out`.
    QString argumentWriter(const QString& name, const QString& out)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // "$@" in quotes keeps an argument with spaces in one piece. The redirection stands on the
        // whole loop, so the file appears even without arguments. `out` sits between single quotes
        // and must not contain one itself.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(out).toUtf8());
        // The file has to be closed before it is run: Linux refuses to execute a file that is
        // still open for writing.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // Polls because the started program runs on its own; gives an empty list if the file has not
    // appeared within waitMs.
    static QStringList lines(const QString& path, int waitMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(path) && t.elapsed() < waitMs)
            QThread::msleep(5);
        // The shell creates the file before the loop writes to it, so its existence does not yet
        // mean its content is there.
        QThread::msleep(20);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts removes the one after the last newline, but would also hide an
        // empty argument.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

TEST_F(ShellRunTest, ProgramGetsTheParametersAsArgumentsWithoutAShell)
{
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    const QString program = argumentWriter(QStringLiteral("prog"), out);
    ProcessShellRunner runner;
    // A shell would expand $HOME and run the touch after the semicolon. Split without one, the
    // text gives four plain arguments, and the file x is not created.
    const long r = runner.start(QStringLiteral("open"), program,
                                QStringLiteral("a \"b c\" $HOME;touch ") + dir.filePath(QStringLiteral("x")),
                                dir.path());
    EXPECT_GT(r, 32);
    EXPECT_EQ(lines(out), (QStringList{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("$HOME;touch"),
                                       dir.filePath(QStringLiteral("x"))}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
}

TEST_F(ShellRunTest, DocumentsAndFoldersGoToTheOpener)
{
    const QString out = dir.filePath(QStringLiteral("opened.txt"));
    const QString opener = argumentWriter(QStringLiteral("opener"), out);
    const QString doc = dir.filePath(QStringLiteral("doc.txt"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ProcessShellRunner runner(opener);
    EXPECT_GT(runner.start(QString(), doc, QString(), QString()), 32);
    EXPECT_EQ(lines(out), QStringList{doc});
    // Without this, lines() would find the old file at once and return the previous result.
    QFile::remove(out);
    EXPECT_GT(runner.start(QStringLiteral("explore"), dir.path(), QString(), QString()), 32);
    EXPECT_EQ(lines(out), QStringList{dir.path()});
}

TEST_F(ShellRunTest, FailuresGiveTheWindowsCodes)
{
    ProcessShellRunner runner(QStringLiteral("/bin/true"));
    const QString doc = dir.filePath(QStringLiteral("doc.txt"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(runner.start(QStringLiteral("open"), dir.filePath(QStringLiteral("missing.txt")), QString(), QString()),
              ShellRunner::kFileNotFound);
    // Here the folder is missing as well, which gives a different code from a missing file in an
    // existing folder.
    EXPECT_EQ(runner.start(QStringLiteral("open"), dir.filePath(QStringLiteral("no/such.txt")), QString(), QString()),
              ShellRunner::kPathNotFound);
    EXPECT_EQ(runner.start(QStringLiteral("open"), doc, QString(), dir.filePath(QStringLiteral("nodir"))),
              ShellRunner::kPathNotFound);
    EXPECT_EQ(runner.start(QStringLiteral("print"), doc, QString(), QString()), ShellRunner::kNoAssociation);
    EXPECT_EQ(runner.startAndWait(QStringLiteral("no-such-program-anywhere"), QString(), QString(), 0, {}),
              ShellRunner::kFileNotFound);
}

TEST_F(ShellRunTest, WaitReturnsWhenTheProgramEnds)
{
    ProcessShellRunner runner;
    int steps = 0;
    // A time-out of 0 sets no limit, and a step that returns false lets the wait go on.
    EXPECT_EQ(runner.startAndWait(QStringLiteral("sh"), QStringLiteral("-c \"sleep 0.1\""), QString(), 0,
                                  [&](int) {
                                      ++steps;
                                      return false;
                                  }),
              ShellRunner::kEnded);
    EXPECT_GT(steps, 5); // the main loop went on while waiting
}

TEST_F(ShellRunTest, WaitEndsTheProgramAfterTheTimeOut)
{
    const QString marker = dir.filePath(QStringLiteral("late"));
    ProcessShellRunner runner;
    QElapsedTimer t;
    t.start();
    const long r = runner.startAndWait(QStringLiteral("sh"), QStringLiteral("-c \"sleep 1; touch ") + marker + "\"",
                                       QString(), 100, [](int) { return false; });
    const qint64 elapsed = t.elapsed();
    EXPECT_EQ(r, ShellRunner::kTimedOut);
    EXPECT_GE(elapsed, 100);
    EXPECT_LT(elapsed, 900);
    // The marker would appear about 1 s after the start. At least 100 ms have passed, so 1200 more
    // go beyond that moment, and a program left running would be noticed.
    QThread::msleep(1200);
    EXPECT_FALSE(QFile::exists(marker)); // it was ended
}

TEST_F(ShellRunTest, WaitHonoursAStop)
{
    ProcessShellRunner runner;
    int steps = 0;
    QElapsedTimer t;
    t.start();
    const long r = runner.startAndWait(QStringLiteral("sleep"), QStringLiteral("10"), QString(), 0,
                                       [&](int) { return ++steps == 3; });
    // A stop gives the same code as a time-out. With no limit set, it can only come from the third
    // step returning true, after which no further step is called.
    EXPECT_EQ(r, ShellRunner::kTimedOut);
    EXPECT_EQ(steps, 3);
    EXPECT_LT(t.elapsed(), 3000);
}

} // namespace
