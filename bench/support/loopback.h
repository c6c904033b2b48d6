#pragma once
// What the benchmarks share: loopback TCP sockets for peers that run in a thread of the
// benchmark, and the spread of measured times.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace benchsupport {

// ---- Sockets ---------------------------------------------------------------------------

inline int listenLocal(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays zero, which makes bind pick a free one, so benchmarks need no fixed port
    // number.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 4);
    // Only after bind can the chosen port be read back; it arrives in network byte order.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

inline int connectLocal(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Turns off Nagle's algorithm, so small writes leave at once instead of waiting for earlier data
// to be acknowledged.
inline void noDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

inline bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // send may take only part of the data: if 600 of 1000 bytes go, the loop continues with
        // 400. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool readExactly(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        // Zero means the peer closed its side; the buffer may then be partly filled.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// ---- Figures ---------------------------------------------------------------------------

inline double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank: for 10 values, 0.5 gives index 5 and 0.99 gives index 9. The
    // values must not be empty, which reportSpread checks before calling.
    return values[std::min(values.size() - 1, static_cast<size_t>(p * double(values.size() - 1) + 0.5))];
}

inline void reportSpread(const char* what, const std::vector<double>& values)
{
    if (values.empty()) {
        std::printf("  %-34s no values\n", what);
        return;
    }
    std::printf("  %-34s n=%6zu  p50 %8.3f  p99 %8.3f  max %8.3f ms\n", what, values.size(), percentile(values, 0.5),
                percentile(values, 0.99), *std::max_element(values.begin(), values.end()));
}

} // namespace benchsupport
