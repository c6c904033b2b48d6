#pragma once
// The script objects FileInput..FileInput4 (class clScriptFileInput) and
// FileOutput..FileOutput4 (class clScriptFileOutput), four of each per run. Their
// errors are script command errors under their own object names.
#include "platform/vbscript/hostobject.h"

class ScriptHost;

class ScriptFileInput : public vbs::HostObject {
public:
    explicit ScriptFileInput(ScriptHost& host) : HostObject(QStringLiteral("clScriptFileInput")), m_host(host) {}

private:
    [[maybe_unused]] ScriptHost& m_host;
};

class ScriptFileOutput : public vbs::HostObject {
public:
    explicit ScriptFileOutput(ScriptHost& host) : HostObject(QStringLiteral("clScriptFileOutput")), m_host(host) {}

private:
    [[maybe_unused]] ScriptHost& m_host;
};
