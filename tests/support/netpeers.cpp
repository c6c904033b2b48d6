#include "support/netpeers.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace netpeers {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

std::uint16_t boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) < 0)
        return 0;
    return ntohs(a.sin_port);
}

// Waits for the descriptor to become readable, pumping events in short slices.
bool readable(int fd, Clock::time_point deadline)
{
    // The deadline is checked after the poll, so even a zero timeout gets one round. A hang-up or
    // socket error also makes poll return above 0, which lets the caller's recv report it; an
    // interrupted poll just goes round again.
    for (;;) {
        QCoreApplication::processEvents();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2) > 0)
            return true;
        if (Clock::now() >= deadline)
            return false;
    }
}

} // namespace

void pump(Ms duration)
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(Ms(1));
    }
}

bool pumpUntil(const std::function<bool()>& condition, Ms timeout)
{
    const auto end = Clock::now() + timeout;
    // The condition is asked before the clock, so a zero timeout still handles events once and can
    // succeed.
    for (;;) {
        QCoreApplication::processEvents();
        if (condition())
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(Ms(1));
    }
}

std::uint16_t freePort()
{
    // Binding to port 0 lets the kernel choose. The socket closes on return, which frees the
    // number for the caller but does not reserve it.
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a = loopback(0);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) < 0)
        return 0;
    return boundPort(fd.get());
}

Fd& Fd::operator=(Fd&& other) noexcept
{
    // release() empties the source first, so two Fds do not end up closing the same descriptor.
    if (this != &other)
        reset(other.release());
    return *this;
}

int Fd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Fd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

std::optional<TcpPeer> TcpPeer::connectTo(std::uint16_t port, int* error)
{
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a = loopback(port);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
        // errno is copied before the return, since closing fd on the way out may change it.
        if (error)
            *error = errno;
        return std::nullopt;
    }
    if (error)
        *error = 0;
    return TcpPeer(std::move(fd));
}

bool TcpPeer::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test program. A partial write continues at its offset: if 4000 of
        // 10000 bytes go, the next call offers 6000.
        const ssize_t n = ::send(m_fd.get(), bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray TcpPeer::receive(std::size_t count, Ms timeout)
{
    QByteArray got;
    const auto deadline = Clock::now() + timeout;
    char buffer[8192];
    // The result can exceed count, as a read takes up to 8192 bytes: asking for 10 with 50 waiting
    // gives 50. A close or an error ends the wait early.
    while (std::size_t(got.size()) < count && readable(m_fd.get(), deadline)) {
        const ssize_t n = ::recv(m_fd.get(), buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

int TcpPeer::waitForClose(Ms timeout)
{
    const auto deadline = Clock::now() + timeout;
    char buffer[4096];
    // Data still arriving is read and dropped, because the close is reported after the bytes
    // queued before it.
    while (readable(m_fd.get(), deadline)) {
        const ssize_t n = ::recv(m_fd.get(), buffer, sizeof buffer, 0);
        if (n == 0)
            return 0;
        if (n < 0)
            return errno;
    }
    return -1;
}

std::uint16_t TcpPeer::localPort() const { return boundPort(m_fd.get()); }

void TcpPeer::abort()
{
    // Lingering for zero seconds makes close discard unsent data and send a reset.
    const linger l{1, 0};
    ::setsockopt(m_fd.get(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    m_fd.reset();
}

TcpListener::TcpListener(std::uint16_t port)
{
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopback(port);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || ::listen(fd.get(), 8) < 0)
        return;
    m_port = boundPort(fd.get());
    m_fd = std::move(fd);
}

std::optional<TcpPeer> TcpListener::accept(Ms timeout)
{
    if (!m_fd || !readable(m_fd.get(), Clock::now() + timeout))
        return std::nullopt;
    // Accepted sockets do not inherit close-on-exec from the listener, so it is requested again
    // here.
    const int fd = ::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return TcpPeer(Fd(fd));
}

UdpPeer::UdpPeer(std::uint16_t port)
{
    Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in a = loopback(port);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) < 0)
        return;
    m_port = boundPort(fd.get());
    m_fd = std::move(fd);
}

bool UdpPeer::sendTo(std::uint16_t port, const QByteArray& bytes)
{
    sockaddr_in a = loopback(port);
    return ::sendto(m_fd.get(), bytes.constData(), std::size_t(bytes.size()), 0, reinterpret_cast<sockaddr*>(&a),
                    sizeof a) == bytes.size();
}

std::optional<Datagram> UdpPeer::receive(Ms timeout)
{
    if (!readable(m_fd.get(), Clock::now() + timeout))
        return std::nullopt;
    char buffer[65536];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(m_fd.get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    // Zero is a valid empty datagram here, not a close as with TCP. The buffer exceeds the largest
    // IPv4 UDP payload, 65507 bytes, so nothing is cut off.
    if (n < 0)
        return std::nullopt;
    return Datagram{QByteArray(buffer, n), ntohs(from.sin_port)};
}

} // namespace netpeers
