#pragma once
// What the rest of the program sees of the communication engine:
//   CommRunView      a read-only view of the run state and of the channels;
//   CommControl      the commands of the window, the log files and the script host;
//   ScriptCommAccess what only the script host uses: its event queues, the side
//                    channels, simulated receive data, the receive comments.
// CommEngine implements all three; each neighbour holds the one it needs. Everything
// runs on the UI thread. Start, stop and sending may be asked for from inside a step
// (pending commands, matches, scripts); they run to their end first.
#include "comm/commchanneltypes.h"
#include "comm/enginestate.h"
#include "model/mainwindowservices.h"
#include "platform/helperlib/rxrecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>

class ClCommChannel;
class ClSequence;
class ClSequenceQueue;
class ViewBuffers;
struct CommSettings;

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

// One channel as the status display sees it, read in one go. A channel of the channel
// host that does not answer gives reachable false and the fields read before.
struct ChannelView {
    bool exists = false;
    bool reachable = true;
    QString name;
    QString nameShort;
    QString settings;
    QString rs232Settings; // device ports: the parameter part of the settings text
    ChannelTypeDef type = CHNTP_COMPORT;
    ChannelStatusDef status = COMSTAT_CLOSED;
    bool devicePort = false;
    bool networkSocket = false;
    bool readyForTransmission = false;
    bool rts = false; // the RTS and DTR states last set
    bool dtr = false;
};

class CommRunView {
public:
    virtual ~CommRunView() = default;

    virtual const RunFlags& runFlags() const = 0;
    bool commRunning() const { return runFlags().commStopped == 0; }
    bool quitRequested() const { return runFlags().quitRequested; }

    // The display cannot keep up (the load monitor or a dropped record said so).
    virtual bool displayOverload() const = 0;
    // Line-status word of the last received record (LineStatusFlag bits, and from a
    // professional tap bit 0x2000 RTS and 0x4000 DTR of the monitored side).
    virtual std::uint16_t getLineStatusFlags() const = 0;
    // Mode Monitoring with channel 1 a professional tap.
    virtual bool isKavrinMode() const = 0;
    virtual const ProxyState& proxyState() const = 0;
    virtual const TapReports& tapReports() const = 0;
    // Channel 1 or 2 in use (the channel host's in the high-priority driver mode), or
    // side channel 3..10.
    virtual ChannelView channelView(int channelNo) const = 0;
    // The program's own object of channel 1 (index 0) or 2 (index 1), which holds the
    // settings of the options.
    virtual ChannelView localChannelView(int index) const = 0;
};

class CommControl {
public:
    virtual ~CommControl() = default;

    // ---- communication -------------------------------------------------------------
    // Starts when stopped; with showMessages failures are shown in message boxes.
    // runFlags().lastCommErrorText says why a start failed.
    virtual void startCommunication(bool showMessages) = 0;
    virtual void stopCommunication() = 0;
    // One main-loop step (the pump): window messages, indicators, display text, the
    // communication cycle, the idle wait (allowSleep) and the pending command.
    virtual void processIdleCycle(bool skipProcessing, bool allowSleep) = 0;
    // The step of the main loop: processIdleCycle(false, true), except that an idle step
    // waits for the next event (window, socket, data in the receive queue, a signal) or
    // for what is due next, instead of the classic millisecond of the script's hooks.
    virtual void mainLoopStep() = 0;
    // A step of a script's wait: as mainLoopStep, but an idle step waits at most
    // maxWaitMs (kUntilDue: no limit of the caller's), and its last milliseconds in the
    // classic short waits, so that the caller's deadline keeps its precision. With
    // skipProcessing (a paused callback) only window events and the pending command,
    // waiting for the next event.
    static constexpr double kUntilDue = 1e12;
    virtual void waitingStep(double maxWaitMs, bool skipProcessing = false) = 0;

    // ---- run flags -----------------------------------------------------------------
    // The program ends; the main loop returns.
    virtual void requestQuit() = 0;
    // A script run at the next pass of the main loop.
    virtual void requestScriptRun() = 0;
    // Takes a pending script-run request (the main loop runs the script then).
    virtual bool takeScriptRunRequest() = 0;
    virtual void setKeyboardConsole(bool on) = 0;
    // Snapshot mode: starts communication and arms when it runs (marks reset, trigger
    // forgotten); disarming forgets the trigger too.
    virtual void armSnapshot() = 0;
    virtual void disarmSnapshot() = 0;
    // The activity picture took what it showed.
    virtual void clearCommActivity(int side) = 0;

    // ---- sending --------------------------------------------------------------------
    // A Send Sequence list click (SendButtonState).
    virtual void sendSequenceFromList(int index, int buttonState) = 0;
    // index >= 0: that Send Sequence's prepared sequence; negative: a copy of sequence.
    virtual void queueSendSequence(int index, const ClSequence* sequence = nullptr) = 0;
    // At once on channel 1, shown and logged (the keyboard console).
    virtual void transmitSequenceDirect(const ClSequence& sequence) = 0;
    // At once on channel index 0, 1 or side channel 2..9, neither shown nor logged.
    virtual bool directSendSequence(int channelIndex, const ClSequence& sequence) = 0;
    // Manual flow control in mode Send/Receive only.
    virtual void setRtsDtrManual(bool rts, bool dtr) = 0;

    // ---- channels -------------------------------------------------------------------
    // Hands channel 1 and 2 the settings texts built from the communication settings.
    virtual void applyChannelSettings(const CommSettings& settings) = 0;
    // Lets go of the channel host's objects and leaves the high-priority driver mode;
    // never fails (a lost host is simply gone).
    virtual void releaseExternalChannelHost() = 0;
    // Releases all channel objects, closing open ones quietly; never fails.
    virtual void releaseCommChannelObjects() = 0;

    // ---- display ----------------------------------------------------------------------
    // The main window's complete refresh, with the views' flags recomputed.
    virtual void refreshMainScreenStatus() = 0;
    virtual void updateViewFlags() = 0;
    // The text waiting for the four communication windows and the script.
    virtual ViewBuffers& views() = 0;
    // The load monitor around a window transfer.
    virtual void markLoadMonitorStart() = 0;
    virtual void updateLoadMonitor() = 0;
    virtual void resetLoadMonitor() = 0;
    // The next slow passes do not count (a resize, a dialog).
    virtual void forgiveSlowPasses(int passes) = 0;
    virtual void clearDisplayOverload() = 0;

    // The time stamp as the communication windows show it; an invalid date and
    // milliseconds -1 stand for now (the communication clock is read then).
    virtual QString getTimeStampText(const QDateTime& date, int milliseconds) = 0;

    // A modal box titled with the application title unless a title is given.
    virtual MessageAnswer showMessage(const QString& text, MessageIcon icon, const QString& title = QString(),
                                      int helpContext = 0) = 0;
};

class ScriptCommAccess {
public:
    virtual ~ScriptCommAccess() = default;

    // Channel 1 or 2 in use, or side channel 3..10; null for other numbers. The
    // script-visible channel objects.
    virtual ClCommChannel* getCommChannel(int channelNo) = 0;
    // The COM number the program's port map gives a serial device path the script typed
    // (ComPortMap::comNumberOfTypedPath); 0 when the path names no port.
    virtual int comNumberOfDevicePath(const QString& devicePath) = 0;
    // The tag of side channel 3..10 (see the receive pass); "norx" drops its data.
    virtual void setSideChannelName(int channelNo, const QString& tag) = 0;
    // Puts a record into the receive queue in use as if it had been received: source
    // queueId, the time given, line status 0. The library's result: 1 stored, 0 the
    // queue is full, negative bad arguments.
    virtual std::int32_t simulateReceivedData(std::int16_t queueId, const LibSystemTime& time,
                                              std::span<const qint16> codes) = 0;
    // The script's event queues: Send Sequences waiting (TN_OnSend) and matches
    // (TN_OnReceive).
    virtual ClSequenceQueue& sendQueue() = 0;
    virtual ClSequenceQueue& receiveEventQueue() = 0;
    // Sends the head of the send queue when the transmitter is ready; true when
    // something was sent or an empty entry dropped.
    virtual bool sendNextQueuedSequence() = 0;
    // index: one Receive Sequence; negative or beyond the list: all.
    virtual void resetReceiveSequences(int index, bool resetMatching, bool resetCounter) = 0;
    // The comments of matches since the last call, oldest first, each with CR LF.
    virtual QString getReceiveComments() = 0;
    // "%_L", "%_S" and "%_T" (the current time) of a comment the script writes.
    virtual void expandCommentPlaceholders(QString& text) = 0;
    // A program message into the windows, the script's buffers and the logs.
    virtual void printSystemMessage(const QString& text, bool padded) = 0;
    // The next data, of either side, start a new line with a time stamp.
    virtual void forceNewHeader() = 0;
    // The communication clock: ms of the day, refreshed first; ms since a time of day.
    virtual std::int32_t getTimeOfDayMs() = 0;
    virtual std::int32_t getElapsedMs(std::int32_t msOfDay, bool noRefresh) = 0;
    // The serial ports present, one line "COMn  (description)" per number, in
    // ascending order (the port names of the engine's library).
    virtual QStringList serialPortLines() = 0;
};
