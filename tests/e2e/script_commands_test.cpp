// Script commands in the program itself: "TravinelStudio -i project.ptp job.pts -r"
// against a loopback TCP peer in a temporary folder. Log files, file uploads, log
// playback with its timing, script files, checksums and conversions, and the boxes of
// a run without a window.
#include "jobfolder.h"
#include "support/scriptlines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Runs short scripts in the real program and compares what reaches a socket, the files left behind
// and standard error with known values. Each test prepares sequences and input files, then calls
// runJob(), which writes the job, blocks until the program ends and keeps its standard error in
// errors. TimedPeer collects the sent bytes on its own thread meanwhile, so no event loop is
// needed here. Tests with several runs share one peer and clear it before each run whose bytes
// they compare. Many scripts check themselves: a wrong value leads to x = 1 / 0, and the failed
// run shows in the exit code.
const QString kCrLf = QStringLiteral("\r\n");

// The far end of channel 1 on its own thread, so the time each piece arrives is taken
// when it arrives: one connection on 127.0.0.1, everything it sends kept with the time.
class TimedPeer {
public:
    struct Arrival {
        Clock::time_point at;
        QByteArray bytes;
    };

    TimedPeer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so the system picks a free one and parallel
        // test runs do not collide.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 1);
        // Reads back the port that bind() was given; the job's channel is set to it later.
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, because serve() reads m_listen without a lock and must find it already
        // listening.
        m_thread = std::thread([this] { serve(); });
    }
    ~TimedPeer()
    {
        // The order matters: serve() still polls the listening socket until it sees the flag, so
        // the socket is closed only after the join. The poll timeout keeps that wait short.
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    quint16 port() const { return m_port; }
    // Joins the pieces in order of arrival, so callers need not care how TCP split the data.
    QByteArray received()
    {
        std::lock_guard lock(m_mutex);
        QByteArray all;
        for (const Arrival& a : m_arrivals)
            all += a.bytes;
        return all;
    }
    // Forgets earlier runs, so that the next comparison sees the bytes of one run alone.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_arrivals.clear();
    }
    // Returns a copy, which the caller can walk through without the lock while the thread goes on
    // adding.
    std::vector<Arrival> arrivals()
    {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

private:
    // Serves one connection at a time. When the program closes its end, recv() gives 0 and the
    // loop goes back to accepting, which is how a single peer serves several runs of a test.
    void serve()
    {
        int connection = -1;
        char buffer[65536];
        while (!m_stop) {
            // While a connection is open the listening socket is not polled; a further client
            // waits in the backlog until this one closes.
            pollfd fd{connection >= 0 ? connection : m_listen, POLLIN, 0};
            // The 20 ms limit is what lets the loop notice m_stop when nothing arrives.
            if (::poll(&fd, 1, 20) <= 0)
                continue;
            if (connection < 0) {
                connection = ::accept(m_listen, nullptr, nullptr);
                continue;
            }
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(connection);
                connection = -1;
                continue;
            }
            // Taken before the lock, so a test thread holding the mutex cannot make the piece look
            // later than it was.
            const Clock::time_point now = Clock::now();
            std::lock_guard lock(m_mutex);
            // One entry is what one recv() returned: it may be part of a send or several sends
            // together.
            m_arrivals.push_back({now, QByteArray(buffer, n)});
        }
        if (connection >= 0)
            ::close(connection);
    }

    int m_listen = -1;
    quint16 m_port = 0;
    // Atomic because the destructor sets it while the thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Guards m_arrivals, the one member both threads use while the peer runs.
    std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
};

class ScriptCommandsJob : public ::testing::Test, public JobFolder {
protected:
    // The peer member is complete before this body runs, so its port is already known.
    ScriptCommandsJob() { usePeer(peer.port()); }

    // Makes missing subfolders too. The file is closed on return, so the program finds it
    // complete.
    void write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(folder + name).path());
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file yields a marker text instead of nothing, so a comparison cannot mistake it
    // for an empty file.
    QByteArray read(const QString& name)
    {
        QFile file(folder + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Runs the job to its end; its exit code (-1: it did not end).
    int runJob(const QString& script, int timeoutMs = 60000)
    {
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this function
        // returns an int.
        EXPECT_TRUE(writeJob(script));
        QProcess process;
        QProcessEnvironment env = environment();
        // Inserted after the job's own environment, so an entry of the same name wins.
        for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        // Names of the script are found from its folder, not from here.
        process.setWorkingDirectory(QDir::rootPath());
        process.start(QStringLiteral(TRAVINEL_BIN_DIR "/TravinelStudio"), jobArguments());
        if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs)) {
            // Killed and waited for, so that no process outlives the test and its last error
            // output can still be read.
            process.kill();
            process.waitForFinished(5000);
            errors = QString::fromLocal8Bit(process.readAllStandardError());
            return -1;
        }
        // Replaces the text of the run before, so checks on errors concern the latest run.
        errors = QString::fromLocal8Bit(process.readAllStandardError());
        // What was sent last may still be on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A crash counts as -1 too, so it cannot pass for an exit code of the program.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    TimedPeer peer;
    QString errors;
    // Stays in force for every later runJob() of the test, so a log can be written and played back
    // in the same locale.
    QMap<QString, QString> extraEnvironment;
};

// The fixed seed gives the same bytes in each test run, so a failure can be repeated.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    // The start is overwritten with FF down to 00: from 256 bytes on, each byte value occurs at
    // least once, whatever the generator gave.
    for (int i = 0; i < 256 && i < size; ++i)
        bytes[i] = static_cast<char>(255 - i);
    return bytes;
}

TEST_F(ScriptCommandsJob, StartLoggingWritesTheThreeFormats)
{
    addSend(QStringLiteral("Req"), QStringLiteral("41 42 43"));
    QDir().mkpath(folder + QStringLiteral("logs"));
    // f selects the format: 0 text, 1 HTML, 2 RTF. The number is also written into the comment of
    // each pass, which later shows which pass a file came from. Three passes sending ABC give the
    // nine bytes expected.
    const int rc = runJob(scriptLines({"TN.StartCommunication",
                                 "For f = 0 To 2",
                                 "  TN.StartLogging \"logs/run\", False, \"H\", f",
                                 "  TN.SendSequence \"Req\"",
                                 "  TN.Pause 100",
                                 "  TN.AddComment \"note {\" & f & \"} <x>\"",
                                 "Next",
                                 "TN.StopLogging",
                                 "TN.Quit"}));
    ASSERT_EQ(rc, 0) << errors.toStdString();
    EXPECT_EQ(peer.received(), QByteArray("ABCABCABC"));

    const QByteArray text = read(QStringLiteral("logs/run_hex.txt"));
    EXPECT_TRUE(text.startsWith("Travinel Log File (HEX) - Started ")) << text.constData();
    EXPECT_TRUE(text.contains("[TX] - 41 42 43 ")) << text.constData();
    // The comment holds braces and angle brackets because the formats treat them differently: text
    // keeps both, HTML must escape the angle brackets and RTF the braces.
    EXPECT_TRUE(text.contains(" note {0} <x>\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("Travinel Log File (HEX) - Stopped ")) << text.constData();
    EXPECT_TRUE(text.endsWith("\r\n\r\n"));

    const QByteArray html = read(QStringLiteral("logs/run_hex.htm"));
    EXPECT_TRUE(html.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"")) << html.constData();
    EXPECT_TRUE(html.contains("<title>Travinel Log File</title>"));
    EXPECT_TRUE(html.contains(">41 42 43 </span>")) << html.constData();
    EXPECT_TRUE(html.contains(" note {1} &lt;x&gt;")) << html.constData();
    EXPECT_TRUE(html.contains("</html>\r\n"));

    const QByteArray rtf = read(QStringLiteral("logs/run_hex.rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("41 42 43 ")) << rtf.constData();
    EXPECT_TRUE(rtf.contains(" note \\{2\\} <x>")) << rtf.constData();
    EXPECT_TRUE(rtf.endsWith("}"));
    // Each format once: every start made its own files.
    EXPECT_FALSE(text.contains("note {1}"));
    EXPECT_FALSE(html.contains("note {0}"));
}

TEST_F(ScriptCommandsJob, UploadFileDeliversTheFilesBytesUnchanged)
{
    // 70000 bytes are more than the peer's buffer of 65536 takes in one call, so the data must
    // arrive in several pieces.
    const QByteArray raw = randomBytes(70000, 1);
    const QByteArray asHex = randomBytes(3000, 2);
    write(QStringLiteral("data/raw.bin"), raw);
    QByteArray hexText = asHex.toHex(' ').toUpper();
    // Each byte takes three characters, so the blank after the 16th byte is at index 15 * 3 + 2 =
    // 47. Turning every 48th character from there into a line feed gives lines of 16 bytes, and
    // the upload must skip these breaks.
    for (qsizetype i = 47; i < hexText.size(); i += 48)
        hexText[i] = '\n';
    write(QStringLiteral("data/bytes_hex.txt"), hexText + "\r\n");
    // One path uses a slash and the other a backslash; both must find the file. The script never
    // starts communication, so the upload has to bring the channel up itself.
    const int rc = runJob(scriptLines({"TN.UploadFile \"data/raw.bin\", \"R\"", "TN.UploadFile \"data\\bytes_hex.txt\", \"H\"",
                                 "TN.Quit"}));
    ASSERT_EQ(rc, 0) << errors.toStdString();
    const QByteArray received = peer.received();
    EXPECT_EQ(received.size(), raw.size() + asHex.size());
    // Compared as a bool, so a mismatch does not print some 73000 bytes; the size check before it
    // gives the first hint.
    EXPECT_TRUE(received == raw + asHex) << "the bytes differ";
}

// A HEX log as the program writes it, with comments, program messages and a "[" inside
// a comment; the TX records 0, 300, 500 and 900 ms after the first.
const QByteArray kPlaybackLog =
    "Travinel Log File (HEX) - Started 16.12.2026 20:42:08.000 \r\n"
    "\r\n16.12.2026 20:42:09.000 [TX] - 01 02 03 "
    "\r\n16.12.2026 20:42:09.100 [RX] - 06  answer [ok] 0A "
    "\r\n16.12.2026 20:42:09.300 [TX] - 04 05  see [TX] - 99 "
    " \r\n\r\n16.12.2026 20:42:09.400  TRAVINEL reports: Send sequence queue overflow. [x] 0B \r\n"
    "\r\n16.12.2026 20:42:09.500 [TX] - 07 "
    "\r\n16.12.2026 20:42:09.700 [RX] - 15 "
    "\r\n16.12.2026 20:42:09.900 [TX] - 08 09  done \r\n"
    "\r\n\r\nTravinel Log File (HEX) - Stopped 16.12.2026 20:42:12.000 \r\n\r\n";

TEST_F(ScriptCommandsJob, PlaybackSendsTheTrafficWithTheRecordedTiming)
{
    write(QStringLiteral("trace_hex.txt"), kPlaybackLog);
    // The pause lets the connection come up before the first record, so connecting does not
    // distort the first gap. The direction is given in lower case and must still be understood.
    const int rc = runJob(scriptLines({"TN.StartCommunication", "TN.Pause 200", "TN.PlaybackLogFile \"trace_hex.txt\", \"tx\"",
                                 "TN.Quit"}));
    ASSERT_EQ(rc, 0) << errors.toStdString();
    // Absent are the RX bytes 06, 0A and 15, the 99 behind a "[TX] - " inside a comment and the 0B
    // in a program message.
    EXPECT_EQ(peer.received().toHex(' '), QByteArray("01 02 03 04 05 07 08 09"));
    // The pieces as they arrived: one per record.
    const std::vector<TimedPeer::Arrival> arrivals = peer.arrivals();
    std::vector<std::pair<Clock::time_point, QByteArray>> records;
    for (const auto& a : arrivals) {
        // TCP may deliver one record in pieces. Whatever comes within 50 ms of a record's first
        // piece belongs to it; the smallest recorded gap, 200 ms, is far above that.
        if (!records.empty() && a.at - records.back().first < std::chrono::milliseconds(50))
            records.back().second += a.bytes;
        else
            records.emplace_back(a.at, a.bytes);
    }
    // Must stop the test on failure, because the loop below indexes three gaps by the number of
    // records.
    ASSERT_EQ(records.size(), 4u);
    // The differences of the TX times 0, 300, 500 and 900 ms.
    const int recordedGaps[] = {300, 200, 400};
    for (size_t i = 1; i < records.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(records[i].first - records[i - 1].first);
        // Gaps are compared rather than absolute times, so a delay common to all records does not
        // count.
        EXPECT_NEAR(static_cast<double>(gap.count()), recordedGaps[i - 1], 20.0) << "gap before record " << i;
    }
}

// The logs the program writes itself, in a locale whose dates hold blanks ("18 Dec
// 2026"): played back, each sends exactly the bytes that were sent when it was written.
TEST_F(ScriptCommandsJob, PlaybackOfTheProgramsOwnLogsSendsTheRecordedBytes)
{
    extraEnvironment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    addSend(QStringLiteral("First"), QStringLiteral("01 02 03"));
    addSend(QStringLiteral("Second"), QStringLiteral("5B 5D 0A 41"));
    // The two named sequences followed by FF 00, which the script sends without a name.
    const QByteArray recorded = QByteArray::fromHex("0102035B5D0A41FF00");
    // Matches a header such as "18 Dec 2026 20:42:09.000 [TX] - ". Requiring it proves that the
    // locale took effect; otherwise the playback would pass without having met a date with blanks.
    static const QRegularExpression datedHeader(
        QStringLiteral("\\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[TX\\] - "));
    // Each format is recorded once and then played back from its hex, decimal and binary log, six
    // playbacks in all.
    for (const char* format : {"0", "1"}) {
        SCOPED_TRACE(format);
        peer.clear();
        // The script's comment imitates a record, "[TX] - 99", and 99 must not be sent on
        // playback. A failed recording ends the test, since its logs would prove nothing.
        ASSERT_EQ(runJob(QStringLiteral("TN.StartLogging \"rec\", False, \"HDB\", %1\r\n").arg(QLatin1String(format)) +
                         scriptLines({"TN.StartCommunication", "TN.SendSequence \"First\"", "TN.Pause 150",
                                      "TN.AddComment \"look [TX] - 99\"", "TN.SendSequence \"Second\"", "TN.Pause 150",
                                      "TN.SendSequence \"\", \"FF 00\", \"H\"", "TN.Pause 150", "TN.Quit"})),
                  0)
            << errors.toStdString();
        ASSERT_EQ(peer.received(), recorded);
        const QString extension = QLatin1String(format) == QLatin1String("0") ? QStringLiteral(".txt") : QStringLiteral(".htm");
        const QByteArray hexLog = read(QStringLiteral("rec_hex") + extension);
        ASSERT_TRUE(QString::fromLatin1(hexLog).contains(datedHeader)) << hexLog.constData();
        for (const char* representation : {"hex", "dec", "bin"}) {
            const QString log = QStringLiteral("rec_") + QLatin1String(representation) + extension;
            SCOPED_TRACE(log.toStdString());
            peer.clear();
            ASSERT_EQ(runJob(QStringLiteral("TN.PlaybackLogFile \"%1\"\r\nTN.Quit\r\n").arg(log)), 0)
                << errors.toStdString();
            EXPECT_EQ(peer.received().toHex(' '), recorded.toHex(' '));
        }
    }
}

TEST_F(ScriptCommandsJob, FileOutputWritesAFileReadBackByteForByte)
{
    QDir().mkpath(folder + QStringLiteral("out"));
    // The script reads its own text file back and divides by zero on the first difference. s
    // leaves out 10 and 13, because they would end the line that GetLine reads.
    const int rc = runJob(scriptLines({"FileOutput.CreateFile \"out/raw.bin\", True",
                                 "For i = 0 To 255 : FileOutput.WriteByte i : Next",
                                 "FileOutput.CloseFile",
                                 "FileOutput2.CreateFile \"out\\text.txt\"",
                                 "s = \"\"",
                                 "For i = 1 To 255 : If i <> 10 And i <> 13 Then s = s & Chr(i)",
                                 "Next",
                                 "FileOutput2.WriteLine s",
                                 "For i = 0 To 255 : FileOutput2.WriteByte i : Next",
                                 "FileOutput2.CloseFile",
                                 "FileInput.OpenFile \"out/text.txt\"",
                                 "If FileInput.GetLine() <> s Then x = 1 / 0",
                                 "For i = 0 To 255 : If FileInput.GetByte() <> i Then x = 1 / 0",
                                 "Next",
                                 "If Not FileInput.EndOfFile Then x = 1 / 0",
                                 "TN.Quit"}),
                          60000);
    ASSERT_EQ(rc, 0) << errors.toStdString();
    // Checked again from outside the program, so an error that writing and reading share cannot
    // hide.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(read(QStringLiteral("out/raw.bin")), all);
    QByteArray line;
    for (int b = 1; b < 256; ++b)
        if (b != 10 && b != 13)
            line += char(b);
    // 253 characters, CR LF and 256 single bytes: 511 bytes, with Chr(128) to Chr(255) stored as
    // one byte each.
    EXPECT_EQ(read(QStringLiteral("out/text.txt")), line + "\r\n" + all);
}

TEST_F(ScriptCommandsJob, ChecksumsAndConversions)
{
    // Some rows worked out: from position -2 the sum takes the last two bytes, 02 + 03 = 05. A
    // final False reverses the byte order, so -2, which is FF FE, becomes 254 255 in decimal.
    // Mixed case and blanks around a name are accepted, and "1,5" and 1.5 give the same bytes.
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"TN.CalcChecksum(\"MOD256\", \"01 02 03\")", "06"},
        {"TN.CalcChecksum(\"XOR\", \"01 02 03\")", "00"},
        {"TN.CalcChecksum(\"MOD256\", \"01 02 03\", \"H\", -2)", "05"},
        {"TN.CalcChecksum(\"crc-16\", \"123456789\", \"A\")", "BB 3D"},
        {"TN.CalcChecksum(\"CRC-16\", \"123456789\", \"A\", 1, -1, False)", "3D BB"},
        {"TN.CalcChecksum(\"CRC-32\", \"123456789\", \"A\")", "CB F4 39 26"},
        {"TN.ConvertSequenceData(\"fromSingle\", \"1,5\")", "3F C0 00 00"},
        {"TN.ConvertSequenceData(\"fromSingle\", 1.5)", "3F C0 00 00"},
        {"TN.ConvertSequenceData(\"toSingle\", \"00 00 80 3F\", \"H\", False)", "1"},
        {"TN.ConvertSequenceData(\"fromDouble\", \"0.1\")", "3F B9 99 99 99 99 99 9A"},
        {"TN.ConvertSequenceData(\"toInteger16\", \"FF FE\")", "-2"},
        {"TN.ConvertSequenceData(\"FromUnsigned32\", \"4294967295\")", "FF FF FF FF"},
        {"TN.ConvertSequenceData(\"fromInteger16\", \"-2\", \"D\", False)", "254 255"},
        {"TN.ConvertSequenceData(\"toBool\", \"01 00\")", "True"},
        {"TN.ConvertSequenceData(\" toText \", \"48 49 0D 0A\")", "HI"},
        {"TN.ConvertSequenceData(\"fromText\", \"HI\", \"B\", False)", "0100100001001001"},
    };
    QString script = QStringLiteral("FileOutput.CreateFile \"results.txt\"\r\n");
    QByteArray expected;
    // Script and expectation grow together, one line per case, so line n of results.txt belongs to
    // case n.
    for (const auto& c : cases) {
        script += QStringLiteral("FileOutput.WriteLine %1\r\n").arg(QString::fromUtf8(c.call));
        expected += QByteArray(c.result) + "\r\n";
    }
    ASSERT_EQ(runJob(script + QStringLiteral("TN.Quit\r\n")), 0) << errors.toStdString();
    EXPECT_EQ(read(QStringLiteral("results.txt")), expected);

    // Values just outside the rules: positions start at 1, not 0; 65536 needs 17 bits; 4294967295
    // fits 32 bits unsigned but not signed; a single FF is too short for a 16-bit integer.
    const struct {
        const char* call;
        const char* report;
    } failures[] = {
        {"TN.CalcChecksum(\"MOD256\", \"01 02 03\", \"H\", 0)",
         "TN.CalcChecksum: Illegal <startPos> argument. <startPos> must be between 1 and the size of the "
         "<sequenceData> sequence"},
        {"TN.CalcChecksum(\"ABC\", \"01\")",
         "TN.CalcChecksum: Illegal <checksumSpec> argument. Check your settings with the predefined values available "
         "and the CRC parameter spec. as described in the Travinel Manual."},
        {"TN.ConvertSequenceData(\"fromInteger16\", \"65536\")",
         "TN.ConvertSequenceData: Error while converting source data: Overflow"},
        {"TN.ConvertSequenceData(\"fromSingle\", \"abc\")",
         "TN.ConvertSequenceData: Error while converting source data: Type mismatch"},
        {"TN.ConvertSequenceData(\"fromInteger32\", \"4294967295\")",
         "TN.ConvertSequenceData: Error while converting source data: Overflow"},
        {"TN.ConvertSequenceData(\"toInteger16\", \"FF\")",
         "TN.ConvertSequenceData: Illegal <source> sequence for requested <conversionType>: \"toInteger16\""},
        {"TN.ConvertSequenceData(\"fromText\", \"HI\", \"A\")",
         "TN.ConvertSequenceData: Cannot use ASCII (\"A\") representation for source or result data."},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.call);
        // One run per call, because the error ends the run. It must do so in spite of On Error
        // Resume Next, and the call stands in the second line, which the report has to name.
        const int failed =
            runJob(QStringLiteral("On Error Resume Next\r\nx = %1\r\nTN.Quit\r\n").arg(QString::fromUtf8(f.call)));
        EXPECT_NE(failed, 0);
        EXPECT_TRUE(errors.contains(QStringLiteral("Error in line 2"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(f.report))) << errors.toStdString();
    }
}

TEST_F(ScriptCommandsJob, BoxesOfARunWithoutAWindowTakeTheirDefaults)
{
    // 4 + 256 asks for Yes and No with the second button as default, hence 7 for No; a box with OK
    // alone gives 1. The 20 s limit catches a box that waits for an answer.
    const int rc = runJob(scriptLines({"If TN.InputBox2(\"Your name?\", \"Ask\", \"nobody\") <> \"nobody\" Then x = 1 / 0",
                                 "If TN.MsgBox2(\"Go on?\", 4 + 256, \"Check\") <> 7 Then x = 1 / 0",
                                 "If TN.MsgBox2(\"Fine.\", 0, \"Info\") <> 1 Then x = 1 / 0", "TN.Quit"}),
                          20000);
    ASSERT_EQ(rc, 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Your name?"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Go on?"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Fine."))) << errors.toStdString();

    // A file dialog cannot be answered: it is cancelled, and the command says so.
    EXPECT_EQ(runJob(scriptLines({"If FileInput.Dialog(\"Pick\") <> \"\" Then x = 1 / 0", "FileInput.OpenFile \"\""}), 20000),
              2);
    // errors now holds the second run: the dialog's title was reported there, and the cancelled
    // choice made OpenFile fail with exit code 2.
    EXPECT_TRUE(errors.contains(QStringLiteral("Pick [file dialog]"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("FileInput.OpenFile: User aborted"))) << errors.toStdString();
}

} // namespace
