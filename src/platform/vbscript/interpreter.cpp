/*
 * Runs compiled VBScript code and holds what it runs on: globals, procedures, classes, host
 * functions and the register stack. callFunction takes registers, binds arguments and enters run,
 * which steps through the instructions; calls of script procedures switch frames inside that loop,
 * while calls made by native code, such as Class_Initialize, nest another run. Instructions reach
 * their operands through the four base pointers of the running frame. Globals, registers and
 * frames are allocated once and do not move, because references and frames keep raw pointers into
 * them. Errors travel as ScriptError to the nearest frame with On Error Resume Next.
 */
#include "platform/vbscript/interpreter.h"

#include "platform/vbscript/builtins.h"
#include "platform/vbscript/dictionary.h"
#include "platform/vbscript/operators.h"
#include "platform/vbscript/regexp.h"
#include "platform/vbscript/stackguard.h"

#include <QScopeGuard>

#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>

namespace vbs {

namespace {

// The table of globals is allocated at this size (262144 slots) and does not grow, so that the
// pointers frames and ByRef references hold into it stay valid. declareGlobal reports OutOfMemory
// once it is full.
constexpr int kMaxGlobals = 1 << 18;
constexpr size_t kMaxCallDepth = 20000; // frames of calls made inside the loop
// The registers of all active calls share these 1048576 slots. Each call takes its function's
// nregs slots from m_stackTop and fails with OutOfStackSpace when they would pass the end.
constexpr int kStackSlots = 1 << 20;

// The top three bits of an operand choose the base (0 registers, 1 constants, 2 globals, 3 fields
// of Me) and the low 29 bits are a distance in bytes, not an index. 0x40000020, for example, is
// the Variant 32 bytes into the globals. The slot is returned as it is; callers add deref() to
// follow a reference.
inline Variant& operandRef(Variant* const* bases, std::int32_t x)
{
    return *reinterpret_cast<Variant*>(reinterpret_cast<char*>(bases[std::uint32_t(x) >> 29]) + (x & 0x1FFFFFFF));
}

// One lasting Missing value, so that OperandValues can point to it for a left-out operand instead
// of making a temporary.
const Variant& missingValue()
{
    static const Variant v = Variant::missing();
    return v;
}

// The values of a list of operands (a left-out one is Missing), up to 16 without
// allocating.
class OperandValues {
public:
    // Collects pointers, not copies: the operands must stay unchanged and in place while the list
    // is used. References are followed, so a ByRef parameter used as an index gives the value of
    // the caller's variable.
    OperandValues(Variant* const* bases, const std::int32_t* operands, int count)
    {
        if (count > kInline) {
            m_heap.resize(size_t(count));
            m_ptrs = m_heap.data();
        }
        for (int i = 0; i < count; ++i)
            m_ptrs[i] = operands[i] == kNoOperand ? &missingValue() : &operandRef(bases, operands[i]).deref();
    }
    // The same list made from argument pointers. No test for kNoOperand is needed, as a left-out
    // argument already arrives as a Missing value.
    OperandValues(Variant* const* args, int count)
    {
        if (count > kInline) {
            m_heap.resize(size_t(count));
            m_ptrs = m_heap.data();
        }
        for (int i = 0; i < count; ++i)
            m_ptrs[i] = &args[i]->deref();
    }
    // m_ptrs may point at the list's own m_inline, so a copied list would read the storage of the
    // one it was copied from.
    OperandValues(const OperandValues&) = delete;
    OperandValues& operator=(const OperandValues&) = delete;
    const Variant** data() { return m_ptrs; }

private:
    static constexpr int kInline = 16;
    const Variant* m_inline[kInline];
    std::vector<const Variant*> m_heap;
    const Variant** m_ptrs = m_inline;
};

// An array element passed by reference: the array is made unshared, locked against
// resizing and kept alive until the call returns. Values that are no arrays (an
// object's default member) are passed through the fallback temporary.
Variant* lockElement(Variant* const* bases, const Unit& unit, const ArgRef& r, std::vector<ArrayRep*>& locked)
{
    // Follows a reference first, so that an array received ByRef is unshared in the caller's
    // variable and not in the parameter.
    Variant& var = operandRef(bases, r.operand).deref();
    OperandValues indexes(bases, unit.operands.data() + r.first, r.count);
    const Variant** ip = indexes.data();
    if (var.isArray()) {
        ArrayRep* a = var.arrayValue();
        // A shared array is copied so that writes of the callee stay in this variable. A locked
        // one is left alone, as an earlier argument already points into it: for f(a(1), a(2)) the
        // first element raises ref to 2 and locks to 1, and a copy for the second would split the
        // two arguments over different arrays.
        if (a->ref > 1 && a->locks == 0) {
            var = Variant::fromArray(new ArrayRep(*a));
            a = var.arrayValue();
        }
        // The offset is worked out before the lock is taken, so a bad subscript leaves no lock
        // behind. The added reference keeps the elements in memory even if the variable is given
        // another value during the call.
        const qsizetype off = a->offset(ip, r.count);
        ++a->locks;
        a->addRef();
        locked.push_back(a);
        return &a->data[size_t(off)];
    }
    Variant& t = operandRef(bases, r.temp);
    // What is neither an array nor an object cannot be indexed; a variable holding Nothing gets an
    // error of its own.
    if (!var.isObject())
        throwError(err::TypeMismatch);
    Object* o = var.objectValue();
    if (!o)
        throwError(err::ObjectVariableNotSet);
    // The indexes go to the default member as copies, so a member that writes to its arguments
    // does not change the script's variables. The pointers are taken after the last push_back,
    // when the vector no longer moves.
    std::vector<Variant> copies;
    copies.reserve(size_t(r.count));
    std::vector<Variant*> ptrs;
    for (int k = 0; k < r.count; ++k)
        copies.push_back(*ip[k]);
    for (auto& c : copies)
        ptrs.push_back(&c);
    // The member may run code that empties the variable holding the object, so a reference is held
    // until it returns.
    ObjRef<Object> keep(o);
    Variant result;
    o->invoke(Object::kDefaultMember, InvokeKind::Get, Args(ptrs.data(), int(ptrs.size())), result);
    // The callee gets the temporary: what it assigns to a ByRef parameter ends there and is not
    // written back to the object.
    t = std::move(result);
    return &t;
}

// Arguments of a call as pointers to the caller's variables, elements and temporaries.
class ArgList {
public:
    // Builds one pointer per argument in the caller's frame. Values and left-out arguments use the
    // caller's temporaries, variables are followed to their final storage, and elements are locked
    // until the list is destroyed. The list must therefore outlive the native call that uses it.
    ArgList(Variant* const* bases, const Unit& unit, const Site& s)
    {
        const int n = s.argc;
        m_count = n;
        if (n > kInline) {
            m_heap.resize(size_t(n));
            m_ptrs = m_heap.data();
        }
        for (int i = 0; i < n; ++i) {
            const ArgRef& r = unit.args[size_t(s.firstArg + i)];
            switch (r.kind) {
            case ArgRef::Value: m_ptrs[i] = &operandRef(bases, r.operand); break;
            case ArgRef::Var: m_ptrs[i] = &operandRef(bases, r.operand).deref(); break;
            case ArgRef::Missing: {
                // The Missing marker is written to a temporary set aside for this argument, so the
                // callee has a slot of its own to write to.
                Variant& t = operandRef(bases, r.operand);
                t = Variant::missing();
                m_ptrs[i] = &t;
                break;
            }
            case ArgRef::Elem: m_ptrs[i] = lockElement(bases, unit, r, m_locked); break;
            }
        }
    }

    // Undoes lockElement for each element passed. The lock count goes down before the reference is
    // given up, since release may free the array.
    ~ArgList()
    {
        for (ArrayRep* a : m_locked) {
            --a->locks;
            a->release();
        }
    }

    // A copy would give the locks and references back twice.
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;

    Variant* const* ptrs() const { return m_ptrs; }
    int count() const { return m_count; }
    Args args() const { return Args(m_ptrs, m_count); }

private:
    static constexpr int kInline = 8;
    Variant* m_inline[kInline];
    Variant** m_ptrs = m_inline;
    std::vector<Variant*> m_heap;
    std::vector<ArrayRep*> m_locked;
    int m_count = 0;
};

class ArrayEnumerator : public Enumerator {
public:
    // Shares the array: a resize or a write during the loop makes the variable its own
    // copy and the loop goes on over the elements it started with.
    explicit ArrayEnumerator(const Variant& array)
    {
        // The added reference is the one m_array holds. It raises ref above 1, which is what makes
        // opLetIndex copy the array before a write to it.
        array.arrayValue()->addRef();
        m_array = Variant::fromArray(array.arrayValue());
    }
    bool next(Variant& out) override
    {
        const auto& data = m_array.arrayValue()->data;
        // Elements are taken from the flat storage, so an array of several dimensions is walked in
        // storage order, and one without elements ends at once.
        if (m_index >= data.size())
            return false;
        out = data[m_index++];
        return true;
    }

private:
    Variant m_array;
    size_t m_index = 0;
};

// The value of base(args): an array element or the default member of an object.
Variant indexValue(const Variant& base0, Variant* const* args, int argc, const QString& name)
{
    // Works on the final variable behind a reference. An array gives the element, an object its
    // default member, and any other value is accepted only with empty parentheses.
    const Variant& base = base0.deref();
    if (base.isArray()) {
        ArrayRep* a = base.arrayValue();
        OperandValues indexes(args, argc);
        try {
            return a->data[size_t(a->offset(indexes.data(), argc))];
        } catch (ScriptError& e) {
            // The array does not know what the script calls it, so the name is added here; an
            // error that already has a name keeps it.
            if (e.name().isEmpty())
                e.setName(name);
            throw;
        }
    }
    if (base.isObject()) {
        Object* o = base.objectValue();
        if (!o)
            throw ScriptError(err::ObjectVariableNotSet, name);
        // Holds the object during the call, which may drop the last reference the script had to
        // it.
        ObjRef<Object> keep(o);
        Variant result;
        o->invoke(Object::kDefaultMember, InvokeKind::Get, Args(args, argc), result);
        return result;
    }
    if (argc == 0)
        return base;
    throw ScriptError(err::TypeMismatch, name);
}

// Defined for the tags isIntTag accepts. The result is widened to 64 bits so that a sum,
// difference or product of two operands cannot overflow before storeInt picks its type.
[[gnu::always_inline]] inline std::int64_t intOf(const Variant& v)
{
    return v.wholeValue();
}

[[gnu::always_inline]] inline bool isIntTag(Variant::Tag t)
{
    return t == Variant::TInt || t == Variant::TLong;
}

// Stores a whole result in the smallest subtype the rules allow. With two Integers 32767 + 1
// becomes the Long 32768, and with Longs 2147483647 + 1 becomes the Double 2147483648. wasInteger
// is true when both operands were Integers; without it even a small result stays a Long.
[[gnu::always_inline]] inline void storeInt(Variant& out, std::int64_t r, bool wasInteger)
{
    if (wasInteger && r >= -32768 && r <= 32767)
        out.setInteger(std::int16_t(r));
    else if (r >= -2147483648LL && r <= 2147483647LL)
        out.setLong(std::int32_t(r));
    else
        out.setDouble(double(r));
}

// The comparison of a For loop: is the counter still within the limit?
bool forInRange(const Variant& counter, const Variant& limit, const Variant& step)
{
    // Whole numbers are compared directly. A step of zero counts as upwards, so For i = 1 To 3
    // Step 0 stays in range until the body changes the counter or leaves the loop.
    if (isIntTag(counter.tag()) && isIntTag(limit.tag()) && isIntTag(step.tag())) {
        const std::int64_t c = intOf(counter), l = intOf(limit);
        return intOf(step) >= 0 ? c <= l : c >= l;
    }
    // compareOrder gives 2 when a side is Null, which has no place in the order and must not be
    // read as "greater" by the test below.
    const int cmp = ops::compareOrder(counter, limit, 0);
    if (cmp == 2)
        throwError(err::InvalidUseOfNull);
    const int s = ops::compareOrder(step, Variant::integer(0), 0);
    return s >= 0 ? cmp <= 0 : cmp >= 0;
}

// For loop bounds must be numbers; texts count as Doubles.
void numericForValue(Variant& v)
{
    // Changes the value in place. Null is an error, a text such as "5" becomes the Double 5, Empty
    // becomes the Integer 0, and anything else must already be a number.
    if (v.isNull())
        throwError(err::InvalidUseOfNull);
    if (v.isString())
        v = Variant(v.toDouble());
    else if (v.isEmpty())
        v = Variant::integer(0);
    else if (!v.isNumeric())
        throwError(err::TypeMismatch);
}

// The numbers of a For loop's head (start, limit, step), the counter set to the start,
// and whether the body runs at all. When they do not fit, the counter keeps its value
// and the step is left Empty so that Next reports the loop as not initialized.
[[gnu::noinline]] bool forPrepare(Variant& counter, Variant* startLimitStep)
{
    Variant& start = startLimitStep[0];
    Variant& limit = startLimitStep[1];
    Variant& step = startLimitStep[2];
    bool inRange = false;
    // Everything that can fail happens before the counter is touched. The cleared step is the mark
    // that the ForNext instruction tests for.
    try {
        numericForValue(limit);
        numericForValue(step);
        numericForValue(start);
        // Nobody sees the limit: a whole one is kept as a Long for Next's quick path.
        if (limit.tag() == Variant::TInt)
            limit = Variant::longValue(limit.wholeValue());
        inRange = forInRange(start, limit, step);
    } catch (...) {
        step.clear();
        throw;
    }
    // The counter is set even when the body is skipped: For i = 5 To 1 leaves i at 5 and returns
    // false. Limit and step stay in their slots, where ForNext reads them each time round.
    counter = std::move(start);
    return inRange;
}

} // namespace

// ---- the interpreter ----

Interpreter::Interpreter()
{
    // Zeroed memory must be a valid Empty Variant, because no constructor runs for globals and
    // registers. In the same way std::free runs no destructor, so values have to be cleared before
    // the memory goes.
    m_globals = static_cast<Variant*>(std::calloc(size_t(kMaxGlobals), sizeof(Variant)));
    m_stack = static_cast<Variant*>(std::calloc(size_t(kStackSlots), sizeof(Variant)));
    if (!m_globals || !m_stack)
        throw std::bad_alloc();
    m_globalCapacity = kMaxGlobals;
    m_stackTop = m_stack;
    m_stackEnd = m_stack + kStackSlots;
    // Frames never move: the loop keeps pointers to them.
    m_frames.reserve(kMaxCallDepth);
    // With room for kMaxCallDepth frames reserved, emplace_back does not reallocate. m_frameNext
    // is the next frame to hand out and m_framesBuilt the end of those already constructed; both
    // start at the beginning.
    m_frameNext = m_framesBuilt = m_frames.data();
    setupGlobals();
}

Interpreter::~Interpreter()
{
    // Must come before the memory is freed: emptying the globals can run Class_Terminate code,
    // which needs the globals and the register stack.
    teardown();
    std::free(m_globals);
    std::free(m_stack);
}

void Interpreter::setupGlobals()
{
    // The registry comes first, since the Dictionary factory hands it to the objects it makes.
    // That factory reads m_registry when called, so after a reset it uses the new one.
    m_registry = std::make_shared<ObjectRegistry>();
    m_err = makeObject<ErrObject>();
    // Err is an ordinary global marked read-only, which makes opStoreName refuse an assignment to
    // it by name.
    m_errGlobal = declareGlobal(QStringLiteral("Err"), true);
    m_globals[m_errGlobal] = Variant(static_cast<Object*>(m_err.get()));
    m_globalScope = makeObject<GlobalObject>(this);
    registerProgId(QStringLiteral("Scripting.Dictionary"),
                   [this] { return makeDictionary(m_registry); }, true);
    registerProgId(QStringLiteral("VBScript.RegExp"), [] { return makeRegExp(); }, true);
}

// Takes the engine down in an order that lets script code still finish: globals first, then the
// remaining tracked objects, then classes, procedures and code units. Registered ProgIDs and host
// functions go too, while the memory for globals and registers stays for setupGlobals to use
// again.
void Interpreter::teardown()
{
    // Objects the script still holds go first, with their Class_Terminate, which
    // may store new values in globals: repeat until they stay empty.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        for (int i = 0; i < m_globalCount; ++i) {
            if (!m_globals[i].isEmpty()) {
                any = true;
                m_globals[i].clear();
            }
        }
        if (!any)
            break;
    }
    if (m_registry)
        m_registry->closing = true;
    for (int i = 0; i < m_globalCount; ++i)
        m_globals[i].clear();
    if (m_registry) {
        // Objects that refer to each other are not freed by emptying the globals. All of them are
        // held first, so that clearing the references of one cannot destroy another while its
        // pointer is still needed; they go when keep is cleared.
        std::vector<ObjRef<Object>> keep;
        keep.reserve(m_registry->live.size());
        for (Collectable* c : m_registry->live)
            keep.emplace_back(c);
        for (auto& k : keep)
            static_cast<Collectable*>(k.get())->clearReferences();
        keep.clear();
    }
    // An object still held by the host can keep its class description beyond the engine. With vm
    // at null, opMember no longer takes such a class for its own.
    for (auto it = m_classes.begin(); it != m_classes.end(); ++it)
        (*it)->vm = nullptr;
    // The host may hold the global scope object as well, so it is told to let go of the engine
    // before this reference is dropped.
    if (m_globalScope)
        m_globalScope->detach();
    m_globalScope = ObjRef<GlobalObject>();
    // Reaches classes through their methods as well, such as one whose entry in m_classes was
    // replaced by a later class of the same name.
    for (auto& u : m_units)
        for (auto& fn : u->functions)
            if (fn->cls)
                fn->cls->vm = nullptr;
    m_classes.clear();
    m_procs.clear();
    m_procSlots.clear();
    m_units.clear();
    m_globalNames.clear();
    m_globalCount = 0;
    globalConsts.clear();
    memberObjects.clear();
    m_hostFunctions.clear();
    m_hostFunctionIds.clear();
    m_progIds.clear();
    m_err = ObjRef<ErrObject>();
    m_registry.reset();
}

// Returns to a fresh engine. Host functions and ProgIDs registered by the host have to be
// registered again; the poll function, the clock and safeSubset are not touched.
void Interpreter::reset()
{
    teardown();
    clearInterrupt();
    lastErrorLocation = {};
    setupGlobals();
}

QDateTime Interpreter::now() const
{
    return clock ? clock() : QDateTime::currentDateTime();
}

// Names are looked up in lower case, as VBScript ignores case. Declaring a known name returns its
// index and keeps its value; it can make the global read-only but does not lift that mark. Indexes
// are handed out in order and stay fixed until teardown, which lets call sites cache them.
int Interpreter::declareGlobal(const QString& name, bool readOnly)
{
    const QString f = name.toLower();
    auto it = m_globalNames.find(f);
    if (it != m_globalNames.end()) {
        if (readOnly)
            it->readOnly = true;
        return it->index;
    }
    if (m_globalCount >= m_globalCapacity)
        throwError(err::OutOfMemory);
    GlobalInfo g;
    g.index = m_globalCount++;
    g.readOnly = readOnly;
    m_globalNames.insert(f, g);
    return g.index;
}

const Interpreter::GlobalInfo* Interpreter::findGlobal(QStringView name) const
{
    // The pointer leads into the hash table and can be invalid after the next declareGlobal, so
    // callers take what they need at once.
    auto it = m_globalNames.constFind(name.toString().toLower());
    return it == m_globalNames.constEnd() ? nullptr : &*it;
}

// A slot can exist before its procedure does, so that code calling it can be bound early. The
// CallProc instruction reads slot->fn at the time of the call and reports TypeMismatch while it is
// null. Call sites keep the slot's address, so the slots must not move when more are added.
FunctionSlot* Interpreter::procedureSlot(const QString& name, bool create)
{
    const QString f = name.toLower();
    auto it = m_procs.constFind(f);
    if (it != m_procs.constEnd())
        return *it;
    if (!create)
        return nullptr;
    m_procSlots.push_back({name, nullptr});
    FunctionSlot* slot = &m_procSlots.back();
    m_procs.insert(f, slot);
    return slot;
}

// Null stands for both an unknown name and a slot whose procedure is not defined yet.
const Function* Interpreter::findProcedure(QStringView name) const
{
    auto it = m_procs.constFind(name.toString().toLower());
    return it == m_procs.constEnd() ? nullptr : (*it)->fn;
}

std::shared_ptr<ClassInfo> Interpreter::findClass(QStringView name) const
{
    return m_classes.value(name.toString().toLower());
}

void Interpreter::defineClass(std::shared_ptr<ClassInfo> cls)
{
    // A class of the same name, in any case of letters, is replaced for later lookups. Sites
    // already bound through their cls pointer do not come through this table.
    m_classes.insert(cls->name.toLower(), std::move(cls));
}

// The first member object whose global holds a real object wins; one that is still Empty or
// Nothing is passed over. The pointer is borrowed, so the caller must not release it.
Object* Interpreter::globalObject()
{
    for (const auto& mo : memberObjects) {
        const Variant& v = m_globals[mo.global];
        if (v.isObject() && v.objectValue())
            return v.objectValue();
    }
    return m_globalScope.get();
}

// Registering a name again swaps the function but keeps its id, so that code compiled with the id
// calls the new one.
int Interpreter::addHostFunction(const QString& name, HostFunction fn)
{
    const QString f = name.toLower();
    auto it = m_hostFunctionIds.constFind(f);
    if (it != m_hostFunctionIds.constEnd()) {
        m_hostFunctions[size_t(*it)].fn = std::move(fn);
        return *it;
    }
    m_hostFunctions.push_back({name, std::move(fn)});
    const int id = int(m_hostFunctions.size()) - 1;
    m_hostFunctionIds.insert(f, id);
    return id;
}

int Interpreter::findHostFunction(QStringView name) const
{
    return m_hostFunctionIds.value(name.toString().toLower(), -1);
}

void Interpreter::registerProgId(const QString& progId, ObjectFactory factory, bool safe)
{
    m_progIds.insert(progId.toLower(), {std::move(factory), safe});
}

// Unknown ProgIDs, factories that return nothing and objects barred by safeSubset give the same
// error. The registration's own mark is tested before the factory runs, and the object's answer
// afterwards, since it needs the object.
ObjRef<Object> Interpreter::createObject(const QString& progId)
{
    auto it = m_progIds.constFind(progId.trimmed().toLower());
    if (it == m_progIds.constEnd() || (safeSubset && !it->safe))
        throw ScriptError(err::CannotCreateObject, progId);
    ObjRef<Object> o = it->factory();
    if (!o)
        throw ScriptError(err::CannotCreateObject, progId);
    if (safeSubset && !o->safeForScripting())
        throw ScriptError(err::CannotCreateObject, progId);
    return o;
}

Variant Interpreter::errObjectValue()
{
    return Variant(static_cast<Object*>(m_err.get()));
}

// The unit lives in its own allocation, so the returned pointer stays valid when m_units grows.
Unit* Interpreter::addUnit(std::unique_ptr<Unit> unit)
{
    m_units.push_back(std::move(unit));
    return m_units.back().get();
}

// Destroys the unit's code and constants, so no frame may still be running them. A pointer that is
// not in the list is ignored.
void Interpreter::releaseUnit(Unit* unit)
{
    for (auto it = m_units.begin(); it != m_units.end(); ++it) {
        if (it->get() == unit) {
            m_units.erase(it);
            return;
        }
    }
}

// Meant for use from another thread while a script runs. The details are stored before the flag is
// raised, so whoever sees the flag finds them in place. fetch_or leaves a pending poll request as
// it is.
void Interpreter::requestInterrupt(std::int32_t number, const QString& description, const QString& source)
{
    {
        std::lock_guard<std::mutex> lock(m_interruptMutex);
        m_interruptInfo = {number, description, source};
    }
    m_attention.fetch_or(kAttentionInterrupt);
}

// Lowers the interrupt bit alone; a poll that was asked for stays pending.
void Interpreter::clearInterrupt()
{
    std::lock_guard<std::mutex> lock(m_interruptMutex);
    m_attention.fetch_and(~std::uint32_t(kAttentionInterrupt));
    m_interruptInfo = {};
}

// The function is not called here but by attend, when the poll bit is up.
void Interpreter::setPoll(PollFn fn, void* context)
{
    m_poll = fn;
    m_pollContext = context;
}

void Interpreter::attend()
{
    // A poll that runs code of the engine does not poll again inside.
    if ((m_attention.load(std::memory_order_relaxed) & kAttentionPoll) && !m_polling) {
        // The bit goes down before the poll runs, so that a request made meanwhile is kept for the
        // next time. When a poll is already active, this block is skipped and the bit stays up.
        m_attention.fetch_and(~std::uint32_t(kAttentionPoll), std::memory_order_relaxed);
        if (m_poll) {
            m_polling = true;
            // Lowers m_polling even when the poll throws; otherwise no later poll would run.
            const auto done = qScopeGuard([this] { m_polling = false; });
            m_poll(m_pollContext);
        }
    }
    // Looked at after the poll, so that an interrupt requested by the poll takes effect now and
    // not at the next check.
    checkInterrupt();
}

Interpreter::InterruptInfo Interpreter::interruptInfo() const
{
    std::lock_guard<std::mutex> lock(m_interruptMutex);
    return m_interruptInfo;
}

void Interpreter::runModule(Unit& unit)
{
    callFunction(*unit.main, nullptr, nullptr, 0, nullptr, m_currentFrame);
}

// The code sees Me and the variables of caller through the bindings made in callFunction. A null
// caller gives neither; the result may be null too, as for a statement.
void Interpreter::runDynamic(Unit& unit, Frame* caller, Variant* result)
{
    callFunction(*unit.main, caller ? caller->me : nullptr, nullptr, 0, result, caller);
}

// Runs one function in a nested run, for callers in native code. Register 0 is the result and the
// parameters follow from register 1. The argument count must match exactly, and the pointers in
// args must stay valid for the whole call, because ByRef parameters refer to what they point at.
void Interpreter::callFunction(const Function& fn, Object* me, Variant* const* args, int argc, Variant* result,
                               Frame* caller)
{
    if (argc != fn.nparams)
        throw ScriptError(err::WrongArgumentCount, fn.name);
    checkPoint();
    // Calls that nest runs (New, Eval, objects' members) use the native stack.
    if (nativeStackLow())
        throwError(err::OutOfStackSpace);
    // Stack space is claimed once it is known to fit, so these early errors leave nothing to undo.
    Variant* regs = m_stackTop;
    if (regs + fn.nregs > m_stackEnd)
        throwError(err::OutOfStackSpace);
    m_stackTop = regs + fn.nregs;

    Frame f;
    f.fn = &fn;
    f.me = me;
    f.caller = caller;
    f.bases[0] = regs;
    f.bases[1] = const_cast<Variant*>(fn.unit->consts.data());
    f.bases[2] = m_globals;
    // Operands with base 3 are the fields of Me and have a meaning in code of a class alone. The
    // cast relies on the caller passing an instance of a script class whenever fn belongs to one.
    f.bases[3] = me && fn.cls ? static_cast<ScriptObject*>(me)->fields.data() : nullptr;

    Frame* const previous = m_currentFrame;
    // Runs on a normal return and on an exception alike, so the stack, the current frame and the
    // depth are restored either way.
    struct Cleanup {
        Interpreter& vm;
        Variant* regs;
        int n;
        Frame* previous;
        ~Cleanup()
        {
            // Registers must be Empty for the next call that takes them. They are cleared before
            // m_stackTop goes down, because dropping an object can run its Class_Terminate, which
            // then takes its registers above these.
            for (int i = 0; i < n; ++i)
                regs[i].clear();
            vm.m_stackTop = regs;
            vm.m_currentFrame = previous;
            --vm.m_depth;
        }
    } cleanup{*this, regs, fn.nregs, previous};
    ++m_depth;
    m_currentFrame = &f;

    for (int i = 0; i < argc; ++i) {
        // A variable that is itself a ByRef parameter is followed to its final storage, so
        // references do not form chains.
        Variant& target = args[i]->deref();
        if (fn.byVal[size_t(i)])
            regs[i + 1] = target;
        else
            regs[i + 1] = Variant::reference(&target);
    }
    if (fn.kind == Function::Dynamic) {
        // Execute and Eval see the caller's variables by reference, and its Me.
        for (const auto& [own, outer] : fn.outerBindings) {
            // A negative outer register stands for Me. The others are registers of the caller, and
            // without a caller they are left Empty.
            if (outer < 0)
                regs[own] = Variant(me);
            else if (caller)
                regs[own] = Variant::reference(&caller->bases[0][outer].deref());
        }
    } else if (fn.meReg >= 0 && me) {
        regs[fn.meReg] = Variant(me);
    }
    run(f);
    // The result has to leave register 0 before cleanup empties it.
    if (result)
        *result = std::move(regs[0]);
}

// ---- the instruction loop ----

[[gnu::always_inline]] inline Frame& Interpreter::pushFrame()
{
    // Frames are used again instead of rebuilt: after calls nested three deep have returned, the
    // next three build nothing. A new one is constructed when m_frameNext reaches the end of those
    // built, up to kMaxCallDepth.
    Frame* f = m_frameNext;
    if (f == m_framesBuilt) {
        if (m_frames.size() >= kMaxCallDepth)
            throwError(err::OutOfStackSpace);
        m_frames.emplace_back();
        ++m_framesBuilt;
    }
    ++m_frameNext;
    // A reused frame still holds the flags of its last call. An old resumeNext would make this
    // call swallow errors; the other fields are filled in by enterFrame.
    f->resumeNext = false;
    f->hasLocks = false;
    return *f;
}

// Empties the registers of a call made inside the loop and drops the frame.
[[gnu::always_inline]] inline void Interpreter::popFrame(Frame& frame)
{
    // Clearing a register may run Class_Terminate, and such code takes registers and frames of its
    // own. m_stackTop and m_frameNext therefore go down after the registers are empty.
    Variant* regs = frame.bases[0];
    Variant* const end = regs + frame.fn->nregs;
    for (Variant* r = regs; r != end; ++r)
        r->clear();
    m_stackTop = regs;
    // m_locked is shared by all in-loop calls. Entries above lockedBase belong to this call and
    // are unlocked last in, first out; those below belong to calls still running.
    if (frame.hasLocks) {
        while (m_locked.size() > frame.lockedBase) {
            ArrayRep* a = m_locked.back();
            m_locked.pop_back();
            --a->locks;
            a->release();
        }
    }
    --m_frameNext;
}

[[gnu::always_inline]] inline Frame& Interpreter::enterFrame(const Function& target, Object* me, Frame* caller,
                                                             Variant* const* bases, const Unit& unit, const Site& s,
                                                             int returnPc, std::int32_t resultDst, std::uint16_t flags)
{
    // Everything up to pushFrame can fail without anything to undo. On success the arguments are
    // in the callee's registers and the caller of this method has to switch the loop to the
    // returned frame, which is not done here.
    if (s.argc != target.nparams)
        throw ScriptError(err::WrongArgumentCount, target.name);
    // Checked at each call, so that endless recursion without a loop can be interrupted too.
    checkPoint();
    Variant* regs = m_stackTop;
    if (regs + target.nregs > m_stackEnd)
        throwError(err::OutOfStackSpace);
    Frame& nf = pushFrame();
    nf.fn = &target;
    nf.me = me;
    nf.caller = caller;
    nf.bases[0] = regs;
    nf.bases[1] = const_cast<Variant*>(target.consts);
    nf.bases[2] = m_globals;
    nf.bases[3] = me && target.cls ? static_cast<ScriptObject*>(me)->fields.data() : nullptr;
    // returnPc is the index of the call instruction itself. It serves both a return, which steps
    // past it, and an error, which is looked up at the call.
    nf.returnPc = returnPc;
    nf.resultDst = resultDst;
    nf.callFlags = flags;
    m_stackTop = regs + target.nregs;
    // From here the frame is in use. If an argument fails, popFrame empties the registers filled
    // so far and releases the locks taken so far.
    try {
        const ArgRef* refs = unit.args.data() + s.firstArg;
        const std::uint8_t* byVal = target.byVal.data();
        for (int i = 0; i < s.argc; ++i) {
            const ArgRef& r = refs[i];
            Variant* p;
            switch (r.kind) {
            case ArgRef::Value:
                // A temporary nobody reads after the call: its value moves over,
                // ByRef or not.
                regs[i + 1] = std::move(operandRef(bases, r.operand));
                continue;
            case ArgRef::Var: p = &operandRef(bases, r.operand).deref(); break;
            case ArgRef::Missing:
                regs[i + 1] = Variant::missing();
                continue;
            default:
                // The start of this call's locks is noted at its first element argument, so that
                // calls without any skip the unlocking when they return.
                if (!nf.hasLocks) {
                    nf.hasLocks = true;
                    nf.lockedBase = std::uint32_t(m_locked.size());
                }
                p = lockElement(bases, unit, r, m_locked);
                break;
            }
            // The callee's registers are Empty.
            if (byVal[i])
                regs[i + 1] = *p;
            else
                regs[i + 1].initReference(p);
        }
        if (target.meReg >= 0 && me)
            regs[target.meReg] = Variant(me); // keeps the object alive during the call
    } catch (...) {
        popFrame(nf);
        throw;
    }
    return nf;
}

namespace {

[[gnu::always_inline]] inline bool isFastNumber(Variant::Tag t)
{
    return t == Variant::TInt || t == Variant::TLong || t == Variant::TDouble;
}

// Anything that is neither Integer nor Long is read as a Double, so isFastNumber must have been
// tested before.
[[gnu::always_inline]] inline double fastNumber(const Variant& v)
{
    switch (v.tag()) {
    case Variant::TInt: return v.integerValue();
    case Variant::TLong: return v.longValue();
    default: return v.doubleValue();
    }
}

// -1, 0, 1 for numbers and texts without conversion; 3 when the general rules apply.
[[gnu::always_inline]] inline int fastCompare(const Variant& x, const Variant& y)
{
    // Two whole numbers are compared as integers, and a mix with a Double as Doubles, which hold
    // each Long exactly. The answer 3 is kept apart from the 2 that compareOrder uses for Null.
    const Variant::Tag tx = x.tag(), ty = y.tag();
    if (isIntTag(tx) && isIntTag(ty)) {
        const std::int64_t a = intOf(x), b = intOf(y);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    if (isFastNumber(tx) && isFastNumber(ty)) {
        const double a = fastNumber(x), b = fastNumber(y);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    if (tx == Variant::TString && ty == Variant::TString)
        return ops::compareStrings(x.stringView(), y.stringView(), false);
    return 3;
}

using BinaryFn = Variant (*)(const Variant&, const Variant&);
using UnaryFn = Variant (*)(const Variant&);

// Temporaries that held call results are emptied once used, so that objects go
// when the script lets them go.
inline void clearUsed(const Instr& in, Variant* const* bases)
{
    if (in.flags & kFlagClearB)
        operandRef(bases, in.b).clear();
    if (in.flags & kFlagClearC)
        operandRef(bases, in.c).clear();
}

[[gnu::noinline]] void slowBinary(const Instr& in, Variant* const* bases, BinaryFn fn)
{
    // The result is held apart until the operands have been read and released: the target may be
    // one of them, as in x = x + 1, and when fn throws, the target keeps its old value.
    Variant r = fn(operandRef(bases, in.b).deref(), operandRef(bases, in.c).deref());
    clearUsed(in, bases);
    operandRef(bases, in.a).deref() = std::move(r);
}

[[gnu::noinline]] void slowUnary(const Instr& in, Variant* const* bases, UnaryFn fn)
{
    Variant r = fn(operandRef(bases, in.b).deref());
    clearUsed(in, bases);
    operandRef(bases, in.a).deref() = std::move(r);
}

[[gnu::noinline]] int slowCompare(const Instr& in, Variant* const* bases)
{
    // For comparisons the two low flag bits carry the compare mode. The answer is -1, 0 or 1, or 2
    // when a side is Null. It is taken before the temporaries are emptied.
    const int cmp = ops::compareOrder(operandRef(bases, in.b).deref(), operandRef(bases, in.c).deref(), in.flags & 3);
    clearUsed(in, bases);
    return cmp;
}

[[gnu::noinline]] void slowAppend(Variant& target, const Variant& v)
{
    // v may be the target itself, as in s = s & s, so the joined text is complete before the
    // target is replaced.
    Variant r = ops::concat(target, v);
    target = std::move(r);
}

[[gnu::noinline]] void slowAppendStep(Variant& counter, const Variant& step)
{
    Variant r = ops::add(counter, step);
    counter = std::move(r);
}

bool nextElement(Variant& iterator, Variant& target)
{
    // The element is fetched into a local first, so at the end of the collection the target is
    // untouched and the caller decides what it becomes.
    Variant v;
    if (!iterator.iteratorValue()->next(v))
        return false;
    target = std::move(v);
    return true;
}

inline void setNull(Variant& v)
{
    v = Variant::null();
}

// Callers must have sorted out the Null answer 2 before; here it would count as greater and make
// Gt, Ge and Ne true.
[[gnu::always_inline]] inline bool cmpResult(ops::Cmp op, int cmp)
{
    switch (op) {
    case ops::Cmp::Eq: return cmp == 0;
    case ops::Cmp::Ne: return cmp != 0;
    case ops::Cmp::Lt: return cmp < 0;
    case ops::Cmp::Le: return cmp <= 0;
    case ops::Cmp::Gt: return cmp > 0;
    case ops::Cmp::Ge: return cmp >= 0;
    }
    return false;
}

} // namespace

// ---- instructions run outside the loop's body ----
// The bulky and rarer instructions live in functions of their own, so that the
// loop keeps its state in registers.

#define OPND(x) operandRef(bases, (x))
// RD and WR follow a reference, so reading or writing a ByRef parameter reaches the caller's
// variable. OPND names the slot itself and is used for temporaries, loop state and clearing, where
// the variable behind a reference must not be touched.
#define RD(x) (OPND(x).deref())
#define WR(x) (OPND(x).deref())

namespace {

// A call's result where the instruction wants it (a Let takes an object's default value).
void storeCallResult(const Instr& in, Variant* const* bases, Variant& result)
{
    // A discarded result is dropped before letValue, so that a call used as a statement does not
    // ask a returned object for its default value.
    if (in.flags & kFlagDiscard)
        return;
    if (in.flags & kFlagLetResult)
        letValue(result);
    WR(in.a) = std::move(result);
}

// The arguments of an early-bound call with variables among them, converted as the
// late-bound call converts them.
[[gnu::noinline]] void earlyArguments(const EarlyCall& e, const Unit& unit, Variant* const* bases,
                                      std::int32_t* out)
{
    // A bit in variableArgs marks an argument to be read now; the others were converted
    // beforehand. With two arguments and variableArgs 2 (binary 10), out[0] comes from e.args[0]
    // and out[1] from its operand. integerArgs picks the conversion in the same way, so the
    // declared type's range applies.
    const Site& s = unit.sites[size_t(e.site)];
    for (int i = 0; i < e.member.argc; ++i) {
        if (!((e.variableArgs >> i) & 1u)) {
            out[i] = e.args[i];
            continue;
        }
        const Variant& v = RD(unit.operands[size_t(s.firstOperand + i)]);
        out[i] = (e.member.integerArgs >> i) & 1u ? std::int32_t(v.toInteger()) : v.toLong();
    }
}

} // namespace

void Interpreter::opCallBuiltin(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit)
{
    const Site& s = unit.sites[size_t(in.c)];
    OperandValues args(bases, unit.operands.data() + s.firstOperand, s.operandCount);
    const Variant** ap = args.data();
    BuiltinContext ctx{*this, cur};
    Variant result;
    try {
        result = builtinInfo(s.builtin).fn(ctx, ap, s.operandCount);
    } catch (ScriptError& e) {
        // The call's name is added when the error has none. An error already located was raised in
        // script code that ran inside the call, and its name is left as it was there.
        if (e.name().isEmpty() && !e.located)
            e.setName(s.errorName);
        throw;
    }
    storeCallResult(in, bases, result);
    // Native code may have run for long or have asked for a stop itself, so the flag is looked at
    // as soon as it is back.
    checkInterrupt();
}

void Interpreter::opCallHost(const Instr& in, Variant* const* bases, Unit& unit)
{
    const Site& s = unit.sites[size_t(in.c)];
    Variant result;
    {
        // The argument list ends with this block, which releases the element locks before the
        // result is stored.
        ArgList args(bases, unit, s);
        result = hostFunction(s.hostFunction)(args.args());
    }
    storeCallResult(in, bases, result);
    checkInterrupt();
}

void Interpreter::opCallValue(const Instr& in, Variant* const* bases, Unit& unit)
{
    const Site& s = unit.sites[size_t(in.c)];
    const Variant& v = RD(in.b);
    // Calling a value means calling the default member of the object in it. The instruction has no
    // place for a result, so whatever comes back is dropped.
    if (!v.isObject() || !v.objectValue())
        throw ScriptError(err::TypeMismatch, s.errorName);
    ObjRef<Object> obj(v.objectValue());
    Variant result;
    {
        ArgList args(bases, unit, s);
        obj->invoke(Object::kDefaultMember, InvokeKind::Method, args.args(), result);
    }
    checkInterrupt();
}

void Interpreter::opLoadName(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit)
{
    Site& s = unit.sites[size_t(in.c)];
    // The index is cached in the site once the global exists. Until then the name is looked up on
    // each run, since a later statement may declare it.
    if (s.globalIndex < 0) {
        if (const GlobalInfo* g = findGlobal(s.name))
            s.globalIndex = g->index;
    }
    Variant v;
    if (s.globalIndex >= 0) {
        // A global wins over a procedure of the same name, and a procedure named without arguments
        // is called. If neither exists and explicitNames is off, the value is Empty and no global
        // is made for it.
        v = m_globals[s.globalIndex];
    } else if (const Function* proc = findProcedure(s.name)) {
        callFunction(*proc, nullptr, nullptr, 0, &v, cur);
    } else if (s.explicitNames) {
        throw ScriptError(err::VariableUndefined, s.errorName);
    }
    if (in.flags & kFlagLetResult)
        letValue(v);
    WR(in.a) = std::move(v);
}

void Interpreter::opStoreName(const Instr& in, Variant* const* bases, Unit& unit)
{
    Site& s = unit.sites[size_t(in.c)];
    if (s.globalIndex < 0) {
        // The read-only test comes before the index is cached, so running the same statement again
        // is refused again.
        if (const GlobalInfo* g = findGlobal(s.name)) {
            if (g->readOnly)
                throw ScriptError(err::IllegalAssignment, s.errorName);
            s.globalIndex = g->index;
        } else if (s.explicitNames) {
            throw ScriptError(err::VariableUndefined, s.errorName);
        } else {
            // Without explicitNames the first assignment to an unknown name declares it.
            s.globalIndex = declareGlobal(s.name);
        }
    }
    Variant v = RD(in.b);
    // Here flag bit 0 tells Set from Let: Set insists on an object, while Let replaces an object
    // by its default value. The work is done on a copy, so a failure leaves the global unchanged.
    if (in.flags & 1) {
        if (!v.isObject())
            throwError(err::ObjectRequired);
    } else {
        letValue(v);
    }
    m_globals[s.globalIndex] = std::move(v);
}

void Interpreter::opCallName(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit)
{
    Site& s = unit.sites[size_t(in.c)];
    Variant result;
    // What name(args) means is decided at each run, because the global may hold something else by
    // then. An object comes first, then an array when a value is read, then a procedure.
    const GlobalInfo* g = findGlobal(s.name);
    if (g && m_globals[g->index].isObject() && m_globals[g->index].objectValue()) {
        ObjRef<Object> obj(m_globals[g->index].objectValue());
        ArgList args(bases, unit, s);
        obj->invoke(Object::kDefaultMember, s.kind, args.args(), result);
    } else if (g && m_globals[g->index].isArray() && s.kind == InvokeKind::Get) {
        ArgList args(bases, unit, s);
        result = indexValue(m_globals[g->index], args.ptrs(), args.count(), s.errorName);
    } else if (const Function* proc = findProcedure(s.name)) {
        ArgList args(bases, unit, s);
        callFunction(*proc, nullptr, args.ptrs(), args.count(), &result, cur);
    } else {
        // With x = 5 the call x(1) is a type mismatch, as the name exists but cannot be called. An
        // unknown name is reported as undefined when explicitNames is on.
        throw ScriptError(s.explicitNames && !g ? err::VariableUndefined : err::TypeMismatch, s.errorName);
    }
    storeCallResult(in, bases, result);
    checkInterrupt();
}

void Interpreter::opNew(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit)
{
    const Site& s = unit.sites[size_t(in.c)];
    std::shared_ptr<ClassInfo> cls;
    if (s.cls) {
        // A class bound at compile time is used directly; otherwise the name is looked up now, so
        // the class may be defined after this code was compiled. The shared pointer keeps the
        // description in memory.
        cls = s.cls->shared_from_this();
    } else if (s.name.compare(QLatin1String("RegExp"), Qt::CaseInsensitive) == 0) {
        // New RegExp is always the library's object, whatever classes the script has
        // (the compiler binds no class to it).
        WR(in.a) = Variant(static_cast<Object*>(makeRegExp().get()));
        return;
    } else {
        cls = findClass(s.name);
        if (!cls)
            throw ScriptError(err::ClassNotDefined, s.errorName);
    }
    ObjRef<ScriptObject> o(new ScriptObject(cls, m_registry));
    // Class_Initialize runs before the target gets the object. If it fails, the target keeps its
    // old value and the new object is released with o.
    if (cls->initialize)
        callFunction(*cls->initialize, o.get(), nullptr, 0, nullptr, cur);
    WR(in.a) = Variant(static_cast<Object*>(o.get()));
}

void Interpreter::opDimArray(const Instr& in, Variant* const* bases, Unit& unit)
{
    const Site& s = unit.sites[size_t(in.c)];
    std::vector<ArrayRep::Bound> bounds;
    // The script gives upper bounds and ArrayRep takes a lower bound and a count: Dim a(4) makes
    // five elements, 0 to 4.
    for (int i = 0; i < s.operandCount; ++i)
        bounds.push_back({0, RD(unit.operands[size_t(s.firstOperand + i)]).toLong() + 1});
    ArrayRep* a = ArrayRep::create(bounds);
    // An array declared with bounds refuses ReDim later; one declared with empty parentheses stays
    // open to it.
    a->fixed = !bounds.empty();
    WR(in.a) = Variant::fromArray(a);
}

void Interpreter::opReDim(const Instr& in, Variant* const* bases, Unit& unit)
{
    const Site& s = unit.sites[size_t(in.c)];
    Variant& var = WR(in.a);
    // A fixed or locked array refuses before the bounds are looked at.
    if (var.isArray() && (var.arrayValue()->fixed || var.arrayValue()->locks))
        throw ScriptError(err::ArrayFixedOrLocked, s.errorName);
    std::vector<ArrayRep::Bound> bounds;
    for (int i = 0; i < s.operandCount; ++i) {
        const std::int32_t upper = RD(unit.operands[size_t(s.firstOperand + i)]).toLong();
        // An upper bound of -1 is allowed and gives a dimension with no elements.
        if (upper < -1)
            throw ScriptError(err::SubscriptOutOfRange, s.errorName);
        bounds.push_back({0, upper + 1});
    }
    if (var.isArray()) {
        ArrayRep* old = var.arrayValue();
        // Preserve has an effect when the old array has dimensions; with none there is nothing to
        // keep and a new array is made below.
        if (s.preserve && !old->bounds.empty()) {
            if (old->bounds.size() != bounds.size())
                throw ScriptError(err::SubscriptOutOfRange, s.errorName);
            // All dimensions but the last must stay as they are, since elements are kept by
            // copying the front of the flat storage. From (2,3) to (2,5) the storage grows from 12
            // to 18 elements and the first 12 keep their indexes; a change to the first dimension
            // would shift them.
            for (size_t d = 0; d + 1 < bounds.size(); ++d)
                if (old->bounds[d].count != bounds[d].count || old->bounds[d].lower != bounds[d].lower)
                    throw ScriptError(err::SubscriptOutOfRange, s.errorName);
            ArrayRep* a = ArrayRep::create(bounds);
            const size_t n = std::min(a->data.size(), old->data.size());
            // A sole owner gives its elements away. When others share the old array, they still
            // see its values, so these are copied.
            if (old->ref == 1) {
                for (size_t k = 0; k < n; ++k)
                    a->data[k] = std::move(old->data[k]);
            } else {
                for (size_t k = 0; k < n; ++k)
                    a->data[k] = old->data[k];
            }
            var = Variant::fromArray(a);
            return;
        }
    } else if (var.isObject() && var.objectValue()) {
        // ReDim does not overwrite a variable that holds an object. Nothing and plain values are
        // simply replaced by the new array.
        throw ScriptError(err::TypeMismatch, s.errorName);
    }
    var = Variant::fromArray(ArrayRep::create(bounds));
}

void Interpreter::opErase(const Instr& in, Variant* const* bases)
{
    Variant& var = WR(in.a);
    if (!var.isArray())
        throwError(err::TypeMismatch);
    ArrayRep* a = var.arrayValue();
    if (a->locks)
        throwError(err::ArrayFixedOrLocked);
    // A fixed array keeps its shape and starts again with new elements; any other becomes an array
    // without dimensions. A new array is made in both cases, so whoever shares the old one, such
    // as a running For Each, keeps its elements.
    if (a->fixed) {
        ArrayRep* fresh = ArrayRep::create(a->bounds);
        fresh->fixed = true;
        var = Variant::fromArray(fresh);
    } else {
        var = Variant::fromArray(new ArrayRep);
    }
}

void Interpreter::opForEachPrep(const Instr& in, Variant* const* bases)
{
    const Variant& coll = RD(in.b);
    Variant it;
    if (coll.isArray()) {
        it = Variant::iterator(new ArrayEnumerator(coll));
    } else if (coll.isObject() && coll.objectValue()) {
        ObjRef<Object> o(coll.objectValue());
        // The enumerator's ownership passes to the Variant in the loop's slot, which destroys it
        // when cleared.
        it = Variant::iterator(o->enumerate().release());
    } else {
        throwError(err::NotACollection);
    }
    // Written to the slot itself. If the head fails, no iterator is stored, and ForEachNext
    // recognizes that by the tag.
    OPND(in.a) = std::move(it);
}

// The member id of the site's name on the object in ov, cached per dispatch key;
// errors 424 (no object) and 438 (no such member) name the site.
int Interpreter::memberOf(Site& s, const Variant& ov)
{
    if (!ov.isObject() || !ov.objectValue()) {
        // Cuts the member and its dot off the text to name the object: "Foo.Play" with the member
        // "Play" has 8 - 4 - 1 = 3 characters left, "Foo". If nothing is left, the whole text is
        // used.
        const QString objName = s.errorName.left(std::max<qsizetype>(0, s.errorName.size() - s.name.size() - 1));
        throw ScriptError(err::ObjectRequired, objName.isEmpty() ? s.errorName : objName);
    }
    Object* obj = ov.objectValue();
    // Objects with the same key must give a name the same id, because the lookup is skipped when
    // the key matches. A null key turns caching off for the object.
    const void* key = obj->dispatchKey();
    if (key && key == s.cacheKey)
        return s.cacheId;
    const int id = obj->findMember(s.name);
    if (id < 0)
        throw ScriptError(err::NoSuchMember, s.errorName);
    if (key) {
        s.cacheKey = key;
        s.cacheId = id;
    }
    return id;
}

// obj.member(args) as a call, a Let or a Set. A method of a script class gets a
// frame that the loop runs (returned); everything else runs here.
Frame* Interpreter::opMember(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit, int pc)
{
    Site& s = unit.sites[size_t(in.c)];
    const Variant& ov = RD(s.object);
    const int id = memberOf(s, ov);
    // Keeps the object through the call, as its own code may clear the variable it was read from.
    ObjRef<Object> obj(ov.objectValue());
    // Ids of script class members count from 1, hence id - 1 below. The test of vm leaves out
    // classes of another engine or of one torn down; these go through invoke.
    if (in.op == OpCode::CallMember && obj->isScriptClassInstance() && id > 0) {
        auto* so = static_cast<ScriptObject*>(obj.get());
        const ClassInfo& ci = so->classInfo();
        if (ci.vm == this && id <= int(ci.members.size())) {
            const ClassInfo::Member& m = ci.members[size_t(id - 1)];
            const Function* target =
                (in.flags & kFlagDiscard) ? (m.method ? m.method : m.get) : (m.get ? m.get : m.method);
            // A call as a statement prefers the method and a call for a value the property's Get.
            // When the argument count differs, invoke handles the call. Running the method in the
            // loop, not in a nested run, saves native stack in deep recursion.
            if (target && target->nparams == s.argc)
                return &enterFrame(*target, so, cur, bases, unit, s, pc, in.a, in.flags);
        }
    }
    Variant result;
    {
        ArgList args(bases, unit, s);
        if (in.op == OpCode::CallMember) {
            obj->invoke(id, (in.flags & kFlagDiscard) ? InvokeKind::Method : InvokeKind::Get, args.args(), result);
        } else {
            // The value goes last.
            const int n = args.count();
            // Space for sixteen arguments and the assigned value; longer lists use the heap.
            Variant* ptrs[17];
            std::vector<Variant*> heap;
            Variant** pp = ptrs;
            if (n + 1 > 17) {
                heap.resize(size_t(n) + 1);
                pp = heap.data();
            }
            for (int i = 0; i < n; ++i)
                pp[i] = args.ptrs()[i];
            pp[n] = &OPND(s.value);
            obj->invoke(id, in.op == OpCode::LetMember ? InvokeKind::Let : InvokeKind::Set, Args(pp, n + 1), result);
        }
    }
    // Let and Set have no result to store; anything a member returns for them is ignored.
    if (in.op == OpCode::CallMember)
        storeCallResult(in, bases, result);
    checkInterrupt();
    return nullptr;
}

// An early-bound call whose object is not the one it was bound to: the call goes by
// name, as the object's other calls do. The variables among the arguments are passed
// by reference, like those of a late-bound call. Returns the result's truth.
bool Interpreter::opEarlyByName(const Instr& in, Variant* const* bases, Unit& unit)
{
    Site& s = unit.sites[size_t(unit.earlyCalls[size_t(in.c)].site)];
    const Variant& ov = RD(s.object);
    const int id = memberOf(s, ov);
    ObjRef<Object> obj(ov.objectValue());
    Variant copies[EarlyMember::kMaxArgs];
    Variant* ptrs[EarlyMember::kMaxArgs];
    const int n = std::min(s.operandCount, EarlyMember::kMaxArgs);
    for (int i = 0; i < n; ++i) {
        const std::int32_t op = unit.operands[size_t(s.firstOperand + i)];
        // The member could write through the pointer, and a constant is shared by all runs of the
        // unit, so it gets a copy. Variables are passed themselves, so that writes reach them.
        if (operandKind(op) == KConst) {
            copies[i] = RD(op);
            ptrs[i] = &copies[i];
        } else {
            ptrs[i] = &RD(op);
        }
    }
    Variant result;
    obj->invoke(id, (in.flags & kFlagDiscard) ? InvokeKind::Method : InvokeKind::Get, Args(ptrs, n), result);
    // The truth of the result matters to JmpEarly alone, so for CallEarly a result that cannot be
    // read as a Boolean is no error.
    const bool truth = in.op == OpCode::JmpEarly && (result.tag() == Variant::TBool ? result.boolValue() : ops::truth(result));
    if (in.op == OpCode::CallEarly)
        storeCallResult(in, bases, result);
    checkInterrupt();
    return truth;
}

// base(args) in the general case: several indexes, or the default member of an object.
void Interpreter::opIndex(const Instr& in, Variant* const* bases, Unit& unit)
{
    const Site& s = unit.sites[size_t(in.c)];
    const Variant& base = RD(in.b);
    // Indexes are handed over as copies, so a default member cannot change the script's variables
    // through them. Up to sixteen need no allocation.
    Variant copies[16];
    Variant* ptrs[16];
    std::vector<Variant> heapCopies;
    std::vector<Variant*> heapPtrs;
    Variant* cp = copies;
    Variant** pp = ptrs;
    if (s.operandCount > 16) {
        heapCopies.resize(size_t(s.operandCount));
        heapPtrs.resize(size_t(s.operandCount));
        cp = heapCopies.data();
        pp = heapPtrs.data();
    }
    for (int i = 0; i < s.operandCount; ++i) {
        const std::int32_t op = unit.operands[size_t(s.firstOperand + i)];
        cp[i] = op == kNoOperand ? Variant::missing() : RD(op);
        pp[i] = &cp[i];
    }
    Variant v = indexValue(base, pp, s.operandCount, s.errorName);
    if (in.flags & kFlagLetResult)
        letValue(v);
    WR(in.a) = std::move(v);
}

// base(args) = value in the general case: several indexes, a shared array, an object.
void Interpreter::opLetIndex(const Instr& in, Variant* const* bases, Unit& unit)
{
    const Site& s = unit.sites[size_t(in.c)];
    Variant& base = WR(in.b);
    // The value is copied before the target is touched, since it may be an element of the same
    // array.
    Variant value = RD(s.value);
    if (in.op == OpCode::LetIndex) {
        // With an object as the base the value goes on unconverted and the object's default member
        // decides what to do with it. For an array element, Let stores the default value of an
        // object.
        if (!base.isObject())
            letValue(value);
    } else if (!value.isObject()) {
        throwError(err::ObjectRequired);
    }
    if (base.isArray()) {
        ArrayRep* a = base.arrayValue();
        // A shared array is copied before the write so that its other holders do not see it. A
        // locked one is written in place, because a procedure holds pointers to its elements and
        // must see the change.
        if (a->ref > 1 && a->locks == 0) {
            base = Variant::fromArray(new ArrayRep(*a));
            a = base.arrayValue();
        }
        OperandValues indexes(bases, unit.operands.data() + s.firstOperand, s.operandCount);
        qsizetype off = 0;
        try {
            off = a->offset(indexes.data(), s.operandCount);
        } catch (ScriptError& e) {
            e.setName(s.errorName);
            throw;
        }
        a->data[size_t(off)] = std::move(value);
    } else if (base.isObject() && base.objectValue()) {
        ObjRef<Object> obj(base.objectValue());
        // The default member gets the indexes followed by the value, the same order as in
        // opMember.
        std::vector<Variant> copies(size_t(s.operandCount) + 1);
        std::vector<Variant*> ptrs(size_t(s.operandCount) + 1);
        for (int i = 0; i < s.operandCount; ++i) {
            copies[size_t(i)] = RD(unit.operands[size_t(s.firstOperand + i)]);
            ptrs[size_t(i)] = &copies[size_t(i)];
        }
        copies.back() = std::move(value);
        ptrs.back() = &copies.back();
        Variant ignored;
        obj->invoke(Object::kDefaultMember, in.op == OpCode::LetIndex ? InvokeKind::Let : InvokeKind::Set,
                    Args(ptrs.data(), int(ptrs.size())), ignored);
    } else {
        throw ScriptError(err::TypeMismatch, s.errorName);
    }
}

// CallEarly and JmpEarly: the host's function called directly while the object is
// the one bound, or left out while the member's shortcut says it has nothing to do;
// the result's truth.
[[gnu::always_inline]] inline bool Interpreter::callEarly(const Instr& in, Variant* const* bases, Unit& unit)
{
    const EarlyCall& e = unit.earlyCalls[size_t(in.c)];
    const Variant& ov = RD(in.b);
    // The binding holds for one particular object. If the variable has another object, or none,
    // the call is made by name, which also reports the proper error.
    if (ov.tag() != Variant::TObject || ov.objectValue() != e.object) [[unlikely]]
        return opEarlyByName(in, bases, unit);
    std::int32_t values[EarlyMember::kMaxArgs];
    const std::int32_t* argv = e.args;
    if (e.variableArgs) {
        earlyArguments(e, unit, bases, values);
        argv = values;
    }
    const EarlyMember& m = e.member;
    bool r = false;
    // Any bit of the mask raised in either flag word means the member has work to do. Otherwise fn
    // is left out, but its first argument is still stored where the member would put it, so code
    // reading it finds the same value.
    if ((m.shared->load(std::memory_order_relaxed) | *m.local) & m.mask) {
        r = m.fn(m.context, argv);
    } else if (m.firstArgOut) {
        *m.firstArgOut = argv[0];
    }
    checkInterrupt();
    // A member with emptyResult gives Empty, others the Boolean. The returned truth serves
    // JmpEarly and is False when fn was left out.
    if (in.op == OpCode::CallEarly && !(in.flags & kFlagDiscard)) {
        if (e.member.emptyResult)
            WR(in.a).clear();
        else
            WR(in.a).setBool(r);
    }
    return r;
}

// The common case of the stop hooks and polls, before anything else: the member's
// shortcut says it has nothing to do, the arguments are constants and the object is
// the one bound. The first argument goes where the member would store it; the
// result is False.
[[gnu::always_inline]] inline bool Interpreter::earlyCallLeftOut(const Instr& in, Variant* const* bases,
                                                                 const EarlyCall& e)
{
    const EarlyMember& m = e.member;
    // Returning false here means that nothing has been done, and callEarly then goes through the
    // call from the start. Arguments read from variables also go that way, since their conversion
    // can fail.
    if (((m.shared->load(std::memory_order_relaxed) | *m.local) & m.mask) || e.variableArgs) [[unlikely]]
        return false;
    const Variant& ov = RD(in.b);
    if (ov.tag() != Variant::TObject || ov.objectValue() != e.object) [[unlikely]]
        return false;
    if (m.firstArgOut)
        *m.firstArgOut = e.args[0];
    checkInterrupt();
    return true;
}

// Both calls of a pair left out at once: their shortcuts say there is nothing to do,
// the objects are the ones bound, and no interrupt is pending (a pending one ends the
// run at the first call, which the pair then runs as it was). Both first arguments go
// where the members would store them.
[[gnu::always_inline]] inline bool Interpreter::earlyPairLeftOut(const EarlyPair& pair, Variant* const* bases)
{
    const EarlyPair::Call& c1 = pair.calls[0];
    const EarlyPair::Call& c2 = pair.calls[1];
    // All conditions are tested before anything is stored, so a false answer leaves no trace and
    // both calls can still run one after the other.
    const std::uint32_t busy = ((c1.shared->load(std::memory_order_relaxed) | *c1.local) & c1.mask) |
                               ((c2.shared->load(std::memory_order_relaxed) | *c2.local) & c2.mask);
    if (busy || interruptPending()) [[unlikely]]
        return false;
    const Variant& o1 = RD(c1.objectOperand);
    if (o1.tag() != Variant::TObject || o1.objectValue() != c1.object) [[unlikely]]
        return false;
    // When both calls use the same object, the first test already covers the second.
    if (!pair.sameObject) {
        const Variant& o2 = RD(c2.objectOperand);
        if (o2.tag() != Variant::TObject || o2.objectValue() != c2.object) [[unlikely]]
            return false;
    }
    if (c1.firstArgOut)
        *c1.firstArgOut = c1.firstArg;
    if (c2.firstArgOut)
        *c2.firstArgOut = c2.firstArg;
    return true;
}

#undef OPND
#undef RD
#undef WR

// One run carries the entry frame and all script procedures called from it inside the loop. It
// ends when the entry frame returns, leaving the result in that frame's register 0, or when an
// error leaves the entry frame. In-loop frames are popped before it ends either way.
void Interpreter::run(Frame& entry)
{
    // The state of the running frame; calls of script procedures switch it in place.
    Frame* cur = &entry;
    const Function* fn = entry.fn;
    const Instr* code = fn->code.data();
    Unit* unit = fn->unit;
    Variant* const* bases = entry.bases; // the running frame's register, constant, global and field bases
    int pc = 0;
    // Switches to another frame (macros rather than lambdas keep the state in registers).
#define LOAD_FRAME(frame)                                                                                    \
    do {                                                                                                     \
        cur = (frame);                                                                                       \
        m_currentFrame = cur;                                                                                \
        fn = cur->fn;                                                                                        \
        code = fn->code.data();                                                                              \
        unit = fn->unit;                                                                                     \
        bases = cur->bases;                                                                                  \
    } while (0)
    // Leaves the frame of an in-loop call after an error; back at its call.
#define UNWIND_ONE                                                                                           \
    do {                                                                                                     \
        Frame* done_ = cur;                                                                                  \
        const int returnPc_ = done_->returnPc;                                                               \
        Frame* caller_ = done_->caller;                                                                      \
        popFrame(*done_);                                                                                    \
        LOAD_FRAME(caller_);                                                                                 \
        pc = returnPc_;                                                                                      \
    } while (0)

    // Threaded dispatch: each instruction jumps straight to the next one's code.
    static const void* const labels[] = {
#define VBS_LABEL(name) &&L_##name,
        VBS_OPCODES(VBS_LABEL)
#undef VBS_LABEL
    };

#define OPND(x) operandRef(bases, (x))
#define RD(x) (OPND(x).deref())
#define WR(x) (OPND(x).deref())
// The error handlers read pc and cur as they were when the error was thrown.
#define NEXT                                                                                                 \
    do {                                                                                                     \
        goto* labels[size_t(code[pc].op)];                                                                   \
    } while (0)
// A computed goto leaves a block without running destructors, so it is used only
// where no object with a destructor is alive; STEP goes through a plain goto.
#define FAST_STEP                                                                                            \
    do {                                                                                                     \
        ++pc;                                                                                                \
        NEXT;                                                                                                \
    } while (0)
#define STEP goto step_next
// A jump backwards, or to itself, calls checkPoint, so that a loop built from jumps can be
// stopped; forward jumps skip the cost. The check comes before pc changes, so an error it raises
// belongs to the jump's line.
#define JUMP(target)                                                                                         \
    do {                                                                                                     \
        const int t_ = (target);                                                                             \
        if (t_ <= pc)                                                                                        \
            checkPoint();                                                                                \
        pc = t_;                                                                                             \
        NEXT;                                                                                                \
    } while (0)

// Arithmetic on the number subtypes by a jump on both tags at once.
#define TAGS(a, b) (unsigned(Variant::a) * 16 + unsigned(Variant::b))
// Whole operands are computed in 64 bits, so 2147483647 + 1 is found not to fit a Long and becomes
// a Double. Pairs of other types set r to infinity, and a Double result that overflows is not
// finite either: both go to slowFn, which applies the general rules. The pairs stay distinct as
// long as tags are below 16.
#define ARITH(fastOp, slowFn)                                                                                \
    {                                                                                                        \
        const Instr& in = code[pc];                                                                          \
        const Variant& x = RD(in.b);                                                                         \
        const Variant& y = RD(in.c);                                                                         \
        double r;                                                                                            \
        switch (unsigned(x.tag()) * 16 + unsigned(y.tag())) {                                                \
        case TAGS(TLong, TLong): {                                                                           \
            const std::int64_t l = std::int64_t(x.longValue()) fastOp std::int64_t(y.longValue());           \
            if (l == std::int32_t(l))                                                                        \
                WR(in.a).setLong(std::int32_t(l));                                                           \
            else                                                                                             \
                WR(in.a).setDouble(double(l));                                                               \
            FAST_STEP;                                                                                       \
        }                                                                                                    \
        case TAGS(TInt, TInt):                                                                               \
            storeInt(WR(in.a), std::int64_t(x.integerValue()) fastOp std::int64_t(y.integerValue()), true);  \
            FAST_STEP;                                                                                       \
        case TAGS(TInt, TLong):                                                                              \
        case TAGS(TLong, TInt):                                                                              \
            storeInt(WR(in.a), intOf(x) fastOp intOf(y), false);                                             \
            FAST_STEP;                                                                                       \
        case TAGS(TDouble, TDouble): r = x.doubleValue() fastOp y.doubleValue(); break;                      \
        case TAGS(TDouble, TLong): r = x.doubleValue() fastOp double(y.longValue()); break;                  \
        case TAGS(TLong, TDouble): r = double(x.longValue()) fastOp y.doubleValue(); break;                  \
        case TAGS(TDouble, TInt): r = x.doubleValue() fastOp double(y.integerValue()); break;                \
        case TAGS(TInt, TDouble): r = double(x.integerValue()) fastOp y.doubleValue(); break;                \
        default: r = std::numeric_limits<double>::infinity(); break;                                         \
        }                                                                                                    \
        if (std::isfinite(r)) {                                                                              \
            WR(in.a).setDouble(r);                                                                           \
            FAST_STEP;                                                                                       \
        }                                                                                                    \
        slowBinary(in, bases, slowFn);                                                                       \
        FAST_STEP;                                                                                           \
    }

#define BINARY(slowFn)                                                                                       \
    {                                                                                                        \
        slowBinary(code[pc], bases, slowFn);                                                                 \
        FAST_STEP;                                                                                           \
    }

// A comparison with Null gives Null as its value here, whereas JmpCmp takes it as not fulfilled.
#define COMPARE(cmpOp)                                                                                       \
    {                                                                                                        \
        const Instr& in = code[pc];                                                                          \
        const Variant& x = RD(in.b);                                                                         \
        const Variant& y = RD(in.c);                                                                         \
        int cmp = fastCompare(x, y);                                                                         \
        if (cmp == 3)                                                                                        \
            cmp = slowCompare(in, bases);                                                                    \
        if (cmp == 2)                                                                                        \
            setNull(WR(in.a));                                                                               \
        else                                                                                                 \
            WR(in.a).setBool(cmpResult(cmpOp, cmp));                                                         \
        FAST_STEP;                                                                                           \
    }

    // Leaving a catch block ends the try, so after a handled error this loop enters it again and
    // goes on at the pc the handler chose.
    for (;;) {
        try {
            // Also reached after every error that On Error Resume Next continued from:
            // a loop whose condition keeps failing still ends on a stop.
            checkPoint();
            NEXT;
        step_next:
            FAST_STEP;

        L_Nop:
            STEP;
        L_Move: {
            const Instr& in = code[pc];
            if (in.flags & kFlagMoveSource) {
                // The source is a temporary, so its value is taken from the slot itself; the
                // compiler marks this with the flag because nothing reads the slot afterwards.
                Variant v = std::move(OPND(in.b));
                WR(in.a) = std::move(v);
            } else {
                WR(in.a) = RD(in.b);
            }
        }
            FAST_STEP;
        L_Let: {
            const Instr& in = code[pc];
            Variant& src = RD(in.b);
            // This relies on the order of the tags: values below TString are copied as they are.
            // Texts, objects and the rest go through letValue on a local, so a failing default
            // member leaves the target unchanged.
            if (src.tag() < Variant::TString) {
                WR(in.a) = src;
            } else {
                Variant v = (in.flags & kFlagMoveSource) ? std::move(OPND(in.b)) : src;
                letValue(v);
                WR(in.a) = std::move(v);
            }
        }
            FAST_STEP;
        L_Set: {
            const Instr& in = code[pc];
            Variant& src = RD(in.b);
            // Nothing passes this test, as it counts as an object; plain values do not.
            if (!src.isObject())
                throwError(err::ObjectRequired);
            Variant v = (in.flags & kFlagMoveSource) ? std::move(OPND(in.b)) : src;
            WR(in.a) = std::move(v);
        }
            FAST_STEP;
        L_Clear:
            // Empties the slot and not the variable a reference in it points to.
            OPND(code[pc].a).clear();
            FAST_STEP;
        L_ClearRange: {
            const Instr& in = code[pc];
            Variant* first = &OPND(in.a);
            for (int i = 0; i < in.b; ++i)
                first[i].clear();
            FAST_STEP;
        }
        L_Add:
            ARITH(+, ops::add)
        L_Sub:
            ARITH(-, ops::sub)
        L_Mul:
            ARITH(*, ops::mul)
        L_Div:
            BINARY(ops::div)
        L_IntDiv: {
            const Instr& in = code[pc];
            const Variant& x = RD(in.b);
            const Variant& y = RD(in.c);
            if (isIntTag(x.tag()) && isIntTag(y.tag()) && intOf(y) > 0) {
                // 32-bit division: both fit, and a positive divisor cannot overflow.
                const std::int32_t q = std::int32_t(intOf(x)) / std::int32_t(intOf(y));
                storeInt(WR(in.a), q, x.tag() == Variant::TInt && y.tag() == Variant::TInt);
                FAST_STEP;
            }
            slowBinary(in, bases, ops::intDiv);
            FAST_STEP;
        }
        L_Mod: {
            const Instr& in = code[pc];
            const Variant& x = RD(in.b);
            const Variant& y = RD(in.c);
            // The remainder takes the sign of the dividend, so -7 Mod 3 is -1. Other divisors and
            // types follow ops::mod.
            if (isIntTag(x.tag()) && isIntTag(y.tag()) && intOf(y) > 0) {
                // 32-bit division: both fit, and a positive divisor cannot overflow.
                const std::int32_t q = std::int32_t(intOf(x)) % std::int32_t(intOf(y));
                storeInt(WR(in.a), q, x.tag() == Variant::TInt && y.tag() == Variant::TInt);
                FAST_STEP;
            }
            slowBinary(in, bases, ops::mod);
            FAST_STEP;
        }
        L_Pow:
            BINARY(ops::pow)
        L_Concat:
            BINARY(ops::concat)
        L_Eq:
            COMPARE(ops::Cmp::Eq)
        L_Ne:
            COMPARE(ops::Cmp::Ne)
        L_Lt:
            COMPARE(ops::Cmp::Lt)
        L_Le:
            COMPARE(ops::Cmp::Le)
        L_Gt:
            COMPARE(ops::Cmp::Gt)
        L_Ge:
            COMPARE(ops::Cmp::Ge)
        L_Is: {
            const Instr& in = code[pc];
            const bool r = ops::is(RD(in.b), RD(in.c));
            clearUsed(in, bases);
            WR(in.a).setBool(r);
            FAST_STEP;
        }
        L_And: {
            const Instr& in = code[pc];
            const Variant& x = RD(in.b);
            const Variant& y = RD(in.c);
            // Both operands have been evaluated by now, so And does not skip its right side. Other
            // pairs than two Booleans follow the general rules.
            if (x.tag() == Variant::TBool && y.tag() == Variant::TBool) {
                WR(in.a).setBool(x.boolValue() && y.boolValue());
                FAST_STEP;
            }
            slowBinary(in, bases, ops::logicalAnd);
            FAST_STEP;
        }
        L_Or: {
            const Instr& in = code[pc];
            const Variant& x = RD(in.b);
            const Variant& y = RD(in.c);
            if (x.tag() == Variant::TBool && y.tag() == Variant::TBool) {
                WR(in.a).setBool(x.boolValue() || y.boolValue());
                FAST_STEP;
            }
            slowBinary(in, bases, ops::logicalOr);
            FAST_STEP;
        }
        L_Xor:
            BINARY(ops::logicalXor)
        L_Eqv:
            BINARY(ops::logicalEqv)
        L_Imp:
            BINARY(ops::logicalImp)
        L_Neg:
            slowUnary(code[pc], bases, ops::neg);
            FAST_STEP;
        L_Not: {
            const Instr& in = code[pc];
            const Variant& x = RD(in.b);
            if (x.tag() == Variant::TBool) {
                WR(in.a).setBool(!x.boolValue());
                FAST_STEP;
            }
            slowUnary(in, bases, ops::logicalNot);
            FAST_STEP;
        }
        L_AppendTo: {
            const Instr& in = code[pc];
            Variant& target = WR(in.a);
            const Variant& v = RD(in.b);
            // Appending in place keeps building a long text in a loop cheap. A text appended to
            // itself is excluded, since growing the target could free the characters being read; a
            // null representation has none to lose.
            if (target.isString() && v.isString() && (target.stringRep() != v.stringRep() || !v.stringRep())) {
                target.appendString(v.stringView());
                FAST_STEP;
            }
            slowAppend(target, v);
            FAST_STEP;
        }
        L_Jmp:
            JUMP(code[pc].a);
        L_JmpFalse:
        L_JmpTrue: {
            const Instr& in = code[pc];
            const Variant& c = RD(in.b);
            bool t;
            if (c.tag() == Variant::TBool) {
                t = c.boolValue();
            } else {
                // Truth is read before the temporary is emptied. The Boolean path needs no
                // clearing, as a Boolean holds nothing to release.
                t = ops::truth(c);
                clearUsed(in, bases);
            }
            if (t == (in.op == OpCode::JmpTrue))
                JUMP(in.a);
            FAST_STEP;
        }
        L_JmpCmp: {
            const Instr& in = code[pc];
            const Variant& x = RD(in.b);
            const Variant& y = RD(in.c);
            int cmp = fastCompare(x, y);
            if (cmp == 3)
                cmp = slowCompare(in, bases);
            // The comparison sits in three bits of the flags. With Null r is false, so an If x < y
            // on Null jumps to its Else part when the jump is taken on false.
            const bool r = cmp != 2 && cmpResult(ops::Cmp((in.flags >> kFlagCmpShift) & 7), cmp);
            if (r == bool(in.flags & kFlagJumpIfTrue))
                JUMP(in.a);
            FAST_STEP;
        }
        L_Ret:
            // The entry frame belongs to callFunction, which reads its result and clears its
            // registers, so it is not popped here.
            if (cur == &entry)
                return;
            {
                Frame* done = cur;
                // All that is needed from the frame is taken out before popFrame empties its
                // registers and frees it for the next call.
                Variant result = std::move(done->bases[0][0]);
                const int returnPc = done->returnPc;
                const std::int32_t dst = done->resultDst;
                const std::uint16_t flags = done->callFlags;
                Frame* caller = done->caller;
                popFrame(*done);
                LOAD_FRAME(caller);
                // Execution is back at the call instruction. letValue runs after the switch, so an
                // error in it is reported at the caller's line and handled by the caller's On
                // Error setting.
                pc = returnPc;
                if (!(flags & kFlagDiscard)) {
                    if (flags & kFlagLetResult)
                        letValue(result);
                    WR(dst) = std::move(result);
                }
            }
            FAST_STEP;
        L_CallProc: {
            const Instr& in = code[pc];
            const Site& s = unit->sites[size_t(in.c)];
            // A method of the same class is called with the current Me; a plain procedure is read
            // from its slot at this moment, so a later definition takes effect in code already
            // compiled.
            const Function* target = s.method ? s.method : (s.slot ? s.slot->fn : nullptr);
            if (!target)
                throw ScriptError(err::TypeMismatch, s.errorName);
            Frame& nf = enterFrame(*target, s.method ? cur->me : nullptr, cur, bases, *unit, s, pc, in.a, in.flags);
            LOAD_FRAME(&nf);
            pc = 0;
            NEXT;
        }
        L_CallBuiltin:
            opCallBuiltin(cur, code[pc], bases, *unit);
            STEP;
        L_CallHost:
            opCallHost(code[pc], bases, *unit);
            STEP;
        L_CallMember:
        L_LetMember:
        L_SetMember: {
            if (Frame* nf = opMember(cur, code[pc], bases, *unit, pc)) {
                // A method of a script class: its frame runs inside the loop.
                LOAD_FRAME(nf);
                pc = 0;
                NEXT;
            }
            STEP;
        }
        L_CallEarly: {
            const Instr& in = code[pc];
            // The shortcut stores no result, so it is tried when the result is discarded;
            // otherwise callEarly writes False or Empty.
            if (!(in.flags & kFlagDiscard) || !earlyCallLeftOut(in, bases, unit->earlyCalls[size_t(in.c)])) [[unlikely]]
                callEarly(in, bases, *unit);
            FAST_STEP;
        }
        L_JmpEarly: {
            // A handler of its own: its direct call is predicted apart from CallEarly's.
            const Instr& in = code[pc];
            if (earlyCallLeftOut(in, bases, unit->earlyCalls[size_t(in.c)])) [[likely]] {
                // False; the interrupt was just looked at.
                if (in.flags & kFlagJumpIfTrue)
                    FAST_STEP;
                // The call counted as False and the jump is taken on false. The target is entered
                // without JUMP's check, even backwards.
                pc = in.a;
                NEXT;
            }
            if (callEarly(in, bases, *unit) == bool(in.flags & kFlagJumpIfTrue))
                JUMP(in.a);
            FAST_STEP;
        }
        L_EarlyPair: {
            const Instr& in = code[pc];
            const EarlyPair& pair = unit->earlyPairs[size_t(in.c)];
            if (earlyPairLeftOut(pair, bases)) [[likely]] {
                // Neither call needs to run, so execution goes on at the pair's own target, past
                // the second call as well.
                pc = in.a;
                NEXT;
            }
            // The first call as its own instruction; the second is next in place.
            const Instr& first = pair.first;
            const EarlyCall& e = unit->earlyCalls[size_t(first.c)];
            if (first.op == OpCode::CallEarly) {
                if (!earlyCallLeftOut(first, bases, e))
                    callEarly(first, bases, *unit);
                FAST_STEP;
            }
            if (earlyCallLeftOut(first, bases, e)) {
                if (first.flags & kFlagJumpIfTrue)
                    FAST_STEP;
                pc = first.a;
                NEXT;
            }
            if (callEarly(first, bases, *unit) == bool(first.flags & kFlagJumpIfTrue))
                JUMP(first.a);
            FAST_STEP;
        }
        L_CallValue:
            opCallValue(code[pc], bases, *unit);
            STEP;
        L_Index: {
            const Instr& in = code[pc];
            const Site& s = unit->sites[size_t(in.c)];
            const Variant& base = RD(in.b);
            // One index on an array is handled in place; everything else goes to opIndex.
            if (base.isArray() && s.operandCount == 1) {
                ArrayRep* a = base.arrayValue();
                const Variant& iv = RD(unit->operands[size_t(s.firstOperand)]);
                const std::int32_t i = iv.tag() == Variant::TInt    ? iv.integerValue()
                                       : iv.tag() == Variant::TLong ? iv.longValue()
                                                                    : iv.toLong();
                // The difference is taken in 64 bits, so no index can wrap round into the valid
                // range. An array without dimensions has no bounds to read and is refused by the
                // test of dims().
                const std::int64_t off = std::int64_t(i) - (a->bounds.empty() ? 0 : a->bounds[0].lower);
                if (a->dims() != 1 || off < 0 || off >= a->bounds[0].count)
                    throw ScriptError(err::SubscriptOutOfRange, s.errorName);
                const Variant& e = a->data[size_t(off)];
                // An element that is an object is turned into its default value on a copy; the
                // array keeps the object.
                if (!(in.flags & kFlagLetResult) || !e.isObject()) {
                    WR(in.a) = e;
                } else {
                    Variant v = e;
                    letValue(v);
                    WR(in.a) = std::move(v);
                }
                goto index_done;
            }
            opIndex(code[pc], bases, *unit);
            STEP;
        }
    index_done:
        FAST_STEP;
        L_LetIndex:
        L_SetIndex: {
            const Instr& in = code[pc];
            const Site& s = unit->sites[size_t(in.c)];
            Variant& base = WR(in.b);
            if (base.isArray() && s.operandCount == 1 && in.op == OpCode::LetIndex) {
                // The common case: one index, a value that is no object.
                const Variant& value = RD(s.value);
                const Variant& iv = RD(unit->operands[size_t(s.firstOperand)]);
                ArrayRep* a = base.arrayValue();
                // The array may be written in place when nobody shares it or when it is locked,
                // the reverse of the condition under which opLetIndex makes a copy. Objects, other
                // index types and Set go the general way.
                if (!value.isObject() && isIntTag(iv.tag()) && a->dims() == 1 && (a->ref == 1 || a->locks)) {
                    const std::int64_t off = intOf(iv) - a->bounds[0].lower;
                    if (off < 0 || off >= a->bounds[0].count)
                        throw ScriptError(err::SubscriptOutOfRange, s.errorName);
                    a->data[size_t(off)] = value;
                    FAST_STEP;
                }
            }
            opLetIndex(code[pc], bases, *unit);
            STEP;
        }
        L_LoadName:
            opLoadName(cur, code[pc], bases, *unit);
            STEP;
        L_StoreName:
            opStoreName(code[pc], bases, *unit);
            STEP;
        L_CallName:
            opCallName(cur, code[pc], bases, *unit);
            STEP;
        L_New:
            opNew(cur, code[pc], bases, *unit);
            STEP;
        L_DimArray:
            opDimArray(code[pc], bases, *unit);
            STEP;
        L_ReDim:
            opReDim(code[pc], bases, *unit);
            STEP;
        L_Erase:
            opErase(code[pc], bases);
            STEP;
        L_ForPrep: {
            const Instr& in = code[pc];
            // Start, limit and step lie in three slots from in.b on. When the body is not to run
            // at all, execution continues at in.c, behind the loop.
            if (forPrepare(WR(in.a), &OPND(in.b)))
                STEP;
            pc = in.c;
            NEXT;
        }
        L_ForNext: {
            const Instr& in = code[pc];
            Variant& counter = WR(in.a);
            // Here in.b names the limit, and the step is the slot after it, as forPrepare left
            // them.
            const Variant* lim = &OPND(in.b);
            const Variant& step = lim[1];
            if (counter.tag() == Variant::TLong && lim[0].tag() == Variant::TLong && isIntTag(step.tag())) {
                // A Long counter stays a Long while it fits, whatever the step.
                const std::int64_t stepValue = step.wholeValue();
                const std::int64_t next = std::int64_t(counter.longValue()) + stepValue;
                // The counter moves past the limit before the loop ends: For i = 1 To 3 leaves i
                // at 4. If the next value does not fit a Long, the path below makes it a Double,
                // so a loop up to 2147483647 ends instead of wrapping round.
                if (next == std::int32_t(next)) {
                    counter.setLong(std::int32_t(next));
                    if (stepValue >= 0 ? next <= lim[0].longValue() : next >= lim[0].longValue()) {
                        // Checked on each round while pc is still at Next, so a stop is reported
                        // there.
                        checkPoint();
                        pc = in.c;
                        NEXT;
                    }
                    FAST_STEP;
                }
            }
            // Integer counters come here, since forPrepare turned a whole limit into a Long. The
            // counter stays an Integer while the step is one too and the value fits.
            if (isIntTag(counter.tag()) && isIntTag(step.tag()) && isIntTag(lim[0].tag())) {
                const std::int64_t next = intOf(counter) + intOf(step);
                storeInt(counter, next, counter.tag() == Variant::TInt && step.tag() == Variant::TInt);
                const bool inRange = intOf(step) >= 0 ? next <= intOf(lim[0]) : next >= intOf(lim[0]);
                if (inRange) {
                    checkPoint();
                    pc = in.c;
                    NEXT;
                }
                FAST_STEP;
            }
            // An Empty step is the mark forPrepare leaves when the loop's head failed and the
            // script continued under On Error Resume Next.
            if (step.isEmpty())
                throwError(err::ForLoopNotInitialized);
            // Covers counters or steps such as 0.5, and a counter the body changed to another
            // type, by the general addition and comparison.
            slowAppendStep(counter, step);
            checkPoint();
            if (forInRange(counter, lim[0], step)) {
                pc = in.c;
                NEXT;
            }
            FAST_STEP;
        }
        L_ForEachPrep:
            opForEachPrep(code[pc], bases);
            STEP;
        L_ForEachNext: {
            const Instr& in = code[pc];
            Variant& it = OPND(in.a);
            if (it.tag() != Variant::TIter)
                throwError(err::NotACollection); // the head failed under On Error Resume Next
            checkPoint();
            if (nextElement(it, WR(in.b)))
                FAST_STEP;
            // The collection ended the loop: the loop variable is left Empty.
            WR(in.b).clear();
            pc = in.c;
            NEXT;
        }
        L_OnError:
            // The setting belongs to the running frame, so a called procedure starts without it
            // and its caller's returns with the frame. Both forms of the statement clear Err.
            cur->resumeNext = code[pc].a != 0;
            m_err->clear();
            STEP;
        L_Raise: {
            const Instr& in = code[pc];
            QString name;
            // in.a is the error number and in.b an optional operand with the name to report. The
            // throw is caught by the handlers below like any other error.
            if (in.b != kNoOperand)
                name = RD(in.b).toString();
            throw ScriptError(in.a, name);
        }
        } catch (ScriptError& e) {
            // The innermost frame with On Error Resume Next continues; the frames of
            // in-loop calls without one end.
            int at = pc;
            for (;;) {
                // The place is noted once, in the innermost ordinary code. Dynamic code leaves it
                // open, so the error is given the line of the statement that ran it.
                if (!e.located && fn->kind != Function::Dynamic) {
                    e.located = true;
                    e.line = fn->lines[size_t(at)] + unit->lineOffset;
                    e.column = fn->cols[size_t(at)];
                }
                if (cur->resumeNext) {
                    m_err->set(e);
                    // The resume table gives, for each instruction, where to go on after an error
                    // in it. If A calls B, B calls C, and C fails while A alone has Resume Next,
                    // the frames of C and B are popped and A goes on from the entry for its call.
                    pc = fn->resume[size_t(at)];
                    break;
                }
                // With no handler left in this run, the error goes to callFunction and on to the
                // native code that called it, which may itself be inside an outer run with its own
                // frames.
                if (cur == &entry)
                    throw;
                UNWIND_ONE;
                // After the unwinding pc is at the caller's call instruction, so the next round
                // looks up that position.
                at = pc;
            }
        } catch (ScriptAbort&) {
            // An abort does not ask for resumeNext, so On Error Resume Next cannot hold it up. The
            // innermost run notes where it happened, and outer runs it passes through leave that
            // note as it is.
            if (!lastErrorLocation.known && fn->kind != Function::Dynamic) {
                lastErrorLocation.known = true;
                lastErrorLocation.line = fn->lines[size_t(pc)] + unit->lineOffset;
                lastErrorLocation.col = fn->cols[size_t(pc)];
            }
            // callFunction cleans up after the entry frame alone, so the frames made inside the
            // loop must be popped here before the exception goes on.
            while (cur != &entry)
                UNWIND_ONE;
            throw;
        } catch (...) {
            // Other C++ exceptions are not turned into script errors; they pass through after the
            // same unwinding.
            while (cur != &entry)
                UNWIND_ONE;
            throw;
        }
    }
#undef OPND
#undef RD
#undef WR
#undef NEXT
#undef STEP
#undef FAST_STEP
#undef JUMP
#undef ARITH
#undef TAGS
#undef BINARY
#undef COMPARE
#undef LOAD_FRAME
#undef UNWIND_ONE
}

} // namespace vbs
