#pragma once
// The main program's end of the wire to one channel host process: synchronous calls
// with a time-out, one-way releases, and the end of the host. The host's objects on the
// client side share one connection; the host ends when the last of them lets go (the
// socket closes), and the connection then waits for the process.
//
// A call that fails (the host is gone, it does not answer in time, the answer is not
// understood) throws TravinelError and leaves the connection broken: every later call
// fails at once. A host that does not answer in time is ended.
#include "comm/channelhostwire.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>

class ChannelHostConnection {
public:
    // Each call's answer must come within this time.
    static constexpr int kDefaultTimeoutMs = 5000;
    // At the end the host is given this long to close its channels and exit.
    static constexpr int kExitWaitMs = 3000;
    // The descriptor number the host finds its end of the wire at.
    static constexpr int kHostDescriptor = 3;
    // Code of the TravinelError thrown for a failed call.
    static constexpr int kCallFailedCode = 1050;

    // Takes over a connected SOCK_SEQPACKET descriptor; pid: the host process to wait
    // for at the end, or -1.
    ChannelHostConnection(int fd, pid_t pid, int timeoutMs = kDefaultTimeoutMs);
    // Closes the socket (the host then ends) and waits for the process.
    ~ChannelHostConnection();
    ChannelHostConnection(const ChannelHostConnection&) = delete;
    ChannelHostConnection& operator=(const ChannelHostConnection&) = delete;

    // Starts the host program with its end of a new socketpair and the arguments given
    // after it; throws TravinelError when it cannot be started.
    static std::shared_ptr<ChannelHostConnection> start(const QString& program, int timeoutMs = kDefaultTimeoutMs,
                                                        const QStringList& arguments = {});

    // Sends a call and waits for its answer; the results. A Fault answer or any failure
    // throws TravinelError.
    QByteArray call(qint32 objectId, qint32 memberId, hostwire::FrameKind kind, const QByteArray& arguments = {});
    // Tells the host that the object is no longer used; never fails.
    void release(qint32 objectId) noexcept;

    bool broken() const { return m_fd < 0; }
    pid_t pid() const { return m_pid; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    [[noreturn]] void fail(const QString& reason, bool endHost);
    void closeSocket();
    void reapHost();

    int m_fd = -1;
    pid_t m_pid = -1;
    int m_timeoutMs = kDefaultTimeoutMs;
    quint32 m_nextCallId = 1;
    hostwire::MessageReader m_reader;
};
