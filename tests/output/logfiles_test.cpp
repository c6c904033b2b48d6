// The communication log files: whole files of a small run in every format and
// representation against files written by hand, append runs, the script's start,
// the user's start with its overwrite question, and the failures that stop logging.
#include "output/commlogfiles.h"
#include "outputtestutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// The program around the log files: a fixed time stamp, recorded messages, and the
// dialog and question answered by the test.
class TestLogHost : public LogFileHost {
public:
    void refreshMainScreenStatus() override { ++refreshes; }
    bool quitRequested() const override { return quit; }
    QString currentTimeStampText() override { return QStringLiteral("12:00:00.000 "); }
    void showLogError(const QString& text) override { errors << text; }
    // Hands out the prepared answers in order. An empty queue counts as Cancel, which also ends
    // the loop in which a refused overwrite opens the dialog again.
    bool showStartLoggingDialog() override
    {
        ++dialogs;
        if (dialogAnswers.empty())
            return false;
        // The callback is copied before the pop, because pop_front destroys the front element and
        // a reference to it would dangle when it is called below.
        const std::function<bool()> answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        return answer();
    }
    // Records the question and takes the next prepared answer. Both front() and pop_front() are
    // undefined on an empty deque, so each is guarded, and with no answer left the reply is No.
    bool confirmOverwrite(const QString& question) override
    {
        questions << question;
        const bool yes = !overwriteAnswers.empty() && overwriteAnswers.front();
        if (!overwriteAnswers.empty())
            overwriteAnswers.pop_front();
        return yes;
    }

    int refreshes = 0;
    bool quit = false;
    QStringList errors;
    int dialogs = 0;
    // Callbacks rather than plain results, because an accepted dialog has to change the options
    // before it returns true.
    std::deque<std::function<bool()>> dialogAnswers;
    QStringList questions;
    std::deque<bool> overwriteAnswers;
};

// The position is the representation number used throughout the tests: 0 asc, 1 hex, 2 dec, 3 bin.
// The extensions below follow the format number in the same way: 0 text, 1 HTML, 2 RTF.
const char* const kSuffix[] = {"asc", "hex", "dec", "bin"};
const char* const kExtension[] = {"txt", "htm", "rtf"};

class LogFilesTest : public ::testing::Test {
protected:
    // The log object gets the options, the tweaks and the host's address. Members are constructed
    // in the order of their declaration, not of this list, so log has to stay the last member; it
    // is then also the first to be destroyed.
    LogFilesTest() : options(styledOptions()), log(options, tweaks, &host) {}

    QString base() const { return dir.filePath(QStringLiteral("run")); }
    // Puts the name together without getLogFileName, so a wrong name in the class shows up as a
    // missing file. For example, fileOf(1, 2) gives run_hex.rtf in the temporary folder.
    QString fileOf(int representation, int format) const
    {
        return base() + QLatin1Char('_') + QLatin1String(kSuffix[representation]) + QLatin1Char('.') +
               QLatin1String(kExtension[format]);
    }
    static QByteArray expected(int representation, int format)
    {
        // TRAVINEL_TEST_DATA has to expand to a string literal, since it is joined with "/run_" at
        // compile time.
        return fileBytes(QStringLiteral(TRAVINEL_TEST_DATA "/run_") + QLatin1String(kSuffix[representation]) +
                         QLatin1Char('.') + QLatin1String(kExtension[format]));
    }
    // The pieces the engine hands over for a short exchange: headers, data of both
    // sides, a comment and a line break.
    void traffic()
    {
        // The same five bytes in the four notations, indexed by representation: 0x41 is "A", 41,
        // 065 and 01000001. The bytes <, & and > need escaping in HTML, and 0x1A is a control
        // character.
        static const char* const tx[] = {"A<&>\x1a", "41 3C 26 3E 1A ", "065 060 038 062 026 ",
                                         "01000001 00111100 00100110 00111110 00011010 "};
        // Two bytes for the other side: O is 4F, 079 and 01001111, K is 4B, 075 and 01001011.
        static const char* const rx[] = {"OK", "4F 4B ", "079 075 ", "01001111 01001011 "};
        for (int r = 0; r < 4; ++r) {
            // The second argument is the style: 0 for headers, comments and line breaks, 1 for
            // sent data, 2 for received data. It selects the colour and the font attributes in
            // HTML and RTF.
            log.writeToLogFile(r, 0, QStringLiteral("\r\n12:00:01.000 [TX] - "));
            log.writeToLogFile(r, 1, QLatin1String(tx[r]));
            log.writeToLogFile(r, 0, QStringLiteral("\r\n12:00:01.500 [RX] - "));
            log.writeToLogFile(r, 2, QLatin1String(rx[r]));
            // The comment holds the characters that are special in HTML (<, >, &, the quote) and
            // those special in RTF (the braces and the backslash), so one text exercises both
            // kinds of escaping.
            log.writeToLogFile(r, 0, QStringLiteral(" <Note> & \"x\" {y}\\z"));
            log.writeToLogFile(r, 0, QStringLiteral("\r\n"));
        }
    }
    bool startAll(int format, bool append = false, bool noHeaders = false)
    {
        // The letters b, d, h and a select all four representations; their order here is not the
        // order in which the files are opened. The argument after the format leaves the
        // communication window enabled.
        return log.startLoggingFromScript(base(), append, QStringLiteral("bdha"), format, false, noHeaders);
    }

    // A new fixture is built for each test, so each starts in an empty folder, which is deleted
    // with its contents at the end.
    QTemporaryDir dir;
    Tweaks tweaks;
    UserOptions options;
    TestLogHost host;
    CommLogFiles log;
};

TEST_F(LogFilesTest, EachFormatAndRepresentationGivesTheExpectedBytes)
{
    // One log object runs through the three formats. The files differ in their extension, so a
    // later run leaves the earlier files alone.
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(kExtension[format]);
        ASSERT_TRUE(startAll(format));
        EXPECT_EQ(log.loggingState(), LOGGING_ON);
        traffic();
        EXPECT_TRUE(log.stopLogging(false));
        EXPECT_EQ(log.loggingState(), LOGGING_OFF);
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(kSuffix[r]);
            // The files can be compared only after the stop, which adds the stop text and the
            // closing markup and writes out what is still buffered.
            EXPECT_EQ(fileBytes(fileOf(r, format)), expected(r, format));
        }
    }
    EXPECT_TRUE(host.errors.isEmpty());
    // Every change of the state is shown.
    EXPECT_EQ(host.refreshes, 6);
}

TEST_F(LogFilesTest, WithoutHeadersOnlyTheTrafficAndTheFrameRemain)
{
    for (int format = 0; format < 3; ++format) {
        ASSERT_TRUE(log.startLoggingFromScript(base(), false, QStringLiteral("A"), format, false, true));
        log.writeToLogFile(0, 1, QStringLiteral("ab"));
        ASSERT_TRUE(log.stopLogging(false));
    }
    // Even with headers off, the stop ends a text file with two line breaks.
    EXPECT_EQ(fileBytes(fileOf(0, 0)), QByteArray("ab\r\n\r\n"));
    const QByteArray html = fileBytes(fileOf(0, 1));
    // The HTML frame keeps its heading elements; without headers they are merely empty.
    EXPECT_TRUE(html.contains("<h3></h3>\r\n<p><span"));
    EXPECT_TRUE(html.endsWith("<b>ab</b></span></span></p>\r\n<h3></h3>\r\n</body>\r\n</html>\r\n\r\n"));
    const QByteArray rtf = fileBytes(fileOf(0, 2));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // Style 1 is bold in colour 2. The last brace closes the group opened by {\rtf1 and is written
    // at the stop.
    EXPECT_TRUE(rtf.endsWith("\\f0\\fs20 \\b\\cf2 ab\\b0 }"));
}

TEST_F(LogFilesTest, AppendingToRtfContinuesOneDocument)
{
    ASSERT_TRUE(startAll(2));
    traffic();
    ASSERT_TRUE(log.stopLogging(false));
    ASSERT_TRUE(startAll(2, true));
    // The flag tells that the existing file already begins with an RTF prolog. A second prolog
    // would start a new document inside the first.
    EXPECT_TRUE(log.getLogOutputFile(0)->hasRtfHeader());
    traffic();
    ASSERT_TRUE(log.stopLogging(false));
    for (int r = 0; r < 4; ++r) {
        // The expected result is built from the reference file twice: the first copy without its
        // last brace, the second without its prolog, so that one group encloses both runs.
        QByteArray first = expected(r, 2);
        first.chop(1); // the closing brace
        QByteArray second = expected(r, 2);
        // The start text is the first place that uses colour 4, so cutting there removes exactly
        // the prolog with its font and colour tables.
        second.remove(0, second.indexOf("\\cf4 "));
        EXPECT_EQ(fileBytes(fileOf(r, 2)), first + second);
    }

    // Without the stop block the brace follows the last text directly; an append still
    // takes it off.
    ASSERT_TRUE(log.startLoggingFromScript(base(), false, QStringLiteral("A"), 2, false, true));
    // This run began without append and thus replaced the long file from above.
    log.writeToLogFile(0, 1, QStringLiteral("one"));
    ASSERT_TRUE(log.stopLogging(false));
    ASSERT_TRUE(log.startLoggingFromScript(base(), true, QStringLiteral("A"), 2, false, true));
    log.writeToLogFile(0, 1, QStringLiteral("two"));
    ASSERT_TRUE(log.stopLogging(false));
    const QByteArray rtf = fileBytes(fileOf(0, 2));
    EXPECT_EQ(rtf.count("{\\rtf1"), 1);
    // The blank after \b0 only ends the control word, so a reader shows "onetwo" without a gap.
    // The brace between the two runs is gone.
    EXPECT_TRUE(rtf.endsWith("\\b\\cf2 one\\b0 \\b\\cf2 two\\b0 }"));
}

TEST_F(LogFilesTest, AppendingToTextAndHtmlAddsAWholeBlock)
{
    for (int format : {0, 1}) {
        ASSERT_TRUE(startAll(format));
        traffic();
        ASSERT_TRUE(log.stopLogging(false));
        // Unlike RTF, nothing is cut from the old file here: an appended HTML log holds two
        // complete documents, one behind the other.
        ASSERT_TRUE(startAll(format, true));
        traffic();
        ASSERT_TRUE(log.stopLogging(false));
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(fileBytes(fileOf(r, format)), expected(r, format) + expected(r, format));
    }
}

TEST_F(LogFilesTest, ScriptStartTakesItsArgumentsAsTheLogOptions)
{
    ASSERT_TRUE(log.startLoggingFromScript(base(), false, QStringLiteral("hb"), 7, true, false));
    // The letters h and b set the entries 1 and 3 of the array, whatever their order in the
    // string.
    EXPECT_EQ(options.logFile.logRepresentationEnabled, (std::array<bool, 4>{false, true, false, true}));
    // A format above the range is limited to the highest one, so 7 becomes 2, which is RTF.
    EXPECT_EQ(options.logFile.logFormat, 2);
    EXPECT_TRUE(options.logFile.logDisablesCommWindow);
    EXPECT_TRUE(log.logDisablesCommWindow());
    EXPECT_EQ(options.paths.logBaseFilePath, base());
    EXPECT_TRUE(QFile::exists(fileOf(1, 2)));
    EXPECT_TRUE(QFile::exists(fileOf(3, 2)));
    EXPECT_FALSE(QFile::exists(fileOf(0, 2)));

    // A second start while logging runs changes nothing.
    EXPECT_TRUE(log.startLoggingFromScript(dir.filePath(QStringLiteral("other")), true, QStringLiteral("A"), 0,
                                           false, true));
    // The ignored start still returned true, because logging is on as the caller wanted. Its
    // format 0 and its other path were not stored.
    EXPECT_EQ(options.logFile.logFormat, 2);
    EXPECT_EQ(options.paths.logBaseFilePath, base());
    ASSERT_TRUE(log.stopLogging(false));

    // A negative format is plain text.
    ASSERT_TRUE(log.startLoggingFromScript(base(), false, QStringLiteral("xa"), -3, false, false));
    // The format -3 is limited to 0. The unknown letter x does not make the start fail, and the a
    // behind it still selects ASCII.
    EXPECT_EQ(options.logFile.logFormat, 0);
    EXPECT_TRUE(QFile::exists(fileOf(0, 0)));
    ASSERT_TRUE(log.stopLogging(false));

    // No representation: logging runs with no file; texts go nowhere.
    const int entries = int(QDir(dir.path()).entryList(QDir::Files).size());
    // The base name is a new one, so a file created by mistake would raise the count taken above;
    // an existing name would hide it.
    ASSERT_TRUE(log.startLoggingFromScript(base() + QStringLiteral("2"), false, QString(), 0, false, false));
    EXPECT_EQ(log.loggingState(), LOGGING_ON);
    log.writeToLogFile(0, 1, QStringLiteral("dropped"));
    EXPECT_TRUE(log.stopLogging(false));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), entries);
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST_F(LogFilesTest, TextsOutsideTheLoggedRepresentationsAreDropped)
{
    log.writeToLogFile(0, 1, QStringLiteral("before"));
    // The capital letter selects HEX just as the small one does.
    ASSERT_TRUE(log.startLoggingFromScript(base(), false, QStringLiteral("H"), 0, false, true));
    log.writeToLogFile(0, 1, QStringLiteral("ascii"));
    log.writeToLogFile(1, 1, QStringLiteral("41 "));
    // Numbers outside 0 to 3 are ignored without an error, so they must be checked before they
    // index anything.
    log.writeToLogFile(4, 1, QStringLiteral("none"));
    log.writeToLogFile(-1, 1, QStringLiteral("none"));
    ASSERT_TRUE(log.stopLogging(false));
    log.writeToLogFile(1, 1, QStringLiteral("after"));
    // Of the six texts written only "41 " arrives, followed by the two line breaks of the stop.
    EXPECT_EQ(fileBytes(fileOf(1, 0)), QByteArray("41 \r\n\r\n"));
    EXPECT_FALSE(QFile::exists(fileOf(0, 0)));
    // Stopping when nothing runs is no failure.
    EXPECT_TRUE(log.stopLogging(false));
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST_F(LogFilesTest, LogFilesFlushAfterAPause)
{
    ASSERT_TRUE(startAll(0));
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(log.getLogOutputFile(r)->delayedFlushOn());
    // Past the last representation the result is a null pointer, so a caller with an unchecked
    // number has to test it.
    EXPECT_EQ(log.getLogOutputFile(4), nullptr);
    ASSERT_TRUE(log.stopLogging(false));
    // The file object outlives the stop: it is closed, not deleted, and can still be asked for its
    // state.
    EXPECT_FALSE(log.getLogOutputFile(0)->isOpen());
}

TEST_F(LogFilesTest, AWriteFailureStopsLoggingWithoutFooters)
{
    // On Linux, /dev/full can be opened but fails each write with "no space left". The link puts
    // it in the place of the HEX file, so the start succeeds and the failure comes later.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), fileOf(1, 0)));
    ASSERT_TRUE(startAll(0));
    log.writeToLogFile(0, 1, QStringLiteral("kept"));
    // The start has already refreshed the screen once; the reset leaves just the refresh caused by
    // the failure.
    host.refreshes = 0;
    // A text as long as the whole buffer forces a real write at once. A short one would stay in
    // the buffer, and the full disk would be noticed only on closing, as in the next test.
    log.writeToLogFile(1, 1, QString(ClOutputFile::kBufferSize, QLatin1Char('0')));
    EXPECT_EQ(log.loggingState(), LOGGING_OFF);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(host.errors,
              QStringList{QStringLiteral("Error while writing to log file(s) - Disk full. Logging has been stopped.")});
    // The other files were closed as they were: no stop text.
    EXPECT_EQ(fileBytes(fileOf(0, 0)), QByteArray("Travinel Log File (ASCII) - Started 12:00:00.000 \r\nkept"));
    // After the failure logging is off, so this text is dropped and the following stop has nothing
    // to do. Neither may report the same failure again.
    log.writeToLogFile(0, 1, QStringLiteral("later"));
    EXPECT_TRUE(log.stopLogging(false));
    EXPECT_EQ(host.errors.size(), 1);
}

TEST_F(LogFilesTest, ACloseFailureIsReportedUnlessIgnored)
{
    // The short traffic fits into the buffer, so writing seems to succeed and the failure appears
    // when the close flushes the Decimal file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), fileOf(2, 0)));
    for (bool ignore : {false, true}) {
        host.errors.clear();
        ASSERT_TRUE(startAll(0));
        traffic();
        // The result equals the flag: a reported failure returns false, an ignored one returns
        // true and shows no message. In both cases logging ends and the files are closed, so the
        // second pass can start again.
        EXPECT_EQ(log.stopLogging(ignore), ignore);
        EXPECT_EQ(log.loggingState(), LOGGING_OFF);
        EXPECT_EQ(host.errors, ignore ? QStringList()
                                      : QStringList{QStringLiteral("Error while closing log file(s) - Disk full")});
        for (int r = 0; r < 4; ++r)
            EXPECT_FALSE(log.getLogOutputFile(r)->isOpen());
    }
    // While quitting the state changes without a refresh.
    host.quit = true;
    ASSERT_TRUE(startAll(0));
    host.refreshes = 0;
    log.stopLogging(true);
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(LogFilesTest, AnOpenFailureClosesEverythingAndLeavesTheCreatedFiles)
{
    // The order is ASCII, Decimal, HEX, Binary: the HEX file cannot be made.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("run_hex.txt")));
    EXPECT_FALSE(startAll(0));
    EXPECT_EQ(log.loggingState(), LOGGING_OFF);
    EXPECT_EQ(host.errors,
              QStringList{QStringLiteral("Failed to create log file(s) - illegal file path or not allowed to access")});
    // ASCII and Decimal come before the failing file, so they were already created and stay on
    // disk. Binary comes after it and is never attempted.
    EXPECT_TRUE(QFile::exists(fileOf(0, 0)));
    EXPECT_TRUE(QFile::exists(fileOf(2, 0)));
    EXPECT_FALSE(QFile::exists(fileOf(3, 0)));
    for (int r = 0; r < 4; ++r)
        EXPECT_FALSE(log.getLogOutputFile(r)->isOpen());

    host.errors.clear();
    // The missing folder is not created. It has its own message, different from that of a name
    // that cannot be opened.
    EXPECT_FALSE(log.startLoggingFromScript(dir.filePath(QStringLiteral("none/x")), false, QStringLiteral("A"), 0,
                                            false, false));
    EXPECT_EQ(host.errors, QStringList{QStringLiteral("Failed to create log file(s) - Path not found")});
}

TEST_F(LogFilesTest, TheUserStartAsksBeforeOverwriting)
{
    // The dialog stores what the user chose, as the real one does.
    const auto chooseBase = [this](bool append) {
        // Returns the answer for one dialog. The append flag is captured by value because the
        // callback runs after chooseBase has returned.
        return [this, append] {
            options.paths.logBaseFilePath = base();
            options.logFile.logAppendMode = append;
            // Only ASCII and Binary are selected; the last case below relies on HEX being left
            // out.
            options.logFile.logRepresentationEnabled = {true, false, false, true};
            options.logFile.logFormat = 0;
            return true;
        };
    };
    // No file yet: no question.
    host.dialogAnswers = {chooseBase(false)};
    log.startLoggingWithDialog();
    EXPECT_EQ(log.loggingState(), LOGGING_ON);
    EXPECT_TRUE(host.questions.isEmpty());
    // While logging runs the command does nothing.
    log.startLoggingWithDialog();
    EXPECT_EQ(host.dialogs, 1);
    ASSERT_TRUE(log.stopLogging(false));

    // The files exist: No opens the dialog again, and Cancel there starts nothing.
    host.dialogs = 0;
    // The first dialog is accepted, the overwrite is refused, and the second dialog is cancelled.
    // That makes two dialogs but one question, as Cancel returns before the files are looked at.
    host.dialogAnswers = {chooseBase(false), [] { return false; }};
    host.overwriteAnswers = {false};
    log.startLoggingWithDialog();
    EXPECT_EQ(host.dialogs, 2);
    EXPECT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].startsWith(QStringLiteral("There is already a file with the same name")));
    EXPECT_EQ(log.loggingState(), LOGGING_OFF);

    // Yes overwrites.
    host.dialogAnswers = {chooseBase(false)};
    host.overwriteAnswers = {true};
    log.startLoggingWithDialog();
    EXPECT_EQ(log.loggingState(), LOGGING_ON);
    ASSERT_TRUE(log.stopLogging(false));

    // In append mode nothing is asked.
    host.questions.clear();
    host.dialogAnswers = {chooseBase(true)};
    log.startLoggingWithDialog();
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_EQ(log.loggingState(), LOGGING_ON);
    ASSERT_TRUE(log.stopLogging(false));

    // Only selected files count.
    QFile::remove(fileOf(0, 0));
    QFile::remove(fileOf(3, 0));
    // A HEX file exists now, but the dialog selects ASCII and Binary, whose files were just
    // removed, so nothing would be overwritten.
    writeFile(fileOf(1, 0), "other");
    host.dialogAnswers = {chooseBase(false)};
    log.startLoggingWithDialog();
    EXPECT_TRUE(host.questions.isEmpty());
    ASSERT_TRUE(log.stopLogging(false));
}

TEST(LogFileNames, NamesAndBasePaths)
{
    // Blanks around the base path are removed before the suffix is added; otherwise the name would
    // be "log _asc.txt".
    EXPECT_EQ(CommLogFiles::getLogFileName(0, 0, QStringLiteral("  /tmp/log ")), QStringLiteral("/tmp/log_asc.txt"));
    EXPECT_EQ(CommLogFiles::getLogFileName(1, 1, QStringLiteral("b")), QStringLiteral("b_hex.htm"));
    EXPECT_EQ(CommLogFiles::getLogFileName(2, 2, QStringLiteral("b")), QStringLiteral("b_dec.rtf"));
    // This function does not limit the format as the script start does: 5 gives htm, while a
    // script start with 7 gives RTF.
    EXPECT_EQ(CommLogFiles::getLogFileName(3, 5, QStringLiteral("b")), QStringLiteral("b_bin.htm"));
    // An unknown representation adds no suffix, just the extension.
    EXPECT_EQ(CommLogFiles::getLogFileName(9, 0, QStringLiteral("b")), QStringLiteral("b.txt"));

    // The folder keeps its last separator, slash or backslash. A known extension is removed, and
    // then a suffix such as _hex, but only in small letters: run_ASC.txt gives run_ASC. Without a
    // known extension the name stays whole, as _asc and run.data show.
    struct Case {
        QString path, folder, base;
    } cases[] = {
        {QStringLiteral("/home/u/logs/run"), QStringLiteral("/home/u/logs/"), QStringLiteral("run")},
        {QStringLiteral("/home/u/logs/run_hex.htm"), QStringLiteral("/home/u/logs/"), QStringLiteral("run")},
        {QStringLiteral(" /home/u/run_bin.rtf "), QStringLiteral("/home/u/"), QStringLiteral("run")},
        {QStringLiteral("C:\\logs\\x_asc.txt"), QStringLiteral("C:\\logs\\"), QStringLiteral("x")},
        {QStringLiteral("/a/_asc"), QStringLiteral("/a/"), QStringLiteral("_asc")},
        {QStringLiteral("/a/run_ASC.txt"), QStringLiteral("/a/"), QStringLiteral("run_ASC")},
        {QStringLiteral("name"), QString(), QStringLiteral("name")},
        {QStringLiteral("/a/run.data"), QStringLiteral("/a/"), QStringLiteral("run.data")},
    };
    for (const Case& c : cases) {
        QString folder, base;
        CommLogFiles::splitLogFileBasePath(c.path, folder, base);
        EXPECT_EQ(folder, c.folder) << c.path.toStdString();
        EXPECT_EQ(base, c.base) << c.path.toStdString();
    }
}

} // namespace
