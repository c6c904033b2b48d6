/*
 * Drives a script run from start to end within one call of runScript: save the settings, build the
 * engine and its objects, generate the script, run it, release everything, report. Outcomes travel
 * through m_state: a failing command records scriptError and sets scriptStopRequest, and runScript
 * judges both once the files are closed. Calls to stop, pause or continue that arrive during the
 * run act on the same m_state and on the engine. attach must come before the first run.
 */
#include "scripting/scripthost.h"

#include "scripting/scriptapp.h"
#include "scripting/scriptdebug.h"
#include "scripting/scriptfileobjects.h"

#include "comm/commchannel.h"
#include "comm/engineinterfaces.h"
#include "comm/sequencequeue.h"
#include "model/loggingservices.h"
#include "model/productinfo.h"
#include "core/pathutil.h"
#include "platform/vbscript/scriptcontrol.h"
#include "settings/programoptions.h"
#include "settings/projecthost.h"
#include "settings/projectlifecycle.h"
#include "platform/vbscript/vbserrors.h"


namespace {

const QString kErrorBoxTitle = QStringLiteral("Travinel Studio Error");

// The busy pointer while the script is prepared; a program without a display has none.
class BusyPointer {
public:
    explicit BusyPointer(MainWindowServices& window) : m_window(window) { m_window.setBusyPointer(true); }
    ~BusyPointer() { m_window.setBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    MainWindowServices& m_window;
};

} // namespace

ScriptHost::ScriptHost()
{
    // The lambda looks m_resolver up at each call, so the resolver that runScript puts in for a
    // new run is used without binding again.
    m_fileContext.resolve = [this](const QString& name) { return m_resolver.resolve(name); };
}

// Defined here because the header only declares vbs::ScriptControl, and destroying the unique_ptr
// needs the complete type.
ScriptHost::~ScriptHost() = default;

void ScriptHost::attach(const Parts& parts, ScriptWindow* window)
{
    // Parts holds references and cannot be assigned, so a second attach constructs it anew in
    // place.
    m_parts.emplace(parts);
    m_window = window;
}

// The window's dialogs go first. The headless ones are made at the first need and then kept,
// because createScriptEngine hands their address to the engine.
vbs::DialogHost& ScriptHost::dialogs()
{
    if (vbs::DialogHost* own = window().scriptDialogs())
        return *own;
    if (!m_headlessDialogs)
        m_headlessDialogs = std::make_unique<HeadlessScriptDialogs>([] { return getApplicationTitle(); });
    return *m_headlessDialogs;
}

ScriptFileChooser& ScriptHost::fileChooser()
{
    ScriptFileChooser* own = window().fileChooser();
    return own ? *own : m_headlessChooser;
}

KeyStateSource& ScriptHost::keyState()
{
    KeyStateSource* own = window().keyState();
    return own ? *own : m_noKeyState;
}

// From here on runScript refuses to run and window() gives the headless window; parts() must not
// be called until the next attach.
void ScriptHost::detach()
{
    m_parts.reset();
    m_window = nullptr;
}

// Empty when the project names no script. The preprocessor then has no main script to compare
// include files with.
QString ScriptHost::mainScriptPath() const
{
    const PathOptions& paths = m_parts->options.values.paths;
    if (paths.scriptName.isEmpty())
        return {};
    QString folder = paths.scriptDirectory;
    addTrailingBackslash(folder);
    return folder + paths.scriptName + QStringLiteral(".pts");
}

void ScriptHost::applyProjectChannelSettings()
{
    m_parts->comm.applyChannelSettings(m_parts->options.values.comm);
}

// True only when the script was prepared, ran to its end without an error and was not stopped.
// Every other outcome but the first refusal leaves its reason in m_lastRunFailure.
bool ScriptHost::runScript()
{
    // The program goes on working while a script runs or is paused, so a second start can arrive
    // here; it is refused until the state is idle again.
    if (!m_parts || m_state.scriptState != SCRIPT_IDLE)
        return false;
    const Parts& p = *m_parts;
    m_lastRunFailure = QStringLiteral("The script did not run.");
    if (!window().VerifyIfSaveActualProject(false))
        return false;
    p.options.saveAllSettings(false);
    applyProjectChannelSettings();
    // The external editor's text has to be in before prepare reads the script editor's text
    // further down.
    if (p.options.values.scripting.externalEditorInUse)
        window().syncFromExternalEditor();

    // The state changes before the lock and status calls, here and at the end of the run, as
    // neither gets it as an argument.
    m_state.scriptState = SCRIPT_RUNNING;
    p.project.setScriptEditorLock();
    p.comm.refreshMainScreenStatus();

    bool result = false;
    const bool created = createScriptEngine();
    if (created) {
        // Comes before the preparation, since it clears the two scriptDefines flags that are set
        // from the preprocessor below.
        resetScriptRunState();
        bool prepared = false;
        {
            // The inner block ends the busy pointer before the script's own code starts, and also
            // when the preparation fails.
            BusyPointer busy(p.window);
            m_resolver = ScriptPathResolver(p.options.values.paths.scriptDirectory);
            m_fileContext.scriptDirectory = m_resolver.scriptFolder();
            m_fileContext.chooser = &fileChooser();
            ScriptPreprocessor::Services services;
            services.readScriptFile = [this](const QString& path, QString& text) {
                return m_parts->lifecycle.readScriptFile(path, text);
            };
            services.showError = [this](const QString& message) {
                m_parts->window.showMessageBox({message, QString(), MessageIcon::Critical, MessageButtons::Ok, false, 0});
            };
            m_preprocessor = std::make_unique<ScriptPreprocessor>(m_resolver, mainScriptPath(), services);
            prepared = m_preprocessor->prepare(p.project.scriptEditorText());
            m_state.scriptDefinesOnSend = m_preprocessor->scriptDefinesOnSend();
            m_state.scriptDefinesOnReceive = m_preprocessor->scriptDefinesOnReceive();
        }
        if (prepared)
            addAndRunScriptCode();
        // Once the code has ended the send queue is the pump's again, so the end of TN
        // can let it empty.
        m_state.scriptDefinesOnSend = false;
        releaseScriptEngine();
        // Judged only after the release, because closing the files the script left open can still
        // record an error.
        if (prepared)
            result = m_state.scriptError.number == 0 && !m_state.scriptStopRequest;
    }
    m_state.scriptState = SCRIPT_IDLE;
    // A failed command sets both an error and the stop request, so the error is asked first; the
    // plain stop text is left for runs without one.
    if (result)
        m_lastRunFailure.clear();
    else if (m_state.scriptError.number != 0)
        m_lastRunFailure = composeScriptErrorReport(m_state.scriptError).text.simplified();
    else if (m_state.scriptStopRequest)
        m_lastRunFailure = QStringLiteral("The script was stopped before its end.");
    else
        m_lastRunFailure = QStringLiteral("The script did not run.");
    // Once the program is asked to quit, the editor lock, the status and the error box are left
    // alone.
    if (!p.view.quitRequested()) {
        applyProjectChannelSettings(); // the script may have changed them
        p.project.setScriptEditorLock();
        p.comm.refreshMainScreenStatus();
        // A failed createScriptEngine has already shown its own message.
        if (created)
            showScriptError();
    }
    return result;
}

bool ScriptHost::createScriptEngine()
{
    const Parts& p = *m_parts;
    // m_appRef owns the object TN; m_app is the same object as a plain typed pointer and is valid
    // only as long as the reference is held.
    m_appRef = vbs::makeObject<ScriptApp>(*this);
    m_app = static_cast<ScriptApp*>(m_appRef.get());
    for (size_t i = 0; i < 4; ++i) {
        m_fileInputs[i] = vbs::makeObject<ScriptFileInput>(*this);
        m_fileOutputs[i] = vbs::makeObject<ScriptFileOutput>(*this);
    }
    m_debug = vbs::makeObject<ScriptDebug>(*this);

    m_engine = std::make_unique<vbs::ScriptControl>();
    m_engine->setUseSafeSubset(p.tweaks.ScriptSafeSubset);
    m_engine->setDialogHost(&dialogs());
    // The poll gets m_app as an untyped pointer and casts it back, so exactly a ScriptApp* must be
    // passed.
    m_engine->setPoll([](void* app) { static_cast<ScriptApp*>(app)->enginePoll(); }, m_app);
    bool ok = m_engine->addObject(QStringLiteral("TN"), m_appRef);
    // The first object of each kind has no number, i = 1 gives FileInput2. The call stands before
    // "&& ok", so the remaining objects are added even after one failed.
    for (size_t i = 0; i < 4; ++i) {
        const QString suffix = i == 0 ? QString() : QString::number(i + 1);
        ok = m_engine->addObject(QStringLiteral("FileInput") + suffix, m_fileInputs[i]) && ok;
        ok = m_engine->addObject(QStringLiteral("FileOutput") + suffix, m_fileOutputs[i]) && ok;
    }
    ok = m_engine->addObject(QStringLiteral("Debug"), m_debug) && ok;
    if (!ok) {
        p.window.showMessageBox({QStringLiteral("Could not initialize script language : ") +
                                     vbs::ScriptControl::language(),
                                 QString(), MessageIcon::Critical, MessageButtons::Ok, false, 0});
        return false;
    }
    return true;
}

// Clears what the run before left in the state, such as its error or a stop requested while no
// script ran.
void ScriptHost::resetScriptRunState()
{
    m_state.scriptStopRequest = false;
    m_state.currentScriptPosition = {};
    m_state.scriptError = {};
    m_state.scriptDefinesOnSend = false;
    m_state.scriptDefinesOnReceive = false;
    m_state.insideOnSend = false;
    m_state.insideOnReceive = false;
    m_state.dataTransferActive = false;
    m_parts->access.receiveEventQueue().reset();
}

void ScriptHost::addAndRunScriptCode()
{
    vbs::ScriptControl* engine = m_engine.get();
    // The callback holds a plain pointer to the engine, so the pacer has to be stopped before the
    // engine is destroyed.
    m_pacer.start([engine] { engine->requestPoll(); });
    const bool ok = m_engine->addCode(m_preprocessor->generatedScript());
    m_pacer.stop();
    if (ok)
        return;
    const vbs::ScriptControlError& e = m_engine->error();
    ScriptRunError& error = m_state.scriptError;
    error.line = 0;
    error.includeFile.clear();
    error.includeLine = 0;
    if (e.line > 0) {
        setCurrentScriptLine(e.line);
        const ScriptPosition& at = m_state.currentScriptPosition;
        error.line = at.sourceLine;
        if (at.includeIndex > 0) {
            error.includeFile = m_preprocessor->includeFile(at.includeIndex);
            error.includeLine = at.includeLine;
        }
    }
    // A stop leaves what the command or TN.Quit recorded (nothing for the user's stop).
    if (e.number != kScriptCommandError) {
        error.source = QStringLiteral("VBScript");
        error.number = e.number;
        error.description = e.description;
    }
}

// The order matters: the engine is reset while its objects and the poll's m_app still exist, the
// files are closed while their references are held, and the engine itself goes last.
void ScriptHost::releaseScriptEngine()
{
    m_engine->reset();
    if (m_app)
        m_app->end();
    m_app = nullptr;
    m_appRef = {};
    closeScriptFiles();
    m_fileInputs.fill({});
    m_fileOutputs.fill({});
    // The side channels belong to the run.
    for (int channelNo = 3; channelNo <= 10; ++channelNo)
        if (ClCommChannel* channel = m_parts->access.getCommChannel(channelNo))
            channel->closeChannel();
    m_debug = {};
    m_engine.reset();
}

void ScriptHost::closeScriptFiles()
{
    // Closing can fail and then overwrites scriptError and the stop request through the error
    // sink, so both are kept for a run that already had an error.
    const bool hadError = m_state.scriptError.number != 0;
    const ScriptRunError before = m_state.scriptError;
    const bool stopBefore = m_state.scriptStopRequest;
    for (const auto& input : m_fileInputs)
        if (input)
            static_cast<ScriptFileInput*>(input.get())->closeAtRunEnd();
    for (const auto& output : m_fileOutputs)
        if (output)
            static_cast<ScriptFileOutput*>(output.get())->closeAtRunEnd();
    // The first error of the run is the one reported.
    if (hadError) {
        m_state.scriptError = before;
        m_state.scriptStopRequest = stopBefore;
    }
}

// The line stays marked while the box is open and is unmarked afterwards. A user's stop records no
// error number and so shows nothing.
void ScriptHost::showScriptError()
{
    const ScriptRunError& error = m_state.scriptError;
    if (error.number == 0)
        return;
    const ScriptErrorReport report = composeScriptErrorReport(error);
    if (error.line > 0)
        window().SelectLineInScriptEditor(error.line, true);
    window().focusMainWindow();
    m_parts->window.showMessageBox(
        {report.text, kErrorBoxTitle, MessageIcon::Critical, MessageButtons::Ok, false, report.helpContext});
    if (error.line > 0)
        window().SelectLineInScriptEditor(error.line, false);
}

void ScriptHost::stopScriptOnUserStop()
{
    // The flag is set before a paused run is continued, so the stop request already stands when
    // the run resumes.
    m_state.scriptStopRequest = true;
    if (m_state.scriptState == SCRIPT_PAUSED)
        pauseContinueScript(true);
    requestStop();
}

// Only running to paused and paused to running are changes; any other request returns false and
// leaves the state alone.
bool ScriptHost::pauseContinueScript(bool continueRun)
{
    if (m_state.scriptState == SCRIPT_RUNNING && !continueRun) {
        m_state.scriptState = SCRIPT_PAUSED;
        setCurrentScriptLine(m_state.currentScriptPosition.generatedLine);
        // Kept on its own, so that continuing unmarks the very line that was marked here.
        m_state.breakLine = m_state.currentScriptPosition.sourceLine;
        window().SelectLineInScriptEditor(m_state.breakLine, true);
        if (m_parts)
            m_parts->comm.refreshMainScreenStatus();
        window().focusMainWindow();
        return true;
    }
    if (m_state.scriptState == SCRIPT_PAUSED && continueRun) {
        m_state.scriptState = SCRIPT_RUNNING;
        window().SelectLineInScriptEditor(m_state.breakLine, false);
        if (m_parts)
            m_parts->comm.refreshMainScreenStatus();
        return true;
    }
    return false;
}

void ScriptHost::setCurrentScriptLine(int generatedLine)
{
    m_state.currentScriptPosition =
        m_preprocessor ? m_preprocessor->lineMatrix().lookup(generatedLine) : ScriptPosition{};
}

// Works in two ways: the flag is there for code that looks at the state, the interrupt ends the
// engine's run.
void ScriptHost::requestStop()
{
    m_state.scriptStopRequest = true;
    // addAndRunScriptCode recognises this number and leaves scriptError as recorded instead of
    // replacing it with the engine's error.
    if (m_engine)
        m_engine->interrupt(kScriptCommandError);
}

// The error is complete before the stop is requested. The source reads like FileInput.OpenFile.
void ScriptHost::setScriptCommandError(const QString& objectName, const QString& method, int helpId,
                                       const QString& message)
{
    ScriptRunError& error = m_state.scriptError;
    error.number = kScriptCommandError;
    error.source = objectName + QLatin1Char('.') + method;
    error.description = message;
    error.helpContext = helpId;
    requestStop();
}

// Needs the engine of a run. The engine's failure is thrown again as a vbs::ScriptError with its
// help data and position.
void ScriptHost::callScriptProcedure(const QString& name)
{
    std::vector<vbs::Variant> none;
    if (m_engine->run(name, none))
        return;
    const vbs::ScriptControlError& e = m_engine->error();
    vbs::ScriptError error(e.number, e.description, e.source);
    error.helpFile = e.helpFile;
    error.helpContext = e.helpContext;
    // Where it happened inside the procedure, not the calling line.
    error.located = e.line > 0;
    error.line = e.line;
    error.column = e.column;
    throw error;
}

// The preprocessor is kept after the engine's release, so the paths stay available until the next
// run replaces it.
QString ScriptHost::includeFile(int index) const
{
    return m_preprocessor ? m_preprocessor->includeFile(index) : QString();
}
