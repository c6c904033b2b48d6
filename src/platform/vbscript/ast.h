#pragma once
// The syntax tree that the parser builds and the compiler turns into code.
#include "platform/vbscript/variant.h"

#include <QString>

#include <memory>
#include <vector>

namespace vbs::ast {

enum class ExprKind : std::uint8_t {
    Literal,
    Name,
    Me,
    Member, // object.name; object null inside With means the With object
    Call,   // callee(args): call, array index or default member
    Unary,
    Binary,
    New,
    Paren,
};

enum class Op : std::uint8_t {
    None,
    Neg, Not, Plus,
    Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat,
    Eq, Ne, Lt, Le, Gt, Ge, Is,
    And, Or, Xor, Eqv, Imp,
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    ~Expr();

    ExprKind kind = ExprKind::Literal;
    Op op = Op::None;
    int line = 0;
    int col = 0;
    int depth = 1;           // levels of the tree from here down (the parser bounds it)
    Variant value;           // Literal
    QString name;            // Name, Member, New
    ExprPtr left;            // Member object, Call callee, Unary/Paren operand, Binary left
    ExprPtr right;           // Binary right
    std::vector<ExprPtr> args; // Call arguments; null for a left-out argument
};

// Freed without recursion: a chain of operators is as deep as it is long.
inline Expr::~Expr()
{
    if (!left && !right && args.empty())
        return;
    std::vector<ExprPtr> pending;
    auto takeChildren = [&pending](Expr& e) {
        if (e.left)
            pending.push_back(std::move(e.left));
        if (e.right)
            pending.push_back(std::move(e.right));
        for (ExprPtr& a : e.args)
            if (a)
                pending.push_back(std::move(a));
        e.args.clear();
    };
    takeChildren(*this);
    while (!pending.empty()) {
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        takeChildren(*e);
    }
}

enum class StmtKind : std::uint8_t {
    Assign,
    Call,
    Dim,
    ReDim,
    Erase,
    Const,
    If,
    Select,
    For,
    ForEach,
    Do,
    While,
    Exit,
    With,
    OnError,
    Nop,
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

enum class ExitKind : std::uint8_t { Do, For, Sub, Function, Property };
enum class LoopCond : std::uint8_t { None, PreWhile, PreUntil, PostWhile, PostUntil };

struct DimItem {
    QString name;
    bool isArray = false;          // declared with parentheses
    std::vector<std::int32_t> upper; // fixed upper bounds; empty with isArray = dynamic
    int line = 0;
    int col = 0;
};

struct ReDimItem {
    QString name;
    std::vector<ExprPtr> bounds;
    int line = 0;
    int col = 0;
};

struct ConstItem {
    QString name;
    ExprPtr value;
    int line = 0;
    int col = 0;
};

struct IfBranch {
    ExprPtr cond;
    Block body;
    int line = 0;
    int col = 0;
};

struct CaseClause {
    std::vector<ExprPtr> values; // empty for Case Else
    Block body;
    int line = 0;
    int col = 0;
};

struct Stmt {
    StmtKind kind = StmtKind::Nop;
    int line = 0;
    int col = 0;
    // Assign: target = value (isSet for Set). Call: target is the callee, args its arguments.
    ExprPtr target;
    ExprPtr value;
    bool isSet = false;
    std::vector<ExprPtr> args;
    // Dim / ReDim / Erase / Const.
    std::vector<DimItem> dims;
    std::vector<ReDimItem> redims;
    std::vector<ConstItem> consts;
    std::vector<QString> names;
    bool preserve = false;
    bool isPublic = true; // Dim, Const at module or class level
    // If (branches, elseBody), Select (value, cases), loops (body).
    std::vector<IfBranch> branches;
    std::vector<CaseClause> cases;
    Block body;
    Block elseBody;
    bool hasElse = false;
    // For: counter = value To limit Step step. ForEach: counter In value.
    QString counter;
    ExprPtr limit;
    ExprPtr step;
    LoopCond loopCond = LoopCond::None;
    ExprPtr cond;
    ExitKind exitKind = ExitKind::Do;
    bool resumeNext = false; // OnError
    int endLine = 0;         // line of the closing keyword (Next, Loop, Wend, End ...)
    int endCol = 0;
};

enum class ProcKind : std::uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Param {
    QString name;
    bool byVal = false;
    bool isArray = false;
};

struct Proc {
    ProcKind kind = ProcKind::Sub;
    QString name;
    std::vector<Param> params;
    Block body;
    bool isPublic = true;
    bool isDefault = false;
    int line = 0;
    int col = 0;
    int endLine = 0;
};

struct ClassDef {
    QString name;
    std::vector<DimItem> fields;
    std::vector<bool> fieldPublic;
    std::vector<ConstItem> consts;
    std::vector<std::unique_ptr<Proc>> procs;
    int line = 0;
    int col = 0;
};

struct Program {
    Block stmts;
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<std::unique_ptr<ClassDef>> classes;
    bool optionExplicit = false;
    ExprPtr expression; // the parsed expression of an Eval
};

} // namespace vbs::ast
