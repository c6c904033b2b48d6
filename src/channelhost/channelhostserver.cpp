/*
 * Serves the client's requests from one socket: each message is read, decoded into a frame, run
 * against an object held here and answered with a frame. Entries and channels live in two maps but
 * draw their ids from one counter, so an id names a single object. A client first has the host
 * object create an entry, then asks that entry for channels, and afterwards addresses each object
 * by id. Failures inside a call travel back as Fault frames and leave the connection up, while
 * read, decode and send failures end it and drop all objects.
 */
#include "channelhost/channelhostserver.h"

#include "core/travinelerror.h"
#include "platform/system/packetsocket.h"

#include <QSocketNotifier>

using namespace hostwire;

namespace channelhost {

namespace {

// Thrown inside serve and its helpers to abandon a call; serve turns it into a Fault frame
// carrying code, then text.
struct CallFault {
    qint32 code;
    QString text;
};

// Reads the values in the order they are passed, which must match the order the client wrote them.
// Forwarding references let temporaries such as wordsIn(words) stand beside plain variables.
template <typename... T>
void readArguments(QDataStream& in, T&&... values)
{
    if constexpr (sizeof...(T) > 0)
        (in >> ... >> values);
    // A QDataStream keeps its first error, so one check after the last read covers them all. It
    // comes before the member runs, so a truncated call has no effect on the object.
    if (in.status() != QDataStream::Ok)
        throw CallFault{FAULT_BAD_ARGUMENTS, QStringLiteral("The arguments of the call are incomplete.")};
}

// Packs the values in order with no type tags, so the C++ type of each argument decides its width
// on the wire. That is why callers cast to qint32 or qint16: dropping a cast could change the
// reply's layout.
template <typename... T>
QByteArray results(const T&... values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepareStream(out);
    if constexpr (sizeof...(T) > 0)
        (out << ... << values);
    return bytes;
}

CallFault noMember(qint32 member)
{
    return CallFault{FAULT_NO_MEMBER, QStringLiteral("The object has no member %1.").arg(member)};
}

} // namespace

// m_environment is built from m_binding and handed by reference to every entry, so both must stay
// declared ahead of the object maps.
ChannelHostServer::ChannelHostServer(HelperLibrary& library, PriorityControl& priority,
                                     HelperLibraryFunctions* standIn)
    : m_priority(priority), m_binding(library, standIn), m_environment(m_binding)
{
    m_environment.hostProcess = true;
    // The flag is read at each query, not copied, so setting hostTerminating later also affects
    // channels that already exist.
    m_environment.quitRequested = [this] { return hostTerminating; };
}

// Objects go first, while the environment they refer to is still alive. The notifier goes before
// the descriptor is closed, so it never watches a closed one. onClosed is not called from here.
ChannelHostServer::~ChannelHostServer()
{
    releaseAll();
    m_notifier.reset();
    // Still -1 when listen was never called, as when serve is used directly.
    if (m_fd >= 0)
        closeDescriptor(m_fd);
}

void ChannelHostServer::releaseAll()
{
    // Channels first: they may still use the entries' clock while closing.
    m_channels.clear();
    m_entries.clear();
}

void ChannelHostServer::listen(int fd)
{
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { onReadable(); });
}

void ChannelHostServer::onReadable()
{
    // A call may pump events (a channel waiting for its device); the next message is
    // taken only after this one was answered.
    m_notifier->setEnabled(false);
    // Takes every waiting message before going back to the event loop; only WouldBlock leads to
    // the line that enables the notifier again.
    for (;;) {
        QByteArray message;
        const ReadResult result = m_reader.read(m_fd, message);
        if (result == ReadResult::WouldBlock)
            break;
        // Anything that is neither a message nor WouldBlock counts as the end of the connection.
        if (result != ReadResult::Message) {
            closeConnection();
            return;
        }
        Frame request;
        if (!decodeFrame(message, request)) {
            closeConnection();
            return;
        }
        const std::optional<Frame> answer = serve(request);
        // A release yields no answer, so nothing is sent for it and the loop goes on.
        if (answer && !sendMessage(m_fd, encodeFrame(*answer))) {
            closeConnection();
            return;
        }
    }
    m_notifier->setEnabled(true);
}

// Leaves the notifier off for good and runs onClosed after the objects are gone. The descriptor
// itself stays open until the destructor.
void ChannelHostServer::closeConnection()
{
    m_notifier->setEnabled(false);
    releaseAll();
    if (onClosed)
        onClosed();
}

// Dispatches by object id: the host object first, then entries, then channels. Exceptions derived
// from std::exception, TravinelError and CallFault are all turned into an answer here rather than
// reaching the event loop.
std::optional<Frame> ChannelHostServer::serve(const Frame& request)
{
    if (request.kind == FrameKind::Release) {
        // A released channel closes; its entry object may go before it.
        m_channels.erase(request.objectId);
        // The id is in one map at most, so the other erase does nothing; an unknown id is ignored
        // silently.
        m_entries.erase(request.objectId);
        return std::nullopt;
    }
    Frame answer;
    // The ids are echoed so that the client can match the answer to its call, also when it is a
    // fault.
    answer.callId = request.callId;
    answer.objectId = request.objectId;
    answer.memberId = request.memberId;
    answer.kind = FrameKind::Reply;
    try {
        QDataStream in(request.arguments);
        prepareStream(in);
        if (request.kind != FrameKind::Call && request.kind != FrameKind::Put)
            throw CallFault{FAULT_NO_MEMBER, QStringLiteral("Not a call.")};
        if (request.objectId == kHostObject) {
            if (request.memberId != qint32(HostMember::createLibWrapper) || request.kind != FrameKind::Call)
                throw noMember(request.memberId);
            // Ids count up and are not handed out again after a release. On a new server the first
            // entry gets 1, and a channel it then creates gets 2.
            const qint32 id = m_nextObjectId++;
            m_entries[id] = std::make_unique<HostEntry>(m_binding, m_priority, m_environment);
            answer.arguments = results(id);
        } else if (auto w = m_entries.find(request.objectId); w != m_entries.end()) {
            // Entries have no settable members, so a Put is refused before the member is looked
            // at.
            if (request.kind != FrameKind::Call)
                throw noMember(request.memberId);
            answer.arguments = callEntry(*w->second, request.memberId, in);
        } else if (auto c = m_channels.find(request.objectId); c != m_channels.end()) {
            answer.arguments = callChannel(*c->second, request.memberId, request.kind, in);
        } else {
            throw CallFault{FAULT_NO_OBJECT, QStringLiteral("The channel host has no object %1.").arg(request.objectId)};
        }
    } catch (const CallFault& fault) {
        // Replaces the Reply kind set above, and the arguments become a code and a text instead of
        // results.
        answer.kind = FrameKind::Fault;
        answer.arguments = results(fault.code, fault.text);
    } catch (const TravinelError& e) {
        answer.kind = FrameKind::Fault;
        answer.arguments = results(qint32(FAULT_RAISED), e.description());
    } catch (const std::exception& e) {
        answer.kind = FrameKind::Fault;
        answer.arguments = results(qint32(FAULT_RAISED), QString::fromLocal8Bit(e.what()));
    }
    return answer;
}

// Each case reads its arguments, calls the entry and packs what it returns.
QByteArray ChannelHostServer::callEntry(HostEntry& entry, qint32 member, QDataStream& in)
{
    using W = LibWrapperMember;
    switch (static_cast<W>(member)) {
    case W::srvInit: {
        QString mode;
        readArguments(in, mode);
        return results(qint32(entry.srvInit(mode)));
    }
    case W::srvCreateCommChannel: {
        std::unique_ptr<HostChannel> channel;
        const bool ok = entry.srvCreateCommChannel(channel);
        // Stays 0 when no channel was made, which happens before the entry's srvInit; the client
        // must look at ok before using the id.
        qint32 id = 0;
        if (ok && channel) {
            id = m_nextObjectId++;
            // The server owns the channel, not the entry that made it, so releasing the entry
            // leaves it open.
            m_channels[id] = std::move(channel);
        }
        return results(ok, id);
    }
    case W::srvSetPriority: {
        qint32 level = 0;
        readArguments(in, level);
        return results(qint32(entry.srvSetPriority(level)));
    }
    case W::srvRXQueueStatus:
        return results(qint32(entry.srvRXQueueStatus()));
    case W::srvRXQueueBytes:
        return results(qint32(entry.srvRXQueueBytes()));
    case W::srvRXQueueErase:
        return results(qint32(entry.srvRXQueueErase()));
    case W::srvRXQueueEraseSource: {
        qint16 queueId = 0;
        readArguments(in, queueId);
        return results(qint32(entry.srvRXQueueEraseSource(queueId)));
    }
    case W::srvRXQueueRead: {
        // Only a changed array goes back.
        QList<qint16> record;
        const qint32 n = entry.srvRXQueueRead(record);
        // The entry leaves the list empty when it is not initialised or the read gives -1; the
        // reply is then just n and false. A record of n = 5 comes back as 15 words, since 10 more
        // accompany the data.
        const bool changed = !record.isEmpty();
        return changed ? results(n, changed, wordsOut(record)) : results(n, changed);
    }
    case W::srvRXQueueWriteWordsAndTime: {
        QList<qint16> words;
        qint32 size = 0;
        qint16 queueId = 0;
        readArguments(in, wordsIn(words), size, queueId);
        // The entry answers 0 when the array holds fewer than 8 + size words: size 5 needs at
        // least 13.
        return results(qint32(entry.srvRXQueueWriteWordsAndTime(words, size, queueId)));
    }
    case W::srvGetHiresTime: {
        bool useLastValue = false;
        readArguments(in, useLastValue);
        LibSystemTime t;
        const bool ok = entry.srvGetHiresTime(t, useLastValue);
        // The fields follow even when ok is false, so the layout is fixed. Note that dayOfWeek
        // precedes day.
        return results(ok, t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds);
    }
    }
    // Reached by any member number without a case above, since every case returns.
    throw noMember(member);
}

// The members with the srv enum are tested first, then the number is taken as a CommChannelMember.
// The same number can mean a setter or a getter, as with queueID, and kind tells which.
QByteArray ChannelHostServer::callChannel(HostChannel& channel, qint32 member, FrameKind kind, QDataStream& in)
{
    if (member == qint32(ChannelSrvMember::srvInit) && kind == FrameKind::Call) {
        QString mode;
        readArguments(in, mode);
        return results(qint32(channel.srvInit(mode)));
    }
    if (member == qint32(ChannelSrvMember::srvTransmitData) && kind == FrameKind::Call) {
        QList<qint16> data;
        readArguments(in, wordsIn(data));
        const bool ok = channel.srvTransmitData(data);
        // By now data is the single element -1, so the codes are not sent back.
        return results(ok, wordsOut(data));
    }
    if (member == qint32(ChannelSrvMember::srvTransmitRoom) && kind == FrameKind::Call)
        return results(qint32(channel.transmitRoom()));
    if (member == qint32(ChannelSrvMember::srvDrainTransmitBuffer) && kind == FrameKind::Call)
        return results(channel.drainTransmitBuffer());

    using M = CommChannelMember;
    const auto m = static_cast<M>(member);
    if (kind == FrameKind::Put) {
        switch (m) {
        case M::channelSettings: {
            QString settings;
            readArguments(in, settings);
            channel.setChannelSettings(settings);
            // A Put is still answered, with an empty argument block.
            return {};
        }
        case M::queueID: {
            qint16 id = 0;
            readArguments(in, id);
            channel.setQueueID(id);
            return {};
        }
        case M::rs232_watchModemSignals: {
            bool watch = false;
            readArguments(in, watch);
            channel.setRs232_watchModemSignals(watch);
            return {};
        }
        default:
            throw noMember(member);
        }
    }

    // Only calls get here: serve lets no kind but Call and Put through, and the Put branch always
    // returns or throws.
    switch (m) {
    case M::channelLastError:
        return results(channel.channelLastError());
    case M::channelLastErrNum:
        return results(qint32(channel.channelLastErrNum()));
    case M::channelType:
        return results(qint32(channel.channelType()));
    case M::channelDataMode:
        return results(qint32(channel.channelDataMode()));
    case M::IsOpen:
        return results(channel.IsOpen());
    case M::channelStatus:
        return results(qint32(channel.channelStatus()));
    case M::channelSettings:
        return results(channel.channelSettings());
    case M::isDevicePort:
        return results(channel.isDevicePort());
    case M::isNetworkSocket:
        return results(channel.isNetworkSocket());
    case M::channelName:
        return results(channel.channelName());
    case M::channelNameShort:
        return results(channel.channelNameShort());
    case M::readyForTransmission:
        return results(channel.readyForTransmission());
    case M::transmitBufferEmpty:
        return results(channel.transmitBufferEmpty());
    case M::queueID:
        return results(qint16(channel.queueID()));
    case M::openChannel:
        channel.openChannel();
        return {};
    case M::closeChannel:
        channel.closeChannel();
        return {};
    case M::transmitData: {
        QList<qint16> data;
        qint32 first = 0;
        qint32 last = 0;
        readArguments(in, wordsIn(data), first, last);
        // first and last are indexes into data, with last included; only the success flag returns.
        return results(channel.transmitData(data, first, last));
    }
    case M::clearInputBuffer:
        channel.clearInputBuffer();
        return {};
    case M::clearChannelErrors:
        channel.clearChannelErrors();
        return {};
    case M::readData: {
        QList<qint16> data;
        channel.readData(data);
        return results(wordsOut(data));
    }
    case M::ReadCharacter:
        return results(qint16(channel.ReadCharacter()));
    case M::processIncomingData:
        channel.processIncomingData();
        return {};
    case M::server_remoteHost:
        return results(channel.server_remoteHost());
    case M::rs232_setRTSDTR: {
        bool rts = false, dtr = false;
        readArguments(in, rts, dtr);
        channel.rs232_setRTSDTR(rts, dtr);
        return {};
    }
    case M::rs232_getRTSDTR: {
        bool rts = false, dtr = false;
        channel.rs232_getRTSDTR(rts, dtr);
        // The channel fills these through references; they are packed in the order of its
        // parameters.
        return results(rts, dtr);
    }
    case M::rs232_readHandshakeLines: {
        bool cts = false, dsr = false, dcd = false, ring = false;
        channel.rs232_readHandshakeLines(cts, dsr, dcd, ring);
        return results(cts, dsr, dcd, ring);
    }
    case M::rs232_setBreak: {
        bool on = false;
        readArguments(in, on);
        channel.rs232_setBreak(on);
        return {};
    }
    case M::rs232_switchParity: {
        qint16 parity = 0;
        readArguments(in, parity);
        channel.rs232_switchParity(parity);
        return {};
    }
    case M::rs232_isPortAvailable: {
        qint16 port = 0;
        readArguments(in, port);
        return results(channel.rs232_isPortAvailable(port));
    }
    case M::rs232_findNextPort: {
        qint16 port = 0;
        readArguments(in, port);
        return results(channel.rs232_findNextPort(port));
    }
    case M::rs232_settings:
        return results(channel.rs232_settings());
    case M::rs232_watchModemSignals:
        return results(channel.rs232_watchModemSignals());
    }
    // Member numbers without a case end here and reach the client as FAULT_NO_MEMBER.
    throw noMember(member);
}

} // namespace channelhost
