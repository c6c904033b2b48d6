#pragma once
// The script object TN (class clScriptApp), one per run. Its members are the script
// commands and the four internal members the generated script calls: the stop hook
// before and after every statement, the polls that hand waiting send and receive
// events to the script's TN_OnSend and TN_OnReceive, and the end of a callback. These
// are bound early: the engine calls them directly, without arguments as Variants. The
// hook and the polls have shortcuts: the engine leaves their calls out while the words
// they look at say there is nothing to do (no step due, not paused; no event that may
// wait). A stop needs no word: a stop request always comes with the engine's interrupt.
//
// No command raises an error into the script: a failing command records a script
// command error (source "TN.<member>") and the run stops after the statement.
// Commands that wait perform main-loop steps themselves and end when a stop is
// requested, the program quits or, where nothing can come any more, communication
// stops. Every wait is measured on the steady clock.
//
// Adding a member: declare it in one of the add*Members functions with its parameter
// types and defaults (HostParam), check the guards first, report failures through
// commandError and return the member's empty result.
#include "platform/vbscript/hostobject.h"

#include <QString>

class ClCommChannel;
class ClSequence;
class ClSequenceQueue;
class ScriptHost;
struct ScriptRunState;

class ScriptApp : public vbs::HostObject {
public:
    // Start of the object: stop request cleared, the script's window buffers emptied,
    // the detection counters reset, the display filter remembered.
    explicit ScriptApp(ScriptHost& host);

    // Every call of a member by name: a command may have queued a send or performed
    // main-loop steps, so the polls look at their queues again.
    void invoke(int member, vbs::InvokeKind kind, const vbs::Args& args, vbs::Variant& result) override;

    // End of the object, after the code: TN.Quit counts as a normal end; communication
    // the script started is stopped once the send queue has gone out; logging the
    // script started is stopped; the display filter is set back.
    void end();

    // ---- for commands (also those of other files) -----------------------------------------
    void commandError(const QString& method, int helpId, const QString& message);
    // Starts communication when it is stopped (then it counts as started by the script
    // and ends with the run); false, with the reason recorded, when it does not start.
    bool ensureCommunicationStarted(const QString& method, int helpId);
    bool checkInsideOnSend(const QString& method, int helpId);
    bool checkInsideOnReceive(const QString& method, int helpId);
    bool checkNotInsideEvent(const QString& method, int helpId);
    bool checkNotInsideOnSend(const QString& method, int helpId);
    // One main-loop step; allowSleep lets it wait for data up to a millisecond.
    void step(bool allowSleep);
    // A step of a wait: idle, it sleeps until something comes or is due, at most
    // maxWaitMs (CommControl::kUntilDue: no limit of the caller's).
    void waitStep(double maxWaitMs);
    // A wait goes on: no stop requested and the program not quitting.
    bool mayWait() const;
    // The engine's poll at a loop step or a call of a script procedure (asked for
    // every pacer interval), and the first part of the stop hook: a main-loop step
    // when one is due, all steps of a pause, and the engine's interrupt on a stop. A
    // loop on one line, which meets no stop hook, so still runs the program and stops.
    void enginePoll();
    // Milliseconds on the steady clock.
    static double nowMs();

    bool logStartedByScript = false;
    bool commStartedByScript = false;
    int savedContentsFilter = 0;

private:
    void addFrameMembers();
    void addEventMembers();
    void addCommunicationMembers();
    void addSequenceMembers();
    void addProjectMembers();
    void addTransferMembers();
    void addConversionMembers();

    // The frame.
    bool stopHook(std::int32_t nextLineNo);
    // Which queues the polls look at (kEvents* bits): those that may hold something.
    void queuesMayHaveChanged() { m_eventsToLookAt = kEventsAll; }
    // After a poll: a queue it found empty stays empty until a step or a command.
    void queuesLookedAt(std::uint32_t which);
    // The hook's main-loop steps: one when due, and all of a pause.
    void hookSteps(ScriptRunState& st);
    void pollReceive();
    void pollSend();
    void leaveEvent();
    void quit();

    // Event data.
    ClSequence& sendData();
    vbs::Variant peek(const ClSequence& data, const QString& method, int helpId, int charNo,
                      const QString& representation, bool sendSide);

    // Communication and channels.
    void pause(std::int32_t milliSeconds);
    bool setChannelSettings(const QString& newSettings, int channelNo, bool dontTest);
    QString getChannelSettings(int channelNo);
    // Channel 1, or 2 in mode Monitoring; otherwise a command error and null.
    ClCommChannel* settingsChannel(const QString& method, int helpId, int channelNo);
    int getChannelStatus(int channelNo);
    vbs::Variant directSend(int channelNo, const QString& data, const QString& representation);
    vbs::Variant openSideChannel(const QString& newSettings, int channelNo, QString tag);
    void simulateReceiveData(const vbs::HostCall& c);

    // Sequences.
    int findSendSequence(const QString& nameOrIndex) const;
    int findReceiveSequence(const QString& nameOrIndex) const;
    void sendSequence(const QString& nameOrIndex, const QString& parameters, const QString& representation);
    void sendSequenceWithParameters(int index, const QString& parameters, int representation);
    std::int32_t waitForSequence(const QString& nameOrIndex, std::int32_t maxCounter, std::int32_t timeout);
    void resetReceiveCounter(const QString& nameOrIndex);
    std::int32_t getReceiveCounter(const QString& nameOrIndex);

    // Project, logging, window and environment.
    void openProject(const QString& filePathName);
    void startLogging(const QString& baseFilePath, bool appendData, const QString& representations, int format,
                      bool highspeed, bool noHeader);
    void setContentsFilter(int newContentsFilter);
    QString getEnvironment(const QString& varName);
    std::int32_t shellRun(const QString& operation, const QString& file, const QString& parameters,
                          const QString& directory);

    // Upload and playback.
    void uploadFile(const QString& filePathName, const QString& representation);
    void playbackLogFile(const QString& filePathName, const QString& dataDirection, std::int32_t timeInterval);
    // The file a command reads: the dialog for an empty name, relative names from the
    // script's folder; false (error recorded) when none is chosen or it is no file.
    bool resolveInputFile(QString& path, const QString& method, int helpId, const QString& fileFilter);
    // What the send queue holds goes to channel 1 until the queue is empty (or, for
    // Room, has room): at once as far as the transmitter takes it, then with steps
    // while it is busy; the script's own queue goes through TN_OnSend first. False
    // when it ends before: a stop, the end of communication, or no way out
    // (m_cannotSend says why: channel 1 took nothing for 5 s, or the queue is the
    // script's and a callback runs).
    enum class QueueGoal { Empty, Room };
    bool sendQueueGoesOut(QueueGoal goal, bool atLeastOneStep);
    // Before a statement that sends directly, stops communication or changes channel
    // settings: what the statements before queued goes out first (inside a callback,
    // what waits for TN_OnSend goes after it). False when it could not; then, when
    // there is a reason (m_cannotSend), unsentQueueText says what was not sent and why.
    bool queuedSendsHandedOver();
    QString unsentQueueText() const;
    // The same for a command that goes on only with everything sent before: the
    // reason, if any, becomes its command error.
    bool queuedSendsHandedOver(const QString& method, int helpId);
    // Before a script's send into the queue: a full queue is waited for, never
    // emptied. False when there is no room, with the command error recorded when there
    // is a reason.
    bool roomInSendQueue(const QString& method, int helpId);
    // Hands the queue's entries to channel 1 as far as it takes them now.
    void sendQueuedEntries();
    // False on a stop, and (with the error recorded) when communication has ended or
    // the channel could not send.
    bool transferGoesOn(const QString& method, int helpId, const QString& path);
    // Called after each step of a wait for the send queue: why channel 1 has not been
    // able to take data at all (no connection) for 5 s, else empty.
    // cannotSendSince keeps the start of that time (negative: none).
    QString channelCannotSend(double& cannotSendSince);

    // Why the last wait for the send queue gave up; empty when it did not.
    QString m_cannotSend;
    // What a TN.StopCommunication could not send first: the run fails with it at its
    // end unless it fails for another reason (which the script may raise after the
    // stop, as a test that found no answer does).
    QString m_unsentAtStop;

    // A file dialog titled "TN." + method + titleSuffix, in startFolder or else the
    // script dialogs' folder (which it then moves to the chosen one); false (error
    // "User aborted") on cancel.
    bool chooseFile(const QString& method, int helpId, bool save, const QString& titleSuffix, const QString& filter,
                    const QString& startFolder, const QString& fileName, QString& path);
    // A name of the script made into a path: relative names from the script's folder.
    QString resolvePath(const QString& name) const;

    bool monitoring() const;
    ScriptRunState& state();

    ScriptHost& m_host;
    // The engine's queues the polls look at (they live as long as the engine).
    ClSequenceQueue& m_receiveEvents;
    ClSequenceQueue& m_sendQueue;
    // The queues change only in main-loop steps and in TN's commands: the hook's steps
    // and every call of a command by name (with the steps it performs) set these bits.
    static constexpr std::uint32_t kEventsReceive = 1;
    static constexpr std::uint32_t kEventsSend = 2;
    static constexpr std::uint32_t kEventsAll = kEventsReceive | kEventsSend;
    std::uint32_t m_eventsToLookAt = kEventsAll;
};
