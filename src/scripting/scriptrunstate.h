#pragma once
// The run state of the script host: what the run control, the script objects and the
// rest of the program read and change while a script runs. One object for the life of
// the program; a run resets most of it.
#include "scripting/scripterrorreport.h"
#include "scripting/scriptposition.h"

#include "model/scriptingservices.h"

struct ScriptRunState {
    int scriptState = SCRIPT_IDLE;
    // The run ends at its next statement; waiting commands stop waiting.
    bool scriptStopRequest = false;
    // The statement that runs (the last stop hook's line) and where it comes from.
    ScriptPosition currentScriptPosition;
    // The editor line shown while the script is paused.
    int breakLine = 0;
    ScriptRunError scriptError;
    // Set by the prescan: the script has the callbacks.
    bool scriptDefinesOnSend = false;
    bool scriptDefinesOnReceive = false;
    // A callback runs (from the poll that called it until it returned).
    bool insideOnSend = false;
    bool insideOnReceive = false;
    // The script's upload or playback is sending; the pump sends the queue meanwhile.
    bool dataTransferActive = false;

    bool insideEvent() const { return insideOnSend || insideOnReceive; }
    // Queued sends go out through the script's TN_OnSend.
    bool sendsGoThroughOnSend() const { return scriptDefinesOnSend && !dataTransferActive; }
};
