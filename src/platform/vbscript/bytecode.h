#pragma once
// Compiled code: procedures as instruction lists over registers. An operand names a
// register of the frame, a constant of the unit, a global variable or a field of Me;
// names are resolved when the code is compiled.
#include "platform/vbscript/ast.h"
#include "platform/vbscript/vbsobject.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace vbs {

// Operand encoding: kind in the top three bits, below them the byte offset of the
// value from its base (index * 16), so that the loop needs no multiplication.
enum OperandKind : std::uint32_t { KReg = 0, KConst = 1, KGlobal = 2, KField = 3 };
constexpr std::int32_t kNoOperand = -1;
constexpr std::int32_t kMaxOperandIndex = (1 << 25) - 1;
constexpr std::int32_t makeOperand(OperandKind kind, std::int32_t index)
{
    return std::int32_t((std::uint32_t(kind) << 29) | (std::uint32_t(index) << 4));
}
constexpr OperandKind operandKind(std::int32_t op) { return OperandKind(std::uint32_t(op) >> 29); }
constexpr std::int32_t operandIndex(std::int32_t op) { return std::int32_t((std::uint32_t(op) & 0x1FFFFFFFu) >> 4); }

// Instructions; the comments give the operands.
#define VBS_OPCODES(X)                                                                                       \
    X(Nop)                                                                                                   \
    X(Move)        /* a <- b (raw copy) */                                                                   \
    X(Let)         /* a <- b (an object's default value) */                                                  \
    X(Set)         /* a <- b (object required) */                                                            \
    X(Clear)       /* a <- Empty */                                                                          \
    X(ClearRange)  /* registers a .. a+b-1 <- Empty (temporaries that held objects) */                       \
    X(Add) X(Sub) X(Mul) X(Div) X(IntDiv) X(Mod) X(Pow) X(Concat) /* a <- b op c */                         \
    X(Eq) X(Ne) X(Lt) X(Le) X(Gt) X(Ge) X(Is) /* flags: literal operands */                                 \
    X(And) X(Or) X(Xor) X(Eqv) X(Imp)                                                                        \
    X(Neg) X(Not)  /* a <- op b */                                                                           \
    X(AppendTo)    /* a <- a & b (texts grow in place) */                                                    \
    X(Jmp)         /* goto a */                                                                              \
    X(JmpFalse)    /* if not b goto a */                                                                     \
    X(JmpTrue)     /* if b goto a */                                                                         \
    X(JmpCmp)      /* if (b cmp c) != flag goto a; flags: comparison and literal flags */                    \
    X(Ret)                                                                                                   \
    X(CallProc)    /* a <- procedure(site c) */                                                              \
    X(CallBuiltin) /* a <- library function(site c) */                                                       \
    X(CallHost)    /* a <- host function(site c) */                                                          \
    X(CallMember)  /* a <- object.member(site c) */                                                          \
    X(CallEarly)   /* a <- object b .member, bound early (early call c): a direct call of the host */       \
    X(JmpEarly)    /* call as CallEarly (b, c); goto a if the result is False (True: kFlagJumpIfTrue) */    \
    X(EarlyPair)   /* two early calls in a row (pair c): both left out, goto a; else the first as it was */ \
    X(CallName)    /* a <- procedure or object found by name at run time (site c) */                         \
    X(CallValue)   /* default member of b's object as a statement (site c) */                                \
    X(Index)       /* a <- b(args) (site c): array element or default member */                              \
    X(LetMember) X(SetMember) /* object.member(args) = value (site c) */                                     \
    X(LetIndex) X(SetIndex)   /* b(args) = value (site c) */                                                 \
    X(LoadName)    /* a <- variable or procedure found by name (site c) */                                   \
    X(StoreName)   /* variable found by name <- b (site c); flags: 1 = Set */                                \
    X(New)         /* a <- New class (site c) */                                                             \
    X(DimArray)    /* a <- fixed array (site c: upper bounds) */                                             \
    X(ReDim)       /* ReDim [Preserve] a (site c) */                                                         \
    X(Erase)       /* Erase a */                                                                             \
    X(ForPrep)     /* counter a <- start b; limit and step in b+1, b+2; exit to c */                         \
    X(ForNext)     /* counter a, limit and step in b, b+1; loop to c */                                      \
    X(ForEachPrep) /* iterator a <- enumerator of b */                                                       \
    X(ForEachNext) /* counter b <- next of iterator a, else goto c */                                        \
    X(OnError)     /* a: 1 = Resume Next, 0 = GoTo 0 */                                                      \
    X(Raise)       /* raise error a; b names the item (a constant) or -1 */

enum class OpCode : std::uint16_t {
#define VBS_ENUM(name) name,
    VBS_OPCODES(VBS_ENUM)
#undef VBS_ENUM
};

// Flags of an instruction.
enum : std::uint16_t {
    kFlagLiteralLeft = 1,
    kFlagLiteralRight = 2,
    kFlagLetResult = 4,  // calls and indexes: take an object's default value
    kFlagDiscard = 8,    // no result wanted
    kFlagMoveSource = 16, // Let/Set/Move: the source is a temporary that may be emptied
    kFlagJumpIfTrue = 32, // JmpCmp, JmpEarly: jump when the comparison (the result) holds
    kFlagClearB = 64,     // operators: operand b is a temporary to empty after use
    kFlagClearC = 128,    // operators: operand c likewise
    kFlagCmpShift = 8,    // JmpCmp: comparison (ops::Cmp) in bits 8..10
};

struct Instr {
    OpCode op = OpCode::Nop;
    std::uint16_t flags = 0;
    std::int32_t a = kNoOperand;
    std::int32_t b = kNoOperand;
    std::int32_t c = kNoOperand;
};

// How an argument is passed.
struct ArgRef {
    enum Kind : std::uint8_t {
        Value,   // a temporary register
        Var,     // a variable: passed by reference
        Elem,    // an array element of variable `operand`, indexes at first/count; `temp` as fallback
        Missing, // left out; `operand` is a temporary to hold the marker
    };
    Kind kind = Value;
    std::int32_t operand = kNoOperand;
    std::int32_t temp = kNoOperand;
    std::int32_t first = 0; // Elem: indexes in Unit::operands
    std::int32_t count = 0;
};

struct Function;
class ClassInfo;
struct FunctionSlot;

struct Site {
    std::int32_t firstArg = 0; // in Unit::args
    std::int32_t argc = 0;
    std::int32_t firstOperand = 0; // Index/LetIndex/ReDim/DimArray: operands in Unit::operands
    std::int32_t operandCount = 0;
    std::int32_t object = kNoOperand; // CallMember, LetMember: the object
    std::int32_t value = kNoOperand;  // Let/Set: the assigned value
    FunctionSlot* slot = nullptr;     // CallProc of a global procedure
    const Function* method = nullptr; // CallProc of a method of Me
    ClassInfo* cls = nullptr;         // New
    int builtin = -1;
    int hostFunction = -1;
    InvokeKind kind = InvokeKind::Get;
    bool preserve = false; // ReDim
    bool explicitNames = false; // LoadName/StoreName under Option Explicit
    QString name;      // member or procedure name, for lookup
    QString errorName; // the item named in error messages ('x', 'TN.Foo')
    // Cache of the member id for objects with the same dispatch key.
    const void* cacheKey = nullptr;
    int cacheId = -1;
    // Cache of a global found by name.
    int globalIndex = -1;
};

// A call bound early (CallEarly, JmpEarly: operand b holds the object, c indexes
// Unit::earlyCalls). What a call that its shortcut leaves out reads sits in the first
// cache line. While operand b holds another object (the engine's teardown emptied the
// name) the call goes by name, through the site.
struct alignas(64) EarlyCall {
    const Object* object = nullptr;
    std::int32_t args[EarlyMember::kMaxArgs] = {}; // the constant arguments, converted
    std::uint8_t variableArgs = 0; // bit i: argument i is a variable, operand i of the site
    int site = -1; // name, error name and every argument's operand (in Unit::operands)
    EarlyMember member;
};
static_assert(offsetof(EarlyCall, member) + offsetof(EarlyMember, fn) <= 64, "the shortcut's words in the first line");

// Two early calls that run one after the other when the first is left out (a poll
// and the next stop hook), fused at the first: while both shortcuts say there is
// nothing to do and no interrupt is pending, both first arguments are stored and the
// run goes on where the second would lead. Otherwise `first`, the instruction the pair
// replaced, runs as it was, and the second stays in place at `second`. What the check
// reads is copied from the two calls, so that it sits in one place.
struct alignas(64) EarlyPair {
    struct Call {
        const std::atomic<std::uint32_t>* shared = nullptr;
        const std::uint32_t* local = nullptr;
        std::int32_t* firstArgOut = nullptr;
        const Object* object = nullptr;
        std::uint32_t mask = 0;
        std::int32_t firstArg = 0;
        std::int32_t objectOperand = kNoOperand;
    };
    Call calls[2];
    bool sameObject = false; // both objects in the same operand: one check
    std::int32_t second = -1; // pc of the second call
    Instr first;
};

struct Unit;

struct Function {
    enum Kind : std::uint8_t { Module, Sub, Func, PropertyGet, PropertyLet, PropertySet, Dynamic };
    QString name;
    Kind kind = Module;
    Unit* unit = nullptr;
    ClassInfo* cls = nullptr;
    bool isPublic = true;
    int nparams = 0;
    std::vector<std::uint8_t> byVal; // per parameter
    int nregs = 0;
    int meReg = -1; // methods: the register that holds Me
    const Variant* consts = nullptr; // the unit's constants, once it is compiled
    std::vector<Instr> code;
    std::vector<std::int32_t> lines; // per instruction
    std::vector<std::int32_t> cols;
    std::vector<std::int32_t> resume; // per instruction: where On Error Resume Next continues
    std::vector<QString> localNames;  // per register (empty for temporaries)
    // Execute and Eval: registers bound by reference to the caller's registers.
    std::vector<std::pair<int, int>> outerBindings; // (own register, caller register)
    int line = 0;
};

// A compiled piece of text (AddCode, ExecuteGlobal, Execute, Eval). Procedures and
// classes keep their unit alive.
struct Unit {
    std::vector<Variant> consts;
    std::vector<Site> sites;
    std::vector<ArgRef> args;
    std::vector<std::int32_t> operands;
    std::vector<std::unique_ptr<Function>> functions;
    std::vector<EarlyCall> earlyCalls;
    std::vector<EarlyPair> earlyPairs;
    std::vector<ObjRef<Object>> earlyObjects; // objects of early-bound calls, kept while the code may run
    Function* main = nullptr;
    int lineOffset = 0;
};

// A global procedure, found through its slot so that a later definition replaces it.
struct FunctionSlot {
    QString name;
    const Function* fn = nullptr;
};

// A class of the script.
class ClassInfo : public std::enable_shared_from_this<ClassInfo> {
public:
    struct Member {
        QString name;
        int field = -1;
        const Function* method = nullptr; // Sub or Function
        const Function* get = nullptr;
        const Function* let = nullptr;
        const Function* set = nullptr;
        bool isPublic = true;
    };
    QString name;
    std::vector<QString> fieldNames;
    std::vector<std::vector<std::int32_t>> fieldArrays; // fixed bounds per field ({} = not an array)
    std::vector<bool> fieldIsArray;
    std::vector<Member> members; // index = member id - 1
    QHash<QString, int> memberIds; // folded name -> id
    QHash<QString, Variant> consts;
    int defaultMember = -1;
    const Function* initialize = nullptr;
    const Function* terminate = nullptr;
    class Interpreter* vm = nullptr; // cleared when the engine goes
};

} // namespace vbs
