// Network channels on loopback: how fast received TCP data reaches the receive queue,
// and the round trip of one byte through a channel (sent, echoed by the peer, queued).
// The channel runs on the main thread pumping events, as in a main-loop step; the peer
// is a plain socket in a thread of its own.
#include "comm/helperlibrarybinding.h"
#include "comm/localcommchannel.h"
#include "platform/helperlib/rxrecord.h"
#include "platform/helperlib/helperlibrary.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int listenLoopback(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) < 0 || ::listen(fd, 1) < 0)
        return -1;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Drains the receive queue; the number of data bytes taken.
std::size_t drain(std::vector<std::int16_t>& record, std::size_t& records)
{
    std::size_t bytes = 0;
    for (std::int32_t n; (n = HelperLibrary::instance().libRXQueueRead(record.data())) >= 0;) {
        bytes += std::size_t(n);
        ++records;
    }
    return bytes;
}

// What the channels read of the program: the library of this process, default options.
ChannelEnvironment& environment()
{
    static HelperLibraryBinding binding(HelperLibrary::instance());
    static ChannelEnvironment environment(binding);
    return environment;
}

void throughput()
{
    std::uint16_t port = 0;
    const int listener = listenLoopback(port);
    ClLocalCommChannel ch(environment());
    ch.setQueueID(1);
    ch.setChannelSettings(QStringLiteral("127.0.0.1:") + QString::number(port));
    ch.openChannel();
    const int peer = ::accept(listener, nullptr, nullptr);

    constexpr std::size_t kTotal = 256u << 20;
    std::atomic<bool> sent = false;
    std::thread sender([peer, &sent] {
        std::vector<char> chunk(64 * 1024, 'x');
        for (std::size_t done = 0; done < kTotal;) {
            const ssize_t n = ::send(peer, chunk.data(), std::min(chunk.size(), kTotal - done), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        sent = true;
    });
    std::vector<std::int16_t> record(kRxRecordMaxWords);
    std::size_t received = 0, records = 0;
    const auto start = Clock::now();
    auto last = start;
    // Data the queue could not take is lost, so the end is also when nothing came for a while.
    while (received < kTotal && !(sent && Clock::now() - last > std::chrono::milliseconds(500))) {
        QCoreApplication::processEvents();
        const std::size_t n = drain(record, records);
        if (n > 0) {
            received += n;
            last = Clock::now();
        }
    }
    const double s = std::chrono::duration<double>(last - start).count();
    sender.join();
    std::printf("TCP receive into the queue: %zu of %zu MiB in %.2f s = %.0f MiB/s, %zu records (%.0f bytes "
                "each)%s\n",
                received >> 20, kTotal >> 20, s, double(received >> 20) / s, records,
                double(received) / double(records), HelperLibrary::instance().libRXQueueStatus() == 2 ? ", the queue overflowed" : "");
    ::close(peer);
    ::close(listener);
}

void roundTrip()
{
    std::uint16_t port = 0;
    const int listener = listenLoopback(port);
    ClLocalCommChannel ch(environment());
    ch.setQueueID(2);
    ch.setChannelSettings(QStringLiteral("127.0.0.1:") + QString::number(port));
    ch.openChannel();
    const int peer = ::accept(listener, nullptr, nullptr);
    const int one = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    while (!ch.readyForTransmission())
        QCoreApplication::processEvents();

    std::atomic<bool> stop = false;
    std::thread echo([&] {
        char b[256];
        while (!stop) {
            const ssize_t n = ::recv(peer, b, sizeof b, 0);
            if (n <= 0)
                return;
            ::send(peer, b, std::size_t(n), MSG_NOSIGNAL);
        }
    });
    std::vector<std::int16_t> record(kRxRecordMaxWords);
    std::vector<double> us;
    QList<qint16> codes{'a', -1};
    for (int i = 0; i < 2000; ++i) {
        const auto t0 = Clock::now();
        ch.transmitData(codes, 0, 0);
        std::size_t records = 0;
        while (drain(record, records) == 0)
            QCoreApplication::processEvents();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    stop = true;
    ::shutdown(peer, SHUT_RDWR);
    echo.join();
    std::sort(us.begin(), us.end());
    std::printf("Round trip of one byte (send, echo, queued): median %.0f us, 99%% %.0f us, max %.0f us\n",
                us[us.size() / 2], us[us.size() * 99 / 100], us.back());
    ::close(peer);
    ::close(listener);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    throughput();
    roundTrip();
    return 0;
}
