#pragma once
// A readable listing of compiled code, for looking at what the compiler made.
#include "platform/vbscript/bytecode.h"

#include <QString>

namespace vbs {

QString disassemble(const Function& fn);
QString disassemble(const Unit& unit);

} // namespace vbs
