// The device kinds of the local channel, all through the helper library: serial ports,
// USB monitoring taps, professional taps, pipes and USB HID devices. Once a device is
// open with a queue number, the library's threads read it into the receive queue and
// send what is queued for it; the channel only opens, configures, feeds and closes.
#include "comm/localcommchannel.h"

#include "comm/ftdisupport.h"
#include "comm/helperlibrarybinding.h"
#include "model/numbertext.h"
#include "platform/helperlib/helperlibrary.h"

#include <QFile>
#include <QStringList>

#include <optional>
#include <string>

namespace {

// The library's buffer sizes and the argument it does not use.
constexpr std::int32_t kPortBufferSize = 4096;
constexpr std::int32_t kReservedArgument = 14;
// Queueing inside the channel host: its own wait time.
constexpr std::int32_t kHostComWaitTime = 20;
constexpr std::int32_t kHostKavrinTimeMode = 1;
constexpr std::uint8_t kDefaultParityErrorChar = 63;

// Classic conversion failures, raised when a field of a serial parameter part cannot
// be converted.
ChannelCallError typeMismatch() { return ChannelCallError(13, QStringLiteral("Type mismatch")); }
ChannelCallError overflow() { return ChannelCallError(6, QStringLiteral("Overflow")); }

// The kind decides how a parameter part is read: Com raises on a number it cannot convert and
// knows flow control, the taps keep their start value, and ProTap also reads a line mode.
enum class LineKind { Com, Tap, ProTap };

// One complete set of line settings in the library's codes. It is filled before any member
// changes, so new values can first be compared with those in force.
struct LineParameters {
    std::int32_t baud = 9600;
    std::int32_t parity = LIB_PARITY_NONE;
    std::int32_t dataBits = 8;
    std::int32_t stopBits = LIB_STOP_1;
    std::int32_t flowControl = LIB_FLOW_NONE;
    std::int32_t parityErrorChar = kDefaultParityErrorChar;
    std::int16_t lineMode = 0;
};

std::int32_t parityCode(const QString& field)
{
    // The match is exact apart from outer blanks: lower case "even" or an unknown word gives no
    // parity, so the text must already be in upper case.
    const QString f = field.trimmed();
    if (f == QLatin1String("EVEN"))
        return LIB_PARITY_EVEN;
    if (f == QLatin1String("ODD"))
        return LIB_PARITY_ODD;
    if (f == QLatin1String("MARK"))
        return LIB_PARITY_MARK;
    if (f == QLatin1String("SPACE"))
        return LIB_PARITY_SPACE;
    return LIB_PARITY_NONE;
}

// "4" means five data bits: the settings texts never name four.
std::int32_t dataBitsCode(const QString& field)
{
    const QString f = field.trimmed();
    if (f == QLatin1String("4") || f == QLatin1String("5"))
        return 5;
    if (f == QLatin1String("6"))
        return 6;
    if (f == QLatin1String("7"))
        return 7;
    // An empty or unknown field, as well as "8", means eight data bits.
    return 8;
}

std::int32_t stopBitsCode(const QString& field)
{
    const QString f = field.trimmed();
    if (f == QLatin1String("1.5"))
        return LIB_STOP_1_5;
    if (f == QLatin1String("2"))
        return LIB_STOP_2;
    // One stop bit is also the answer to an empty or unknown field.
    return LIB_STOP_1;
}

std::int32_t flowControlCode(const QString& field)
{
    const QString f = field.trimmed();
    if (f == QLatin1String("RTSCTS"))
        return LIB_FLOW_RTSCTS;
    if (f == QLatin1String("XONXOFF"))
        return LIB_FLOW_XONXOFF;
    if (f == QLatin1String("RTSSEND"))
        return LIB_FLOW_RTS_SEND;
    return LIB_FLOW_NONE;
}

// A field's number: a serial port raises on a field it cannot convert; a tap keeps the
// value it had.
std::optional<std::int32_t> fieldNumber(const QString& field, LineKind kind)
{
    // Two steps tell the failures apart: whether the field is a number at all, and whether it fits
    // 32 bits.
    const std::optional<double> v = settingsNumber(field);
    std::int32_t n = 0;
    if (v && settingsToInt32(field, n))
        return n;
    if (kind != LineKind::Com)
        return std::nullopt;
    // On a serial port a word raises a type mismatch, while 99999999999 is a number but raises an
    // overflow.
    throw v ? overflow() : typeMismatch();
}

// Reads the parameter part of a device-port settings text, starting from `start` for
// the fields it does not give.
LineParameters readParameterPart(const QString& part, LineParameters start, LineKind kind)
{
    LineParameters p = start;
    // NONE is read as baud rate 0 with empty fields, which the code functions turn into no parity,
    // eight data bits, one stop bit and no flow control.
    const QStringList fields = part.trimmed() == QLatin1String("NONE")
                                   ? QStringList{QStringLiteral("0"), QString(), QString(), QString(), QString()}
                                   : part.split(u',');
    // Splitting yields at least one field, so the first can be read without a size check.
    if (const std::optional<std::int32_t> baud = fieldNumber(fields[0], kind))
        p.baud = *baud;
    // Parity, data bits and stop bits are taken together or not at all: "9600,EVEN,7" has three
    // fields, so it sets the baud rate and leaves these three at their start values.
    if (fields.size() >= 4) {
        p.parity = parityCode(fields[1]);
        p.dataBits = dataBitsCode(fields[2]);
        p.stopBits = stopBitsCode(fields[3]);
    }
    if (kind == LineKind::Com) {
        // Reset before the fifth field is read, so a text without it switches flow control off
        // instead of keeping the held mode.
        p.flowControl = LIB_FLOW_NONE;
        if (fields.size() >= 5)
            p.flowControl = flowControlCode(fields[4]);
    }
    // Likewise a missing sixth field returns to the default character and not to the held one.
    p.parityErrorChar = kDefaultParityErrorChar;
    if (fields.size() >= 6) {
        if (const std::optional<std::int32_t> c = fieldNumber(fields[5], kind)) {
            // A number outside a byte raises for every kind, taps included; 300 is never cut down
            // to 44.
            if (*c < 0 || *c > 255)
                throw overflow();
            p.parityErrorChar = *c;
        }
    }
    if (kind == LineKind::ProTap) {
        p.lineMode = 0;
        if (fields.size() >= 7) {
            // The mode is limited to 0 to 2, so -4 becomes 0 and 7 becomes 2.
            if (const std::optional<std::int32_t> m = fieldNumber(fields[6], kind))
                p.lineMode = static_cast<std::int16_t>(*m < 0 ? 0 : (*m > 2 ? 2 : *m));
        }
    }
    return p;
}

// Holds for library calls whose negative results are errors. The tap, pipe and HID openings
// compare with their own success value instead.
bool succeeded(std::int32_t result) { return result >= 0; }

} // namespace

// ---- Serial ports -----------------------------------------------------------------------

bool ClLocalCommChannel::comOpenPort(std::int16_t portNo, const QString& parameters, bool reconfigure)
{
    const ChannelEnvironment& env = environment();
    // The members serve twice: as start values for fields the text leaves out, and as the state
    // against which a reconfiguration finds its changes.
    LineParameters held;
    held.baud = m_baudRate;
    held.parity = m_parity;
    held.dataBits = m_dataBits;
    held.stopBits = m_stopBits;
    held.flowControl = m_flowControl;
    held.parityErrorChar = m_parityErrorChar;
    try {
        // Parsed before any library call, so a bad field raises while the port's line settings are
        // still untouched.
        const LineParameters p = readParameterPart(parameters, held, LineKind::Com);
        if (reconfigure) {
            // Only what changed goes to the port, which stays open whatever happens.
            if (p.dataBits != held.dataBits || p.stopBits != held.stopBits || p.flowControl != held.flowControl ||
                p.parity != held.parity || p.parityErrorChar != held.parityErrorChar) {
                if (!succeeded(library().SioParmsExt(m_portIndex, p.parity, p.stopBits, p.dataBits, p.parityErrorChar,
                                           p.flowControl)))
                    return false;
                // Stored right after the call succeeded and before the baud rate is tried. If the
                // baud rate is then refused, the members show new parity and old baud rate, and a
                // restore with the old text sends just the parity group back.
                m_parity = p.parity;
                m_dataBits = p.dataBits;
                m_stopBits = p.stopBits;
                m_flowControl = p.flowControl;
                m_parityErrorChar = static_cast<std::uint8_t>(p.parityErrorChar);
            }
            if (p.baud != held.baud) {
                if (!succeeded(library().SioBaud(m_portIndex, p.baud)))
                    return false;
                // From 9600 to 19200 with all else equal, this is the only library call made;
                // equal settings make none.
                m_baudRate = p.baud;
            }
            return true;
        }

        // Set before the reset, so that a failure below closes this port.
        m_portIndex = portNo - 1;
        std::int32_t last = library().SioResetExt(m_portIndex, kPortBufferSize, kPortBufferSize, p.baud, p.parity, p.stopBits,
                                        p.dataBits, p.parityErrorChar, p.flowControl);
        bool ok = succeeded(last);
        if (ok) {
            m_baudRate = p.baud;
            m_parity = p.parity;
            m_dataBits = p.dataBits;
            m_stopBits = p.stopBits;
            m_flowControl = p.flowControl;
            m_parityErrorChar = static_cast<std::uint8_t>(p.parityErrorChar);
            // The requested line states can go out only now that the port is open. Their result is
            // not checked, so a refusal does not fail the opening.
            comApplyRtsDtr();
            // The first poll fills the stored line states and fails the opening if a line to be
            // watched cannot be read.
            if (m_watchModemLines) {
                bool changed = false;
                m_lineReadError = 0;
                ok = comPollModemLines(changed);
                // The reason goes with the failure (a device without modem lines).
                if (!ok && m_lineReadError < 0)
                    last = m_lineReadError;
            }
        }
        // Queueing starts last, because from then on the library's threads work on the port, which
        // should have its settings by then. Without a queue number the port stays in direct
        // reading through comReadInput.
        if (ok && m_queueId > 0) {
            std::int32_t flags = m_watchModemLines ? LIB_QUEUE_MODEM_RECORDS : 0;
            // The host process leaves hotplug handling off whatever the option says.
            if (env.hostProcess || env.disableComHotplug)
                flags |= LIB_QUEUE_NO_HOTPLUG;
            const std::int32_t wait = env.hostProcess ? kHostComWaitTime : env.comWaitTimeout;
            last = library().libInitQueueing(m_portIndex, m_queueId, flags, kReservedArgument, wait);
            ok = succeeded(last);
        }
        // A negative value here is either a refused library call or the line read error taken over
        // above, so both get their text from the same place.
        if (last < 0)
            setLastError(env.libraryBinding().getSerialErrorText(last), last);
        // Gives back a port that was opened but could not be set up completely; the error set
        // above is not changed by closing.
        if (!ok)
            comClosePort();
        return ok;
    } catch (const ChannelCallError& e) {
        setLastError(e.text(), e.number());
        // A failed reconfiguration leaves the port open, because reconfigureInPlace still wants to
        // restore the old settings on it.
        if (!reconfigure)
            comClosePort();
        return false;
    }
}

bool ClLocalCommChannel::comClosePort()
{
    // A closed port shows no signals, so readers do not see levels from the last connection.
    m_cts = m_dcd = m_dsr = m_ri = false;
    return succeeded(library().SioDone(m_portIndex));
}

int ClLocalCommChannel::comReadInput()
{
    const std::int32_t n = library().SioRxQue(m_portIndex);
    if (n < 0)
        return 2;
    // No waiting bytes is a normal result, not an error.
    if (n == 0)
        return 0;
    QByteArray piece(n, '\0');
    const std::int32_t got = library().SioGets(m_portIndex, piece.data(), n);
    if (got < 0)
        return 2;
    // The read may deliver fewer bytes than were announced; the unused zeros must not pass as
    // data.
    piece.truncate(got);
    appendPieceToInputBuffer(piece);
    // A count that reaches the buffer size of 4096 means the library's buffer was full and bytes
    // may be lost. The piece is appended all the same, but processIncomingData empties the buffer
    // on this result.
    return n >= kPortBufferSize ? 1 : 0;
}

int ClLocalCommChannel::queueTransmit(std::span<const qint16> codes, std::int32_t portIndex)
{
    if (m_queueId <= 0)
        return 2;
    const std::int32_t r =
        library().libTXQueueWrite(portIndex, codes.data(), static_cast<std::int32_t>(codes.size()), m_queueId);
    // The library's signs are turned into the codes of this interface: positive is taken (0), zero
    // is a full queue (1), negative is a failure (2).
    if (r > 0)
        return 0;
    return r == 0 ? 1 : 2;
}

std::int32_t ClLocalCommChannel::queueTransmitRoom()
{
    return m_queueId > 0 ? library().libTXQueueRoom(m_queueId) : -1;
}

bool ClLocalCommChannel::comTransmitBufferEmpty()
{
    // Data can wait in two places, the port's own buffer and the transmit queue, and both must be
    // empty. A negative error value counts as not empty.
    if (library().libPortTXBytes(m_portIndex) != 0)
        return false;
    return m_queueId <= 0 || library().libTXQueueStatus(m_queueId) == 0;
}

bool ClLocalCommChannel::comReadyToSend()
{
    if (m_flowControl != LIB_FLOW_RTSCTS)
        return true;
    // A failed read is negative and so counts as not ready, just like an inactive line.
    return library().SioCTS(m_portIndex) > 0;
}

bool ClLocalCommChannel::comSetParity(std::int32_t parityCode)
{
    // m_parity is deliberately not updated, since rs232_switchParity falls back to it.
    return succeeded(library().SioParmsExt(m_portIndex, parityCode, m_stopBits, m_dataBits, m_parityErrorChar, m_flowControl));
}

bool ClLocalCommChannel::comSetBreak(bool on) { return succeeded(library().SioBrkSig(m_portIndex, on ? 'A' : 'C')); }

// Under hardware-controlled RTS the driver owns the RTS line; DTR is always ours.
bool ClLocalCommChannel::comApplyRtsDtr()
{
    if (m_flowControl != LIB_FLOW_RTSCTS && m_flowControl != LIB_FLOW_RTS_SEND) {
        if (!succeeded(library().SioRTS(m_portIndex, m_rtsRequest ? 'S' : 'C')))
            return false;
    }
    return succeeded(library().SioDTR(m_portIndex, m_dtrRequest ? 'S' : 'C'));
}

bool ClLocalCommChannel::comPollModemLines(bool& anyChanged)
{
    anyChanged = false;
    // Other kinds have no lines; their port index may still name a port of earlier
    // settings, perhaps opened by another channel.
    if (channelType() != CHNTP_COMPORT)
        return false;
    HelperLibrary& lib = library();
    // Pairs each read function with the member that keeps its last level, so one loop serves all
    // four lines.
    const struct {
        std::int32_t (HelperLibrary::*read)(std::int32_t);
        bool* state;
    } lines[] = {{&HelperLibrary::SioCTS, &m_cts},
                 {&HelperLibrary::SioDCD, &m_dcd},
                 {&HelperLibrary::SioDSR, &m_dsr},
                 {&HelperLibrary::SioRI, &m_ri}};
    for (const auto& line : lines) {
        const std::int32_t r = (lib.*line.read)(m_portIndex);
        if (r < 0) {
            // The loop stops at the first failure: if DSR cannot be read, CTS and DCD are already
            // new while DSR and RI keep their old values.
            m_lineReadError = r;
            return false;
        }
        const bool on = r > 0;
        // Set once any line differs and not reset by later lines that are unchanged.
        if (on != *line.state)
            anyChanged = true;
        *line.state = on;
    }
    return true;
}

// ---- Taps -----------------------------------------------------------------------------

bool ClLocalCommChannel::tapOpen(std::int16_t portNo, const QString& parameters, bool professional)
{
    // A tap delivers its data through the receive queue alone, so without a queue number it cannot
    // be opened. No error text is set in this case.
    if (m_queueId <= 0)
        return false;
    const QString kindName = professional ? QStringLiteral("QRL") : QStringLiteral("TAP");
    try {
        // Starts from the defaults and not from the members, so a tap does not inherit line
        // settings from an earlier channel kind.
        const LineParameters p =
            readParameterPart(parameters, LineParameters{}, professional ? LineKind::ProTap : LineKind::Tap);
        m_baudRate = p.baud;
        m_parity = p.parity;
        m_dataBits = p.dataBits;
        m_stopBits = p.stopBits;
        m_parityErrorChar = static_cast<std::uint8_t>(p.parityErrorChar);
        m_lineMode = p.lineMode;
        std::int32_t r;
        if (professional) {
            // Ports 2k and 2k+1 are the two inputs of device k; the partner queue of q
            // is q + 1 for an odd q and q - 1 for an even one, so 1 pairs with 2.
            m_tapDevice = portNo / 2;
            const std::int32_t own = m_queueId;
            const std::int32_t partner = (own % 2 != 0) ? own + 1 : own - 1;
            const bool oddPort = portNo % 2 != 0;
            const ChannelEnvironment& env = environment();
            // The odd port's queue always goes first. Port 5 on queue 3 and port 4 on queue 4 both
            // give device 2 with queues 3 and 4, so either input names the same pair in the same
            // order.
            r = library().libInitProMonitor(m_tapDevice, oddPort ? own : partner, oddPort ? partner : own, kReservedArgument,
                                  p.baud, p.parity, p.stopBits, p.dataBits, p.parityErrorChar, p.lineMode,
                                  env.hostProcess ? kHostKavrinTimeMode : env.kavrinTimeMode);
        } else {
            r = library().libInitFTDIMonitor(portNo, m_queueId, kReservedArgument, p.baud, p.parity, p.stopBits, p.dataBits,
                                   p.parityErrorChar);
        }
        if (r == TAP_OK)
            return true;
        QString text;
        // Known results get their own text, other values above 2 are looked up as FTDI status
        // codes, and the rest are shown as internal errors with the sign turned, so -7 reads as
        // #7. Widening first lets even the smallest value be negated.
        if (r == TAP_NODRIVERS)
            text = kindName + QStringLiteral(" device drivers (FTDI) not installed. Please see 'Download' on ") +
                   productWebHostName();
        else if (r == TAP_BUSY)
            text = kindName + QStringLiteral(" device error #1 - Device not ready / already busy");
        else if (r == TAP_NOTFOUND)
            text = kindName + QStringLiteral(" device error #2 - Device not found");
        else if (r > 2)
            text = kindName + QStringLiteral(" (FTDI device) error #") + QString::number(r) + QStringLiteral(" - ") +
                   ClFtdiSupport::getFtStatusText(r);
        else
            text = kindName + QStringLiteral(" internal error #") + QString::number(-qint64(r)) +
                   QStringLiteral(" - Please contact the Travinel support");
        // The code is already part of the text where it matters, so the error number stays 0.
        setLastError(text, 0);
        return false;
    } catch (const ChannelCallError& e) {
        setLastError(e.text(), e.number());
        return false;
    }
}

bool ClLocalCommChannel::tapClose(bool professional)
{
    // A professional tap is closed by the device noted at opening, a plain one by its queue
    // number, which setQueueID keeps unchanged while open.
    return succeeded(professional ? library().libCloseProMonitor(m_tapDevice) : library().libCloseFTDIMonitor(m_queueId));
}

// ---- Pipes and USB HID ------------------------------------------------------------------

// Failed openings set no text: the status alone tells.
bool ClLocalCommChannel::pipeOpen()
{
    m_portIndex = -1;
    if (m_queueId <= 0)
        return false;
    // A pipe named demo becomes \\.\pipe\demo, the Windows path for a pipe on the local machine.
    const std::string path = QFile::encodeName(QStringLiteral("\\\\.\\pipe\\") + m_pipe.name).toStdString();
    // Only 0 is success here; a positive result counts as a failure too.
    return library().libInitPipeClient(path, m_queueId, m_pipe.mode, kReservedArgument) == 0;
}

bool ClLocalCommChannel::pipeClose() { return succeeded(library().libClosePipeClient(m_queueId)); }

bool ClLocalCommChannel::hidOpen()
{
    m_portIndex = -1;
    if (m_queueId <= 0)
        return false;
    std::string path = QFile::encodeName(m_hid.devicePath).toStdString();
    // Only the low byte is used, so 258 gives report 2.
    const auto reportId = static_cast<std::uint8_t>(m_hid.option1 & 0xFF);
    const std::int32_t r = library().libInitHidDevice(m_queueId, kReservedArgument, reportId, m_hid.option2,
                                            m_hid.dataOnly ? 1 : 0, m_hid.vendorId, m_hid.productId, path);
    // The path is read back after the call, also after a failed one, so a path the library put
    // there replaces the one from the settings text.
    m_hid.devicePath = QFile::decodeName(QByteArray::fromStdString(path));
    return r == 0;
}

bool ClLocalCommChannel::hidClose() { return succeeded(library().libCloseHidDevice(m_queueId)); }

void ClLocalCommChannel::refreshHiresTime() { environment().libraryBinding().readHiresTime(); }
