#pragma once
// The channel host's objects as the main program holds them: each member call crosses
// to the host process over its connection and waits for the answer. Any call may throw
// TravinelError (the host is gone, did not answer in time, or refused the call).
// Letting go of an object tells the host, which closes a released channel; the host
// process ends when the last object of its connection is gone.
#include "comm/channelhostclient.h"
#include "comm/channelhostconnection.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

class ComPortMap;

class RemoteHostObject {
public:
    RemoteHostObject(std::shared_ptr<ChannelHostConnection> connection, qint32 objectId);
    ~RemoteHostObject();
    RemoteHostObject(const RemoteHostObject&) = delete;
    RemoteHostObject& operator=(const RemoteHostObject&) = delete;

    qint32 objectId() const { return m_objectId; }
    const std::shared_ptr<ChannelHostConnection>& connection() const { return m_connection; }

protected:
    template <typename... A>
    QByteArray invoke(qint32 member, hostwire::FrameKind kind, const A&... arguments) const
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        hostwire::prepareStream(out);
        if constexpr (sizeof...(A) > 0)
            (out << ... << arguments);
        return m_connection->call(m_objectId, member, kind, bytes);
    }
    // Reads the results in order; throws TravinelError when the answer is short.
    template <typename... R>
    static void unpack(const QByteArray& reply, R&&... results)
    {
        QDataStream in(reply);
        hostwire::prepareStream(in);
        if constexpr (sizeof...(R) > 0)
            (in >> ... >> results);
        checkResults(in);
    }
    static void checkResults(const QDataStream& in);

private:
    std::shared_ptr<ChannelHostConnection> m_connection;
    qint32 m_objectId;
};

class RemoteCommChannelSrv : public ClCommChannelSrv, public RemoteHostObject {
public:
    using RemoteHostObject::RemoteHostObject;

    std::int32_t srvInit() override;
    bool srvTransmitData(QList<qint16>& data) override;
    std::int32_t transmitRoom() override;
    bool drainTransmitBuffer() override;

    QString channelLastError() const override;
    std::int32_t channelLastErrNum() const override;
    ChannelTypeDef channelType() const override;
    ChannelDataModeDef channelDataMode() const override;
    bool IsOpen() const override;
    ChannelStatusDef channelStatus() const override;
    void setChannelSettings(const QString& newSettings) override;
    QString channelSettings() const override;
    bool isDevicePort() const override;
    bool isNetworkSocket() const override;
    QString channelName() const override;
    QString channelNameShort() const override;
    bool readyForTransmission() override;
    bool transmitBufferEmpty() override;
    void setQueueID(std::int16_t queueId) override;
    std::int16_t queueID() const override;
    void openChannel() override;
    void closeChannel() override;
    bool transmitData(QList<qint16>& newData, std::int32_t startIndex, std::int32_t endIndex) override;
    void clearInputBuffer() override;
    void clearChannelErrors() override;
    void readData(QList<qint16>& ReceivedData) override;
    std::int16_t ReadCharacter() override;
    void processIncomingData() override;
    QString server_remoteHost() override;
    void rs232_setRTSDTR(bool rts, bool dtr) override;
    void rs232_getRTSDTR(bool& rtsEnabled, bool& dtrEnabled) override;
    void rs232_readHandshakeLines(bool& cts, bool& dsr, bool& dcd, bool& ring) override;
    void rs232_setBreak(bool breakState) override;
    void rs232_switchParity(std::int16_t newParity) override;
    bool rs232_isPortAvailable(std::int16_t portNo) override;
    QString rs232_findNextPort(std::int16_t minPortNo) override;
    QString rs232_settings() const override;
    void setRs232_watchModemSignals(bool watch) override;
    bool rs232_watchModemSignals() const override;

private:
    template <typename R, typename... A>
    R get(CommChannelMember member, const A&... arguments) const
    {
        R result{};
        unpack(invoke(static_cast<qint32>(member), hostwire::FrameKind::Call, arguments...), result);
        return result;
    }
    template <typename... A>
    void run(CommChannelMember member, const A&... arguments) const
    {
        (void)invoke(static_cast<qint32>(member), hostwire::FrameKind::Call, arguments...);
    }
    template <typename V>
    void put(CommChannelMember member, const V& value)
    {
        (void)invoke(static_cast<qint32>(member), hostwire::FrameKind::Put, value);
    }
};

class RemoteLibWrapper : public ClLibWrapper, public RemoteHostObject {
public:
    using RemoteHostObject::RemoteHostObject;

    // Starts a host process and makes its entry object; comPorts: the serial-port
    // numbers it is to use. Throws TravinelError when the host cannot be started or does
    // not answer.
    static std::unique_ptr<RemoteLibWrapper> create(const QString& hostProgram,
                                                    int timeoutMs = ChannelHostConnection::kDefaultTimeoutMs,
                                                    const QMap<int, QString>& comPorts = {});

    std::int32_t srvInit() override;
    bool srvCreateCommChannel(std::unique_ptr<ClCommChannelSrv>& channel) override;
    std::int32_t srvSetPriority(std::int32_t level) override;
    std::int32_t srvRXQueueStatus() override;
    std::int32_t srvRXQueueBytes() override;
    void srvRXQueueErase() override;
    void srvRXQueueEraseSource(std::int16_t queueId) override;
    std::int32_t srvRXQueueRead(QList<qint16>& record) override;
    bool srvGetHiresTime(LibSystemTime& time, bool useLastValue = false) override;
    std::int32_t srvRXQueueWriteWordsAndTime(QList<qint16>& words, std::int32_t lSize, std::int16_t queueID) override;

    // The last srvRXQueueErase's result.
    std::int32_t lastEraseResult() const { return m_lastEraseResult; }

private:
    template <typename R, typename... A>
    R get(hostwire::LibWrapperMember member, const A&... arguments) const
    {
        R result{};
        unpack(invoke(static_cast<qint32>(member), hostwire::FrameKind::Call, arguments...), result);
        return result;
    }
    std::int32_t m_lastEraseResult = 0;
};

// The program of the channel host beside the running program.
QString defaultChannelHostProgram();
// A factory that starts a new host process for every communication start; the host
// is given the serial-port numbers that `ports` holds then (ports outlives the factory).
ChannelHostFactory makeChannelHostFactory(const ComPortMap& ports,
                                          const QString& hostProgram = defaultChannelHostProgram(),
                                          int timeoutMs = ChannelHostConnection::kDefaultTimeoutMs);
