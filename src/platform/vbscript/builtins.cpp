/*
 * Supplies the built-in functions for type tests, arrays, dialogs and code compiled at run time,
 * and answers name lookups for functions and constants. A function name is lowercased and found in
 * index(), which gives its position in table(); that position is the id builtinInfo() takes. The
 * table is built once, on first use, from the entries here followed by those of the string,
 * conversion, math and date groups. Eval, Execute and ExecuteGlobal go back through the parser and
 * compiler and then run the new unit on the interpreter in ctx. The functions read arguments below
 * their minArgs without a check, so callers must have enforced the limits.
 */
#include "platform/vbscript/builtins.h"

#include "platform/vbscript/compiler.h"
#include "platform/vbscript/dialoghost.h"
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/lexer.h"
#include "platform/vbscript/parser.h"
#include "platform/vbscript/stackguard.h"

#include <QHash>

namespace vbs {

namespace lib {

// Covers both ways of leaving an argument out: the call was too short, or it had a gap, as the
// second argument in f(a, , c), where argc is 3. The count is tested first so that args[i] is not
// read past the end.
bool missing(const Variant* const* args, int argc, int i)
{
    return i >= argc || args[i]->isMissing();
}

const Variant& arg(const Variant* const* args, int i)
{
    return *args[i];
}

QString str(const Variant& v)
{
    return v.toString();
}

std::int32_t lng(const Variant& v)
{
    return v.toLong();
}

// The lenient form: a negative mode raises error 5, and anything from 1 up means text, so
// vbDatabaseCompare (2) compares like vbTextCompare.
int compareMode(const Variant* const* args, int argc, int i)
{
    if (missing(args, argc, i))
        return 0;
    const std::int32_t mode = args[i]->toLong();
    if (mode < 0)
        throwError(err::InvalidProcedureCall);
    return mode >= 1 ? 1 : 0;
}

// The strict form: 2 raises error 5 here, where compareMode turns it into 1. Null is tested before
// the conversion so that it gets its own error number.
int strictCompareMode(const Variant* const* args, int argc, int i)
{
    if (missing(args, argc, i))
        return 0;
    if (args[i]->isNull())
        throwError(err::InvalidUseOfNull);
    const std::int32_t mode = args[i]->toLong();
    if (mode != 0 && mode != 1)
        throwError(err::InvalidProcedureCall);
    return mode;
}

} // namespace lib

namespace {

using namespace lib;

// ---- tests ----

Variant fnIsArray(BuiltinContext&, const Variant* const* a, int)
{
    return Variant(a[0]->isArray());
}

Variant fnIsEmpty(BuiltinContext&, const Variant* const* a, int)
{
    return Variant(a[0]->isEmpty());
}

Variant fnIsNull(BuiltinContext&, const Variant* const* a, int)
{
    return Variant(a[0]->isNull());
}

Variant fnIsObject(BuiltinContext&, const Variant* const* a, int)
{
    return Variant(a[0]->isObject());
}

// An object reports its own name. Nothing is an object variant with a null pointer, so the pointer
// must be tested before typeName() is called.
QString typeNameOf(const Variant& v)
{
    switch (v.tag()) {
    case Variant::TEmpty: return QStringLiteral("Empty");
    case Variant::TNull: return QStringLiteral("Null");
    case Variant::TBool: return QStringLiteral("Boolean");
    case Variant::TByte: return QStringLiteral("Byte");
    case Variant::TInt: return QStringLiteral("Integer");
    case Variant::TLong: return QStringLiteral("Long");
    case Variant::TSingle: return QStringLiteral("Single");
    case Variant::TDouble: return QStringLiteral("Double");
    case Variant::TCurrency: return QStringLiteral("Currency");
    case Variant::TDate: return QStringLiteral("Date");
    case Variant::TString: return QStringLiteral("String");
    case Variant::TError: return QStringLiteral("Error");
    case Variant::TArray: return QStringLiteral("Variant()");
    case Variant::TObject: return v.objectValue() ? v.objectValue()->typeName() : QStringLiteral("Nothing");
    default: return QStringLiteral("Unknown");
    }
}

Variant fnTypeName(BuiltinContext&, const Variant* const* a, int)
{
    return Variant(typeNameOf(*a[0]));
}

Variant fnVarType(BuiltinContext&, const Variant* const* a, int)
{
    return Variant::integer(std::int16_t(a[0]->varType()));
}

// ---- arrays ----

Variant fnArray(BuiltinContext&, const Variant* const* a, int argc)
{
    // The items are copies of the arguments in call order. Array() without arguments passes an
    // empty vector on.
    std::vector<Variant> items;
    items.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i)
        items.push_back(*a[i]);
    return Variant::makeArray(std::move(items));
}

// Scripts count dimensions from 1 and ArrayRep from 0, so UBound(a, 2) reads ubound(1). When
// dims() is 0, even the default dimension 1 is out of range and raises an error instead of giving
// a bound.
Variant bound(const Variant* const* a, int argc, bool upper)
{
    const Variant& v = *a[0];
    if (!v.isArray())
        throwError(err::TypeMismatch);
    const ArrayRep* arr = v.arrayValue();
    const std::int32_t dim = missing(a, argc, 1) ? 1 : a[1]->toLong();
    if (dim < 1 || dim > arr->dims())
        throwError(err::SubscriptOutOfRange);
    return Variant::longValue(upper ? arr->ubound(dim - 1) : arr->lbound(dim - 1));
}

Variant fnUBound(BuiltinContext&, const Variant* const* a, int argc)
{
    return bound(a, argc, true);
}

Variant fnLBound(BuiltinContext&, const Variant* const* a, int argc)
{
    return bound(a, argc, false);
}

// ---- dialogs ----

Variant fnMsgBox(BuiltinContext& ctx, const Variant* const* a, int argc)
{
    // A Null prompt is shown as the word Null, since str() would raise an error for it. A Null
    // title gets no such treatment.
    const QString prompt = a[0]->isNull() ? QStringLiteral("Null") : str(*a[0]);
    const int buttons = missing(a, argc, 1) ? 0 : a[1]->toLong();
    const QString title = missing(a, argc, 2) ? QString() : str(*a[2]);
    // Without a dialog host the answer is 1, the value of vbOK, so a script can go on unattended.
    // The arguments are converted before this test, so a bad one raises its error with or without
    // a host.
    if (!ctx.vm.dialogs)
        return Variant::integer(1);
    return Variant::integer(std::int16_t(ctx.vm.dialogs->messageBox(prompt, buttons, title)));
}

Variant fnInputBox(BuiltinContext& ctx, const Variant* const* a, int argc)
{
    const QString prompt = str(*a[0]);
    const QString title = missing(a, argc, 1) ? QString() : str(*a[1]);
    const QString def = missing(a, argc, 2) ? QString() : str(*a[2]);
    QString answer;
    // Empty is returned when there is no host or inputBox() reports false, while a blank text that
    // was accepted comes back as a String. A script can tell the two apart with IsEmpty.
    if (!ctx.vm.dialogs || !ctx.vm.dialogs->inputBox(prompt, title, def, answer))
        return Variant();
    return Variant(answer);
}

// ---- dynamic code ----

std::unique_ptr<Unit> compileText(BuiltinContext& ctx, const QString& text, CompileMode mode)
{
    // Code that runs Eval or Execute ever deeper runs out of stack, not of memory:
    // stop before the compiler would.
    if (nativeStackLow(64 * 1024))
        throwError(err::OutOfStackSpace);
    // Syntax errors in the text become run-time errors of the calling script, with the same
    // number. Nothing else from e.info is carried over.
    try {
        // Expression mode is for Eval, where "x = 1" is a comparison; Local and Global text are
        // both parsed as statements, where it is an assignment.
        ast::Program program = parseProgram(text, mode == CompileMode::Expression ? ParseMode::Expression
                                                                                   : ParseMode::Script);
        return compileProgram(ctx.vm, program, mode, ctx.frame);
    } catch (const SyntaxException& e) {
        throw ScriptError(e.info.number);
    }
}

// Text that declares no procedure is taken to have one function, its own top-level code, so a
// second one means that a procedure was declared.
bool definesSomething(const Unit& unit)
{
    return unit.functions.size() > 1;
}

// Decides how long the compiled unit lives. Declared procedures can be called after this statement
// ends, so their unit is handed to the interpreter, as is all Global text. Any other unit is freed
// on return, also when running it throws.
void runText(BuiltinContext& ctx, const QString& text, CompileMode mode)
{
    std::unique_ptr<Unit> unit = compileText(ctx, text, mode);
    if (definesSomething(*unit) || mode == CompileMode::Global) {
        // The move leaves unit null, so from here on the code must use the pointer that addUnit()
        // returns.
        Unit* kept = ctx.vm.addUnit(std::move(unit));
        if (mode == CompileMode::Global)
            ctx.vm.runModule(*kept);
        else
            ctx.vm.runDynamic(*kept, ctx.frame, nullptr);
        return;
    }
    ctx.vm.runDynamic(*unit, ctx.frame, nullptr);
}

// The unit is not kept, whatever the text: it lives until the value has been written to result and
// is then freed.
Variant fnEval(BuiltinContext& ctx, const Variant* const* a, int)
{
    std::unique_ptr<Unit> unit = compileText(ctx, str(*a[0]), CompileMode::Expression);
    Variant result;
    ctx.vm.runDynamic(*unit, ctx.frame, &result);
    return result;
}

Variant fnExecute(BuiltinContext& ctx, const Variant* const* a, int)
{
    // Local text runs in the caller's frame through runDynamic(), while Global text runs as a
    // module of its own through runModule().
    runText(ctx, str(*a[0]), CompileMode::Local);
    return Variant();
}

Variant fnExecuteGlobal(BuiltinContext& ctx, const Variant* const* a, int)
{
    runText(ctx, str(*a[0]), CompileMode::Global);
    return Variant();
}

// GetRef: an object whose default member calls the procedure.
class ProcedureRef : public Object {
public:
    // Neither the interpreter nor the function is owned, so both must outlive this object. For a
    // procedure declared by Execute, this depends on runText() having handed its unit to the
    // interpreter.
    ProcedureRef(Interpreter& vm, const Function* fn) : m_vm(vm), m_fn(fn) {}
    QString typeName() const override { return QStringLiteral("Object"); }
    void invoke(int member, InvokeKind kind, const Args& args, Variant& result) override
    {
        // The reference can be called but not assigned to, and it has no named members; all other
        // uses raise the same error.
        if (member != kDefaultMember || kind == InvokeKind::Let || kind == InvokeKind::Set)
            throwError(err::NoSuchMember);
        // The frame is asked for at the moment of the call, not when the reference was made,
        // because the frame that ran GetRef may have ended by then.
        m_vm.callFunction(*m_fn, nullptr, args.pointers(), args.count(), &result, m_vm.currentFrame());
    }

private:
    Interpreter& m_vm;
    const Function* m_fn;
};

Variant fnGetRef(BuiltinContext& ctx, const Variant* const* a, int)
{
    // Surrounding blanks are ignored, so GetRef(" Foo ") finds Foo.
    const Function* fn = ctx.vm.findProcedure(str(*a[0]).trimmed());
    if (!fn)
        throwError(err::InvalidProcedureCall);
    return Variant(static_cast<Object*>(new ProcedureRef(ctx.vm, fn)));
}

Variant fnCreateObject(BuiltinContext& ctx, const Variant* const* a, int)
{
    const QString progId = str(*a[0]);
    // The ObjRef keeps the object alive until the Variant has been made from the raw pointer; o
    // lets go of it on return.
    ObjRef<Object> o = ctx.vm.createObject(progId);
    return Variant(static_cast<Object*>(o.get()));
}

// Raises an error on every call. The arguments only supply the name for the error: the second one
// (the class) if given, otherwise the first (the path), otherwise nothing.
Variant fnGetObject(BuiltinContext&, const Variant* const* a, int argc)
{
    QString name;
    if (!missing(a, argc, 1))
        name = str(*a[1]);
    else if (!missing(a, argc, 0))
        name = str(*a[0]);
    throw ScriptError(err::CannotCreateObject, name);
}

// Red is the lowest byte: RGB(255, 128, 0) is 255 + 128 * 256 = 33023. Parts above 255 count as
// 255, which also keeps the sum at 16777215 or less, well within a Long; negative parts raise
// error 5.
Variant fnRGB(BuiltinContext&, const Variant* const* a, int)
{
    auto part = [](const Variant& v) {
        const std::int32_t x = v.toLong();
        if (x < 0)
            throwError(err::InvalidProcedureCall);
        return std::min(x, 255);
    };
    return Variant::longValue(part(*a[0]) + part(*a[1]) * 256 + part(*a[2]) * 65536);
}

Variant fnScriptEngine(BuiltinContext&, const Variant* const*, int)
{
    return Variant(QStringLiteral("VBScript"));
}

Variant fnMajor(BuiltinContext&, const Variant* const*, int)
{
    return Variant::longValue(5);
}

Variant fnMinor(BuiltinContext&, const Variant* const*, int)
{
    return Variant::longValue(8);
}

Variant fnBuild(BuiltinContext&, const Variant* const*, int)
{
    return Variant::longValue(16384);
}

Variant fnGetLocale(BuiltinContext&, const Variant* const*, int)
{
    // 1033 is the locale id of US English, and fnSetLocale returns the same number.
    return Variant::longValue(1033);
}

// Only the US English forms exist here; the previous locale is returned.
Variant fnSetLocale(BuiltinContext&, const Variant* const*, int)
{
    return Variant::longValue(1033);
}

// Ids are positions in this vector and builtinInfo() hands out references into it, so nothing may
// be added, removed or reordered once it has been built. In each row the numbers are the least and
// the greatest argument count, with -1 for no upper limit.
std::vector<BuiltinInfo>& table()
{
    static std::vector<BuiltinInfo> t = [] {
        std::vector<BuiltinInfo> v = {
            {"IsArray", fnIsArray, 1, 1},
            {"IsEmpty", fnIsEmpty, 1, 1},
            {"IsNull", fnIsNull, 1, 1},
            {"IsObject", fnIsObject, 1, 1},
            {"TypeName", fnTypeName, 1, 1},
            {"VarType", fnVarType, 1, 1},
            {"Array", fnArray, 0, -1},
            {"UBound", fnUBound, 1, 2},
            {"LBound", fnLBound, 1, 2},
            {"MsgBox", fnMsgBox, 1, 5},
            {"InputBox", fnInputBox, 1, 7},
            {"Eval", fnEval, 1, 1},
            {"Execute", fnExecute, 1, 1},
            {"ExecuteGlobal", fnExecuteGlobal, 1, 1},
            {"GetRef", fnGetRef, 1, 1},
            {"CreateObject", fnCreateObject, 1, 2},
            {"GetObject", fnGetObject, 0, 2},
            {"RGB", fnRGB, 3, 3},
            {"ScriptEngine", fnScriptEngine, 0, 0},
            {"ScriptEngineMajorVersion", fnMajor, 0, 0},
            {"ScriptEngineMinorVersion", fnMinor, 0, 0},
            {"ScriptEngineBuildVersion", fnBuild, 0, 0},
            {"GetLocale", fnGetLocale, 0, 0},
            {"SetLocale", fnSetLocale, 0, 1},
        };
        // The groups append to v, so their entries come after the ones above. If two entries had
        // the same name, index() would keep the later one, because QHash::insert replaces the
        // value.
        addStringBuiltins(v);
        addConversionBuiltins(v);
        addMathBuiltins(v);
        addDateBuiltins(v);
        return v;
    }();
    return t;
}

// Calling table() here makes sure it is filled before its positions are recorded. Keys are
// lowercase because script names ignore case: "MsgBox" is stored as "msgbox".
const QHash<QString, int>& index()
{
    static const QHash<QString, int> idx = [] {
        QHash<QString, int> h;
        const auto& t = table();
        for (size_t i = 0; i < t.size(); ++i)
            h.insert(QString::fromLatin1(t[i].name).toLower(), int(i));
        return h;
    }();
    return idx;
}

const QHash<QString, Variant>& constants()
{
    static const QHash<QString, Variant> c = [] {
        QHash<QString, Variant> h;
        auto add = [&](const char* name, const Variant& v) { h.insert(QString::fromLatin1(name).toLower(), v); };
        // The subtype is part of a constant's value, as TypeName and VarType show it: i16 makes an
        // Integer and i32 a Long.
        auto i16 = [](int v) { return Variant::integer(std::int16_t(v)); };
        auto i32 = [](std::int64_t v) { return Variant::longValue(std::int32_t(v)); };
        add("vbCr", Variant(QStringLiteral("\r")));
        add("vbLf", Variant(QStringLiteral("\n")));
        add("vbCrLf", Variant(QStringLiteral("\r\n")));
        add("vbNewLine", Variant(QStringLiteral("\r\n")));
        add("vbTab", Variant(QStringLiteral("\t")));
        add("vbNullChar", Variant(QString(QChar(0))));
        add("vbNullString", Variant(QString()));
        add("vbFormFeed", Variant(QStringLiteral("\f")));
        add("vbVerticalTab", Variant(QStringLiteral("\v")));
        // True is -1, all bits set, so that a bitwise Not turns it into 0 and back.
        add("vbTrue", i16(-1));
        add("vbFalse", i16(0));
        // The same -2 that tristate() in the Format functions reads as "use the default".
        add("vbUseDefault", i16(-2));
        add("vbBinaryCompare", i16(0));
        add("vbTextCompare", i16(1));
        add("vbDatabaseCompare", i16(2));
        add("vbObjectError", i32(kObjectErrorBase));
        // Colours.
        add("vbBlack", i32(0x000000));
        // The byte order is blue, green, red from the top, as in fnRGB: RGB(255, 0, 0) gives
        // 0x0000FF.
        add("vbRed", i32(0x0000FF));
        add("vbGreen", i32(0x00FF00));
        add("vbYellow", i32(0x00FFFF));
        add("vbBlue", i32(0xFF0000));
        add("vbMagenta", i32(0xFF00FF));
        add("vbCyan", i32(0xFFFF00));
        add("vbWhite", i32(0xFFFFFF));
        // Dates.
        add("vbSunday", i16(1));
        // Weekdays count from Sunday as 1, which leaves 0 free for the system's own setting.
        add("vbMonday", i16(2));
        add("vbTuesday", i16(3));
        add("vbWednesday", i16(4));
        add("vbThursday", i16(5));
        add("vbFriday", i16(6));
        add("vbSaturday", i16(7));
        add("vbUseSystemDayOfWeek", i16(0));
        add("vbUseSystem", i16(0));
        add("vbFirstJan1", i16(1));
        add("vbFirstFourDays", i16(2));
        add("vbFirstFullWeek", i16(3));
        add("vbGeneralDate", i16(0));
        // The date format values 0 to 4 must match the cases in fnFormatDateTime.
        add("vbLongDate", i16(1));
        add("vbShortDate", i16(2));
        add("vbLongTime", i16(3));
        add("vbShortTime", i16(4));
        // MsgBox.
        add("vbOKOnly", i16(0));
        // Scripts add one value from each group: vbYesNo + vbQuestion + vbDefaultButton2 is 4 + 32
        // + 256 = 292. The icon values are not separate bits, since 48 is 16 + 32, so the icon
        // must be compared as a whole.
        add("vbOKCancel", i16(1));
        add("vbAbortRetryIgnore", i16(2));
        add("vbYesNoCancel", i16(3));
        add("vbYesNo", i16(4));
        add("vbRetryCancel", i16(5));
        add("vbCritical", i16(16));
        add("vbQuestion", i16(32));
        add("vbExclamation", i16(48));
        add("vbInformation", i16(64));
        add("vbDefaultButton1", i16(0));
        add("vbDefaultButton2", i16(256));
        add("vbDefaultButton3", i16(512));
        add("vbDefaultButton4", i16(768));
        add("vbApplicationModal", i16(0));
        add("vbSystemModal", i16(4096));
        add("vbMsgBoxHelpButton", i32(16384));
        add("vbMsgBoxSetForeground", i32(65536));
        add("vbMsgBoxRight", i32(524288));
        add("vbMsgBoxRtlReading", i32(1048576));
        add("vbOK", i16(1));
        // Answers of MsgBox, numbered apart from the button sets above: 4 is vbYesNo as an
        // argument but vbRetry as an answer.
        add("vbCancel", i16(2));
        add("vbAbort", i16(3));
        add("vbRetry", i16(4));
        add("vbIgnore", i16(5));
        add("vbYes", i16(6));
        add("vbNo", i16(7));
        // VarType.
        add("vbEmpty", i16(0));
        add("vbNull", i16(1));
        add("vbInteger", i16(2));
        add("vbLong", i16(3));
        add("vbSingle", i16(4));
        add("vbDouble", i16(5));
        add("vbCurrency", i16(6));
        add("vbDate", i16(7));
        add("vbString", i16(8));
        add("vbObject", i16(9));
        add("vbError", i16(10));
        add("vbBoolean", i16(11));
        add("vbVariant", i16(12));
        add("vbDataObject", i16(13));
        add("vbDecimal", i16(14));
        add("vbByte", i16(17));
        // A flag added to the element type: an array of Variants is 8192 + 12 = 8204.
        add("vbArray", i16(8192));
        return h;
    }();
    return c;
}

} // namespace

// Returns -1 for an unknown name. Test for it before calling builtinInfo(), which indexes the
// table without a range check.
int findBuiltin(QStringView name)
{
    return index().value(name.toString().toLower(), -1);
}

const BuiltinInfo& builtinInfo(int id)
{
    return table()[size_t(id)];
}

// When the name is unknown, value is left as it was. The caller gets a copy, so changing it does
// not affect the shared table.
bool findBuiltinConstant(QStringView name, Variant& value)
{
    const auto& c = constants();
    auto it = c.constFind(name.toString().toLower());
    if (it == c.constEnd())
        return false;
    value = *it;
    return true;
}

} // namespace vbs
