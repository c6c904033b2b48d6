// The network kinds of the local channel: TCP client, TCP server (also as a proxy) and
// UDP peer. Received data goes into the helper library's receive queue (or the input
// buffer without a queue number), where it is time-stamped like every other kind's;
// sending goes straight to the socket.
#include "comm/localcommchannel.h"

#include "comm/channelsockets.h"
#include "core/timing.h"
#include "platform/helperlib/rxrecord.h"
#include "platform/helperlib/helperlibrary.h"

#include <QHostInfo>

#include <algorithm>
#include <cmath>

namespace {

// A TCP client connects again at most this often.
constexpr double kReconnectIntervalMs = 2000.0;
// How often data held in the socket (the receive queue was full) are looked at again.
constexpr int kHoldRetryMs = 5;

const QString kStillBusy = QStringLiteral("TCP/IP connection still busy");
const QString kClosedByRemote = QStringLiteral("TCP/IP connection closed by the remote computer");
const QString kPeerClosing = QStringLiteral("Peer is closing the connection.");
const QString kTcpError = QStringLiteral("TCP/IP error.");
const QString kPermissionDenied = QStringLiteral("Permission denied. Check your PC's network and firewall settings.");
const QString kAddressInUse = QStringLiteral(
    "IP Address / port in use. Check if another server / Travinel application is blocking this port. Try also "
    "restarting Travinel Studio. It may take up to 4 minutes until a port is actually released and available "
    "again! (See the Online Help for more information.)");
// Data the channel could not take because nothing is connected; reported once until a
// connection (or a UDP peer) is there again.
const QString kNoServerConnection = QStringLiteral("Data could not be sent: not connected to the server.");
const QString kNoClientConnected = QStringLiteral("Data could not be sent: no client is connected.");
const QString kNoUdpPeer =
    QStringLiteral("Data could not be sent: no UDP peer is known yet (no datagram has been received).");

QString hostForSocket(const QString& host)
{
    if (host == QLatin1String("LOCALIP") || host == QLatin1String("LOCALHOST"))
        return QStringLiteral("127.0.0.1");
    return host;
}

QString socketErrorText(const ChannelCallError& e)
{
    if (e.isSystemError() && e.number() == commchannel::kErrPermissionDenied)
        return kPermissionDenied;
    if (e.isSystemError() && e.number() == commchannel::kErrAddressInUse)
        return kAddressInUse;
    return QStringLiteral("TCP/IP error - ") + e.text();
}

} // namespace

int ClLocalCommChannel::networkWakeDescriptor() const
{
    if (!m_open || !m_sockets || !isNetworkSocket())
        return -1;
    return static_cast<int>(m_sockets->dataDescriptor());
}

ChannelSockets& ClLocalCommChannel::sockets()
{
    if (!m_sockets) {
        m_sockets = std::make_unique<ChannelSockets>();
        ChannelSockets& f = *m_sockets;
        f.evFormInputData = [this] { onSocketInputData(); };
        f.evCommError = [this](const ChannelCallError& e) { onSocketCommError(e); };
        f.evListenError = [this](const ChannelCallError& e) { onSocketListenError(e); };
        f.evConnectionRequest = [this] { onSocketConnectionRequest(); };
        f.evConnectionClosed = [this] { onSocketConnectionClosed(); };
        f.evConnected = [this] { onSocketConnected(); };
        f.evRetryTimer = [this] { onSocketRetryTimer(); };
        f.evHoldTimer = [this] { fetchHeldData(); };
    }
    return *m_sockets;
}

// ---- Opening and closing ------------------------------------------------------------------

bool ClLocalCommChannel::networkOpen()
{
    ChannelSockets& f = sockets();
    m_notConnectedReported = false;
    m_autoReconnect = false;
    m_lastRetryError.clear();
    m_listenSuspended = false;
    switch (m_type) {
    case CHNTP_TCPCLIENT:
        if (f.commState() != SocketState::Closed) {
            setOwnError(COMSTAT_COMMERROR, kStillBusy);
            return false;
        }
        startConnecting();
        return true;
    case CHNTP_TCPSERVER:
        if (f.listenState() != SocketState::Closed && f.listenState() != SocketState::Error) {
            setOwnError(COMSTAT_COMMERROR, kStillBusy);
            return false;
        }
        f.listen(static_cast<quint16>(m_server.port));
        f.closeComm();
        return true;
    case CHNTP_UDP: {
        if (f.commState() != SocketState::Closed) {
            setOwnError(COMSTAT_COMMERROR, kStillBusy);
            return false;
        }
        // The configured peer is looked up once; a name that gives no address fails
        // the opening instead of every datagram.
        const QString host = hostForSocket(m_udp.remoteHost);
        m_udpRemoteHost.clear();
        m_udpRemotePort = 0;
        if (!host.isEmpty()) {
            QHostAddress address;
            if (!address.setAddress(host)) {
                const QHostInfo info = QHostInfo::fromName(host);
                if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
                    throw ChannelCallError(0, info.errorString()); // a lookup has no system error
                address = info.addresses().constFirst();
            }
            m_udpRemoteHost = address.toString();
            m_udpRemotePort = m_udp.remotePort;
        }
        f.bindUdp(static_cast<quint16>(m_udp.localPort));
        if (!environment().hostProcess)
            f.adjustUdpReuseAndBroadcastFlags(true);
        return true;
    }
    default:
        return false;
    }
}

void ClLocalCommChannel::networkClose()
{
    if (!m_sockets)
        return;
    m_sockets->stopRetryTimer();
    if (m_type == CHNTP_TCPSERVER)
        m_sockets->closeListen();
    m_sockets->closeComm();
    m_listenSuspended = false;
}

void ClLocalCommChannel::startConnecting()
{
    m_lastConnectAttempt = steadyMilliseconds();
    sockets().connectTcp(hostForSocket(m_tcp.host), static_cast<quint16>(m_tcp.port));
}

void ClLocalCommChannel::closeDataSocket()
{
    if (m_sockets)
        m_sockets->closeComm();
    m_lastConnectAttempt = steadyMilliseconds();
    resumeListening();
}

void ClLocalCommChannel::resumeListening()
{
    if (!isOpenServer() || !m_listenSuspended || !m_sockets)
        return;
    try {
        m_sockets->listen(static_cast<quint16>(m_server.port));
        m_listenSuspended = false;
    } catch (const ChannelCallError& e) {
        // Someone took the port meanwhile: say so once, and try again.
        const QString text = socketErrorText(e);
        if (m_lastRetryError != text) {
            m_lastRetryError = text;
            setOwnError(COMSTAT_COMMERROR, text);
        }
        m_sockets->startRetryTimer(static_cast<int>(kReconnectIntervalMs));
    }
}

// ---- Sending --------------------------------------------------------------------------------

bool ClLocalCommChannel::networkReadyForTransmission()
{
    if (!m_sockets)
        return false;
    if (m_type == CHNTP_UDP)
        return m_sockets->commState() == SocketState::Open &&
               (!m_udpRemoteHost.isEmpty() || m_sockets->hasDatagramSender());
    return m_sockets->commState() == SocketState::Connected;
}

bool ClLocalCommChannel::networkTransmit(std::span<const qint16> codes)
{
    QByteArray bytes(static_cast<qsizetype>(codes.size()), '\0');
    for (size_t i = 0; i < codes.size(); ++i)
        bytes[static_cast<qsizetype>(i)] = static_cast<char>(codes[i] & 0xFF);
    ChannelSockets& f = sockets();
    if (networkReadyForTransmission()) {
        refreshHiresTime();
        if (m_type == CHNTP_UDP) {
            // A configured peer gets every datagram, whoever sent the last one.
            QHostAddress target;
            quint16 port = 0;
            if (!m_udpRemoteHost.isEmpty()) {
                target.setAddress(m_udpRemoteHost);
                port = static_cast<quint16>(m_udpRemotePort);
            } else {
                target = f.datagramSender();
                port = f.remotePort();
            }
            f.sendDatagram(bytes, target, port);
        } else {
            f.sendStream(bytes);
        }
        setStatus(COMSTAT_OPEN);
        m_notConnectedReported = false;
        return true;
    }
    const SocketState state = f.commState();
    if (state == SocketState::Closing || state == SocketState::Error)
        return false;
    setStatus(COMSTAT_OPEN);
    if (m_type == CHNTP_TCPCLIENT && state == SocketState::Closed) {
        if (std::fabs(steadyMilliseconds() - m_lastConnectAttempt) > kReconnectIntervalMs) {
            m_autoReconnect = false;
            startConnecting();
        }
        noteNotConnected();
        return false;
    }
    // A connection under way will take the data soon; the send path offers it again.
    if (state != SocketState::Connecting)
        noteNotConnected();
    return false;
}

std::int32_t ClLocalCommChannel::networkTransmitRoom()
{
    // What the socket has not yet handed to the system counts against a bound, so a
    // slow peer holds the data back instead of the program buffering without end.
    constexpr qint64 kWriteBacklog = 256 * 1024;
    if (!networkReadyForTransmission())
        return -1;
    if (m_type == CHNTP_UDP)
        return commchannel::kMaxTransmitCodes;
    const qint64 room = kWriteBacklog - sockets().bytesToWrite();
    return static_cast<std::int32_t>(std::clamp<qint64>(room, 0, commchannel::kMaxTransmitCodes));
}

void ClLocalCommChannel::noteNotConnected()
{
    if (m_notConnectedReported)
        return;
    m_notConnectedReported = true;
    const QString& text =
        m_type == CHNTP_UDP ? kNoUdpPeer : (m_type == CHNTP_TCPSERVER ? kNoClientConnected : kNoServerConnection);
    setOwnError(COMSTAT_COMMERROR, text);
}

// ---- Receiving and socket events -----------------------------------------------------------

void ClLocalCommChannel::networkFetch()
{
    if (!m_sockets)
        return;
    const SocketState state = m_sockets->commState();
    if (state == SocketState::Open || state == SocketState::Connected) {
        // TCP data can wait in the socket (the peer is then held back by the window);
        // datagrams cannot, they are taken and a loss is counted by the queue.
        m_receiveHeld = m_queueId > 0 && m_type != CHNTP_UDP && library().libRXQueueHolding();
        if (m_receiveHeld)
            m_sockets->startHoldTimer(kHoldRetryMs);
        else
            takeReceivedData();
        return;
    }
    if (state == SocketState::Closing || state == SocketState::Error) {
        setOwnError(COMSTAT_COMMERROR, state == SocketState::Closing ? kPeerClosing : kTcpError);
        closeDataSocket();
    }
}

void ClLocalCommChannel::takeReceivedData()
{
    for (const QByteArray& piece : m_sockets->readAll()) {
        if (m_queueId > 0)
            writeToReceiveQueue(piece);
        else
            appendToInputBuffer(piece);
    }
    if (m_type == CHNTP_UDP && m_sockets->hasDatagramSender())
        m_notConnectedReported = false;
}

// Records of at most the library's record size, in order.
void ClLocalCommChannel::writeToReceiveQueue(const QByteArray& bytes)
{
    HelperLibrary& lib = library();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const qsizetype total = bytes.size();
    for (qsizetype done = 0; done < total;) {
        const qsizetype n = std::min<qsizetype>(total - done, kRxRecordMaxData);
        lib.libRXQueueWriteBytes(data + done, static_cast<std::int32_t>(n), m_queueId);
        done += n;
    }
    if (total > 0 && lib.libRXQueueStatus() == 2)
        setStatus(COMSTAT_BUFFEROVERFLOW);
}

void ClLocalCommChannel::fetchHeldData()
{
    if (!m_receiveHeld)
        return;
    if (library().libRXQueueHolding())
        sockets().startHoldTimer(kHoldRetryMs);
    else
        processIncomingData();
}

QString ClLocalCommChannel::networkRemoteHost()
{
    ChannelSockets& f = sockets();
    return f.remoteHostIP() + u':' + QString::number(f.remotePort());
}

void ClLocalCommChannel::onSocketInputData() { processIncomingData(); }

void ClLocalCommChannel::onSocketCommError(const ChannelCallError& error)
{
    const QString text = socketErrorText(error);
    const bool clientOpen = isOpenTcpClient();
    const bool retry = m_autoReconnect;
    m_autoReconnect = false;
    closeDataSocket();
    // An automatic attempt that fails as the one before stays quiet.
    if (!(retry && text == m_lastRetryError)) {
        setStatus(COMSTAT_COMMERROR);
        setLastError(text, commchannel::kOwnErrorNumber);
    }
    m_lastRetryError = text;
    // A client whose connection failed tries again by itself, so a proxy's client side
    // (which sends nothing until it is connected) never stays without a connection.
    if (clientOpen)
        m_sockets->startRetryTimer(static_cast<int>(kReconnectIntervalMs));
}

void ClLocalCommChannel::onSocketListenError(const ChannelCallError&)
{
    if (m_sockets)
        m_sockets->closeListen();
}

void ClLocalCommChannel::onSocketConnectionRequest()
{
    ChannelSockets& f = sockets();
    if (isOpenServer() && f.commState() == SocketState::Closed && !environment().quitting() && f.acceptRequest()) {
        // One peer at a time: while it is connected, further peers are refused by the
        // system instead of waiting unanswered.
        f.refuseRequests();
        f.closeListen();
        m_listenSuspended = true;
        m_notConnectedReported = false;
        m_lastRetryError.clear();
        return;
    }
    f.refuseRequests();
}

void ClLocalCommChannel::onSocketConnectionClosed()
{
    if (!m_sockets)
        return;
    // What arrived before the close is still taken.
    if (m_open)
        takeReceivedData();
    m_sockets->closeComm();
    if (m_type == CHNTP_TCPCLIENT && m_open)
        setOwnError(COMSTAT_COMMERROR, kClosedByRemote);
    resumeListening();
}

void ClLocalCommChannel::onSocketConnected()
{
    m_autoReconnect = false;
    m_lastRetryError.clear();
    m_notConnectedReported = false;
    if (m_sockets)
        m_sockets->stopRetryTimer();
}

void ClLocalCommChannel::onSocketRetryTimer()
{
    if (!m_sockets)
        return;
    if (isOpenServer()) {
        resumeListening();
        return;
    }
    if (!isOpenTcpClient() || m_sockets->commState() != SocketState::Closed)
        return;
    const double waited = std::fabs(steadyMilliseconds() - m_lastConnectAttempt);
    if (waited < kReconnectIntervalMs) {
        m_sockets->startRetryTimer(static_cast<int>(kReconnectIntervalMs - waited) + 1);
        return;
    }
    m_autoReconnect = true;
    startConnecting();
}
