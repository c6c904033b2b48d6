#pragma once
// The run-time library: built-in functions and constants, found by name when code
// is compiled.
#include "platform/vbscript/variant.h"

#include <QStringView>

namespace vbs {

class Interpreter;
struct Frame;

struct BuiltinContext {
    Interpreter& vm;
    Frame* frame;
};

// Arguments are values; a left-out argument is a Missing value (isMissing()).
using BuiltinFn = Variant (*)(BuiltinContext& ctx, const Variant* const* args, int argc);

struct BuiltinInfo {
    const char* name;
    BuiltinFn fn;
    int minArgs;
    int maxArgs; // -1: any number
    bool noValue = false; // a statement (Randomize): using its value is a Type mismatch
};

int findBuiltin(QStringView name);
const BuiltinInfo& builtinInfo(int id);
bool findBuiltinConstant(QStringView name, Variant& value);

// The groups of the library register themselves into one table.
void addStringBuiltins(std::vector<BuiltinInfo>& table);
void addConversionBuiltins(std::vector<BuiltinInfo>& table);
void addMathBuiltins(std::vector<BuiltinInfo>& table);
void addDateBuiltins(std::vector<BuiltinInfo>& table);

// Helpers shared by the groups.
namespace lib {
bool missing(const Variant* const* args, int argc, int i);
const Variant& arg(const Variant* const* args, int i);
QString str(const Variant& v);            // CStr, Null raises 94
std::int32_t lng(const Variant& v);       // CLng
int compareMode(const Variant* const* args, int argc, int i); // 0 binary, 1 text
// The compare argument of InStr, InStrRev, Split and Replace: 0 or 1, else error 5.
int strictCompareMode(const Variant* const* args, int argc, int i);
} // namespace lib

} // namespace vbs
