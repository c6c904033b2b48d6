#pragma once
// The script host: runs the script of the script editor (module MdScript). A run is
// synchronous on the UI thread: a fresh engine gets the script objects (TN,
// FileInput..FileInput4, FileOutput..FileOutput4, Debug), the preprocessor turns the
// editor's text into the generated script, the engine runs it, and the run ends with
// the engine released, the state idle again and the error that ended it reported.
// While it runs, the stop hooks of the generated script keep the program going
// through main-loop steps, hold a paused run and end it on request.
//
// A stop (the user's, TN.Quit, a failed command) interrupts the engine, which no
// On Error Resume Next can swallow; the run ends after the statement that runs.
#include "scripting/commands/scriptenvironment.h"
#include "scripting/commands/scriptfilechooser.h"
#include "scripting/commands/scriptfiles.h"
#include "scripting/commands/scriptkeystate.h"
#include "scripting/commands/scriptshellrun.h"
#include "scripting/scriptdialogs.h"
#include "scripting/scriptpreprocessor.h"
#include "scripting/scriptrunstate.h"
#include "scripting/scriptsteppacer.h"
#include "scripting/scriptwindow.h"

#include "model/scriptingservices.h"
#include "platform/vbscript/vbsobject.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

class CommControl;
class CommRunView;
class LoggingServices;
class MainWindowServices;
class ProgramOptions;
class ProjectHost;
class ProjectLifecycle;
class ScriptApp;
class ScriptCommAccess;
class ScriptDebug;
class SequenceLists;
struct Tweaks;

namespace vbs {
class HostObject;
class ScriptControl;
} // namespace vbs

class ScriptHost : public ScriptingServices {
public:
    // The objects of the program a run works with; they outlive the host's use of them.
    struct Parts {
        CommControl& comm;
        const CommRunView& view;
        ScriptCommAccess& access;
        MainWindowServices& window;
        ProjectHost& project;
        ProgramOptions& options;
        const Tweaks& tweaks;
        ProjectLifecycle& lifecycle;
        SequenceLists& lists;
        LoggingServices& logging;
    };

    ScriptHost();
    ~ScriptHost() override;
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Before the first run; window: the main window's part (null: the headless one).
    void attach(const Parts& parts, ScriptWindow* window = nullptr);
    void detach();
    bool attached() const { return m_parts.has_value(); }

    // ---- ScriptingServices ---------------------------------------------------------------
    int scriptState() const override { return m_state.scriptState; }
    bool scriptDefinesOnSend() const override { return m_state.scriptDefinesOnSend; }
    bool scriptDefinesOnReceive() const override { return m_state.scriptDefinesOnReceive; }
    bool dataTransferActive() const override { return m_state.dataTransferActive; }
    bool runScript() override;
    void stopScriptOnUserStop() override;
    bool pauseContinueScript(bool continueRun) override;

    // ---- for the script objects ------------------------------------------------------------
    const Parts& parts() const { return *m_parts; }
    ScriptRunState& state() { return m_state; }
    const ScriptRunState& state() const { return m_state; }
    ScriptWindow& window() { return m_window ? *m_window : m_noWindow; }
    // False for runs without a window ("-i"), where nobody can continue a pause.
    bool hasWindow() const { return m_window != nullptr; }
    ScriptStepPacer& pacer() { return m_pacer; }
    // Every relative file name of the running script is taken from the script's folder.
    const ScriptPathResolver& pathResolver() const { return m_resolver; }
    // The object TN of the run (null between runs).
    ScriptApp* app() { return m_app; }
    // The boxes of MsgBox, InputBox and their TN forms: the window's, or on standard
    // error without one.
    vbs::DialogHost& dialogs();

    // ---- what the commands use of the system (tests put in their own) ----------------------
    // What TN and the file objects share: name resolution, the file dialogs and the
    // folder they start in, which lives as long as the program.
    ScriptFileContext& fileContext() { return m_fileContext; }
    ScriptFileChooser& fileChooser();
    KeyStateSource& keyState();
    ShellRunner& shellRunner() { return m_shellRunner ? *m_shellRunner : m_processShellRunner; }
    void setShellRunner(ShellRunner* runner) { m_shellRunner = runner; }
    const EnvironmentSource& environment() const { return m_environment ? *m_environment : m_processEnvironment; }
    void setEnvironment(const EnvironmentSource* environment) { m_environment = environment; }

    // Makes generated line n current with the position it comes from (all 0 outside
    // the generated script).
    void setCurrentScriptLine(int generatedLine);
    // Ends the running script after the statement that runs; waiting commands stop.
    void requestStop();
    // A failed script command: recorded under objectName.method (TN, FileInput,
    // FileOutput), and the run stops.
    void setScriptCommandError(const QString& objectName, const QString& method, int helpId, const QString& message);
    // Calls a procedure of the script without arguments from inside a member of a
    // script object. An error of the procedure continues in the calling statement, as
    // a VBScript call's would; a stop ends the run.
    void callScriptProcedure(const QString& name);
    // The absolute path of an include file of the last run (index 1..31).
    QString includeFile(int index) const;
    // Why the last run did not succeed, in one line; empty after a successful one.
    const QString& lastRunFailure() const { return m_lastRunFailure; }

private:
    bool createScriptEngine();
    void resetScriptRunState();
    void addAndRunScriptCode();
    void releaseScriptEngine();
    // Files the script left open are closed; a failure becomes the run's error unless
    // it has one.
    void closeScriptFiles();
    void showScriptError();
    void applyProjectChannelSettings();
    QString mainScriptPath() const;

    std::optional<Parts> m_parts;
    ScriptWindow* m_window = nullptr;
    ScriptWindow m_noWindow;
    std::unique_ptr<HeadlessScriptDialogs> m_headlessDialogs;
    HeadlessFileChooser m_headlessChooser{true};
    NoKeyState m_noKeyState;
    ProcessShellRunner m_processShellRunner;
    ShellRunner* m_shellRunner = nullptr;
    ProcessEnvironmentSource m_processEnvironment;
    const EnvironmentSource* m_environment = nullptr;
    ScriptFileContext m_fileContext;
    ScriptRunState m_state;
    ScriptStepPacer m_pacer;
    ScriptPathResolver m_resolver;
    std::unique_ptr<ScriptPreprocessor> m_preprocessor;
    QString m_lastRunFailure;

    // The engine and the objects of a run.
    std::unique_ptr<vbs::ScriptControl> m_engine;
    vbs::ObjRef<vbs::Object> m_appRef;
    ScriptApp* m_app = nullptr;
    std::array<vbs::ObjRef<vbs::Object>, 4> m_fileInputs;
    std::array<vbs::ObjRef<vbs::Object>, 4> m_fileOutputs;
    vbs::ObjRef<vbs::Object> m_debug;
};
