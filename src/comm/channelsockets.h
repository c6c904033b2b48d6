#pragma once
// The two sockets of a network channel: the data socket (a TCP client's connection, a
// server's accepted peer, or the UDP socket) and the listening socket of a TCP server.
// Their notifications reach the owning channel as the events below, on the UI thread,
// while events are pumped (QCoreApplication::processEvents).
//
// Failures of calls that cannot complete throw ChannelCallError with the system's error
// number and text (EADDRINUSE, EACCES ...); a failure that no system error stands behind
// (a failed host lookup) has number 0 and Qt's text.
#include "comm/commchanneltypes.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

enum class SocketState {
    Closed,
    Open,       // a bound UDP socket
    Listening,
    Connecting, // host lookup or connection under way
    Connected,
    Closing,
    Error,      // failed; stays so until closed
};

class ChannelSockets {
public:
    ChannelSockets();
    ~ChannelSockets();
    ChannelSockets(const ChannelSockets&) = delete;
    ChannelSockets& operator=(const ChannelSockets&) = delete;

    // ---- Events ---------------------------------------------------------------------
    std::function<void()> evFormInputData;
    std::function<void(const ChannelCallError& error)> evCommError;
    std::function<void(const ChannelCallError& error)> evListenError;
    // A peer waits on the listening socket: acceptRequest or refuseRequests.
    std::function<void()> evConnectionRequest;
    // The data socket's peer closed the connection.
    std::function<void()> evConnectionClosed;
    // The data socket's outgoing connection is up.
    std::function<void()> evConnected;
    // The retry timer ran out.
    std::function<void()> evRetryTimer;
    // The hold timer ran out: see whether held data can be taken now.
    std::function<void()> evHoldTimer;

    // ---- Data socket ----------------------------------------------------------------
    SocketState commState() const;
    bool isUdp() const;
    // Starts a TCP connection; the outcome arrives as evConnected or evCommError.
    void connectTcp(const QString& host, quint16 port);
    // Binds a UDP socket to the local port on every IPv4 address.
    void bindUdp(quint16 localPort);
    // SO_REUSEADDR and SO_BROADCAST on the UDP socket, both on or both off; errors are
    // ignored.
    void adjustUdpReuseAndBroadcastFlags(bool flagsEnabled);
    void closeComm();
    // Sends on the connected TCP socket, as far as the system takes it now.
    void sendStream(const QByteArray& bytes);
    // Hands what waits in the TCP socket's own buffer to the system, as far as it takes
    // it now; true when nothing waits there any more (or nothing can leave: no
    // connection).
    bool flushStream();
    // While held, the stream's small writes gather into full packets; releasing sends
    // what waits.
    void holdStreamPush(bool hold);
    void sendDatagram(const QByteArray& bytes, const QHostAddress& host, quint16 port);
    // Everything waiting: one piece for a TCP socket, one piece per datagram for UDP
    // (whose sender becomes the remote host).
    std::vector<QByteArray> readAll();
    // Remote address and port of the last peer (kept after it left); "" and 0 before
    // the first.
    QString remoteHostIP() const { return m_remoteHostIP; }
    quint16 remotePort() const { return m_remotePort; }
    // The sender of the last datagram, if one arrived since binding.
    bool hasDatagramSender() const { return m_datagramSender; }
    QHostAddress datagramSender() const { return m_senderAddress; }

    // ---- Listening socket ------------------------------------------------------------
    SocketState listenState() const;
    // Listens on every IPv4 address.
    void listen(quint16 port);
    void closeListen();
    // Takes the first waiting peer as the data socket; false when none waits.
    bool acceptRequest();
    // Resets every waiting peer, so it sees the refusal at once.
    void refuseRequests();

    // The data socket's descriptor, -1 without one: the main loop's idle wait ends
    // when it becomes readable.
    qintptr dataDescriptor() const;
    // Bytes of the data socket written but not yet handed to the system.
    qint64 bytesToWrite() const;
    // Bytes the data socket holds, not yet read.
    qint64 bytesAvailable() const;

    // ---- Retry timer ------------------------------------------------------------------
    void startRetryTimer(int milliseconds);
    void stopRetryTimer();
    // Data left in the socket while the receive queue was full are looked at again.
    void startHoldTimer(int milliseconds);

private:
    void attach(QAbstractSocket* socket);
    void detach();
    void onCommError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void bury(QAbstractSocket* socket);
    void rememberPeer(const QHostAddress& address, quint16 port);
    // A single-shot timer made on first use, raising the event when it runs out.
    QTimer& singleShot(QTimer*& timer, std::function<void()> ChannelSockets::*event);
    QTcpSocket& tcpSocket();
    QUdpSocket& udpSocket();
    QTcpServer& server();

    // Marks the delivery of a socket's notification, during which no socket is deleted.
    class SignalScope {
    public:
        explicit SignalScope(ChannelSockets& sockets) : m_sockets(sockets) { ++m_sockets.m_signalDepth; }
        ~SignalScope();
        SignalScope(const SignalScope&) = delete;
        SignalScope& operator=(const SignalScope&) = delete;

    private:
        ChannelSockets& m_sockets;
    };

    QObject* m_context;           // parent of every socket and the timer
    QTcpSocket* m_tcp = nullptr;  // the client socket, reused
    QUdpSocket* m_udp = nullptr;  // reused
    QTcpServer* m_server = nullptr;
    QTimer* m_retryTimer = nullptr;
    QTimer* m_holdTimer = nullptr;
    QAbstractSocket* m_comm = nullptr; // the data socket in use, if any
    bool m_commFailed = false;
    bool m_listenFailed = false;
    QString m_remoteHostIP;
    quint16 m_remotePort = 0;
    bool m_datagramSender = false;
    QHostAddress m_senderAddress;
    int m_signalDepth = 0;
};
