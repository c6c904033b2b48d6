#pragma once
// What start-up and the communication engine need of the script host: its run state,
// which callbacks the loaded script defines, and running it. The script host
// implements it; HeadlessScripting stands in where no script runs (tests of the engine).
// All of it runs on the UI thread.
#include <QString>

class MainWindowServices;

enum ScriptStateValue : int {
    SCRIPT_RUNNING = 0,
    SCRIPT_IDLE = 1,
    SCRIPT_PAUSED = 2,
};

class ScriptingServices {
public:
    virtual ~ScriptingServices() = default;

    // SCRIPT_RUNNING, SCRIPT_IDLE or SCRIPT_PAUSED.
    virtual int scriptState() const = 0;
    // While a script that defines TN_OnSend runs, the send-queue pump leaves the queue
    // to the script's poll (which sends through ScriptCommAccess::sendNextQueuedSequence).
    virtual bool scriptDefinesOnSend() const = 0;
    // Matches are queued in ScriptCommAccess::receiveEventQueue for TN_OnReceive.
    virtual bool scriptDefinesOnReceive() const = 0;
    // The script's file upload or log playback is sending: the pump sends meanwhile.
    virtual bool dataTransferActive() const = 0;

    // Runs the loaded script when the script is idle and returns when it has ended;
    // true when it ended without an error and without a stop request.
    virtual bool runScript() = 0;
    // Asks a running script to stop at its next statement (continues a paused one).
    virtual void stopScriptOnUserStop() = 0;
    // Pauses a running script (continueRun false) or continues a paused one; true when
    // the state changed.
    virtual bool pauseContinueScript(bool continueRun) = 0;
};

// No script host: always idle, and a run request is refused with a message box.
class HeadlessScripting : public ScriptingServices {
public:
    explicit HeadlessScripting(MainWindowServices& window) : m_window(window) {}

    static QString noEngineMessage();

    int scriptState() const override { return SCRIPT_IDLE; }
    bool scriptDefinesOnSend() const override { return false; }
    bool scriptDefinesOnReceive() const override { return false; }
    bool dataTransferActive() const override { return false; }
    bool runScript() override;
    void stopScriptOnUserStop() override {}
    bool pauseContinueScript(bool) override { return false; }

private:
    MainWindowServices& m_window;
};
