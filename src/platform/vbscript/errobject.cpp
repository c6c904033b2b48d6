/*
 * Holds the fields of the script's last error and serves them as properties. Reads and Let
 * assignments go straight to the fields, set fills them from a caught ScriptError, and clear
 * resets them. Raise builds a new ScriptError from its arguments and the current fields and throws
 * it, leaving the fields themselves unchanged.
 */
#include "platform/vbscript/errobject.h"

namespace vbs {

namespace {
// Numbered in the order of the names in findMember, which returns the position plus one.
enum ErrMember { ErrNumber = 1, ErrDescription, ErrSource, ErrHelpFile, ErrHelpContext, ErrRaise, ErrClear };
}

int ErrObject::findMember(QStringView name) const
{
    static const char* const names[] = {"number", "description", "source", "helpfile", "helpcontext", "raise", "clear"};
    for (int i = 0; i < 7; ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return kUnknownMember;
}

void ErrObject::invoke(int member, InvokeKind kind, const Args& args, Variant& result)
{
    if (member == kDefaultMember)
        member = ErrNumber;
    const bool put = kind == InvokeKind::Let;
    // No member takes an object, so Set is refused before the member is even looked at.
    if (kind == InvokeKind::Set)
        throwError(err::NoSuchMember);
    switch (member) {
    case ErrNumber:
        if (put)
            number = args.value().toLong();
        else
            result = Variant::longValue(number);
        return;
    case ErrDescription:
        if (put)
            description = args.value().toString();
        else
            result = Variant(description);
        return;
    case ErrSource:
        if (put)
            source = args.value().toString();
        else
            result = Variant(source);
        return;
    case ErrHelpFile:
        if (put)
            helpFile = args.value().toString();
        else
            result = Variant(helpFile);
        return;
    case ErrHelpContext:
        if (put)
            helpContext = args.value().toLong();
        else
            result = Variant::longValue(helpContext);
        return;
    case ErrRaise:
        if (put)
            throwError(err::NoSuchMember);
        throw makeRaised(args);
    case ErrClear:
        if (put)
            throwError(err::NoSuchMember);
        clear();
        return;
    default: throwError(err::NoSuchMember);
    }
}

void ErrObject::clear()
{
    number = 0;
    description.clear();
    source.clear();
    helpFile.clear();
    helpContext = 0;
}

void ErrObject::set(const ScriptError& e)
{
    number = e.number();
    description = e.description();
    source = e.source();
    helpFile = e.helpFile;
    helpContext = e.helpContext;
}

ScriptError ErrObject::makeRaised(const Args& args) const
{
    // The number is required and up to four more arguments may follow; any of those may be
    // skipped.
    if (args.count() < 1 || args.count() > 5 || args.isMissing(0))
        throwError(err::WrongArgumentCount, QStringLiteral("Err.Raise"));
    // Numbers are 1 to 65535, or HRESULTs (negative).
    const std::int32_t raw = args[0].toLong();
    const std::int32_t n = errorNumberOfHresult(raw);
    // 70000 is above 65535 and fails here whatever number was derived from it.
    if (n == 0 || raw > 0xFFFF)
        throwError(err::InvalidProcedureCall, QStringLiteral("Err.Raise"));
    // Values left out come from the Err object, as long as it has them.
    QString src = source.isEmpty() ? QString::fromLatin1(kRuntimeErrorSource) : source;
    if (!args.isMissing(1))
        src = args[1].toString();
    QString desc = description.isEmpty() ? errorDescription(n) : description;
    if (!args.isMissing(2))
        desc = args[2].toString();
    ScriptError e(n, desc, src);
    e.helpFile = args.isMissing(3) ? helpFile : args[3].toString();
    e.helpContext = args.isMissing(4) ? helpContext : args[4].toLong();
    return e;
}

} // namespace vbs
