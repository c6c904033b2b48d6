#pragma once
// The state of the communication engine, grouped by concern. The engine owns one of
// each; everyone else reads them through CommRunView and the engine's const
// accessors. What belongs to one communication run is reset as a whole when
// communication starts.
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The run flags of the program and its communication. Set by their owners (start-up,
// the window, the engine) through the engine's commands; never reset as a whole.
struct RunFlags {
    bool quitRequested = false;    // the program is ending; never cleared
    bool runScriptRequest = false; // the Run Script command and the start (_auto script)
    std::int32_t commStopped = 1;  // 1 stopped, 0 running
    QString lastCommErrorText;     // the reason of the last failed start
    bool keyboardConsoleOn = false;
    bool keyboardConsoleResume = false; // the console state the last stop remembered
    std::array<bool, 2> commActivity{}; // set by sending and receiving, cleared by the window
    bool snapshotArmed = false;
    bool snapshotTriggered = false;
};

// The send path of one run.
struct SendPathState {
    // pendingPauseStart when no pause is pending.
    static constexpr std::int32_t kNoPendingPause = 100000000;

    std::int32_t pendingPauseStart = kNoPendingPause; // time of day (ms) a long pause began
    std::int32_t pendingPauseLength = 0;             // its length in ms
    bool parityRestorePending = false;               // a modem-line function switched the parity
    double bitTimeMs = 0;     // one bit of channel 1 in ms (COM port with line settings), else 0
    int lastPieceCodes = 0;   // codes of the last data piece handed over
    bool periodicSendDueSoon = false; // a periodic send is due within a millisecond
    std::int32_t nextPeriodicMs = -1; // ms until the next periodic send is due, -1 none
};

// The receive pass of one run.
struct ReceivePassState {
    bool stopRequest = false; // a match or a full snapshot asks for the stop
    bool snapshotTriggerPending = false;
    bool headerAfterComment = false;
    bool newHeaderRequest = false;
    QString pendingComment;                // comments of the current record, shown after its data
    std::array<bool, 2> frameModeSides{};  // sides whose records are frames (a header each)
    QDateTime recordDateTime;              // time of the last record, to the second
    std::int32_t recordMilliseconds = 0;
    std::uint16_t lastLineStatus = 0;      // line-status word of the last record
    bool passRunning = false;
    bool queueDrained = false;     // the last pass found the queue empty
    bool lastWakeBySocket = false; // the last idle wait ended on a socket's data
    int idleSocketWakes = 0;       // such wakes in a row after which nothing arrived
    // Monitoring: the data of a record on their way to the other channel, which takes
    // them only as fast as its transmit side empties; the next record waits meanwhile.
    std::vector<qint16> forwardCodes;
    int forwardTarget = 0;       // channel index 0 or 1
    int forwardDone = 0;         // codes handed over
    bool forwardWaiting = false; // the last pass ended waiting for the target
};

// What the Receive Sequences of one run need of the matcher beyond their records.
struct MatchState {
    int lastMatchSide = -1;
    bool breakDetectionUsed = false; // an active sequence waits for a break
    bool modemDetectionUsed = false; // an active sequence waits for modem lines
    bool timeGapMatchingUsed = false; // an active sequence holds a time gap
};

// The proxy of mode Monitoring: a PROXY channel and its client of one run.
struct ProxyState {
    bool channel1 = false; // channel 1 is the proxy server
    bool channel2 = false;
    bool clientConnected = false;
};

// What the professional tap reported during the run.
struct TapReports {
    std::array<QString, 2> scanResults; // per channel, cleared at each start
    QString firmwareVersion;
};

// The load monitor: slow receive passes and slow window transfers add up; five more
// slow than fast ones in a row mean the display cannot keep up.
class LoadMonitor {
public:
    void reset()
    {
        m_count = 0;
        m_overload = false;
    }
    // A monitored pass starts now.
    void markStart();
    // More than 1 s passed since markStart.
    bool isOverTime() const;
    // Counts the pass that ends now.
    void update() { countPass(isOverTime()); }
    // Counts one pass, slow or not.
    void countPass(bool slow);
    // The next `passes` slow passes are not counted (a resize, a dialog).
    void forgive(int passes) { m_count = -passes; }
    void setOverload() { m_overload = true; }
    void clearOverload() { m_overload = false; }
    bool overload() const { return m_overload; }
    // Negative: that many slow passes are forgiven.
    std::int32_t count() const { return m_count; }

private:
    std::int32_t m_count = 0;
    bool m_overload = false;
    double m_passStart = 0; // seconds of the day
};

// The receive comments of the run for the script: a ring of 10001 slots; when the
// writer reaches the reader, the oldest is dropped.
class CommentRing {
public:
    static constexpr int kSlots = 10001;
    void clear()
    {
        m_read = 0;
        m_write = 0;
    }
    void add(const QString& comment);
    // The comments waiting, oldest first, each followed by CR LF; the ring is then empty.
    QString takeAll();
    bool empty() const { return m_read == m_write; }

private:
    std::array<QString, kSlots> m_slots;
    int m_read = 0;
    int m_write = 0;
};
