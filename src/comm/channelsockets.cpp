/*
 * Wraps Qt's TCP, UDP and server sockets and passes their signals on as callbacks. Whichever
 * socket carries data is m_comm: connectTcp, bindUdp and acceptRequest put it in place through
 * attach(), which wires its signals, and detach() undoes that. The client and UDP sockets are made
 * on first use and kept, while accepted ones are deleted after use. Callbacks run inside a
 * SignalScope, whose depth count makes bury() postpone deletion, so a handler may close the very
 * socket that called it.
 */
#include "comm/channelsockets.h"

#include "platform/system/socketoptions.h"

#include <QNetworkDatagram>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <cerrno>

namespace {

// What one notification takes from a TCP socket at most. The rest waits in the system,
// whose flow control holds the sender back, instead of flooding the receive queue.
constexpr qint64 kTcpReadChunk = 64 * 1024;

// An IPv4 peer can be reported in IPv6-mapped form; converting it back gives the same dotted text
// for one host whichever way Qt reports it.
QString addressText(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

// The system error (errno) behind a Qt socket error; 0 where none does, or where Qt's
// error stands for several that its text does not tell apart.
int socketSystemError(QAbstractSocket::SocketError error, const QString& description)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return ECONNREFUSED;
    case QAbstractSocket::SocketAccessError: return EACCES;
    case QAbstractSocket::SocketTimeoutError: return ETIMEDOUT;
    case QAbstractSocket::DatagramTooLargeError: return EMSGSIZE;
    case QAbstractSocket::AddressInUseError: return EADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError: return EADDRNOTAVAIL;
    case QAbstractSocket::TemporaryError: return EAGAIN;
    // The match is on Qt's English wording and is case-sensitive; other text falls through to 0,
    // and socketCallError then passes on Qt's description instead of a system error.
    case QAbstractSocket::NetworkError:
        // Qt's one error for these; its text tells which.
        if (description.contains(QLatin1String("Network unreachable")))
            return ENETUNREACH;
        if (description.contains(QLatin1String("Host unreachable")))
            return EHOSTUNREACH;
        if (description.contains(QLatin1String("timed out")))
            return ETIMEDOUT;
        return 0;
    default:
        // A closed connection, a failed host lookup, and what Qt does not tell apart.
        return 0;
    }
}

// A failed socket call as the channel reports it.
ChannelCallError socketCallError(QAbstractSocket::SocketError error, const QString& description)
{
    const int number = socketSystemError(error, description);
    return number != 0 ? ChannelCallError::ofSystem(number) : ChannelCallError(0, description);
}

} // namespace

// A count rather than a flag, because a handler that pumps events can start another delivery; the
// end of the inner one must not allow deletion while the outer still runs.
ChannelSockets::SignalScope::~SignalScope() { --m_sockets.m_signalDepth; }

ChannelSockets::ChannelSockets() : m_context(new QObject) {}

ChannelSockets::~ChannelSockets()
{
    if (m_comm)
        detach();
    if (m_server)
        m_server->close();
    // The context owns every socket, those waiting for their deletion included.
    delete m_context;
}

// ---- Data socket ----------------------------------------------------------------------

SocketState ChannelSockets::commState() const
{
    // Tested first because Qt's socket drops back to unconnected after a failure, which would
    // otherwise read as Closed. The flag lasts until the socket is detached or another is
    // attached.
    if (m_commFailed)
        return SocketState::Error;
    if (!m_comm)
        return SocketState::Closed;
    switch (m_comm->state()) {
    case QAbstractSocket::UnconnectedState: return SocketState::Closed;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState: return SocketState::Connecting;
    case QAbstractSocket::ConnectedState: return SocketState::Connected;
    case QAbstractSocket::BoundState: return SocketState::Open;
    case QAbstractSocket::ClosingState: return SocketState::Closing;
    case QAbstractSocket::ListeningState: return SocketState::Listening;
    }
    return SocketState::Closed;
}

// The null test is needed: before first use both pointers are null and would compare equal.
bool ChannelSockets::isUdp() const { return m_comm && m_comm == m_udp; }

QTcpSocket& ChannelSockets::tcpSocket()
{
    if (!m_tcp) {
        m_tcp = new QTcpSocket(m_context);
        m_tcp->setReadBufferSize(kTcpReadChunk);
    }
    return *m_tcp;
}

QUdpSocket& ChannelSockets::udpSocket()
{
    if (!m_udp)
        m_udp = new QUdpSocket(m_context);
    return *m_udp;
}

QTcpServer& ChannelSockets::server()
{
    if (!m_server) {
        m_server = new QTcpServer(m_context);
        QObject::connect(m_server, &QTcpServer::newConnection, m_context, [this] {
            SignalScope scope(*this);
            // With no handler set the peers are turned away; otherwise they would stay pending
            // with nobody to take them.
            if (evConnectionRequest)
                evConnectionRequest();
            else
                refuseRequests();
        });
        QObject::connect(m_server, &QTcpServer::acceptError, m_context, [this](QAbstractSocket::SocketError e) {
            SignalScope scope(*this);
            m_listenFailed = true;
            if (evListenError)
                evListenError(socketCallError(e, m_server->errorString()));
        });
    }
    return *m_server;
}

void ChannelSockets::attach(QAbstractSocket* socket)
{
    // Connecting the signals twice would deliver each event twice. As this return also leaves
    // m_commFailed alone, callers that reuse a socket detach it first.
    if (m_comm == socket)
        return;
    if (m_comm)
        detach();
    m_comm = socket;
    m_commFailed = false;
    QObject::connect(socket, &QIODevice::readyRead, m_context, [this] {
        SignalScope scope(*this);
        if (evFormInputData)
            evFormInputData();
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, m_context,
                     [this](QAbstractSocket::SocketError e) { onCommError(e); });
    QObject::connect(socket, &QAbstractSocket::disconnected, m_context, [this] { onDisconnected(); });
    QObject::connect(socket, &QAbstractSocket::connected, m_context, [this, socket] {
        SignalScope scope(*this);
        rememberPeer(socket->peerAddress(), socket->peerPort());
        if (evConnected)
            evConnected();
    });
}

// Stops the socket's notifications and closes it; an accepted socket is deleted once
// no signal of it is being delivered.
void ChannelSockets::detach()
{
    QAbstractSocket* socket = m_comm;
    m_comm = nullptr;
    m_commFailed = false;
    if (!socket)
        return;
    // Must come before abort(), which can emit disconnected; the channel would then take its own
    // closing for the peer's. Only connections made with m_context as receiver are cut.
    QObject::disconnect(socket, nullptr, m_context, nullptr);
    socket->abort();
    // The two reusable sockets stay for the next connectTcp or bindUdp; what remains is an
    // accepted socket.
    if (socket != m_tcp && socket != m_udp)
        bury(socket);
}

// A socket whose own notification is being delivered (Qt goes on using it after our
// handler returns) is deleted once the event handling is back at the top.
void ChannelSockets::bury(QAbstractSocket* socket)
{
    // The depth covers deliveries from all sockets and timers, not just this one's, so deletion
    // may be postponed without need but does not happen under a running handler. A postponed
    // socket still belongs to m_context and goes with it at the latest.
    if (m_signalDepth == 0)
        delete socket;
    else
        socket->deleteLater();
}

void ChannelSockets::onCommError(QAbstractSocket::SocketError error)
{
    SignalScope scope(*this);
    // A peer that closes or resets the connection is reported by onDisconnected.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    if (!m_comm)
        return;
    // Set before the event, so a handler that asks for commState already sees Error.
    m_commFailed = true;
    if (evCommError)
        evCommError(socketCallError(error, m_comm->errorString()));
}

// The socket stays attached, so bytes Qt had already buffered can still be fetched with readAll.
void ChannelSockets::onDisconnected()
{
    SignalScope scope(*this);
    if (evConnectionClosed)
        evConnectionClosed();
}

void ChannelSockets::rememberPeer(const QHostAddress& address, quint16 port)
{
    m_remoteHostIP = addressText(address);
    m_remotePort = port;
}

void ChannelSockets::connectTcp(const QString& host, quint16 port)
{
    QTcpSocket& s = tcpSocket();
    // Drops the earlier connection and its signals, so that attach() wires the socket afresh and
    // clears the failure flag. A different socket in use is detached by attach() itself.
    if (m_comm == &s)
        detach();
    attach(&s);
    // Connecting comes after attach(), so no signal of the attempt can be missed.
    s.connectToHost(host, port);
}

void ChannelSockets::bindUdp(quint16 localPort)
{
    QUdpSocket& s = udpSocket();
    if (m_comm == &s)
        detach();
    m_datagramSender = false;
    // Attached only once bound. When binding fails, a TCP socket in use stays the data socket,
    // while an earlier UDP binding is already gone and commState reads Closed.
    if (!s.bind(QHostAddress::AnyIPv4, localPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        throw socketCallError(s.error(), s.errorString());
    attach(&s);
}

void ChannelSockets::adjustUdpReuseAndBroadcastFlags(bool flagsEnabled)
{
    if (!m_udp)
        return;
    setReuseAndBroadcast(m_udp->socketDescriptor(), flagsEnabled);
}

void ChannelSockets::closeComm()
{
    detach();
}

void ChannelSockets::sendStream(const QByteArray& bytes)
{
    // Qt buffers what the system does not take, so a full write means accepted, not sent;
    // bytesToWrite and flushStream tell what still waits.
    if (!m_comm || m_comm->write(bytes) != bytes.size())
        throw m_comm ? socketCallError(m_comm->error(), m_comm->errorString()) : ChannelCallError::ofSystem(ENOTCONN);
    m_comm->flush();
}

bool ChannelSockets::flushStream()
{
    // True without a connection as well, so a caller repeating this until it succeeds does not
    // wait for bytes that can no longer leave.
    if (!m_comm || m_comm == m_udp || m_comm->state() != QAbstractSocket::ConnectedState)
        return true;
    m_comm->flush();
    return m_comm->bytesToWrite() == 0;
}

void ChannelSockets::holdStreamPush(bool hold)
{
    // sendStream flushes every write, so the system holds all that waits.
    if (m_comm && m_comm != m_udp)
        setStreamCork(m_comm->socketDescriptor(), hold);
}

void ChannelSockets::sendDatagram(const QByteArray& bytes, const QHostAddress& host, quint16 port)
{
    // The UDP socket object outlives its use, so its existence alone does not show that it is the
    // data socket.
    if (!m_udp || m_comm != m_udp)
        throw ChannelCallError::ofSystem(ENOTCONN);
    if (m_udp->writeDatagram(bytes, host, port) != bytes.size())
        throw socketCallError(m_udp->error(), m_udp->errorString());
}

std::vector<QByteArray> ChannelSockets::readAll()
{
    std::vector<QByteArray> pieces;
    if (!m_comm)
        return pieces;
    if (m_comm == m_udp) {
        // Drained completely, because Qt does not signal readyRead again while a datagram is left
        // unread. With several senders waiting, the last one read becomes the remote host. An
        // empty datagram still gives an empty piece, whereas an empty TCP read gives none.
        while (m_udp->hasPendingDatagrams()) {
            const QNetworkDatagram d = m_udp->receiveDatagram();
            if (!d.isValid())
                break;
            rememberPeer(d.senderAddress(), static_cast<quint16>(d.senderPort()));
            m_senderAddress = d.senderAddress();
            m_datagramSender = true;
            pieces.push_back(d.data());
        }
        return pieces;
    }
    QByteArray bytes = m_comm->readAll();
    if (!bytes.isEmpty())
        pieces.push_back(std::move(bytes));
    return pieces;
}

// ---- Listening socket -------------------------------------------------------------------

SocketState ChannelSockets::listenState() const
{
    if (m_listenFailed)
        return SocketState::Error;
    return m_server && m_server->isListening() ? SocketState::Listening : SocketState::Closed;
}

void ChannelSockets::listen(quint16 port)
{
    QTcpServer& s = server();
    // A QTcpServer that is already listening refuses a second listen(), so moving to another port
    // needs the close first.
    if (s.isListening())
        s.close();
    // Only acceptError sets this flag, so a listen() that throws leaves listenState at Closed, not
    // Error.
    m_listenFailed = false;
    if (!s.listen(QHostAddress::AnyIPv4, port))
        throw socketCallError(s.serverError(), s.errorString());
}

qint64 ChannelSockets::bytesToWrite() const { return m_comm ? m_comm->bytesToWrite() : 0; }

qint64 ChannelSockets::bytesAvailable() const { return m_comm ? m_comm->bytesAvailable() : 0; }

qintptr ChannelSockets::dataDescriptor() const { return m_comm ? m_comm->socketDescriptor() : -1; }

void ChannelSockets::closeListen()
{
    m_listenFailed = false;
    if (!m_server)
        return;
    // Refused before closing, because close() discards the pending connections and they could no
    // longer be reset one by one.
    refuseRequests();
    m_server->close();
}

bool ChannelSockets::acceptRequest()
{
    if (!m_server)
        return false;
    QTcpSocket* s = m_server->nextPendingConnection();
    if (!s)
        return false;
    // Qt makes the new socket a child of the server; moved to m_context, it no longer depends on
    // the server's lifetime.
    s->setParent(m_context);
    s->setReadBufferSize(kTcpReadChunk);
    attach(s);
    // An accepted socket is connected from the start and will not emit connected, so the peer is
    // noted here instead of in attach()'s handler.
    rememberPeer(s->peerAddress(), s->peerPort());
    return true;
}

void ChannelSockets::refuseRequests()
{
    if (!m_server)
        return;
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        s->setParent(m_context);
        // Has to be set while the descriptor is open, since abort() closes it.
        setResetOnClose(s->socketDescriptor());
        s->abort();
        bury(s);
    }
}

// ---- Retry timer --------------------------------------------------------------------------

QTimer& ChannelSockets::singleShot(QTimer*& timer, std::function<void()> ChannelSockets::*event)
{
    // The pointer comes in by reference, so the new timer lands in the caller's member and is made
    // once. The event is looked up when the timer fires, so a handler assigned later still takes
    // effect.
    if (!timer) {
        timer = new QTimer(m_context);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, m_context, [this, event] {
            SignalScope scope(*this);
            if (this->*event)
                (this->*event)();
        });
    }
    return *timer;
}

void ChannelSockets::startRetryTimer(int milliseconds)
{
    // Starting again restarts the count: 500 ms requested at 0 and again at 300 fires at 800.
    singleShot(m_retryTimer, &ChannelSockets::evRetryTimer).start(milliseconds);
}

void ChannelSockets::startHoldTimer(int milliseconds)
{
    QTimer& timer = singleShot(m_holdTimer, &ChannelSockets::evHoldTimer);
    // A running timer is left alone, unlike the retry timer: 500 ms requested at 0 and again at
    // 300 still fires at 500, so repeated requests cannot keep putting off the next look at held
    // data.
    if (!timer.isActive())
        timer.start(milliseconds);
}

void ChannelSockets::stopRetryTimer()
{
    if (m_retryTimer)
        m_retryTimer->stop();
}
