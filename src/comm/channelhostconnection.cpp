#include "comm/channelhostconnection.h"

#include "core/travinelerror.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

using namespace hostwire;

namespace {

const QString kSource = QStringLiteral("TravinelChannelHost");

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

ChannelHostConnection::ChannelHostConnection(int fd, pid_t pid, int timeoutMs)
    : m_fd(fd), m_pid(pid), m_timeoutMs(timeoutMs)
{
}

ChannelHostConnection::~ChannelHostConnection()
{
    closeSocket();
    reapHost();
}

std::shared_ptr<ChannelHostConnection> ChannelHostConnection::start(const QString& program, int timeoutMs,
                                                                   const QStringList& arguments)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        throw TravinelError(kCallFailedCode, kSource,
                            QStringLiteral("The channel host could not be started: ") + errnoText(errno));
    // The host's end goes to a fixed number; taken from a copy above it, so that the
    // copy is never that number itself (dup2 onto itself would keep close-on-exec).
    const int hostEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kHostDescriptor + 1);
    ::close(ends[1]);
    if (hostEnd < 0) {
        const int error = errno;
        ::close(ends[0]);
        throw TravinelError(kCallFailedCode, kSource,
                            QStringLiteral("The channel host could not be started: ") + errnoText(error));
    }

    const QByteArray path = program.toLocal8Bit();
    const QByteArray fdText = QByteArray::number(kHostDescriptor);
    std::vector<QByteArray> extra;
    for (const QString& argument : arguments)
        extra.push_back(argument.toLocal8Bit());
    std::vector<char*> argv{const_cast<char*>(path.constData()), const_cast<char*>("--fd"),
                            const_cast<char*>(fdText.constData())};
    for (QByteArray& argument : extra)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, hostEnd, kHostDescriptor);
    // A process group of its own keeps the terminal's Ctrl-C away from the host: it
    // ends when the program closes the wire, however the program ends. Signals start
    // unblocked and with their default actions.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(hostEnd);
    if (rc != 0) {
        ::close(ends[0]);
        throw TravinelError(kCallFailedCode, kSource,
                            QStringLiteral("The channel host ") + program + QStringLiteral(" could not be started: ") +
                                errnoText(rc));
    }
    return std::make_shared<ChannelHostConnection>(ends[0], pid, timeoutMs);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
    if (!sendMessage(m_fd, encodeFrame(request), m_timeoutMs)) {
        if (errno == ETIMEDOUT)
            fail(QStringLiteral("The channel host did not answer within %1 ms.").arg(m_timeoutMs), true);
        if (errno == EPIPE || errno == ECONNRESET)
            fail(QStringLiteral("The channel host has ended."), true);
        fail(QStringLiteral("The connection to the channel host failed (") + errnoText(errno) + QStringLiteral(")."),
             true);
    }

    for (;;) {
        QByteArray message;
        const ReadResult result = m_reader.read(m_fd, message);
        if (result == ReadResult::Message) {
            Frame answer;
            if (!decodeFrame(message, answer) || answer.callId != request.callId ||
                (answer.kind != FrameKind::Reply && answer.kind != FrameKind::Fault))
                fail(QStringLiteral("The channel host gave an answer that does not belong to the call."), true);
            if (answer.kind == FrameKind::Reply)
                return answer.arguments;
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
            fail(QStringLiteral("The connection to the channel host failed (") + errnoText(errno) +
                     QStringLiteral(")."),
                 true);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                               std::chrono::steady_clock::now());
        if (left.count() <= 0)
            fail(QStringLiteral("The channel host did not answer within %1 ms.").arg(m_timeoutMs), true);
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR)
            fail(QStringLiteral("The connection to the channel host failed (") + errnoText(errno) +
                     QStringLiteral(")."),
                 true);
    }
}

void ChannelHostConnection::release(qint32 objectId) noexcept
{
    if (m_fd < 0)
        return;
    try {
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

void ChannelHostConnection::fail(const QString& reason, bool endHost)
{
    closeSocket();
    // A host that cannot be talked to any more would only keep its devices open.
    if (endHost && m_pid > 0)
        ::kill(m_pid, SIGKILL);
    throw TravinelError(kCallFailedCode, kSource, reason);
}

void ChannelHostConnection::closeSocket()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void ChannelHostConnection::reapHost()
{
    if (m_pid <= 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWaitMs);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_pid = -1;
}
