/*
 * Lets the host describe an object by registering functions under names, and carries out the
 * script's calls on it. The add functions fill one Member record per name, found without regard to
 * case. invoke picks the function that suits the kind of access, has prepare check and convert the
 * arguments into a HostCall, and passes that to the function. Early methods are stored twice: as a
 * plain function pointer that earlyMember hands out, and wrapped as an ordinary method for
 * late-bound calls.
 */
#include "platform/vbscript/hostobject.h"

namespace vbs {

// References are followed first, so the result is a value of its own and not a link to the
// caller's variable.
Variant convertTo(const Variant& v0, ParamType type)
{
    const Variant& v = v0.deref();
    switch (type) {
    case ParamType::Variant: return v;
    case ParamType::Boolean: return Variant(v.toBool());
    case ParamType::Byte: return Variant::byte(v.toByte());
    case ParamType::Integer: return Variant::integer(v.toInteger());
    case ParamType::Long: return Variant::longValue(v.toLong());
    case ParamType::Single: return Variant::single(v.toSingle());
    case ParamType::Double: return Variant(v.toDouble());
    case ParamType::Currency: return Variant::currency(v.toCurrency());
    case ParamType::Date: return Variant::date(v.toDate());
    case ParamType::String: return Variant(v.toString());
    case ParamType::Object:
        if (!v.isObject())
            throwError(err::TypeMismatch);
        return v;
    }
    return v;
}

HostObject::HostObject(const QString& typeName) : m_typeName(typeName)
{
    // Members are registered for each object separately, so the key is the object's own address
    // and not one shared by the type.
    m_dispatchKey = this;
}

// Finds the record or creates it; its id is the index + 1. The returned reference holds only until
// another name is added, since the vector may then move its elements.
HostObject::Member& HostObject::member(const QString& name)
{
    const QString f = name.toLower();
    auto it = m_ids.constFind(f);
    if (it != m_ids.constEnd())
        return m_members[size_t(*it - 1)];
    m_members.push_back(Member{name, {}, {}, {}, {}, {}, ParamType::Variant, {}});
    m_ids.insert(f, int(m_members.size()));
    return m_members.back();
}

void HostObject::addMethod(const QString& name, std::vector<HostParam> params, Getter fn)
{
    Member& m = member(name);
    m.params = std::move(params);
    m.method = std::move(fn);
}

void HostObject::addProperty(const QString& name, std::vector<HostParam> params, Getter get, ParamType valueType,
                             Setter let)
{
    Member& m = member(name);
    m.params = std::move(params);
    m.get = std::move(get);
    m.let = std::move(let);
    m.valueType = valueType;
}

void HostObject::addPropertySet(const QString& name, std::vector<HostParam> params, Setter set)
{
    Member& m = member(name);
    // Set shares the parameter list with Get and Let, so a list declared earlier is kept.
    if (m.params.empty())
        m.params = std::move(params);
    m.set = std::move(set);
}

void HostObject::addEarlyMethod(const QString& name, std::vector<HostParam> params, EarlyMember::Fn fn,
                                void* context, bool emptyResult, const EarlyShortcut& shortcut)
{
    EarlyMember early;
    early.fn = fn;
    early.context = context;
    early.emptyResult = emptyResult;
    early.argc = std::uint8_t(params.size());
    // If only one of the two pointers is given, the other is aimed at a constant zero, so that
    // both can be read without a test for null.
    if (shortcut.shared || shortcut.local) {
        Q_ASSERT_X(!shortcut.firstArgOut || !params.empty(), "HostObject::addEarlyMethod", "no first argument");
        static const std::atomic<std::uint32_t> noShared{0};
        static constexpr std::uint32_t noLocal = 0;
        early.shared = shortcut.shared ? shortcut.shared : &noShared;
        early.local = shortcut.local ? shortcut.local : &noLocal;
        early.mask = shortcut.mask;
        early.firstArgOut = shortcut.firstArgOut;
    }
    bool bindable = params.size() <= size_t(EarlyMember::kMaxArgs);
    for (size_t i = 0; bindable && i < params.size(); ++i) {
        const HostParam& p = params[i];
        // Early arguments travel as plain 32-bit integers, which leaves no way to omit one, pass
        // it by reference or give it another type.
        bindable = !p.optional && !p.byRef && (p.type == ParamType::Long || p.type == ParamType::Integer);
        // Bit i marks parameter i as an Integer: for (Long, Integer) the mask is 2. The late-bound
        // wrapper uses it to choose how to read each argument.
        if (p.type == ParamType::Integer)
            early.integerArgs = std::uint8_t(early.integerArgs | (1u << i));
    }
    Q_ASSERT_X(bindable, "HostObject::addEarlyMethod", "parameters an early-bound member cannot take");
    const int argc = int(params.size());
    // Late-bound calls: the arguments are converted to their declared types already.
    Getter late = [early, argc](HostCall& c) {
        std::int32_t args[EarlyMember::kMaxArgs] = {};
        for (int i = 0; i < argc && i < EarlyMember::kMaxArgs; ++i)
            args[i] = (early.integerArgs >> i) & 1u ? c.integer(i) : c.longValue(i);
        const bool r = early.fn(early.context, args);
        return early.emptyResult ? Variant() : Variant(r);
    };
    Member& m = member(name);
    m.params = std::move(params);
    m.method = std::move(late);
    // Parameters that do not fit leave a blank record, so earlyMember returns null and the method
    // remains callable through invoke.
    m.early = bindable ? early : EarlyMember{};
}

const EarlyMember* HostObject::earlyMember(QStringView name) const
{
    const int id = m_ids.value(name.toString().toLower(), 0);
    if (id <= 0)
        return nullptr;
    const Member& m = m_members[size_t(id - 1)];
    return m.early.fn ? &m.early : nullptr;
}

void HostObject::setDefaultMember(const QString& name)
{
    // The name must be registered already; an unknown one stores -1, and a default access then
    // fails in invoke.
    m_default = m_ids.value(name.toLower(), -1);
}

int HostObject::findMember(QStringView name) const
{
    return m_ids.value(name.toString().toLower(), kUnknownMember);
}

const Variant& HostCall::at(int i) const
{
    static const Variant empty;
    return i >= 0 && i < m_built ? slot(i) : empty;
}

// Fills one place for each declared parameter, whether given or not; argc leaves out the value of
// an assignment. m_given records which were present: with the first and third of three given it is
// binary 101, or 5, so a default can be told from an argument.
void HostObject::prepare(const Member& m, const Args& args, int argc, HostCall& call) const
{
    const int declared = int(m.params.size());
    if (argc > declared || declared > HostCall::kMax)
        throwError(err::WrongArgumentCount);
    call.m_count = declared;
    call.m_given = 0;
    for (int i = 0; i < declared; ++i) {
        const HostParam& p = m.params[size_t(i)];
        const bool missing = i >= argc || args[i].isMissing();
        if (missing) {
            if (!p.optional)
                throwError(err::ArgumentNotOptional);
            call.m_refs[size_t(i)] = &call.add(p.defaultValue);
            continue;
        }
        call.m_given |= 1u << i;
        Variant& value = call.add(convertTo(args[i], p.type));
        // A by-reference parameter points to the caller's variable, so the function can write to
        // it; others point to the converted copy. The conversion runs for both, so an unsuitable
        // value fails either way.
        call.m_refs[size_t(i)] = p.byRef ? &args.ref(i) : &value;
    }
}

void HostObject::invoke(int id, InvokeKind kind, const Args& args, Variant& result)
{
    if (id == kDefaultMember)
        id = m_default;
    if (id <= 0 || id > int(m_members.size()))
        throwError(err::NoSuchMember);
    const Member& m = m_members[size_t(id - 1)];
    HostCall call;
    switch (kind) {
    case InvokeKind::Method:
    case InvokeKind::Get: {
        // A method call prefers the method and a read prefers the getter, but each falls back on
        // the other, so a method can be run by merely naming it.
        const Getter& fn = (kind == InvokeKind::Method && m.method) ? m.method : (m.get ? m.get : m.method);
        if (!fn)
            throwError(err::NoSuchMember);
        if (m.params.empty() && args.count() > 0 && m.get) {
            // A property without parameters, indexed: obj.List(2).
            prepare(m, args, 0, call);
            Variant value = fn(call);
            if (value.isArray()) {
                const Variant* idx[16];
                const int n = std::min(args.count(), 16);
                for (int i = 0; i < n; ++i)
                    idx[i] = &args[i];
                result = value.arrayValue()->data[size_t(value.arrayValue()->offset(idx, n))];
                return;
            }
            if (value.isObject() && value.objectValue()) {
                ObjRef<Object> o(value.objectValue());
                o->invoke(kDefaultMember, InvokeKind::Get, args, result);
                return;
            }
            throwError(err::WrongArgumentCount);
        }
        prepare(m, args, args.count(), call);
        result = fn(call);
        return;
    }
    case InvokeKind::Let:
    case InvokeKind::Set: {
        const Setter& fn = kind == InvokeKind::Let ? m.let : m.set;
        // Set on a property that only has Let reports that an object is required; a property with
        // neither is reported as missing.
        if (!fn)
            throwError(kind == InvokeKind::Set && m.let ? err::ObjectRequired : err::NoSuchMember);
        prepare(m, args, args.count() - 1, call);
        Variant value = args.value();
        // Let reduces an object to its value before converting it to the property's type, while
        // Set hands the value over as it came.
        if (kind == InvokeKind::Let && value.isObject())
            value = value.valueOf();
        call.m_assigned = kind == InvokeKind::Let ? convertTo(value, m.valueType) : value;
        fn(call);
        return;
    }
    }
}

} // namespace vbs
