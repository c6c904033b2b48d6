#pragma once
// The script's global scope as an object: what Me is outside a class when the host
// added no object with global members. Its members are the global procedures, the
// global variables and the host's functions, found by name when they are used.
#include "platform/vbscript/vbsobject.h"

#include <QHash>
#include <QString>

#include <vector>

namespace vbs {

class Interpreter;
struct FunctionSlot;

class GlobalObject : public Object {
public:
    explicit GlobalObject(Interpreter* vm) : m_vm(vm) {}
    QString typeName() const override { return QStringLiteral("Object"); }
    int findMember(QStringView name) const override;
    void invoke(int member, InvokeKind kind, const Args& args, Variant& result) override;
    // The engine went (or was reset): a reference the script or the host kept fails.
    void detach() { m_vm = nullptr; }

private:
    struct Entry {
        enum Kind { Procedure, Variable, HostFunction } kind;
        FunctionSlot* slot = nullptr; // a later definition replaces the procedure in its slot
        int index = -1;               // the global or the host function
        bool readOnly = false;        // the host's objects and Err
    };
    Interpreter* m_vm;
    // Names keep their meaning for the engine's life: ids are handed out once.
    mutable std::vector<Entry> m_entries;
    mutable QHash<QString, int> m_ids;
};

} // namespace vbs
