// The wire between program and channel host on a real socketpair: frames, messages
// larger than a packet, and what a call does when the far end answers wrongly, late or
// not at all. The far end here is the test itself.
#include "comm/channelhostconnection.h"
#include "comm/channelhostwire.h"
#include "core/travinelerror.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace hostwire;
using namespace std::chrono_literals;

namespace {

struct SocketPair {
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0); }
    ~SocketPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    // Hands one end over (the connection closes it).
    int take(int i)
    {
        const int fd = fds[i];
        fds[i] = -1;
        return fd;
    }
    int fds[2]{-1, -1};
};

// Waits for one whole message on fd.
bool receiveMessage(int fd, QByteArray& message, std::chrono::milliseconds timeout = 5s)
{
    MessageReader reader;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const ReadResult r = reader.read(fd, message);
        if (r == ReadResult::Message)
            return true;
        if (r != ReadResult::WouldBlock || std::chrono::steady_clock::now() >= deadline)
            return false;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
}

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST(HostWire, FramesKeepEveryHeaderFieldAndTheArguments)
{
    Frame f;
    f.callId = 0xFFFFFFF0u;
    f.objectId = -7;
    f.memberId = qint32(ChannelSrvMember::srvTransmitData);
    f.kind = FrameKind::Put;
    f.arguments = QByteArray("\x00\x01\xFFtail", 7);
    Frame back;
    ASSERT_TRUE(decodeFrame(encodeFrame(f), back));
    EXPECT_EQ(back.callId, f.callId);
    EXPECT_EQ(back.objectId, f.objectId);
    EXPECT_EQ(back.memberId, f.memberId);
    EXPECT_EQ(back.kind, f.kind);
    EXPECT_EQ(back.arguments, f.arguments);

    // A header that is cut short or names no kind is no frame.
    const QByteArray whole = encodeFrame(f);
    EXPECT_FALSE(decodeFrame(whole.left(12), back));
    for (quint8 kind : {quint8(0), quint8(6), quint8(255)}) {
        QByteArray bad = whole;
        bad[12] = char(kind);
        EXPECT_FALSE(decodeFrame(bad, back)) << int(kind);
    }
}

TEST(HostWire, MessagesOfAnySizeArriveWholeAndInOrder)
{
    SocketPair pair;
    // Sizes around the packet size, and one far beyond what the socket buffers hold,
    // so the sender must wait for the reader.
    const QList<int> sizes{0, 1, kMaxPacketPayload - 1, kMaxPacketPayload, kMaxPacketPayload + 1, 3 * 1024 * 1024};
    std::thread sender([&] {
        for (int size : sizes)
            EXPECT_TRUE(sendMessage(pair.fds[0], pattern(size)));
    });
    for (int size : sizes) {
        QByteArray message;
        ASSERT_TRUE(receiveMessage(pair.fds[1], message)) << size;
        EXPECT_EQ(message.size(), size);
        EXPECT_TRUE(message == pattern(size)) << size;
    }
    sender.join();
}

TEST(HostWire, ReaderReportsClosedPeerAndForeignPackets)
{
    {
        SocketPair pair;
        ::close(pair.take(0));
        QByteArray message;
        MessageReader reader;
        EXPECT_EQ(reader.read(pair.fds[1], message), ReadResult::Closed);
    }
    {
        // A packet whose first byte is no continuation flag.
        SocketPair pair;
        const char packet[] = {7, 1, 2, 3};
        ASSERT_EQ(::send(pair.fds[0], packet, sizeof packet, 0), ssize_t(sizeof packet));
        QByteArray message;
        MessageReader reader;
        EXPECT_EQ(reader.read(pair.fds[1], message), ReadResult::Failed);
    }
    {
        SocketPair pair;
        QByteArray message;
        MessageReader reader;
        EXPECT_EQ(reader.read(pair.fds[1], message), ReadResult::WouldBlock);
    }
}

// A connection whose far end is played by the test.
class ConnectionWithTestPeer : public ::testing::Test {
protected:
    ConnectionWithTestPeer() : connection(pair.take(0), -1, 300) {}

    // Takes the next call and answers it with `answer` (its call id filled in unless
    // keepCallId).
    std::thread answerNext(Frame answer, bool keepCallId = false)
    {
        return std::thread([this, answer, keepCallId]() mutable {
            QByteArray message;
            Frame request;
            if (!receiveMessage(pair.fds[1], message) || !decodeFrame(message, request))
                return;
            if (!keepCallId)
                answer.callId = request.callId;
            sendMessage(pair.fds[1], encodeFrame(answer));
        });
    }

    SocketPair pair;
    ChannelHostConnection connection;
};

TEST_F(ConnectionWithTestPeer, ReplyGivesItsResults)
{
    Frame answer;
    answer.kind = FrameKind::Reply;
    answer.arguments = QByteArray("results");
    std::thread peer = answerNext(answer);
    EXPECT_EQ(connection.call(1, 2, FrameKind::Call, QByteArray("args")), QByteArray("results"));
    peer.join();
    EXPECT_FALSE(connection.broken());
}

TEST_F(ConnectionWithTestPeer, FaultThrowsButKeepsTheConnection)
{
    Frame fault;
    fault.kind = FrameKind::Fault;
    QDataStream out(&fault.arguments, QIODevice::WriteOnly);
    prepareStream(out);
    out << qint32(FAULT_NO_MEMBER) << QStringLiteral("The object has no member 99.");
    std::thread peer = answerNext(fault);
    try {
        connection.call(1, 99, FrameKind::Call);
        ADD_FAILURE() << "no error";
    } catch (const TravinelError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("The object has no member 99."));
    }
    peer.join();
    EXPECT_FALSE(connection.broken());
}

TEST_F(ConnectionWithTestPeer, AnswerToAnotherCallBreaksTheConnection)
{
    Frame stray;
    stray.kind = FrameKind::Reply;
    stray.callId = 4711;
    std::thread peer = answerNext(stray, true);
    EXPECT_THROW(connection.call(1, 1, FrameKind::Call), TravinelError);
    peer.join();
    EXPECT_TRUE(connection.broken());
    EXPECT_THROW(connection.call(1, 1, FrameKind::Call), TravinelError);
}

TEST_F(ConnectionWithTestPeer, SilentPeerTimesOutThenEveryCallFailsAtOnce)
{
    // Time-out 300 ms: the call may not end before it, and gets up to 5 s more on a
    // loaded machine.
    const auto start = std::chrono::steady_clock::now();
    try {
        connection.call(1, 1, FrameKind::Call);
        ADD_FAILURE() << "no time-out";
    } catch (const TravinelError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("did not answer within 300 ms")))
            << e.description().toStdString();
    }
    const double took = msSince(start);
    EXPECT_GE(took, 290.0);
    EXPECT_LT(took, 5300.0);
    EXPECT_TRUE(connection.broken());

    const auto again = std::chrono::steady_clock::now();
    EXPECT_THROW(connection.call(1, 1, FrameKind::Call), TravinelError);
    EXPECT_LT(msSince(again), 250.0);
}

TEST_F(ConnectionWithTestPeer, PeerThatTakesNothingTimesOutWhileSending)
{
    // More than the socket buffers hold: the send itself must give up in time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(connection.call(1, 1, FrameKind::Call, pattern(4 * 1024 * 1024)), TravinelError);
    EXPECT_GE(msSince(start), 290.0);
    EXPECT_LT(msSince(start), 5300.0);
    EXPECT_TRUE(connection.broken());
}

TEST_F(ConnectionWithTestPeer, PeerThatEndsFailsTheCallWithoutWaitingForTheTimeOut)
{
    connection.setTimeoutMs(20000);
    std::thread peer([this] {
        QByteArray message;
        receiveMessage(pair.fds[1], message);
        ::close(pair.take(1)); // dies in the middle of the call
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        connection.call(1, 1, FrameKind::Call);
        ADD_FAILURE() << "no error";
    } catch (const TravinelError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("The channel host has ended."));
    }
    peer.join();
    EXPECT_LT(msSince(start), 10000.0);
    EXPECT_TRUE(connection.broken());
}

TEST_F(ConnectionWithTestPeer, ReleaseSendsOneWayNote)
{
    connection.release(42);
    QByteArray message;
    ASSERT_TRUE(receiveMessage(pair.fds[1], message));
    Frame note;
    ASSERT_TRUE(decodeFrame(message, note));
    EXPECT_EQ(note.kind, FrameKind::Release);
    EXPECT_EQ(note.objectId, 42);
}

TEST(HostStart, MissingProgramCannotBeStarted)
{
    EXPECT_THROW(ChannelHostConnection::start(QStringLiteral("/nonexistent/TravinelChannelHost")), TravinelError);
}

} // namespace
