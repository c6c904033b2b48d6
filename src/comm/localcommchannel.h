#pragma once
// The channel object of the main program (and, with two members more, of the channel
// host): settings text, status model, last error, readiness, transmit limit and the
// input buffer for channels without a receive queue. What is particular to a kind of
// device or socket is done by the protected kind routines below; this class calls them
// in the right order and turns their results and failures into its status.
//
// Runs on the UI thread only. Never shows a message and never lets an error out.
#include "comm/channelenvironment.h"
#include "comm/commchannel.h"
#include "model/channelsettings.h"
#include "platform/helperlib/libresult.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>

class ChannelSockets;
class HelperLibrary;

class ClLocalCommChannel : public ClCommChannel {
public:
    // environment: the program around the channel (options, library, shutdown flag);
    // not owned, it must outlive the channel.
    explicit ClLocalCommChannel(ChannelEnvironment& environment);
    // Closes an open channel quietly. A class that overrides the kind routines must do
    // so in its own destructor (closeAllQuietly), while its routines still exist.
    ~ClLocalCommChannel() override;
    ClLocalCommChannel(const ClLocalCommChannel&) = delete;
    ClLocalCommChannel& operator=(const ClLocalCommChannel&) = delete;

    QString channelLastError() const override { return m_lastError; }
    std::int32_t channelLastErrNum() const override { return m_lastErrNum; }
    ChannelTypeDef channelType() const override { return m_type; }
    ChannelDataModeDef channelDataMode() const override;
    bool IsOpen() const override { return m_open; }
    ChannelStatusDef channelStatus() const override { return m_status; }
    void setChannelSettings(const QString& newSettings) override;
    QString channelSettings() const override { return m_settings; }
    bool isDevicePort() const override;
    bool isNetworkSocket() const override { return !isDevicePort(); }
    // The descriptor of an open network channel's data socket (-1 otherwise), for the
    // idle wait of the main loop: socket data arrive as events, not through the queue.
    int networkWakeDescriptor() const;
    QString channelName() const override;
    QString channelNameShort() const override;
    bool readyForTransmission() override;
    bool transmitBufferEmpty() override;
    bool drainTransmitBuffer() override;
    std::int32_t transmitRoom() override;
    void holdTransmitPush(bool hold) override;
    // Back-pressure: a TCP channel leaves its data in the socket while the receive queue
    // holds its sources back, and looks again every few milliseconds (fetchHeldData)
    // until the queue has room.
    bool receiveHeld() const { return m_receiveHeld; }
    void fetchHeldData();
    void setQueueID(std::int16_t queueId) override;
    std::int16_t queueID() const override { return m_queueId; }
    void openChannel() override;
    void closeChannel() override;
    bool transmitData(QList<qint16>& newData, std::int32_t startIndex, std::int32_t endIndex) override;
    void clearInputBuffer() override { m_input.clear(); }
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

    // evNewInputData: raised by processIncomingData when the input buffer held data.
    void setNewInputDataHandler(std::function<void()> handler) { m_onNewInputData = std::move(handler); }

    const ChannelEnvironment& environment() const { return m_env; }
    // The helper library of the environment.
    HelperLibrary& library() const { return environment().library(); }

    int inputBufferSize() const { return static_cast<int>(m_input.size()); }

protected:
    // ---- Kind routines ------------------------------------------------------------
    // Each may throw ChannelCallError when a platform call fails outright. Failures
    // they report by result may set the last error first (setLastError).

    // Opens the COM port portNo with the parameter part of the settings text, or with
    // reconfigure changes the line settings of the open port (only what changed). The
    // line-setting fields below always describe what the port was last given
    // successfully, so a refused change can be undone with the old parameter part.
    virtual bool comOpenPort(std::int16_t portNo, const QString& parameters, bool reconfigure);
    virtual bool comClosePort();
    // Direct reading without a queue: 0 ok, 1 overflow, 2 error.
    virtual int comReadInput();
    // Queues the codes (1..4096): 0 taken, 1 queue full, 2 failed or no queue.
    virtual int queueTransmit(std::span<const qint16> codes, std::int32_t portIndex);
    // Codes the transmit queue takes now (negative: none at all, the device failed).
    virtual std::int32_t queueTransmitRoom();
    virtual bool comTransmitBufferEmpty();
    virtual bool comReadyToSend();
    virtual bool comSetParity(std::int32_t parityCode);
    virtual bool comSetBreak(bool on);
    virtual bool comApplyRtsDtr();
    virtual bool comPollModemLines(bool& anyChanged);
    virtual bool tapOpen(std::int16_t portNo, const QString& parameters, bool professional);
    virtual bool tapClose(bool professional);
    virtual bool pipeOpen();
    virtual bool pipeClose();
    virtual bool hidOpen();
    virtual bool hidClose();
    // Refreshes the program's high-resolution time before data is queued, so that the
    // sent data is stamped with the moment of hand-over.
    virtual void refreshHiresTime();

    // Network kinds (TCP client, TCP server and proxy, UDP), by channelType().
    virtual bool networkOpen();
    virtual void networkClose();
    // Sends the codes (1..4096); sets the status itself.
    virtual bool networkTransmit(std::span<const qint16> codes);
    virtual bool networkReadyForTransmission();
    virtual std::int32_t networkTransmitRoom();
    // Fetches what the data socket received (into the receive queue or the input buffer).
    virtual void networkFetch();
    virtual QString networkRemoteHost();

    // Through the helper library's port map.
    int comNumberOfDevicePath(const QString& devicePath) override;

    // ---- For the kind routines ----------------------------------------------------
    void setLastError(const QString& text, std::int32_t number)
    {
        m_lastError = text;
        m_lastErrNum = number;
    }
    void setStatus(ChannelStatusDef status) { m_status = status; }
    // Bytes from a socket: appended one by one while the buffer is below its limit;
    // each further byte is dropped and the status becomes COMSTAT_BUFFEROVERFLOW.
    void appendToInputBuffer(const QByteArray& bytes);
    // A piece read directly from a port: dropped whole (COMSTAT_BUFFEROVERFLOW) when the
    // buffer would reach its limit.
    void appendPieceToInputBuffer(const QByteArray& piece);
    // Closes whatever the kind has open, ignoring every error.
    void closeAllQuietly();

    // Parsed stored settings (filled when a text is stored and again at every opening).
    ComSettings m_com;
    TcpClientSettings m_tcp;
    ServerSettings m_server;
    UdpSettings m_udp;
    PipeSettings m_pipe;
    HidSettings m_hid;

    // COM port: index handed to the library (port number - 1; -1 for pipes and HID).
    std::int32_t m_portIndex = -1;
    // Line settings as the port has them (the library's codes); the parity is the one
    // of the settings text, to which rs232_switchParity returns.
    std::int32_t m_baudRate = 9600;
    std::int32_t m_parity = LIB_PARITY_NONE;
    std::int32_t m_dataBits = 8;
    std::int32_t m_stopBits = LIB_STOP_1;
    std::int32_t m_flowControl = LIB_FLOW_NONE;
    std::uint8_t m_parityErrorChar = 63;
    std::int16_t m_lineMode = 0;

    // Modem lines: requested outputs and last read inputs.
    bool m_watchModemLines = false;
    bool m_rtsRequest = false;
    bool m_dtrRequest = false;
    bool m_cts = false;
    bool m_dsr = false;
    bool m_dcd = false;
    bool m_ri = false;
    // The library's result of the last failed read of the input lines.
    std::int32_t m_lineReadError = 0;

    // Taps: the device a professional tap was opened on (closed by device).
    std::int32_t m_tapDevice = 0;

private:
    // ---- Network kinds: the sockets and their events --------------------------------
    ChannelSockets& sockets();
    void onSocketInputData();
    void onSocketCommError(const ChannelCallError& error);
    void onSocketListenError(const ChannelCallError& error);
    void onSocketConnectionRequest();
    void onSocketConnectionClosed();
    void onSocketConnected();
    void onSocketRetryTimer();
    void startConnecting();
    // Closes the data socket and notes the time as the last connection attempt.
    void closeDataSocket();
    // A server listens only while it has no peer, so further peers are refused.
    void resumeListening();
    void noteNotConnected();
    void takeReceivedData();
    void writeToReceiveQueue(const QByteArray& bytes);
    bool isOpenServer() const { return m_open && m_type == CHNTP_TCPSERVER; }
    bool isOpenTcpClient() const { return m_open && m_type == CHNTP_TCPCLIENT; }

    ChannelEnvironment& m_env;
    std::unique_ptr<ChannelSockets> m_sockets;
    double m_lastConnectAttempt = -1e12;   // steady ms
    bool m_notConnectedReported = false;   // one report per time without a connection
    // The failure of a device port's send last reported; the same failure again is not
    // reported again until a send succeeds or the port is opened anew.
    QString m_reportedTransmitError;
    bool m_autoReconnect = false;          // the pending attempt was started by the retry timer
    bool m_listenSuspended = false;        // a server that stopped listening for its peer
    QString m_lastRetryError;              // error text of the last failed attempt, not repeated by retries
    QString m_udpRemoteHost;               // configured UDP peer, "" when none
    std::int32_t m_udpRemotePort = 0;

    void storeSettings(const ChannelSettingsCheck& check);
    void reconfigureInPlace(const ChannelSettingsCheck& check);
    void setOwnError(ChannelStatusDef status, const QString& text);
    void setRaisedError(const ChannelCallError& e);
    void setRaisedOpenError(const ChannelCallError& e);
    bool openByKind();

    ChannelTypeDef m_type = CHNTP_COMPORT;
    bool m_open = false;
    ChannelStatusDef m_status = COMSTAT_CLOSED;
    QString m_settings;
    QString m_lastError;
    std::int32_t m_lastErrNum = 0;
    std::int16_t m_queueId = 0;
    std::deque<std::uint8_t> m_input;
    bool m_busy = false;
    bool m_receiveHeld = false; // socket data left unread while the receive queue was full
    std::function<void()> m_onNewInputData;
};
