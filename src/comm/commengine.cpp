// Start-up state, start and stop of communication, channel supervision, the run-flag
// commands and the read-only views of the engine.
#include "comm/commengine.h"

#include "comm/helperlibrarybinding.h"
#include "comm/localcommchannel.h"
#include "comm/portenumeration.h"
#include "model/loggingservices.h"
#include "model/productinfo.h"
#include "core/sequence.h"
#include "comm/receivematchindex.h"
#include "model/scriptingservices.h"
#include "model/serialvocabulary.h"
#include "model/wildcarddialog.h"
#include "core/internalerror.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "core/travinelerror.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/system/idlewait.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kModule = QStringLiteral("MdCommunication");
const QString kHighPriorityTitle = QStringLiteral("Expert Options: High Priority Mode");
constexpr int kHelpHighPriorityMode = 80;
const QString kHostPriorityRefused =
    QStringLiteral("The system refused the channel host real-time priority; it runs at normal priority.");
constexpr int kHelpAddressInUse = 24;

void sleepMs(int milliseconds) { sleepFor(std::chrono::milliseconds(milliseconds)); }
// The nice value of the program while the channel host runs at high priority.
constexpr int kHighPriorityNice = -10;
} // namespace

CommEngine::CommEngine(UserOptions& options, const Tweaks& tweaks, SequenceLists& lists, HelperLibraryBinding& library,
                       Services services, ChannelAccess::ChannelFactory channelFactory)
    : m_options(options), m_tweaks(tweaks), m_lists(lists), m_library(library), m_window(services.window),
      m_scripting(services.scripting), m_logging(services.logging), m_wildcardDialog(services.wildcardDialog),
      m_channelEnvironment(library), m_access(library, m_channelEnvironment),
      m_views(options, services.logging, services.scripting, m_run.snapshotArmed, m_run.snapshotTriggered),
      m_renderer(options, m_access, m_views), m_preciseWait([](double ms) { preciseWait(ms); }),
      m_matchIndex(std::make_unique<ReceiveMatchIndex>()), m_rxRecord(kRxRecordBufferWords, 0)
{
    // A factory given by the caller must be in place before createCommChannelObjects asks m_access
    // for the channels; an empty one leaves m_access as it was constructed.
    if (channelFactory)
        m_access.setChannelFactory(std::move(channelFactory));
    createCommChannelObjects();
    initCommunicationState();
    createSequenceQueues();
    m_access.updateHiresTime(false);
}

CommEngine::~CommEngine() { releaseCommChannelObjects(); }

// ---- Start-up -------------------------------------------------------------------------

void CommEngine::initCommunicationState()
{
    // 1 means stopped and 0 running. It has to begin at 1: at 0 the first startCommunication would
    // take the run as already going and just refresh the screen.
    m_run.commStopped = 1;
    m_run.snapshotArmed = false;
    m_run.snapshotTriggered = false;
    m_run.keyboardConsoleOn = false;
    m_run.keyboardConsoleResume = false;
}

void CommEngine::createCommChannelObjects()
{
    updateChannelEnvironment();
    // The callback reads m_run when it is called, so a quit requested in the middle of a wait is
    // seen. It holds this and must not be called once the engine is gone.
    m_channelEnvironment.quitRequested = [this] { return m_run.quitRequested; };
    m_access.createCommChannelObjects();
}

// Copies the tweaks and the hotplug option into the environment. It runs when the channels are
// created and again at the start of a run, so an option changed in between takes effect with the
// next start.
void CommEngine::updateChannelEnvironment()
{
    m_channelEnvironment.comWaitTimeout = m_tweaks.ComWaitTimeout;
    m_channelEnvironment.kavrinTimeMode = m_tweaks.KavrinTimeMode;
    m_channelEnvironment.disableComHotplug = m_options.expert.ExpertDisableComHotplug;
}

void CommEngine::releaseCommChannelObjects() { m_access.releaseCommChannelObjects(); }

void CommEngine::createSequenceQueues()
{
    m_sendQueue.init(kSequenceQueueSize);
    m_receiveEvents.init(kSequenceQueueSize);
}

void CommEngine::updateViewFlags()
{
    std::array<bool, 4> logged{};
    for (int v = 0; v < 4; ++v)
        logged[static_cast<size_t>(v)] = m_logging.logRepresentationEnabled(v);
    m_renderer.updateViewFlags(m_logging.loggingState() == LOGGING_ON, logged, m_logging.logDisablesCommWindow());
}

// Sets the texts on the local channels, not on those of a running channel host. A channel that
// does not exist is skipped, and a text the channel rejects shows up as its COMSTAT_SETTINGSERROR,
// not as a result here.
void CommEngine::applyChannelSettings(const CommSettings& settings)
{
    for (int index = 0; index < 2; ++index)
        if (ClCommChannel* channel = m_access.localChannel(index))
            channel->setChannelSettings(getChannelSettingsString(settings, index));
}

void CommEngine::refreshMainScreenStatus()
{
    // The flags come first, so that the renderer already knows the current logging state when the
    // window updates its display.
    updateViewFlags();
    m_window.setMainScreenDisplayStatus();
}

MessageAnswer CommEngine::showMessage(const QString& text, MessageIcon icon, const QString& title, int helpContext)
{
    MessageBoxRequest request;
    request.text = text;
    request.title = !title.isEmpty() ? title : getApplicationTitle();
    request.icon = icon;
    request.helpContext = helpContext;
    return m_window.showMessageBox(request);
}

// ---- Run flags ----------------------------------------------------------------------

bool CommEngine::takeScriptRunRequest()
{
    // Reading also clears the request, so one start of communication leads to at most one script
    // run.
    const bool requested = m_run.runScriptRequest;
    m_run.runScriptRequest = false;
    return requested;
}

void CommEngine::armSnapshot()
{
    // Cleared here as well as in startCommunication, because that returns early when communication
    // already runs and would leave an old trigger standing.
    m_run.snapshotTriggered = false;
    for (auto& mark : m_views.viewMarks)
        mark = {};
    startCommunication(true);
    // The start may have failed or been cancelled, which leaves commStopped at 1; the snapshot is
    // then not armed.
    m_run.snapshotArmed = m_run.commStopped == 0;
}

void CommEngine::disarmSnapshot()
{
    m_run.snapshotTriggered = false;
    m_run.snapshotArmed = false;
}

void CommEngine::clearCommActivity(int side)
{
    // Any other side number is ignored, which keeps the array access within its two elements.
    if (side == 0 || side == 1)
        m_run.commActivity[static_cast<size_t>(side)] = false;
}

int CommEngine::comNumberOfDevicePath(const QString& devicePath)
{
    return m_library.library().comPortMap().comNumberOfTypedPath(devicePath);
}

void CommEngine::setSideChannelName(int channelNo, const QString& tag)
{
    // Channels 1 and 2 cannot be named here, and numbers outside the range are ignored. The array
    // counts from 0, so the name of channel 3 goes to element 2.
    if (channelNo >= 3 && channelNo <= ChannelAccess::kSideChannelCount)
        m_sideChannelNames[static_cast<size_t>(channelNo - 1)] = tag;
}

std::int32_t CommEngine::simulateReceivedData(std::int16_t queueId, const LibSystemTime& time,
                                              std::span<const qint16> codes)
{
    return m_access.writeRxRecord(queueId, time, codes);
}

QStringList CommEngine::serialPortLines()
{
    return portLinesByNumber(enumerateComPorts(systemSerialPorts(), m_library.library().comPortMap()));
}

// ---- Views ----------------------------------------------------------------------------

bool CommEngine::isKavrinMode() const
{
    // Asks the local channel even while a channel host is in use, so the answer needs no call to
    // the host and cannot fail with it. Without a local channel the answer is false.
    const ClCommChannel* channel1 = m_access.localChannel(0);
    return m_options.comm.CommType == 1 && channel1 && channel1->channelType() == CHNTP_KAVRIN;
}

namespace {
ChannelView viewOf(ClCommChannel* channel)
{
    // For a null channel the view goes back with its defaults; exists is set only after that
    // check, so callers can tell a missing channel from one that does not answer.
    ChannelView view;
    if (!channel)
        return view;
    view.exists = true;
    // A channel of the channel host may not answer: what was read stays, the rest is
    // the default, and the view says so.
    try {
        view.name = channel->channelName();
        view.nameShort = channel->channelNameShort();
        view.settings = channel->channelSettings();
        view.type = channel->channelType();
        view.status = channel->channelStatus();
        view.devicePort = channel->isDevicePort();
        view.networkSocket = channel->isNetworkSocket();
        view.rs232Settings = channel->rs232_settings();
        view.readyForTransmission = channel->readyForTransmission();
        channel->rs232_getRTSDTR(view.rts, view.dtr);
    } catch (const TravinelError&) {
        view.reachable = false;
    }
    return view;
}
} // namespace

// Counts from 1 and goes through getCommChannel, so with a running channel host it shows the
// host's channel. localChannelView counts from 0 and shows the local object in either mode.
ChannelView CommEngine::channelView(int channelNo) const { return viewOf(m_access.getCommChannel(channelNo)); }

ChannelView CommEngine::localChannelView(int index) const { return viewOf(m_access.localChannel(index)); }

// ---- Start and stop ---------------------------------------------------------------

void CommEngine::startCommunication(bool showMessages)
{
    // A start during a run must not reach the resets below, which would throw away queues and
    // matching state in use.
    if (m_run.commStopped == 0) {
        refreshMainScreenStatus();
        return;
    }
    const bool monitoring = !sendReceiveMode();
    m_window.setBusyPointer(true);
    m_window.closeFindDialog();

    // Everything of the last run goes; then the new run is prepared.
    m_send = {};
    m_receive = {};
    m_match = {};
    m_proxy = {};
    m_tap = {};
    // m_run is not reset as a whole, because keyboardConsoleResume has to survive from the last
    // stop to this start. Just the trigger and a leftover stop request are dropped.
    m_run.snapshotTriggered = false;
    (void)m_views.takeSnapshotStopRequest();
    m_sendQueue.reset();
    m_receiveEvents.reset();
    updateChannelEnvironment();
    m_renderer.resetRenderBuffers();
    m_renderer.lineBreakDetector().reset();
    m_renderer.resetHeaderState();
    prepareSendSequences();
    prepareReceiveSequences();
    // Must follow the resets above, as it fills fields of m_send, m_receive and m_proxy, and must
    // precede openChannels, which reads the proxy flags to decide which channel stays closed.
    computeRunSettings(monitoring);

    const bool ok = openChannels(monitoring, showMessages);
    if (ok) {
        // Settling comes before commStopped turns 0, so the noise of the opening is dropped while
        // the engine still counts as stopped.
        settleAfterOpening();
        m_run.commStopped = 0;
        const bool idle = m_scripting.scriptState() == SCRIPT_IDLE;
        const PathOptions& paths = m_options.paths;
        // A script named after the project plus "_auto" starts by itself, whatever the case of the
        // letters: project "Plant" matches script "plant_AUTO". The request waits in m_run until
        // takeScriptRunRequest fetches it. With a script already active nothing is requested, so a
        // script that starts communication does not start another.
        if (idle && paths.scriptName.toLower() == (paths.projectName + QStringLiteral("_auto")).toLower())
            m_run.runScriptRequest = true;
        // Brings back the keyboard console as stopCommunication found it, but not in Monitoring
        // and not while a script is active.
        if (!monitoring && idle)
            m_run.keyboardConsoleOn = m_run.keyboardConsoleResume;
    }
    // Reached after a failed start too, so the busy pointer does not stay on and the screen shows
    // the stopped state.
    m_window.setBusyPointer(false);
    refreshMainScreenStatus();
}

// The settings of the run that follow from the channels: the bit time, the direction
// labels, the frame sides and the proxy.
void CommEngine::computeRunSettings(bool monitoring)
{
    // The local channels are used since the channel host, if any, is started later, in
    // openChannels.
    ClCommChannel* local1 = m_access.localChannel(0);
    ClCommChannel* local2 = m_access.localChannel(1);

    // Bit time of channel 1, for breaks and the transmitter drain.
    if (local1 && local1->channelType() == CHNTP_COMPORT) {
        const QString settings = local1->channelSettings();
        // The parameters are what follows the first colon. Without a colon, with nothing after it
        // or with NONE, bitTimeMs keeps the value the reset of m_send gave it.
        const qsizetype colon = settings.indexOf(QLatin1Char(':'));
        const QString parameters = colon < 0 ? QString() : settings.mid(colon + 1).trimmed().toUpper();
        if (!parameters.isEmpty() && parameters != QLatin1String("NONE")) {
            const std::int32_t baud = parseBaudRate(parameters.section(QLatin1Char(','), 0, 0));
            // The check keeps the division away from zero and from a rate that makes no sense. The
            // result is milliseconds per bit, rounded to four decimals: 9600 baud gives
            // 0.10416..., stored as 0.1042, and 115200 baud gives 0.0087.
            if (baud > 0)
                m_send.bitTimeMs = std::round(1000.0 / baud * 10000.0) / 10000.0;
        }
    }

    // Side names: the aliases, else the channel names (Monitoring) or TX and RX.
    QString name0 = m_options.comm.ChannelAliasA;
    QString name1 = m_options.comm.ChannelAliasB;
    if (name0.isEmpty())
        name0 = monitoring ? (local1 ? local1->channelName() : QString()) : QStringLiteral("TX");
    if (name1.isEmpty())
        name1 = monitoring ? (local2 ? local2->channelName() : QString()) : QStringLiteral("RX");
    m_renderer.buildDirectionLabels(name0, name1);

    const bool frame1 = local1 && local1->channelDataMode() == COMMODE_FRAME;
    const bool frame2 = local2 && local2->channelDataMode() == COMMODE_FRAME;
    // In Send/Receive both directions run over channel 1, so its data mode counts for both sides
    // and that of channel 2 is ignored.
    m_receive.frameModeSides = monitoring ? std::array<bool, 2>{frame1, frame2} : std::array<bool, 2>{frame1, frame1};

    // A flag marks the channel whose name starts with PROXY as the accepting side. The other one
    // is then its client and must not be a TCP server itself, since superviseTcpProxy opens it
    // when a peer has connected.
    if (monitoring && local1 && local2) {
        m_proxy.channel1 =
            local1->channelName().startsWith(QLatin1String("PROXY")) && local2->channelType() != CHNTP_TCPSERVER;
        m_proxy.channel2 =
            local2->channelName().startsWith(QLatin1String("PROXY")) && local1->channelType() != CHNTP_TCPSERVER;
    }
}

// Opens channel 1 (and 2 in Monitoring), in the channel host in the high-priority
// driver mode; true when they are open.
bool CommEngine::openChannels(bool monitoring, bool showMessages)
{
    ClCommChannel* local1 = m_access.localChannel(0);
    ClCommChannel* local2 = m_access.localChannel(1);
    // This is a reference into the user's options, so switching it off below outlasts this start.
    bool& externalMode = m_options.expert.ExpertExternalProcessMode;
    if (isKavrinMode() && externalMode) {
        // Without messages the answer stays Ok, so a silent start switches to the internal mode
        // without asking.
        MessageAnswer answer = MessageAnswer::Ok;
        if (showMessages) {
            MessageBoxRequest question;
            question.text = QStringLiteral("You cannot use external process / high priority mode for Kavrin / Quorrel "
                                           "devices. Switch Communication Driver Mode back to 'internal' and continue? ");
            question.title = kHighPriorityTitle;
            question.icon = MessageIcon::Warning;
            question.buttons = MessageButtons::OkCancel;
            question.cancelIsDefault = true;
            question.helpContext = kHelpHighPriorityMode;
            answer = m_window.showMessageBox(question);
        }
        // Cancel leaves before a channel or the host has been touched, so there is nothing to
        // undo.
        if (answer != MessageAnswer::Ok)
            return false;
        externalMode = false;
    }

    bool ok = false;
    try {
        if (externalMode) {
            if (!startExternalChannelHost()) {
                m_run.lastCommErrorText =
                    QStringLiteral("Could not start external high priority process. Please contact our support (") +
                    getSupportAddress() + QStringLiteral("), or change Communication Driver Mode back to 'internal'");
                if (showMessages)
                    showMessage(m_run.lastCommErrorText, MessageIcon::Critical, kHighPriorityTitle,
                                kHelpHighPriorityMode);
                return false;
            }
            // From here getCommChannel gives the host's channels, which take over the texts of the
            // local ones. That matters while a script is active: CommunicationPortInit then sets
            // no text of its own, and settings made on the local channels would otherwise not
            // reach the host.
            m_access.getCommChannel(1)->setChannelSettings(local1 ? local1->channelSettings() : QString());
            m_access.getCommChannel(2)->setChannelSettings(local2 ? local2->channelSettings() : QString());
        } else {
            m_library.restartHiresTime();
        }
        if (monitoring) {
            // The flags are crossed on purpose: when channel 2 is the proxy's accepting side,
            // channel 1 is the client and is prepared but left closed, and the other way round. If
            // channel 2 then fails, channel 1 is closed again, so a failed start does not leave
            // one port open.
            ok = CommunicationPortInit(0, m_proxy.channel2, showMessages);
            if (ok) {
                ok = CommunicationPortInit(1, m_proxy.channel1, showMessages);
                if (!ok)
                    CommunicationPortClose(0);
            }
        } else {
            ok = CommunicationPortInit(0, false, showMessages);
        }
        if (m_access.externalHostMode()) {
            if (ok) {
                // Without the right to real-time scheduling the host runs on at its
                // normal priority; the user learns why the timing may suffer.
                if (m_access.hostLibrary()->srvSetPriority(3) == 0)
                    reportFailure(kHostPriorityRefused);
                // The program's own priority is raised only after the channels are open, and also
                // when the host was refused its real-time priority.
                setPriorities(true);
            } else {
                // Without open channels the host has no use; letting it go makes getCommChannel
                // give the local channels again.
                releaseExternalChannelHost();
            }
        }
    } catch (const TravinelError& e) {
        // The channel host went away in the middle of the start.
        m_run.lastCommErrorText = e.description();
        if (showMessages)
            showMessage(m_run.lastCommErrorText, MessageIcon::Critical, kHighPriorityTitle, kHelpHighPriorityMode);
        // The channels are closed before the host is released, while getCommChannel still gives
        // the host's ones. CommunicationPortClose swallows the TravinelError of a host that does
        // not answer, so this clean-up runs to its end.
        CommunicationPortClose(0);
        CommunicationPortClose(1);
        releaseExternalChannelHost();
        setPriorities(false);
        ok = false;
    }
    return ok;
}

void CommEngine::settleAfterOpening()
{
    // The lines settle, then whatever the opening collected is dropped.
    ClCommChannel* local1 = m_access.localChannel(0);
    ClCommChannel* local2 = m_access.localChannel(1);
    // A missing channel counts as a TCP client, a kind for which no wait and no clean-up follows.
    const ChannelTypeDef t1 = local1 ? local1->channelType() : CHNTP_TCPCLIENT;
    const ChannelTypeDef t2 = local2 ? local2->channelType() : CHNTP_TCPCLIENT;
    // One wait serves both channels and the longer one wins: an FTDI port beside a COM port means
    // 100 ms, not 125. In Kavrin mode there is just a wait and nothing received is dropped.
    if (t1 == CHNTP_FTDI || t2 == CHNTP_FTDI) {
        sleepMs(100);
        dropOpeningNoise(t1, t2);
    } else if (t1 == CHNTP_COMPORT || t2 == CHNTP_COMPORT) {
        sleepMs(25);
        dropOpeningNoise(t1, t2);
    } else if (isKavrinMode()) {
        sleepMs(50);
    }
}

void CommEngine::dropOpeningNoise(ChannelTypeDef type1, ChannelTypeDef type2)
{
    // Only the ports' own records go: what a pipe server or a network peer said right
    // at the connection (a greeting) is data, and the port of the other kind may not
    // even be open (channel 2 in Send/Receive).
    const ChannelTypeDef types[2] = {type1, type2};
    const int opened = sendReceiveMode() ? 1 : 2;
    for (int i = 0; i < opened; ++i) {
        ClCommChannel* channel = m_access.getCommChannel(i + 1);
        // The channel itself is asked for its source number because that is not i + 1 in all
        // modes: in Send/Receive, CommunicationPortInit gives channel 1 the number 2, and erasing
        // source 1 would leave the noise in the queue.
        if (channel && (types[i] == CHNTP_COMPORT || types[i] == CHNTP_FTDI))
            m_access.eraseRxQueueSource(channel->queueID());
    }
}

void CommEngine::setPriorities(bool high)
{
    if (high)
        m_nice.raiseTo(kHighPriorityNice);
    else
        m_nice.restore();
}

// Prepares one channel (index 0 or 1) and, unless dontOpen is set, opens it. With dontOpen, true
// means just that the settings were accepted. A failure leaves its text in lastCommErrorText,
// whether or not it is shown; closing a channel opened earlier is up to the caller.
bool CommEngine::CommunicationPortInit(int channelIndex, bool dontOpen, bool showErrors)
{
    if (channelIndex != 0 && channelIndex != 1)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("CommunicationPortInit: Illegal channel no."), kModule);
    ClCommChannel* channel = m_access.getCommChannel(channelIndex + 1);
    if (!channel)
        return false;
    const bool monitoring = !sendReceiveMode();
    // Must happen before the opening, as a channel ignores a new queue number while open, and the
    // same holds for the modem signal flag. In Monitoring the records carry 1 or 2 for their
    // channel; in Send/Receive what channel 1 receives carries 2, the RX side.
    channel->setQueueID(static_cast<std::int16_t>(monitoring ? channelIndex + 1 : 2));
    channel->setRs232_watchModemSignals(m_options.comm.CommFlowControl == 1 && !monitoring);
    // While a script is active the channel keeps the settings it has, so the options do not
    // overwrite what was set for the script.
    if (m_scripting.scriptState() == SCRIPT_IDLE)
        channel->setChannelSettings(getChannelSettingsString(m_options.comm, channelIndex));
    // Checked before the opening, so that a rejected text does not open the port with the settings
    // it had before.
    bool ok = channel->channelStatus() != COMSTAT_SETTINGSERROR;
    if (ok && !dontOpen) {
        channel->openChannel();
        ok = channel->channelStatus() == COMSTAT_OPEN;
    }
    if (ok && channel->channelType() == CHNTP_COMPORT) {
        // Mode 2 leaves RTS and DTR alone. Mode 1 writes back the states it has just read, gives
        // the other side 100 ms to react and records the input lines as the starting state. Any
        // other mode switches both lines on.
        switch (m_options.comm.CommFlowControl) {
        case 2:
            break;
        case 1: {
            bool rts = false;
            bool dtr = false;
            channel->rs232_getRTSDTR(rts, dtr);
            channel->rs232_setRTSDTR(rts, dtr);
            sleepMs(100);
            // The bits are only added to lastLineStatus, which relies on startCommunication having
            // cleared m_receive. In Monitoring the lines of both channels gather in the same
            // value.
            bool cts = false, dsr = false, dcd = false, ring = false;
            channel->rs232_readHandshakeLines(cts, dsr, dcd, ring);
            if (cts)
                m_receive.lastLineStatus |= LINESTATUS_CTS;
            if (dsr)
                m_receive.lastLineStatus |= LINESTATUS_DSR;
            if (dcd)
                m_receive.lastLineStatus |= LINESTATUS_DCD;
            if (ring)
                m_receive.lastLineStatus |= LINESTATUS_RI;
            break;
        }
        default:
            channel->rs232_setRTSDTR(true, true);
            break;
        }
    }
    if (!ok) {
        // The text is built from the channel's last error right here, while the channel still
        // holds it.
        m_run.lastCommErrorText = QStringLiteral("The communication port ") + channel->channelName() +
                                  QStringLiteral(" could not be opened. ") + channel->channelLastError();
        if (showErrors)
            showMessage(m_run.lastCommErrorText, MessageIcon::Critical, QString(),
                        channel->channelLastErrNum() == commchannel::kErrAddressInUse ? kHelpAddressInUse : 0);
    }
    return ok;
}

void CommEngine::CommunicationPortClose(int channelIndex)
{
    // The check stands outside the try block, so a wrong index is reported as an internal error
    // and not swallowed with the failures of a host.
    if (channelIndex != 0 && channelIndex != 1)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("CommunicationPortClose: Illegal channel no."), kModule);
    try {
        if (ClCommChannel* channel = m_access.getCommChannel(channelIndex + 1))
            channel->closeChannel();
    } catch (const TravinelError&) {
        // Only a channel of the channel host raises: a host that does not answer has
        // closed its channels with it (its loss is reported where it was found).
    }
}

void CommEngine::stopCommunication()
{
    if (m_run.commStopped == 1)
        return;
    m_window.setBusyPointer(true);
    // Kept for the whole stop: the priority is lowered first, but the host is released only after
    // its channels are drained and closed and its queue is erased.
    const bool hostMode = m_access.externalHostMode();
    if (hostMode) {
        try {
            m_access.hostLibrary()->srvSetPriority(0);
        } catch (const TravinelError&) {
            // A host that does not answer is let go below; its priority goes with it.
        }
        setPriorities(false);
    }
    // The last bytes may leave the transmitters, for at most 0.1 s: a close drops what
    // is still queued (a TCP socket's own buffer too), and in Monitoring that is data
    // forwarded for the other side.
    if (!m_run.quitRequested)
        drainTransmitters();
    CommunicationPortClose(0);
    if (!sendReceiveMode())
        CommunicationPortClose(1);
    // Set once the ports are closed. A second stop then returns at the top and does not overwrite
    // keyboardConsoleResume with false.
    m_run.commStopped = 1;
    // What was not forwarded yet goes with the stop, as everything still queued does.
    m_receive.forwardCodes.clear();
    m_receive.forwardDone = 0;
    try {
        // Erased after the closing, so data that arrives while the transmitters drain does not
        // wait in the queue for the next run.
        m_access.eraseRxQueue();
    } catch (const TravinelError&) {
        // The queue of a host that does not answer goes with the host.
    }
    if (hostMode)
        releaseExternalChannelHost();
    m_run.snapshotArmed = false;
    // The state is saved before the next line switches the console off; the other way round it
    // would not come back at the next start.
    m_run.keyboardConsoleResume = m_run.keyboardConsoleOn;
    m_run.keyboardConsoleOn = false;
    // When the program is quitting, the repeat state and the screen are no longer brought up to
    // date.
    if (!m_run.quitRequested) {
        resetRepeatSend();
        refreshMainScreenStatus();
    }
    m_window.setBusyPointer(false);
}

void CommEngine::drainTransmitters()
{
    const int channels = sendReceiveMode() ? 1 : 2;
    const double start = steadyMilliseconds();
    for (;;) {
        bool empty = true;
        try {
            // In Monitoring, received data not yet forwarded is pumped to the other side first, so
            // the transmitters checked below already hold it and count as not empty.
            if (!sendReceiveMode())
                empty = pumpForwarding();
            for (int index = 0; index < channels; ++index) {
                ClCommChannel* channel = m_access.getCommChannel(index + 1);
                // The call stands left of && so that it is made for both channels. With empty in
                // front, a busy first channel would skip the second, whose own buffer would then
                // not be handed on in this round.
                empty = (!channel || channel->drainTransmitBuffer()) && empty;
            }
        } catch (const TravinelError&) {
            // A host that does not answer has nothing left to send for us.
        }
        // Tested before the pause, so empty transmitters cost no delay. Otherwise the loop goes
        // round in steps of about 2 ms until 100 ms have passed, and what is left then is lost
        // with the closing.
        if (empty || steadyMilliseconds() - start >= 100.0)
            break;
        sleepMs(2);
    }
}

bool CommEngine::startExternalChannelHost() { return m_access.startExternalChannelHost(m_hostFactory); }

void CommEngine::releaseExternalChannelHost() { m_access.releaseExternalChannelHost(); }

// ---- Supervision ------------------------------------------------------------------

// A channel of the channel host that does not answer raises TravinelError here; the
// step reports the lost host and stops.
void CommEngine::superviseChannels()
{
    for (int number = 1; number <= 2; ++number) {
        ClCommChannel* channel = m_access.getCommChannel(number);
        if (channel && channel->channelStatus() == COMSTAT_COMMERROR) {
            reportFailure(QStringLiteral("Error on channel ") + channel->channelName() +
                          QStringLiteral(":") + kCrLf + channel->channelLastError());
            // Cleared after name and text have been read for the report. Without it the status
            // would stay COMSTAT_COMMERROR and the next step would report the same error again.
            channel->clearChannelErrors();
        }
    }
    if (m_proxy.channel1 || m_proxy.channel2)
        superviseTcpProxy();
}

// Runs one step of the proxy: the client connection exists while the server side has a peer.
// m_proxy.clientConnected carries the state from step to step and tells a connection just made
// from one just lost, so either is reported once.
void CommEngine::superviseTcpProxy()
{
    ClCommChannel* server = m_access.getCommChannel(m_proxy.channel2 ? 2 : 1);
    ClCommChannel* client = m_access.getCommChannel(m_proxy.channel2 ? 1 : 2);
    if (!server || !client)
        return;
    // Both are asked anew at each use, because the branches below open and close channels and a
    // stored answer would be out of date by the next test.
    const auto serverReady = [&] { return server->readyForTransmission(); };
    const auto clientReady = [&] { return client->readyForTransmission(); };
    // The server's peer has gone, so the client is closed as well. clientConnected stays set
    // through the rest of the step, and the last test clears it if the server still has no peer.
    if (client->channelStatus() != COMSTAT_CLOSED && !serverReady() && m_proxy.clientConnected) {
        reportFailure(QStringLiteral("Server connection closed by ") + server->server_remoteHost() + kCrLf +
                      QStringLiteral("Closing client connection to ") + client->channelName());
        client->closeChannel();
    }
    // A peer has arrived while the client is closed. Opening it may take a while, so the
    // connection is reported by the next branch, in this step or a later one.
    if (client->channelStatus() == COMSTAT_CLOSED && serverReady()) {
        m_renderer.printReport(QStringLiteral("Connection accepted from ") + server->server_remoteHost() + kCrLf +
                               QStringLiteral("Opening client connection to ") + client->channelName());
        client->openChannel();
    }
    if (clientReady() && serverReady() && !m_proxy.clientConnected) {
        m_renderer.printReport(QStringLiteral("Client connected to ") + client->channelName());
        m_proxy.clientConnected = true;
    }
    // The far end dropped the client while the server's peer is still there. Closing the server
    // channel drops that peer, and opening it again lets it accept the next one. The flag is
    // cleared here, so the next step does not report the loss again.
    if (!clientReady() && serverReady() && m_proxy.clientConnected) {
        reportFailure(QStringLiteral("Client connected closed by ") + client->channelName() + kCrLf +
                      QStringLiteral("Closing server connection from ") + server->server_remoteHost() +
                      kCrLf);
        client->closeChannel();
        client->openChannel();
        server->closeChannel();
        server->openChannel();
        m_proxy.clientConnected = false;
        return;
    }
    // Also covers a server that lost its peer when the client was already closed, a case the first
    // branch passes over.
    if (!serverReady() && m_proxy.clientConnected)
        m_proxy.clientConnected = false;
}

// ---- Receive matching state -----------------------------------------------------------

void CommEngine::resetReceiveMatching()
{
    // Forgets partly matched sequences and the data collected for both sides but keeps the match
    // counters. The index has to forget its busy entries too, or it would no longer agree with the
    // records.
    for (ReceiveSequenceRecord& record : m_lists.receiveSequences()) {
        record.matcher.resetCursors();
        record.receivedData[0].clear();
        record.receivedData[1].clear();
    }
    m_matchIndex->clearBusy();
}

void CommEngine::resetReceiveSequences(int index, bool resetMatching, bool resetCounter)
{
    auto records = m_lists.receiveSequences();
    // The matcher's own state of the others goes into their records first.
    m_matchIndex->syncPlain(records);
    // An index outside the list means all records: with five records, -1 and 5 reset all of them,
    // while 2 resets just the third.
    const bool all = index < 0 || index >= static_cast<int>(records.size());
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        if (!all && i != index)
            continue;
        ReceiveSequenceRecord& record = records[static_cast<size_t>(i)];
        if (resetMatching) {
            record.matcher.resetCursors();
            record.receivedData[0].clear();
            record.receivedData[1].clear();
        }
        if (resetCounter)
            record.matchCount = 0;
    }
    // The index was built on the state before the reset and must not be used on. Thanks to the
    // sync above, the progress of the records not selected is kept in the records themselves.
    invalidateMatchIndex();
}
