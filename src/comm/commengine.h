#pragma once
// The communication engine: the run state of the program and of its communication,
// the main-loop step, the start and stop of communication with the channel
// supervision, the send path, and the receive pass. One object per run; it owns the
// channel objects (through its ChannelAccess), the two sequence queues, the rendering
// and the view buffers. It reads the option values and the sequence lists it is given,
// and talks to the main window, the script host, the log files and the wildcard dialog
// only through their interfaces.
//
// Its state is private, grouped by concern (enginestate.h). The window, the log files
// and the script host hold it through CommRunView, CommControl and ScriptCommAccess
// (engineinterfaces.h); the program's start-up and the tests also reach the engine's
// parts and the single phases of a step below.
#include "comm/channelaccess.h"
#include "comm/channelenvironment.h"
#include "comm/channelhostclient.h"
#include "comm/engineinterfaces.h"
#include "comm/enginestate.h"
#include "comm/sequencequeue.h"
#include "comm/trafficrenderer.h"
#include "comm/viewbuffers.h"
#include "model/optionvalues.h"
#include "platform/system/idlewait.h"
#include "platform/system/processnice.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class HelperLibraryBinding;
class QSocketNotifier;
class QTimer;
class LoggingServices;
class ReceiveMatchIndex;
class ScriptingServices;
class SequenceLists;
class WildcardDialogServices;
struct CommEngineProbe;

// Tags of send-queue entries.
enum SendQueueTag : qint16 {
    SENDTAG_FUNCTION_CHARACTERS = 0x01, // sent piece by piece (pauses, break, modem lines)
    SENDTAG_HANDED_TO_ONSEND = 0x10,    // the script's TN_OnSend has seen it
    SENDTAG_ONSEND_DONE = 0x20,         // and has returned: it goes out as it is now
};

class CommEngine : public CommRunView, public CommControl, public ScriptCommAccess {
public:
    // The neighbours the engine calls; all outlive the engine.
    struct Services {
        MainWindowServices& window;
        ScriptingServices& scripting;
        LoggingServices& logging;
        WildcardDialogServices& wildcardDialog;
    };

    static constexpr int kSequenceQueueSize = 1030;

    // options, tweaks, lists and library outlive the engine. Creates the channel
    // objects, the queues and the start-up run state.
    CommEngine(UserOptions& options, const Tweaks& tweaks, SequenceLists& lists, HelperLibraryBinding& library,
               Services services, ChannelAccess::ChannelFactory channelFactory = {});
    ~CommEngine() override;
    CommEngine(const CommEngine&) = delete;
    CommEngine& operator=(const CommEngine&) = delete;

    // ---- parts and neighbours --------------------------------------------------------
    ChannelAccess& access() { return m_access; }
    TrafficRenderer& renderer() { return m_renderer; }
    const UserOptions& options() const { return m_options; }
    ScriptingServices& scripting() { return m_scripting; }

    // Starts the channel host in the high-priority driver mode (default: none, so that
    // mode cannot start).
    void setChannelHostFactory(ChannelHostFactory factory) { m_hostFactory = std::move(factory); }
    // Precise waits of the send path (default preciseWait).
    void setPreciseWait(std::function<void(double)> wait) { m_preciseWait = std::move(wait); }

    // ---- read-only state (CommRunView, and the state of each concern) -----------------
    const RunFlags& runFlags() const override { return m_run; }
    bool displayOverload() const override { return m_load.overload(); }
    std::uint16_t getLineStatusFlags() const override { return m_receive.lastLineStatus; }
    bool isKavrinMode() const override;
    const ProxyState& proxyState() const override { return m_proxy; }
    const TapReports& tapReports() const override { return m_tap; }
    ChannelView channelView(int channelNo) const override;
    ChannelView localChannelView(int index) const override;
    const SendPathState& sendPath() const { return m_send; }
    const ReceivePassState& receivePass() const { return m_receive; }
    const MatchState& matchState() const { return m_match; }
    const LoadMonitor& loadMonitor() const { return m_load; }
    const std::array<QString, ChannelAccess::kSideChannelCount>& sideChannelNames() const
    {
        return m_sideChannelNames;
    }

    // ---- commands (CommControl) ---------------------------------------------------------
    void startCommunication(bool showMessages) override;
    void stopCommunication() override;
    void processIdleCycle(bool skipProcessing, bool allowSleep) override
    {
        step(skipProcessing, allowSleep, kClassicWait);
    }
    void mainLoopStep() override { step(false, true, kNoDeadline); }
    void waitingStep(double maxWaitMs, bool skipProcessing = false) override
    {
        step(skipProcessing, true, std::max(maxWaitMs, 0.0));
    }
    // How often a main loop that waits for what is due still comes round (indicators
    // that are polled, such as the modem lines of a port that is not watched).
    static constexpr int kIdleTickMs = 200;
    void requestQuit() override { m_run.quitRequested = true; }
    void requestScriptRun() override { m_run.runScriptRequest = true; }
    bool takeScriptRunRequest() override;
    void setKeyboardConsole(bool on) override { m_run.keyboardConsoleOn = on; }
    void armSnapshot() override;
    void disarmSnapshot() override;
    void clearCommActivity(int side) override;
    void sendSequenceFromList(int index, int buttonState) override;
    void queueSendSequence(int index, const ClSequence* sequence = nullptr) override;
    void transmitSequenceDirect(const ClSequence& sequence) override;
    bool directSendSequence(int channelIndex, const ClSequence& sequence) override;
    void setRtsDtrManual(bool rts, bool dtr) override;
    void applyChannelSettings(const CommSettings& settings) override;
    void releaseExternalChannelHost() override;
    void releaseCommChannelObjects() override;
    void refreshMainScreenStatus() override;
    void updateViewFlags() override;
    ViewBuffers& views() override { return m_views; }
    void markLoadMonitorStart() override { m_load.markStart(); }
    void updateLoadMonitor() override { m_load.update(); }
    void resetLoadMonitor() override { m_load.reset(); }
    void forgiveSlowPasses(int passes) override { m_load.forgive(passes); }
    void clearDisplayOverload() override { m_load.clearOverload(); }
    QString getTimeStampText(const QDateTime& date, int milliseconds) override
    {
        return m_renderer.getTimeStampText(date, milliseconds);
    }
    MessageAnswer showMessage(const QString& text, MessageIcon icon, const QString& title = QString(),
                              int helpContext = 0) override;

    // ---- the script host's access (ScriptCommAccess) -----------------------------------
    ClCommChannel* getCommChannel(int channelNo) override { return m_access.getCommChannel(channelNo); }
    int comNumberOfDevicePath(const QString& devicePath) override;
    void setSideChannelName(int channelNo, const QString& tag) override;
    std::int32_t simulateReceivedData(std::int16_t queueId, const LibSystemTime& time,
                                      std::span<const qint16> codes) override;
    ClSequenceQueue& sendQueue() override { return m_sendQueue; }
    ClSequenceQueue& receiveEventQueue() override { return m_receiveEvents; }
    bool sendNextQueuedSequence() override;
    void resetReceiveSequences(int index, bool resetMatching, bool resetCounter) override;
    QString getReceiveComments() override { return m_comments.takeAll(); }
    void expandCommentPlaceholders(QString& text) override;
    void printSystemMessage(const QString& text, bool padded) override { m_renderer.printSystemMessage(text, padded); }
    void forceNewHeader() override { m_renderer.lastHeaderSide = -1; }
    std::int32_t getTimeOfDayMs() override { return m_access.getTimeOfDayMs(); }
    std::int32_t getElapsedMs(std::int32_t msOfDay, bool noRefresh) override
    {
        return m_access.getElapsedMs(msOfDay, noRefresh);
    }
    QStringList serialPortLines() override;

    // ---- start-up -------------------------------------------------------------------------
    void createCommChannelObjects();

    // ---- the phases of a step and of a start (the step runs them; tests run them
    // one by one) ------------------------------------------------------------------------
    bool CommunicationPortInit(int channelIndex, bool dontOpen, bool showErrors);
    void CommunicationPortClose(int channelIndex);
    // The channel host failed while communication ran in it: report and stop.
    void channelHostLost(const QString& reason);
    void superviseChannels();
    void prepareSendSequences();
    void prepareReceiveSequences();
    void processSendQueue();
    void processPeriodicSends();
    // Ends the periodic sending of every Send Sequence and rewrites their rows.
    void resetRepeatSend();
    // Drains the receive queue for at most 1 s; true when nothing was received (or the
    // pass was skipped while a proxy waits for its client).
    bool processReceivedData();

    // ---- matching ------------------------------------------------------------------------------
    // Feeds one code of a side (0..255, or the pseudo characters of a break, a
    // modem-line change with its line states, and the end of a burst) to every active
    // Receive Sequence and runs the actions of those that matched. time: hundredths of
    // a second of the day, -1 for now. True when a sequence matched. The active flags
    // and the sequences are taken as they are at the start of each receive pass (and
    // after prepareReceiveSequences or a reset); the records' cursors and captures are
    // up to date between passes and after a call made outside one.
    bool matchReceivedCharacter(qint16 code, qint16 previousCode, int side, std::int32_t time);
    void resetReceiveMatching();
    // The first trigger of an armed snapshot: empties the windows, which from then on
    // collect what follows.
    void triggerSnapshot();
    // The comment of Receive Sequence index with its placeholders expanded for a
    // match on side.
    QString expandReceiveComment(int index, int side);
    // The match state of the Receive Sequences changed outside the matcher (their
    // active flags or sequences): take it into account before the next code.
    void invalidateMatchIndex();
    // Off feeds every code to every active sequence instead of only to those it can
    // concern; the results are the same (for comparisons).
    void setCandidateFiltering(bool on);

private:
    // Tests set the state of a concern through it (tests/support/commengineprobe.h).
    friend struct CommEngineProbe;

    bool sendReceiveMode() const { return m_options.comm.CommType != 1; }
    bool contentFilterShowsTx() const { return m_options.ContentFilter == 0 || m_options.ContentFilter == 1; }
    bool startExternalChannelHost();
    void initCommunicationState();
    void createSequenceQueues();
    void computeRunSettings(bool monitoring);
    bool openChannels(bool monitoring, bool showMessages);
    void settleAfterOpening();
    void dropOpeningNoise(ChannelTypeDef type1, ChannelTypeDef type2);
    void setPriorities(bool high);
    void superviseTcpProxy();
    void updateChannelEnvironment();

    // send path
    // The queue belongs to the script's send poll (TN_OnSend), which sends it.
    bool scriptHoldsSendQueue() const;
    // Entries the pump sends as soon as the transmitter takes them.
    bool sendQueueWaitsForThePump() const;
    bool transmitCodes(int channelIndex, const ClSequence& sequence, int first, int last);
    void renderSentCodes(const ClSequence& sequence, int first, int last, bool forceHeader);
    bool transmitPlainSequence(ClSequence& sequence);
    // True when the whole sequence (from its cursor 0 on) has been sent.
    bool transmitSequenceWithFunctionChars(ClSequence& sequence);
    void waitForTransmitterDrain();
    void preciseWaitMs(double milliseconds);
    bool waitForEmptyTransmitBuffer();
    void rewriteSendRow(int index);

    // step and receive pass
    // How long an idle step may wait for events: kClassicWait keeps the classic short
    // wait (at most 1 ms), kNoDeadline waits for what is due, another value at most
    // that many milliseconds.
    static constexpr double kClassicWait = -1;
    static constexpr double kNoDeadline = kUntilDue;
    void step(bool skipProcessing, bool allowSleep, double eventWaitMs);
    // The wait at the end of a step (communication stopped: running false; idle: the
    // pass received nothing).
    void waitWhileIdle(double eventWaitMs, bool running, bool idle);
    void idleWait(std::chrono::nanoseconds limit);
    // Milliseconds until something of the engine is due while nothing arrives; 0 when
    // the classic short wait must keep the timing (a send waiting for the transmitter,
    // a pause or periodic send close to its time, forwarding held up, time gaps).
    int idleWaitBudgetMs();
    // Waits for window, socket or timer events, data in the receive queue (when
    // watchReceiveQueue), or ms.
    void waitForEvents(int ms, bool watchReceiveQueue = true);
    void processRecord(std::int32_t n);
    void forwardRecord(int side, std::int32_t n);
    // Hands the forwarding backlog to its target as far as the target takes it; true
    // when nothing is left waiting.
    bool pumpForwarding();
    // Before a stop: waits at most 0.1 s until what is queued for the open channels
    // (the forwarding backlog too) has left.
    void drainTransmitters();
    // A program message that reports a failure: into the windows and the logs, and to
    // the window, which without a display writes it to standard error.
    void reportFailure(const QString& message);
    void reportQueueLoss(std::uint64_t bytes);
    void reportLineStatus(int source, int side, std::uint16_t status);
    void wrapSideChannelTag(int source, int& start, int& end);
    void processTapTextRecord(int source, int start, int end);
    void printPendingComment();

    // matching
    ReceiveMatchIndex& matchIndex();
    bool matchOneSequence(int j, qint16 code, qint16 previousCode, int side, std::int32_t& time, bool& walkEnds);
    bool completeMatch(int j, int side, bool& walkEnds);
    void beginMatch(int side);
    bool finishMatch(ReceiveMatchIndex& index, qint16 code, qint16 previousCode, int side, std::int32_t time,
                     bool functionOnly);
    // Feeds codes[first..last] of a side until one of them completes a match; the
    // index of that code (matched set), or last when none did.
    int matchReceivedRun(std::span<const std::int16_t> codes, int first, int last, qint16 previousCode, int side,
                         std::int32_t time, bool& matched);
    void runMatchActions(int j, int side, bool& walkEnds);
    void queueReceiveEvent(int j, int side);
    void resetSideMatching(int side);

    // ---- neighbours -------------------------------------------------------------------
    UserOptions& m_options;
    const Tweaks& m_tweaks;
    SequenceLists& m_lists;
    HelperLibraryBinding& m_library;
    MainWindowServices& m_window;
    ScriptingServices& m_scripting;
    LoggingServices& m_logging;
    WildcardDialogServices& m_wildcardDialog;

    // ---- state, by concern --------------------------------------------------------------
    RunFlags m_run;
    SendPathState m_send;
    ReceivePassState m_receive;
    MatchState m_match;
    ProxyState m_proxy;
    TapReports m_tap;
    LoadMonitor m_load;
    CommentRing m_comments;
    std::array<QString, ChannelAccess::kSideChannelCount> m_sideChannelNames; // set by the script
    ClSequenceQueue m_sendQueue;
    ClSequenceQueue m_receiveEvents;

    // ---- parts ----------------------------------------------------------------------------
    ChannelEnvironment m_channelEnvironment; // what the channel objects read of the program
    ChannelAccess m_access;
    ViewBuffers m_views;
    TrafficRenderer m_renderer;
    ChannelHostFactory m_hostFactory;
    std::function<void(double)> m_preciseWait;
    IdleWait m_idleWait;
    std::unique_ptr<QSocketNotifier> m_rxNotifier; // the receive queue's wake-up, during event waits
    std::unique_ptr<QTimer> m_dueTimer;            // the deadline of an event wait
    ProcessNice m_nice;
    std::unique_ptr<ReceiveMatchIndex> m_matchIndex;

    // ---- working buffers -----------------------------------------------------------------
    std::vector<std::int16_t> m_rxRecord; // the record buffer of the receive pass
    ClSequence m_refeed;                  // the codes a broken-off partial match feeds again
    std::vector<int> m_completedPlain;    // plain sequences that matched on the current code
};
