#pragma once
// The script objects FileInput..FileInput4 (class clScriptFileInput) and
// FileOutput..FileOutput4 (class clScriptFileOutput), four of each per run. Their
// errors are script command errors under their own object names; relative names
// resolve against the script's folder, as every name of a script does.
#include "platform/vbscript/hostobject.h"
#include "scripting/commands/scriptfiles.h"

class ScriptHost;

// The members both kinds have: Dialog, FileExists and IsOpen.
class ScriptFileObject : public vbs::HostObject {
protected:
    using HostObject::HostObject;
    void addCommonMembers(ScriptFileBase& file, const QString& defaultCaption);
};

class ScriptFileInput : public ScriptFileObject {
public:
    explicit ScriptFileInput(ScriptHost& host);
    // The end of the run closes the file.
    void closeAtRunEnd() { m_file.CloseFile(); }

private:
    ScriptInputFile m_file;
};

class ScriptFileOutput : public ScriptFileObject {
public:
    explicit ScriptFileOutput(ScriptHost& host);
    // The end of the run closes the file; what fails then is reported as a failed
    // CloseFile.
    void closeAtRunEnd() { m_file.CloseFile(); }

private:
    ScriptOutputFile m_file;
};
