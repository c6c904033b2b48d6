#pragma once
// Instances of the script's classes, and the registry through which the engine frees
// the objects it created that hold each other in cycles.
#include "platform/vbscript/bytecode.h"
#include "platform/vbscript/vbsobject.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace vbs {

// Objects the engine creates and that may hold references to each other (class
// instances, dictionaries). When the engine goes, the ones that reference cycles
// kept alive are emptied so that they are freed.
struct ObjectRegistry;
class Collectable : public Object {
public:
    explicit Collectable(std::shared_ptr<ObjectRegistry> registry);
    ~Collectable() override;
    virtual void clearReferences() = 0;

protected:
    std::shared_ptr<ObjectRegistry> m_registry;
};

struct ObjectRegistry {
    std::unordered_set<Collectable*> live;
    bool closing = false;
};

// An instance of a script class.
class ScriptObject : public Collectable {
public:
    ScriptObject(std::shared_ptr<ClassInfo> cls, std::shared_ptr<ObjectRegistry> registry);
    QString typeName() const override;
    int findMember(QStringView name) const override;
    void invoke(int member, InvokeKind kind, const Args& args, Variant& result) override;
    void clearReferences() override;
    ClassInfo& classInfo() const { return *m_class; }
    bool isScriptClassInstance() const override { return true; }
    std::vector<Variant> fields;

protected:
    void destroy() override;

private:
    std::shared_ptr<ClassInfo> m_class;
    bool m_terminated = false;
};

} // namespace vbs
