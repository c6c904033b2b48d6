// A TCP proxy in mode Monitoring: channel 1 is the proxy server, channel 2 its client
// side. The rig plays the engine's part as the channels' callers do it: each step it
// reports channel errors, runs the proxy supervision (open the client side when a peer
// arrives, close it when the peer leaves) and forwards received records to the other
// channel through the channel access layer. The channels' answers decide every step.
#include "support/netpeers.h"

#include "comm/channelaccess.h"
#include "comm/helperlibrarybinding.h"
#include "comm/localcommchannel.h"
#include "platform/helperlib/helperlibrary.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace std::chrono_literals;
using namespace netpeers;

namespace {

class ProxyRig {
public:
    ProxyRig(std::uint16_t proxyPort, std::uint16_t targetPort)
        : binding(HelperLibrary::instance()), environment(binding), access(binding, environment)
    {
        // The channel objects must exist before S() and C() can be dereferenced.
        access.createCommChannelObjects();
        S().setQueueID(1);
        C().setQueueID(2);
        S().setChannelSettings(QStringLiteral("PROXY:") + QString::number(proxyPort));
        C().setChannelSettings(QStringLiteral("127.0.0.1:") + QString::number(targetPort));
        // The helper library instance outlives the rig, so records left in its receive queue would
        // otherwise be forwarded as this rig's traffic. The destructor erases them again for the
        // same reason.
        HelperLibrary::instance().libRXQueueErase();
        S().openChannel(); // the client side waits for a peer
    }
    ~ProxyRig() { HelperLibrary::instance().libRXQueueErase(); }

    ClCommChannel& S() { return *access.getCommChannel(1); }
    ClCommChannel& C() { return *access.getCommChannel(2); }

    // Errors are reported before supervision, so a failure of a channel opened in this step is
    // reported in a later step at the earliest. Forwarding waits until both sides are up; until
    // then received records stay in the queue.
    void step()
    {
        for (int n = 1; n <= 2; ++n) {
            ClCommChannel& ch = *access.getCommChannel(n);
            if (ch.channelStatus() == COMSTAT_COMMERROR) {
                messages << QStringLiteral("Error on channel ") + ch.channelName() + QStringLiteral(":\r\n") +
                                ch.channelLastError();
                ch.clearChannelErrors();
            }
        }
        supervise();
        if (clientConnected)
            forward();
    }

    // The condition is checked after a full step and so sees that step's effects. It must not
    // block for long, because the channels make no progress through step() meanwhile.
    bool stepUntil(const std::function<bool()>& condition, Ms timeout)
    {
        return pumpUntil(
            [&] {
                step();
                return condition();
            },
            timeout);
    }

    QStringList messages;
    bool clientConnected = false;

private:
    // Compares the readiness of both sides with clientConnected, which remembers whether the pair
    // was complete at the last step. The order matters: closing comes before opening, and the flag
    // is cleared last because the closing branch needs its old value.
    void supervise()
    {
        const bool sReady = S().readyForTransmission();
        bool cReady = C().readyForTransmission();
        if (C().channelStatus() != COMSTAT_CLOSED && !sReady && clientConnected) {
            messages << QStringLiteral("Server connection closed by ") + S().server_remoteHost() +
                            QStringLiteral("\r\nClosing client connection to ") + C().channelName();
            C().closeChannel();
        }
        // Opens only from CLOSED, so a client side that is still connecting is left alone. After
        // the branch above has closed it, sReady is false and it is not reopened in the same step.
        if (C().channelStatus() == COMSTAT_CLOSED && sReady) {
            messages << QStringLiteral("Connection accepted from ") + S().server_remoteHost() +
                            QStringLiteral("\r\nOpening client connection to ") + C().channelName();
            C().openChannel();
        }
        // Read again because the branches above may have closed or opened the client side.
        cReady = C().readyForTransmission();
        if (cReady && sReady && !clientConnected) {
            messages << QStringLiteral("Client connected to ") + C().channelName();
            clientConnected = true;
        }
        // The target left while the peer is still connected. Both channels are closed and
        // reopened, and the cleared flag stops forwarding until both sides are ready again.
        if (!cReady && sReady && clientConnected) {
            messages << QStringLiteral("Client connected closed by ") + C().channelName();
            C().closeChannel();
            C().openChannel();
            S().closeChannel();
            S().openChannel();
            clientConnected = false;
            return;
        }
        if (!sReady && clientConnected)
            clientConnected = false;
    }

    // Drains the receive queue completely in one step; a negative length ends the loop. One buffer
    // serves all records, so each must be transmitted before the next read.
    void forward()
    {
        std::vector<std::int16_t> record(kRxRecordBufferWords);
        for (;;) {
            const std::int32_t n = access.readRxRecord(record);
            if (n < 0)
                return;
            // transmitOnChannel counts channels from 0 while getCommChannel counts from 1. A
            // record from source 1, the server side, therefore goes to index 1, the client side,
            // and one from source 2 goes to index 0.
            const int target = record[RXW_SOURCE] == 1 ? 1 : 0;
            access.transmitOnChannel(target, std::span<const qint16>(record.data() + RXW_DATA, static_cast<size_t>(n)));
        }
    }

    // Members are constructed in this order, and each takes the ones before it, so the order must
    // stay.
    HelperLibraryBinding binding;
    ChannelEnvironment environment;
    ChannelAccess access;
};

QString peerName(std::uint16_t port) { return QStringLiteral("127.0.0.1:") + QString::number(port); }

} // namespace

TEST(TcpProxy, ConnectsAPeerToTheTargetAndCarriesDataBothWays)
{
    TcpListener target;
    ASSERT_TRUE(target.ok());
    const std::uint16_t proxyPort = freePort();
    ProxyRig rig(proxyPort, target.port());
    ASSERT_EQ(rig.S().channelStatus(), COMSTAT_OPEN) << rig.S().channelLastError().toStdString();
    EXPECT_EQ(rig.C().channelStatus(), COMSTAT_CLOSED);

    std::optional<TcpPeer> peer = TcpPeer::connectTo(proxyPort);
    ASSERT_TRUE(peer);
    std::optional<TcpPeer> far;
    ASSERT_TRUE(rig.stepUntil(
        [&] {
            // A zero timeout keeps the rig stepping while the connection is awaited, and the check
            // on far keeps the first accepted connection.
            if (!far)
                far = target.accept(0ms);
            return rig.clientConnected;
        },
        5s));
    ASSERT_TRUE(far);
    EXPECT_EQ(rig.messages, QStringList({QStringLiteral("Connection accepted from ") + peerName(peer->localPort()) +
                                             QStringLiteral("\r\nOpening client connection to ") +
                                             peerName(target.port()),
                                         QStringLiteral("Client connected to ") + peerName(target.port())}));
    // Cleared so that the comparison after the disconnect sees only the messages of that phase.
    rig.messages.clear();

    ASSERT_TRUE(peer->send("request"));
    QByteArray atTarget;
    // TCP may deliver the seven bytes in pieces, so they are collected over several steps. The
    // short receive timeout lets the rig forward in between.
    rig.stepUntil([&] { return (atTarget += far->receive(7, 10ms)).size() >= 7; }, 5s);
    EXPECT_EQ(atTarget, QByteArray("request"));
    ASSERT_TRUE(far->send("response"));
    QByteArray atPeer;
    rig.stepUntil([&] { return (atPeer += peer->receive(8, 10ms)).size() >= 8; }, 5s);
    EXPECT_EQ(atPeer, QByteArray("response"));

    // The peer leaves: the client side is closed and the proxy waits for the next.
    const std::uint16_t peerPort = peer->localPort();
    peer->close();
    ASSERT_TRUE(rig.stepUntil([&] { return rig.C().channelStatus() == COMSTAT_CLOSED; }, 5s));
    EXPECT_EQ(rig.messages, QStringList({QStringLiteral("Server connection closed by ") + peerName(peerPort) +
                                         QStringLiteral("\r\nClosing client connection to ") +
                                         peerName(target.port())}));
    int closed = -1;
    // The value -1 means that no close has been seen yet and keeps the loop going; any other
    // result ends it and is checked below.
    rig.stepUntil([&] { return (closed = far->waitForClose(10ms)) != -1; }, 5s);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(rig.S().channelStatus(), COMSTAT_OPEN);
}

TEST(TcpProxy, ClientSideThatFailedToConnectKeepsTrying)
{
    // Nothing listens on this port yet, so the first connection attempt of the client side fails.
    const std::uint16_t targetPort = freePort();
    const std::uint16_t proxyPort = freePort();
    ProxyRig rig(proxyPort, targetPort);
    std::optional<TcpPeer> peer = TcpPeer::connectTo(proxyPort);
    ASSERT_TRUE(peer);
    // The target is not there yet: the failure is reported once.
    ASSERT_TRUE(rig.stepUntil([&] { return rig.messages.size() >= 2; }, 5s));
    // Message 0 is the accepted connection; the error follows it because the client side is opened
    // only after a peer has arrived.
    EXPECT_TRUE(rig.messages[1].startsWith(QStringLiteral("Error on channel ") + peerName(targetPort) +
                                           QStringLiteral(":\r\nTCP/IP error - ")))
        << rig.messages[1].toStdString();
    // The pair is not complete, so step() does not forward and the record waits in the receive
    // queue.
    ASSERT_TRUE(peer->send("early"));

    // Once the target comes up the pair is completed without a restart, and what the
    // peer sent meanwhile arrives.
    TcpListener target(targetPort);
    ASSERT_TRUE(target.ok());
    std::optional<TcpPeer> far;
    ASSERT_TRUE(rig.stepUntil(
        [&] {
            if (!far)
                far = target.accept(0ms);
            return rig.clientConnected;
        },
        8s));
    ASSERT_TRUE(far);
    // Only the last message is compared, whatever was reported while the target was away.
    EXPECT_EQ(rig.messages.back(), QStringLiteral("Client connected to ") + peerName(targetPort));
    QByteArray atTarget;
    rig.stepUntil([&] { return (atTarget += far->receive(5, 10ms)).size() >= 5; }, 5s);
    EXPECT_EQ(atTarget, QByteArray("early"));
}
