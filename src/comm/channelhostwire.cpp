/*
 * Turns frames into bytes and moves them over a packet socket. encodeFrame and sendMessage form
 * the outgoing path, MessageReader::read and decodeFrame the incoming one; the split into flagged
 * packets is known to sendMessage and read alone. Both directions hold to the same size limits,
 * and the stream settings in prepareStream must match at both ends.
 */
#include "comm/channelhostwire.h"

#include "platform/system/packetsocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace hostwire {

namespace {
constexpr char kLastPacket = 0;
constexpr char kMoreFollow = 1;
} // namespace

void prepareStream(QDataStream& stream)
{
    // The version is pinned so that ends built with different Qt releases encode alike.
    // Little-endian, not QDataStream's default, is what lets the word operators copy memory
    // directly on little-endian machines.
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setByteOrder(QDataStream::LittleEndian);
}

QDataStream& operator<<(QDataStream& out, WordsOut words)
{
    // The count is in words, not bytes: three words travel as a 4-byte count and 6 bytes of data.
    out << qint32(words.list.size());
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        out.writeRawData(reinterpret_cast<const char*>(words.list.constData()), int(words.list.size() * 2));
    } else {
        for (qint16 w : words.list)
            out << w;
    }
    return out;
}

QDataStream& operator>>(QDataStream& in, WordsIn words)
{
    qint32 count = 0;
    in >> count;
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    // Checked before the list is allocated, so a corrupt count cannot demand a huge block. The
    // product is taken in 64 bits because a count of 2^30 would already overflow 32. The caller's
    // list stays untouched on failure.
    if (in.status() != QDataStream::Ok || count < 0 || qint64(count) * 2 > left) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    QList<qint16> list(count);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        if (in.readRawData(reinterpret_cast<char*>(list.data()), count * 2) != count * 2) {
            in.setStatus(QDataStream::ReadPastEnd);
            return in;
        }
    } else {
        for (qint16& w : list)
            in >> w;
    }
    words.list = std::move(list);
    return in;
}

QByteArray encodeFrame(const Frame& frame)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepareStream(out);
    out << frame.callId << frame.objectId << frame.memberId << static_cast<quint8>(frame.kind);
    // Appended raw, since streaming a QByteArray would put a length in front. The 13 header bytes
    // plus 8 argument bytes make a message of 21, and decodeFrame takes whatever follows the
    // header as arguments.
    bytes.append(frame.arguments);
    return bytes;
}

bool decodeFrame(const QByteArray& bytes, Frame& frame)
{
    constexpr qsizetype kHeaderBytes = 4 + 4 + 4 + 1;
    if (bytes.size() < kHeaderBytes)
        return false;
    QDataStream in(bytes);
    prepareStream(in);
    quint8 kind = 0;
    in >> frame.callId >> frame.objectId >> frame.memberId >> kind;
    // The ids have already been stored by now, so after a false return the frame's contents must
    // not be used.
    if (in.status() != QDataStream::Ok || kind < quint8(FrameKind::Call) || kind > quint8(FrameKind::Fault))
        return false;
    frame.kind = static_cast<FrameKind>(kind);
    frame.arguments = bytes.mid(kHeaderBytes);
    return true;
}

bool sendMessage(int fd, const QByteArray& message, int timeoutMs)
{
    if (message.size() > kMaxMessageBytes) {
        errno = EMSGSIZE;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::vector<char> packet;
    qsizetype offset = 0;
    // A message of 70000 bytes goes out as 32768, 32768 and 4464, flagged 1, 1 and 0. The test at
    // the end lets an empty message still send its flag byte. A failure midway leaves the peer
    // with part of a message, so the connection cannot carry another one.
    do {
        const qsizetype chunk = std::min<qsizetype>(kMaxPacketPayload, message.size() - offset);
        const bool last = offset + chunk >= message.size();
        packet.resize(static_cast<size_t>(chunk) + 1);
        packet[0] = last ? kLastPacket : kMoreFollow;
        std::copy(message.constData() + offset, message.constData() + offset + chunk, packet.begin() + 1);
        for (;;) {
            const PacketResult result = sendPacket(fd, packet);
            if (result == PacketResult::Done)
                break;
            if (result != PacketResult::WouldBlock)
                return false;
            // The peer has not taken the earlier packets yet.
            int wait = -1;
            if (timeoutMs >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                // With a time-out of 0 the first refusal by the socket ends here, which gives
                // release() its single attempt without waiting.
                if (left.count() <= 0) {
                    errno = ETIMEDOUT;
                    return false;
                }
                wait = static_cast<int>(left.count()) + 1;
            }
            if (waitForPacketSocket(fd, true, wait) < 0)
                return false;
        }
        offset += chunk;
    } while (offset < message.size());
    return true;
}

// Returns at most one message per call. Packets gathered before a WouldBlock stay in m_partial and
// the next call continues from them, so one reader must serve one socket.
ReadResult MessageReader::read(int fd, QByteArray& message)
{
    std::vector<char>& packet = m_packet;
    if (packet.empty())
        packet.resize(kMaxPacketPayload + 1);
    for (;;) {
        std::size_t got = 0;
        switch (receivePacket(fd, packet, got)) {
        case PacketResult::Done:
            break;
        case PacketResult::WouldBlock:
            return ReadResult::WouldBlock;
        case PacketResult::Closed:
            return ReadResult::Closed;
        case PacketResult::Failed:
            return ReadResult::Failed;
        }
        // A packet larger than any the other side sends, or one that would make the
        // message too large, ends the connection: the stream cannot be trusted.
        if (got > packet.size() || m_partial.size() + qsizetype(got) - 1 > kMaxMessageBytes) {
            m_partial.clear();
            errno = EMSGSIZE;
            return ReadResult::Failed;
        }
        m_partial.append(packet.data() + 1, qsizetype(got) - 1);
        if (packet[0] == kLastPacket) {
            message = std::move(m_partial);
            // A moved-from array has no guaranteed content, so it is reset before the next message
            // starts to gather.
            m_partial = QByteArray();
            return ReadResult::Message;
        }
        if (packet[0] != kMoreFollow) {
            m_partial.clear();
            errno = EPROTO;
            return ReadResult::Failed;
        }
    }
}

} // namespace hostwire
