// The files of FileInput and FileOutput, on real files.
#include "scripting/commands/scriptfiles.h"

#include "core/ansi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>



namespace {

// One call of the error sink: the script method that failed and the text shown for it.
struct Error {
    QString method;
    QString message;
};

// Each test gets a new fixture and with it an empty folder, an empty error list and a chooser
// without answers, so no test sees the files or errors of another.
class ScriptFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The slash at the end is needed because the tests append file names directly.
        scriptDir = dir.path() + QStringLiteral("/scripts/");
        ASSERT_TRUE(QDir().mkpath(scriptDir));
        context.scriptDirectory = scriptDir;
        // Accepts Windows separators and places relative names below the script folder:
        // "sub\deep.log" becomes "sub/deep.log" in there. An absolute path is kept and just
        // cleaned.
        context.resolve = [this](const QString& name) {
            // replace() changes its string, so it works on a copy of the constant argument.
            const QString n = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
            return QDir::isAbsolutePath(n) ? QDir::cleanPath(n) : QDir::cleanPath(scriptDir + n);
        };
        context.chooser = &chooser;
    }

    ScriptFileBase::ErrorSink sink()
    {
        // The sink refers to the fixture, so the files of a test share one list and their errors
        // stand in the order of the calls.
        return [this](const QString& method, const QString& message) { errors.push_back({method, message}); };
    }

    QByteArray read(const QString& path)
    {
        QFile f(path);
        // The marker keeps a missing file apart from an empty one, which matters where a test
        // expects no bytes yet.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // A failing ASSERT leaves just this helper; the test goes on and fails later on the
        // missing content.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Removes the folder with all its files when the fixture is destroyed.
    QTemporaryDir dir;
    QString scriptDir;
    // Opens no window: it records each request and hands out the prepared answers. Without an
    // answer the dialog counts as cancelled.
    HeadlessFileChooser chooser;
    ScriptFileContext context;
    std::vector<Error> errors;
};

TEST_F(ScriptFilesTest, TextLinesEndAtCrLfLfOrCr)
{
    // Mixes the three kinds of line end. CR LF must count as one, so the pair of them after "four"
    // gives a single empty line, and "last" is delivered although no line end follows.
    write(scriptDir + "in.txt", "one\r\ntwo\nthree\rfour\r\n\r\nlast");
    ScriptInputFile in(context, sink());
    in.OpenFile(QStringLiteral("in.txt"), false);
    ASSERT_TRUE(in.IsOpen());
    QStringList lines;
    while (!in.EndOfFile())
        lines << in.GetLine();
    EXPECT_EQ(lines, (QStringList{"one", "two", "three", "four", "", "last"}));
    EXPECT_TRUE(errors.empty());
    // One read too many. The end itself is no error, but reading beyond it is.
    in.GetLine();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].method, QStringLiteral("GetLine"));
    EXPECT_EQ(errors[0].message, "Error while reading from file \"" + scriptDir + "in.txt\"");
}

TEST_F(ScriptFilesTest, GetByteReturnsTheBytesOfTheFileInBothModes)
{
    QByteArray all;
    // All 256 values, including 0, CR and LF, which a text mode could easily swallow or convert.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    write(scriptDir + "bytes.bin", all);
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "text");
        ScriptInputFile in(context, sink());
        in.OpenFile(scriptDir + "bytes.bin", raw);
        QByteArray back;
        while (!in.EndOfFile())
            back += char(in.GetByte());
        EXPECT_EQ(back, all);
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(ScriptFilesTest, ReadingPastTheEnd)
{
    write(scriptDir + "empty.bin", "");
    ScriptInputFile raw(context, sink());
    // In raw mode a read at the end returns 0 without an error, so a script has to ask EndOfFile
    // to tell this from a real zero byte.
    raw.OpenFile(QStringLiteral("empty.bin"), true);
    EXPECT_TRUE(raw.EndOfFile());
    EXPECT_EQ(raw.GetByte(), 0);
    EXPECT_TRUE(raw.EndOfFile());
    EXPECT_TRUE(errors.empty());

    ScriptInputFile text(context, sink());
    text.OpenFile(QStringLiteral("empty.bin"), false);
    // Text mode returns the same 0 but reports it.
    EXPECT_EQ(text.GetByte(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].method, QStringLiteral("GetByte"));
}

TEST_F(ScriptFilesTest, InputErrors)
{
    write(scriptDir + "a.txt", "x");
    ScriptInputFile in(context, sink());
    // Without a file the end counts as reached, so a script loop over a file that failed to open
    // stops at once.
    EXPECT_TRUE(in.EndOfFile());
    in.CloseFile(); // nothing open: nothing happens
    EXPECT_TRUE(errors.empty());
    in.GetByte();
    in.GetLine();
    in.OpenFile(QStringLiteral("missing.txt"), true);
    // Works although the call before it failed, because a failed open leaves the object closed.
    in.OpenFile(QStringLiteral("a.txt"), true);
    in.GetLine();
    // Refused because the raw file is still open. That file stays open, hence the CloseFile that
    // follows.
    in.OpenFile(QStringLiteral("a.txt"), false);
    in.CloseFile();
    in.OpenFile(QString(), false); // the dialog is cancelled
    // A folder exists but cannot be opened as a file, so it gives the same message as a missing
    // one.
    in.OpenFile(dir.path(), false);
    // One entry for each failing call above, in call order. A change to the calls has to be made
    // here as well.
    const std::vector<std::pair<QString, QString>> expected{
        {"GetByte", "No file open"},
        {"GetLine", "No file open"},
        {"OpenFile", "Failed to open file \"" + scriptDir + "missing.txt\""},
        {"GetLine", "Cannot be used for files opened with rawData = True (see OpenFile() documentation)"},
        {"OpenFile", "File already open (" + scriptDir + "a.txt)"},
        {"OpenFile", "User aborted"},
        {"OpenFile", "Failed to open file \"" + dir.path() + "\""},
    };
    // The loop indexes both lists, so unequal sizes must end the test first.
    ASSERT_EQ(errors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(errors[i].method, expected[i].first);
        EXPECT_EQ(errors[i].message, expected[i].second);
    }
    // Just the empty name asks the user. No folder has been chosen before, so the dialog starts in
    // the script folder.
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_EQ(chooser.requests[0].title, QStringLiteral("FileInput.OpenFile - Open File"));
    EXPECT_EQ(chooser.requests[0].directory, scriptDir);
    EXPECT_FALSE(chooser.requests[0].save);
}

TEST_F(ScriptFilesTest, FileExistsTestsThePathOpenFileOpens)
{
    write(scriptDir + "here.txt", "x");
    write(scriptDir + ".hidden", "x");
    ASSERT_TRUE(QDir().mkpath(scriptDir + "sub"));
    write(scriptDir + "sub/deep.log", "x");
    ScriptInputFile in(context, sink());
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"here.txt", true},  {"HERE.txt", false}, {"missing.txt", false}, {"sub", false},
        {"sub/deep.log", true}, {"sub\\deep.log", true}, {"*.txt", true},  {"h?re.txt", true},
        {"*.*", true},       {"sub/*.txt", false}, {".hidden", true},    {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(in.FileExists(QString::fromLatin1(c.name)), c.exists) << c.name;
    EXPECT_TRUE(in.FileExists(scriptDir + "here.txt"));
}

TEST_F(ScriptFilesTest, AllByteValuesRoundTripThroughText)
{
    ScriptOutputFile out(context, sink());
    // The second argument selects raw data and the third appending.
    out.CreateFile(QStringLiteral("text.txt"), false, false);
    QString line;
    // CR and LF are left out because they would end the line when it is read back. Zero is left to
    // the byte loop below.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            line += ansi::toChar(static_cast<unsigned char>(b));
    out.WriteLine(line, true);
    // WriteByte must not translate anything in text mode, so CR and LF go through here unchanged.
    for (int b = 0; b < 256; ++b)
        out.WriteByte(b);
    out.CloseFile();
    EXPECT_TRUE(errors.empty());

    ScriptInputFile in(context, sink());
    in.OpenFile(QStringLiteral("text.txt"), false);
    // GetLine must consume exactly the CR LF and no more, as the next byte read has to be the 0
    // behind it.
    EXPECT_EQ(in.GetLine(), line);
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(in.GetByte(), b);
    EXPECT_TRUE(in.EndOfFile());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptFilesTest, CreateFileTruncatesOrAppends)
{
    write(scriptDir + "t.txt", "old content that is longer");
    write(scriptDir + "r.bin", "old content that is longer");
    ScriptOutputFile text(context, sink());
    text.CreateFile(QStringLiteral("t.txt"), false, false);
    // With false no line end is written, so "a" and "b" share one line.
    text.WriteLine(QStringLiteral("a"), false);
    text.WriteLine(QStringLiteral("b"), true);
    text.CloseFile();
    EXPECT_EQ(read(scriptDir + "t.txt"), QByteArray("ab\r\n"));

    // The same object can create a file again once the last one is closed.
    text.CreateFile(QStringLiteral("t.txt"), false, true);
    text.WriteLine(QStringLiteral("c"), true);
    text.CloseFile();
    EXPECT_EQ(read(scriptDir + "t.txt"), QByteArray("ab\r\nc\r\n"));

    ScriptOutputFile raw(context, sink());
    raw.CreateFile(QStringLiteral("r.bin"), true, false);
    raw.WriteByte(0);
    raw.WriteByte(255);
    raw.CloseFile();
    // The length is given because the first byte is 0 and would otherwise end the literal.
    EXPECT_EQ(read(scriptDir + "r.bin"), QByteArray("\x00\xFF", 2));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptFilesTest, OutputErrors)
{
    ScriptOutputFile out(context, sink());
    out.WriteByte(1);
    // Refused before any file is opened, so the object is still free for the next call.
    out.CreateFile(QStringLiteral("r.bin"), true, true);
    EXPECT_FALSE(out.IsOpen());
    out.CreateFile(QStringLiteral("r.bin"), true, false);
    out.WriteLine(QStringLiteral("x"), true);
    // The open file is kept and the new one is refused.
    out.CreateFile(QStringLiteral("other.bin"), true, false);
    out.CloseFile();
    // Missing folders are not created.
    out.CreateFile(QStringLiteral("no/such/folder/x.txt"), false, false);
    out.CreateFile(QString(), false, false);
    const std::vector<std::pair<QString, QString>> expected{
        {"WriteByte", "No file open"},
        {"CreateFile", "For binary files you cannot use appendData = True"},
        {"WriteLine", "Cannot be used for files opened with rawData = True (see OpenFile() documentation)"},
        {"CreateFile", "File already open (" + scriptDir + "r.bin)"},
        {"CreateFile", "Failed to create file \"" + scriptDir + "no/such/folder/x.txt\""},
        {"CreateFile", "User aborted"},
    };
    ASSERT_EQ(errors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(errors[i].method, expected[i].first);
        EXPECT_EQ(errors[i].message, expected[i].second);
    }
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_EQ(chooser.requests[0].title, QStringLiteral("FileOutput.CreateFile - Save File As"));
    EXPECT_TRUE(chooser.requests[0].save);
}

TEST_F(ScriptFilesTest, TextReachesTheFileAfterTheDelayWhileItStaysOpen)
{
    ScriptOutputFile out(context, sink());
    // Short enough for a test, yet long enough for the waits below to fall clearly before and
    // after it.
    out.setFlushDelay(200);
    out.CreateFile(QStringLiteral("live.txt"), false, false);
    out.WriteLine(QStringLiteral("first"), true);
    EXPECT_EQ(read(scriptDir + "live.txt"), QByteArray());
    QTest::qWait(100);
    out.WriteLine(QStringLiteral("second"), true); // postpones the flush
    // Now 250 ms after the first line but just 150 after the second. Had the second line not
    // restarted the delay of 200, the file would already hold text.
    QTest::qWait(150);
    EXPECT_EQ(read(scriptDir + "live.txt"), QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(read(scriptDir + "live.txt"), QByteArray("first\r\nsecond\r\n"), 2000);
    EXPECT_TRUE(out.IsOpen());
    out.WriteLine(QStringLiteral("third"), true);
    // Closing writes the waiting text at once; the check below does not wait.
    out.CloseFile();
    EXPECT_EQ(read(scriptDir + "live.txt"), QByteArray("first\r\nsecond\r\nthird\r\n"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptFilesTest, AFailedFlushIsReportedByTheNextCall)
{
    // /dev/full takes the open and refuses every write (ENOSPC).
    context.resolve = [](const QString&) { return QStringLiteral("/dev/full"); };
    ScriptOutputFile out(context, sink());
    out.setFlushDelay(10);
    out.CreateFile(QStringLiteral("full"), false, false);
    ASSERT_TRUE(out.IsOpen());
    out.WriteLine(QStringLiteral("lost?"), true);
    // Waits until the delayed flush has run and failed. No script call is active at that moment,
    // so the error is kept and the list stays empty.
    QTRY_VERIFY_WITH_TIMEOUT(!out.flushPending(), 2000);
    EXPECT_TRUE(errors.empty());
    // The next call delivers the kept error under its own name, although an earlier line was the
    // one lost.
    out.WriteLine(QStringLiteral("more"), true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].method, QStringLiteral("WriteLine"));
    EXPECT_EQ(errors[0].message, QStringLiteral("Error while writing to the file \"/dev/full\""));

    // Written and closed at once: CloseFile reports it.
    ScriptOutputFile out2(context, sink());
    out2.CreateFile(QStringLiteral("full"), true, false);
    out2.WriteByte(7);
    // Nothing has been flushed before this, so closing is the last chance to report the loss.
    out2.CloseFile();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].method, QStringLiteral("CloseFile"));
    EXPECT_EQ(errors[1].message, QStringLiteral("Error while writing to the file \"/dev/full\""));
    // A failed write must still close the file, otherwise the script could not use the object
    // again.
    EXPECT_FALSE(out2.IsOpen());
}

TEST_F(ScriptFilesTest, DialogKeepsTheFolderForTheNextDialog)
{
    ScriptOutputFile out(context, sink());
    // Answers are used up in order: the first dialog picks a file and the second is cancelled.
    chooser.answers.push_back(dir.path() + QStringLiteral("/picked/name.txt"));
    chooser.answers.push_back(QString());
    // The proposal is split into the folder where the dialog starts and the file name it suggests,
    // after the backslash has been converted.
    EXPECT_EQ(out.Dialog(QStringLiteral("Save it"), QStringLiteral("sub\\proposal.txt"), ScriptFileBase::kAllFilesFilter),
              dir.path() + QStringLiteral("/picked/name.txt"));
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_EQ(chooser.requests[0].directory, scriptDir + QStringLiteral("sub/"));
    EXPECT_EQ(chooser.requests[0].fileName, QStringLiteral("proposal.txt"));
    EXPECT_EQ(chooser.requests[0].title, QStringLiteral("Save it"));
    // The folder is kept in the shared context and not in the file object, so the input file below
    // starts there too.
    EXPECT_EQ(context.lastDialogDirectory, dir.path() + QStringLiteral("/picked/"));

    ScriptInputFile in(context, sink());
    // A cancelled Dialog returns an empty string and reports no error, unlike OpenFile and
    // CreateFile with an empty name.
    EXPECT_EQ(in.Dialog(QStringLiteral("Open it"), QString(), ScriptFileBase::kAllFilesFilter), QString());
    EXPECT_EQ(chooser.requests[1].directory, dir.path() + QStringLiteral("/picked/"));
    EXPECT_FALSE(chooser.requests[1].save);
    EXPECT_TRUE(errors.empty());
}

} // namespace
