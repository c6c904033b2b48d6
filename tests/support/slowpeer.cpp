/*
 * Accepts one loopback connection on its own thread and drains it at a limited rate, counting the
 * bytes. The constructor listens before it starts the thread, so a client can connect as soon as
 * it returns. The count has no lock: received() joins the thread before reading it, and so blocks
 * until serve() has ended.
 */
#include "support/slowpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

bool readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

} // namespace

SlowPeer::SlowPeer(std::chrono::milliseconds delay, double bytesPerMs) : m_delay(delay), m_bytesPerMs(bytesPerMs)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The accepted socket inherits both. The sender's system buffer grows with the
    // segment size, to megabytes on the loopback's.
    const int small = 2048;
    ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const int segment = 536;
    ::setsockopt(m_listen, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // If any of these steps fails the port stays 0, and serve() returns at once.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(m_listen, 1) == 0 &&
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

SlowPeer::~SlowPeer()
{
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listen);
}

std::size_t SlowPeer::received()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_received;
}

void SlowPeer::serve()
{
    if (m_port == 0 || !readable(m_listen, 30000))
        return;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (readable(fd, 30000)) {
        std::this_thread::sleep_for(m_delay);
        // The clock starts after the delay, so the pause does not build up an allowance to read in
        // one burst.
        const auto start = std::chrono::steady_clock::now();
        char buffer[4096];
        for (;;) {
            // As much as the rate allows by now, a buffer ahead.
            const double elapsedMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // At 100 bytes per ms, 50 ms after the start, 5000 + 4096 = 9096 bytes may have been
            // read in total.
            const auto allowed = static_cast<std::size_t>(elapsedMs * m_bytesPerMs) + sizeof buffer;
            if (m_received >= allowed) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            if (!readable(fd, 5000))
                break;
            // The check above keeps allowed - m_received above zero; a zero-length recv would
            // return 0 and pass for a close.
            const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, allowed - m_received), 0);
            if (n <= 0)
                break;
            m_received += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}
