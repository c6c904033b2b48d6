#pragma once
// One communication channel of any kind, as its callers see it. The local channel
// (ClLocalCommChannel) and the client of a channel living in the channel host both
// implement it, so communication start and stop, supervision and the channel access
// layer hold either. Members are in their fixed order (CommChannelMember).
//
// A channel never shows a message: it reports through channelStatus, channelLastError
// and channelLastErrNum, which stay until clearChannelErrors. A hosted channel's
// members may throw TravinelError when the host cannot be reached; callers catch it.
#include "comm/commchanneltypes.h"

#include <QList>
#include <QString>

#include <cstdint>

class ClCommChannel {
public:
    virtual ~ClCommChannel() = default;

    // -1 for the class's own errors, else the number of the failing platform operation
    // or library result; 0 when there is none.
    virtual QString channelLastError() const = 0;
    virtual std::int32_t channelLastErrNum() const = 0;
    virtual ChannelTypeDef channelType() const = 0;
    virtual ChannelDataModeDef channelDataMode() const = 0;
    virtual bool IsOpen() const = 0;
    virtual ChannelStatusDef channelStatus() const = 0;

    // Parses, checks and stores a settings text; an open channel is reconfigured in
    // place or reopened. A rejected text leaves everything as it was and sets
    // COMSTAT_SETTINGSERROR with the kind's message.
    virtual void setChannelSettings(const QString& newSettings) = 0;
    // The canonical text.
    virtual QString channelSettings() const = 0;

    virtual bool isDevicePort() const = 0;    // COM, TAP, QRL
    virtual bool isNetworkSocket() const = 0; // everything else
    virtual QString channelName() const = 0;
    virtual QString channelNameShort() const = 0;

    virtual bool readyForTransmission() = 0;
    // Nothing waits in the transmitter. The send queue paces itself by it; a network
    // channel counts as empty, as its socket takes data at once.
    virtual bool transmitBufferEmpty() = 0;
    // For a stop's drain: hands on to the system what the channel itself still holds
    // (a TCP socket's own buffer), as far as it takes it now, and tells whether
    // nothing waits to leave any more. Not part of the members the channel host exposes
    // by their classic numbers: a host channel answers it too.
    virtual bool drainTransmitBuffer() { return transmitBufferEmpty(); }
    // Codes transmitData takes now without refusing them for lack of room (at most
    // kMaxTransmitCodes); 0 while the transmit side is full; negative when the channel
    // cannot take data at all (closed, failed, not connected). Not part of the members
    // the channel host exposes by their classic numbers: a host channel answers it too.
    virtual std::int32_t transmitRoom() { return IsOpen() ? commchannel::kMaxTransmitCodes : -1; }
    // While a transfer hands over many small pieces, a stream channel may gather them
    // into full packets; false sends what waits at once. Other channels ignore it.
    virtual void holdTransmitPush(bool hold) { (void)hold; }

    // Source number of the channel's received records; a write while open is ignored.
    virtual void setQueueID(std::int16_t queueId) = 0;
    virtual std::int16_t queueID() const = 0;

    virtual void openChannel() = 0;
    virtual void closeChannel() = 0;
    // Sends newData[startIndex..endIndex]; the array's last element is the -1 end mark
    // and is never sent. True when the data was handed over.
    virtual bool transmitData(QList<qint16>& newData, std::int32_t startIndex, std::int32_t endIndex) = 0;
    virtual void clearInputBuffer() = 0;
    virtual void clearChannelErrors() = 0;
    // Replaces ReceivedData by the input buffer followed by -1 and empties the buffer.
    virtual void readData(QList<qint16>& ReceivedData) = 0;
    // First code of the input buffer, removed; -1 when empty.
    virtual std::int16_t ReadCharacter() = 0;

    // Parsers of a settings text of one kind, the same for every channel (over the
    // kind parsers of model/channelsettings.h). They leave the stored settings alone: a
    // channel parses its stored text again at every opening, so the HID options or the
    // proxy flag of a text merely checked would change nothing.
    bool checkPipeSettings(const QString& originalSettings, QString& chkPipeName, std::int16_t& chkPipeMode);
    bool checkHidSettings(const QString& originalSettings, std::int16_t& vendorId, std::int16_t& productId,
                          QString& devPath, bool& dataOnly);
    // A serial device path is taken as the COM name comNumberOfDevicePath gives it.
    bool checkCOMSettings(const QString& originalSettings, std::int16_t& portNo, QString& reformattedSettings);
    bool checkUDPSettings(const QString& originalSettings, QString& remoteHost, std::int32_t& remotePort,
                          std::int32_t& localPort);
    bool checkTCPClientSettings(const QString& originalSettings, QString& ipHost, std::int32_t& ipPort);
    bool checkServerSettings(const QString& originalSettings, std::int32_t& ipPort);

    virtual void processIncomingData() = 0;
    // The data socket's peer, "address:port".
    virtual QString server_remoteHost() = 0;

    virtual void rs232_setRTSDTR(bool rts, bool dtr) = 0;
    virtual void rs232_getRTSDTR(bool& rtsEnabled, bool& dtrEnabled) = 0;
    virtual void rs232_readHandshakeLines(bool& cts, bool& dsr, bool& dcd, bool& ring) = 0;
    virtual void rs232_setBreak(bool breakState) = 0;
    // 0..4 sets that parity; any other value restores the parity of the settings text.
    virtual void rs232_switchParity(std::int16_t newParity) = 0;
    virtual bool rs232_isPortAvailable(std::int16_t portNo) = 0;
    // "COM" and the first available port number from minPortNo up to 256, else "".
    virtual QString rs232_findNextPort(std::int16_t minPortNo) = 0;
    // Device ports: the parameter part of the settings text; other kinds "".
    virtual QString rs232_settings() const = 0;
    // Write ignored while open; always true for a professional tap.
    virtual void setRs232_watchModemSignals(bool watch) = 0;
    virtual bool rs232_watchModemSignals() const = 0;

protected:
    // The COM number of a serial device path typed into a settings text; 0 when none.
    // A channel with a port map answers; others know no device path.
    virtual int comNumberOfDevicePath(const QString& devicePath)
    {
        (void)devicePath;
        return 0;
    }
};
