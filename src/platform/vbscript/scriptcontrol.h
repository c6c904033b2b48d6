#pragma once
// The engine as the scripting host uses it, in the shape of a script control: add
// named objects, add code (compiled whole, then its module-level code runs), call
// procedures, evaluate expressions, read the last error, reset. A run has no time
// limit; the host ends it with interrupt(), which no On Error Resume Next can swallow.
#include "platform/vbscript/hostobject.h"
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/variant.h"
#include "platform/vbscript/vbsobject.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vbs {

class DialogHost;

struct ScriptControlError {
    std::int32_t number = 0; // 0: no error
    QString description;     // with the item it concerns: "Type mismatch: 'x'"
    QString source;          // "Microsoft VBScript runtime error", "... compilation error", or a raiser's
    int line = 0;            // from 1 within the text that was added; 0 when unknown
    int column = 0;          // from 1
    QString text;            // the line's text, for compilation errors
    QString helpFile;
    std::int32_t helpContext = 0;
};

class ScriptControl {
public:
    ScriptControl();
    ~ScriptControl();
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    static QString language() { return QStringLiteral("VBScript"); }

    // With the safe subset on, CreateObject makes only objects registered as safe.
    bool useSafeSubset() const;
    void setUseSafeSubset(bool on);

    // MsgBox and InputBox; the caller keeps ownership. Without one, a headless
    // instance answers.
    void setDialogHost(DialogHost* host);
    // The clock of Now, Date, Time and Timer (tests fix it); empty: the system clock.
    void setClock(std::function<QDateTime()> clock);

    // A named object; with addMembers its members are also global names.
    // False when the name is in use.
    bool addObject(const QString& name, const ObjRef<Object>& object, bool addMembers = false);
    // A global function implemented by the host.
    void addFunction(const QString& name, HostFunction function);
    // A ProgID that CreateObject accepts. Scripting.Dictionary and VBScript.RegExp
    // are there already; any other raises error 429.
    void registerProgId(const QString& progId, ObjectFactory factory, bool safeForScripting);

    // Compiles the whole text (a syntax error: nothing runs) and runs its module code.
    bool addCode(const QString& code);
    // Runs statements in the global scope.
    bool executeStatement(const QString& statements);
    bool eval(const QString& expression, Variant& result);
    // Calls a global Sub or Function; ByRef parameters write back into `args`.
    bool run(const QString& procedure, std::vector<Variant>& args, Variant* result = nullptr);
    bool run(const QString& procedure);
    bool hasProcedure(const QString& name) const;

    const ScriptControlError& error() const { return m_error; }
    void clearError() { m_error = {}; }

    // Discards all code, variables and added objects. Called while a script runs (from
    // a host callback), it stops the run and takes effect when the run has ended.
    void reset();
    // Ends the running script at its next statement or loop step, past any error
    // handling; addCode/run then fail with this error. Safe to call from any thread;
    // no effect while nothing runs.
    void interrupt(std::int32_t number, const QString& description = QString(), const QString& source = QString());
    bool isRunning() const;
    // The host's poll: once requestPoll() was called (from any thread), the running
    // script calls fn(context) at its next loop step or call of a script procedure, on
    // the engine's thread; the host may perform its own steps there and interrupt the
    // run. A script that loops on one line so still reaches its host.
    void setPoll(Interpreter::PollFn fn, void* context);
    void requestPoll();

    Interpreter& interpreter() { return *m_vm; }

private:
    template <typename F>
    bool guarded(F&& body, const QString* sourceText);
    void fail(const ScriptError& e);
    void finishOutermost();

    std::unique_ptr<Interpreter> m_vm;
    std::unique_ptr<DialogHost> m_headless;
    ScriptControlError m_error;
    bool m_resetPending = false;
};

} // namespace vbs
