#pragma once
// Loopback peers on plain sockets, so that what the far end sees (a refusal, a reset,
// the bytes) is visible without Qt. Every wait pumps the Qt events meanwhile, so the
// channel or engine under test keeps working on the same thread. The sockets are not
// inherited by programs the test starts (the channel host).
#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace netpeers {

using Ms = std::chrono::milliseconds;

// Handles Qt events for the given time.
void pump(Ms duration);
// Handles Qt events until the condition holds; false on time-out.
bool pumpUntil(const std::function<bool()>& condition, Ms timeout);

// A port on 127.0.0.1 that nobody listens on right now.
std::uint16_t freePort();

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    int get() const { return m_fd; }
    int release();
    void reset(int fd = -1);
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A connected TCP socket (either end).
class TcpPeer {
public:
    explicit TcpPeer(Fd fd) : m_fd(std::move(fd)) {}
    // Connects to 127.0.0.1:port; errno of the failure in `error` (0 when connected).
    static std::optional<TcpPeer> connectTo(std::uint16_t port, int* error = nullptr);

    bool send(const QByteArray& bytes);
    // Reads until `count` bytes arrived (pumping meanwhile); what arrived on time-out.
    QByteArray receive(std::size_t count, Ms timeout);
    // Waits for the far end's close: 0 for an orderly close, the errno of a reset, -1
    // when the connection is still up after the time-out.
    int waitForClose(Ms timeout);
    std::uint16_t localPort() const;
    void close() { m_fd.reset(); }
    // Closes with a reset instead of an orderly close.
    void abort();

private:
    Fd m_fd;
};

class TcpListener {
public:
    // Listens on 127.0.0.1 (port 0: any free port).
    explicit TcpListener(std::uint16_t port = 0);
    bool ok() const { return static_cast<bool>(m_fd); }
    std::uint16_t port() const { return m_port; }
    std::optional<TcpPeer> accept(Ms timeout);
    void close() { m_fd.reset(); }

private:
    Fd m_fd;
    std::uint16_t m_port = 0;
};

struct Datagram {
    QByteArray bytes;
    std::uint16_t fromPort = 0;
};

class UdpPeer {
public:
    explicit UdpPeer(std::uint16_t port = 0);
    bool ok() const { return static_cast<bool>(m_fd); }
    std::uint16_t port() const { return m_port; }
    bool sendTo(std::uint16_t port, const QByteArray& bytes);
    std::optional<Datagram> receive(Ms timeout);

private:
    Fd m_fd;
    std::uint16_t m_port = 0;
};

} // namespace netpeers
