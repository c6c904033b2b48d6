// The communication engine in the high-priority driver mode against the real channel
// host: communication starts in the host, data go both ways between the engine and a
// loopback TCP peer or a pseudo-terminal, and the stop releases the host process.
#include "comm/commengine.h"
#include "comm/headlessmainwindow.h"
#include "comm/helperlibrarybinding.h"
#include "model/loggingservices.h"
#include "comm/remotechannelhost.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/libtestsupport.h"
#include "platform/helperlib/helperlibrary.h"

#include "qtprint.h"
#include "support/netpeers.h"
#include "support/slowpeer.h"

#include <gtest/gtest.h>

#include <QTime>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int kCom = 204;

ClSequence hex(const QString& text)
{
    ClSequence sequence;
    sequence.parseText(REPR_HEX, text, 4096);
    return sequence;
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A loopback listener and the one connection it takes, looked for between the
// engine's steps.
struct OnePeer {
    netpeers::TcpListener listener;
    std::optional<netpeers::TcpPeer> connection;

    std::uint16_t port() const { return listener.port(); }
    bool accepted()
    {
        if (!connection)
            connection = listener.accept(0ms);
        return connection.has_value();
    }
    // What has arrived, without waiting for more.
    QByteArray take() { return connection ? connection->receive(std::size_t(-1), 0ms) : QByteArray(); }
    void send(const QByteArray& bytes) { ASSERT_TRUE(connection && connection->send(bytes)); }
};

// Forwards to a real host but reports that the priority could not be raised, as a
// system without the right to real-time scheduling does.
class RefusingPriority : public ClLibWrapper {
public:
    explicit RefusingPriority(std::unique_ptr<ClLibWrapper> host) : m_host(std::move(host)) {}
    std::int32_t srvInit() override { return m_host->srvInit(); }
    bool srvCreateCommChannel(std::unique_ptr<ClCommChannelSrv>& c) override { return m_host->srvCreateCommChannel(c); }
    std::int32_t srvSetPriority(std::int32_t level) override
    {
        m_host->srvSetPriority(level);
        return 0;
    }
    std::int32_t srvRXQueueStatus() override { return m_host->srvRXQueueStatus(); }
    void srvRXQueueErase() override { m_host->srvRXQueueErase(); }
    std::int32_t srvRXQueueRead(QList<qint16>& r) override { return m_host->srvRXQueueRead(r); }
    bool srvGetHiresTime(LibSystemTime& t, bool last) override { return m_host->srvGetHiresTime(t, last); }

private:
    std::unique_ptr<ClLibWrapper> m_host;
};

class EngineInHost : public ::testing::Test {
protected:
    EngineInHost()
    {
        library.checkHelperLibrary();
        options.textSetup.CommDisplayModeEnabled = {true, true, true, true};
        options.textSetup.plainTextDisplay = 1;
        options.expert.ExpertExternalProcessMode = true;
        options.comm.CommType = 0; // Send/Receive
        engine = std::make_unique<CommEngine>(options, tweaks, lists, library,
                                              CommEngine::Services{window, scripting, logging, dialog});
        engine->setChannelHostFactory(makeChannelHostFactory(HelperLibrary::instance().comPortMap(), QStringLiteral(TRAVINEL_CHANNEL_HOST)));
        window.setEngine(engine.get());
    }
    ~EngineInHost() override
    {
        engine->requestQuit();
        engine->stopCommunication();
        HelperLibrary::instance().comPortMap().setOverrides({});
    }
    void useChannel(const QString& settings)
    {
        options.comm.CommChannelA = settings;
        engine->applyChannelSettings(options.comm);
    }
    bool steps(double ms, const std::function<bool()>& done)
    {
        const double start = steadyMilliseconds();
        while (steadyMilliseconds() - start < ms) {
            engine->processIdleCycle(false, true);
            if (done())
                return true;
        }
        return done();
    }
    QString windowText(int view)
    {
        engine->renderer().flushRenderBuffers(false);
        window.copyCommWindowBuffers();
        return window.windowText(view);
    }
    pid_t hostPid()
    {
        auto* remote = dynamic_cast<RemoteLibWrapper*>(engine->access().hostLibrary());
        return remote ? remote->connection()->pid() : -1;
    }
    // Starts and checks that channel 1 lives in a host process.
    pid_t startInHost()
    {
        engine->startCommunication(true);
        EXPECT_EQ(engine->runFlags().commStopped, 0) << engine->runFlags().lastCommErrorText.toStdString();
        EXPECT_TRUE(engine->access().externalHostMode());
        EXPECT_NE(dynamic_cast<RemoteCommChannelSrv*>(engine->access().getCommChannel(1)), nullptr);
        EXPECT_EQ(engine->access().localChannel(0)->IsOpen(), false);
        const pid_t pid = hostPid();
        EXPECT_GT(pid, 0);
        return pid;
    }

    UserOptions options;
    Tweaks tweaks;
    SequenceLists lists;
    // The pseudo-terminals of the tests are mapped in the library of this process.
    HelperLibraryBinding library{HelperLibrary::instance()};
    HeadlessMainWindow window;
    HeadlessScripting scripting{window};
    LoggingServices logging;
    HeadlessWildcardDialog dialog;
    std::unique_ptr<CommEngine> engine;
};

TEST_F(EngineInHost, TcpDataBothWaysThenTheStopReleasesTheHost)
{
    OnePeer peer;
    useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    const pid_t pid = startInHost();
    ASSERT_TRUE(steps(5000, [&] { return peer.accepted() && engine->access().channelReadyForTransmission(); }));

    engine->transmitSequenceDirect(hex(QStringLiteral("01 02 03")));
    QByteArray got;
    steps(5000, [&] { return (got += peer.take()).size() >= 3; });
    EXPECT_EQ(got, QByteArray("\x01\x02\x03", 3));
    // The host's clock stamped it: the engine's time of day is today's.
    EXPECT_EQ(engine->access().currentDateTime().date(), QDate::currentDate());

    peer.send(QByteArray("\x50\x4F\x4E\x47", 4));
    EXPECT_TRUE(steps(5000, [&] { return windowText(1).contains(QStringLiteral("50 4F 4E 47")); }))
        << windowText(1).toStdString();
    EXPECT_FALSE(windowText(0).contains(QStringLiteral("TRAVINEL reports:")) &&
                 windowText(0).contains(QStringLiteral("refused")));

    engine->stopCommunication();
    EXPECT_EQ(engine->runFlags().commStopped, 1);
    EXPECT_FALSE(engine->access().externalHostMode());
    EXPECT_EQ(engine->access().hostLibrary(), nullptr);
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(engine->access().getCommChannel(1), engine->access().localChannel(0));

    // The next start makes a new host.
    const pid_t second = startInHost();
    EXPECT_NE(second, pid);
    engine->stopCommunication();
    EXPECT_TRUE(processGone(second));
}

// A stop drains the socket of the host's channel, its own buffer too: a peer that begins
// to read after the stop has begun still gets everything that can leave within the
// stop's bound.
TEST_F(EngineInHost, AStopSendsWhatWaitsForASlowPeer)
{
    SlowPeer peer(std::chrono::milliseconds(20), 6000.0);
    ASSERT_NE(peer.port(), 0);
    useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    startInHost();
    ASSERT_TRUE(steps(5000, [&] { return engine->access().channelReadyForTransmission(); }));
    const ClSequence block = hex(QString::fromLatin1(QByteArray(4000, 'A').toHex(' ')));
    for (int i = 0; i < 40; ++i)
        engine->transmitSequenceDirect(block);
    engine->stopCommunication();
    EXPECT_EQ(peer.received(), std::size_t(40 * 4000));
}

// The host connects and reads while the start lets the project's (unused) serial port
// settle: a peer's greeting at the connection is data and must not go with the noise.
TEST_F(EngineInHost, GreetingOfAPeerAtTheConnectionIsShown)
{
    OnePeer peer;
    std::thread greeter([&] {
        peer.connection = peer.listener.accept(500ms);
        if (peer.connection)
            peer.connection->send(QByteArray("HELLO"));
    });
    options.comm.CommChannelB = QStringLiteral("COM2");
    useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    startInHost();
    greeter.join();
    EXPECT_TRUE(steps(3000, [&] { return windowText(0).contains(QStringLiteral("HELLO")); }))
        << windowText(0).toStdString();
}

TEST_F(EngineInHost, PseudoTerminalDataBothWays)
{
    PtyPair pty;
    ASSERT_FALSE(pty.slavePath().empty());
    pty.mapTo(kCom);
    useChannel(QStringLiteral("COM%1:9600,NONE,8,1").arg(kCom));
    const pid_t pid = startInHost();

    engine->transmitSequenceDirect(hex(QStringLiteral("41 42")));
    EXPECT_EQ(pty.readCount(2, 5s), (std::vector<std::uint8_t>{0x41, 0x42}));
    ASSERT_TRUE(pty.writeAll({0x7E, 0x00, 0xFF}));
    EXPECT_TRUE(steps(5000, [&] { return windowText(1).contains(QStringLiteral("7E 00 FF")); }))
        << windowText(1).toStdString();

    engine->stopCommunication();
    EXPECT_TRUE(processGone(pid));
    // The port is free again for the program's own channel.
    options.expert.ExpertExternalProcessMode = false;
    engine->startCommunication(false);
    EXPECT_EQ(engine->runFlags().commStopped, 0) << engine->runFlags().lastCommErrorText.toStdString();
    EXPECT_FALSE(engine->access().externalHostMode());
}

TEST_F(EngineInHost, RefusedPriorityIsReportedAndCommunicationRuns)
{
    OnePeer peer;
    useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    engine->setChannelHostFactory([] {
        return std::make_unique<RefusingPriority>(RemoteLibWrapper::create(QStringLiteral(TRAVINEL_CHANNEL_HOST)));
    });
    engine->startCommunication(true);
    ASSERT_EQ(engine->runFlags().commStopped, 0) << engine->runFlags().lastCommErrorText.toStdString();
    EXPECT_TRUE(window.messages.isEmpty()); // not fatal, no message box
    EXPECT_TRUE(windowText(0).contains(QStringLiteral(
        "TRAVINEL reports: The system refused the channel host real-time priority; it runs at normal priority.")))
        << windowText(0).toStdString();
    ASSERT_TRUE(steps(5000, [&] { return peer.accepted() && engine->access().channelReadyForTransmission(); }));
    engine->transmitSequenceDirect(hex(QStringLiteral("55")));
    QByteArray got;
    steps(5000, [&] { return (got += peer.take()).size() >= 1; });
    EXPECT_EQ(got, QByteArray("\x55"));
}

TEST_F(EngineInHost, FailedStartsLeaveNoHostBehind)
{
    // The channel cannot be opened in the host: the host goes again.
    netpeers::TcpListener taken;
    useChannel(QStringLiteral("SERVER:%1").arg(taken.port()));
    pid_t pid = -1;
    engine->setChannelHostFactory([&pid]() -> std::unique_ptr<ClLibWrapper> {
        auto host = RemoteLibWrapper::create(QStringLiteral(TRAVINEL_CHANNEL_HOST));
        pid = host->connection()->pid();
        return host;
    });
    engine->startCommunication(false);
    EXPECT_EQ(engine->runFlags().commStopped, 1);
    EXPECT_TRUE(engine->runFlags().lastCommErrorText.startsWith(
        QStringLiteral("The communication port SERVER:%1 could not be opened. ").arg(taken.port())))
        << engine->runFlags().lastCommErrorText.toStdString();
    EXPECT_FALSE(engine->access().externalHostMode());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(processGone(pid));

    // No host program at all.
    engine->setChannelHostFactory(makeChannelHostFactory(HelperLibrary::instance().comPortMap(), QStringLiteral("/nonexistent/TravinelChannelHost")));
    engine->startCommunication(false);
    EXPECT_EQ(engine->runFlags().commStopped, 1);
    EXPECT_TRUE(engine->runFlags().lastCommErrorText.startsWith(QStringLiteral("Could not start external high priority process.")));
}

TEST_F(EngineInHost, HostThatDiesWhileRunningDoesNotStopTheProgram)
{
    OnePeer peer;
    useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    const pid_t pid = startInHost();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // The next step finds the host gone: communication stops with a report, and the
    // program goes on.
    EXPECT_TRUE(steps(5000, [&] { return engine->runFlags().commStopped == 1; }));
    EXPECT_TRUE(windowText(0).contains(QStringLiteral("TRAVINEL reports: Communication stopped: The channel host has ended.")))
        << windowText(0).toStdString();
    EXPECT_TRUE(window.messages.isEmpty());
    EXPECT_FALSE(engine->access().externalHostMode());
    EXPECT_TRUE(processGone(pid));
}

} // namespace

// Data sent through the host is stamped with the moment it was handed over, read from
// the same clock as the received data (it had the time of the last earlier reading).
TEST_F(EngineInHost, SentDataIsStampedWithTheMomentOfHandOver)
{
    options.stamp.Time = true;
    options.stamp.MilliSeconds = true;
    options.stamp.NewLine = true;
    OnePeer peer;
    useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    startInHost();
    ASSERT_TRUE(steps(5000, [&] { return peer.accepted() && engine->access().channelReadyForTransmission(); }));
    peer.send(QByteArray("\x50", 1));
    ASSERT_TRUE(steps(5000, [&] { return windowText(1).contains(QStringLiteral("50")); }));
    // A while without data: nothing reads the clock meanwhile.
    steps(400, [] { return false; });
    const int before = QTime::currentTime().msecsSinceStartOfDay();
    engine->transmitSequenceDirect(hex(QStringLiteral("01 02 03")));
    const int after = QTime::currentTime().msecsSinceStartOfDay();
    steps(200, [] { return false; });
    const QString text = windowText(1);
    const qsizetype header = text.lastIndexOf(QStringLiteral(" [TX]"));
    ASSERT_GE(header, 12) << text.toStdString();
    const QTime stamp = QTime::fromString(text.mid(header - 12, 12), QStringLiteral("HH:mm:ss.zzz"));
    ASSERT_TRUE(stamp.isValid()) << text.toStdString();
    EXPECT_GE(stamp.msecsSinceStartOfDay(), before - 20) << text.toStdString();
    EXPECT_LE(stamp.msecsSinceStartOfDay(), after + 20) << text.toStdString();
    engine->stopCommunication();
}
