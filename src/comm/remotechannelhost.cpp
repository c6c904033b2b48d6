/*
 * Stands in for channels and a library wrapper that live in a separate host process.
 * RemoteLibWrapper::create starts the host and asks it for its entry object; that object hands out
 * channels by id, and each local object sends its calls as a member number with arguments and
 * unpacks the answer. The objects share one connection through a shared pointer and give their id
 * back when destroyed. Arguments and results are told apart by position alone, so their order and
 * types have to match the host's.
 */
#include "comm/remotechannelhost.h"

#include "core/travinelerror.h"
#include "platform/helperlib/comportmap.h"

#include <QCoreApplication>
#include <QDir>

using namespace hostwire;
using M = CommChannelMember;

// ---- Any host object ---------------------------------------------------------------------

RemoteHostObject::RemoteHostObject(std::shared_ptr<ChannelHostConnection> connection, qint32 objectId)
    : m_connection(std::move(connection)), m_objectId(objectId)
{
}

// m_connection lets go of the connection only after this body, so even the last object still has
// it to give its id back.
RemoteHostObject::~RemoteHostObject() { m_connection->release(m_objectId); }

void RemoteHostObject::checkResults(const QDataStream& in)
{
    // QDataStream keeps its first error until it is reset, so one check after the last read covers
    // the reads before it.
    if (in.status() != QDataStream::Ok)
        throw TravinelError(ChannelHostConnection::kCallFailedCode, QStringLiteral("TravinelChannelHost"),
                            QStringLiteral("The channel host's answer is incomplete."));
}

// ---- Channel objects ---------------------------------------------------------------------

std::int32_t RemoteCommChannelSrv::srvInit()
{
    qint32 result = 0;
    unpack(invoke(qint32(ChannelSrvMember::srvInit), FrameKind::Call, QString()), result);
    return result;
}

bool RemoteCommChannelSrv::srvTransmitData(QList<qint16>& data)
{
    bool result = false;
    // The list travels both ways. The answer goes into a list of its own first, so an exception on
    // the way leaves the caller's data as it was.
    QList<qint16> after;
    unpack(invoke(qint32(ChannelSrvMember::srvTransmitData), FrameKind::Call, wordsOut(data)), result,
           wordsIn(after));
    data = std::move(after);
    return result;
}

std::int32_t RemoteCommChannelSrv::transmitRoom()
{
    qint32 result = -1;
    unpack(invoke(qint32(ChannelSrvMember::srvTransmitRoom), FrameKind::Call), result);
    return result;
}

bool RemoteCommChannelSrv::drainTransmitBuffer()
{
    bool result = true;
    unpack(invoke(qint32(ChannelSrvMember::srvDrainTransmitBuffer), FrameKind::Call), result);
    return result;
}

QString RemoteCommChannelSrv::channelLastError() const { return get<QString>(M::channelLastError); }
std::int32_t RemoteCommChannelSrv::channelLastErrNum() const { return get<qint32>(M::channelLastErrNum); }
ChannelTypeDef RemoteCommChannelSrv::channelType() const
{
    // Enumerations cross as 32-bit numbers, so the enumerators need the same values in the host.
    return static_cast<ChannelTypeDef>(get<qint32>(M::channelType));
}
ChannelDataModeDef RemoteCommChannelSrv::channelDataMode() const
{
    return static_cast<ChannelDataModeDef>(get<qint32>(M::channelDataMode));
}
bool RemoteCommChannelSrv::IsOpen() const { return get<bool>(M::IsOpen); }
ChannelStatusDef RemoteCommChannelSrv::channelStatus() const
{
    return static_cast<ChannelStatusDef>(get<qint32>(M::channelStatus));
}
void RemoteCommChannelSrv::setChannelSettings(const QString& newSettings) { put(M::channelSettings, newSettings); }
QString RemoteCommChannelSrv::channelSettings() const { return get<QString>(M::channelSettings); }
bool RemoteCommChannelSrv::isDevicePort() const { return get<bool>(M::isDevicePort); }
bool RemoteCommChannelSrv::isNetworkSocket() const { return get<bool>(M::isNetworkSocket); }
QString RemoteCommChannelSrv::channelName() const { return get<QString>(M::channelName); }
QString RemoteCommChannelSrv::channelNameShort() const { return get<QString>(M::channelNameShort); }
bool RemoteCommChannelSrv::readyForTransmission() { return get<bool>(M::readyForTransmission); }
bool RemoteCommChannelSrv::transmitBufferEmpty() { return get<bool>(M::transmitBufferEmpty); }
void RemoteCommChannelSrv::setQueueID(std::int16_t queueId) { put(M::queueID, qint16(queueId)); }
std::int16_t RemoteCommChannelSrv::queueID() const { return get<qint16>(M::queueID); }
void RemoteCommChannelSrv::openChannel() { run(M::openChannel); }
void RemoteCommChannelSrv::closeChannel() { run(M::closeChannel); }

bool RemoteCommChannelSrv::transmitData(QList<qint16>& newData, std::int32_t startIndex, std::int32_t endIndex)
{
    // Here the words go out only: the answer is a single bool, and no list comes back as it does
    // in srvTransmitData.
    return get<bool>(M::transmitData, wordsOut(newData), qint32(startIndex), qint32(endIndex));
}

void RemoteCommChannelSrv::clearInputBuffer() { run(M::clearInputBuffer); }
void RemoteCommChannelSrv::clearChannelErrors() { run(M::clearChannelErrors); }

void RemoteCommChannelSrv::readData(QList<qint16>& ReceivedData)
{
    // Replaces the caller's list rather than adding to it, and only once the answer has been
    // unpacked.
    QList<qint16> data;
    unpack(invoke(qint32(M::readData), FrameKind::Call), wordsIn(data));
    ReceivedData = std::move(data);
}

std::int16_t RemoteCommChannelSrv::ReadCharacter() { return get<qint16>(M::ReadCharacter); }

void RemoteCommChannelSrv::processIncomingData() { run(M::processIncomingData); }
QString RemoteCommChannelSrv::server_remoteHost() { return get<QString>(M::server_remoteHost); }
void RemoteCommChannelSrv::rs232_setRTSDTR(bool rts, bool dtr) { run(M::rs232_setRTSDTR, rts, dtr); }

void RemoteCommChannelSrv::rs232_getRTSDTR(bool& rtsEnabled, bool& dtrEnabled)
{
    unpack(invoke(qint32(M::rs232_getRTSDTR), FrameKind::Call), rtsEnabled, dtrEnabled);
}

void RemoteCommChannelSrv::rs232_readHandshakeLines(bool& cts, bool& dsr, bool& dcd, bool& ring)
{
    // Four results of one type: a changed order here or in the host would swap the lines without
    // an error from the stream.
    unpack(invoke(qint32(M::rs232_readHandshakeLines), FrameKind::Call), cts, dsr, dcd, ring);
}

void RemoteCommChannelSrv::rs232_setBreak(bool breakState) { run(M::rs232_setBreak, breakState); }
void RemoteCommChannelSrv::rs232_switchParity(std::int16_t newParity) { run(M::rs232_switchParity, qint16(newParity)); }
bool RemoteCommChannelSrv::rs232_isPortAvailable(std::int16_t portNo)
{
    return get<bool>(M::rs232_isPortAvailable, qint16(portNo));
}
QString RemoteCommChannelSrv::rs232_findNextPort(std::int16_t minPortNo)
{
    return get<QString>(M::rs232_findNextPort, qint16(minPortNo));
}
QString RemoteCommChannelSrv::rs232_settings() const { return get<QString>(M::rs232_settings); }
void RemoteCommChannelSrv::setRs232_watchModemSignals(bool watch) { put(M::rs232_watchModemSignals, watch); }
bool RemoteCommChannelSrv::rs232_watchModemSignals() const { return get<bool>(M::rs232_watchModemSignals); }

// ---- Entry object ------------------------------------------------------------------------

std::unique_ptr<RemoteLibWrapper> RemoteLibWrapper::create(const QString& hostProgram, int timeoutMs,
                                                           const QMap<int, QString>& ports)
{
    // The host reads no options: it learns the program's serial-port numbers from its
    // command line.
    QStringList arguments;
    // Port 5 mapped to /dev/ttyUSB0 becomes the two arguments "--comport" and "5=/dev/ttyUSB0";
    // without mapped ports the list stays empty.
    for (auto it = ports.begin(); it != ports.end(); ++it)
        arguments << QStringLiteral("--comport") << QString::number(it.key()) + QLatin1Char('=') + it.value();
    std::shared_ptr<ChannelHostConnection> connection =
        ChannelHostConnection::start(hostProgram, timeoutMs, arguments);
    // Goes to the connection directly, since no local object exists yet to call through; the
    // answer is the id of the entry object.
    const QByteArray reply =
        connection->call(kHostObject, qint32(HostMember::createLibWrapper), FrameKind::Call, QByteArray());
    qint32 id = 0;
    unpack(reply, id);
    return std::make_unique<RemoteLibWrapper>(std::move(connection), id);
}

std::int32_t RemoteLibWrapper::srvInit() { return get<qint32>(LibWrapperMember::srvInit, QString()); }

bool RemoteLibWrapper::srvCreateCommChannel(std::unique_ptr<ClCommChannelSrv>& channel)
{
    bool result = false;
    qint32 id = 0;
    unpack(invoke(qint32(LibWrapperMember::srvCreateCommChannel), FrameKind::Call), result, id);
    // The id counts only on success; otherwise the caller's channel stays as it was. The new
    // channel holds the connection too, and so keeps it alive even after the wrapper is gone.
    if (result)
        channel = std::make_unique<RemoteCommChannelSrv>(connection(), id);
    return result;
}

std::int32_t RemoteLibWrapper::srvSetPriority(std::int32_t level)
{
    return get<qint32>(LibWrapperMember::srvSetPriority, qint32(level));
}

std::int32_t RemoteLibWrapper::srvRXQueueStatus() { return get<qint32>(LibWrapperMember::srvRXQueueStatus); }
std::int32_t RemoteLibWrapper::srvRXQueueBytes() { return get<qint32>(LibWrapperMember::srvRXQueueBytes); }
// The function returns nothing, so the host's result is kept in m_lastEraseResult, which both
// erase calls overwrite.
void RemoteLibWrapper::srvRXQueueErase() { m_lastEraseResult = get<qint32>(LibWrapperMember::srvRXQueueErase); }
void RemoteLibWrapper::srvRXQueueEraseSource(std::int16_t queueId)
{
    m_lastEraseResult = get<qint32>(LibWrapperMember::srvRXQueueEraseSource, qint16(queueId));
}

std::int32_t RemoteLibWrapper::srvRXQueueRead(QList<qint16>& record)
{
    // The record crosses once, on the way back; an unchanged array does not cross.
    qint32 result = 0;
    bool changed = false;
    const QByteArray reply = invoke(qint32(LibWrapperMember::srvRXQueueRead), FrameKind::Call);
    // Read by hand instead of through unpack, because the words follow only when changed is true.
    QDataStream in(reply);
    prepareStream(in);
    in >> result >> changed;
    if (changed) {
        QList<qint16> words;
        in >> wordsIn(words);
        // Checked before the move, so a record cut short does not replace the caller's list. The
        // check after the block covers answers without words.
        checkResults(in);
        record = std::move(words);
    }
    checkResults(in);
    return result;
}

bool RemoteLibWrapper::srvGetHiresTime(LibSystemTime& time, bool useLastValue)
{
    bool result = false;
    LibSystemTime t;
    // dayOfWeek comes ahead of day, and the host has to write the fields in this order. time is
    // assigned whatever result says, so callers have to look at the return value.
    unpack(invoke(qint32(LibWrapperMember::srvGetHiresTime), FrameKind::Call, useLastValue), result, t.year, t.month,
           t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds);
    time = t;
    return result;
}

std::int32_t RemoteLibWrapper::srvRXQueueWriteWordsAndTime(QList<qint16>& words, std::int32_t lSize,
                                                           std::int16_t queueID)
{
    return get<qint32>(LibWrapperMember::srvRXQueueWriteWordsAndTime, wordsOut(words), qint32(lSize),
                       qint16(queueID));
}

// ---- Starting the host -------------------------------------------------------------------

QString defaultChannelHostProgram()
{
    // applicationDirPath needs the QCoreApplication object, so this is to be called after that has
    // been created.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TravinelChannelHost"));
}

ChannelHostFactory makeChannelHostFactory(const ComPortMap& ports, const QString& hostProgram, int timeoutMs)
{
    // The map is captured by reference and has to outlive the factory. Its overrides are read at
    // each call, so a host started later gets the ports mapped by then; program and timeout are
    // copies fixed at this point.
    return [&ports, hostProgram, timeoutMs]() -> std::unique_ptr<ClLibWrapper> {
        return RemoteLibWrapper::create(hostProgram, timeoutMs, ports.overrides());
    };
}
