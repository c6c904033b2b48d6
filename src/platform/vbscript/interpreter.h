#pragma once
// The run-time state of one engine: global names, procedures, classes, the register
// stack, the Err object, and the loop that executes compiled code.
#include "platform/vbscript/bytecode.h"
#include "platform/vbscript/errobject.h"
#include "platform/vbscript/globalobject.h"
#include "platform/vbscript/scriptobject.h"
#include "platform/vbscript/vbsobject.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace vbs {

class DialogHost;

using HostFunction = std::function<Variant(const Args&)>;
using ObjectFactory = std::function<ObjRef<Object>()>;

struct Frame {
    Variant* bases[4] = {nullptr, nullptr, nullptr, nullptr};
    const Function* fn = nullptr;
    Object* me = nullptr;
    Frame* caller = nullptr;
    bool resumeNext = false;
    // Calls made inside the instruction loop: where the result goes on return, and
    // where the arrays whose elements were passed by reference begin in the
    // interpreter's list of locked arrays.
    int returnPc = 0;
    std::int32_t resultDst = -1;
    std::uint16_t callFlags = 0;
    bool hasLocks = false;
    std::uint32_t lockedBase = 0;
};

// Ends a run past every On Error Resume Next (a stop requested by the host).
class ScriptAbort : public std::exception {
public:
    const char* what() const noexcept override { return "script stopped"; }
};

// Where an error was raised: set by the innermost frame that sees it.
struct ErrorLocation {
    bool known = false;
    int line = 0;
    int col = 0;
};

class Interpreter {
public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // ---- configuration ----
    bool safeSubset = true;
    DialogHost* dialogs = nullptr;
    std::function<QDateTime()> clock;

    // ---- names ----
    struct GlobalInfo {
        int index = -1;
        bool readOnly = false; // objects added by the host, Err
    };
    int declareGlobal(const QString& name, bool readOnly = false);
    const GlobalInfo* findGlobal(QStringView name) const;
    Variant& global(int index) { return m_globals[index]; }
    int globalCount() const { return m_globalCount; }
    Variant* globalsData() { return m_globals; }

    QHash<QString, Variant> globalConsts;
    FunctionSlot* procedureSlot(const QString& name, bool create);
    const Function* findProcedure(QStringView name) const;
    std::shared_ptr<ClassInfo> findClass(QStringView name) const;
    void defineClass(std::shared_ptr<ClassInfo> cls);

    int addHostFunction(const QString& name, HostFunction fn);
    int findHostFunction(QStringView name) const;
    const HostFunction& hostFunction(int id) const { return m_hostFunctions[size_t(id)].fn; }

    // Objects whose members are global names (AddObject with addMembers).
    struct MemberObject {
        int global;
        QString name;
    };
    std::vector<MemberObject> memberObjects;
    // What Me is outside a class: the first object added with global members, else
    // the script's global scope.
    Object* globalObject();

    void registerProgId(const QString& progId, ObjectFactory factory, bool safe);
    ObjRef<Object> createObject(const QString& progId);

    // ---- code ----
    Unit* addUnit(std::unique_ptr<Unit> unit);
    void releaseUnit(Unit* unit); // Execute/Eval units that defined nothing lasting
    // Runs a unit's module code in the global scope.
    void runModule(Unit& unit);
    // Runs a Dynamic unit (Execute, Eval) in the scope of `caller`.
    void runDynamic(Unit& unit, Frame* caller, Variant* result);
    void callFunction(const Function& fn, Object* me, Variant* const* args, int argc, Variant* result,
                      Frame* caller);
    Frame* currentFrame() const { return m_currentFrame; }
    bool running() const { return m_depth > 0; }

    // ---- errors ----
    ErrObject& errObject() { return *m_err; }
    Variant errObjectValue();
    ErrorLocation lastErrorLocation;
    const Function* lastErrorFunction = nullptr;

    // ---- stop ----
    void requestInterrupt(std::int32_t number, const QString& description, const QString& source);
    bool interruptPending() const { return m_attention.load(std::memory_order_relaxed) & kAttentionInterrupt; }
    void clearInterrupt();
    struct InterruptInfo {
        std::int32_t number = 0;
        QString description;
        QString source;
    };
    InterruptInfo interruptInfo() const;
    void checkInterrupt()
    {
        if (interruptPending())
            throw ScriptAbort();
    }
    // The host's poll (ScriptControl::setPoll): called at the next check point once
    // requestPoll() was called, from any thread.
    using PollFn = void (*)(void* context);
    void setPoll(PollFn fn, void* context);
    void requestPoll() { m_attention.fetch_or(kAttentionPoll, std::memory_order_relaxed); }
    // A check point (every loop step, every call of a script procedure): the host's
    // poll when it asked for one, then a pending interrupt ends the run. One load
    // while there is nothing to do.
    void checkPoint()
    {
        if (m_attention.load(std::memory_order_relaxed)) [[unlikely]]
            attend();
    }

    // ---- Rnd ----
    // Until the first Rnd, Rnd(0) repeats the start value.
    std::uint32_t rndSeed = 0x50000;
    float lastRnd = float(0x50000) / 16777216.0f;

    std::shared_ptr<ObjectRegistry> registry() const { return m_registry; }
    // Drops all code, names and objects (the engine's Reset).
    void reset();

    QDateTime now() const;

private:
    friend class ScriptObject;
    void run(Frame& f);
    void setupGlobals();
    void teardown();

    Variant* m_globals = nullptr;
    int m_globalCount = 0;
    int m_globalCapacity = 0;
    QHash<QString, GlobalInfo> m_globalNames;

    std::deque<FunctionSlot> m_procSlots;
    QHash<QString, FunctionSlot*> m_procs;
    QHash<QString, std::shared_ptr<ClassInfo>> m_classes;
    struct HostFn {
        QString name;
        HostFunction fn;
    };
    std::vector<HostFn> m_hostFunctions;
    QHash<QString, int> m_hostFunctionIds;
    struct ProgId {
        ObjectFactory factory;
        bool safe = true;
    };
    QHash<QString, ProgId> m_progIds;

    std::vector<std::unique_ptr<Unit>> m_units;

    Frame& pushFrame();
    void popFrame(Frame& frame);
    // Sets up the frame of a call made inside the instruction loop.
    Frame& enterFrame(const Function& target, Object* me, Frame* caller, Variant* const* bases, const Unit& unit,
                      const Site& s, int returnPc, std::int32_t resultDst, std::uint16_t flags);
    // Instructions that run outside the loop's body.
    void opCallBuiltin(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit);
    void opCallHost(const Instr& in, Variant* const* bases, Unit& unit);
    int memberOf(Site& s, const Variant& ov);
    Frame* opMember(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit, int pc);
    bool callEarly(const Instr& in, Variant* const* bases, Unit& unit);
    bool earlyCallLeftOut(const Instr& in, Variant* const* bases, const EarlyCall& e);
    bool earlyPairLeftOut(const EarlyPair& pair, Variant* const* bases);
    bool opEarlyByName(const Instr& in, Variant* const* bases, Unit& unit);
    void opCallValue(const Instr& in, Variant* const* bases, Unit& unit);
    void opIndex(const Instr& in, Variant* const* bases, Unit& unit);
    void opLetIndex(const Instr& in, Variant* const* bases, Unit& unit);
    void opLoadName(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit);
    void opStoreName(const Instr& in, Variant* const* bases, Unit& unit);
    void opCallName(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit);
    void opNew(Frame* cur, const Instr& in, Variant* const* bases, Unit& unit);
    void opDimArray(const Instr& in, Variant* const* bases, Unit& unit);
    void opReDim(const Instr& in, Variant* const* bases, Unit& unit);
    void opErase(const Instr& in, Variant* const* bases);
    void opForEachPrep(const Instr& in, Variant* const* bases);

    std::vector<Frame> m_frames; // reserved once: frames never move
    Frame* m_frameNext = nullptr;  // the next free frame
    Frame* m_framesBuilt = nullptr; // the end of the frames constructed so far
    std::vector<ArrayRep*> m_locked; // arrays locked by the in-loop calls, innermost last

    Variant* m_stack = nullptr;
    Variant* m_stackTop = nullptr;
    Variant* m_stackEnd = nullptr;
    int m_depth = 0;
    Frame* m_currentFrame = nullptr;

    ObjRef<ErrObject> m_err;
    ObjRef<GlobalObject> m_globalScope;
    int m_errGlobal = -1;
    std::shared_ptr<ObjectRegistry> m_registry;

    // What the check points look at: a pending interrupt, a poll the host asked for.
    enum : std::uint32_t { kAttentionInterrupt = 1, kAttentionPoll = 2 };
    void attend();
    std::atomic<std::uint32_t> m_attention{0};
    PollFn m_poll = nullptr;
    void* m_pollContext = nullptr;
    bool m_polling = false;
    mutable std::mutex m_interruptMutex;
    InterruptInfo m_interruptInfo;
};

} // namespace vbs
