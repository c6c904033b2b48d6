// The program itself running scripts, as a build server would: "TravinelStudio -i
// project.ptp job.pts -r" against a loopback TCP peer in this test, with the exit
// status and standard error as the only report; and termination signals while a
// script or a modal box holds the program.
#include "jobfolder.h"
#include "platform/helperlib/libtestsupport.h"
#include "settings/scriptfile.h"
#include "settings/settingsstore.h"
#include "support/linestate.h"
#include "support/scriptlines.h"
#include "support/slowpeer.h"
#include "support/tcppeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

class ScriptJob : public ::testing::Test, public JobFolder {
protected:
    ScriptJob() { usePeer(peer.port()); }

    void writeFiles(const QString& script) { ASSERT_TRUE(writeJob(script)); }
    void start(const QStringList& arguments, bool withWindow = false)
    {
        process.setProcessEnvironment(environment(withWindow));
        // The script's files are found from the script's folder, not from here.
        process.setWorkingDirectory(QDir::rootPath());
        process.start(QStringLiteral(TRAVINEL_BIN_DIR "/TravinelStudio"), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    void runJob(const QString& script)
    {
        writeFiles(script);
        start(jobArguments());
    }
    // Serves the peer until the program has ended or the time is up; true when it ended.
    bool waitForEnd(int timeoutMs = 30000, const std::function<void(qint64)>& meanwhile = {})
    {
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            process.waitForFinished(5);
            if (meanwhile)
                meanwhile(timer.elapsed());
        }
        peer.takeRemainingData();
        errors += QString::fromLocal8Bit(process.readAllStandardError());
        return process.state() == QProcess::NotRunning;
    }

    // Channel 1 connects to a port nobody listens on; 0 when none was found.
    quint16 useDeadPeer()
    {
        QTcpServer reserve;
        if (!reserve.listen(QHostAddress::LocalHost))
            return 0;
        const quint16 port = reserve.serverPort();
        usePeer(port);
        return port;
    }

    TcpPeer peer;
    QProcess process;
    QString errors;
};

// Channel 1 of the job is serial port COM201 of the program (its COM map in the job's
// options), a pseudo-terminal whose far end the test reads.
bool useSerialPort(JobFolder& job, const PtyPair& port)
{
    IniSettingsStore options(job.dir.filePath(QStringLiteral("config/Travinel/Travinel.ini")));
    options.write(QStringLiteral("ComPorts"), QStringLiteral("COM201"), QString::fromStdString(port.slavePath()));
    job.project.comm.CommChannelA = QStringLiteral("COM201");
    return !port.slavePath().empty() && options.flush();
}

// Bytes leave in the order the statements asked for them, and nothing a script
// queued is lost: a direct send, a stop and the end of the run come after what the
// statements before them queued has gone out, and a script that queues faster than
// the channel takes waits for room.
struct OrderCase {
    const char* name;
    const char* script;
    QByteArray expected;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScriptJobOrder : public ScriptJob, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ScriptJobOrder, OnTcp)
{
    addSend(QStringLiteral("Hello"), QStringLiteral("48 65 6C 6C 6F"));
    runJob(QString::fromUtf8(GetParam().script));
    ASSERT_TRUE(waitForEnd(60000));
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(peer.received.size(), GetParam().expected.size());
    EXPECT_TRUE(peer.received == GetParam().expected) << errors.toStdString();
}

TEST_P(ScriptJobOrder, OnASerialPort)
{
    PtyPair port;
    ASSERT_TRUE(useSerialPort(*this, port));
    addSend(QStringLiteral("Hello"), QStringLiteral("48 65 6C 6C 6F"));
    runJob(QString::fromUtf8(GetParam().script));
    ASSERT_TRUE(waitForEnd(60000));
    // The line holds it all meanwhile; what it passes on after the close comes too.
    const std::vector<std::uint8_t> bytes = port.readCount(GetParam().expected.size() + 1, std::chrono::milliseconds(500));
    const QByteArray received(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(received.size(), GetParam().expected.size());
    EXPECT_TRUE(received == GetParam().expected) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sends, ScriptJobOrder,
    ::testing::Values(
        OrderCase{"QueuedThenDirect", "TN.SendSequence \"Hello\"\r\nx = TN.DirectSend(1, \"Y\")\r\n", "HelloY"},
        OrderCase{"QueuedThenDirectOnOneLine", "TN.SendSequence \"Hello\" : x = TN.DirectSend(1, \"Y\")\r\n",
                  "HelloY"},
        OrderCase{"QueuedThenDirectWithTN_OnSend",
                  "Sub TN_OnSend()\r\nEnd Sub\r\nTN.SendSequence \"Hello\" : x = TN.DirectSend(1, \"Y\")\r\n",
                  "HelloY"},
        OrderCase{"QueuedThenStopped", "TN.SendSequence \"Hello\"\r\nTN.StopCommunication\r\n", "Hello"},
        OrderCase{"MoreThanTheQueueHolds", "For i = 1 To 3000 : TN.SendSequence \"Hello\" : Next\r\n",
                  QByteArray("Hello").repeated(3000)},
        OrderCase{"MoreThanTheQueueHoldsWithTN_OnSend",
                  "Sub TN_OnSend()\r\nEnd Sub\r\nFor i = 1 To 3000 : TN.SendSequence \"Hello\" : Next\r\n",
                  QByteArray("Hello").repeated(3000)}),
    [](const auto& info) { return std::string(info.param.name); });

// New line settings while communication runs on a port the project names by its device
// path: the port named again by its path is the same port and changes on the fly (read
// back from the device); another port is refused, and the project's port keeps its line.
class ScriptJobOnTheFly : public ScriptJob, public ::testing::WithParamInterface<bool> {};

TEST_P(ScriptJobOnTheFly, LineSettingsOfAPortNamedByItsPath)
{
    const bool samePort = GetParam();
    PtyPair port;
    PtyPair other;
    ASSERT_FALSE(port.slavePath().empty());
    ASSERT_FALSE(other.slavePath().empty());
    project.comm.CommChannelA = QString::fromStdString(port.slavePath());
    project.comm.CommSpeed = 9600;
    const QString target = QString::fromStdString(samePort ? port.slavePath() : other.slavePath());
    const std::string change = "x = TN.SetChannelSettings(\"" + target.toStdString() + ":19200,EVEN,8,1\")";
    runJob(scriptLines({"TN.StartCommunication", change.c_str(), "TN.Pause 300", "TN.StopCommunication"}));
    // A pseudo-terminal clears PARENB: even parity shows as the input check without PARODD.
    const auto changed = [](const LineState& s) { return s.ok && s.baud == 19200 && s.parityCheck && !s.parityOdd; };
    bool portChanged = false;
    bool otherChanged = false;
    ASSERT_TRUE(waitForEnd(30000, [&](qint64) {
        portChanged = portChanged || changed(readLineState(port.master()));
        otherChanged = otherChanged || changed(readLineState(other.master()));
    }));
    EXPECT_FALSE(otherChanged);
    if (samePort) {
        EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(portChanged);
    } else {
        EXPECT_NE(process.exitCode(), 0);
        EXPECT_TRUE(errors.contains(QStringLiteral(
            "TN.SetChannelSettings: Cannot apply new settings while communication is started, use "
            "TN.StopCommunication() first.")))
            << errors.toStdString();
        EXPECT_FALSE(portChanged);
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, ScriptJobOnTheFly, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "SamePort" : "AnotherPort"); });

// A stop hands on what waits in the socket's own buffer while it drains, so a peer that
// reads slowly still gets every byte the script handed over before the stop, as long
// as they can leave within the stop's bound.
TEST_F(ScriptJob, AStopSendsWhatWaitsForASlowPeer)
{
    // Reading begins 20 ms after the first byte, later than the stop (the script hands
    // everything over at once), and is done some 50 ms after it: within the bound.
    SlowPeer slow(std::chrono::milliseconds(20), 6000.0);
    ASSERT_NE(slow.port(), 0);
    usePeer(slow.port());
    addSend(QStringLiteral("Block"), QString::fromLatin1(QByteArray(1000, 'A').toHex(' ')));
    runJob(scriptLines({"TN.StartCommunication", "TN.Pause 100",
                        "For i = 1 To 160 : TN.SendSequence \"Block\" : Next", "TN.StopCommunication"}));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(slow.received(), std::size_t(160 * 1000));
}

// A channel that takes nothing: the script's send into the full queue fails the run
// with the reason, instead of losing what did not fit.
TEST_F(ScriptJob, AFullQueueThatCannotBeSentFailsTheRun)
{
    ASSERT_NE(useDeadPeer(), 0);
    addSend(QStringLiteral("Hello"), QStringLiteral("48 65 6C 6C 6F"));
    runJob(scriptLines({"For i = 1 To 3000 : TN.SendSequence \"Hello\" : Next", "TN.Quit"}));
    const bool ended = waitForEnd(30000);
    if (!ended)
        process.kill();
    ASSERT_TRUE(ended) << "the wait for room holds the run for ever";
    EXPECT_NE(process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("TN.SendSequence: ")) &&
                errors.contains(QStringLiteral(" cannot send")))
        << errors.toStdString();
}

// Without a window the failures the communication windows report reach standard error
// with their time stamps.
TEST_F(ScriptJob, FailuresOfTheChannelReachStandardErrorOfARunWithoutAWindow)
{
    const quint16 deadPort = useDeadPeer();
    ASSERT_NE(deadPort, 0);
    runJob(scriptLines({"TN.StartCommunication", "TN.Pause 1000"}));
    ASSERT_TRUE(waitForEnd());
    const QRegularExpression report(QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\S*\\s+TRAVINEL reports: Error on channel "
                                                   "127\\.0\\.0\\.1:%1:\\s+.*Connection refused")
                                        .arg(deadPort));
    EXPECT_TRUE(report.match(errors).hasMatch()) << errors.toStdString();
}

TEST_F(ScriptJob, RequestsAnswersCallbacksAndQuit)
{
    addSend(QStringLiteral("Req"), QStringLiteral("02 ?? ?? 03"));
    addReceive(QStringLiteral("Answer"), QStringLiteral("06 ??"));
    // Answers only requests that TN_OnSend has ended with 04 instead of 03.
    peer.respond = [](TcpPeer& p) {
        qsizetype end;
        while ((end = p.received.indexOf('\x04', p.handled)) >= 0) {
            if (end >= 3 && p.received.at(end - 3) == '\x02')
                p.send(QByteArray("\x06", 1) + p.received.mid(end - 1, 1));
            p.handled = end + 1;
        }
    };
    runJob(scriptLines({"Dim count : count = 0",
                  "Sub TN_OnReceive()",
                  "  If TN.OnReceive_GetName() = \"Answer\" Then count = count + 1",
                  "End Sub",
                  "Sub TN_OnSend()",
                  "  TN.OnSend_Poke -1, 4",
                  "End Sub",
                  "TN.StartCommunication",
                  "TN.SendSequence \"Req\", \"41 42\", \"H\"",
                  "n = TN.WaitForSequence(\"Answer\", 1, 5000)",
                  "TN.SendSequence \"Req\", \"CD\"",
                  "n = TN.WaitForSequence(\"Answer\", 2, 5000)",
                  "If n <> 2 Then TN.SendSequence \"wait gave \" & n",
                  "If count <> 2 Then TN.SendSequence \"callback counted \" & count",
                  "TN.Quit",
                  "TN.SendSequence \"never reached\""}));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(peer.received.toHex(' '), QByteArray("02 41 42 04 02 43 44 04"));
    EXPECT_FALSE(errors.contains(QStringLiteral("Script run failed"))) << errors.toStdString();
}

// The program itself with "[Tweaks] MaximumSequenceLen=4096": a Send Sequence of 2000
// codes is read whole from the project and goes out whole.
TEST_F(ScriptJob, ALongSequenceIsReadWholeWithTheOptionForIt)
{
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i)
        bytes.append(static_cast<char>(i % 251));
    addSend(QStringLiteral("Long"), QString::fromLatin1(bytes.toHex(' ')));
    ASSERT_EQ(project.sendSequences.last().sequence.size(), 2000);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config/Travinel"))));
    QFile options(dir.filePath(QStringLiteral("config/Travinel/Travinel.ini")));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[Tweaks]\nMaximumSequenceLen=4096\n");
    options.close();
    runJob(scriptLines({"TN.StartCommunication", "TN.SendSequence \"Long\"", "TN.Pause 200"}));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(peer.received.size(), bytes.size());
    EXPECT_TRUE(peer.received == bytes);
    EXPECT_FALSE(errors.contains(QStringLiteral("shortened"))) << errors.toStdString();
}

// The modem sample as a test station runs it, with no modem listening: the run fails
// and names the command that got no answer.
TEST_F(ScriptJob, TheModemSampleWithoutAModemFailsNamingTheCommand)
{
    // The sample's own project, its channel moved to a port nobody listens on.
    const quint16 freePort = useDeadPeer();
    ASSERT_NE(freePort, 0);
    QFile project(QStringLiteral(TRAVINEL_SAMPLES_DIR "/ScriptSamples/ModemATCommands.ptp"));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    QByteArray text = project.readAll();
    ASSERT_TRUE(text.contains("127.0.0.1:50505"));
    text.replace("127.0.0.1:50505", "127.0.0.1:" + QByteArray::number(freePort));
    QFile copy(folder + QStringLiteral("ModemATCommands.ptp"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text);
    copy.close();
    ASSERT_TRUE(QFile::copy(QStringLiteral(TRAVINEL_SAMPLES_DIR "/ScriptSamples/ModemScript.pts"),
                            folder + QStringLiteral("ModemScript.pts")));

    start({QStringLiteral("-i"), folder + QStringLiteral("ModemATCommands.ptp"),
           folder + QStringLiteral("ModemScript.pts"), QStringLiteral("-r")});
    ASSERT_TRUE(waitForEnd(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Script run failed: ")) &&
                errors.contains(QStringLiteral("The modem did not answer the command \"Attention\"")))
        << errors.toStdString();
}

TEST_F(ScriptJob, ErrorInAnIncludedFileNamesFileAndLine)
{
    ASSERT_TRUE(writeScriptFile(folder + QStringLiteral("lib.pts"),
                                scriptLines({"' helpers", "Sub Check(v)", "  If v > 1 Then x = v / 0", "End Sub"})));
    runJob(scriptLines({"#include \"lib.pts\"", "Check 1", "Check 2", "TN.Quit"}));
    ASSERT_TRUE(waitForEnd());
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("Error in line 3 of include file ") + folder + QStringLiteral("lib.pts")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Division by zero"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Script run failed: "))) << errors.toStdString();
}

TEST_F(ScriptJob, TerminationEndsAPauseThatSwallowsErrors)
{
    runJob(scriptLines({"On Error Resume Next", "TN.StartCommunication", "TN.Pause 60000", "TN.Pause 60000",
                  "TN.DirectSend 1, \"late\""}));
    qint64 signalledAt = -1;
    QElapsedTimer sinceSignal;
    const bool ended = waitForEnd(20000, [&](qint64 now) {
        if (signalledAt < 0 && peer.socket && now > 300) {
            signalledAt = now;
            sinceSignal.start();
            process.terminate();
        }
    });
    ASSERT_TRUE(ended);
    ASSERT_GE(signalledAt, 0) << "the script never connected";
    // Within a step, not at the end of the minute.
    EXPECT_LT(sinceSignal.elapsed(), 3000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("Script run failed: The script was stopped before its end.")))
        << errors.toStdString();
    EXPECT_TRUE(peer.received.isEmpty());
}

// A loop on one line meets no stop hook of its own; a termination signal ends it at
// once all the same, and the job fails.
struct LoopCase {
    const char* name;
    const char* loop;
    int signal;
};

class ScriptJobLoop : public ScriptJob, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(ScriptJobLoop, ASignalEndsALoopOnOneLineAtOnce)
{
    runJob(QStringLiteral("TN.StartCommunication\r\n") + QString::fromUtf8(GetParam().loop) + QStringLiteral("\r\n"));
    qint64 signalledAt = -1;
    QElapsedTimer sinceSignal;
    qint64 endedAfterMs = -1;
    const bool ended = waitForEnd(20000, [&](qint64 now) {
        if (signalledAt < 0 && peer.socket && now > 300) {
            signalledAt = now;
            sinceSignal.start();
            ::kill(static_cast<pid_t>(process.processId()), GetParam().signal);
        }
        if (endedAfterMs < 0 && signalledAt >= 0 && process.state() == QProcess::NotRunning)
            endedAfterMs = sinceSignal.elapsed();
    });
    if (!ended)
        process.kill();
    ASSERT_TRUE(ended) << "the loop held the program";
    ASSERT_GE(signalledAt, 0) << "the script never connected";
    EXPECT_LT(endedAfterMs, 500);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("Script run failed: The script was stopped before its end.")))
        << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Loops, ScriptJobLoop,
                         ::testing::Values(LoopCase{"DoLoopTerm", "Do : x = x + 1 : Loop", SIGTERM},
                                           LoopCase{"WhileWendTerm", "While True : Wend", SIGTERM},
                                           LoopCase{"ForNextTerm", "For i = 1 To 1E9 : Next", SIGTERM},
                                           LoopCase{"DoLoopInt", "Do : x = x + 1 : Loop", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

// A statement too long to compile is a compilation error of its line, not a crash.
TEST_F(ScriptJob, AnExpressionOf800000TermsIsACompilationError)
{
    QString sum = QStringLiteral("x = 1");
    sum += QStringLiteral(" + 1").repeated(800000 - 1);
    runJob(QStringLiteral("TN.StartCommunication\r\n") + sum + QStringLiteral("\r\nTN.DirectSend 1, \"ran\"\r\n"));
    ASSERT_TRUE(waitForEnd(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Script run failed: Error in line 2 VBScript: Expression too long or too "
                                               "deeply nested")))
        << errors.left(2000).toStdString();
    EXPECT_TRUE(peer.received.isEmpty());
}

// A job whose project or script cannot be opened does not run, and says so in its
// exit status: a build server must not take it for a passed test.
TEST_F(ScriptJob, FilesThatCannotBeOpenedFailTheJob)
{
    const struct {
        const char* name;
        const char* project;
        const char* script;
        QByteArray scriptBytes;
        const char* message;
    } cases[] = {
        {"no script file", "project.ptp", "missing.pts", {}, "Could not find script file "},
        {"no script header", "project.ptp", "job.pts", "FileOutput.CreateFile \"ran.txt\"\r\n",
         "Not a valid Travinel script file"},
        {"no project file", "missing.ptp", "job.pts", {}, "Could not find project file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFiles(scriptLines({"FileOutput.CreateFile \"ran.txt\"", "FileOutput.CloseFile"}));
        if (!c.scriptBytes.isEmpty()) {
            QFile script(folder + QStringLiteral("job.pts"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(c.scriptBytes);
        }
        errors.clear();
        start({QStringLiteral("-i"), folder + QLatin1String(c.project), folder + QLatin1String(c.script),
               QStringLiteral("-r")});
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(process.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(c.message))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("Script run failed: "))) << errors.toStdString();
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("ran.txt")));
    }
}

// Nobody could continue a pause of a run without a window: a break or a failed
// assertion says where it was and the run goes on.
TEST_F(ScriptJob, DebugBreaksDoNotHoldARunWithoutAWindow)
{
    runJob(scriptLines({"Debug.mode = 1", "Debug.Break", "Debug.Assert 1 = 2", "Debug.Assert 1 = 1",
                        "FileOutput.CreateFile \"after.txt\"", "FileOutput.CloseFile"}));
    const bool ended = waitForEnd(15000);
    if (!ended)
        process.kill();
    ASSERT_TRUE(ended) << "the run waits for a continue nobody can give";
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("after.txt")));
    EXPECT_TRUE(errors.contains(QStringLiteral("line #2 Debug: Break reached"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("line #3 Debug: Assert is False"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("line #4"))) << errors.toStdString();
}

// Data queued at the end of a run wait for a connection only so long: a server that
// never answers fails the job with what was not sent, instead of holding it for ever.
TEST_F(ScriptJob, QueuedDataWithoutAConnectionFailTheRunInsteadOfHoldingIt)
{
    ASSERT_NE(useDeadPeer(), 0);
    QFile data(folder + QStringLiteral("data.bin"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(QByteArray(3000, 'x'));
    data.close();
    QFile log(folder + QStringLiteral("trace_hex.txt"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("10:00:00.000 [TX] - 01 02 \r\n10:00:00.100 [TX] - 03 \r\n");
    log.close();
    const struct {
        const char* name;
        const char* script;
        const char* message;
    } cases[] = {
        {"end of the run", "TN.StartCommunication\r\nTN.SendSequence \"\", \"hello\"\r\nTN.SendSequence \"\", \"again\"\r\n",
         "TN: 2 queued sequences could not be sent before the end of the run: communication channel 127.0.0.1:"},
        {"upload", "TN.UploadFile \"data.bin\", \"R\"\r\n",
         "TN.UploadFile: Data of \"%1data.bin\" could not be sent: communication channel 127.0.0.1:"},
        {"playback", "TN.PlaybackLogFile \"trace_hex.txt\"\r\n",
         "TN.PlaybackLogFile: Data of \"%1trace_hex.txt\" could not be sent: communication channel 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        runJob(QString::fromUtf8(c.script));
        const bool ended = waitForEnd(30000);
        if (!ended)
            process.kill();
        ASSERT_TRUE(ended) << "the wait for a connection holds the run for ever";
        EXPECT_NE(process.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.message).replace(QStringLiteral("%1"), folder)))
            << errors.toStdString();
    }
}

// A server that comes up while the end of the run waits still gets everything.
TEST_F(ScriptJob, QueuedDataReachAServerThatComesUpLate)
{
    const quint16 port = peer.port();
    peer.server.close();
    runJob(scriptLines({"TN.StartCommunication", "TN.SendSequence \"\", \"late but whole\""}));
    bool listening = false;
    ASSERT_TRUE(waitForEnd(30000, [&](qint64 now) {
        if (!listening && now > 1000)
            listening = peer.server.listen(QHostAddress::LocalHost, port);
    }));
    EXPECT_TRUE(listening);
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(peer.received, QByteArray("late but whole"));
}

struct BoxCase {
    const char* name;
    const char* script;
};

class ScriptJobBox : public ScriptJob, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(ScriptJobBox, TerminationClosesTheBoxesOfTheWindow)
{
    writeFiles(QString::fromUtf8(GetParam().script));
    start({folder + QStringLiteral("project.ptp"), folder + QStringLiteral("job.pts"), QStringLiteral("-r")}, true);
    qint64 signalledAt = -1;
    const bool ended = waitForEnd(20000, [&](qint64 now) {
        if (signalledAt < 0 && peer.socket && now > 1500) {
            signalledAt = now;
            process.terminate();
        }
    });
    EXPECT_TRUE(ended) << "a modal box kept the program alive";
    EXPECT_GE(signalledAt, 0) << errors.toStdString();
    if (!ended)
        process.kill();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ScriptJobBox,
    ::testing::Values(
        // One statement line with two boxes in a loop: only the stop ends it.
        BoxCase{"ScriptsMsgBoxes", "TN.StartCommunication\r\nDo : MsgBox \"one\" : MsgBox \"two\" : Loop\r\n"},
        // The report of a failed run.
        BoxCase{"ErrorBox", "TN.StartCommunication\r\nx = 1 / 0\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
