// The text-file writer: new files and appends, the preparation of an RTF file for
// appending, the delayed flush, and its failures.
#include "output/outputfile.h"
#include "outputtestutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

class OutputFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Pumps events until done or ms passed.
    static bool waitFor(int ms, const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        // The condition is checked before the first pump, so one that already holds costs no time.
        // The writer's flush timer can fire only while events are processed, which a plain sleep
        // would not do.
        while (!done() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    QTemporaryDir dir;
};

TEST_F(OutputFileTest, NewFileEmptiesAndAppendKeeps)
{
    const QString file = path(QStringLiteral("a.txt"));
    ASSERT_TRUE(writeFile(file, "old content\r\n"));
    {
        ClOutputFile out;
        out.OpenFile(file, 3);
        out.WriteInFile(QStringLiteral("first"), false);
        out.NextLine(false);
        out.CloseFile(false);
    }
    EXPECT_EQ(fileBytes(file), QByteArray("first\r\n"));
    for (int mode : {0, 4}) {
        ClOutputFile out;
        out.OpenFile(file, mode);
        out.WriteInFile(QStringLiteral("more"), false);
        out.CloseFile(false);
    }
    EXPECT_EQ(fileBytes(file), QByteArray("first\r\nmoremore"));

    // Appending to a missing plain file creates it.
    ClOutputFile out;
    out.OpenFile(path(QStringLiteral("new.txt")), 4);
    out.WriteInFile(QStringLiteral("x"), false);
    out.CloseFile(false);
    EXPECT_EQ(fileBytes(path(QStringLiteral("new.txt"))), QByteArray("x"));
}

TEST_F(OutputFileTest, TextIsWrittenAsWindows1252)
{
    const QString file = path(QStringLiteral("ansi.txt"));
    ClOutputFile out;
    out.OpenFile(file, 3);
    // The euro sign becomes 0x80 and the e acute 0xE9, one byte each; the Chinese character has no
    // place in Windows-1252 and turns into a question mark, while 0x7F passes unchanged.
    out.WriteInFile(QStringLiteral("\u20ac\u00e9\u4e2d\x7f"), false);
    out.CloseFile(false);
    EXPECT_EQ(fileBytes(file), QByteArray("\x80\xe9?\x7f"));
}

// Appending to an RTF file: its closing line goes, so appended text continues the
// document.
struct RtfCase {
    const char* name;
    QByteArray before;
    QByteArray after;
    bool hasRtfHeader;
};

TEST_F(OutputFileTest, AppendingPreparesAnRtfFile)
{
    // The closing brace goes together with whatever follows it, and bare line feeds come back as
    // CR LF. Text in front of the brace on the same line stays and gets no line end: "last}"
    // leaves "last". The prolog decides only about hasRtfHeader: "plain" loses its brace line
    // although the flag is false.
    const RtfCase cases[] = {
        {"closing line", "{\\rtf1\\ansi x\\par\r\nsecond\\line\r\n}", "{\\rtf1\\ansi x\\par\r\nsecond\\line\r\n", true},
        {"lines after the closing one", "{\\rtf1 a\r\n}\r\ntrailing\r\n", "{\\rtf1 a\r\n", true},
        {"line feeds only", "{\\rtf1 a\nb\n}\n", "{\\rtf1 a\r\nb\r\n", true},
        {"brace behind text", "{\\rtf1 a\\line\r\nlast}", "{\\rtf1 a\\line\r\nlast", true},
        {"no prolog", "plain\r\n}\r\n", "plain\r\n", false},
        {"no brace at all", "just text", "just text", false},
    };
    for (const RtfCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("log.rtf"));
        ASSERT_TRUE(writeFile(file, c.before));
        ClOutputFile out;
        out.OpenFile(file, 4);
        EXPECT_EQ(out.hasRtfHeader(), c.hasRtfHeader);
        out.CloseFile(false);
        EXPECT_EQ(fileBytes(file), c.after);
    }
}

TEST_F(OutputFileTest, RtfPreparationFollowsTheTrimmedExtension)
{
    const QByteArray rtf = "{\\rtf1 a\r\n}\r\n";
    // Upper case and a trailing blank still name an RTF file.
    const QString upper = path(QStringLiteral("LOG.RTF "));
    ASSERT_TRUE(writeFile(upper, rtf));
    ClOutputFile out;
    out.OpenFile(upper, 4);
    EXPECT_TRUE(out.hasRtfHeader());
    out.CloseFile(false);
    // Read back under the name with the blank: trimming serves the extension test, while the file
    // opened is the one named exactly.
    EXPECT_EQ(fileBytes(upper), QByteArray("{\\rtf1 a\r\n"));

    // A further extension behind ".rtf" is no RTF file.
    const QString other = path(QStringLiteral("log.rtf.txt"));
    ASSERT_TRUE(writeFile(other, rtf));
    out.OpenFile(other, 4);
    EXPECT_FALSE(out.hasRtfHeader());
    out.CloseFile(false);
    EXPECT_EQ(fileBytes(other), rtf);

    // A missing RTF file starts empty.
    const QString missing = path(QStringLiteral("missing.rtf"));
    out.OpenFile(missing, 4);
    EXPECT_FALSE(out.hasRtfHeader());
    out.CloseFile(false);
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_EQ(fileBytes(missing), QByteArray());

    // A new file is never prepared, and hasRtfHeader starts over.
    ASSERT_TRUE(writeFile(missing, rtf));
    // This append finds the prolog and sets hasRtfHeader; without it the false expected after mode
    // 7 would prove no reset.
    out.OpenFile(missing, 4);
    out.CloseFile(false);
    out.OpenFile(missing, 7);
    EXPECT_FALSE(out.hasRtfHeader());
    out.CloseFile(false);
}

TEST_F(OutputFileTest, ClosedWriterWritesNothingAndCloseFails)
{
    ClOutputFile out;
    // The last argument chooses whether errors are ignored. Writes without an open file are
    // dropped in silence even with false, but closing is an error unless ignored.
    EXPECT_NO_THROW(out.WriteInFile(QStringLiteral("x"), false));
    EXPECT_NO_THROW(out.NextLine(false));
    EXPECT_THROW(out.CloseFile(false), OutputFileError);
    EXPECT_NO_THROW(out.CloseFile(true));
}

TEST_F(OutputFileTest, OpenFailuresAreRaisedAndLeaveTheWriterClosed)
{
    ClOutputFile out;
    try {
        // Mode 7 asks for the delayed flush, so the check of delayedFlushOn below shows that a
        // failed opening does not leave it switched on.
        out.OpenFile(path(QStringLiteral("no/such/folder/x.txt")), 7);
        FAIL() << "no error";
    } catch (const OutputFileError& e) {
        EXPECT_EQ(e.number(), ENOENT);
        EXPECT_EQ(e.description(), QStringLiteral("Path not found"));
        EXPECT_FALSE(e.badFileName());
    }
    EXPECT_FALSE(out.isOpen());
    EXPECT_FALSE(out.delayedFlushOn());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    try {
        out.OpenFile(path(QStringLiteral("folder.txt")), 3);
        FAIL() << "no error";
    } catch (const OutputFileError& e) {
        EXPECT_TRUE(e.badFileName());
    }
    EXPECT_THROW(out.OpenFile(QString(), 3), OutputFileError);
}

TEST_F(OutputFileTest, WriteFailureIsRaisedUnlessIgnored)
{
    const QString full = path(QStringLiteral("full.txt"));
    // /dev/full on Linux can be opened but answers writes with ENOSPC, which gives a full disk
    // without filling one.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full));
    // A whole buffer of text has to reach the device during WriteInFile itself; a shorter text
    // would wait in the buffer and its error would come up later, as in
    // AFailedFlushIsReportedByTheNextWrite.
    const QString big(ClOutputFile::kBufferSize, QLatin1Char('x'));
    ClOutputFile out;
    out.OpenFile(full, 7);
    try {
        out.WriteInFile(big, false);
        FAIL() << "no error";
    } catch (const OutputFileError& e) {
        EXPECT_EQ(e.number(), ENOSPC);
        EXPECT_EQ(e.description(), QStringLiteral("Disk full"));
    }
    // The file stays failed: every further write fails, also a small one.
    EXPECT_THROW(out.WriteInFile(QStringLiteral("y"), false), OutputFileError);
    EXPECT_NO_THROW(out.WriteInFile(QStringLiteral("y"), true));
    // A close that raises its error leaves the writer open; the second close, which ignores
    // errors, ends it.
    EXPECT_THROW(out.CloseFile(false), OutputFileError);
    EXPECT_TRUE(out.isOpen());
    EXPECT_NO_THROW(out.CloseFile(true));
    EXPECT_FALSE(out.isOpen());
}

// The delayed flush on a clock the test sets and a short timer.
class DelayedFlushTest : public OutputFileTest {
protected:
    static constexpr int kIntervalMs = 150;
    void open(int mode)
    {
        // Clock and interval are set before the opening, so the writer uses the test's clock from
        // the start. The lambda reads the member on each call, so a later change of clock is seen
        // at once.
        out.setClock([this] { return clock; });
        out.setFlushInterval(kIntervalMs);
        out.OpenFile(file, mode);
    }
    QByteArray onDisk() const { return fileBytes(file); }

    QString file = path(QStringLiteral("log.txt"));
    double clock = 1000.0;
    // Declared last and so destroyed first, while the clock its lambda reads still exists.
    ClOutputFile out;
};

TEST_F(DelayedFlushTest, WritesInTheFirstSecondDoNotArm)
{
    open(7);
    out.WriteInFile(QStringLiteral("header"), false);
    out.NextLine(false);
    // 0.9 seconds after the opening is still below the one second from which a write arms the
    // timer, so the text waits in the buffer until CloseFile.
    clock += 0.9;
    out.WriteInFile(QStringLiteral("x"), false);
    EXPECT_FALSE(out.flushArmed());
    EXPECT_FALSE(waitFor(3 * kIntervalMs, [&] { return !onDisk().isEmpty(); }));
    out.CloseFile(false);
    EXPECT_EQ(onDisk(), QByteArray("header\r\nx"));
}

TEST_F(DelayedFlushTest, APauseFlushesOnceAndTheFileStaysOpen)
{
    open(7);
    out.WriteInFile(QStringLiteral("a"), false);
    clock += 1.5;
    out.WriteInFile(QStringLiteral("b"), false);
    ASSERT_TRUE(out.flushArmed());
    // Within the second after the arming the timer is left alone.
    QElapsedTimer elapsed;
    elapsed.start();
    // About 60 of the 150 ms pass here, leaving some 90. Had the write of "c" restarted the timer,
    // close to 150 would remain and the limit of 120 below would be missed.
    while (elapsed.elapsed() < 60)
        QCoreApplication::processEvents();
    clock += 0.5;
    out.WriteInFile(QStringLiteral("c"), false);
    ASSERT_TRUE(out.flushArmed());
    EXPECT_LT(out.flushRemainingMs(), kIntervalMs - 30);
    EXPECT_TRUE(waitFor(10 * kIntervalMs, [&] { return onDisk() == "abc"; }));
    EXPECT_GE(elapsed.elapsed(), kIntervalMs - 20); // the flush comes one interval after the arming
    EXPECT_FALSE(out.flushArmed());
    EXPECT_TRUE(out.delayedFlushOn());
    // Writing goes on into the reopened file.
    out.WriteInFile(QStringLiteral("d"), false);
    out.CloseFile(false);
    // Mode 7 emptied the file at the first opening; "abcd" shows that the reopening after the
    // flush keeps what is there.
    EXPECT_EQ(onDisk(), QByteArray("abcd"));
}

TEST_F(DelayedFlushTest, AStepOverMidnightArms)
{
    clock = 86399.8;
    open(7);
    // The clock counts seconds within a day, so the difference is 0.3 - 86399.8 = -86399.5. A
    // negative step arms the timer, although only half a second has really passed.
    clock = 0.3;
    out.WriteInFile(QStringLiteral("x"), false);
    EXPECT_TRUE(out.flushArmed());
}

TEST_F(DelayedFlushTest, NoDelayedFlushWithoutBitFour)
{
    open(3);
    out.WriteInFile(QStringLiteral("a"), false);
    clock += 5;
    out.WriteInFile(QStringLiteral("b"), false);
    EXPECT_FALSE(out.flushArmed());
    EXPECT_FALSE(waitFor(3 * kIntervalMs, [&] { return !onDisk().isEmpty(); }));
    out.CloseFile(false);
    EXPECT_EQ(onDisk(), QByteArray("ab"));
}

TEST_F(DelayedFlushTest, AFailedFlushIsReportedByTheNextWrite)
{
    file = path(QStringLiteral("full.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), file));
    open(7);
    clock += 2;
    // "lost" fits into the buffer, so this write succeeds; the error arises in the timer's flush,
    // where no caller can receive it. It switches the delayed flush off and is raised by the next
    // write.
    out.WriteInFile(QStringLiteral("lost"), false);
    ASSERT_TRUE(out.flushArmed());
    EXPECT_TRUE(waitFor(10 * kIntervalMs, [&] { return !out.delayedFlushOn(); }));
    EXPECT_THROW(out.WriteInFile(QStringLiteral("next"), false), OutputFileError);
    out.CloseFile(true);
}

} // namespace
