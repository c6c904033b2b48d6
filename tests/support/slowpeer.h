#pragma once
// A TCP peer on 127.0.0.1 that reads slowly: a small receive buffer and small segments
// (so the sender's system buffer stays small too and the rest waits in the sender),
// nothing read until a while after the first byte, then at a fixed rate until the
// connection closes. It takes one connection and runs on its own thread, so it reads
// while the program under test is busy, stopping for instance.
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <thread>

class SlowPeer {
public:
    SlowPeer(std::chrono::milliseconds delay, double bytesPerMs);
    ~SlowPeer();
    SlowPeer(const SlowPeer&) = delete;
    SlowPeer& operator=(const SlowPeer&) = delete;

    quint16 port() const { return m_port; }
    // What arrived, once the connection closed (or the peer gave up waiting: 30 s for
    // the connection and the first byte, 5 s for each further one).
    std::size_t received();

private:
    void serve();

    std::chrono::milliseconds m_delay;
    double m_bytesPerMs;
    int m_listen = -1;
    quint16 m_port = 0;
    std::size_t m_received = 0;
    std::thread m_thread;
};
