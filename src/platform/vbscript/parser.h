#pragma once
// Builds the syntax tree of a script, a statement list (Execute) or an expression
// (Eval). Raises SyntaxException with the number and position of the first error.
#include "platform/vbscript/ast.h"
#include "platform/vbscript/lexer.h"

namespace vbs {

enum class ParseMode { Script, Expression };

ast::Program parseProgram(const QString& text, ParseMode mode = ParseMode::Script);

} // namespace vbs
