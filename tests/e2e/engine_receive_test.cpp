// The engine receiving from loopback TCP peers: what the windows show, answers of
// Receive Sequences, the stop action, and forwarding in Monitoring.
#include "comm/commengine.h"
#include "comm/headlessmainwindow.h"
#include "comm/helperlibrarybinding.h"
#include "model/loggingservices.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "platform/helperlib/helperlibrary.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "support/tcppeer.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

ClSequence ascii(const char* text)
{
    ClSequence sequence;
    sequence.parseText(REPR_ASCII, QString::fromLatin1(text), 4096);
    return sequence;
}

// A pipe server (a Unix-domain socket) that greets each client the moment it connects,
// as many device servers do, and keeps the connection until it is destroyed.
class GreetingPipeServer {
public:
    // The socket is bound and listening before the thread starts, so a client can connect as soon
    // as the constructor returns.
    GreetingPipeServer(const QString& path, QByteArray greeting) : m_greeting(std::move(greeting))
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        // The extra byte copies the terminating zero. Path and zero together must fit in sun_path,
        // which holds 108 bytes on Linux.
        std::memcpy(a.sun_path, name.constData(), static_cast<size_t>(name.size()) + 1);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 1);
        // The thread takes one connection, greets it and ends. The poll gives up after 5 seconds,
        // so the join in the destructor returns even when no client came.
        m_thread = std::thread([this] {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                return;
            m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (m_connection >= 0)
                (void)::send(m_connection, m_greeting.constData(), static_cast<size_t>(m_greeting.size()), 0);
        });
    }
    ~GreetingPipeServer()
    {
        // Joined first: the thread writes m_connection and uses the listener, so neither may be
        // touched here until it has ended. This order is what makes a lock unnecessary.
        m_thread.join();
        if (m_connection >= 0)
            ::close(m_connection);
        ::close(m_listener);
    }

private:
    QByteArray m_greeting;
    int m_listener = -1;
    int m_connection = -1;
    std::thread m_thread;
};

// An engine between two loopback peers. Unlike the peers, the engine is not made by the
// constructor but by start(), so a test can first change the options and fill the sequence lists.
// peer2 takes part only in Monitoring.
class EngineReceiving : public ::testing::Test {
protected:
    EngineReceiving()
    {
        library.checkHelperLibrary();
        options.textSetup.CommDisplayModeEnabled = {true, true, true, true};
        options.textSetup.plainTextDisplay = 1;
        // Control characters appear by name in the ASCII window, as <CR> for 0D.
        options.textSetup.ControlCharNameInASCII = true;
        options.stamp.Time = true;
        options.stamp.MilliSeconds = true;
        options.stamp.NewLine = true;
        options.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(peer1.port());
        options.comm.CommChannelB = QStringLiteral("127.0.0.1:%1").arg(peer2.port());
    }
    ~EngineReceiving() override
    {
        // A test that never reached start() has no engine to stop.
        if (engine) {
            engine->requestQuit();
            engine->stopCommunication();
        }
    }
    // An engine with the options' channels, communication started.
    void start()
    {
        engine = std::make_unique<CommEngine>(options, tweaks, lists, library,
                                              CommEngine::Services{window, scripting, logging, dialog});
        // The engine was built with the window and the window now learns of the engine; channel
        // settings are applied before communication starts.
        window.setEngine(engine.get());
        engine->applyChannelSettings(options.comm);
        engine->startCommunication(true);
        ASSERT_EQ(engine->runFlags().commStopped, 0) << engine->runFlags().lastCommErrorText.toStdString();
    }
    void startConnected()
    {
        start();
        // A failed ASSERT in start() only leaves start() itself, so it has to be asked for here
        // before the engine is used.
        if (HasFatalFailure())
            return;
        // CommType 1 is Monitoring, where the second channel must be connected as well. Otherwise
        // peer2 is not waited for.
        const bool monitoring = options.comm.CommType == 1;
        steps(5000, [&] {
            return peer1.socket && engine->access().getCommChannel(1)->readyForTransmission() &&
                   (!monitoring || (peer2.socket && engine->access().getCommChannel(2)->readyForTransmission()));
        });
        ASSERT_TRUE(peer1.socket);
        ASSERT_TRUE(!monitoring || peer2.socket);
    }
    // Runs idle cycles on this thread until done() holds or the time is up. The caller is not told
    // which, so the tests check the condition again afterwards.
    void steps(double ms, const std::function<bool()>& done = {})
    {
        const double start = steadyMilliseconds();
        while (steadyMilliseconds() - start < ms) {
            engine->processIdleCycle(false, true);
            if (done && done())
                return;
        }
    }
    QString windowText(int view)
    {
        // Rendered text is pushed out and copied into the window first, so that each call sees the
        // current state. This is why the waits can poll it.
        engine->renderer().flushRenderBuffers(false);
        window.copyCommWindowBuffers();
        return window.windowText(view);
    }
    int addSend(const char* name, const ClSequence& sequence)
    {
        SendSequenceRecord record;
        record.name = QString::fromLatin1(name);
        record.sequence = sequence;
        // The count before the insertion is the index of the new last entry: 0 in an empty list,
        // then 1. Tests use it to link an answer to a Receive Sequence.
        const int index = lists.sendSeqCount();
        lists.InsertAction(record, index, false);
        return index;
    }
    int addReceive(const char* name, const ClSequence& sequence)
    {
        ReceiveSequenceRecord record;
        record.name = QString::fromLatin1(name);
        record.sequence = sequence;
        // Appends in the same way as addSend(), but counts in the list of Receive Sequences.
        const int index = lists.receiveSeqCount();
        lists.InsertEvent(record, index, false);
        return index;
    }

    // The engine is declared last and so destroyed first, while the peers, lists and window still
    // exist.
    TcpPeer peer1;
    TcpPeer peer2;
    UserOptions options;
    Tweaks tweaks;
    SequenceLists lists;
    HelperLibrary helperLibrary;
    HelperLibraryBinding library{helperLibrary};
    HeadlessMainWindow window;
    HeadlessScripting scripting{window};
    LoggingServices logging;
    HeadlessWildcardDialog dialog;
    std::unique_ptr<CommEngine> engine;
};

TEST_F(EngineReceiving, BytesAppearInAllFourViewsUnderOneHeader)
{
    startConnected();
    // The line is sent in two parts, with a wait for the first to be shown, so that the second
    // arrives separately and has to continue under the same header.
    peer1.send(QByteArray("Hel"));
    steps(3000, [&] { return windowText(1).contains(QStringLiteral("48 65 6C ")); });
    peer1.send(QByteArray("lo\r\n"));
    steps(3000, [&] { return windowText(1).endsWith(QStringLiteral("0D 0A ")); });
    // The leading line break comes from the NewLine stamp and the three digits after the point
    // from MilliSeconds.
    const QRegularExpression header(QStringLiteral("^\r\n\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d \\[RX\\] - "));
    // The same seven bytes in each view: H is 48 hex, 072 decimal and 01001000 binary. In the
    // ASCII view a real line break follows <LF>.
    const QString expected[4] = {
        QStringLiteral("Hello<CR><LF>\r\n"),
        QStringLiteral("48 65 6C 6C 6F 0D 0A "),
        QStringLiteral("072 101 108 108 111 013 010 "),
        QStringLiteral("01001000 01100101 01101100 01101100 01101111 00001101 00001010 "),
    };
    QString stamp;
    for (int v = 0; v < 4; ++v) {
        const QString text = windowText(v);
        const QRegularExpressionMatch match = header.match(text);
        ASSERT_TRUE(match.hasMatch()) << v << " " << text.toStdString();
        // Comparing the whole rest of the text also rules out a second header between the two
        // parts.
        EXPECT_EQ(text.mid(match.capturedLength()), expected[v]) << v;
        // The same header in every view.
        if (v == 0)
            stamp = match.captured();
        // Equal down to the millisecond, so the views share one time stamp.
        EXPECT_EQ(match.captured(), stamp) << v;
    }
    EXPECT_TRUE(engine->runFlags().commActivity[1]);
}

TEST_F(EngineReceiving, AnswerLeavesInTheStepThatCompletedTheRequest)
{
    // The answer is added first because its index is needed for answerIndex below.
    const int pong = addSend("Pong", ascii("PONG"));
    const int ping = addReceive("Ping", ascii("PING"));
    lists.receiveSequence(ping).answerIndex = static_cast<qint16>(pong);
    lists.receiveSequence(ping).comment = QStringLiteral("ping seen");
    startConnected();
    // The request is split as "xPI" and "NGy", so the match has to span two arrivals with a stray
    // byte on either side.
    peer1.send(QByteArray("xPI"));
    steps(300);
    peer1.send(QByteArray("NGy"));
    // Step by step until the request is matched: the answer has gone out in that step.
    const double start = steadyMilliseconds();
    // The loop ends right after the cycle that raised matchCount, so the checks below see the
    // state that very step left behind.
    while (lists.receiveSequence(ping).matchCount == 0 && steadyMilliseconds() - start < 3000)
        engine->processIdleCycle(false, true);
    ASSERT_EQ(lists.receiveSequence(ping).matchCount, 1);
    // An empty queue shows that the answer is no longer waiting to be sent.
    EXPECT_TRUE(engine->sendQueue().queueEmpty());
    // The comment follows the data that completed the match; the answer follows it.
    const QString text = windowText(0);
    // The comment stands directly after the G that completed the match, before the y. indexOf
    // gives -1 for missing text, so the two checks together also prove that both are there.
    const qsizetype comment = text.indexOf(QStringLiteral("xPING ping seen "));
    const qsizetype answer = text.indexOf(QStringLiteral("[TX] - PONG"));
    EXPECT_GE(comment, 0) << text.toStdString();
    EXPECT_GT(answer, comment) << text.toStdString();
    steps(3000, [&] { return peer1.received.size() >= 4; });
    EXPECT_EQ(peer1.received, QByteArray("PONG"));
}

TEST_F(EngineReceiving, StopActionEndsCommunicationWithItsMessage)
{
    const int quit = addReceive("Quit", ascii("QUIT"));
    lists.receiveSequence(quit).stopCommunication = 1;
    startConnected();
    // The data go on after the match; the window must nevertheless end with the stop message, with
    // no "and more" behind it.
    peer1.send(QByteArray("QUIT and more"));
    steps(3000, [&] { return engine->runFlags().commStopped == 1; });
    ASSERT_EQ(engine->runFlags().commStopped, 1);
    EXPECT_TRUE(windowText(0).endsWith(QStringLiteral("QUIT ") + kCrLf +
                                       QStringLiteral("Communication stopped by receive sequence \"Quit\". ")))
        << windowText(0).toStdString();
    // The flag rises before the peer has noticed the closed connection, so the cycles go on.
    steps(3000, [&] { return peer1.closed; });
    EXPECT_TRUE(peer1.closed);
}

// A sequence that answers and stops: the answer still leaves before the port closes.
TEST_F(EngineReceiving, AnswerOfAStoppingSequenceLeavesBeforeTheStop)
{
    const int bye = addSend("Bye", ascii("BYE"));
    const int quit = addReceive("Quit", ascii("QUIT"));
    // Both actions hang on one sequence, which makes their order matter: a port closed first would
    // lose the answer.
    lists.receiveSequence(quit).answerIndex = static_cast<qint16>(bye);
    lists.receiveSequence(quit).stopCommunication = 1;
    startConnected();
    peer1.send(QByteArray("QUIT"));
    steps(3000, [&] { return engine->runFlags().commStopped == 1; });
    ASSERT_EQ(engine->runFlags().commStopped, 1);
    // TCP delivers sent data ahead of the close, so once the peer sees the close its received
    // bytes are complete.
    steps(3000, [&] { return peer1.closed; });
    EXPECT_EQ(peer1.received, QByteArray("BYE"));
    const QString text = windowText(0);
    EXPECT_TRUE(text.contains(QStringLiteral("[TX] - BYE"))) << text.toStdString();
}

TEST_F(EngineReceiving, MonitoringForwardsBothWaysUnchanged)
{
    // Set before startConnected(), which builds the engine from the options and then waits for
    // both peers.
    options.comm.CommType = 1;
    startConnected();
    QByteArray all;
    // Every byte value once, so that one treated specially on the way would be noticed.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // The pattern moves on by one every 256 bytes: i = 0 gives 0 and i = 256 gives 1793, whose low
    // byte is 1. A lost or repeated block of 256 bytes would therefore not go unnoticed.
    QByteArray large;
    for (int i = 0; i < 20000; ++i)
        large.append(static_cast<char>(i * 7 + i / 256));
    // Both sides send at once, 20256 bytes each but in opposite order, so data returned to their
    // sender would not match.
    peer1.send(all + large);
    peer2.send(large + all);
    steps(5000, [&] { return peer2.received.size() >= all.size() + large.size() &&
                             peer1.received.size() >= all.size() + large.size(); });
    // The wait above accepts more bytes than expected; the exact comparison does not.
    EXPECT_EQ(peer2.received, all + large);
    EXPECT_EQ(peer1.received, large + all);
    EXPECT_TRUE(engine->runFlags().commActivity[0]);
    EXPECT_TRUE(engine->runFlags().commActivity[1]);
    // Both sides are shown with the channels' names.
    const QString text = windowText(1);
    EXPECT_TRUE(text.contains(QStringLiteral("[127.0.0.1:%1] - ").arg(peer1.port())));
    EXPECT_TRUE(text.contains(QStringLiteral("[127.0.0.1:%1] - ").arg(peer2.port())));
}

// A greeting that arrives while the start lets a serial port settle is data of the
// pipe, not noise of the port (the project's unused channel 2 is a COM port).
TEST_F(EngineReceiving, GreetingOfAPipeServerAtTheConnectionIsShown)
{
    // Declared before the server, so the folder with the socket is removed only after the server
    // has closed it.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("greeting.sock"));
    GreetingPipeServer server(path, QByteArray("HELLO\r\n"));
    options.comm.CommChannelA = QStringLiteral("PIPE:") + path;
    options.comm.CommChannelB = QStringLiteral("COM2");
    // Not startConnected(), which waits for peer1; here channel 1 is the pipe and peer1 gets no
    // connection.
    start();
    ASSERT_FALSE(HasFatalFailure());
    steps(3000, [&] { return windowText(0).contains(QStringLiteral("HELLO")); });
    EXPECT_TRUE(windowText(0).contains(QStringLiteral("[RX] - HELLO"))) << windowText(0).toStdString();
}

} // namespace
