/*
 * Drives one script interpreter for a host and turns the exceptions of a run into a bool and a
 * stored error record. Code, statements, expressions and procedure calls each hand a lambda to
 * guarded(), which clears the old error, runs the lambda and fills m_error on failure. Runs can
 * nest, since a host callback may start another while one is active; the outermost one alone
 * clears interrupts and carries out a postponed reset.
 */
#include "platform/vbscript/scriptcontrol.h"

#include "platform/vbscript/compiler.h"
#include "platform/vbscript/dialoghost.h"
#include "platform/vbscript/lexer.h"
#include "platform/vbscript/parser.h"

#include <QRegularExpression>

namespace vbs {

ScriptControl::ScriptControl()
    : m_vm(std::make_unique<Interpreter>())
    , m_headless(std::make_unique<HeadlessDialogHost>())
{
    // Scripts have a dialog host from the start, before the host sets one of its own.
    m_vm->dialogs = m_headless.get();
}

ScriptControl::~ScriptControl() = default;

bool ScriptControl::useSafeSubset() const
{
    return m_vm->safeSubset;
}

void ScriptControl::setUseSafeSubset(bool on)
{
    m_vm->safeSubset = on;
}

void ScriptControl::setDialogHost(DialogHost* host)
{
    // Null puts the headless host back, so the interpreter is not left without one.
    m_vm->dialogs = host ? host : m_headless.get();
}

void ScriptControl::setClock(std::function<QDateTime()> clock)
{
    m_vm->clock = std::move(clock);
}

bool ScriptControl::addObject(const QString& name, const ObjRef<Object>& object, bool addMembers)
{
    // Checked before anything is declared, so a refused name leaves the interpreter unchanged.
    if (m_vm->findGlobal(name) || m_vm->findProcedure(name) || m_vm->findClass(name))
        return false;
    const int index = m_vm->declareGlobal(name, true);
    // The Variant takes a reference of its own, so the object outlives the caller's ObjRef.
    m_vm->global(index) = Variant(static_cast<Object*>(object.get()));
    if (addMembers)
        m_vm->memberObjects.push_back({index, name});
    return true;
}

void ScriptControl::addFunction(const QString& name, HostFunction function)
{
    m_vm->addHostFunction(name, std::move(function));
}

void ScriptControl::registerProgId(const QString& progId, ObjectFactory factory, bool safeForScripting)
{
    m_vm->registerProgId(progId, std::move(factory), safeForScripting);
}

void ScriptControl::fail(const ScriptError& e)
{
    m_error.number = e.number();
    m_error.description = e.fullDescription();
    m_error.source = e.source();
    m_error.line = e.line;
    m_error.column = e.column;
    m_error.helpFile = e.helpFile;
    m_error.helpContext = e.helpContext;
}

// Returns true when body ran to its end. sourceText is used to quote the line of a syntax error;
// run() has no text and passes null.
template <typename F>
bool ScriptControl::guarded(F&& body, const QString* sourceText)
{
    // Taken before body starts, because running() is then true only if a script further up the
    // stack waits for this call.
    const bool outermost = !m_vm->running();
    if (outermost) {
        // An interrupt requested while nothing ran must not end this new run.
        m_vm->clearInterrupt();
        m_vm->lastErrorLocation = {};
    }
    m_error = {};
    try {
        body();
        if (outermost)
            finishOutermost();
        return true;
    } catch (const SyntaxException& e) {
        m_error.number = e.info.number;
        m_error.description = errorDescription(e.info.number);
        m_error.source = QString::fromLatin1(kCompilationErrorSource);
        m_error.line = e.info.line;
        m_error.column = e.info.col;
        if (sourceText) {
            const QStringList lines = sourceText->split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            if (e.info.line >= 1 && e.info.line <= lines.size())
                m_error.text = lines[e.info.line - 1];
        }
    } catch (const ScriptError& e) {
        fail(e);
    } catch (const ScriptAbort&) {
        // Read before finishOutermost() clears the interrupt that holds these values.
        const Interpreter::InterruptInfo info = m_vm->interruptInfo();
        m_error.number = info.number;
        m_error.description = info.description.isEmpty() ? errorDescription(info.number) : info.description;
        m_error.source = info.source;
        m_error.line = m_vm->lastErrorLocation.line;
        m_error.column = m_vm->lastErrorLocation.col;
        if (!outermost)
            throw; // an inner run (a host callback) ends the outer one as well
    } catch (const std::bad_alloc&) {
        fail(ScriptError(err::OutOfMemory));
    }
    if (outermost)
        finishOutermost();
    return false;
}

void ScriptControl::finishOutermost()
{
    m_vm->clearInterrupt();
    // The reset waits until here because the interpreter's code and frames were still in use when
    // a callback asked for it.
    if (m_resetPending) {
        m_resetPending = false;
        // The error outlives the reset, so the caller can still read how the run ended.
        const ScriptControlError kept = m_error;
        m_vm->reset();
        m_error = kept;
    }
}

bool ScriptControl::addCode(const QString& code)
{
    return guarded(
        [&] {
            ast::Program program = parseProgram(code);
            // Reached once the whole text has parsed and compiled, so a syntax error adds no unit.
            Unit* unit = m_vm->addUnit(compileProgram(*m_vm, program, CompileMode::Global, nullptr));
            m_vm->runModule(*unit);
        },
        &code);
}

bool ScriptControl::executeStatement(const QString& statements)
{
    return guarded(
        [&] {
            ast::Program program = parseProgram(statements);
            Unit* unit = m_vm->addUnit(compileProgram(*m_vm, program, CompileMode::Global, nullptr));
            m_vm->runModule(*unit);
        },
        &statements);
}

bool ScriptControl::eval(const QString& expression, Variant& result)
{
    return guarded(
        [&] {
            ast::Program program = parseProgram(expression, ParseMode::Expression);
            // The unit stays local and is freed after the evaluation, unlike those of addCode,
            // which go to the interpreter.
            std::unique_ptr<Unit> unit = compileProgram(*m_vm, program, CompileMode::Expression, nullptr);
            Variant value;
            m_vm->runDynamic(*unit, nullptr, &value);
            result = std::move(value);
        },
        &expression);
}

bool ScriptControl::run(const QString& procedure, std::vector<Variant>& args, Variant* result)
{
    return guarded(
        [&] {
            const Function* fn = m_vm->findProcedure(procedure);
            if (!fn)
                throw ScriptError(err::SubNotDefined, procedure);
            // The callee gets pointers to the caller's own elements, which is how ByRef parameters
            // write back into args.
            std::vector<Variant*> ptrs;
            for (auto& a : args)
                ptrs.push_back(&a);
            Variant value;
            m_vm->callFunction(*fn, nullptr, ptrs.data(), int(ptrs.size()), &value, m_vm->currentFrame());
            // Assigned after the call has succeeded; on an error the caller's result keeps its old
            // value.
            if (result)
                *result = std::move(value);
        },
        nullptr);
}

bool ScriptControl::run(const QString& procedure)
{
    std::vector<Variant> none;
    return run(procedure, none, nullptr);
}

bool ScriptControl::hasProcedure(const QString& name) const
{
    return m_vm->findProcedure(name) != nullptr;
}

void ScriptControl::reset()
{
    if (m_vm->running()) {
        // Remembered for finishOutermost(), while the interrupt makes the running script stop.
        m_resetPending = true;
        m_vm->requestInterrupt(0, QString(), QString());
        return;
    }
    m_vm->reset();
    m_error = {};
}

void ScriptControl::interrupt(std::int32_t number, const QString& description, const QString& source)
{
    m_vm->requestInterrupt(number, description, source);
}

bool ScriptControl::isRunning() const
{
    return m_vm->running();
}

void ScriptControl::setPoll(Interpreter::PollFn fn, void* context)
{
    m_vm->setPoll(fn, context);
}

void ScriptControl::requestPoll()
{
    m_vm->requestPoll();
}

} // namespace vbs
