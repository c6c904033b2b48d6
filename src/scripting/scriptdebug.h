#pragma once
// The script object Debug (class ClDebug), one per run: a message with the current
// script line in the communication windows, a break at the current line, and an
// assertion. All three do nothing until the script sets mode to 1, so debugging
// statements can stay in a finished script.
#include "platform/vbscript/hostobject.h"

class ScriptHost;

class ScriptDebug : public vbs::HostObject {
public:
    explicit ScriptDebug(ScriptHost& host);

    int mode() const { return m_mode; }
    void printMsg(const QString& debugMsg);

private:
    // The message, then the pause at this line.
    void breakHere(const QString& message);

    ScriptHost& m_host;
    int m_mode = 0;
};
