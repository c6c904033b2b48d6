// Network channels against loopback peers on 127.0.0.1. The channel's socket events are
// handled while the test pumps Qt events, as a main-loop step would.
#include "queuedata.h"

#include "comm/localcommchannel.h"
#include "comm/processenvironment.h"
#include "platform/helperlib/rxrecord.h"
#include "platform/helperlib/helperlibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using namespace netpeers;

namespace {

const QString kClosedByRemote = QStringLiteral("TCP/IP connection closed by the remote computer");
const QString kAddressInUse = QStringLiteral(
    "IP Address / port in use. Check if another server / Travinel application is blocking this port. Try also "
    "restarting Travinel Studio. It may take up to 4 minutes until a port is actually released and available "
    "again! (See the Online Help for more information.)");

// Each byte passes through quint8 first, so values above 127 stay positive and can't be taken for
// the closing -1: byte 0xFF becomes 255. An empty array gives just the -1.
QList<qint16> codesOf(const QByteArray& bytes)
{
    QList<qint16> codes;
    for (char b : bytes)
        codes.append(qint16(quint8(b)));
    codes.append(-1);
    return codes;
}

bool sendOn(ClCommChannel& ch, const QByteArray& bytes)
{
    QList<qint16> codes = codesOf(bytes);
    // The last index is inclusive and leaves out the closing -1: "abc" gives four codes, so the
    // range is 0 to 2.
    return ch.transmitData(codes, 0, static_cast<std::int32_t>(codes.size() - 2));
}

// The data of the queue's records, pumping meanwhile, until `size` bytes arrived or the
// queue lost some.
QByteArray takeQueuedBytes(qsizetype size, Ms timeout)
{
    HelperLibrary& library = HelperLibrary::instance();
    QByteArray got;
    // The read call gets no buffer size, so the buffer has to hold the largest record there can
    // be.
    std::vector<std::int16_t> record(kRxRecordMaxWords);
    pumpUntil(
        [&] {
            // Empties the queue on each pump step; a negative count means no record is waiting.
            // Each code narrows back to the byte it came from.
            for (std::int32_t n; (n = library.libRXQueueRead(record.data())) >= 0;)
                for (std::int32_t i = 0; i < n; ++i)
                    got.append(static_cast<char>(record[std::size_t(RXW_DATA + i)]));
            // Status 2 ends the wait early, so a loss shows up at once and not after the full
            // timeout. The last record is appended whole, so the result can be longer than `size`,
            // and after a timeout it is shorter.
            return got.size() >= size || library.libRXQueueStatus() == 2;
        },
        timeout);
    return got;
}

// Sets the queue number and settings before opening, since the opening uses them. The outcome is
// not checked here: several tests need the channel back after a failed opening. Queue 0 stands for
// no receive queue.
std::unique_ptr<ClLocalCommChannel> openedChannel(const QString& settings, std::int16_t queue)
{
    auto ch = std::make_unique<ClLocalCommChannel>(processChannelEnvironment());
    ch->setQueueID(queue);
    ch->setChannelSettings(settings);
    ch->openChannel();
    return ch;
}

QByteArray pattern(int size)
{
    QByteArray b(size, '\0');
    // The i / 256 term shifts each block of 256 bytes by one, so neighbouring blocks differ: byte
    // 0 is 0 and byte 256 is 1. A lost or swapped block therefore breaks the comparison. The
    // pattern repeats after 65536 bytes.
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return b;
}

QString localAddress(std::uint16_t port) { return QStringLiteral("127.0.0.1:") + QString::number(port); }

// The receive queue belongs to the process, not to a channel. It is emptied on both sides of a
// test so that leftover records or a loss status can't reach the next one.
class NetworkChannel : public ::testing::Test {
protected:
    void SetUp() override { HelperLibrary::instance().libRXQueueErase(); }
    void TearDown() override { HelperLibrary::instance().libRXQueueErase(); }
};

} // namespace

// ---- TCP client -------------------------------------------------------------------------

TEST_F(NetworkChannel, ClientTalksToItsServerUntilTheServerCloses)
{
    TcpListener server;
    ASSERT_TRUE(server.ok());
    auto ch = openedChannel(localAddress(server.port()), 2);
    EXPECT_TRUE(ch->IsOpen());
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN);
    EXPECT_EQ(ch->channelName(), localAddress(server.port()));

    std::optional<TcpPeer> peer = server.accept(5s);
    ASSERT_TRUE(peer);
    // The server having accepted is not enough: the channel learns of its connection from a socket
    // event, so events must be pumped before it may send.
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));
    EXPECT_EQ(ch->server_remoteHost(), localAddress(server.port()));

    // Codes above 255 go out as their low 8 bits.
    QList<qint16> codes{'a', 0x142, 'c', -1};
    // 0x142 keeps its low byte 0x42, which is 'B'. The end index 2 leaves the -1 unsent.
    EXPECT_TRUE(ch->transmitData(codes, 0, 2));
    EXPECT_EQ(peer->receive(3, 5s), QByteArray("aBc"));

    ASSERT_TRUE(peer->send("reply"));
    EXPECT_EQ(receiveFromQueue(2, 5, 5s), QByteArray("reply"));

    peer->close();
    ASSERT_TRUE(pumpUntil([&] { return ch->channelStatus() == COMSTAT_COMMERROR; }, 5s));
    EXPECT_EQ(ch->channelLastError(), kClosedByRemote);
    // The remote closing carries no system error number, so -1 is reported beside the text.
    EXPECT_EQ(ch->channelLastErrNum(), -1);
    // Open means that the channel was opened, not that it is connected. It stays open after the
    // loss, which lets it reconnect later; readiness is what tells whether data can go out.
    EXPECT_TRUE(ch->IsOpen());
    EXPECT_FALSE(ch->readyForTransmission());
}

TEST_F(NetworkChannel, DataSentJustBeforeTheServerClosesIsKept)
{
    TcpListener server;
    auto ch = openedChannel(localAddress(server.port()), 2);
    std::optional<TcpPeer> peer = server.accept(5s);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));
    ASSERT_TRUE(peer->send("last words"));
    // Nothing is pumped between the send and the close, so the data and the end of the connection
    // can both be waiting when the channel looks. It has to take the data before it acts on the
    // closing.
    peer->close();
    EXPECT_EQ(receiveFromQueue(2, 10, 5s), QByteArray("last words"));
    EXPECT_TRUE(pumpUntil([&] { return ch->channelLastError() == kClosedByRemote; }, 5s));
}

// An upload holds the push: its pieces wait in the system to fill a packet (at most
// 200 ms) and all go out when it lets go.
TEST_F(NetworkChannel, HeldPiecesWaitForTheReleaseAndThenArriveWhole)
{
    TcpListener server;
    auto ch = openedChannel(localAddress(server.port()), 2);
    std::optional<TcpPeer> peer = server.accept(5s);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));

    ch->holdTransmitPush(true);
    const auto start = std::chrono::steady_clock::now();
    for (const char* piece : {"ab", "cd", "ef"})
        ASSERT_TRUE(sendOn(*ch, piece));
    // Asking for a single byte is enough to notice a piece that left too early.
    const QByteArray early = peer->receive(1, 30ms);
    // The system sends held data by itself after 200 ms: only a test held up that long
    // may see them.
    if (std::chrono::steady_clock::now() - start < 150ms) {
        EXPECT_TRUE(early.isEmpty()) << early.toStdString();
    }
    ch->holdTransmitPush(false);
    // Counts what the early read may already have taken: with two bytes in `early`, four more are
    // awaited. Asking for a fixed six would then wait out the timeout.
    EXPECT_EQ(early + peer->receive(size_t(6 - early.size()), 5s), QByteArray("abcdef"));

    // Released, a piece goes out on its own again.
    ASSERT_TRUE(sendOn(*ch, "gh"));
    EXPECT_EQ(peer->receive(2, 5s), QByteArray("gh"));
}

TEST_F(NetworkChannel, ClientWithoutServerReportsTheRefusal)
{
    const std::uint16_t port = freePort();
    auto ch = openedChannel(localAddress(port), 2);
    // Opening a client starts the connection without waiting for its result, so the channel reads
    // as open and free of errors until the refusal arrives through an event.
    EXPECT_TRUE(ch->IsOpen());
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN);
    EXPECT_FALSE(ch->readyForTransmission());
    ASSERT_TRUE(pumpUntil([&] { return ch->channelStatus() == COMSTAT_COMMERROR; }, 5s));
    EXPECT_TRUE(ch->channelLastError().startsWith(QStringLiteral("TCP/IP error - "))) << ch->channelLastError().toStdString();
    // The system's number and text, as every system error reads.
    EXPECT_EQ(ch->channelLastError(), QStringLiteral("TCP/IP error - System error #111 - Connection refused"));
    // The system's number appears in the text alone; the separate error number stays -1.
    EXPECT_EQ(ch->channelLastErrNum(), -1);

    // What cannot be sent is reported once, not at every offer.
    ch->clearChannelErrors();
    EXPECT_FALSE(sendOn(*ch, "x"));
    EXPECT_EQ(ch->channelStatus(), COMSTAT_COMMERROR);
    EXPECT_EQ(ch->channelLastError(), QStringLiteral("Data could not be sent: not connected to the server."));
    ch->clearChannelErrors();
    // Clearing the error does not make the same failure reportable again: the second refusal shows
    // in the return value, while the status stays open.
    EXPECT_FALSE(sendOn(*ch, "x"));
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN);
}

TEST_F(NetworkChannel, ClientReconnectsAfterTheServerRestartsAtMostEveryTwoSeconds)
{
    TcpListener server;
    // Kept because the listener is closed further down and the new one must take the very same
    // port.
    const std::uint16_t port = server.port();
    auto ch = openedChannel(localAddress(port), 2);
    std::optional<TcpPeer> first = server.accept(5s);
    ASSERT_TRUE(first);
    // Taken after the accept, so a little later than the channel's real attempt. The measured gap
    // can thus come out just under 2 s, which is why 1900 ms is asked for below.
    const auto firstAttempt = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));

    // The server goes away and comes back on the same port.
    first->close();
    server.close();
    ASSERT_TRUE(pumpUntil([&] { return ch->channelStatus() == COMSTAT_COMMERROR; }, 5s));
    ch->clearChannelErrors();
    TcpListener restarted(port);
    ASSERT_TRUE(restarted.ok());

    // Offers fail until the reconnection is up; it is not tried again within 2 s of the
    // last attempt.
    std::optional<TcpPeer> second;
    int refused = 0;
    pumpUntil(
        [&] {
            if (sendOn(*ch, "again"))
                return true;
            ++refused;
            if (!second)
                second = restarted.accept(0ms);
            return false;
        },
        10s);
    ASSERT_TRUE(second);
    // At least one offer has to fail, or the test would not have gone through the disconnected
    // state.
    EXPECT_GT(refused, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - firstAttempt, 1900ms);
    EXPECT_EQ(second->receive(5, 5s), QByteArray("again"));
}

TEST_F(NetworkChannel, ClientWhoseConnectionFailedRetriesByItselfAndQuietly)
{
    const std::uint16_t port = freePort();
    auto ch = openedChannel(localAddress(port), 2);
    ASSERT_TRUE(pumpUntil([&] { return ch->channelStatus() == COMSTAT_COMMERROR; }, 5s));
    ch->clearChannelErrors();

    // Its first retry (after 2 s) fails the same way and is not reported again.
    pump(2600ms);
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN) << ch->channelLastError().toStdString();

    // Without anything to send, it connects once the server is there.
    TcpListener server(port);
    ASSERT_TRUE(server.ok());
    std::optional<TcpPeer> peer = server.accept(6s);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));
    ASSERT_TRUE(peer->send("hello"));
    EXPECT_EQ(receiveFromQueue(2, 5, 5s), QByteArray("hello"));
}

// ---- TCP server ---------------------------------------------------------------------------

TEST_F(NetworkChannel, ServerTalksToOnePeerAtATimeAndRefusesTheOthers)
{
    const std::uint16_t port = freePort();
    auto ch = openedChannel(QStringLiteral("SERVER:") + QString::number(port), 1);
    ASSERT_EQ(ch->channelStatus(), COMSTAT_OPEN) << ch->channelLastError().toStdString();
    EXPECT_EQ(ch->channelSettings(), QStringLiteral("SERVER:") + QString::number(port));
    // Listening alone does not make a server ready: it has nobody to send to until a client is
    // accepted.
    EXPECT_FALSE(ch->readyForTransmission());

    // Nobody to send to: reported once.
    EXPECT_FALSE(sendOn(*ch, "nobody"));
    EXPECT_EQ(ch->channelLastError(), QStringLiteral("Data could not be sent: no client is connected."));
    ch->clearChannelErrors();
    EXPECT_FALSE(sendOn(*ch, "nobody"));
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN);

    std::optional<TcpPeer> first = TcpPeer::connectTo(port);
    ASSERT_TRUE(first);
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));
    // The name carries the client's own port, not the port the server listens on.
    EXPECT_EQ(ch->server_remoteHost(), localAddress(first->localPort()));

    // A second peer sees the refusal at once.
    int error = 0;
    EXPECT_FALSE(TcpPeer::connectTo(port, &error));
    // A refusal while connecting means that nothing listens on the port as long as a peer is
    // served. A peer already in the system's waiting line gets a reset instead, as the next test
    // shows.
    EXPECT_EQ(error, ECONNREFUSED);

    EXPECT_TRUE(sendOn(*ch, "to first"));
    EXPECT_EQ(first->receive(8, 5s), QByteArray("to first"));
    ASSERT_TRUE(first->send("from first"));
    EXPECT_EQ(receiveFromQueue(1, 10, 5s), QByteArray("from first"));

    // The peer leaves: the server waits for the next one without an error.
    const std::uint16_t firstPort = first->localPort();
    first->close();
    ASSERT_TRUE(pumpUntil([&] { return !ch->readyForTransmission(); }, 5s));
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN);
    EXPECT_EQ(ch->server_remoteHost(), localAddress(firstPort)); // the last peer stays named

    // Connecting works again, so the channel has gone back to listening after the first peer left.
    std::optional<TcpPeer> third = TcpPeer::connectTo(port);
    ASSERT_TRUE(third);
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));
    EXPECT_TRUE(sendOn(*ch, "to third"));
    EXPECT_EQ(third->receive(8, 5s), QByteArray("to third"));

    // Closing the channel closes the peer's connection.
    ch->closeChannel();
    EXPECT_EQ(ch->channelStatus(), COMSTAT_CLOSED);
    // Zero is an orderly end of the connection. A reset gives ECONNRESET, and -1 means that the
    // connection was still up when the wait ran out.
    EXPECT_EQ(third->waitForClose(5s), 0);
}

TEST_F(NetworkChannel, PeersThatArriveTogetherGetOneAcceptedAndOneReset)
{
    const std::uint16_t port = freePort();
    auto ch = openedChannel(QStringLiteral("SERVER:") + QString::number(port), 1);
    ASSERT_TRUE(ch->IsOpen());
    // Both handshakes complete before the channel hears of either.
    std::optional<TcpPeer> a = TcpPeer::connectTo(port);
    std::optional<TcpPeer> b = TcpPeer::connectTo(port);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));
    // Exactly one of them is served; the other's connection is reset, not left hanging.
    const int closeA = a->waitForClose(500ms);
    const int closeB = b->waitForClose(500ms);
    // Either peer may be the one served, so the results are compared in order: the smaller must be
    // -1 (still connected), the larger ECONNRESET.
    EXPECT_EQ(std::min(closeA, closeB), -1);
    EXPECT_EQ(std::max(closeA, closeB), ECONNRESET);
    TcpPeer& served = closeA == -1 ? *a : *b;
    ASSERT_TRUE(sendOn(*ch, "who"));
    EXPECT_EQ(served.receive(3, 5s), QByteArray("who"));
}

TEST_F(NetworkChannel, NoPeerIsAcceptedWhileTheProgramShutsDown)
{
    // An environment of its own over the same library binding, because setting quitRequested on
    // the shared one would carry over into later tests. It is declared before the channel and so
    // outlives it.
    ChannelEnvironment env(processChannelEnvironment().libraryBinding());
    bool quitting = true;
    env.quitRequested = [&] { return quitting; };
    const std::uint16_t port = freePort();
    ClLocalCommChannel ch(env);
    ch.setQueueID(1);
    ch.setChannelSettings(QStringLiteral("SERVER:") + QString::number(port));
    ch.openChannel();
    std::optional<TcpPeer> peer = TcpPeer::connectTo(port);
    // The connection succeeds although the channel turns it away, since the system completes the
    // handshake on its own. The reset follows when the channel handles the event.
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->waitForClose(5s), ECONNRESET);
    EXPECT_FALSE(ch.readyForTransmission());
}

TEST_F(NetworkChannel, TenThousandBytesAtOnceBecomeRecordsOf4096_4096_1808)
{
    const std::uint16_t port = freePort();
    auto ch = openedChannel(QStringLiteral("SERVER:") + QString::number(port), 1);
    std::optional<TcpPeer> peer = TcpPeer::connectTo(port);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));

    const QByteArray data = pattern(10000);
    ASSERT_TRUE(peer->send(data));
    std::this_thread::sleep_for(100ms); // all of it is waiting before the channel looks
    std::size_t total = 0;
    const std::vector<Record> records = collectRecords(
        [&](const std::vector<Record>& r) {
            // The predicate gets the records collected so far on each call, so the sum starts from
            // zero again; adding to the old sum would count records twice.
            total = 0;
            for (const Record& x : r)
                total += std::size_t(x.data.size());
            return total >= 10000;
        },
        5s);
    // A read fills at most one record of 4096 bytes, so 10000 bytes split into 4096 + 4096 + 1808,
    // in order and without gaps.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].data.size(), 4096);
    EXPECT_EQ(records[1].data.size(), 4096);
    EXPECT_EQ(records[2].data.size(), 1808);
    EXPECT_EQ(records[0].data + records[1].data + records[2].data, data);
    for (const Record& r : records)
        EXPECT_EQ(r.source, 1);
}

TEST_F(NetworkChannel, AFloodWaitsInTheSystemWhileTheQueueIsFullAndArrivesWhole)
{
    const std::uint16_t port = freePort();
    auto ch = openedChannel(QStringLiteral("SERVER:") + QString::number(port), 1);
    std::optional<TcpPeer> peer = TcpPeer::connectTo(port);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));

    // More than the receive queue holds. Nobody reads the queue at first: the channel
    // stops taking data at its high-water mark and the sender is held back by the
    // connection.
    const QByteArray data = pattern(24 << 20);
    std::atomic<bool> sent{false};
    // The send blocks while the connection is held back, so it runs in a thread of its own and
    // leaves this one free to pump. `sent` is atomic because both threads use it.
    std::thread sender([&] {
        peer->send(data);
        sent = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return ch->receiveHeld(); }, 20s));
    // Pumps on without reading, to show that the hold lasts: no data is lost and the sender stays
    // blocked.
    pump(300ms);
    EXPECT_TRUE(HelperLibrary::instance().libRXQueueHolding());
    EXPECT_FALSE(sent.load());
    EXPECT_NE(HelperLibrary::instance().libRXQueueStatus(), 2);

    // Reading makes room; the channel takes up the held data where it stopped, by itself.
    const QByteArray got = takeQueuedBytes(data.size(), 30s);
    // Read before closing, which changes the status to closed.
    const ChannelStatusDef status = ch->channelStatus();
    ch->closeChannel(); // a sender still blocked (after a failure) gets its error
    sender.join();
    EXPECT_NE(HelperLibrary::instance().libRXQueueStatus(), 2);
    EXPECT_EQ(status, COMSTAT_OPEN);
    EXPECT_EQ(got.size(), data.size());
    // Compared as a bool so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(got == data);
}

TEST_F(NetworkChannel, PortInUseIsReportedWithItsOwnText)
{
    TcpListener taken;
    // TCP and UDP ports are counted apart: a TCP listener would not stop a UDP channel from taking
    // the same number, so the UDP case needs a UDP socket in its way.
    UdpPeer takenUdp;
    ASSERT_TRUE(taken.ok() && takenUdp.ok());
    const struct {
        QString settings;
    } cases[] = {
        {QStringLiteral("SERVER:") + QString::number(taken.port())},
        {QStringLiteral("PROXY:") + QString::number(taken.port())},
        {QStringLiteral("UDP:") + QString::number(takenUdp.port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.toStdString());
        auto ch = openedChannel(c.settings, 1);
        // Taking a local port succeeds or fails within openChannel, so the error is there without
        // pumping, unlike a client's refused connection.
        EXPECT_FALSE(ch->IsOpen());
        EXPECT_EQ(ch->channelStatus(), COMSTAT_COMMERROR);
        EXPECT_EQ(ch->channelLastError(), kAddressInUse);
        // Here the error number is the system's own, not the -1 of a lost or refused connection.
        EXPECT_EQ(ch->channelLastErrNum(), EADDRINUSE);
    }
    // Nothing stays half open: once the port is free the same channel opens.
    const std::uint16_t port = taken.port();
    auto ch = openedChannel(QStringLiteral("SERVER:") + QString::number(port), 1);
    ASSERT_FALSE(ch->IsOpen());
    taken.close();
    // Opens the same object again with its settings untouched; a successful opening also replaces
    // the error status.
    ch->openChannel();
    EXPECT_TRUE(ch->IsOpen());
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN);
}

// ---- UDP ------------------------------------------------------------------------------------

TEST_F(NetworkChannel, UdpWithAPeerSendsEveryDatagramToThatPeer)
{
    UdpPeer peer;
    UdpPeer stranger;
    const std::uint16_t local = freePort();
    // The settings name the peer's address and port first and the channel's own local port last.
    auto ch = openedChannel(QStringLiteral("UDP:127.0.0.1:%1:%2").arg(peer.port()).arg(local), 2);
    ASSERT_EQ(ch->channelStatus(), COMSTAT_OPEN) << ch->channelLastError().toStdString();
    // Ready without pumping: UDP makes no connection, and the peer is known from the settings.
    EXPECT_TRUE(ch->readyForTransmission());

    EXPECT_TRUE(sendOn(*ch, "one"));
    std::optional<Datagram> d = peer.receive(5s);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bytes, QByteArray("one"));
    // Datagrams leave from the bound local port, so the peer can answer to the address they came
    // from.
    EXPECT_EQ(d->fromPort, local);

    // A datagram from someone else arrives as data, but the answer still goes to the peer.
    ASSERT_TRUE(stranger.sendTo(local, "hi there"));
    EXPECT_EQ(receiveFromQueue(2, 8, 5s), QByteArray("hi there"));
    // The remote host names the last sender, which with a fixed peer need not be where data goes.
    EXPECT_EQ(ch->server_remoteHost(), localAddress(stranger.port()));
    EXPECT_TRUE(sendOn(*ch, "two"));
    d = peer.receive(5s);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bytes, QByteArray("two"));
    // Waits a short while for nothing: an answer sent to the stranger by mistake would show up
    // here.
    EXPECT_FALSE(stranger.receive(200ms));
}

TEST_F(NetworkChannel, UdpWithoutAPeerAnswersTheLastSender)
{
    const std::uint16_t local = freePort();
    auto ch = openedChannel(QStringLiteral("UDP:") + QString::number(local), 2);
    ASSERT_EQ(ch->channelStatus(), COMSTAT_OPEN) << ch->channelLastError().toStdString();
    // With only a local port given there is no target until the first datagram brings a sender's
    // address.
    EXPECT_FALSE(ch->readyForTransmission());
    EXPECT_FALSE(sendOn(*ch, "lost?"));
    EXPECT_EQ(ch->channelLastError(),
              QStringLiteral("Data could not be sent: no UDP peer is known yet (no datagram has been received)."));
    ch->clearChannelErrors();

    UdpPeer first, second;
    ASSERT_TRUE(first.sendTo(local, "from first"));
    EXPECT_EQ(receiveFromQueue(2, 10, 5s), QByteArray("from first"));
    EXPECT_TRUE(ch->readyForTransmission());
    EXPECT_TRUE(sendOn(*ch, "answer 1"));
    std::optional<Datagram> d = first.receive(5s);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bytes, QByteArray("answer 1"));

    ASSERT_TRUE(second.sendTo(local, "from second"));
    EXPECT_EQ(receiveFromQueue(2, 11, 5s), QByteArray("from second"));
    // The newer sender has replaced the first as target, so an answer goes to whoever was heard
    // last.
    EXPECT_TRUE(sendOn(*ch, "answer 2"));
    d = second.receive(5s);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bytes, QByteArray("answer 2"));
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN);
}

TEST_F(NetworkChannel, EachDatagramIsARecordOfItsOwn)
{
    const std::uint16_t local = freePort();
    auto ch = openedChannel(QStringLiteral("UDP:") + QString::number(local), 1);
    UdpPeer peer;
    ASSERT_TRUE(peer.sendTo(local, "abc"));
    // Both datagrams are sent before anything is pumped. Their borders must survive: two records
    // of 3 and 4 bytes, not one of 7, as a TCP stream could give.
    ASSERT_TRUE(peer.sendTo(local, "defg"));
    const std::vector<Record> records =
        collectRecords([](const std::vector<Record>& r) { return r.size() >= 2; }, 5s);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].data, QByteArray("abc"));
    EXPECT_EQ(records[1].data, QByteArray("defg"));
}

// ---- Without a receive queue ------------------------------------------------------------------

TEST_F(NetworkChannel, WithoutAQueueNumberDataCollectsInTheInputBuffer)
{
    const std::uint16_t port = freePort();
    auto ch = openedChannel(QStringLiteral("SERVER:") + QString::number(port), 0);
    int raised = 0;
    // Set before the peer connects, so that no arrival can slip by unnoticed.
    ch->setNewInputDataHandler([&] { ++raised; });
    std::optional<TcpPeer> peer = TcpPeer::connectTo(port);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(pumpUntil([&] { return ch->readyForTransmission(); }, 5s));
    ASSERT_TRUE(peer->send("buffered"));
    ASSERT_TRUE(pumpUntil([&] { return ch->inputBufferSize() == 8; }, 5s));
    // The number of calls is left open, because a stream may deliver the eight bytes in one piece
    // or several.
    EXPECT_GT(raised, 0);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 0);
    QList<qint16> data;
    ch->readData(data);
    // The data read back ends in -1, so it holds nine codes, while inputBufferSize counted the
    // eight bytes alone.
    EXPECT_EQ(data, codesOf("buffered"));
}
