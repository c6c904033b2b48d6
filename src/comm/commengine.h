#pragma once
// The communication engine: the run state of the program and of its communication,
// the main-loop step, the start and stop of communication with the channel
// supervision, the send path, and the receive pass. One object per run; it gathers
// what the program keeps program-wide and owns the channel objects (through its
// ChannelAccess), the two sequence queues, the rendering and the view buffers. It
// reads the option values and the sequence lists it is given, and talks to the main
// window, the script host, the log files and the wildcard dialog only through their
// interfaces.
//
// Everything runs on the UI thread. Start, stop and sending may be asked for from
// inside a step (pending commands, matches, scripts); they run to their end first.
#include "comm/channelaccess.h"
#include "comm/channelenvironment.h"
#include "comm/channelhostclient.h"
#include "comm/mainwindowservices.h"
#include "comm/optionvalues.h"
#include "comm/sequencequeue.h"
#include "comm/trafficrenderer.h"
#include "comm/viewbuffers.h"
#include "platform/system/idlewait.h"
#include "platform/system/processnice.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class HelperLibraryBinding;
class LoggingServices;
class ReceiveMatchIndex;
class ScriptingServices;
class SequenceLists;
class WildcardDialogServices;

// Tags of send-queue entries.
enum SendQueueTag : qint16 {
    SENDTAG_FUNCTION_CHARACTERS = 0x01, // sent piece by piece (pauses, break, modem lines)
    SENDTAG_HANDED_TO_ONSEND = 0x10,    // the script's TN_OnSend has seen it
};

// Button states of a Send Sequence list click.
enum SendButtonState : int {
    SENDBUTTON_ONCE = 0,
    SENDBUTTON_PERIODIC_PRESSED = 1,
    SENDBUTTON_PERIODIC_RELEASED = 2,
};

// Modem-line bits of getLineStatusFlags (the line status of the last record).
enum LineStatusFlag : std::uint16_t {
    LINESTATUS_CTS = 0x0200,
    LINESTATUS_DSR = 0x0400,
    LINESTATUS_DCD = 0x0800,
    LINESTATUS_RI = 0x1000,
};

class CommEngine {
public:
    // The neighbours the engine calls; all outlive the engine.
    struct Services {
        MainWindowServices& window;
        ScriptingServices& scripting;
        LoggingServices& logging;
        WildcardDialogServices& wildcardDialog;
    };

    static constexpr int kSequenceQueueSize = 1030;
    // pendingPauseStart when no pause is pending.
    static constexpr std::int32_t kNoPendingPause = 100000000;
    static constexpr int kCommentRingSlots = 10001;

    // options, tweaks, lists and library outlive the engine. Creates the channel
    // objects, the queues and the start-up run state.
    CommEngine(UserOptions& options, const Tweaks& tweaks, SequenceLists& lists, HelperLibraryBinding& library,
               Services services, ChannelAccess::ChannelFactory channelFactory = {});
    ~CommEngine();
    CommEngine(const CommEngine&) = delete;
    CommEngine& operator=(const CommEngine&) = delete;

    // ---- run flags (read everywhere; the owner named writes them) --------------------
    bool quitRequested = false;     // start-up and the window; never cleared
    bool runScriptRequest = false;  // the Run Script command and the start (_auto script)
    std::int32_t commStopped = 1;   // 1 stopped, 0 running
    QString lastCommErrorText;      // the reason of the last failed start
    bool keyboardConsoleOn = false;
    bool keyboardConsoleResume = false;
    std::array<bool, 2> commActivity{}; // set by sending and receiving, cleared by the window
    bool snapshotArmed = false;
    bool snapshotTriggered = false;
    bool displayOverload = false;
    std::int32_t loadPassCounter = 0; // negative: that many slow passes are forgiven
    std::array<QString, ChannelAccess::kSideChannelCount> sideChannelNames; // set by the script

    // ---- receive-pass state (reset at every start) --------------------------------------
    bool receiveStopRequest = false;
    bool snapshotTriggerPending = false;
    bool headerAfterComment = false;
    bool newHeaderRequest = false;
    QString pendingComment;
    std::array<bool, 2> frameModeSides{};
    bool breakDetectionUsed = false;
    bool modemDetectionUsed = false;
    QDateTime recordDateTime;
    std::int32_t recordMilliseconds = 0;
    std::uint16_t lastLineStatus = 0;
    int lastMatchSide = -1;
    std::array<QString, 2> proScanResults;
    QString proVersionText;
    std::array<QString, kCommentRingSlots> commentRing;
    int commentRingRead = 0;
    int commentRingWrite = 0;

    // ---- channels and proxy ---------------------------------------------------------------
    double bitTimeMs = 0;           // one bit of channel 1 in ms (COM port with line settings), else 0
    bool proxyChannel1 = false;
    bool proxyChannel2 = false;
    bool proxyClientConnected = false;

    // ---- send-path state --------------------------------------------------------------------
    std::int32_t pendingPauseStart = kNoPendingPause;
    std::int32_t pendingPauseLength = 0;
    bool parityRestorePending = false;

    ClSequenceQueue SendQueue;
    ClSequenceQueue ReceiveEventQueue;

    // ---- components-----------------------------------------------------------------------------
    ChannelAccess& access() { return m_access; }
    TrafficRenderer& renderer() { return m_renderer; }
    ViewBuffers& views() { return m_views; }
    UserOptions& options() { return m_options; }
    const Tweaks& tweaks() const { return m_tweaks; }
    SequenceLists& lists() { return m_lists; }
    MainWindowServices& window() { return m_window; }
    ScriptingServices& scripting() { return m_scripting; }

    // Starts the channel host in the high-priority driver mode (default: none, so that
    // mode cannot start).
    void setChannelHostFactory(ChannelHostFactory factory) { m_hostFactory = std::move(factory); }
    // Precise waits of the send path (default preciseWait).
    void setPreciseWait(std::function<void(double)> wait) { m_preciseWait = std::move(wait); }
    // Rebuilds the options XML text for the configuration report (it also writes all
    // user options to the store); default none.
    void setOptionsReportSource(std::function<QString()> source) { m_optionsReport = std::move(source); }

    // ---- start-up, product, help ----------------------------------------------------------
    void initCommunicationState();
    void createCommChannelObjects();
    void releaseCommChannelObjects();
    void createSequenceQueues();
    void setAppTitle();
    const QString& appTitle() const { return m_appTitle; }
    QString helpFile;
    void showHelp(int command, int contextId, const QString& file = QString());
    QString getConfigurationReport(bool withOptions);
    void sendSupportEmail();
    void refreshMainScreenStatus();
    // Hands channel 1 and channel 2 the settings texts built from the communication
    // settings (after they were loaded or changed).
    void applyChannelSettings(const CommSettings& settings);
    void updateViewFlags();
    // A modal box titled with the application title unless a title is given.
    MessageAnswer showMessage(const QString& text, MessageIcon icon, const QString& title = QString(),
                              int helpContext = 0);

    // ---- main-loop step -------------------------------------------------------------------
    // One step: window messages, indicators, display text, and while communication
    // runs the receive pass, the send queue, periodic sends and the supervision; then
    // the idle wait (allowSleep) and the pending command.
    void processIdleCycle(bool skipProcessing, bool allowSleep);

    // ---- start and stop ---------------------------------------------------------------------
    void startCommunication(bool showMessages);
    void stopCommunication();
    bool isKavrinMode();
    bool CommunicationPortInit(int channelIndex, bool dontOpen, bool showErrors);
    void CommunicationPortClose(int channelIndex);
    bool startExternalChannelHost();
    void releaseExternalChannelHost();
    // The channel host failed while communication ran in it: report and stop.
    void channelHostLost(const QString& reason);
    void superviseChannels();
    void superviseTcpProxy();
    void resetReceiveMatching();
    // index: one Receive Sequence; negative or beyond the list: all.
    void resetReceiveSequences(int index, bool resetMatching, bool resetCounter);
    std::uint16_t getLineStatusFlags() const { return lastLineStatus; }
    void forceNewHeader() { newHeaderRequest = true; }

    // ---- load monitor -----------------------------------------------------------------------
    void resetLoadMonitor();
    void markLoadMonitorStart();
    bool isReceivePassOverTime() const;
    void updateLoadMonitor();

    // ---- send path ---------------------------------------------------------------------------
    void prepareSendSequences();
    void prepareReceiveSequences();
    void sendSequenceFromList(int index, int buttonState);
    // index >= 0: that Send Sequence's prepared sequence; negative: a copy of sequence.
    void queueSendSequence(int index, const ClSequence* sequence = nullptr);
    void processSendQueue();
    // True when something was sent or an empty entry dropped.
    bool sendNextQueuedSequence();
    bool transmitPlainSequence(ClSequence& sequence);
    // True when the whole sequence (from its cursor 0 on) has been sent.
    bool transmitSequenceWithFunctionChars(ClSequence& sequence);
    void waitForTransmitterDrain();
    void processPeriodicSends();
    void transmitSequenceDirect(const ClSequence& sequence);
    bool directSendSequence(int channelIndex, const ClSequence& sequence);
    void setRtsDtrManual(bool rts, bool dtr);
    // Ends the periodic sending of every Send Sequence and rewrites their rows.
    void resetRepeatSend();

    // ---- receive pass -------------------------------------------------------------------------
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
    // The first trigger of an armed snapshot: empties the windows, which from then on
    // collect what follows.
    void triggerSnapshot();
    // The comment of Receive Sequence index with its placeholders expanded for a
    // match on side.
    QString expandReceiveComment(int index, int side);
    // "%_L", "%_S" and "%_T" (the current time) of a comment the script writes.
    void expandCommentPlaceholders(QString& text);
    // The comments waiting in the ring, oldest first, each followed by CR LF; the
    // ring is then empty.
    QString getReceiveComments();
    // The match state of the Receive Sequences changed outside the matcher (their
    // active flags or sequences): take it into account before the next code.
    void invalidateMatchIndex();
    // Off feeds every code to every active sequence instead of only to those it can
    // concern; the results are the same (for comparisons).
    void setCandidateFiltering(bool on);

    // Program messages of the engine (frame with time stamp and "TRAVINEL reports: ").
    void printSystemMessage(const QString& text, bool padded) { m_renderer.printSystemMessage(text, padded); }

private:
    bool sendReceiveMode() const { return m_options.comm.CommType != 1; }
    bool contentFilterShowsTx() const { return m_options.ContentFilter == 0 || m_options.ContentFilter == 1; }
    bool transmitCodes(int channelIndex, const ClSequence& sequence, int first, int last);
    void renderSentCodes(const ClSequence& sequence, int first, int last, bool forceHeader);
    void preciseWaitMs(double milliseconds);
    bool waitForEmptyTransmitBuffer();
    void idleWait();
    void settleAfterOpening();
    void setPriorities(bool high);
    void rewriteSendRow(int index);
    void updateChannelEnvironment();
    void processRecord(std::int32_t n);
    bool forwardRecord(int side, std::int32_t n);
    void reportLineStatus(int source, int side, std::uint16_t status);
    void wrapSideChannelTag(int source, int& start, int& end);
    void processTapTextRecord(int source, int start, int end);
    void printPendingComment();
    ReceiveMatchIndex& matchIndex();
    bool matchOneSequence(int j, qint16 code, qint16 previousCode, int side, std::int32_t& time, bool& walkEnds);
    bool completeMatch(int j, int side, bool& walkEnds);
    void beginMatch(int side);
    bool finishMatch(ReceiveMatchIndex& index, qint16 code, qint16 previousCode, int side, std::int32_t time,
                     bool functionOnly);
    // Feeds codes[first..last] of a side until one of them completes a match; the
    // index of that code (matched set), or last when none did.
    int matchReceivedRun(const std::int16_t* codes, int first, int last, qint16 previousCode, int side,
                         std::int32_t time, bool& matched);
    void runMatchActions(int j, int side, bool& walkEnds);
    void queueReceiveEvent(int j, int side);
    void resetSideMatching(int side);

    UserOptions& m_options;
    const Tweaks& m_tweaks;
    SequenceLists& m_lists;
    HelperLibraryBinding& m_library;
    MainWindowServices& m_window;
    ScriptingServices& m_scripting;
    LoggingServices& m_logging;
    WildcardDialogServices& m_wildcardDialog;

    ChannelEnvironment m_channelEnvironment; // what the channel objects read of the program
    ChannelAccess m_access;
    ViewBuffers m_views;
    TrafficRenderer m_renderer;

    ChannelHostFactory m_hostFactory;
    std::function<void(double)> m_preciseWait;
    std::function<QString()> m_optionsReport;
    QString m_appTitle;
    double m_loadPassStart = 0;
    int m_lastPieceCodes = 0;              // codes of the last data piece handed over
    bool m_rxQueueDrained = false;         // the last receive pass found the queue empty
    bool m_periodicSendDueSoon = false;    // a periodic send is due within a millisecond
    bool m_lastWakeBySocket = false;       // the last idle wait ended on a socket's data
    int m_idleSocketWakes = 0;             // such wakes in a row after which nothing arrived
    IdleWait m_idleWait;
    ProcessNice m_nice;
    QList<qint16> m_txCodes;               // codes handed to a channel, then -1
    std::vector<std::int16_t> m_rxRecord;  // the record buffer of the receive pass
    QList<qint16> m_forwardCodes;          // a record's data on their way to the other channel
    std::unique_ptr<ReceiveMatchIndex> m_matchIndex;
    ClSequence m_refeed;                   // the codes a broken-off partial match feeds again
    std::vector<int> m_completedPlain;     // plain sequences that matched on the current code
    bool m_receivePassRunning = false;
};
