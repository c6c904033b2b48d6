#pragma once
// Turns a syntax tree into compiled code, resolving every name to a register, a
// global, a field, a constant, a procedure or a library function.
#include "platform/vbscript/ast.h"
#include "platform/vbscript/bytecode.h"

#include <memory>

namespace vbs {

class Interpreter;
struct Frame;

enum class CompileMode {
    Global,     // AddCode, ExecuteGlobal: module code in the global scope
    Local,      // Execute: statements in the scope of a running procedure
    Expression, // Eval: an expression in the scope of a running procedure
};

// Declarations (globals, procedures, classes) take effect only when the whole text
// compiled. Raises SyntaxException.
std::unique_ptr<Unit> compileProgram(Interpreter& vm, ast::Program& program, CompileMode mode, Frame* frame);

} // namespace vbs
