#include "enginetestutil.h"
#include "support/commengineprobe.h"

#include "core/timing.h"
#include "core/travinelerror.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

TEST(MainLoopStep, SkipProcessingOnlyPumpsAndRunsThePendingCommand)
{
    EngineFixture f;
    f.engine->startCommunication(false);
    const ClSequence sequence = hexSequence(QStringLiteral("41"));
    f.engine->queueSendSequence(-1, &sequence);
    int commands = 0;
    f.window.pendingCommand = [&] { ++commands; };
    f.engine->processIdleCycle(true, true);
    EXPECT_EQ(commands, 1);
    EXPECT_TRUE(f.channel(1).sent.isEmpty());
    f.engine->processIdleCycle(false, false);
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("A"));
}

TEST(MainLoopStep, QuitRequestedLeavesThePendingCommand)
{
    EngineFixture f;
    f.engine->startCommunication(false);
    const ClSequence sequence = hexSequence(QStringLiteral("41"));
    f.engine->queueSendSequence(-1, &sequence);
    int commands = 0;
    f.window.pendingCommand = [&] { ++commands; };
    f.engine->requestQuit();
    f.engine->processIdleCycle(false, true);
    f.engine->processIdleCycle(true, true);
    EXPECT_EQ(commands, 0);
    EXPECT_TRUE(f.channel(1).sent.isEmpty());
}

TEST(MainLoopStep, IdleStepsSleepAboutAMillisecond)
{
    EngineFixture f;
    for (bool running : {false, true}) {
        if (running)
            f.engine->startCommunication(false);
        const double start = steadyMilliseconds();
        for (int i = 0; i < 50; ++i)
            f.engine->processIdleCycle(false, true);
        const double perStep = (steadyMilliseconds() - start) / 50;
        // At least the 1 ms sleep; far below anything a user would notice.
        EXPECT_GE(perStep, 0.9) << running;
        EXPECT_LT(perStep, 20.0) << running;
    }
}

TEST(MainLoopStep, TheMainLoopWaitsForDataOrWhatIsDueInsteadOfEveryMillisecond)
{
    EngineFixture f;
    for (bool running : {false, true}) {
        if (running)
            f.engine->startCommunication(false);
        int steps = 0;
        const double start = steadyMilliseconds();
        while (steadyMilliseconds() - start < 600) {
            f.engine->mainLoopStep();
            ++steps;
        }
        EXPECT_LT(steps, 60) << running; // about one per idle tick, not 600
    }
    // Data queued by a reader thread end the wait at once.
    std::thread reader([&f] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::uint8_t bytes[] = {'H', 'I'};
        f.helperLibrary.libRXQueueWriteBytes(bytes, 2, 2);
    });
    const double start = steadyMilliseconds();
    while (!f.engine->runFlags().commActivity[1] && steadyMilliseconds() - start < 5000)
        f.engine->mainLoopStep();
    reader.join();
    EXPECT_TRUE(f.engine->runFlags().commActivity[1]);
    EXPECT_LT(steadyMilliseconds() - start, CommEngine::kIdleTickMs * 0.75);
}

// The steps of a script's wait (TN.Pause and the like) sleep until their deadline
// instead of every millisecond, also while queued entries wait for the script's
// TN_OnSend; entries the pump is to send keep the short steps.
TEST(MainLoopStep, AScriptsWaitSleepsUntilItsDeadline)
{
    EngineFixture f;
    const auto stepsOfAWait = [&f](double ms) {
        int steps = 0;
        const double start = steadyMilliseconds();
        for (double left = ms; left > 0; left = ms - (steadyMilliseconds() - start)) {
            f.engine->waitingStep(left);
            ++steps;
        }
        return steps;
    };
    EXPECT_LT(stepsOfAWait(300), 30) << "stopped";
    f.engine->startCommunication(false);
    EXPECT_LT(stepsOfAWait(300), 30) << "running";
    f.scripting.state = SCRIPT_RUNNING;
    f.scripting.onSend = true;
    const ClSequence entry = hexSequence(QStringLiteral("41"));
    f.engine->queueSendSequence(-1, &entry);
    EXPECT_LT(stepsOfAWait(300), 30) << "held for TN_OnSend";
    EXPECT_TRUE(f.channel(1).sent.isEmpty());
    // The pump's own entries, held back a moment (a script run is about to begin).
    f.scripting.state = SCRIPT_IDLE;
    f.engine->requestScriptRun();
    EXPECT_GT(stepsOfAWait(100), 50) << "entries of the pump";
    EXPECT_TRUE(f.engine->takeScriptRunRequest());
    f.engine->waitingStep(0);
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("A"));
}

TEST(MainLoopStep, ReceivedRecordsAreShownOnTheReceiveSide)
{
    EngineFixture f;
    f.engine->startCommunication(false);
    const std::uint8_t bytes[] = {'O', 'K', 13, 10};
    ASSERT_EQ(f.helperLibrary.libRXQueueWriteBytes(bytes, 4, 2), 1);
    f.runSteps(200, [&] { return f.engine->runFlags().commActivity[1]; });
    EXPECT_TRUE(f.engine->runFlags().commActivity[1]);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\r\n\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d \\[RX\\] - 4F 4B 0D 0A $"))
                    .match(f.windowText(1))
                    .hasMatch())
        << f.windowText(1).toStdString();
    EXPECT_TRUE(f.windowText(0).endsWith(QStringLiteral("[RX] - OK<CR><LF>\r\n")));
}

TEST(MainLoopStep, ReceiveQueueOverflowKeepsWhatWasQueuedAndReportsTheLostBytes)
{
    EngineFixture f;
    f.engine->startCommunication(false);
    const QByteArray full(4096, 'A');
    int queued = 0;
    while (f.helperLibrary.libRXQueueWriteBytes(reinterpret_cast<const std::uint8_t*>(full.constData()), 4096, 2) == 1)
        ++queued;
    // The one that ended the loop and two more do not fit; a short one does, behind the loss.
    const QByteArray more(4096, 'B');
    EXPECT_EQ(f.helperLibrary.libRXQueueWriteBytes(reinterpret_cast<const std::uint8_t*>(more.constData()), 4096, 2), 0);
    EXPECT_EQ(f.helperLibrary.libRXQueueWriteBytes(reinterpret_cast<const std::uint8_t*>(more.constData()), 3000, 2), 0);
    ASSERT_EQ(f.helperLibrary.libRXQueueWriteBytes(reinterpret_cast<const std::uint8_t*>("END"), 3, 2), 1);
    ASSERT_EQ(f.helperLibrary.libRXQueueStatus(), 2);

    EXPECT_FALSE(f.engine->processReceivedData());
    f.runSteps(30000, [&] { return f.helperLibrary.libRXQueueStatus() == 0; });
    ASSERT_EQ(f.helperLibrary.libRXQueueStatus(), 0);
    EXPECT_TRUE(f.engine->displayOverload());
    // Everything queued was shown, then the loss with its count, then what came after.
    const QString text = f.windowText(0);
    const QString message = QStringLiteral("TRAVINEL reports: Input data queue overflow on 127.0.0.1:5000: 11192 bytes "
                                           "lost") +
                            kCrLf + QStringLiteral("Travinel/PC is too slow, some packets have been dropped.") + kCrLf;
    const qsizetype at = text.indexOf(message);
    ASSERT_GE(at, 0) << text.right(400).toStdString();
    EXPECT_TRUE(text.left(at).contains(QString(4096, u'A')));
    EXPECT_FALSE(text.contains(u'B'));
    EXPECT_TRUE(text.mid(at).contains(QStringLiteral("END")));
    EXPECT_GT(queued, 900);
}

TEST(MainLoop, RunsRequestedScriptsAndEndsOnTheCloseRequest)
{
    EngineFixture f;
    int passes = 0;
    f.window.closeRequest = [&] { return ++passes > 20; };
    f.engine->requestScriptRun();
    f.window.MainLoop();
    EXPECT_EQ(f.scripting.runs, 1);
    EXPECT_FALSE(f.engine->runFlags().runScriptRequest);
    EXPECT_TRUE(f.engine->runFlags().quitRequested);
    EXPECT_GT(passes, 20);
}

TEST(MainLoop, DoesNotRunWhenQuitIsAlreadyRequested)
{
    EngineFixture f;
    f.engine->requestQuit();
    f.engine->requestScriptRun();
    f.window.MainLoop();
    EXPECT_EQ(f.scripting.runs, 0);
    EXPECT_FALSE(f.window.loopRunning);
}

TEST(Supervision, ChannelErrorIsReportedOnceAndCleared)
{
    EngineFixture f;
    f.options.comm.CommChannelA = QStringLiteral("COM1");
    f.applySettings();
    f.engine->startCommunication(false);
    RecordingChannel& ch1 = f.channel(1);
    ch1.queueResult = 2; // the transmission fails
    const ClSequence sequence = hexSequence(QStringLiteral("41"));
    f.engine->queueSendSequence(-1, &sequence);
    f.engine->processSendQueue();
    ASSERT_EQ(ch1.channelStatus(), COMSTAT_COMMERROR);
    const QString error = ch1.channelLastError();
    f.engine->superviseChannels();
    EXPECT_EQ(ch1.channelStatus(), COMSTAT_OPEN);
    EXPECT_EQ(f.engine->runFlags().commStopped, 0);
    const QString text = f.windowText(0);
    EXPECT_TRUE(text.endsWith(QStringLiteral("TRAVINEL reports: Error on channel COM1:") + kCrLf + error +
                              QLatin1Char(' ')))
        << text.toStdString();
    f.engine->superviseChannels();
    EXPECT_EQ(f.windowText(0).count(QStringLiteral("Error on channel")), 1);
}

class ProxySupervision : public ::testing::Test {
protected:
    ProxySupervision()
    {
        f.options.comm.CommType = 1;
        f.options.comm.CommChannelA = QStringLiteral("PROXY:5000");
        f.options.comm.CommChannelB = QStringLiteral("127.0.0.1:6000");
        f.applySettings();
        server().networkReady = false;
        client().networkReady = false;
        f.engine->startCommunication(false);
    }
    RecordingChannel& server() { return f.channel(1); }
    RecordingChannel& client() { return f.channel(2); }
    int reports(const QString& text) { return static_cast<int>(f.windowText(0).count(text)); }
    EngineFixture f;
};

TEST_F(ProxySupervision, ClientSideFollowsThePeers)
{
    ASSERT_EQ(f.engine->runFlags().commStopped, 0);
    EXPECT_TRUE(f.engine->proxyState().channel1);
    EXPECT_FALSE(f.engine->proxyState().channel2);
    EXPECT_TRUE(server().IsOpen());
    EXPECT_FALSE(client().IsOpen());
    // No peer yet: the receive pass does not even read.
    EXPECT_TRUE(f.engine->processReceivedData());

    server().networkReady = true; // a peer arrived
    f.engine->superviseChannels();
    EXPECT_TRUE(client().IsOpen());
    EXPECT_EQ(reports(QStringLiteral("Connection accepted from 127.0.0.1:40000") + kCrLf +
                      QStringLiteral("Opening client connection to 127.0.0.1:6000")),
              1);
    EXPECT_FALSE(f.engine->proxyState().clientConnected);

    client().networkReady = true;
    f.engine->superviseChannels();
    EXPECT_TRUE(f.engine->proxyState().clientConnected);
    EXPECT_EQ(reports(QStringLiteral("Client connected to 127.0.0.1:6000")), 1);
    f.engine->superviseChannels();
    EXPECT_EQ(reports(QStringLiteral("Client connected to 127.0.0.1:6000")), 1);

    server().networkReady = false; // the peer left
    f.engine->superviseChannels();
    EXPECT_FALSE(client().IsOpen());
    EXPECT_FALSE(f.engine->proxyState().clientConnected);
    EXPECT_EQ(reports(QStringLiteral("Server connection closed by 127.0.0.1:40000") + kCrLf +
                      QStringLiteral("Closing client connection to 127.0.0.1:6000")),
              1);
    // Of these only the lost connection is a failure, which a run without a window
    // writes to standard error.
    ASSERT_EQ(f.window.failureReports.size(), 1);
    EXPECT_TRUE(f.window.failureReports[0].contains(QStringLiteral(" TRAVINEL reports: Server connection closed by ")))
        << f.window.failureReports[0].toStdString();
}

TEST_F(ProxySupervision, ClosedClientSideRestartsBothSides)
{
    server().networkReady = true;
    f.engine->superviseChannels();
    client().networkReady = true;
    f.engine->superviseChannels();
    ASSERT_TRUE(f.engine->proxyState().clientConnected);
    const int serverOpens = server().opens;
    const int clientOpens = client().opens;

    client().networkReady = false; // its server closed the connection
    f.engine->superviseChannels();
    EXPECT_EQ(reports(QStringLiteral("Client connected closed by 127.0.0.1:6000") + kCrLf +
                      QStringLiteral("Closing server connection from 127.0.0.1:40000") + kCrLf),
              1);
    EXPECT_EQ(server().opens, serverOpens + 1);
    EXPECT_EQ(client().opens, clientOpens + 1);
    EXPECT_TRUE(server().IsOpen());
    EXPECT_TRUE(client().IsOpen());
    EXPECT_FALSE(f.engine->proxyState().clientConnected);
}

TEST(Supervision, NoProxyWhenBothAreServers)
{
    EngineFixture f;
    f.options.comm.CommType = 1;
    f.options.comm.CommChannelA = QStringLiteral("PROXY:5000");
    f.options.comm.CommChannelB = QStringLiteral("SERVER:5001");
    f.applySettings();
    f.engine->startCommunication(false);
    EXPECT_FALSE(f.engine->proxyState().channel1);
    EXPECT_FALSE(f.engine->proxyState().channel2);
    EXPECT_TRUE(f.channel(2).IsOpen());
}

TEST(LoadMonitor, CountsSlowPassesAndSignalsOverload)
{
    // Quick passes never go below 0; a negative count forgives slow passes until the
    // first quick one.
    LoadMonitor m;
    m.countPass(false);
    EXPECT_EQ(m.count(), 0);
    m.forgive(4);
    m.countPass(true);
    EXPECT_EQ(m.count(), -3);
    m.countPass(false);
    EXPECT_EQ(m.count(), 0);
    for (int i = 0; i < 4; ++i)
        m.countPass(true);
    EXPECT_EQ(m.count(), 4);
    m.countPass(false);
    EXPECT_EQ(m.count(), 3);
    EXPECT_FALSE(m.overload());
    m.countPass(true);
    m.countPass(true); // the fifth slow pass more than quick ones
    EXPECT_TRUE(m.overload());
    EXPECT_EQ(m.count(), 0);
    m.reset();
    EXPECT_FALSE(m.overload());
}

TEST(LoadMonitor, TheEngineMonitorsItsPassesAndTheWindowsTransfers)
{
    EngineFixture f;
    CommEngine& e = *f.engine;
    e.markLoadMonitorStart();
    e.updateLoadMonitor();
    EXPECT_EQ(e.loadMonitor().count(), 0);
    e.forgiveSlowPasses(4);
    EXPECT_EQ(e.loadMonitor().count(), -4);
    CommEngineProbe::loadMonitor(e).setOverload();
    EXPECT_TRUE(e.displayOverload());
    e.clearDisplayOverload();
    EXPECT_FALSE(e.displayOverload());
    e.forgiveSlowPasses(2);
    e.resetLoadMonitor();
    EXPECT_EQ(e.loadMonitor().count(), 0);
}

// ---- The channel host, reached through its client objects ---------------------------

class FakeHostChannel : public ClCommChannelSrv {
public:
    explicit FakeHostChannel(QStringList& log) : m_log(log) {}
    std::int32_t srvInit() override { return 0; }
    bool srvTransmitData(QList<qint16>& data) override
    {
        QStringList codes;
        for (qint16 c : data)
            codes << QString::number(c);
        m_log << QStringLiteral("transmit ") + codes.join(QLatin1Char(' '));
        data = {-1};
        return true;
    }
    // Channel members the engine uses; the rest do nothing.
    QString channelLastError() const override { return {}; }
    std::int32_t channelLastErrNum() const override { return 0; }
    ChannelTypeDef channelType() const override { return CHNTP_TCPCLIENT; }
    ChannelDataModeDef channelDataMode() const override { return COMMODE_STREAM; }
    bool IsOpen() const override { return m_open; }
    ChannelStatusDef channelStatus() const override { return m_open ? COMSTAT_OPEN : COMSTAT_CLOSED; }
    void setChannelSettings(const QString& s) override { m_settings = s; }
    QString channelSettings() const override { return m_settings; }
    bool isDevicePort() const override { return false; }
    bool isNetworkSocket() const override { return true; }
    QString channelName() const override { return m_settings; }
    QString channelNameShort() const override { return m_settings; }
    bool readyForTransmission() override { return m_open; }
    bool transmitBufferEmpty() override { return true; }
    void setQueueID(std::int16_t) override {}
    std::int16_t queueID() const override { return 2; }
    void openChannel() override
    {
        m_log << QStringLiteral("open ") + m_settings;
        m_open = true;
    }
    void closeChannel() override
    {
        m_log << QStringLiteral("close");
        m_open = false;
    }
    bool transmitData(QList<qint16>&, std::int32_t, std::int32_t) override { return false; }
    void clearInputBuffer() override {}
    void clearChannelErrors() override {}
    void readData(QList<qint16>&) override {}
    std::int16_t ReadCharacter() override { return -1; }
    void processIncomingData() override {}
    QString server_remoteHost() override { return {}; }
    void rs232_setRTSDTR(bool, bool) override {}
    void rs232_getRTSDTR(bool&, bool&) override {}
    void rs232_readHandshakeLines(bool&, bool&, bool&, bool&) override {}
    void rs232_setBreak(bool) override {}
    void rs232_switchParity(std::int16_t) override {}
    bool rs232_isPortAvailable(std::int16_t) override { return false; }
    QString rs232_findNextPort(std::int16_t) override { return {}; }
    QString rs232_settings() const override { return {}; }
    void setRs232_watchModemSignals(bool) override {}
    bool rs232_watchModemSignals() const override { return false; }

private:
    QStringList& m_log;
    QString m_settings;
    bool m_open = false;
};

class FakeHost : public ClLibWrapper {
public:
    explicit FakeHost(QStringList& log) : m_log(log) {}
    ~FakeHost() override { m_log << QStringLiteral("host released"); }
    std::int32_t srvInit() override { return initResult; }
    bool srvCreateCommChannel(std::unique_ptr<ClCommChannelSrv>& channel) override
    {
        channel = std::make_unique<FakeHostChannel>(m_log);
        return true;
    }
    std::int32_t srvSetPriority(std::int32_t level) override
    {
        m_log << QStringLiteral("priority %1").arg(level);
        return 0;
    }
    std::int32_t srvRXQueueStatus() override { return 0; }
    void srvRXQueueErase() override { m_log << QStringLiteral("erase"); }
    std::int32_t srvRXQueueRead(QList<qint16>&) override { return -1; }
    bool srvGetHiresTime(LibSystemTime& time, bool) override
    {
        time = LibSystemTime{2026, 1, 0, 2, 3, 4, 5, 6};
        return true;
    }
    std::int32_t initResult = 0;

private:
    QStringList& m_log;
};

TEST(ChannelHost, CommunicationRunsInTheHostFromStartToStop)
{
    EngineFixture f;
    QStringList log;
    f.options.expert.ExpertExternalProcessMode = true;
    f.engine->setChannelHostFactory([&] { return std::make_unique<FakeHost>(log); });
    f.engine->startCommunication(true);
    ASSERT_EQ(f.engine->runFlags().commStopped, 0) << f.engine->runFlags().lastCommErrorText.toStdString();
    EXPECT_TRUE(f.engine->access().externalHostMode());
    EXPECT_TRUE(log.contains(QStringLiteral("open 127.0.0.1:5000")));
    EXPECT_TRUE(log.contains(QStringLiteral("priority 3")));
    EXPECT_EQ(f.channel(1).opens, 0); // the local object stays closed
    // The host's clock time-stamps what is sent.
    f.engine->transmitSequenceDirect(hexSequence(QStringLiteral("01 02 03")));
    EXPECT_TRUE(log.contains(QStringLiteral("transmit 1 2 3 -1")));
    EXPECT_EQ(f.engine->access().currentMsOfDay(), 3 * 3600000 + 4 * 60000 + 5 * 1000 + 6);

    f.engine->stopCommunication();
    EXPECT_FALSE(f.engine->access().externalHostMode());
    const QStringList tail = log.mid(log.indexOf(QStringLiteral("priority 0")));
    EXPECT_EQ(tail, (QStringList{"priority 0", "close", "erase", "host released"}));
}

TEST(ChannelHost, UnusableHostFailsTheStartAndIsReleased)
{
    EngineFixture f;
    QStringList log;
    f.options.expert.ExpertExternalProcessMode = true;
    f.engine->setChannelHostFactory([&] {
        auto host = std::make_unique<FakeHost>(log);
        host->initResult = 1; // its helper library is missing
        return host;
    });
    f.engine->startCommunication(false);
    EXPECT_EQ(f.engine->runFlags().commStopped, 1);
    EXPECT_TRUE(f.engine->runFlags().lastCommErrorText.startsWith(QStringLiteral("Could not start external high priority process.")));
    EXPECT_EQ(log, QStringList{"host released"});
    EXPECT_TRUE(f.window.messages.isEmpty());

    // A host that cannot be started at all.
    f.engine->setChannelHostFactory([]() -> std::unique_ptr<ClLibWrapper> {
        throw TravinelError(429, QStringLiteral("Travinel"), QStringLiteral("cannot create object"));
    });
    f.engine->startCommunication(false);
    EXPECT_EQ(f.engine->runFlags().commStopped, 1);
    EXPECT_FALSE(f.engine->access().externalHostMode());
}

TEST(ChannelAccess, ChannelNumbersAndElapsedTime)
{
    EngineFixture f;
    ChannelAccess& access = f.engine->access();
    EXPECT_EQ(access.getCommChannel(1), &f.channel(1));
    EXPECT_EQ(access.getCommChannel(2), &f.channel(2));
    EXPECT_EQ(access.getCommChannel(10), &f.channel(10));
    for (int number : {0, -1, 11})
        EXPECT_EQ(access.getCommChannel(number), nullptr) << number;

    SteppedClock clock;
    EngineFixture g(&clock);
    ChannelAccess& stepped = g.engine->access();
    clock.msOfDay = 100; // 00:00:00.100
    EXPECT_EQ(stepped.getElapsedMs(86400000 - 100), 200);
    EXPECT_EQ(stepped.getElapsedMs(600), -500);
    clock.msOfDay = 5000;
    EXPECT_EQ(stepped.getElapsedMs(600, true), -500); // the last reading
    EXPECT_EQ(stepped.getTimeOfDayMs(), 5000);
}

} // namespace

// ---- The commands and views of the window and the script host -------------------------

TEST(EngineCommands, RunFlagsChangeOnlyThroughCommands)
{
    EngineFixture f;
    CommEngine& e = *f.engine;
    EXPECT_FALSE(e.takeScriptRunRequest());
    e.requestScriptRun();
    EXPECT_TRUE(e.runFlags().runScriptRequest);
    EXPECT_TRUE(e.takeScriptRunRequest());
    EXPECT_FALSE(e.takeScriptRunRequest()) << "a request is taken once";

    // Snapshot mode arms only with communication running.
    f.channel(1).openResult = false;
    e.armSnapshot();
    EXPECT_FALSE(e.runFlags().snapshotArmed);
    f.channel(1).openResult = true;
    e.armSnapshot();
    ASSERT_TRUE(e.commRunning());
    EXPECT_TRUE(e.runFlags().snapshotArmed);
    EXPECT_FALSE(e.runFlags().snapshotTriggered);
    e.triggerSnapshot();
    EXPECT_TRUE(e.runFlags().snapshotTriggered);
    e.disarmSnapshot();
    EXPECT_FALSE(e.runFlags().snapshotArmed);
    EXPECT_FALSE(e.runFlags().snapshotTriggered);

    e.transmitSequenceDirect(hexSequence(QStringLiteral("41")));
    EXPECT_EQ(e.runFlags().commActivity, (std::array<bool, 2>{true, false}));
    e.clearCommActivity(0);
    e.clearCommActivity(7); // no such side
    EXPECT_EQ(e.runFlags().commActivity, (std::array<bool, 2>{false, false}));

    e.requestQuit();
    EXPECT_TRUE(e.quitRequested());
}

TEST(EngineCommands, SimulatedDataTakeTheRoadOfReceivedBytes)
{
    EngineFixture f;
    const int index = f.addReceiveSequence(QStringLiteral("Hi"), QStringLiteral("48 69"));
    f.engine->startCommunication(false);
    ASSERT_TRUE(f.engine->commRunning());
    LibSystemTime time;
    time.year = 2026;
    time.month = 3;
    time.day = 14;
    time.hour = 10;
    const qint16 codes[] = {'H', 'i'};
    ASSERT_EQ(f.engine->simulateReceivedData(2, time, codes), 1);
    f.runSteps(200, [&] { return f.lists.receiveSequence(index).matchCount > 0; });
    EXPECT_EQ(f.lists.receiveSequence(index).matchCount, 1);
    EXPECT_TRUE(f.windowText(0).contains(QStringLiteral("10:00:00.000 [RX] - Hi")));
}

TEST(EngineCommands, SideChannelNamesOnlyForSideChannels)
{
    EngineFixture f;
    f.engine->setSideChannelName(3, QStringLiteral("three"));
    f.engine->setSideChannelName(10, QStringLiteral("ten"));
    f.engine->setSideChannelName(2, QStringLiteral("not a side channel"));
    f.engine->setSideChannelName(11, QStringLiteral("none"));
    std::array<QString, ChannelAccess::kSideChannelCount> expected;
    expected[2] = QStringLiteral("three");
    expected[9] = QStringLiteral("ten");
    EXPECT_EQ(f.engine->sideChannelNames(), expected);
}

TEST(EngineViews, ChannelViewsReadTheChannelsInUse)
{
    EngineFixture f;
    f.options.comm.CommType = 1;
    f.options.comm.CommChannelB = QStringLiteral("SERVER:5002");
    f.applySettings();
    const ChannelView none = f.engine->channelView(11);
    EXPECT_FALSE(none.exists);
    f.engine->startCommunication(false);
    ASSERT_TRUE(f.engine->commRunning());
    f.channel(1).rs232_setRTSDTR(true, false);
    const ChannelView one = f.engine->channelView(1);
    EXPECT_TRUE(one.exists);
    EXPECT_TRUE(one.reachable);
    EXPECT_EQ(one.name, QStringLiteral("127.0.0.1:5000"));
    EXPECT_EQ(one.type, CHNTP_TCPCLIENT);
    EXPECT_EQ(one.status, COMSTAT_OPEN);
    EXPECT_TRUE(one.networkSocket);
    EXPECT_FALSE(one.devicePort);
    EXPECT_TRUE(one.readyForTransmission);
    EXPECT_TRUE(one.rts);
    EXPECT_FALSE(one.dtr);
    const ChannelView two = f.engine->localChannelView(1);
    EXPECT_EQ(two.settings, QStringLiteral("SERVER:5002"));
    EXPECT_EQ(two.type, CHNTP_TCPSERVER);
}
