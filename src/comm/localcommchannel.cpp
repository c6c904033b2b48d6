/*
 * Turns a settings text into an open channel and keeps status, last error and input buffer in step
 * while data pass through. A new text is normalized, checked and stored per kind; openChannel
 * reads the stored text again and calls the open routine of the kind, which closeChannel or
 * closeAllQuietly undoes. Outgoing codes go to the transmit queue or the sockets.
 * processIncomingData brings bytes into the input buffer and calls the handler, and readData or
 * ReadCharacter takes them out. A ChannelCallError raised while opening, sending or fetching
 * becomes status and error text.
 */
#include "comm/localcommchannel.h"

#include "comm/channelsockets.h"
#include "core/textutil.h"

#include <algorithm>

namespace {

const QString kIllegalComDeviceSettings =
    QStringLiteral("Illegal settings for this COM device. Check baud rate, data bits, stop bits...");
const QString kIllegalNetworkSettings = QStringLiteral("Illegal TCP/IP settings.");
const QString kPacketTooLarge = QStringLiteral("Data packet to transmit is too large");
const QString kTransmitOverflow = QStringLiteral("Transmit buffer overflow.");
const QString kTransmitError = QStringLiteral("Error while transmitting");
const QString kPermissionDenied = QStringLiteral("Permission denied. Check your PC's network and firewall settings.");
const QString kAddressInUse = QStringLiteral(
    "IP Address / port in use. Check if another server / Travinel application is blocking this port. Try also "
    "restarting Travinel Studio. It may take up to 4 minutes until a port is actually released and available "
    "again! (See the Online Help for more information.)");
const QString kClosedAfterRefusal = QStringLiteral(
    "The port refused the new line settings and could not return to its previous ones, so it was closed.");

bool isNetworkKind(ChannelTypeDef t)
{
    return t == CHNTP_TCPCLIENT || t == CHNTP_TCPSERVER || t == CHNTP_UDP;
}

// Keeps the busy flag of processIncomingData set for one call, also when it fails.
class BusyGuard {
public:
    // The handler called by processIncomingData may call it again; the flag makes that inner call
    // return at once, and the destructor clears it on every way out.
    explicit BusyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

ClLocalCommChannel::ClLocalCommChannel(ChannelEnvironment& environment) : m_env(environment)
{
    // Gives the type and the settings text a matching start value before the first
    // setChannelSettings. Nothing is opened here.
    const ChannelSettingsCheck c = checkChannelSettings(QStringLiteral("COM1"));
    storeSettings(c);
}

ClLocalCommChannel::~ClLocalCommChannel()
{
    if (m_open)
        closeAllQuietly();
}

ChannelDataModeDef ClLocalCommChannel::channelDataMode() const
{
    // Only a HID channel with dataOnly off works in frames; all other combinations are a plain
    // byte stream.
    return m_type == CHNTP_HID && !m_hid.dataOnly ? COMMODE_FRAME : COMMODE_STREAM;
}

bool ClLocalCommChannel::isDevicePort() const
{
    return isDevicePortType(m_type);
}

QString ClLocalCommChannel::channelName() const
{
    // For a device port the name is the part before the first colon, so COM3:9600,NONE,8,1 gives
    // COM3. Network channels use the whole text.
    return isDevicePort() ? getColonField(m_settings, 0, false) : m_settings;
}

QString ClLocalCommChannel::channelNameShort() const
{
    const QString name = getColonField(channelName(), 0, false);
    // The result never exceeds 20 characters: a name of 21 is cut to its first 18 plus two dots.
    return name.size() > 20 ? name.left(18) + QStringLiteral("..") : name;
}

void ClLocalCommChannel::clearChannelErrors()
{
    // The status falls back to what m_open says; the port itself is not touched.
    m_status = m_open ? COMSTAT_OPEN : COMSTAT_CLOSED;
    m_lastError.clear();
    m_lastErrNum = 0;
}

void ClLocalCommChannel::setOwnError(ChannelStatusDef status, const QString& text)
{
    m_status = status;
    m_lastError = text;
    m_lastErrNum = commchannel::kOwnErrorNumber;
}

void ClLocalCommChannel::setRaisedError(const ChannelCallError& e)
{
    m_status = COMSTAT_COMMERROR;
    m_lastError = e.text();
    m_lastErrNum = e.number();
}

void ClLocalCommChannel::setRaisedOpenError(const ChannelCallError& e)
{
    m_open = false;
    m_status = COMSTAT_COMMERROR;
    // The number alone does not decide, because errors that are not system errors carry numbers
    // too, such as 13 for a type mismatch. The texts are replaced for these two cases, but the
    // number is kept below.
    if (e.isSystemError() && e.number() == commchannel::kErrPermissionDenied)
        m_lastError = kPermissionDenied;
    else if (e.isSystemError() && e.number() == commchannel::kErrAddressInUse)
        m_lastError = kAddressInUse;
    else
        m_lastError = e.text();
    m_lastErrNum = e.number();
}

// ---- Settings ---------------------------------------------------------------------

void ClLocalCommChannel::setChannelSettings(const QString& newSettings)
{
    clearChannelErrors();
    // The callback turns a device path into a COM number through the helper library's port map.
    const NormalizedSettings n = normalizeChannelSettings(
        newSettings, [this](const QString& path) { return comNumberOfDevicePath(path); });
    // An unchanged text leaves an open channel alone. A text with an unresolved device path goes
    // on to the check even when it equals the stored one.
    if (!n.unknownDevicePath && n.text == m_settings)
        return;
    const ChannelSettingsCheck check = checkNormalizedSettings(n);
    // A rejected text changes only status and error: the stored settings stay and an open channel
    // remains open.
    if (!check.accepted) {
        setOwnError(COMSTAT_SETTINGSERROR, check.message);
        return;
    }
    if (!m_open) {
        storeSettings(check);
        return;
    }
    // With the same COM port on both sides the line settings can change without closing, so the
    // port is never given up in between.
    if (m_type == CHNTP_COMPORT && check.type == CHNTP_COMPORT && check.com.portNo == m_com.portNo) {
        reconfigureInPlace(check);
        return;
    }
    // The order matters: closeChannel picks its routine by m_type, so storing the new settings
    // first would close the wrong kind. openChannel then works from the stored text.
    closeChannel();
    storeSettings(check);
    openChannel();
}

void ClLocalCommChannel::storeSettings(const ChannelSettingsCheck& check)
{
    // Only the structure of the new kind is overwritten; those of other kinds keep their earlier
    // values, so read them only together with m_type.
    m_type = check.type;
    m_settings = check.canonical;
    switch (check.type) {
    case CHNTP_COMPORT:
    case CHNTP_FTDI:
    case CHNTP_KAVRIN:
        m_com = check.com;
        break;
    case CHNTP_TCPCLIENT:
        m_tcp = check.tcp;
        break;
    case CHNTP_TCPSERVER:
        m_server = check.server;
        break;
    case CHNTP_UDP:
        m_udp = check.udp;
        break;
    case CHNTP_NAMEDPIPE:
        m_pipe = check.pipe;
        break;
    case CHNTP_HID:
        m_hid = check.hid;
        break;
    }
}

// Only the line settings change; the port stays open. A change the port refuses is
// undone, so the stored text and the status never claim settings the port lacks.
void ClLocalCommChannel::reconfigureInPlace(const ChannelSettingsCheck& check)
{
    // storeSettings runs only after success, so m_com still holds the settings to go back to.
    const ComSettings previous = m_com;
    bool accepted = false;
    try {
        accepted = comOpenPort(check.com.portNo, check.com.parameters, true);
    } catch (const ChannelCallError& e) {
        setLastError(e.text(), e.number());
    }
    if (accepted) {
        storeSettings(check);
        m_status = COMSTAT_OPEN;
        return;
    }
    // setChannelSettings cleared the error beforehand, so a text found here comes from this
    // attempt. It is copied because the restore below may set an error of its own.
    const QString reason = m_lastError.isEmpty() ? kIllegalComDeviceSettings : m_lastError;
    const std::int32_t number = m_lastErrNum != 0 ? m_lastErrNum : commchannel::kOwnErrorNumber;
    bool restored = false;
    try {
        // A refused change may have been half applied: comOpenPort sets parity, bits and flow
        // control before the baud rate, so a refused baud rate leaves the new parity in place.
        // Applying the old parameter part takes that back.
        restored = comOpenPort(previous.portNo, previous.parameters, true);
    } catch (const ChannelCallError&) {
        // A restore that raises is one that failed: the port is closed below and the
        // status says so.
    }
    if (restored) {
        // The port is open and works with its old settings, which m_settings still names; the
        // status tells that the new ones were refused.
        m_status = COMSTAT_SETTINGSERROR;
        setLastError(reason, number);
        return;
    }
    // Neither the new nor the old settings are known to be in force, so the port is not kept open
    // in a mixed state.
    closeAllQuietly();
    setOwnError(COMSTAT_COMMERROR, kClosedAfterRefusal);
}

// ---- Open and close ---------------------------------------------------------------

void ClLocalCommChannel::openChannel()
{
    m_lastError.clear();
    m_lastErrNum = 0;
    // A new opening starts with no remembered send failure, so the first one is reported even if
    // it equals the last one before.
    m_reportedTransmitError.clear();
    if (m_open)
        return;
    try {
        // On false openByKind has already set a settings error, which the next line would
        // overwrite.
        if (!openByKind())
            return;
        // A kind routine that returned false may have left a text through setLastError; only the
        // status is set here, so that text survives.
        m_status = m_open ? COMSTAT_OPEN : COMSTAT_COMMERROR;
    } catch (const ChannelCallError& e) {
        setRaisedOpenError(e);
        // Releases what a half finished opening had taken. This writes no status itself, so the
        // error noted just before stays visible.
        closeAllQuietly();
    }
}

// False when the stored settings were rejected (the status then says so).
bool ClLocalCommChannel::openByKind()
{
    switch (m_type) {
    case CHNTP_COMPORT:
    case CHNTP_FTDI:
    case CHNTP_KAVRIN: {
        ComSettings s;
        // The text is parsed anew at every opening and must still be of the stored kind, since
        // m_type chooses the open and close routines.
        if (!parseComSettings(m_settings, s) || s.type != m_type) {
            setOwnError(COMSTAT_SETTINGSERROR, kIllegalComDeviceSettings);
            return false;
        }
        m_com = s;
        if (m_type == CHNTP_COMPORT) {
            // The library counts ports from zero, so COM3 has index 2.
            m_portIndex = s.portNo - 1;
            m_open = comOpenPort(s.portNo, s.parameters, false);
        } else {
            m_open = tapOpen(s.portNo, s.parameters, m_type == CHNTP_KAVRIN);
        }
        return true;
    }
    case CHNTP_TCPCLIENT:
    case CHNTP_TCPSERVER:
    case CHNTP_UDP: {
        const ChannelSettingsCheck c = checkNormalizedSettings(m_settings, m_type);
        if (!c.accepted) {
            setOwnError(COMSTAT_SETTINGSERROR, kIllegalNetworkSettings);
            return false;
        }
        storeSettings(c);
        m_open = networkOpen();
        return true;
    }
    case CHNTP_NAMEDPIPE:
    case CHNTP_HID: {
        const ChannelSettingsCheck c = checkNormalizedSettings(m_settings, m_type);
        // A text that fails the check does not stop the opening here; the structure stored earlier
        // is used then.
        if (c.accepted)
            storeSettings(c);
        m_portIndex = -1;
        m_open = m_type == CHNTP_NAMEDPIPE ? pipeOpen() : hidOpen();
        return true;
    }
    }
    return true;
}

void ClLocalCommChannel::closeChannel()
{
    // Unread input is dropped only when a channel is really closed. A call on a closed channel
    // clears the error but leaves the buffer for a late reader.
    if (m_open)
        m_input.clear();
    m_lastError.clear();
    m_lastErrNum = 0;
    if (!m_open)
        return;
    // Cleared before the device is let go, so that appendToInputBuffer ignores bytes arriving
    // during the close and a failure cannot leave the channel marked open.
    m_open = false;
    try {
        bool closed = true;
        switch (m_type) {
        case CHNTP_COMPORT:
            closed = comClosePort();
            break;
        case CHNTP_TCPCLIENT:
        case CHNTP_TCPSERVER:
        case CHNTP_UDP:
            networkClose();
            break;
        case CHNTP_FTDI:
        case CHNTP_KAVRIN:
            closed = tapClose(m_type == CHNTP_KAVRIN);
            break;
        case CHNTP_NAMEDPIPE:
            closed = pipeClose();
            break;
        case CHNTP_HID:
            closed = hidClose();
            break;
        }
        m_status = closed ? COMSTAT_CLOSED : COMSTAT_COMMERROR;
    } catch (const ChannelCallError& e) {
        m_open = false;
        setRaisedError(e);
    }
}

void ClLocalCommChannel::closeAllQuietly()
{
    // Also called for openings that failed midway, so it does not ask whether the channel was
    // open. It sets neither status nor error and leaves both to the caller.
    m_open = false;
    try {
        switch (m_type) {
        case CHNTP_COMPORT:
            comClosePort();
            break;
        case CHNTP_TCPCLIENT:
        case CHNTP_TCPSERVER:
        case CHNTP_UDP:
            networkClose();
            break;
        case CHNTP_FTDI:
        case CHNTP_KAVRIN:
            tapClose(m_type == CHNTP_KAVRIN);
            break;
        case CHNTP_NAMEDPIPE:
            pipeClose();
            break;
        case CHNTP_HID:
            hidClose();
            break;
        }
    } catch (const ChannelCallError&) {
        // Quietly: the caller reports its own failure (or there is none), and a device
        // that fails to close is let go with its handle all the same.
    }
}

// ---- Data ---------------------------------------------------------------------------

bool ClLocalCommChannel::transmitData(QList<qint16>& newData, std::int32_t startIndex, std::int32_t endIndex)
{
    // A negative start means the beginning of the list.
    if (startIndex < 0)
        startIndex = 0;
    // The last element is the end mark and is never sent.
    const qsizetype lastSendable = newData.size() - 2;
    // The list 65, 66, -1 has size 3, so the last sendable index is 1 and an endIndex of 9 becomes
    // 1. An empty list would give -2, which is raised to -1 and leads to a count of 0.
    if (endIndex > lastSendable)
        endIndex = static_cast<std::int32_t>(std::max<qsizetype>(lastSendable, -1));
    if (!m_open)
        return false;
    // Widened before the subtraction, so extreme index values cannot overflow.
    const qint64 count = qint64(endIndex) - startIndex + 1;
    // A packet over the limit is refused whole and not split; the caller has to send it in pieces.
    if (count > commchannel::kMaxTransmitCodes) {
        setOwnError(COMSTAT_COMMERROR, kPacketTooLarge);
        return false;
    }
    // Nothing to send returns false without touching status or error.
    if (count < 1)
        return false;
    // From here on the codes are a range; the -1-ended array is the interface's form.
    const std::span<const qint16> codes(newData.constData() + startIndex, static_cast<size_t>(count));
    try {
        switch (m_type) {
        case CHNTP_COMPORT:
        case CHNTP_NAMEDPIPE:
        case CHNTP_HID: {
            refreshHiresTime();
            const int r = queueTransmit(codes, m_portIndex);
            if (r == 0) {
                // A successful hand-over ends the error state and also forgets the reported
                // failure, so the same failure is reported again if it returns later.
                m_status = COMSTAT_OPEN;
                m_lastError.clear();
                m_lastErrNum = 0;
                m_reportedTransmitError.clear();
                return true;
            }
            // The send queue tries again at every step: a device that went away would
            // otherwise flood the windows and the logs with the same message.
            const QString& error = r == 1 ? kTransmitOverflow : kTransmitError;
            // Two overflows in a row are reported once, but an overflow followed by a transmit
            // error gives two reports.
            if (error != m_reportedTransmitError) {
                m_reportedTransmitError = error;
                setOwnError(COMSTAT_COMMERROR, error);
            }
            return false;
        }
        case CHNTP_FTDI:
        case CHNTP_KAVRIN:
            return false; // taps only listen
        case CHNTP_TCPCLIENT:
        case CHNTP_TCPSERVER:
        case CHNTP_UDP:
            return networkTransmit(codes);
        }
    } catch (const ChannelCallError& e) {
        setRaisedError(e);
    }
    return false;
}

void ClLocalCommChannel::processIncomingData()
{
    if (m_busy)
        return;
    BusyGuard guard(m_busy);
    if (!m_open)
        return;
    // Each pass starts as open, so an earlier error status lasts only until the next call; the
    // reads below set it again if the trouble persists.
    m_status = COMSTAT_OPEN;
    try {
        if (m_type == CHNTP_COMPORT) {
            // With a queue number the library's threads read the port into the receive queue, and
            // reading here as well would take bytes away from them.
            if (m_queueId == 0) {
                const int r = comReadInput();
                if (r == 2)
                    m_status = COMSTAT_COMMERROR;
                else if (r == 1)
                    m_status = COMSTAT_BUFFEROVERFLOW;
            }
        } else if (isNetworkKind(m_type)) {
            networkFetch();
        }
        if (!m_input.empty()) {
            // After an overflow bytes are missing, so the rest is discarded too. The handler is
            // still called, with an empty buffer, and can see the overflow in the status.
            if (m_status == COMSTAT_BUFFEROVERFLOW)
                m_input.clear();
            if (m_onNewInputData)
                m_onNewInputData();
        }
    } catch (const ChannelCallError& e) {
        setRaisedError(e);
    }
}

void ClLocalCommChannel::appendToInputBuffer(const QByteArray& bytes)
{
    for (char b : bytes) {
        if (!m_open)
            return;
        if (m_input.size() < std::size_t(commchannel::kInputBufferLimit))
            m_input.push_back(static_cast<std::uint8_t>(b));
        else
            m_status = COMSTAT_BUFFEROVERFLOW;
    }
}

void ClLocalCommChannel::appendPieceToInputBuffer(const QByteArray& piece)
{
    if (!m_open || piece.isEmpty())
        return;
    // The comparison keeps the buffer strictly below the limit: with room for 10 more bytes, a
    // piece of 9 is taken and a piece of 10 is refused. The bytewise routine above fills it
    // completely.
    if (m_input.size() + std::size_t(piece.size()) >= std::size_t(commchannel::kInputBufferLimit)) {
        m_status = COMSTAT_BUFFEROVERFLOW;
        return;
    }
    for (char b : piece)
        m_input.push_back(static_cast<std::uint8_t>(b));
}

void ClLocalCommChannel::readData(QList<qint16>& ReceivedData)
{
    ReceivedData.clear();
    ReceivedData.reserve(qsizetype(m_input.size()) + 1);
    for (std::uint8_t b : m_input)
        ReceivedData.append(qint16(b));
    // The end mark is the form transmitData expects, so a list read here can be passed on as it
    // is. An empty buffer yields just -1.
    ReceivedData.append(qint16(-1));
    m_input.clear();
}

std::int16_t ClLocalCommChannel::ReadCharacter()
{
    if (m_input.empty())
        return -1;
    // Taken as unsigned, so a received 0xFF is returned as 255 and cannot be mistaken for the -1
    // of an empty buffer.
    const std::uint8_t b = m_input.front();
    m_input.pop_front();
    return b;
}

// ---- Readiness --------------------------------------------------------------------

bool ClLocalCommChannel::readyForTransmission()
{
    if (!m_open)
        return false;
    try {
        switch (m_type) {
        case CHNTP_COMPORT:
            return comReadyToSend();
        case CHNTP_TCPCLIENT:
        case CHNTP_TCPSERVER:
        case CHNTP_UDP:
            return networkReadyForTransmission();
        case CHNTP_FTDI:
        case CHNTP_KAVRIN:
            return false;
        case CHNTP_NAMEDPIPE:
        case CHNTP_HID:
            // Pipes and HID devices have no line to ask; whether the queue takes more shows in
            // transmitRoom.
            return true;
        }
    } catch (const ChannelCallError&) {
        // A channel that cannot tell is not ready; its failure shows when data are
        // handed over, which sets the status. Asked every step, this sets nothing.
    }
    return false;
}

bool ClLocalCommChannel::transmitBufferEmpty()
{
    // The other kinds have no port buffer to query and count as empty, even while closed.
    if (m_type != CHNTP_COMPORT)
        return true;
    try {
        return comTransmitBufferEmpty();
    } catch (const ChannelCallError&) {
        // A port that cannot tell counts as busy: the send queue waits, and the next
        // hand-over sets the status with the failure.
        return false;
    }
}

bool ClLocalCommChannel::drainTransmitBuffer()
{
    // For TCP this pushes the waiting stream data on; for the other kinds it only asks whether all
    // is sent.
    if (m_sockets && (m_type == CHNTP_TCPCLIENT || m_type == CHNTP_TCPSERVER))
        return m_sockets->flushStream();
    return transmitBufferEmpty();
}

void ClLocalCommChannel::holdTransmitPush(bool hold)
{
    if (m_sockets && (m_type == CHNTP_TCPCLIENT || m_type == CHNTP_TCPSERVER))
        m_sockets->holdStreamPush(hold);
}

std::int32_t ClLocalCommChannel::transmitRoom()
{
    // A negative value means the channel takes nothing at all, unlike 0 from a queue that is
    // merely full.
    if (!m_open)
        return -1;
    try {
        switch (m_type) {
        case CHNTP_COMPORT:
        case CHNTP_NAMEDPIPE:
        case CHNTP_HID:
            return queueTransmitRoom();
        case CHNTP_FTDI:
        case CHNTP_KAVRIN:
            return -1;
        case CHNTP_TCPCLIENT:
        case CHNTP_TCPSERVER:
        case CHNTP_UDP:
            return networkTransmitRoom();
        }
    } catch (const ChannelCallError&) {
        // A platform call that fails outright: the channel takes nothing now.
    }
    return -1;
}

void ClLocalCommChannel::setQueueID(std::int16_t queueId)
{
    // The number is fixed while open, because taps, pipes and HID devices are opened and partly
    // closed by it. A call on an open channel is ignored without an error.
    if (!m_open)
        m_queueId = queueId;
}

// ---- Lines ------------------------------------------------------------------------

QString ClLocalCommChannel::server_remoteHost()
{
    try {
        return networkRemoteHost();
    } catch (const ChannelCallError&) {
        // A socket that cannot name its peer has none to show.
        return {};
    }
}

void ClLocalCommChannel::rs232_setRTSDTR(bool rts, bool dtr)
{
    // The wishes are kept even while the channel is closed; comOpenPort applies them at the next
    // opening.
    m_rtsRequest = rts;
    m_dtrRequest = dtr;
    if (m_open && m_type == CHNTP_COMPORT) {
        try {
            comApplyRtsDtr();
        } catch (const ChannelCallError& e) {
            setRaisedError(e);
        }
    }
}

void ClLocalCommChannel::rs232_getRTSDTR(bool& rtsEnabled, bool& dtrEnabled)
{
    // These are the requested states, not levels read back from the port.
    rtsEnabled = m_rtsRequest;
    dtrEnabled = m_dtrRequest;
}

void ClLocalCommChannel::rs232_readHandshakeLines(bool& cts, bool& dsr, bool& dcd, bool& ring)
{
    if (m_open) {
        try {
            bool changed = false;
            // The result is not needed: when a line cannot be read, the values below are the last
            // ones known.
            comPollModemLines(changed);
        } catch (const ChannelCallError& e) {
            setRaisedError(e);
        }
    }
    cts = m_cts;
    dsr = m_dsr;
    dcd = m_dcd;
    ring = m_ri;
}

void ClLocalCommChannel::rs232_setBreak(bool breakState)
{
    if (!m_open || m_type != CHNTP_COMPORT)
        return;
    try {
        comSetBreak(breakState);
    } catch (const ChannelCallError& e) {
        setRaisedError(e);
    }
}

void ClLocalCommChannel::rs232_switchParity(std::int16_t newParity)
{
    if (!m_open || m_type != CHNTP_COMPORT)
        return;
    try {
        // A code outside the range, such as -1, returns the port to m_parity. comSetParity does
        // not store the switched parity, so that value is still the one from the settings.
        comSetParity(newParity >= LIB_PARITY_NONE && newParity <= LIB_PARITY_SPACE ? newParity : m_parity);
    } catch (const ChannelCallError& e) {
        setRaisedError(e);
    }
}

QString ClLocalCommChannel::rs232_findNextPort(std::int16_t minPortNo)
{
    if (minPortNo <= 0)
        return {};
    // Starting at 3 tries COM3, COM4 and so on up to COM256. A start above 256, or no available
    // port, gives an empty text.
    for (int n = minPortNo; n <= 256; ++n)
        if (rs232_isPortAvailable(static_cast<std::int16_t>(n)))
            return QStringLiteral("COM") + QString::number(n);
    return {};
}

QString ClLocalCommChannel::rs232_settings() const
{
    if (!isDevicePort())
        return {};
    ComSettings s;
    return parseComSettings(m_settings, s) ? s.parameters : QString();
}

void ClLocalCommChannel::setRs232_watchModemSignals(bool watch)
{
    // Ignored while open, since comOpenPort chooses the queueing flags and makes the first line
    // check by this value.
    if (!m_open)
        m_watchModemLines = watch;
}

bool ClLocalCommChannel::rs232_watchModemSignals() const
{
    // A professional tap reports watching whatever the flag says.
    return m_type == CHNTP_KAVRIN || m_watchModemLines;
}
