/*
 * Makes the interpreter's global names usable as members of an object. findMember resolves a name
 * once and keeps the finding as an entry, whose number invoke later uses to call the procedure,
 * reach the variable or run the host function. After detach, lookups find nothing and calls fail.
 */
#include "platform/vbscript/globalobject.h"

#include "platform/vbscript/interpreter.h"

namespace vbs {

int GlobalObject::findMember(QStringView name) const
{
    if (!m_vm)
        return kUnknownMember;
    const QString f = foldName(name);
    auto it = m_ids.constFind(f);
    if (it != m_ids.constEnd())
        return *it;
    // The first match wins: procedure, then variable, then host function. A slot without a
    // function is passed over, but a private procedure hides the other two. Failed lookups are not
    // stored, so a name defined later can still be found.
    Entry e{Entry::Procedure};
    FunctionSlot* slot = m_vm->procedureSlot(f, false);
    if (slot && slot->fn) {
        if (!slot->fn->isPublic)
            return kUnknownMember;
        e.slot = slot;
    } else if (const auto* g = m_vm->findGlobal(f)) {
        e.kind = Entry::Variable;
        e.index = g->index;
        e.readOnly = g->readOnly;
    } else if (const int host = m_vm->findHostFunction(f); host >= 0) {
        e.kind = Entry::HostFunction;
        e.index = host;
    } else {
        return kUnknownMember;
    }
    m_entries.push_back(e);
    // Ids start at 1, so invoke subtracts one to get the index.
    const int id = int(m_entries.size());
    m_ids.insert(f, id);
    return id;
}

void GlobalObject::invoke(int member, InvokeKind kind, const Args& args, Variant& result)
{
    if (!m_vm)
        throwError(err::ObjectRequired);
    if (member <= 0 || member > int(m_entries.size()))
        throwError(err::NoSuchMember);
    const Entry& e = m_entries[size_t(member - 1)];
    const bool assign = kind == InvokeKind::Let || kind == InvokeKind::Set;
    // The called code may drop the last reference to this object; this one keeps it alive until
    // the call returns.
    ObjRef<Object> keep(this);
    switch (e.kind) {
    case Entry::Procedure: {
        // Read at call time, so that an id handed out earlier reaches the procedure's newest
        // definition.
        const Function* fn = e.slot->fn;
        if (!fn || assign)
            throwError(err::NoSuchMember);
        Frame* caller = m_vm->currentFrame();
        if (args.count() > 0 && fn->nparams == 0 && fn->kind == Function::Func) {
            // A result without parameters, indexed: Me.Items(0).
            Variant v;
            m_vm->callFunction(*fn, nullptr, nullptr, 0, &v, caller);
            result = applyArguments(v, args);
            return;
        }
        m_vm->callFunction(*fn, nullptr, args.pointers(), args.count(), &result, caller);
        return;
    }
    case Entry::Variable: {
        Variant& var = m_vm->global(e.index);
        if (!assign) {
            result = args.count() == 0 ? var : applyArguments(var, args);
            return;
        }
        if (e.readOnly)
            throwError(err::IllegalAssignment);
        if (args.count() != 1)
            throwError(err::WrongArgumentCount);
        Variant value = args.value();
        if (kind == InvokeKind::Let)
            letValue(value);
        else if (!value.isObject())
            throwError(err::ObjectRequired);
        var = std::move(value);
        return;
    }
    case Entry::HostFunction:
        if (assign)
            throwError(err::NoSuchMember);
        result = m_vm->hostFunction(e.index)(args);
        return;
    }
}

} // namespace vbs
