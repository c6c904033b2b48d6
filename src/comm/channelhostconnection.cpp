/*
 * Runs a helper process at the far end of a socket pair and makes blocking calls to it. start()
 * spawns the process and wraps the parent's end; call() sends a numbered frame, then alternates
 * reading and waiting until the answer with that number arrives or the deadline passes. Breakdowns
 * go through fail(), which closes the socket and throws, so a negative m_fd marks a broken
 * connection. Nothing here locks, so calls and releases must not overlap on two threads.
 */
#include "comm/channelhostconnection.h"

#include "core/travinelerror.h"

#include "platform/system/childprocess.h"
#include "platform/system/packetsocket.h"
#include "platform/system/systemerror.h"

#include <cerrno>
#include <chrono>

using namespace hostwire;

namespace {

const QString kSource = QStringLiteral("TravinelChannelHost");

} // namespace

ChannelHostConnection::ChannelHostConnection(int fd, pid_t pid, int timeoutMs)
    : m_fd(fd), m_pid(pid), m_timeoutMs(timeoutMs)
{
}

ChannelHostConnection::~ChannelHostConnection()
{
    // The order matters: the host ends when the socket closes, so waiting first would spend
    // kExitWaitMs on a host that still sees a live connection.
    closeSocket();
    reapHost();
}

std::shared_ptr<ChannelHostConnection> ChannelHostConnection::start(const QString& program, int timeoutMs,
                                                                   const QStringList& arguments)
{
    PacketPair wire;
    if (!openPacketPair(wire, kHostDescriptor + 1))
        throw TravinelError(kCallFailedCode, kSource,
                            QStringLiteral("The channel host could not be started: ") + systemErrorText(errno));
    // A process group of its own keeps the terminal's Ctrl-C away from the host: it
    // ends when the program closes the wire, however the program ends.
    int error = 0;
    const pid_t pid = spawnChild(program, QStringList{QStringLiteral("--fd"), QString::number(kHostDescriptor)} + arguments,
                                 wire.theirs, kHostDescriptor, error);
    // Closed on success and failure alike. If the parent kept this copy, the host's exit would not
    // close the last one, and call() would run into its time-out instead of reading Closed.
    closeDescriptor(wire.theirs);
    if (pid < 0) {
        closeDescriptor(wire.mine);
        throw TravinelError(kCallFailedCode, kSource,
                            QStringLiteral("The channel host ") + program + QStringLiteral(" could not be started: ") +
                                systemErrorText(error));
    }
    return std::make_shared<ChannelHostConnection>(wire.mine, pid, timeoutMs);
}

QByteArray ChannelHostConnection::call(qint32 objectId, qint32 memberId, FrameKind kind, const QByteArray& arguments)
{
    if (m_fd < 0)
        throw TravinelError(kCallFailedCode, kSource, QStringLiteral("The channel host is no longer connected."));
    Frame request;
    request.callId = m_nextCallId++;
    request.objectId = objectId;
    request.memberId = memberId;
    request.kind = kind;
    request.arguments = arguments;
    // Taken before sending, so a slow send counts too: with 5000 ms allowed and 1200 ms spent
    // sending, about 3800 ms remain for the answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
    if (!sendMessage(m_fd, encodeFrame(request), m_timeoutMs)) {
        if (errno == ETIMEDOUT)
            fail(QStringLiteral("The channel host did not answer within %1 ms.").arg(m_timeoutMs), true);
        if (errno == EPIPE || errno == ECONNRESET)
            fail(QStringLiteral("The channel host has ended."), true);
        fail(QStringLiteral("The connection to the channel host failed (") + systemErrorText(errno) + QStringLiteral(")."),
             true);
    }

    for (;;) {
        QByteArray message;
        const ReadResult result = m_reader.read(m_fd, message);
        if (result == ReadResult::Message) {
            Frame answer;
            // One call is outstanding at a time, so a foreign number means the ends are out of
            // step. It cannot be a late answer, since a time-out closes the socket.
            if (!decodeFrame(message, answer) || answer.callId != request.callId ||
                (answer.kind != FrameKind::Reply && answer.kind != FrameKind::Fault))
                fail(QStringLiteral("The channel host gave an answer that does not belong to the call."), true);
            if (answer.kind == FrameKind::Reply)
                return answer.arguments;
            // The code is read to reach the description behind it. Throwing directly instead of
            // through fail() keeps the socket open for the next call.
            QDataStream in(answer.arguments);
            prepareStream(in);
            qint32 code = 0;
            QString description;
            in >> code >> description;
            // The call was refused; the host itself is fine.
            throw TravinelError(kCallFailedCode, kSource, description);
        }
        if (result == ReadResult::Closed)
            fail(QStringLiteral("The channel host has ended."), false);
        if (result == ReadResult::Failed)
            fail(QStringLiteral("The connection to the channel host failed (") + systemErrorText(errno) +
                     QStringLiteral(")."),
                 true);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                               std::chrono::steady_clock::now());
        if (left.count() <= 0)
            fail(QStringLiteral("The channel host did not answer within %1 ms.").arg(m_timeoutMs), true);
        // The cast rounds down, so one is added: 7.6 ms left gives 7 and a wait of 8. After the
        // wait the read comes first again, so an answer arriving at the last moment is still
        // taken.
        if (waitForPacketSocket(m_fd, false, static_cast<int>(left.count()) + 1) < 0)
            fail(QStringLiteral("The connection to the channel host failed (") + systemErrorText(errno) +
                     QStringLiteral(")."),
                 true);
    }
}

void ChannelHostConnection::release(qint32 objectId) noexcept
{
    if (m_fd < 0)
        return;
    try {
        // Without arguments the frame fits one packet, so it is sent whole or not at all and
        // cannot leave half a message before the next call.
        Frame note;
        note.callId = m_nextCallId++;
        note.objectId = objectId;
        note.kind = FrameKind::Release;
        // A host that does not take it at once is ended with the connection anyway.
        (void)sendMessage(m_fd, encodeFrame(note), 0);
    } catch (...) {
        // A release never fails (see the header): the object goes with the host at the
        // latest.
    }
}

// Callers build the reason from errno before this runs, as closing may change errno. m_pid is kept
// even after a kill, because the destructor still has to reap the process.
void ChannelHostConnection::fail(const QString& reason, bool endHost)
{
    closeSocket();
    // A host that cannot be talked to any more would only keep its devices open.
    if (endHost)
        killChild(m_pid);
    throw TravinelError(kCallFailedCode, kSource, reason);
}

void ChannelHostConnection::closeSocket()
{
    closeDescriptor(m_fd);
    m_fd = -1;
}

void ChannelHostConnection::reapHost()
{
    reapChild(m_pid, kExitWaitMs);
    m_pid = -1;
}
