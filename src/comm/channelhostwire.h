#pragma once
// The wire between the main program and its channel host: the two ends of one
// socketpair(AF_UNIX, SOCK_SEQPACKET), nobody else can reach it. A message is a frame
// header (call id, object id, member id, kind) followed by the member's arguments or
// results in QDataStream form. A message larger than one packet travels in several;
// the first byte of each packet says whether more of the same message follow.
//
// Every call is answered by one Reply or Fault with the same call id, except Release,
// which has no answer. The host answers the calls in the order they came.
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace hostwire {

enum class FrameKind : quint8 {
    Call = 1,    // a method, or the read form of a property
    Put = 2,     // the write form of a property
    Release = 3, // the client let go of the object; no answer
    Reply = 4,   // results of a call
    Fault = 5,   // the call failed: qint32 error code, QString description
};

struct Frame {
    quint32 callId = 0;
    qint32 objectId = 0;
    qint32 memberId = 0;
    FrameKind kind = FrameKind::Call;
    QByteArray arguments;
};

// Object 0 is the host process; its one member makes the entry object and answers
// with the new object's id.
constexpr qint32 kHostObject = 0;
enum class HostMember : qint32 { createLibWrapper = 1 };

// Members of the entry object, in interface order.
enum class LibWrapperMember : qint32 {
    srvInit = 1,
    srvCreateCommChannel,
    srvSetPriority,
    srvRXQueueStatus,
    srvRXQueueBytes,
    srvRXQueueErase,
    srvRXQueueRead,
    srvRXQueueWriteWordsAndTime,
    srvGetHiresTime,
    srvRXQueueEraseSource,
};

// A host channel's own two members; its channel members use the CommChannelMember
// numbers.
enum class ChannelSrvMember : qint32 {
    srvInit = 0x101,
    srvTransmitData = 0x102,
    srvTransmitRoom = 0x103,
    srvDrainTransmitBuffer = 0x104,
};

// Fault codes.
enum FaultCode : qint32 {
    FAULT_NO_OBJECT = 1,    // unknown object id
    FAULT_NO_MEMBER = 2,    // the object has no such member (or no such form of it)
    FAULT_BAD_ARGUMENTS = 3,
    FAULT_RAISED = 4,       // the member raised an error
};

// Payload of one packet (the flag byte comes in front).
constexpr int kMaxPacketPayload = 32 * 1024;
// Larger messages are refused as malformed.
constexpr int kMaxMessageBytes = 16 * 1024 * 1024;

// Streams in the one format both sides use.
void prepareStream(QDataStream& stream);

// Arrays of 16-bit words (data codes, receive records) travel as a count and their
// bytes in one piece: `out << wordsOut(list)`, `in >> wordsIn(list)`.
struct WordsOut {
    const QList<qint16>& list;
};
struct WordsIn {
    QList<qint16>& list;
};
inline WordsOut wordsOut(const QList<qint16>& list) { return WordsOut{list}; }
inline WordsIn wordsIn(QList<qint16>& list) { return WordsIn{list}; }
QDataStream& operator<<(QDataStream& out, WordsOut words);
QDataStream& operator>>(QDataStream& in, WordsIn words);

QByteArray encodeFrame(const Frame& frame);
// False when the bytes are no frame.
bool decodeFrame(const QByteArray& bytes, Frame& frame);

// Sends a whole message in as many packets as it needs; false (errno set) when the
// socket failed, the peer is gone, or (timeoutMs >= 0) the peer did not take the
// packets within that time (ETIMEDOUT). Never raises SIGPIPE.
bool sendMessage(int fd, const QByteArray& message, int timeoutMs = -1);

enum class ReadResult {
    Message,    // `message` holds a whole message
    WouldBlock, // nothing more right now
    Closed,     // the peer closed its end
    Failed,     // socket error or a malformed message (errno set where there was one)
};

// Collects packets into messages. Never blocks: reads what the socket has.
class MessageReader {
public:
    ReadResult read(int fd, QByteArray& message);

private:
    QByteArray m_partial;
    std::vector<char> m_packet;
};

} // namespace hostwire
