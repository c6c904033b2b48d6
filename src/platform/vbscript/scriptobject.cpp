/*
 * Implements the instances of script classes: their fields, calls to their members and the end of
 * their life. findMember turns a name into a number counted from 1, and invoke uses that number to
 * reach a procedure or a field. Procedures run in the interpreter that the class points to, with
 * the instance as their object. Each instance also enters itself in a shared registry, whose
 * closing flag keeps Class_Terminate from running.
 */
#include "platform/vbscript/scriptobject.h"

#include "platform/vbscript/interpreter.h"

namespace vbs {

Collectable::Collectable(std::shared_ptr<ObjectRegistry> registry) : m_registry(std::move(registry))
{
    if (m_registry)
        m_registry->live.insert(this);
}

// The registry holds plain pointers without references, so an object must take itself out before
// its memory goes.
Collectable::~Collectable()
{
    if (m_registry)
        m_registry->live.erase(this);
}



ScriptObject::ScriptObject(std::shared_ptr<ClassInfo> cls, std::shared_ptr<ObjectRegistry> registry)
    : Collectable(std::move(registry))
    , m_class(std::move(cls))
{
    m_dispatchKey = m_class.get();
    fields.resize(m_class->fieldNames.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!m_class->fieldIsArray[i])
            continue;
        std::vector<ArrayRep::Bound> bounds;
        // The class stores upper bounds, an ArrayRep stores counts: a field declared as a(2) has u
        // = 2 and gets 3 elements, 0 to 2.
        for (std::int32_t u : m_class->fieldArrays[i])
            bounds.push_back({0, u + 1});
        ArrayRep* a = ArrayRep::create(bounds);
        // A field declared without dimensions, a(), has no bounds and stays resizable.
        a->fixed = !bounds.empty();
        fields[i] = Variant::fromArray(a);
    }
}

QString ScriptObject::typeName() const
{
    return m_class->name;
}

int ScriptObject::findMember(QStringView name) const
{
    // Ids are keyed by lower-case name, which makes the lookup ignore case.
    auto it = m_class->memberIds.constFind(name.toString().toLower());
    if (it == m_class->memberIds.constEnd())
        return kUnknownMember;
    // A private member is reported as unknown, so callers that look names up here cannot tell it
    // from a missing one.
    if (!m_class->members[size_t(*it - 1)].isPublic)
        return kUnknownMember;
    return *it;
}

void ScriptObject::invoke(int member, InvokeKind kind, const Args& args, Variant& result)
{
    Interpreter* vm = m_class->vm;
    if (!vm)
        throwError(err::ObjectRequired);
    if (member == kDefaultMember)
        member = m_class->defaultMember;
    if (member <= 0 || member > int(m_class->members.size()))
        throwError(err::NoSuchMember);
    const ClassInfo::Member& m = m_class->members[size_t(member - 1)];
    // The called code may drop the last outside reference to this object; keep holds it until
    // invoke returns.
    ObjRef<Object> keep(this);
    Frame* caller = vm->currentFrame();
    switch (kind) {
    case InvokeKind::Get:
    case InvokeKind::Method: {
        // A call prefers the method and a read prefers the property, but each accepts the other,
        // so both forms of access reach whichever exists.
        const Function* fn = kind == InvokeKind::Method ? (m.method ? m.method : m.get) : (m.get ? m.get : m.method);
        if (fn) {
            if (args.count() > 0 && fn->nparams == 0) {
                // A value without parameters, indexed: obj.Items(0).
                Variant v;
                vm->callFunction(*fn, this, nullptr, 0, &v, caller);
                result = applyArguments(v, args);
            } else {
                vm->callFunction(*fn, this, args.pointers(), args.count(), &result, caller);
            }
            return;
        }
        if (m.field >= 0) {
            if (args.count() == 0)
                result = fields[size_t(m.field)];
            else
                result = applyArguments(fields[size_t(m.field)], args);
            return;
        }
        throwError(err::NoSuchMember);
    }
    case InvokeKind::Let:
    case InvokeKind::Set: {
        // Let and Set have no such fallback to each other; without the matching procedure a field
        // is tried next.
        const Function* fn = kind == InvokeKind::Let ? m.let : m.set;
        if (fn) {
            vm->callFunction(*fn, this, args.pointers(), args.count(), nullptr, caller);
            return;
        }
        if (m.field >= 0) {
            Variant value = args.value();
            // Let stores a plain value, so an object is first reduced through its default member;
            // Set insists on an object.
            if (kind == InvokeKind::Let)
                letValue(value);
            else if (!value.isObject())
                throwError(err::ObjectRequired);
            Variant& field = fields[size_t(m.field)];
            // The assigned value counts as an argument: obj.f = v has 1, obj.f(3) = v has 2, with
            // the index in args[0].
            if (args.count() == 1) {
                field = std::move(value);
                return;
            }
            if (!field.isArray())
                throwError(err::TypeMismatch);
            ArrayRep* a = field.arrayValue();
            // Arrays are shared between variables until one is written to. The field gets its own
            // copy here, or the write would show in the other holders too.
            if (a->ref > 1 && a->locks == 0) {
                field = Variant::fromArray(new ArrayRep(*a));
                a = field.arrayValue();
            }
            const Variant* idx[16];
            const int n = std::min(args.count() - 1, 16);
            for (int i = 0; i < n; ++i)
                idx[i] = &args[i];
            a->data[size_t(a->offset(idx, args.count() - 1))] = std::move(value);
            return;
        }
        throwError(err::NoSuchMember);
    }
    }
}

void ScriptObject::clearReferences()
{
    for (auto& f : fields)
        f.clear();
}

void ScriptObject::destroy()
{
    Interpreter* vm = m_class->vm;
    // m_terminated limits Class_Terminate to one run, even if the object survives it and is
    // released again later.
    if (!m_terminated && m_class->terminate && vm && !(m_registry && m_registry->closing)) {
        m_terminated = true;
        addRef(); // alive while Class_Terminate runs
        try {
            vm->callFunction(*m_class->terminate, this, nullptr, 0, nullptr, vm->currentFrame());
        } catch (...) {
            // Errors of Class_Terminate end it and nothing else.
        }
        if (!dropOwnReference())
            return; // the script kept a reference to it
    }
    delete this;
}

} // namespace vbs
