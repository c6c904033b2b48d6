#pragma once
// The far end of a TCP client channel in the test's own process: listens on 127.0.0.1,
// takes one connection, keeps what arrives and may answer, and notes the close. It runs
// while the test's thread handles events (the program's steps, or waitForData); for a
// peer the test drives itself see support/netpeers.h.
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

class TcpPeer {
public:
    TcpPeer();
    quint16 port() const { return server.serverPort(); }
    void send(const QByteArray& bytes);
    // Takes what still waits in the socket (the program may have ended meanwhile).
    void takeRemainingData();

    QTcpServer server;
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;
    bool closed = false; // the channel closed the connection
    qsizetype handled = 0; // for respond: how much of received it has answered
    // Called after each arrival.
    std::function<void(TcpPeer&)> respond;
};
