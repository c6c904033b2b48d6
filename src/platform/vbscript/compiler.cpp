/*
 * Turns a parsed program into a Unit of register code and, as the last step, publishes its new
 * names in the interpreter. Names are declared before any body is compiled, so that code can refer
 * to what stands further down; resolve then maps each name to an operand or a kind of call, and
 * the expression and statement methods emit instructions through put. They share the state of the
 * current function (st) and the unit's tables, into which instructions point by index. Temporaries
 * are handed out like a stack, and each statement also records where On Error Resume Next
 * continues.
 */
#include "platform/vbscript/compiler.h"

#include "platform/vbscript/builtins.h"
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/lexer.h"
#include "platform/vbscript/operators.h"
#include "platform/vbscript/stackguard.h"

#include <QMultiHash>
#include <QSet>

#include <algorithm>

namespace vbs {

using namespace ast;

namespace {

// Stands in for the argument list in condJump when the condition is a member without arguments, so
// that a pointer to a list is valid in either case.
const std::vector<ExprPtr> kNoArgs;

// Script names ignore case, so the name tables here are keyed by this lower-case form. A lookup
// with the spelling of the source would miss: Total and TOTAL both have to arrive as total.
QString fold(const QString& s)
{
    return s.toLower();
}

// What resolve found for a name. The kind decides which fields count: operand and readOnly for
// Var, value for Const, slot for Proc, member for Method, builtin, hostFunction, and for
// HostMember the global that holds the object together with the object's name for messages. The
// rest keep their defaults.
struct Binding {
    enum Kind { None, Var, Const, Proc, Method, Builtin, HostFunc, HostMember };
    Kind kind = None;
    std::int32_t operand = kNoOperand;
    bool readOnly = false;
    Variant value;
    FunctionSlot* slot = nullptr;
    const ClassInfo::Member* member = nullptr;
    int builtin = -1;
    int hostFunction = -1;
    int objectGlobal = -1;
    QString objectName;
};

// One open loop while its body is compiled. The exits are the positions of Jmp instructions that
// Exit emitted before the end of the loop was known; the loop patches them once its exit is fixed.
// For Each counts as a For here, since Exit For leaves either.
struct LoopCtx {
    bool isFor = false;
    std::vector<int> exits;
};

// The state of the one function being compiled, reached through Compiler::st. It lives on the
// stack of compileProcedure or compileMain, which set st and reset it to null when done, so code
// that runs during the declarations has to allow for a null st.
struct FnState {
    Function* fn = nullptr;
    ClassInfo* cls = nullptr;
    const QHash<QString, Variant>* classConsts = nullptr;
    QHash<QString, int> locals;
    QHash<QString, Variant> consts;
    bool isModule = false;
    int nlocals = 0;
    // First free register. Registers below nlocals belong to names, those from nlocals up are
    // temporaries. A method remembers this value, allocates above it and sets it back to free
    // everything since; maxRegs keeps the highest mark and so gives the size of the frame.
    int tempTop = 0;
    int maxRegs = 0;
    // Operands of the enclosing With objects, the innermost last. A member without a left side,
    // such as .Name, takes the last one.
    std::vector<std::int32_t> withStack;
    std::vector<LoopCtx> loops;
    int line = 0;
    int col = 0;
    int stmtStart = 0;
    // The range [dirtyFrom, dirtyTo) of temporaries in the current statement that may hold
    // objects. It is one range, not a set: marking registers 4 and 7 gives 4 to 8, so 5 and 6 are
    // emptied as well.
    bool dirty = false;
    int dirtyFrom = 0;
    int dirtyTo = 0;
    QString ownName; // a Function or Property Get: assigning its name sets the result
};

// Names that a block declares implicitly: the names it assigns, or (under Option
// Explicit) only the arrays it ReDims. And names it mentions.
void collectAssigned(const Block& block, bool explicitNames, QStringList& out);

// Only a plain name as target counts: x = 1 declares x, while x(1) = 2 and x.y = 2 do not. Nested
// blocks are walked too, because a name belongs to the whole procedure or module and not to its
// block. The list may hold duplicates and names that already mean something, so callers resolve
// each one before they declare it.
void collectAssignedStmt(const Stmt& s, bool explicitNames, QStringList& out)
{
    switch (s.kind) {
    case StmtKind::Assign:
        if (!explicitNames && s.target && s.target->kind == ExprKind::Name)
            out.append(s.target->name);
        break;
    case StmtKind::For:
    case StmtKind::ForEach:
        if (!explicitNames)
            out.append(s.counter);
        break;
    case StmtKind::ReDim:
        for (const auto& r : s.redims)
            out.append(r.name);
        break;
    default: break;
    }
    for (const auto& b : s.branches)
        collectAssigned(b.body, explicitNames, out);
    for (const auto& c : s.cases)
        collectAssigned(c.body, explicitNames, out);
    collectAssigned(s.body, explicitNames, out);
    collectAssigned(s.elseBody, explicitNames, out);
}

void collectAssigned(const Block& block, bool explicitNames, QStringList& out)
{
    for (const auto& s : block)
        collectAssignedStmt(*s, explicitNames, out);
}

// The walks of an expression, the compilation's among them, recurse as deep as it is
// (bounded by the parser); on a small stack they stop with a compilation error.
void checkExpressionStack(const Expr& e)
{
    if (nativeStackLow())
        throw SyntaxException(err::ExpressionTooComplex, e.line, e.col);
}

// Adds the folded names of an expression to the set. The name of a member is left out: a.b adds a
// alone, since b is looked up in the object and not among the variables.
void collectExprNames(const Expr* e, QSet<QString>& out)
{
    if (!e)
        return;
    checkExpressionStack(*e);
    if (e->kind == ExprKind::Name)
        out.insert(fold(e->name));
    collectExprNames(e->left.get(), out);
    collectExprNames(e->right.get(), out);
    for (const auto& a : e->args)
        collectExprNames(a.get(), out);
}

void collectNames(const Block& block, QSet<QString>& out);

// Gathers the names a statement mentions, whether read or written, its nested blocks included.
// compileMain uses the set to bind only those registers of the caller that an executed text refers
// to.
void collectNamesStmt(const Stmt& s, QSet<QString>& out)
{
    collectExprNames(s.target.get(), out);
    collectExprNames(s.value.get(), out);
    collectExprNames(s.limit.get(), out);
    collectExprNames(s.step.get(), out);
    collectExprNames(s.cond.get(), out);
    for (const auto& a : s.args)
        collectExprNames(a.get(), out);
    for (const auto& r : s.redims) {
        out.insert(fold(r.name));
        for (const auto& b : r.bounds)
            collectExprNames(b.get(), out);
    }
    for (const auto& n : s.names)
        out.insert(fold(n));
    if (!s.counter.isEmpty())
        out.insert(fold(s.counter));
    for (const auto& b : s.branches) {
        collectExprNames(b.cond.get(), out);
        collectNames(b.body, out);
    }
    for (const auto& c : s.cases) {
        for (const auto& v : c.values)
            collectExprNames(v.get(), out);
        collectNames(c.body, out);
    }
    collectNames(s.body, out);
    collectNames(s.elseBody, out);
}

void collectNames(const Block& block, QSet<QString>& out)
{
    for (const auto& s : block)
        collectNamesStmt(*s, out);
}

// The text of a callee for messages ("TN.Foo"); walked without recursion, since a
// chain of members is as deep as it is long.
QString exprText(const Expr* e)
{
    std::vector<const QString*> members; // outermost first
    // Calls add nothing to the text, only their callee does. For TN.Foo(1).Bar the walk notes Bar,
    // then Foo, and stops at TN; joined in reverse this gives TN.Foo.Bar. A member of the With
    // object has no left side, so it ends the walk and supplies the first word itself.
    while (e && (e->kind == ExprKind::Call || (e->kind == ExprKind::Member && e->left))) {
        if (e->kind == ExprKind::Member)
            members.push_back(&e->name);
        e = e->left.get();
    }
    QString text;
    if (e) {
        switch (e->kind) {
        case ExprKind::Name:
        case ExprKind::Member: text = e->name; break; // a member of the With object
        case ExprKind::Me: text = QStringLiteral("Me"); break;
        default: break;
        }
    }
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        text += QLatin1Char('.');
        text += **it;
    }
    return text;
}

// To be called only for operators that isComparison accepts, since everything not listed comes out
// as Ge.
ops::Cmp cmpOf(ast::Op op)
{
    switch (op) {
    case ast::Op::Eq: return ops::Cmp::Eq;
    case ast::Op::Ne: return ops::Cmp::Ne;
    case ast::Op::Lt: return ops::Cmp::Lt;
    case ast::Op::Le: return ops::Cmp::Le;
    case ast::Op::Gt: return ops::Cmp::Gt;
    default: return ops::Cmp::Ge;
    }
}

// The six comparisons that JmpCmp can carry out. Is does not belong to them: as a condition it is
// computed into a register and tested by a separate jump.
bool isComparison(ast::Op op)
{
    return op == ast::Op::Eq || op == ast::Op::Ne || op == ast::Op::Lt || op == ast::Op::Le || op == ast::Op::Gt
           || op == ast::Op::Ge;
}

class Compiler {
public:
    Compiler(Interpreter& vm, Program& prog, CompileMode mode, Frame* frame)
        : vm(vm)
        , prog(prog)
        , mode(mode)
        , frame(frame)
        , unit(std::make_unique<Unit>())
    {
    }

    // The order matters. Classes, procedures and module variables are declared before any body is
    // compiled, so a procedure sees a variable that the main code assigns further down, and New
    // finds a class that follows. commit comes last: a SyntaxException on the way leaves the
    // interpreter's globals, constants, classes and procedure definitions as they were.
    std::unique_ptr<Unit> run()
    {
        explicitNames = prog.optionExplicit;
        declareClasses();
        declareProcedures();
        declareModuleNames();
        for (auto& cls : prog.classes)
            compileClass(*cls);
        // Goes by position in the program, not by name, so that a definition replaced by a later
        // one of the same name is still compiled into its own Function; only the last one reaches
        // the slot.
        for (size_t i = 0; i < prog.procs.size(); ++i)
            compileProcedure(*prog.procs[i], nullptr, procFunctions[i], nullptr);
        compileMain();
        // The address of the constants is taken only now, because each constant added while
        // compiling may move the vector. No constant may be added to the unit after this point.
        for (auto& fn : unit->functions)
            fn->consts = unit->consts.data();
        commit();
        return std::move(unit);
    }

private:
    // ---- errors ----
    [[noreturn]] void fail(std::int32_t number, int line, int col) { throw SyntaxException(number, line, col); }

    // ---- declarations ----
    struct NewProc {
        QString name;
        Function* fn = nullptr;
        FunctionSlot* slot = nullptr;
    };

    // Looks only at names this text has declared so far. Names already known to the interpreter
    // are checked separately by the callers, since some of those may be declared again and others
    // may not.
    bool nameTakenInUnit(const QString& f) const
    {
        return newProcs.contains(f) || newClasses.contains(f) || newGlobals.contains(f) || newConsts.contains(f);
    }

    // Registers each class with an empty ClassInfo, so that code compiled before the class itself
    // can already hold a pointer to it; compileClass fills in the same object later. Unlike a
    // procedure, a class cannot be defined a second time under the same name.
    void declareClasses()
    {
        for (auto& c : prog.classes) {
            const QString f = fold(c->name);
            if (nameTakenInUnit(f) || vm.findGlobal(f) || vm.findProcedure(f))
                fail(err::NameRedefined, c->line, c->col);
            auto info = std::make_shared<ClassInfo>();
            info->name = c->name;
            info->vm = &vm;
            newClasses.insert(f, info);
        }
    }

    // Each Function is allocated on its own, so the pointer returned stays valid while the list of
    // functions grows. Slots, class members and procFunctions rely on that.
    Function* newFunction(const QString& name, Function::Kind kind)
    {
        unit->functions.push_back(std::make_unique<Function>());
        Function* fn = unit->functions.back().get();
        fn->name = name;
        fn->kind = kind;
        fn->unit = unit.get();
        return fn;
    }

    static Function::Kind kindOf(ProcKind k)
    {
        switch (k) {
        case ProcKind::Sub: return Function::Sub;
        case ProcKind::Function: return Function::Func;
        case ProcKind::PropertyGet: return Function::PropertyGet;
        case ProcKind::PropertyLet: return Function::PropertyLet;
        case ProcKind::PropertySet: return Function::PropertySet;
        }
        return Function::Sub;
    }

    void declareProcedures()
    {
        for (auto& p : prog.procs) {
            const QString f = fold(p->name);
            Function* fn = newFunction(p->name, kindOf(p->kind));
            procFunctions.push_back(fn);
            // A procedure defined again, in this text or a later one, replaces the
            // earlier definition (concatenated scripts run); a variable or a class
            // of that name stays an error.
            auto again = newProcs.find(f);
            // The entry keeps its slot and gets the later Function. As calls go through the slot,
            // a call that stands between two definitions of f in one text also runs the second.
            if (again != newProcs.end()) {
                again->fn = fn;
                continue;
            }
            if (nameTakenInUnit(f) || vm.findGlobal(f) || vm.findClass(f))
                fail(err::NameRedefined, p->line, p->col);
            NewProc np;
            np.name = p->name;
            np.fn = fn;
            // Calls compiled from here on refer to the slot. Its fn is not touched until commit,
            // so until then the slot goes on leading to the definition it had.
            np.slot = vm.procedureSlot(p->name, true);
            newProcs.insert(f, np);
        }
    }

    // Tells whether the main code declares its names as globals. That holds for Global mode, for a
    // text run without a calling function, and for one run from the main code of a module; from
    // inside a procedure its names become registers instead.
    bool moduleScope() const
    {
        if (mode == CompileMode::Global)
            return true;
        return !frame || !frame->fn || frame->fn->kind == Function::Module;
    }

    // Gives a name its global index before the interpreter knows it. isDim tells a Dim from a name
    // that is merely assigned: two Dims of one name in a text are an error, whereas an assigned
    // name that is already there is simply kept. A Dim of a global from an earlier text reuses its
    // index, unless that global is read-only.
    void declareGlobalName(const QString& name, int line, int col, bool isDim)
    {
        const QString f = fold(name);
        if (newGlobals.contains(f)) {
            if (isDim && dimmedInUnit.contains(f))
                fail(err::NameRedefined, line, col);
            if (isDim)
                dimmedInUnit.insert(f);
            return;
        }
        if (newProcs.contains(f) || newClasses.contains(f) || newConsts.contains(f) || vm.findProcedure(f)
            || vm.findClass(f))
            fail(err::NameRedefined, line, col);
        if (isDim)
            dimmedInUnit.insert(f);
        if (const auto* g = vm.findGlobal(f)) {
            if (g->readOnly && isDim)
                fail(err::NameRedefined, line, col);
            newGlobals.insert(f, g->index);
            return;
        }
        // The index is predicted: with 10 globals in the interpreter, the first two new names get
        // 10 and 11. This comes true only if commit declares newGlobalNames in the same order and
        // no other global is added meanwhile.
        const int index = vm.globalCount() + int(newGlobalNames.size());
        newGlobals.insert(f, index);
        newGlobalNames.append(name);
    }

    // Walks nested blocks as well, because a Dim or Const inside an If or a loop holds for the
    // whole module. The values of constants are worked out here in the order of the text, so a
    // Const can use one that stands above it but not one further down.
    void declareModuleDims(const Block& block)
    {
        for (const auto& s : block) {
            if (s->kind == StmtKind::Dim) {
                for (const auto& d : s->dims) {
                    declareGlobalName(d.name, d.line, d.col, true);
                    // The array itself is made at the start of the main code, from this list, and
                    // not where the Dim stands.
                    if (d.isArray)
                        moduleArrays.push_back({fold(d.name), d.upper});
                }
            } else if (s->kind == StmtKind::Const) {
                for (const auto& c : s->consts) {
                    const QString f = fold(c.name);
                    if (nameTakenInUnit(f))
                        fail(err::NameRedefined, c.line, c.col);
                    newConsts.insert(f, constValue(*c.value, c.line, c.col));
                }
            }
            for (const auto& b : s->branches)
                declareModuleDims(b.body);
            for (const auto& c : s->cases)
                declareModuleDims(c.body);
            declareModuleDims(s->body);
            declareModuleDims(s->elseBody);
        }
    }

    // Works out a Const at compile time. Allowed are a literal, a name that is already a constant,
    // and the negation of either: after Const A = 5, Const B = -A gives -5. Anything else, or a
    // value that cannot be negated, is the compile error ExpectedLiteral. Names are searched from
    // the inside out: procedure, class, this text, earlier texts, library.
    Variant constValue(const Expr& e, int line, int col)
    {
        if (e.kind == ExprKind::Literal)
            return e.value;
        if (e.kind == ExprKind::Unary && e.op == ast::Op::Neg && e.left) {
            const Variant v = constValue(*e.left, line, col);
            try {
                return ops::neg(v);
            } catch (const ScriptError&) {
                fail(err::ExpectedLiteral, line, col);
            }
        }
        if (e.kind == ExprKind::Name) {
            const QString f = fold(e.name);
            if (st) {
                auto it = st->consts.constFind(f);
                if (it != st->consts.constEnd())
                    return *it;
                if (st->classConsts) {
                    auto ct = st->classConsts->constFind(f);
                    if (ct != st->classConsts->constEnd())
                        return *ct;
                }
            }
            auto nt = newConsts.constFind(f);
            if (nt != newConsts.constEnd())
                return *nt;
            auto gt = vm.globalConsts.constFind(f);
            if (gt != vm.globalConsts.constEnd())
                return *gt;
            Variant v;
            if (findBuiltinConstant(f, v))
                return v;
        }
        fail(err::ExpectedLiteral, line, col);
    }

    // Makes globals of the names that the main code assigns without a Dim. An Eval declares
    // nothing, and a text executed inside a procedure gets its names in compileMain. The Dims go
    // first, so that a name with both is entered once, as a Dim.
    void declareModuleNames()
    {
        if (mode == CompileMode::Expression)
            return;
        if (!moduleScope())
            return;
        declareModuleDims(prog.stmts);
        QStringList assigned;
        collectAssigned(prog.stmts, explicitNames, assigned);
        FnState probe;
        probe.isModule = true;
        st = &probe;
        for (const QString& name : assigned) {
            // A name that already means something, such as an earlier global, a constant or a
            // procedure, is not declared again. The assignment itself is then compiled, or turned
            // into a run-time error, by nameAccess.
            if (resolve(name).kind == Binding::None)
                declareGlobalName(name, 0, 0, false);
        }
        st = nullptr;
    }

    // ---- name resolution ----
    Binding resolve(const QString& name)
    {
        // The order of the searches is the scoping rule: locals and constants of the procedure,
        // then members and constants of its class, constants and variables of this text and of
        // earlier ones, procedures, host functions, library functions and constants, and at the
        // end the members of objects that the host opened to all code. The first hit wins. A
        // result of None is no error here; each caller decides what it means.
        const QString f = fold(name);
        Binding b;
        if (st) {
            auto lt = st->locals.constFind(f);
            if (lt != st->locals.constEnd()) {
                b.kind = Binding::Var;
                b.operand = makeOperand(KReg, *lt);
                return b;
            }
            auto ct = st->consts.constFind(f);
            if (ct != st->consts.constEnd()) {
                b.kind = Binding::Const;
                b.value = *ct;
                return b;
            }
            if (st->cls) {
                auto mt = st->cls->memberIds.constFind(f);
                if (mt != st->cls->memberIds.constEnd()) {
                    // Member ids start at 1, so id 1 is members[0]. The pointer handed out below
                    // points into this vector and is good only while no member is added;
                    // compileClass therefore adds all members before it compiles a body.
                    const ClassInfo::Member& m = st->cls->members[size_t(*mt - 1)];
                    if (m.field >= 0) {
                        b.kind = Binding::Var;
                        b.operand = makeOperand(KField, m.field);
                        return b;
                    }
                    b.kind = Binding::Method;
                    b.member = &m;
                    return b;
                }
                if (st->classConsts) {
                    auto cc = st->classConsts->constFind(f);
                    if (cc != st->classConsts->constEnd()) {
                        b.kind = Binding::Const;
                        b.value = *cc;
                        return b;
                    }
                }
            }
        }
        auto nc = newConsts.constFind(f);
        if (nc != newConsts.constEnd()) {
            b.kind = Binding::Const;
            b.value = *nc;
            return b;
        }
        auto gc = vm.globalConsts.constFind(f);
        if (gc != vm.globalConsts.constEnd()) {
            b.kind = Binding::Const;
            b.value = *gc;
            return b;
        }
        auto ng = newGlobals.constFind(f);
        if (ng != newGlobals.constEnd()) {
            b.kind = Binding::Var;
            b.operand = makeOperand(KGlobal, *ng);
            // A global of an earlier text that is declared again keeps its read-only mark, so that
            // assignments to it are still refused.
            if (const auto* g = vm.findGlobal(f))
                b.readOnly = g->readOnly;
            return b;
        }
        if (const auto* g = vm.findGlobal(f)) {
            b.kind = Binding::Var;
            b.operand = makeOperand(KGlobal, g->index);
            b.readOnly = g->readOnly;
            return b;
        }
        auto np = newProcs.constFind(f);
        if (np != newProcs.constEnd()) {
            b.kind = Binding::Proc;
            b.slot = np->slot;
            return b;
        }
        if (vm.findProcedure(f)) {
            b.kind = Binding::Proc;
            b.slot = vm.procedureSlot(name, true);
            return b;
        }
        const int host = vm.findHostFunction(f);
        if (host >= 0) {
            b.kind = Binding::HostFunc;
            b.hostFunction = host;
            return b;
        }
        const int bi = findBuiltin(f);
        if (bi >= 0) {
            b.kind = Binding::Builtin;
            b.builtin = bi;
            return b;
        }
        Variant cv;
        if (findBuiltinConstant(f, cv)) {
            b.kind = Binding::Const;
            b.value = cv;
            return b;
        }
        for (const auto& mo : vm.memberObjects) {
            // Looks into the live object, so its members must be there when the text is compiled.
            // The original spelling is passed on, not the folded one.
            const Variant& obj = vm.global(mo.global);
            if (obj.isObject() && obj.objectValue() && obj.objectValue()->findMember(name) >= 0) {
                b.kind = Binding::HostMember;
                b.objectGlobal = mo.global;
                b.objectName = mo.name;
                return b;
            }
        }
        return b;
    }

    // ---- emission ----
    int pc() const { return int(st->fn->code.size()); }

    // Appends an instruction and returns its position, which serves patchJump later. The parallel
    // lists for lines, columns and resume points grow with it and must keep the length of the
    // code, as they are read by the same index.
    int put(OpCode op, std::int32_t a = kNoOperand, std::int32_t b = kNoOperand, std::int32_t c = kNoOperand,
             std::uint16_t flags = 0)
    {
        Function& fn = *st->fn;
        Instr in;
        in.op = op;
        in.a = a;
        in.b = b;
        in.c = c;
        in.flags = flags;
        fn.code.push_back(in);
        fn.lines.push_back(st->line);
        fn.cols.push_back(st->col);
        // By default an error resumes at the following instruction, which may lie in the middle of
        // a statement. Each statement therefore has to correct this range through endHeader,
        // endSimpleStmt or setResume.
        fn.resume.push_back(int(fn.code.size()));
        return int(fn.code.size()) - 1;
    }

    // Sets the target in operand a, which fits Jmp, the conditional jumps and JmpEarly. ForPrep,
    // ForNext and ForEachNext keep their target in c, so the loops set that one themselves.
    void patchJump(int at, int target) { st->fn->code[size_t(at)].a = target; }

    // Starts a new range for endHeader and takes over the position for error messages. It also
    // forgets the dirty temporaries, so a statement that marked some and wants them emptied must
    // have called endSimpleStmt before.
    void beginStmt(int line, int col)
    {
        st->line = line;
        st->col = col;
        st->stmtStart = pc();
        st->dirty = false;
    }

    // Errors inside [stmtStart, pc) continue at pc under On Error Resume Next.
    void endHeader()
    {
        // A statement compiled to instructions 10 to 12 gets 13 as the resume point of all three:
        // a failure at 10 must not run 11 and 12 with operands that were never computed.
        const int end = pc();
        for (int i = st->stmtStart; i < end; ++i)
            st->fn->resume[size_t(i)] = end;
    }

    // Errors in [from, to) continue at target under On Error Resume Next.
    void setResume(int from, int to, int target)
    {
        for (int i = from; i < to; ++i)
            st->fn->resume[size_t(i)] = target;
    }

    // The end of a simple statement: temporaries that held call results are emptied
    // so that objects go when the script lets them go.
    void endSimpleStmt()
    {
        if (st->dirty) {
            // Errors in the statement resume at this instruction and not behind it, so the
            // temporaries are emptied after a failure too. With dirtyFrom 4 and dirtyTo 6 it
            // reads: from register 4, two registers.
            const int clearPc = put(OpCode::ClearRange, makeOperand(KReg, st->dirtyFrom), st->dirtyTo - st->dirtyFrom);
            const int end = clearPc;
            for (int i = st->stmtStart; i < end; ++i)
                st->fn->resume[size_t(i)] = end;
            st->dirty = false;
            return;
        }
        endHeader();
    }

    // The registers of successive calls are adjacent when nothing is freed in between, which
    // compileFor relies on. A register is freed by setting tempTop back and still holds its value
    // until something else is written there.
    std::int32_t allocTemp()
    {
        if (st->tempTop >= kMaxOperandIndex)
            fail(err::OutOfMemoryCompile, st->line, st->col);
        const int r = st->tempTop++;
        if (st->tempTop > st->maxRegs)
            st->maxRegs = st->tempTop;
        return makeOperand(KReg, r);
    }

    // Depends on nlocals being final: a local added after the first temporary was handed out would
    // turn that temporary's register into a named one. All locals are therefore declared before
    // code is emitted.
    bool isTemp(std::int32_t op) const
    {
        return op != kNoOperand && operandKind(op) == KReg && operandIndex(op) >= st->nlocals;
    }

    // Ignores variables and constants, so that callers may pass whatever operand expr returned.
    // Emptying a variable at the end of a statement would lose the script's value.
    void markDirty(std::int32_t op)
    {
        if (!isTemp(op))
            return;
        const int r = operandIndex(op);
        if (!st->dirty) {
            st->dirty = true;
            st->dirtyFrom = r;
            st->dirtyTo = r + 1;
        } else {
            st->dirtyFrom = std::min(st->dirtyFrom, r);
            st->dirtyTo = std::max(st->dirtyTo, r + 1);
        }
    }

    // A hash that equal constants (sameAs) share.
    static size_t constHash(const Variant& v)
    {
        const size_t tag = v.tag();
        switch (v.tag()) {
        case Variant::TBool: return qHash(v.boolValue(), tag);
        case Variant::TByte: return qHash(v.byteValue(), tag);
        case Variant::TInt: return qHash(v.integerValue(), tag);
        case Variant::TLong:
        case Variant::TError: return qHash(v.longValue(), tag);
        // Zero and negative zero compare equal but differ in their bits, so both are hashed as
        // plain zero; otherwise equal values could land under different hashes and break the rule
        // above.
        case Variant::TSingle: return qHash(v.singleValue() == 0 ? 0.0f : v.singleValue(), tag);
        case Variant::TDouble:
        case Variant::TDate: return qHash(v.doubleValue() == 0 ? 0.0 : v.doubleValue(), tag);
        case Variant::TCurrency: return qHash(v.currencyValue(), tag);
        case Variant::TString: return qHash(v.stringView(), tag);
        default: return tag;
        }
    }

    // Returns the operand of a constant and adds it if needed. The type is part of the match, so
    // an Integer 1 and a Long 1 keep separate places and a value never changes its type by being
    // shared. Objects get a new place on each call.
    std::int32_t constOperand(const Variant& v)
    {
        // Equal constants of the same type share a place; a script may hold many.
        const bool shared = !v.isObject();
        const size_t hash = constHash(v);
        if (shared) {
            for (auto it = constIndex.constFind(hash); it != constIndex.constEnd() && it.key() == hash; ++it) {
                const Variant& c = unit->consts[size_t(*it)];
                if (c.tag() == v.tag() && c.sameAs(v))
                    return makeOperand(KConst, *it);
            }
        }
        // The last index allowed is 33554431, the largest that fits in the 25 bits between the
        // offset and the kind of an operand.
        if (unit->consts.size() > size_t(kMaxOperandIndex))
            fail(err::OutOfMemoryCompile, st ? st->line : 0, st ? st->col : 0);
        unit->consts.push_back(v);
        const auto index = std::int32_t(unit->consts.size() - 1);
        if (shared)
            constIndex.insert(hash, index);
        return makeOperand(KConst, index);
    }

    // Returns an index and not a reference, because compiling arguments may add further sites and
    // move the vector. For the same reason callers write site(si) anew each time instead of
    // holding the reference.
    int newSite()
    {
        unit->sites.emplace_back();
        return int(unit->sites.size()) - 1;
    }

    Site& site(int i) { return unit->sites[size_t(i)]; }

    // Compiles an error that belongs to run time: the script raises it when the line is reached,
    // and On Error Resume Next can step over it. fail, in contrast, rejects the whole text.
    void raise(std::int32_t number, const QString& name)
    {
        put(OpCode::Raise, number, name.isEmpty() ? kNoOperand : constOperand(Variant(name)));
    }

    // Brings a value to where the caller wants it and returns where it now is. Without a
    // destination nothing is emitted and the source itself is returned, which may be a variable or
    // a constant; callers must go on with the returned operand and must not write to it. A
    // temporary as source may give its value away instead of copying it.
    std::int32_t place(std::int32_t src, std::int32_t dst, bool let)
    {
        if (dst == kNoOperand || src == dst)
            return src;
        std::uint16_t flags = isTemp(src) ? kFlagMoveSource : 0;
        put(let ? OpCode::Let : OpCode::Move, dst, src, kNoOperand, flags);
        return dst;
    }

    // Call this after the operands' temporaries were freed. The result may then take the register
    // of the first operand, which keeps frames small, and stays reserved when the caller's
    // operands are gone.
    std::int32_t resultTarget(std::int32_t dst)
    {
        return dst != kNoOperand ? dst : allocTemp();
    }

    // ---- arguments ----
    // Arguments of procedures and objects: variables by reference, array elements by
    // reference, everything else as a temporary.
    void compileArgs(const std::vector<ExprPtr>& args, int siteIndex)
    {
        // The references are collected here and appended to the unit in one go, since an argument
        // that is itself a call adds its own list first. In f(g(x), y) with an empty table, g's
        // one entry goes to place 0 and the two of f to 1 and 2, so f gets firstArg 1 and argc 2.
        // The caller frees the temporaries afterwards.
        std::vector<ArgRef> refs;
        refs.reserve(args.size());
        for (const auto& a : args) {
            ArgRef r;
            if (!a) {
                r.kind = ArgRef::Missing;
                r.operand = allocTemp();
                refs.push_back(r);
                continue;
            }
            if (a->kind == ExprKind::Name) {
                const Binding b = resolve(a->name);
                if (b.kind == Binding::Var && !b.readOnly) {
                    r.kind = ArgRef::Var;
                    r.operand = b.operand;
                    refs.push_back(r);
                    continue;
                }
            }
            if (a->kind == ExprKind::Call && a->left && a->left->kind == ExprKind::Name && !a->args.empty()) {
                const Binding b = resolve(a->left->name);
                // Inside Function f the argument f(1) is a recursive call and not an element of
                // the result, although f resolves to a variable there. Such an argument goes on to
                // the general case below.
                if (b.kind == Binding::Var && !b.readOnly && !isOwnResultCall(*a->left)) {
                    r.kind = ArgRef::Elem;
                    r.operand = b.operand;
                    r.first = int(unit->operands.size());
                    std::vector<std::int32_t> idx;
                    for (const auto& i : a->args) {
                        if (!i)
                            idx.push_back(constOperand(Variant::missing()));
                        else
                            idx.push_back(expr(*i, kNoOperand, false));
                    }
                    // Taken again after the indexes are compiled: an index such as b(2) in a(b(2))
                    // has put its own operands into the table meanwhile, and the ones of this
                    // argument must lie in one run behind them.
                    r.first = int(unit->operands.size());
                    r.count = int(idx.size());
                    unit->operands.insert(unit->operands.end(), idx.begin(), idx.end());
                    r.temp = allocTemp();
                    markDirty(r.temp);
                    refs.push_back(r);
                    continue;
                }
            }
            const Expr* inner = a.get();
            r.kind = ArgRef::Value;
            r.operand = allocTemp();
            if (inner->kind == ExprKind::Paren) {
                // (x) passes a copy.
                place(expr(*inner->left, kNoOperand, false), r.operand, false);
            } else {
                expr(*inner, r.operand, false);
            }
            // Operators never yield objects; anything else may, and is emptied after
            // the statement so that the object goes when the script drops it.
            if (inner->kind != ExprKind::Literal && inner->kind != ExprKind::Unary && inner->kind != ExprKind::Binary)
                markDirty(r.operand);
            refs.push_back(r);
        }
        Site& s = site(siteIndex);
        s.firstArg = int(unit->args.size());
        s.argc = int(refs.size());
        unit->args.insert(unit->args.end(), refs.begin(), refs.end());
    }

    // Compiles values, not references; an argument left out becomes kNoOperand. The temporaries
    // stay reserved, so that a later argument cannot overwrite an earlier one. The caller frees
    // them and must then emit the instruction that reads them before anything else writes there.
    std::vector<std::int32_t> compileOperandList(const std::vector<ExprPtr>& args)
    {
        std::vector<std::int32_t> ops;
        ops.reserve(args.size());
        for (const auto& a : args) {
            if (!a)
                ops.push_back(kNoOperand);
            else
                ops.push_back(expr(*a, kNoOperand, false));
        }
        return ops;
    }

    // Copies the operands into the unit's table as one run and points a new site at it. The list
    // has to be complete: expressions compiled afterwards append behind it.
    int operandListSite(const std::vector<std::int32_t>& ops)
    {
        const int si = newSite();
        site(si).firstOperand = int(unit->operands.size());
        site(si).operandCount = int(ops.size());
        unit->operands.insert(unit->operands.end(), ops.begin(), ops.end());
        return si;
    }

    // Tells whether a callee is the function being compiled. Its plain name resolves to the result
    // in register 0, so a recursive call can be told only by its arguments, or by standing as a
    // statement.
    bool isOwnResultCall(const Expr& callee) const
    {
        return !st->ownName.isEmpty() && callee.kind == ExprKind::Name && fold(callee.name) == st->ownName;
    }

    // ---- calls ----
    std::int32_t callBuiltin(int id, const QString& name, const std::vector<ExprPtr>& args, std::int32_t dst,
                             bool discard, bool let)
    {
        // A wrong number of arguments is an error of the running line and not of the text, so a
        // Raise takes the place of the call and the arguments are not evaluated. An operand is
        // still returned when a value is wanted, so that the surrounding expression can be
        // compiled to its end.
        const BuiltinInfo& info = builtinInfo(id);
        const int argc = int(args.size());
        if (argc < info.minArgs || (info.maxArgs >= 0 && argc > info.maxArgs)) {
            raise(err::WrongArgumentCount, name);
            if (discard)
                return kNoOperand;
            return resultTarget(dst);
        }
        const int m = st->tempTop;
        std::vector<std::int32_t> ops = compileOperandList(args);
        st->tempTop = m;
        if (info.noValue && !discard) {
            // The arguments are evaluated, the statement does not run.
            raise(err::TypeMismatch, name);
            return resultTarget(dst);
        }
        const int si = operandListSite(ops);
        site(si).builtin = id;
        site(si).name = name;
        site(si).errorName = name;
        std::int32_t target = discard ? kNoOperand : resultTarget(dst);
        std::uint16_t flags = discard ? kFlagDiscard : 0;
        if (let)
            flags |= kFlagLetResult;
        put(OpCode::CallBuiltin, target, kNoOperand, si, flags);
        return target;
    }

    // The common end of calls by site. The caller has filled in the site, except for the
    // arguments. With discard there is no result register and kNoOperand comes back; let asks the
    // call to replace an object by its default value.
    std::int32_t callWithArgs(OpCode op, int si, const std::vector<ExprPtr>& args, std::int32_t dst, bool discard,
                              bool let)
    {
        const int m = st->tempTop;
        compileArgs(args, si);
        st->tempTop = m;
        std::int32_t target = discard ? kNoOperand : resultTarget(dst);
        std::uint16_t flags = discard ? kFlagDiscard : 0;
        if (let)
            flags |= kFlagLetResult;
        // The result may land in an argument's temporary: it is written after the call.
        put(op, target, kNoOperand, si, flags);
        return target;
    }

    // A script procedure is entered by its slot and not by its Function, so that code already
    // compiled follows a later definition of the same name.
    int procSite(const Binding& b, const QString& name)
    {
        const int si = newSite();
        site(si).name = name;
        site(si).errorName = name;
        if (b.kind == Binding::Proc) {
            site(si).slot = b.slot;
        } else if (b.kind == Binding::HostFunc) {
            site(si).hostFunction = b.hostFunction;
        }
        return si;
    }

    std::int32_t meOperand(int line, int col)
    {
        if (!st->cls) {
            // Outside classes Me is the host's global object.
            if (globalObjectConst == kNoOperand)
                globalObjectConst = constOperand(Variant(vm.globalObject()));
            return globalObjectConst;
        }
        if (st->fn->meReg < 0)
            fail(err::InvalidMe, line, col);
        return makeOperand(KReg, st->fn->meReg);
    }

    // A method or property of Me called by name inside its class.
    std::int32_t callMethod(const ClassInfo::Member& m, const QString& name, const std::vector<ExprPtr>& args,
                            std::int32_t dst, bool discard, bool let, InvokeKind kind, const Expr* value)
    {
        // Chooses the Function for the use at hand: reading and calling take the Sub or Function
        // of that name, or else the Property Get; the assignments take Let or Set. For Let and
        // Set, value must not be null.
        const Function* fn = nullptr;
        switch (kind) {
        case InvokeKind::Get:
        case InvokeKind::Method: fn = m.method ? m.method : m.get; break;
        case InvokeKind::Let: fn = m.let; break;
        case InvokeKind::Set: fn = m.set; break;
        }
        if (!fn) {
            // Not callable this way: let the object report it at run time.
            return callMemberOn(meOperand(st->line, st->col), name, QStringLiteral("Me.") + name, args, dst,
                                discard, let, kind, value);
        }
        const int si = newSite();
        site(si).method = fn;
        site(si).name = name;
        site(si).errorName = name;
        if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
            std::vector<ExprPtr> all;
            // The assigned value becomes the last argument.
            const int m0 = st->tempTop;
            compileArgs(args, si);
            // The entries made for the arguments are copied out and appended again together with
            // the value, because compiling the value may add entries in between. For p(1) = 2 the
            // first entry lands at place k; the pair is then written from k + 1, and the site
            // points there with argc 2.
            std::vector<ArgRef> refs(unit->args.begin() + site(si).firstArg,
                                     unit->args.begin() + site(si).firstArg + site(si).argc);
            ArgRef vr;
            vr.kind = ArgRef::Value;
            vr.operand = allocTemp();
            expr(*value, vr.operand, kind == InvokeKind::Let);
            refs.push_back(vr);
            site(si).firstArg = int(unit->args.size());
            site(si).argc = int(refs.size());
            unit->args.insert(unit->args.end(), refs.begin(), refs.end());
            st->tempTop = m0;
            put(OpCode::CallProc, kNoOperand, kNoOperand, si, kFlagDiscard);
            return kNoOperand;
        }
        return callWithArgs(OpCode::CallProc, si, args, dst, discard, let);
    }

    // Calls a member that is looked up when the line runs. The object's operand must remain
    // untouched until then, so a temporary that holds it has to stay reserved by the caller while
    // the arguments are compiled. For Let and Set the value comes after the arguments and value
    // must not be null.
    std::int32_t callMemberOn(std::int32_t object, const QString& name, const QString& errorName,
                              const std::vector<ExprPtr>& args, std::int32_t dst, bool discard, bool let,
                              InvokeKind kind, const Expr* value)
    {
        const int si = newSite();
        site(si).object = object;
        site(si).name = name;
        site(si).errorName = errorName;
        site(si).kind = kind;
        const int m = st->tempTop;
        compileArgs(args, si);
        if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
            const std::int32_t v = allocTemp();
            expr(*value, v, kind == InvokeKind::Let);
            site(si).value = v;
            st->tempTop = m;
            put(kind == InvokeKind::Let ? OpCode::LetMember : OpCode::SetMember, kNoOperand, kNoOperand, si);
            return kNoOperand;
        }
        st->tempTop = m;
        std::int32_t target = discard ? kNoOperand : resultTarget(dst);
        std::uint16_t flags = discard ? kFlagDiscard : 0;
        if (let)
            flags |= kFlagLetResult;
        put(OpCode::CallMember, target, kNoOperand, si, flags);
        return target;
    }

    // The object of a member access: an expression, Me, or the With object.
    std::int32_t memberObject(const Expr& member)
    {
        // A member without a left side belongs to the innermost With. Outside of one, the line
        // raises an error when it runs; the Nothing returned serves only to let the rest of the
        // expression compile.
        if (!member.left) {
            if (st->withStack.empty()) {
                raise(err::InvalidReference, member.name);
                return constOperand(Variant::nothing());
            }
            return st->withStack.back();
        }
        const std::int32_t object = expr(*member.left, kNoOperand, false);
        markDirty(object); // an object in a temporary: emptied after the statement
        return object;
    }

    // obj.name(args) bound early: obj is an object the host added, its member binds
    // early, and the arguments need no code (constants that convert to the declared
    // types, variables). The index of the early call with the object's operand, or -1
    // for a call by name. A constant that does not convert is left to the call by name,
    // which reports it when the line runs.
    int earlyCall(const Expr& member, const std::vector<ExprPtr>& args, std::int32_t& object)
    {
        if (!member.left || member.left->kind != ExprKind::Name)
            return -1;
        const Binding ob = resolve(member.left->name);
        // Three things must hold: the name is a variable, it is read-only, as a script cannot then
        // assign another object to it, and it is a global. A local of the same name resolves to a
        // register and ends the attempt here.
        if (ob.kind != Binding::Var || !ob.readOnly || operandKind(ob.operand) != KGlobal)
            return -1;
        const Variant& ov = vm.global(operandIndex(ob.operand));
        if (!ov.isObject() || !ov.objectValue())
            return -1;
        Object* obj = ov.objectValue();
        const EarlyMember* em = obj->earlyMember(member.name);
        // The count must match exactly. On this and the other ways out no instruction has been
        // emitted yet, so the caller can go on to compile the call by name.
        if (!em || int(args.size()) != em->argc)
            return -1;
        EarlyCall call;
        call.member = *em;
        call.object = obj;
        std::vector<std::int32_t> ops;
        for (size_t i = 0; i < args.size(); ++i) {
            const Expr* a = args[i].get();
            if (!a)
                return -1;
            // Bit i of integerArgs picks the declared type. For integerArgs 1 and the arguments
            // (23, x), 23 is converted to an Integer and kept in args[0]; x sets bit 1, so
            // variableArgs is 2 and args[1] stays 0 until the call reads the variable.
            const bool integer = (em->integerArgs >> i) & 1u;
            Variant value;
            if (a->kind == ExprKind::Literal) {
                value = a->value;
            } else if (a->kind == ExprKind::Name && fold(a->name) != st->ownName) {
                const Binding ab = resolve(a->name);
                if (ab.kind == Binding::Var && !ab.readOnly) {
                    call.variableArgs = std::uint8_t(call.variableArgs | (1u << i));
                    ops.push_back(ab.operand);
                    continue;
                }
                if (ab.kind != Binding::Const)
                    return -1;
                value = ab.value;
            } else {
                return -1;
            }
            try {
                call.args[i] = integer ? value.toInteger() : value.toLong();
            } catch (const ScriptError&) {
                // A constant that does not convert: the call goes by name, which raises
                // the conversion error when it runs.
                return -1;
            }
            // The operands are kept beside the converted values for the call by name, which takes
            // over when the global no longer holds this object. The constants are stored in their
            // converted type.
            ops.push_back(constOperand(integer ? Variant::integer(std::int16_t(call.args[i]))
                                               : Variant::longValue(call.args[i])));
        }
        call.site = operandListSite(ops);
        Site& s = site(call.site);
        s.object = ob.operand;
        s.name = member.name;
        s.errorName = exprText(&member);
        auto& kept = unit->earlyObjects;
        // The early call holds a bare pointer, so the unit keeps a reference to the object, one
        // for each object however many calls use it.
        if (std::none_of(kept.begin(), kept.end(), [obj](const ObjRef<Object>& o) { return o.get() == obj; }))
            kept.emplace_back(obj);
        unit->earlyCalls.push_back(call);
        object = ob.operand;
        return int(unit->earlyCalls.size()) - 1;
    }

    // obj.name(args) in any role. Me.name resolves inside the class.
    std::int32_t memberCall(const Expr& member, const std::vector<ExprPtr>& args, std::int32_t dst, bool discard,
                            bool let, InvokeKind kind, const Expr* value)
    {
        // Inside a class, Me.name is settled at compile time among the members of that class,
        // without regard to Public or Private. A name the class lacks falls through and is looked
        // up in the object when the line runs, which then reports it.
        if (member.left && member.left->kind == ExprKind::Me && st->cls) {
            auto it = st->cls->memberIds.constFind(fold(member.name));
            if (it != st->cls->memberIds.constEnd()) {
                const ClassInfo::Member& m = st->cls->members[size_t(*it - 1)];
                if (m.field >= 0)
                    return fieldAccess(makeOperand(KField, m.field), member.name, args, dst, discard, let, kind,
                                       value);
                return callMethod(m, member.name, args, dst, discard, let, kind, value);
            }
        }
        // Only reading and calling can be bound early. Assignments to a member go by name.
        if (kind == InvokeKind::Get || kind == InvokeKind::Method) {
            std::int32_t object = kNoOperand;
            const int call = earlyCall(member, args, object);
            if (call >= 0) {
                const std::int32_t target = discard ? kNoOperand : resultTarget(dst);
                put(OpCode::CallEarly, target, object, call, discard ? kFlagDiscard : 0);
                return target;
            }
        }
        const int m = st->tempTop;
        const std::int32_t object = memberObject(member);
        const std::int32_t r = callMemberOn(object, member.name, exprText(&member), args, dst, discard, let, kind, value);
        // A result in a temporary must stay reserved, since the caller still needs it, and it lies
        // above the object's register; so the mark stays up as well. Otherwise everything since
        // the start is free again.
        if (r == kNoOperand || !isTemp(r))
            st->tempTop = m;
        return r;
    }

    // A variable (field, local, global) used with arguments or assigned.
    std::int32_t fieldAccess(std::int32_t var, const QString& name, const std::vector<ExprPtr>& args,
                             std::int32_t dst, bool discard, bool let, InvokeKind kind, const Expr* value)
    {
        // The one place for all uses of a variable: plain assignment, element assignment,
        // statement, reading and indexing. A variable that stands alone as a statement asks its
        // object for the default member. Reading without a destination emits nothing and returns
        // the variable's own operand.
        if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
            if (args.empty()) {
                if (kind == InvokeKind::Set) {
                    const int m = st->tempTop;
                    const std::int32_t v = expr(*value, kNoOperand, false);
                    st->tempTop = m;
                    put(OpCode::Set, var, v, kNoOperand, isTemp(v) ? kFlagMoveSource : 0);
                } else {
                    assignValue(var, *value);
                }
                return kNoOperand;
            }
            return indexAssign(var, name, args, *value, kind == InvokeKind::Set);
        }
        if (args.empty()) {
            if (discard) {
                const int si = newSite();
                site(si).object = var;
                site(si).name = name;
                site(si).errorName = name;
                put(OpCode::CallValue, kNoOperand, var, si, kFlagDiscard);
                return kNoOperand;
            }
            return place(var, dst, let);
        }
        return indexRead(var, name, args, dst, discard, let);
    }

    // Reads an element or a default member; which of the two is decided when it runs, by what the
    // variable holds. The indexes are passed as plain values here, while the statement form goes
    // through compileArgs and so passes variables by reference.
    std::int32_t indexRead(std::int32_t var, const QString& name, const std::vector<ExprPtr>& args, std::int32_t dst,
                           bool discard, bool let)
    {
        if (discard) {
            // A statement "x(1)" calls the default member of x's object.
            const int s2 = newSite();
            site(s2).object = var;
            site(s2).name = name;
            site(s2).errorName = name;
            site(s2).kind = InvokeKind::Method;
            const int m2 = st->tempTop;
            compileArgs(args, s2);
            st->tempTop = m2;
            put(OpCode::CallValue, kNoOperand, var, s2, kFlagDiscard);
            return kNoOperand;
        }
        const int m = st->tempTop;
        std::vector<std::int32_t> ops = compileOperandList(args);
        st->tempTop = m;
        const int si = operandListSite(ops);
        site(si).object = var;
        site(si).name = name;
        site(si).errorName = name;
        const std::int32_t target = resultTarget(dst);
        put(OpCode::Index, target, var, si, let ? kFlagLetResult : 0);
        return target;
    }

    // The indexes are evaluated before the value, and their temporaries stay reserved until the
    // value is there. Only then are they freed, directly before the instruction that reads them.
    std::int32_t indexAssign(std::int32_t var, const QString& name, const std::vector<ExprPtr>& args, const Expr& value,
                             bool isSet)
    {
        const int m = st->tempTop;
        std::vector<std::int32_t> ops = compileOperandList(args);
        const std::int32_t v = expr(value, kNoOperand, false);
        st->tempTop = m;
        const int si = operandListSite(ops);
        site(si).object = var;
        site(si).name = name;
        site(si).errorName = name;
        site(si).value = v;
        put(isSet ? OpCode::SetIndex : OpCode::LetIndex, kNoOperand, var, si);
        return kNoOperand;
    }

    // A name, possibly with arguments, in any role.
    std::int32_t nameAccess(const Expr& nameExpr, const std::vector<ExprPtr>& args, bool hasArgs, std::int32_t dst,
                            bool discard, bool let, InvokeKind kind, const Expr* value)
    {
        // hasArgs tells f() from f, although both have an empty list. value is null unless kind is
        // Let or Set. A use that the meaning of the name does not allow, such as assigning to a
        // constant, becomes an error raised by the running line.
        const QString& name = nameExpr.name;
        // Inside Function f, f(args) calls f again; f alone is the result.
        if (hasArgs && isOwnResultCall(nameExpr) && kind != InvokeKind::Let && kind != InvokeKind::Set) {
            if (st->cls) {
                auto it = st->cls->memberIds.constFind(fold(name));
                if (it != st->cls->memberIds.constEnd())
                    return callMethod(st->cls->members[size_t(*it - 1)], name, args, dst, discard, let, kind, value);
            }
            const Binding pb = resolveGlobalProcedure(name);
            if (pb.kind == Binding::Proc)
                return callWithArgs(OpCode::CallProc, procSite(pb, name), args, dst, discard, let);
        }
        const Binding b = resolve(name);
        switch (b.kind) {
        case Binding::Var:
            if ((kind == InvokeKind::Let || kind == InvokeKind::Set) && b.readOnly) {
                raise(err::IllegalAssignment, name);
                return kNoOperand;
            }
            return fieldAccess(b.operand, name, args, dst, discard, let, kind, value);
        case Binding::Const:
            if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
                raise(err::IllegalAssignment, name);
                return kNoOperand;
            }
            if (hasArgs && !args.empty()) {
                raise(err::TypeMismatch, name);
                return discard ? kNoOperand : resultTarget(dst);
            }
            if (discard) {
                raise(err::TypeMismatch, name);
                return kNoOperand;
            }
            return place(constOperand(b.value), dst, let);
        case Binding::Proc:
        case Binding::HostFunc:
            if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
                raise(err::IllegalAssignment, name);
                return kNoOperand;
            }
            return callWithArgs(b.kind == Binding::Proc ? OpCode::CallProc : OpCode::CallHost, procSite(b, name),
                                args, dst, discard, let);
        case Binding::Method: return callMethod(*b.member, name, args, dst, discard, let, kind, value);
        case Binding::Builtin:
            if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
                raise(err::IllegalAssignment, name);
                return kNoOperand;
            }
            return callBuiltin(b.builtin, name, args, dst, discard, let);
        case Binding::HostMember:
            return callMemberOn(makeOperand(KGlobal, b.objectGlobal), name, b.objectName + QLatin1Char('.') + name,
                                args, dst, discard, let, kind, value);
        case Binding::None: break;
        }
        // Unknown now: found by name when it runs.
        if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
            if (!args.empty()) {
                raise(explicitNames ? err::VariableUndefined : err::TypeMismatch, name);
                return kNoOperand;
            }
            const int m = st->tempTop;
            const std::int32_t v = expr(*value, kNoOperand, false);
            st->tempTop = m;
            const int si = newSite();
            site(si).name = name;
            site(si).errorName = name;
            site(si).explicitNames = explicitNames;
            put(OpCode::StoreName, kNoOperand, v, si, kind == InvokeKind::Set ? 1 : 0);
            return kNoOperand;
        }
        if (!hasArgs && !discard) {
            const int si = newSite();
            site(si).name = name;
            site(si).errorName = name;
            site(si).explicitNames = explicitNames;
            const std::int32_t target = resultTarget(dst);
            put(OpCode::LoadName, target, kNoOperand, si, let ? kFlagLetResult : 0);
            return target;
        }
        const int si = newSite();
        site(si).name = name;
        site(si).errorName = name;
        site(si).explicitNames = explicitNames;
        site(si).kind = discard ? InvokeKind::Method : InvokeKind::Get;
        return callWithArgs(OpCode::CallName, si, args, dst, discard, let);
    }

    // Searches procedures only and passes over locals. Inside Function f resolve would return the
    // result register for f, so a recursive call needs this way round it.
    Binding resolveGlobalProcedure(const QString& name)
    {
        Binding b;
        const QString f = fold(name);
        auto np = newProcs.constFind(f);
        if (np != newProcs.constEnd()) {
            b.kind = Binding::Proc;
            b.slot = np->slot;
        } else if (vm.findProcedure(f)) {
            b.kind = Binding::Proc;
            b.slot = vm.procedureSlot(name, true);
        }
        return b;
    }

    // ---- expressions ----
    std::int32_t expr(const Expr& e, std::int32_t dst, bool let)
    {
        // Compiles an expression and returns the operand that holds its value. With dst the value
        // is put there; without it the operand may be a variable itself, not a copy, so a caller
        // that runs more code before using it must copy it first, as operands does. let asks for
        // the default value of an object and is used together with a destination.
        checkExpressionStack(e);
        switch (e.kind) {
        // Let of Nothing raises 91.
        case ExprKind::Literal: return place(constOperand(e.value), dst, let && e.value.isObject());
        case ExprKind::Name: {
            static const std::vector<ExprPtr> none;
            return nameAccess(e, none, false, dst, false, let, InvokeKind::Get, nullptr);
        }
        case ExprKind::Me: return place(meOperand(e.line, e.col), dst, false);
        case ExprKind::Paren: return expr(*e.left, dst, let);
        case ExprKind::Member: {
            static const std::vector<ExprPtr> none;
            return memberCall(e, none, dst, false, let, InvokeKind::Get, nullptr);
        }
        case ExprKind::Call: return callExpr(e, dst, false, let);
        case ExprKind::New: return newExpr(e, dst);
        case ExprKind::Unary: return unaryExpr(e, dst);
        case ExprKind::Binary: return binaryExpr(e, dst);
        }
        return dst;
    }

    // Handles anything of the form callee(args), with discard for a statement. A name or a member
    // keeps its own rules for calls. For f(1)(2) the callee is a call again: f(1) is computed into
    // a register and that value is indexed with 2.
    std::int32_t callExpr(const Expr& e, std::int32_t dst, bool discard, bool let)
    {
        // (f)(x) calls f with x.
        const Expr* c = e.left.get();
        while (c->kind == ExprKind::Paren)
            c = c->left.get();
        const Expr& callee = *c;
        if (callee.kind == ExprKind::Name)
            return nameAccess(callee, e.args, true, dst, discard, let, discard ? InvokeKind::Method : InvokeKind::Get,
                              nullptr);
        if (callee.kind == ExprKind::Member)
            return memberCall(callee, e.args, dst, discard, let, discard ? InvokeKind::Method : InvokeKind::Get,
                              nullptr);
        // (expression)(args): index the value.
        const int m = st->tempTop;
        const std::int32_t base = expr(callee, kNoOperand, false);
        // The base may be an object returned by a call. It is marked so that the end of the
        // statement drops the reference.
        markDirty(base);
        const std::int32_t r = indexRead(base, exprText(&callee), e.args, discard ? kNoOperand : dst, discard, let);
        if (discard)
            st->tempTop = m;
        return r;
    }

    // A class known now is noted in the site; it may stand further down in the text, since all
    // classes were declared first. Without one the name is looked up when the line runs.
    std::int32_t newExpr(const Expr& e, std::int32_t dst)
    {
        const QString f = fold(e.name);
        const int si = newSite();
        site(si).name = e.name;
        site(si).errorName = e.name;
        // New RegExp is always the library's object, whatever classes the script has.
        if (f != QLatin1String("regexp")) {
            auto nc = newClasses.constFind(f);
            if (nc != newClasses.constEnd())
                site(si).cls = nc->get();
            else if (auto cls = vm.findClass(f))
                site(si).cls = cls.get();
        }
        // Otherwise RegExp, or a class that Execute may define before this runs.
        const std::int32_t target = resultTarget(dst);
        put(OpCode::New, target, kNoOperand, si);
        return target;
    }

    static bool isLiteralExpr(const Expr& e)
    {
        if (e.kind == ExprKind::Literal)
            return true;
        if (e.kind == ExprKind::Unary && e.op == ast::Op::Neg && e.left && e.left->kind == ExprKind::Literal)
            return true;
        return false;
    }

    // Literals and constants have a fixed type, unlike variables. The comparisons get this as a
    // flag for each side, because VBScript compares a string with a number differently when one of
    // them is a literal.
    bool isHardTyped(const Expr& e)
    {
        if (isLiteralExpr(e))
            return true;
        if (e.kind == ExprKind::Name)
            return resolve(e.name).kind == Binding::Const;
        return false;
    }

    std::int32_t unaryExpr(const Expr& e, std::int32_t dst)
    {
        // Folds a negated literal: -5 becomes the constant -5 and needs no instruction.
        if (e.op == ast::Op::Neg && e.left->kind == ExprKind::Literal) {
            try {
                return place(constOperand(ops::neg(e.left->value)), dst, false);
            } catch (const ScriptError&) {
                // The negated literal overflows: compiled as an operation below, it
                // raises when it runs.
            }
        }
        const int m = st->tempTop;
        const std::int32_t v = expr(*e.left, kNoOperand, false);
        st->tempTop = m;
        const std::int32_t target = resultTarget(dst);
        put(e.op == ast::Op::Not ? OpCode::Not : OpCode::Neg, target, v, kNoOperand,
            clearFlags(e.left.get(), v, nullptr, kNoOperand));
        return target;
    }

    static OpCode binaryOp(ast::Op op)
    {
        switch (op) {
        case ast::Op::Add: return OpCode::Add;
        case ast::Op::Sub: return OpCode::Sub;
        case ast::Op::Mul: return OpCode::Mul;
        case ast::Op::Div: return OpCode::Div;
        case ast::Op::IntDiv: return OpCode::IntDiv;
        case ast::Op::Mod: return OpCode::Mod;
        case ast::Op::Pow: return OpCode::Pow;
        case ast::Op::Concat: return OpCode::Concat;
        case ast::Op::Eq: return OpCode::Eq;
        case ast::Op::Ne: return OpCode::Ne;
        case ast::Op::Lt: return OpCode::Lt;
        case ast::Op::Le: return OpCode::Le;
        case ast::Op::Gt: return OpCode::Gt;
        case ast::Op::Ge: return OpCode::Ge;
        case ast::Op::Is: return OpCode::Is;
        case ast::Op::And: return OpCode::And;
        case ast::Op::Or: return OpCode::Or;
        case ast::Op::Xor: return OpCode::Xor;
        case ast::Op::Eqv: return OpCode::Eqv;
        case ast::Op::Imp: return OpCode::Imp;
        default: return OpCode::Nop;
        }
    }

    // Both operands of a binary operator; the left one is copied first when the right
    // one may change it.
    void operands(const Expr& e, std::int32_t& l, std::int32_t& r)
    {
        l = expr(*e.left, kNoOperand, false);
        // In x + f(), f may assign x. The operand of x names the variable and not its value, so
        // without the copy the sum would use the new x. Constants cannot change and temporaries
        // are out of reach for script code, so neither is copied.
        if (!isTemp(l) && operandKind(l) != KConst && mayRunCode(e.right.get())) {
            const std::int32_t t = allocTemp();
            put(OpCode::Move, t, l);
            l = t;
        }
        r = expr(*e.right, kNoOperand, false);
    }

    // Whether evaluating an expression may run script code (procedures, members,
    // Execute); library functions do not.
    bool mayRunCode(const Expr* e)
    {
        // Errs on the side of yes. An indexed variable counts as code, as the variable may hold an
        // object whose default member runs; a plain variable or constant does not. For a library
        // function its arguments decide.
        if (!e)
            return false;
        checkExpressionStack(*e);
        switch (e->kind) {
        case ExprKind::Member:
        case ExprKind::New: return true;
        case ExprKind::Call:
            if (e->left->kind == ExprKind::Name) {
                const Binding b = resolve(e->left->name);
                if (b.kind == Binding::Builtin && !isDynamicBuiltin(b.builtin)) {
                    for (const auto& a : e->args)
                        if (mayRunCode(a.get()))
                            return true;
                    return false;
                }
            }
            return true;
        case ExprKind::Name: {
            const Binding b = resolve(e->name);
            return !(b.kind == Binding::Var || b.kind == Binding::Const
                     || (b.kind == Binding::Builtin && !isDynamicBuiltin(b.builtin)));
        }
        default: break;
        }
        return mayRunCode(e->left.get()) || mayRunCode(e->right.get());
    }

    // These three run text given at run time, which can assign any variable in reach, so they are
    // not treated like the other library functions.
    static bool isDynamicBuiltin(int id)
    {
        const QString n = QString::fromLatin1(builtinInfo(id).name).toLower();
        return n == QLatin1String("eval") || n == QLatin1String("execute") || n == QLatin1String("executeglobal");
    }

    // Whether a value may be an object (call results, members, New).
    bool mayHoldObject(const Expr& e)
    {
        // Variables count as no here although they may hold objects: the answer is used only to
        // empty temporaries, and a variable's operand is not one.
        switch (e.kind) {
        case ExprKind::Call:
        case ExprKind::Member:
        case ExprKind::New:
        case ExprKind::Me: return true;
        case ExprKind::Paren: return mayHoldObject(*e.left);
        case ExprKind::Name: {
            const Binding::Kind k = resolve(e.name).kind;
            return k != Binding::Var && k != Binding::Const;
        }
        default: return false;
        }
    }

    // Flags that empty temporaries holding possible objects once an operator used them.
    std::uint16_t clearFlags(const Expr* left, std::int32_t l, const Expr* right, std::int32_t r)
    {
        // If both sides share one register, only the first flag is set, so that it is emptied
        // once. A condition ends with endHeader, which emits no ClearRange; there the flag is what
        // lets go of such an operand.
        std::uint16_t flags = 0;
        if (left && isTemp(l) && mayHoldObject(*left))
            flags |= kFlagClearB;
        if (right && isTemp(r) && r != l && mayHoldObject(*right))
            flags |= kFlagClearC;
        return flags;
    }

    std::uint16_t literalFlags(const Expr& e)
    {
        std::uint16_t flags = 0;
        if (isHardTyped(*e.left))
            flags |= kFlagLiteralLeft;
        if (isHardTyped(*e.right))
            flags |= kFlagLiteralRight;
        return flags;
    }

    std::int32_t binaryExpr(const Expr& e, std::int32_t dst)
    {
        const int m = st->tempTop;
        std::int32_t l = kNoOperand, r = kNoOperand;
        operands(e, l, r);
        // Frees both operands before the result gets its register. In a * b + c * d with the first
        // temporary at 6, the products go to 6 and 7, and the sum is written to 6: Add 6 <- 6, 7.
        // The instruction must read both before it writes.
        st->tempTop = m;
        const std::int32_t target = resultTarget(dst);
        std::uint16_t flags = clearFlags(e.left.get(), l, e.right.get(), r);
        if (isComparison(e.op))
            flags |= literalFlags(e);
        put(binaryOp(e.op), target, l, r, flags);
        return target;
    }

    // Jumps when the condition is false (or true); returns the jump to patch.
    int condJump(const Expr& cond, bool jumpIfTrue)
    {
        // Emits the test of a condition together with its jump. The target stays -1 until the
        // caller passes the returned position to patchJump. The jump is on false unless jumpIfTrue
        // is set; the comparison is kept as written, and a flag turns the direction.
        const Expr* c = &cond;
        while (c->kind == ExprKind::Paren)
            c = c->left.get();
        const int m = st->tempTop;
        if (c->kind == ExprKind::Binary && isComparison(c->op)) {
            std::int32_t l = kNoOperand, r = kNoOperand;
            operands(*c, l, r);
            st->tempTop = m;
            std::uint16_t flags = std::uint16_t(literalFlags(*c) | (std::uint16_t(cmpOf(c->op)) << kFlagCmpShift));
            flags |= clearFlags(c->left.get(), l, c->right.get(), r);
            if (jumpIfTrue)
                flags |= kFlagJumpIfTrue;
            return put(OpCode::JmpCmp, -1, l, r, flags);
        }
        // A call bound early (the stop hooks of generated scripts): call and jump at once.
        const Expr* callee = c;
        const std::vector<ExprPtr>* args = &kNoArgs;
        if (c->kind == ExprKind::Call) {
            args = &c->args;
            callee = c->left.get();
            while (callee->kind == ExprKind::Paren)
                callee = callee->left.get();
        }
        if (callee->kind == ExprKind::Member) {
            std::int32_t object = kNoOperand;
            const int call = earlyCall(*callee, *args, object);
            if (call >= 0)
                return put(OpCode::JmpEarly, -1, object, call, jumpIfTrue ? kFlagJumpIfTrue : 0);
        }
        const std::int32_t v = expr(*c, kNoOperand, false);
        st->tempTop = m;
        return put(jumpIfTrue ? OpCode::JmpTrue : OpCode::JmpFalse, -1, v, kNoOperand,
                   clearFlags(c, v, nullptr, kNoOperand));
    }

    // ---- statements ----
    // Whether a register is a local of this procedure that no call can reach (not a
    // parameter, which may stand for the caller's variable).
    bool isPrivateLocal(std::int32_t op) const
    {
        // Register 0 is the result and 1 to nparams are the parameters, so both fall out here, and
        // Me is excluded by its own register.
        return operandKind(op) == KReg && operandIndex(op) > st->fn->nparams && operandIndex(op) != st->fn->meReg;
    }

    // Compiles var = value, with the default value in place of an object. The value is computed
    // directly into the variable, so x = x + 1 is a single Add with x as source and target. A
    // chain of & that starts with the variable itself is treated apart, below.
    void assignValue(std::int32_t var, const Expr& value)
    {
        // x = x & a & b grows the text in place; the parts are evaluated first, so
        // they see the old text.
        std::vector<const Expr*> parts;
        const Expr* e = &value;
        while (e->kind == ExprKind::Binary && e->op == ast::Op::Concat) {
            parts.push_back(e->right.get());
            e = e->left.get();
        }
        if (!parts.empty() && e->kind == ExprKind::Name) {
            const Binding lb = resolve(e->name);
            bool safe = lb.kind == Binding::Var && lb.operand == var;
            // When other code can reach the variable, a part that may run code rules the short way
            // out: in s = s & f(), f could change s, and the text s had before the call would be
            // lost. The general way copies s first.
            if (safe && !isPrivateLocal(var))
                for (const Expr* part : parts)
                    safe = safe && !mayRunCode(part);
            if (safe) {
                std::reverse(parts.begin(), parts.end());
                const int m = st->tempTop;
                std::vector<std::int32_t> ops;
                for (const Expr* part : parts) {
                    std::int32_t r = expr(*part, kNoOperand, false);
                    // With s = "1", s = s & "a" & s must give "1a1". The last s is copied before
                    // anything is appended; read afterwards it would already be "1a", and the
                    // result "1a1a". With several parts other variables are copied too, since a
                    // later part may change them.
                    if (r == var || (parts.size() > 1 && !isTemp(r) && operandKind(r) != KConst)) {
                        const std::int32_t t = allocTemp();
                        put(OpCode::Move, t, r);
                        r = t;
                    }
                    ops.push_back(r);
                }
                for (std::int32_t r : ops)
                    put(OpCode::AppendTo, var, r);
                st->tempTop = m;
                return;
            }
        }
        const int m = st->tempTop;
        expr(value, var, true);
        st->tempTop = m;
    }

    // Inside Function f the target f is the result in register 0. With arguments, as in f(1) = 2,
    // nameAccess finds the same register and sets an element of the result. For a target like
    // a(1)(2) the part a(1) is computed first and its value is then indexed.
    void compileAssign(const Stmt& s)
    {
        const Expr& t = *s.target;
        const InvokeKind kind = s.isSet ? InvokeKind::Set : InvokeKind::Let;
        static const std::vector<ExprPtr> none;
        switch (t.kind) {
        case ExprKind::Name:
            if (!st->ownName.isEmpty() && fold(t.name) == st->ownName) {
                const std::int32_t result = makeOperand(KReg, 0);
                if (s.isSet) {
                    const int m = st->tempTop;
                    const std::int32_t v = expr(*s.value, kNoOperand, false);
                    st->tempTop = m;
                    put(OpCode::Set, result, v, kNoOperand, isTemp(v) ? kFlagMoveSource : 0);
                } else {
                    assignValue(result, *s.value);
                }
                return;
            }
            nameAccess(t, none, false, kNoOperand, true, false, kind, s.value.get());
            return;
        case ExprKind::Member: memberCall(t, none, kNoOperand, true, false, kind, s.value.get()); return;
        case ExprKind::Call: {
            const Expr& callee = *t.left;
            if (callee.kind == ExprKind::Name) {
                nameAccess(callee, t.args, true, kNoOperand, true, false, kind, s.value.get());
                return;
            }
            if (callee.kind == ExprKind::Member) {
                memberCall(callee, t.args, kNoOperand, true, false, kind, s.value.get());
                return;
            }
            const int m = st->tempTop;
            const std::int32_t base = expr(callee, kNoOperand, false);
            indexAssign(base, exprText(&callee), t.args, *s.value, s.isSet);
            st->tempTop = m;
            return;
        }
        default: fail(err::ExpectedIdentifier, s.line, s.col);
        }
    }

    // Calls as statements, whose results are dropped. An expression that is neither a name nor a
    // member is evaluated for its effects; if arguments follow it, the default member of its value
    // is called with them.
    void compileCall(const Stmt& s)
    {
        const Expr& t = *s.target;
        switch (t.kind) {
        case ExprKind::Name:
            // Inside Function f the statement f (or f()) calls f again.
            nameAccess(t, s.args, !s.args.empty() || isOwnResultCall(t), kNoOperand, true, false, InvokeKind::Method,
                       nullptr);
            return;
        case ExprKind::Member: memberCall(t, s.args, kNoOperand, true, false, InvokeKind::Method, nullptr); return;
        default: {
            const int m = st->tempTop;
            if (t.kind == ExprKind::Call && s.args.empty()) {
                callExpr(t, kNoOperand, true, false);
            } else {
                const std::int32_t v = expr(t, kNoOperand, false);
                if (!s.args.empty())
                    indexRead(v, exprText(&t), s.args, kNoOperand, true, false);
            }
            st->tempTop = m;
            return;
        }
        }
    }

    // Finds the variable of a For or For Each. A name that is unknown under Option Explicit raises
    // when the loop is reached, and a temporary stands in so that the loop can be compiled. Any
    // other name that cannot be assigned, such as a constant or a procedure, rejects the text.
    std::int32_t counterOperand(const QString& name, int line, int col)
    {
        const Binding b = resolve(name);
        if (b.kind == Binding::Var && !b.readOnly)
            return b.operand;
        if (b.kind == Binding::None && explicitNames) {
            raise(err::VariableUndefined, name);
            return allocTemp();
        }
        fail(err::InvalidForVariable, line, col);
    }

    void compileBlock(const Block& block)
    {
        for (const auto& s : block)
            compileStmt(*s);
    }

    // Statements nest through compileBlock, so this recursion is as deep as the blocks of the
    // script. The stack is tested at each level, and a text nested too deeply ends as a compile
    // error.
    void compileStmt(const Stmt& s)
    {
        if (nativeStackLow())
            fail(err::NestingTooDeep, s.line, s.col);
        switch (s.kind) {
        case StmtKind::Assign:
            beginStmt(s.line, s.col);
            compileAssign(s);
            endSimpleStmt();
            break;
        case StmtKind::Call:
            beginStmt(s.line, s.col);
            compileCall(s);
            endSimpleStmt();
            break;
        // Nothing is left to do at the place itself: names and constants were entered before the
        // body was compiled, and fixed arrays are made at the start of the code.
        case StmtKind::Dim:
        case StmtKind::Const:
        case StmtKind::Nop: break;
        case StmtKind::ReDim: compileReDim(s); break;
        case StmtKind::Erase:
            beginStmt(s.line, s.col);
            for (const QString& n : s.names) {
                const Binding b = resolve(n);
                if (b.kind == Binding::Var && !b.readOnly)
                    put(OpCode::Erase, b.operand);
                else
                    raise(explicitNames && b.kind == Binding::None ? err::VariableUndefined : err::TypeMismatch, n);
            }
            endHeader();
            break;
        case StmtKind::If: compileIf(s); break;
        case StmtKind::Select: compileSelect(s); break;
        case StmtKind::For: compileFor(s); break;
        case StmtKind::ForEach: compileForEach(s); break;
        case StmtKind::Do:
        case StmtKind::While: compileDo(s); break;
        case StmtKind::Exit: compileExit(s); break;
        case StmtKind::With: compileWith(s); break;
        case StmtKind::OnError:
            beginStmt(s.line, s.col);
            put(OpCode::OnError, s.resumeNext ? 1 : 0);
            endHeader();
            break;
        }
    }

    // All arrays of one ReDim form a single statement. If one of them fails under On Error Resume
    // Next, the ones behind it are skipped, because endHeader covers the whole list.
    void compileReDim(const Stmt& s)
    {
        beginStmt(s.line, s.col);
        for (const auto& r : s.redims) {
            const Binding b = resolve(r.name);
            std::int32_t var = kNoOperand;
            if (b.kind == Binding::Var && !b.readOnly) {
                var = b.operand;
            } else if (b.kind == Binding::None) {
                raise(err::VariableUndefined, r.name);
                continue;
            } else {
                raise(err::IllegalAssignment, r.name);
                continue;
            }
            const int m = st->tempTop;
            std::vector<std::int32_t> ops = compileOperandList(r.bounds);
            st->tempTop = m;
            const int si = operandListSite(ops);
            site(si).preserve = s.preserve;
            site(si).name = r.name;
            site(si).errorName = r.name;
            put(OpCode::ReDim, var, kNoOperand, si);
        }
        endHeader();
    }

    void compileIf(const Stmt& s)
    {
        std::vector<int> toEnd;
        for (const auto& br : s.branches) {
            beginStmt(br.line, br.col);
            const int jf = condJump(*br.cond, false);
            // The resume point is the instruction after the jump, the first of the branch. Under
            // On Error Resume Next a condition that fails therefore runs its branch instead of
            // skipping it.
            endHeader();
            compileBlock(br.body);
            // The last branch without an Else runs straight into the end, so it needs no jump.
            if (&br != &s.branches.back() || s.hasElse)
                toEnd.push_back(put(OpCode::Jmp));
            patchJump(jf, pc());
        }
        if (s.hasElse)
            compileBlock(s.elseBody);
        for (int j : toEnd)
            patchJump(j, pc());
    }

    void compileSelect(const Stmt& s)
    {
        beginStmt(s.line, s.col);
        const int headerStart = pc();
        // The value is evaluated once into a register of its own that stays reserved, since the
        // values of all the cases are compared with it.
        const std::int32_t v = allocTemp();
        expr(*s.value, v, false);
        endHeader();
        const int headerEnd = pc();
        std::vector<int> toEnd;
        std::vector<std::vector<int>> toBody(s.cases.size());
        std::vector<std::pair<int, int>> caseTests(s.cases.size()); // code of each Case's values
        int elseIndex = -1;
        for (size_t i = 0; i < s.cases.size(); ++i) {
            const CaseClause& c = s.cases[i];
            // A clause without values is Case Else. It has no test; whatever its place in the
            // text, it is reached only by the jump behind all the other tests.
            if (c.values.empty()) {
                elseIndex = int(i);
                continue;
            }
            beginStmt(c.line, c.col);
            caseTests[i].first = pc();
            for (const auto& val : c.values) {
                const int m = st->tempTop;
                const std::int32_t r = expr(*val, kNoOperand, false);
                st->tempTop = m;
                std::uint16_t flags = std::uint16_t((std::uint16_t(ops::Cmp::Eq) << kFlagCmpShift) | kFlagJumpIfTrue);
                if (isHardTyped(*s.value))
                    flags |= kFlagLiteralLeft;
                if (isHardTyped(*val))
                    flags |= kFlagLiteralRight;
                // All tests come first and the bodies after them. Case 1, 2 gives two jumps to the
                // same body, so a clause matches when one of its values does, and the tests behind
                // it are not evaluated.
                toBody[i].push_back(put(OpCode::JmpCmp, -1, v, r, flags));
            }
            endHeader();
            caseTests[i].second = pc();
        }
        const int toElse = put(OpCode::Jmp);
        for (size_t i = 0; i < s.cases.size(); ++i) {
            if (int(i) == elseIndex)
                continue;
            for (int j : toBody[i])
                patchJump(j, pc());
            // Under On Error Resume Next an error in a Case value runs that case.
            setResume(caseTests[i].first, caseTests[i].second, pc());
            compileBlock(s.cases[i].body);
            toEnd.push_back(put(OpCode::Jmp));
        }
        patchJump(toElse, pc());
        if (elseIndex >= 0)
            compileBlock(s.cases[size_t(elseIndex)].body);
        for (int j : toEnd)
            patchJump(j, pc());
        // A Select whose value fails is skipped under On Error Resume Next.
        setResume(headerStart, headerEnd, pc());
        st->tempTop = operandIndex(v);
    }

    void compileFor(const Stmt& s)
    {
        beginStmt(s.line, s.col);
        const std::int32_t counter = counterOperand(s.counter, s.line, s.col);
        // Start, limit and step side by side; the counter is assigned only when all
        // three are good. An Empty step tells Next that the head failed (For loop not
        // initialized).
        const std::int32_t start = allocTemp();
        const std::int32_t limit = allocTemp();
        const std::int32_t step = allocTemp();
        // Clears a step that an earlier round of an outer loop may have left here, so a failing
        // head is not taken for a good one.
        put(OpCode::Clear, step);
        {
            const int m = st->tempTop;
            expr(*s.value, start, true);
            expr(*s.limit, limit, true);
            if (s.step)
                expr(*s.step, step, true);
            else
                put(OpCode::Move, step, constOperand(Variant::integer(1)));
            st->tempTop = m;
        }
        // Saved now, because the statements of the body set stmtStart anew and the head's range is
        // still needed below the loop.
        const int headerStart = st->stmtStart;
        // The three registers are addressed by their first one: with start, limit and step in 5, 6
        // and 7, ForPrep gets 5 and ForNext gets 6. The exit is filled in when the code behind the
        // loop is known. The temporaries of the body lie above them.
        const int prep = put(OpCode::ForPrep, counter, start, -1);
        endHeader();
        const int bodyStart = pc();
        st->loops.push_back({true, {}});
        compileBlock(s.body);
        beginStmt(s.endLine, s.endCol);
        const int nextPc = put(OpCode::ForNext, counter, limit, bodyStart);
        endHeader();
        const int exit = pc();
        // Under On Error Resume Next an error in the loop's head continues with the
        // body, the counter unchanged, whose Next then raises 92; an error in the step
        // leaves the loop.
        setResume(headerStart, bodyStart, bodyStart);
        setResume(nextPc, nextPc + 1, exit);
        st->fn->code[size_t(prep)].c = exit;
        for (int j : st->loops.back().exits)
            patchJump(j, exit);
        st->loops.pop_back();
        st->tempTop = operandIndex(start);
    }

    void compileForEach(const Stmt& s)
    {
        beginStmt(s.line, s.col);
        const int headerStart = pc();
        const std::int32_t counter = counterOperand(s.counter, s.line, s.col);
        const std::int32_t iter = allocTemp();
        put(OpCode::Clear, iter); // a head that fails leaves no iterator
        {
            const int m = st->tempTop;
            const std::int32_t coll = expr(*s.value, kNoOperand, false);
            st->tempTop = m;
            put(OpCode::ForEachPrep, iter, coll);
        }
        endHeader();
        const int top = pc();
        beginStmt(s.line, s.col);
        const int next = put(OpCode::ForEachNext, iter, counter, -1);
        endHeader();
        // Entered as a For loop, so that Exit For finds it.
        st->loops.push_back({true, {}});
        compileBlock(s.body);
        beginStmt(s.endLine, s.endCol);
        put(OpCode::Jmp, top);
        endHeader();
        const int exit = pc();
        st->fn->code[size_t(next)].c = exit;
        // Under On Error Resume Next an error in the head continues with the body, the
        // variable unchanged; Next then raises 451 and leaves the loop.
        setResume(headerStart, next, next + 1);
        setResume(next, next + 1, exit);
        for (int j : st->loops.back().exits)
            patchJump(j, exit);
        st->loops.pop_back();
        // The end of the collection and Exit For both arrive here, so the enumerator is let go as
        // soon as the loop is over.
        put(OpCode::Clear, iter);
        st->tempTop = operandIndex(iter);
    }

    void compileDo(const Stmt& s)
    {
        const bool pre = s.kind == StmtKind::While || s.loopCond == LoopCond::PreWhile || s.loopCond == LoopCond::PreUntil;
        if (pre) {
            // The condition is tested at the bottom: one jump per round instead of two.
            const int toCond = put(OpCode::Jmp);
            const int bodyStart = pc();
            st->loops.push_back({false, {}});
            compileBlock(s.body);
            patchJump(toCond, pc());
            beginStmt(s.line, s.col);
            const int condStart = pc();
            const bool isUntil = s.loopCond == LoopCond::PreUntil;
            // While goes back on true, Until on false. Both use the same test with the direction
            // turned, so the script's condition is not negated.
            const int j = condJump(*s.cond, !isUntil);
            patchJump(j, bodyStart);
            endHeader();
            const int exit = pc();
            for (int e : st->loops.back().exits)
                patchJump(e, exit);
            st->loops.pop_back();
            // Under On Error Resume Next a failing condition enters the body, as the
            // statement that follows it; a host's stop still ends such a loop.
            setResume(condStart, exit, bodyStart);
            return;
        }
        const int top = pc();
        st->loops.push_back({false, {}});
        compileBlock(s.body);
        beginStmt(s.endLine, s.endCol);
        const int condStart = pc();
        if (s.loopCond == LoopCond::PostWhile || s.loopCond == LoopCond::PostUntil) {
            const int j = condJump(*s.cond, s.loopCond == LoopCond::PostWhile);
            patchJump(j, top);
        } else {
            put(OpCode::Jmp, top);
        }
        endHeader();
        const int exit = pc();
        for (int e : st->loops.back().exits)
            patchJump(e, exit);
        st->loops.pop_back();
        // Here a failing condition leaves the loop, unlike one tested before the body. The call
        // must come after endHeader, which writes the same entries.
        setResume(condStart, exit, exit);
    }

    void compileExit(const Stmt& s)
    {
        beginStmt(s.line, s.col);
        switch (s.exitKind) {
        case ExitKind::Do:
        case ExitKind::For: {
            const bool wantFor = s.exitKind == ExitKind::For;
            // Searches from the innermost loop outward for the wanted kind. Exit Do within a For
            // inside a Do thus leaves both, as the jump goes to the end of the Do. If there is no
            // such loop the text is rejected.
            for (auto it = st->loops.rbegin(); it != st->loops.rend(); ++it) {
                if (it->isFor == wantFor) {
                    it->exits.push_back(put(OpCode::Jmp));
                    endHeader();
                    return;
                }
            }
            fail(err::InvalidExit, s.line, s.col);
        }
        // Exit Sub, Exit Function and Exit Property simply return; the result stands in register 0
        // already.
        default: put(OpCode::Ret); break;
        }
        endHeader();
    }

    void compileWith(const Stmt& s)
    {
        beginStmt(s.line, s.col);
        const std::int32_t w = allocTemp();
        // With needs an object (424); after a failure the body sees Empty.
        put(OpCode::Clear, w);
        {
            const int m = st->tempTop;
            const std::int32_t v = expr(*s.value, kNoOperand, false);
            st->tempTop = m;
            put(OpCode::Set, w, v, kNoOperand, isTemp(v) ? kFlagMoveSource : 0);
        }
        endHeader();
        // The register stays reserved for the whole body, because the temporaries of its
        // statements are allocated above it. The object is thus evaluated once, and assigning
        // another one to the variable it came from does not change the With.
        st->withStack.push_back(w);
        compileBlock(s.body);
        st->withStack.pop_back();
        beginStmt(s.endLine, s.endCol);
        put(OpCode::Clear, w);
        endHeader();
        st->tempTop = operandIndex(w);
    }

    // ---- functions ----
    int addLocal(const QString& name)
    {
        // Takes the next register for a name. The folded name is also kept by register, since a
        // text executed later inside this procedure looks for the caller's variables there.
        const int r = st->nlocals++;
        st->locals.insert(fold(name), r);
        if (int(st->fn->localNames.size()) <= r)
            st->fn->localNames.resize(size_t(r) + 1);
        st->fn->localNames[size_t(r)] = fold(name);
        return r;
    }

    // The Dims go first, wherever they stand in the body, and only then the names that are merely
    // assigned. Those become locals only if nothing else has the name: total = 1 writes the global
    // total if the module has one, and makes a local otherwise.
    void declareProcLocals(const Proc& proc)
    {
        for (const auto& s : proc.body)
            declareLocalDims(*s);
        QStringList assigned;
        collectAssigned(proc.body, explicitNames, assigned);
        for (const QString& name : assigned) {
            if (resolve(name).kind == Binding::None)
                addLocal(name);
        }
    }

    void declareLocalDims(const Stmt& s)
    {
        if (s.kind == StmtKind::Dim) {
            for (const auto& d : s.dims) {
                const QString f = fold(d.name);
                // Parameters, and in a function its own name, are among the locals at this point,
                // so a Dim of one of them is an error as well.
                if (st->locals.contains(f) || st->consts.contains(f))
                    fail(err::NameRedefined, d.line, d.col);
                const int r = addLocal(d.name);
                if (d.isArray)
                    localArrays.push_back({makeOperand(KReg, r), d.upper});
            }
        } else if (s.kind == StmtKind::Const) {
            for (const auto& c : s.consts) {
                const QString f = fold(c.name);
                if (st->locals.contains(f) || st->consts.contains(f))
                    fail(err::NameRedefined, c.line, c.col);
                st->consts.insert(f, constValue(*c.value, c.line, c.col));
            }
        }
        for (const auto& b : s.branches)
            for (const auto& x : b.body)
                declareLocalDims(*x);
        for (const auto& c : s.cases)
            for (const auto& x : c.body)
                declareLocalDims(*x);
        for (const auto& x : s.body)
            declareLocalDims(*x);
        for (const auto& x : s.elseBody)
            declareLocalDims(*x);
    }

    // Creates a fixed array before the first statement runs. Elements can therefore be used in
    // lines above the Dim. Dim a() has no bounds and yields a site with no operands.
    void emitArrayPrologue(std::int32_t var, const std::vector<std::int32_t>& upper)
    {
        std::vector<std::int32_t> ops;
        for (std::int32_t u : upper)
            ops.push_back(constOperand(Variant::longValue(u)));
        const int si = operandListSite(ops);
        put(OpCode::DimArray, var, kNoOperand, si);
    }

    // An early call that its shortcut may leave out by itself: a statement or a jump,
    // constant arguments, a member with words of its own.
    bool mayLeaveOut(const Instr& in) const
    {
        // A call whose value is stored somewhere cannot be left out, since its result would be
        // lacking. A jump can, because the value of a call left out counts as False.
        if (!((in.op == OpCode::CallEarly && (in.flags & kFlagDiscard)) || in.op == OpCode::JmpEarly))
            return false;
        const EarlyCall& e = unit->earlyCalls[size_t(in.c)];
        return !e.variableArgs && e.member.shared != &kEarlyAlwaysShared;
    }

    // Where an early call leads when it is left out (its value False).
    static int afterLeftOut(const Instr& in, int at)
    {
        // For a False value a jump on false goes to its target, while a jump on true and a
        // statement go on with the next instruction.
        return in.op == OpCode::JmpEarly && !(in.flags & kFlagJumpIfTrue) ? in.a : at + 1;
    }

    // Early calls that follow each other when the first is left out (the polls and
    // the stop hooks of generated scripts) become pairs that check both at once. The
    // second stays where it is: jumps to it and the first's own run still reach it.
    void fuseEarlyPairs(Function& fn)
    {
        // Pairs are formed from a copy, so that each is built from the calls as they were even if
        // its second has already been replaced. For calls at 4, 5 and 6, the pair at 4 covers 4
        // and 5 and leads to 6, and the one at 5 covers 5 and 6. Each pair takes the place of one
        // instruction, so positions, lines and resume points stay right.
        const std::vector<Instr> code = fn.code;
        const int n = int(code.size());
        for (int at = 0; at < n; ++at) {
            const Instr& first = code[size_t(at)];
            if (!mayLeaveOut(first))
                continue;
            const int second = afterLeftOut(first, at);
            // Leaves out a jump that leads to itself and anything without a valid second call.
            // Jump targets must be final here, as they decide what the second call is.
            if (second == at || second < 0 || second >= n || !mayLeaveOut(code[size_t(second)]))
                continue;
            const Instr& next = code[size_t(second)];
            const EarlyMember& m1 = unit->earlyCalls[size_t(first.c)].member;
            const EarlyMember& m2 = unit->earlyCalls[size_t(next.c)].member;
            // The first's store must not change what the second reads.
            if (static_cast<const void*>(m1.firstArgOut) == m2.local ||
                static_cast<const void*>(m1.firstArgOut) == m2.shared)
                continue;
            EarlyPair pair;
            const Instr* ins[2] = {&first, &next};
            for (int i = 0; i < 2; ++i) {
                const EarlyCall& e = unit->earlyCalls[size_t(ins[i]->c)];
                EarlyPair::Call& call = pair.calls[i];
                call.shared = e.member.shared;
                call.local = e.member.local;
                call.firstArgOut = e.member.firstArgOut;
                call.object = e.object;
                call.mask = e.member.mask;
                call.firstArg = e.args[0];
                call.objectOperand = ins[i]->b;
            }
            pair.sameObject = first.b == next.b && pair.calls[0].object == pair.calls[1].object;
            pair.second = second;
            pair.first = first;
            unit->earlyPairs.push_back(pair);
            fn.code[size_t(at)] = Instr{OpCode::EarlyPair, 0, afterLeftOut(next, second), kNoOperand,
                                        int(unit->earlyPairs.size()) - 1};
        }
    }

    void finishFunction()
    {
        // Gives each function an end, and also an instruction at the position to which loops and
        // branches at the end of the body jump.
        put(OpCode::Ret);
        // A jump to a return returns at once.
        for (Instr& in : st->fn->code)
            if (in.op == OpCode::Jmp && st->fn->code[size_t(in.a)].op == OpCode::Ret)
                in = Instr{OpCode::Ret, 0, kNoOperand, kNoOperand, kNoOperand};
        fuseEarlyPairs(*st->fn);
        // The frame holds the most registers used at one time. The names are brought to the same
        // length, which leaves them empty for the temporaries.
        st->fn->nregs = std::max(st->maxRegs, st->nlocals);
        st->fn->localNames.resize(size_t(st->fn->nregs));
    }

    // Lays out the registers and compiles the body. A method with two parameters has the result in
    // 0, the parameters in 1 and 2, Me in 3 and its own variables from 4; without a class the
    // variables start at 3. Everything named is declared before tempTop is set, because
    // temporaries begin where the names end.
    void compileProcedure(const Proc& proc, ClassInfo* cls, Function* fn, const QHash<QString, Variant>* clsConsts)
    {
        FnState state;
        state.fn = fn;
        state.cls = cls;
        state.classConsts = clsConsts;
        st = &state;
        fn->cls = cls;
        fn->isPublic = proc.isPublic;
        fn->line = proc.line;
        fn->nparams = int(proc.params.size());
        // Register 0 holds the result; the parameters follow.
        addLocal(proc.kind == ProcKind::Function || proc.kind == ProcKind::PropertyGet ? proc.name : QString());
        if (proc.kind == ProcKind::Function || proc.kind == ProcKind::PropertyGet)
            state.ownName = fold(proc.name);
        else
            state.locals.remove(QString());
        for (const auto& p : proc.params) {
            addLocal(p.name);
            fn->byVal.push_back(p.byVal);
        }
        if (cls) {
            fn->meReg = state.nlocals++;
            fn->localNames.resize(size_t(state.nlocals));
        }
        // The list is shared by all functions of the text and would otherwise bring in the arrays
        // of the procedure compiled before.
        localArrays.clear();
        declareProcLocals(proc);
        state.tempTop = state.nlocals;
        state.maxRegs = state.nlocals;
        state.line = proc.line;
        state.col = proc.col;
        for (const auto& a : localArrays)
            emitArrayPrologue(a.first, a.second);
        compileBlock(proc.body);
        state.line = proc.endLine;
        finishFunction();
        st = nullptr;
    }

    // Fills the ClassInfo made by declareClasses in two rounds: first all fields and methods get
    // their ids, then the bodies are compiled. A method can thus use one that stands below it, and
    // the members no longer move while bindings point at them.
    void compileClass(const ClassDef& def)
    {
        auto info = newClasses.value(fold(def.name));
        QHash<QString, Variant>& consts = info->consts;
        for (const auto& c : def.consts) {
            const QString f = fold(c.name);
            if (consts.contains(f))
                fail(err::NameRedefined, c.line, c.col);
            consts.insert(f, constValue(*c.value, c.line, c.col));
        }
        auto addMember = [&](const QString& name) -> ClassInfo::Member& {
            const QString f = fold(name);
            auto it = info->memberIds.constFind(f);
            if (it != info->memberIds.constEnd())
                return info->members[size_t(*it - 1)];
            info->members.emplace_back();
            info->members.back().name = name;
            info->memberIds.insert(f, int(info->members.size()));
            return info->members.back();
        };
        for (size_t i = 0; i < def.fields.size(); ++i) {
            const DimItem& d = def.fields[i];
            if (info->memberIds.contains(fold(d.name)))
                fail(err::NameRedefined, d.line, d.col);
            ClassInfo::Member& m = addMember(d.name);
            m.field = int(info->fieldNames.size());
            m.isPublic = def.fieldPublic[i];
            info->fieldNames.push_back(d.name);
            info->fieldIsArray.push_back(d.isArray);
            info->fieldArrays.push_back(d.upper);
        }
        std::vector<std::pair<const Proc*, Function*>> methods;
        for (const auto& p : def.procs) {
            const QString f = fold(p->name);
            if (f == QLatin1String("class_initialize") || f == QLatin1String("class_terminate")) {
                if (!p->params.empty())
                    fail(err::InitTerminateArgs, p->line, p->col);
                if (p->kind != ProcKind::Sub)
                    fail(err::NameRedefined, p->line, p->col);
            }
            auto existing = info->memberIds.constFind(f);
            ClassInfo::Member* m = nullptr;
            if (existing != info->memberIds.constEnd()) {
                m = &info->members[size_t(*existing - 1)];
                // Several procedures may share a name only as the Get, Let and Set of one
                // property, each at most once. A field or a Sub or Function of that name clashes
                // with whatever follows.
                const bool clash = m->field >= 0 || m->method || p->kind == ProcKind::Sub || p->kind == ProcKind::Function
                                   || (p->kind == ProcKind::PropertyGet && m->get)
                                   || (p->kind == ProcKind::PropertyLet && m->let)
                                   || (p->kind == ProcKind::PropertySet && m->set);
                if (clash)
                    fail(err::NameRedefined, p->line, p->col);
            } else {
                m = &addMember(p->name);
            }
            Function* fn = newFunction(p->name, kindOf(p->kind));
            switch (p->kind) {
            case ProcKind::Sub:
            case ProcKind::Function: m->method = fn; break;
            case ProcKind::PropertyGet: m->get = fn; break;
            case ProcKind::PropertyLet: m->let = fn; break;
            case ProcKind::PropertySet: m->set = fn; break;
            }
            m->isPublic = p->isPublic;
            if (p->isDefault) {
                const int id = info->memberIds.value(f);
                // The Get and Let of one property have the same id, so marking both as default is
                // accepted; a second name is not.
                if (info->defaultMember >= 0 && info->defaultMember != id)
                    fail(err::MultipleDefaults, p->line, p->col);
                info->defaultMember = id;
            }
            if (f == QLatin1String("class_initialize"))
                info->initialize = fn;
            if (f == QLatin1String("class_terminate"))
                info->terminate = fn;
            methods.push_back({p.get(), fn});
        }
        for (auto& [proc, fn] : methods)
            compileProcedure(*proc, info.get(), fn, &consts);
    }

    // Compiles the statements outside procedures, or the expression of an Eval. A text run inside
    // a procedure gets registers of its own that are bound to the caller's, so that it reads and
    // writes the caller's variables and works with the same Me and class.
    void compileMain()
    {
        FnState state;
        Function* fn = newFunction(QStringLiteral("<main>"), mode == CompileMode::Global ? Function::Module : Function::Dynamic);
        unit->main = fn;
        state.fn = fn;
        st = &state;
        state.isModule = moduleScope();
        state.line = 1;
        if (mode != CompileMode::Global && frame && frame->fn) {
            const Function* outer = frame->fn;
            state.cls = outer->cls;
            fn->cls = outer->cls;
            if (state.cls)
                state.classConsts = &state.cls->consts;
            // Register 0 holds an Eval's result.
            addLocal(QString());
            state.locals.remove(QString());
            QSet<QString> names;
            collectNames(prog.stmts, names);
            collectExprNames(prog.expression.get(), names);
            for (size_t r = 0; r < outer->localNames.size(); ++r) {
                const QString& n = outer->localNames[r];
                // Binds only the names that the text mentions, which keeps the frame small when
                // the caller has many locals. Registers without a name are the caller's
                // temporaries and are passed over.
                if (n.isEmpty() || !names.contains(n) || state.locals.contains(n))
                    continue;
                const int own = addLocal(n);
                fn->outerBindings.push_back({own, int(r)});
            }
            if (outer->meReg >= 0) {
                fn->meReg = state.nlocals++;
                fn->localNames.resize(size_t(state.nlocals));
                // Me has no name to bind by, so -1 in place of the caller's register marks this
                // pair.
                fn->outerBindings.push_back({fn->meReg, -1});
            }
            if (!state.isModule) {
                localArrays.clear();
                for (const auto& s : prog.stmts)
                    declareLocalDims(*s);
                QStringList assigned;
                collectAssigned(prog.stmts, explicitNames, assigned);
                for (const QString& name : assigned)
                    if (resolve(name).kind == Binding::None)
                        addLocal(name);
            }
        } else {
            addLocal(QString());
            state.locals.remove(QString());
        }
        state.tempTop = state.nlocals;
        state.maxRegs = state.nlocals;
        if (state.isModule) {
            for (const auto& a : moduleArrays)
                emitArrayPrologue(makeOperand(KGlobal, newGlobals.value(a.first)), a.second);
        } else {
            for (const auto& a : localArrays)
                emitArrayPrologue(a.first, a.second);
        }
        if (mode == CompileMode::Expression) {
            beginStmt(prog.expression->line, prog.expression->col);
            const int m = st->tempTop;
            // The result goes to register 0, as with a function. It is not reduced to a default
            // value, so an Eval can yield an object.
            expr(*prog.expression, makeOperand(KReg, 0), false);
            st->tempTop = m;
            endHeader();
        } else {
            compileBlock(prog.stmts);
        }
        finishFunction();
        st = nullptr;
    }

    // Makes the results of the compilation visible to other code. The globals must be declared in
    // the order of newGlobalNames, as the instructions already contain the indexes that follow
    // from it. A procedure is replaced by writing to its slot, which calls compiled earlier use as
    // well.
    void commit()
    {
        for (const QString& name : newGlobalNames)
            vm.declareGlobal(name);
        for (auto it = newConsts.constBegin(); it != newConsts.constEnd(); ++it)
            vm.globalConsts.insert(it.key(), it.value());
        for (auto it = newProcs.constBegin(); it != newProcs.constEnd(); ++it)
            it->slot->fn = it->fn;
        for (auto it = newClasses.constBegin(); it != newClasses.constEnd(); ++it)
            vm.defineClass(it.value());
    }

    Interpreter& vm;
    Program& prog;
    CompileMode mode;
    Frame* frame;
    std::unique_ptr<Unit> unit;
    QMultiHash<size_t, std::int32_t> constIndex; // unit->consts by constHash
    FnState* st = nullptr;
    bool explicitNames = false;
    std::int32_t globalObjectConst = kNoOperand; // Me outside classes

    // Names that the interpreter does not have yet, in the order of their indexes. newGlobals also
    // holds the older globals that this text declares again.
    QStringList newGlobalNames;
    QHash<QString, int> newGlobals;
    QSet<QString> dimmedInUnit;
    QHash<QString, Variant> newConsts;
    QHash<QString, NewProc> newProcs;
    // Runs parallel to prog.procs and, unlike newProcs, has an entry for each definition,
    // including those replaced within the text.
    std::vector<Function*> procFunctions; // per procedure of the program
    QHash<QString, std::shared_ptr<ClassInfo>> newClasses;
    std::vector<std::pair<QString, std::vector<std::int32_t>>> moduleArrays;
    std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> localArrays;
};

} // namespace

// Throws SyntaxException if the text is rejected; nothing has been committed then, and the partly
// built unit goes with the Compiler. The frame is that of the code calling Execute or Eval and may
// be null.
std::unique_ptr<Unit> compileProgram(Interpreter& vm, Program& program, CompileMode mode, Frame* frame)
{
    return Compiler(vm, program, mode, frame).run();
}

} // namespace vbs
