// TN.UploadFile and TN.PlaybackLogFile against a loopback peer.
#include "scriptrig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Runs small scripts in a ScriptRig and compares the bytes its peer received, or the last message
// shown, with what is expected. A test first writes its input file under the rig's folder, then
// runs the script, then reads rig.peer.received, rig.reports() or rig.lastMessage(). Table tests
// build a new rig for each row, so neither received bytes nor messages carry over from one row to
// the next. Success rows check the exit code first and print the rig's failure text with it.
const QString kCrLf = QStringLiteral("\r\n");

// Parent folders are made first, so a path such as sub/t.txt works in an empty rig folder. The
// file is closed when f goes out of scope, so the bytes are written before a script opens it. A
// failed ASSERT_TRUE leaves only this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The fixed seed gives the same bytes on every run. The first 256 bytes are then overwritten with
// 0 to 255 in order, so with a size of at least 256 every byte value occurs, control codes
// included.
QByteArray someBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    for (int i = 0; i < 256 && i < size; ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

TEST(UploadFile, EveryModeDeliversTheFilesCodes)
{
    const QByteArray bytes = someBytes(5000);
    QByteArray hex = bytes.toHex(' ').toUpper();
    hex.replace(' ', "\r\n"); // line breaks separate like blanks
    QByteArray decimal;
    QByteArray binary;
    for (const char c : bytes) {
        // char may be signed: without the cast, a byte of 0xFF could be formatted as -1 instead of
        // 255.
        const auto b = static_cast<unsigned char>(c);
        // Codes are padded to full width: byte 7 becomes "007 " here and "00000111" with a tab in
        // the binary text, so blank and tab are both tried as separators.
        decimal += QByteArray::number(b).rightJustified(3, '0') + ' ';
        binary += QByteArray::number(b, 2).rightJustified(8, '0') + '\t';
    }
    // Each row must bring the same 5000 bytes to the peer. R and a send the file as it is, while
    // h, D and B have to decode their text. Mixed case and the blanks in " a " show that the mode
    // is matched loosely.
    const struct {
        const char* mode;
        QByteArray file;
    } cases[] = {{"R", bytes}, {" a ", bytes}, {"h", hex}, {"D", decimal}, {"B", binary}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ScriptRig rig;
        writeFile(rig.folder + QStringLiteral("data.bin"), c.file);
        ASSERT_EQ(rig.run(QStringLiteral("TN.UploadFile \"data.bin\", \"%1\"\r\n").arg(QString::fromLatin1(c.mode))),
                  ProgramMain::kExitNormal)
            << rig.failure().toStdString();
        EXPECT_EQ(rig.peer.received, bytes);
    }
}

TEST(UploadFile, GroupsThatAreNoTokenGiveNothing)
{
    ScriptRig rig;
    // Only groups of exactly two hex digits count: 41, 42 and 43 arrive as "ABC", while "4" and
    // "414243" are dropped without an error. The script names the file with a backslash, although
    // it is written here with a slash.
    writeFile(rig.folder + QStringLiteral("sub/t.txt"), "41 4 42 414243 43");
    ASSERT_EQ(rig.run(scriptLines({"TN.UploadFile \"sub\\t.txt\", \"H\""})), ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.peer.received, QByteArray("ABC"));
}

TEST(UploadFile, Errors)
{
    ScriptRig monitoring;
    // The communication mode has to be set before the run. The file does exist, so the refusal
    // comes from the mode and not from a missing file.
    monitoring.project.comm.CommType = 1;
    writeFile(monitoring.folder + QStringLiteral("d.bin"), "x");
    monitoring.run(scriptLines({"TN.UploadFile \"d.bin\""}));
    ASSERT_NE(monitoring.lastMessage(), nullptr);
    EXPECT_EQ(monitoring.lastMessage()->text,
              QStringLiteral("Error in line 1\r\nTN.UploadFile: Not allowed in Monitoring Mode. Change the Travinel "
                             "project settings (Communication Mode)\r\n"));

    const struct {
        const char* script;
        const char* report;
    } cases[] = {
        {"TN.UploadFile \"missing.bin\"", "TN.UploadFile: Could not open file \"%1missing.bin\""},
        {"TN.UploadFile \"\"", "TN.UploadFile: User aborted"},
        {"TN.UploadFile \"d.bin\", \"X\"",
         "TN.UploadFile: Illegal value for <representation>: \"X\" is not a valid parameter format"},
        {"TN.UploadFile \"sub\"", "TN.UploadFile: Could not open file \"%1sub\""},
    };
    for (const auto& c : cases) {
        ScriptRig rig;
        // With d.bin present, the row with representation "X" can fail only because of the
        // representation.
        writeFile(rig.folder + QStringLiteral("d.bin"), "x");
        // A folder named sub exists, so its row tests opening a folder rather than a name that is
        // not there.
        QDir().mkpath(rig.folder + QStringLiteral("sub"));
        rig.run(QString::fromUtf8(c.script) + kCrLf);
        ASSERT_NE(rig.lastMessage(), nullptr) << c.script;
        const QString report = rig.inFolder(c.report);
        EXPECT_EQ(rig.lastMessage()->text, QStringLiteral("Error in line 1\r\n") + report + kCrLf) << c.script;
        EXPECT_EQ(rig.lastMessage()->helpContext, 65);
        EXPECT_TRUE(rig.peer.received.isEmpty());
    }
    // The same empty name as in the table, now looking at the chooser: it must be asked exactly
    // once, with this title and filter.
    ScriptRig dialog;
    dialog.run(scriptLines({"TN.UploadFile \"\""}));
    ASSERT_EQ(dialog.scriptWindow.chooser.requests.size(), 1);
    EXPECT_EQ(dialog.scriptWindow.chooser.requests[0].title, QStringLiteral("TN.UploadFile - Choose input file"));
    EXPECT_EQ(dialog.scriptWindow.chooser.requests[0].filter, QStringLiteral("All Files (*.*)|*.*"));
}

TEST(UploadFile, FileDataNeverPassesTheSendCallback)
{
    ScriptRig rig;
    rig.addSend(QStringLiteral("S"), QStringLiteral("53"));
    writeFile(rig.folder + QStringLiteral("d.bin"), QByteArray(2000, 'u'));
    // n counts the calls of TN_OnSend. The 2000 uploaded bytes must add nothing and the one
    // sequence "S" adds 1, so the box shows 1. The pause comes before n is read, so that a
    // callback arriving during it is still counted.
    ASSERT_EQ(rig.run(scriptLines({"Dim n : n = 0", "Sub TN_OnSend()", "  n = n + 1", "End Sub", "TN.UploadFile \"d.bin\", \"R\"",
                             "TN.SendSequence \"S\"", "TN.Pause 50", "MsgBox n"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.peer.received, QByteArray(2000, 'u') + "S");
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("1")});
}

// Only codes directly after a direction tag at the start of an entry are traffic. For TX that
// gives 01 02 03, 04 05 and 0C. The rest are traps: 07 follows a comment, 0A and 09 come after the
// word "comment" despite the second [TX], and 0B stands in a program report.
const QByteArray kHexLog =
    "Travinel Log File (HEX) - Started 16.12.2026 20:42:09.000 \r\n"
    "\r\n16.12.2026 20:42:09.000 [TX] - 01 02 03 "
    "\r\n16.12.2026 20:42:09.050 [RX] - 06  ACK [ok] 07 "
    "\r\n16.12.2026 20:42:09.100 [TX] - 04 05  comment 0A [TX] - 09 "
    " \r\n\r\n16.12.2026 20:42:09.120  TRAVINEL reports: Send sequence queue overflow. [x] 0B \r\n"
    "\r\n16.12.2026 20:42:09.150 [TX] - 0C \r\n"
    "\r\n\r\nTravinel Log File (HEX) - Stopped 16.12.2026 20:42:12.000 \r\n\r\n";

TEST(PlaybackLogFile, SendsTheTrafficOfTheChosenDirection)
{
    // A missing or empty direction plays TX, and "rx" shows that case does not matter. trace.txt
    // has no _hex in its name, yet the same content is still read as hex.
    const struct {
        const char* call;
        QByteArray sent;
    } cases[] = {
        {"TN.PlaybackLogFile \"trace_hex.txt\"", QByteArray("\x01\x02\x03\x04\x05\x0C")},
        {"TN.PlaybackLogFile \"trace_hex.txt\", \"rx\"", QByteArray("\x06")},
        {"TN.PlaybackLogFile \"trace_hex.txt\", \"TX\", 10", QByteArray("\x01\x02\x03\x04\x05\x0C")},
        {"TN.PlaybackLogFile \"trace.txt\", \"\", 1", QByteArray("\x01\x02\x03\x04\x05\x0C")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ScriptRig rig;
        writeFile(rig.folder + QStringLiteral("trace_hex.txt"), kHexLog);
        writeFile(rig.folder + QStringLiteral("trace.txt"), kHexLog);
        ASSERT_EQ(rig.run(QString::fromUtf8(c.call) + kCrLf), ProgramMain::kExitNormal) << rig.failure().toStdString();
        EXPECT_EQ(rig.peer.received.toHex(' '), c.sent.toHex(' '));
    }
}

TEST(PlaybackLogFile, Errors)
{
    // Every row writes the same hex log, so trace_asc.txt is refused for its name alone. The
    // extension is compared with its case, as .TXT fails. The intervals -1 and 86000001 lie just
    // outside the allowed range, and the last row asks for a file other than the one written.
    const struct {
        const char* file;
        const char* call;
        const char* report;
    } cases[] = {
        {"trace_asc.txt", "TN.PlaybackLogFile \"trace_asc.txt\"",
         "Cannot use ASCII representation for playback. Use a log file in HEX, Decimal or Binary representation "
         "instead."},
        {"trace_hex.TXT", "TN.PlaybackLogFile \"trace_hex.TXT\"", "\"%1trace_hex.TXT\" is not a plain text (.txt) log file"},
        {"trace_hex.rtf", "TN.PlaybackLogFile \"trace_hex.rtf\"", "\"%1trace_hex.rtf\" is not a plain text (.txt) log file"},
        {"t_hex.txt", "TN.PlaybackLogFile \"t_hex.txt\", \"\", -1",
         "Illegal timeInterval value '-1'. Must be between 0 and 86000000 milliseconds."},
        {"t_hex.txt", "TN.PlaybackLogFile \"t_hex.txt\", \"\", 86000001",
         "Illegal timeInterval value '86000001'. Must be between 0 and 86000000 milliseconds."},
        {"t_hex.txt", "TN.PlaybackLogFile \"none_hex.txt\"", "Could not open file \"%1none_hex.txt\""},
    };
    for (const auto& c : cases) {
        ScriptRig rig;
        writeFile(rig.folder + QString::fromLatin1(c.file), kHexLog);
        rig.run(QString::fromUtf8(c.call) + kCrLf);
        ASSERT_NE(rig.lastMessage(), nullptr) << c.call;
        const QString report = rig.inFolder(c.report);
        EXPECT_EQ(rig.lastMessage()->text, QStringLiteral("Error in line 1\r\nTN.PlaybackLogFile: ") + report + kCrLf)
            << c.call;
        EXPECT_EQ(rig.lastMessage()->helpContext, 78);
        EXPECT_TRUE(rig.peer.received.isEmpty());
    }
}

TEST(PlaybackLogFile, AStopEndsThePlayback)
{
    ScriptRig rig;
    QByteArray log;
    // Fifty entries one second apart, from 10:00:00 to 10:00:49, would take about 49 seconds to
    // play in full.
    for (int i = 0; i < 50; ++i)
        log += QStringLiteral("\r\n10:00:%1.000 [TX] - 41 ").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    writeFile(rig.folder + QStringLiteral("slow_hex.txt"), log);
    QElapsedTimer timer;
    timer.start();
    rig.duringRun = [&](ProgramMain& program) {
        // The state check keeps the stop from being sent again once the script has ended. By 1.5
        // seconds the entries for seconds 0 and 1 are due, which is why one to three bytes are
        // accepted below.
        if (timer.elapsed() > 1500 && program.scriptHost().scriptState() == SCRIPT_RUNNING)
            program.scriptHost().stopScriptOnUserStop();
    };
    // On Error Resume Next would swallow an ordinary error and go on to the MsgBox. No report may
    // appear, so a stop has to end the script even here.
    rig.run(scriptLines({"On Error Resume Next", "TN.PlaybackLogFile \"slow_hex.txt\"", "MsgBox \"after\""}));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(rig.reports().isEmpty());
    EXPECT_GE(rig.peer.received.size(), 1);
    EXPECT_LE(rig.peer.received.size(), 3);
}

} // namespace
