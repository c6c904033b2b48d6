/*
 * Creates the socket pair and maps the results of send() and recv() to PacketResult. Both calls
 * retry on EINTR and give WouldBlock instead of waiting; the caller then uses
 * waitForPacketSocket() and tries again. SOCK_SEQPACKET keeps packet bounds, so no code here joins
 * or splits data.
 */
#include "platform/system/packetsocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

bool openPacketPair(PacketPair& pair, int theirsAtLeast)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // Their end goes above the number asked, so that a later dup2 onto that number
    // never finds the descriptor already there (which would keep close-on-exec).
    const int theirs = ::fcntl(ends[1], F_DUPFD_CLOEXEC, theirsAtLeast);
    // Saved because the close() calls may change errno, which the caller reads on failure.
    const int error = errno;
    ::close(ends[1]);
    if (theirs < 0) {
        ::close(ends[0]);
        errno = error;
        return false;
    }
    // Filled in only on success; a failed call leaves the caller's pair untouched.
    pair.mine = ends[0];
    pair.theirs = theirs;
    return true;
}

PacketResult sendPacket(int fd, std::span<const char> packet)
{
    for (;;) {
        // With MSG_NOSIGNAL a closed peer shows up as EPIPE here instead of a signal.
        const ssize_t sent = ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == static_cast<ssize_t>(packet.size()))
            return PacketResult::Done;
        if (sent >= 0)
            return PacketResult::Failed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return PacketResult::WouldBlock;
        if (errno == EPIPE || errno == ECONNRESET)
            return PacketResult::Closed;
        return PacketResult::Failed;
    }
}

PacketResult receivePacket(int fd, std::span<char> buffer, std::size_t& size)
{
    for (;;) {
        // MSG_TRUNC makes recv() return the packet's real length: a 100-byte packet read into 64
        // bytes gives size 100, and the last 36 bytes are lost. The caller must compare size with
        // its buffer.
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return PacketResult::WouldBlock;
            if (errno == ECONNRESET || errno == EPIPE)
                return PacketResult::Closed;
            return PacketResult::Failed;
        }
        // Zero is the end of the connection; an empty packet would look the same.
        if (got == 0)
            return PacketResult::Closed;
        size = static_cast<std::size_t>(got);
        return PacketResult::Done;
    }
}

int waitForPacketSocket(int fd, bool forWrite, int timeoutMs)
{
    pollfd p{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? 1 : -1;
    // poll() also returns for a hang-up or an error, so 1 does not promise data; the next send or
    // receive tells.
    return ready > 0 ? 1 : 0;
}

bool isPacketSocket(int fd)
{
    int type = 0;
    socklen_t size = sizeof(type);
    // getsockopt() fails on a descriptor that is no socket, so files and terminals give false.
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

void closeDescriptor(int fd)
{
    if (fd >= 0)
        ::close(fd);
}
