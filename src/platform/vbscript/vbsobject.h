#pragma once
// Late-bound objects as scripts see them: members are found by name (case-insensitive)
// and invoked with a list of arguments. Script classes, the run-time library's objects
// and the host's objects all derive from Object.
#include "platform/vbscript/variant.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vbs {

enum class InvokeKind : std::uint8_t {
    Method, // a call statement: obj.Member args
    Get,    // a value: x = obj.Member(args) (method or property)
    Let,    // obj.Member(args) = value; the value is the last argument
    Set,    // Set obj.Member(args) = object; the object is the last argument
};

// The arguments of a call. Each one is the caller's variable when the script passed
// a variable (so a member may write it, like a ByRef parameter), else a temporary.
class Args {
public:
    Args() = default;
    Args(Variant* const* ptrs, int count) : m_ptrs(ptrs), m_count(count) {}

    int count() const { return m_count; }
    const Variant& operator[](int i) const { return m_ptrs[i]->deref(); }
    // The caller's variable behind argument i, for writing.
    Variant& ref(int i) const { return m_ptrs[i]->deref(); }
    bool isMissing(int i) const { return i >= m_count || (*this)[i].isMissing(); }
    // The assigned value of a Let or Set call.
    const Variant& value() const { return (*this)[m_count - 1]; }
    Variant* const* pointers() const { return m_ptrs; }

private:
    Variant* const* m_ptrs = nullptr;
    int m_count = 0;
};

// A member that nearly always has nothing to do (a stop hook, a poll) can say so in
// words of the host: while ((*shared | *local) & mask) is zero the interpreter leaves
// its early-bound calls out, stores the first argument to *firstArgOut (when given)
// and takes False. The host keeps the words such that a call in that state would do
// exactly that and nothing else. Calls by name always call the member.
struct EarlyShortcut {
    const std::atomic<std::uint32_t>* shared = nullptr; // may be set on any thread (a timer's flag)
    const std::uint32_t* local = nullptr;               // changed on the engine's thread only
    std::uint32_t mask = 0;
    std::int32_t* firstArgOut = nullptr;
};

// The words of members without a shortcut: always set.
inline const std::atomic<std::uint32_t> kEarlyAlwaysShared{~0u};
inline constexpr std::uint32_t kEarlyAlwaysLocal = ~0u;

// A member that the compiler binds to a direct native call: whole-number arguments
// (Long, or Integer where the bit says so), a Boolean result, nothing looked up by
// name when it runs. The same function serves the member's late-bound calls, so both
// ways behave alike. It may throw ScriptError as any member may.
struct EarlyMember {
    static constexpr int kMaxArgs = 4;
    using Fn = bool (*)(void* context, const std::int32_t* args);
    // The shortcut's words first: they are read on every call.
    const std::atomic<std::uint32_t>* shared = &kEarlyAlwaysShared;
    const std::uint32_t* local = &kEarlyAlwaysLocal;
    std::int32_t* firstArgOut = nullptr;
    std::uint32_t mask = ~0u;
    std::uint8_t argc = 0;
    std::uint8_t integerArgs = 0; // bit i: argument i is an Integer (-32768..32767)
    bool emptyResult = false;     // a Sub: its value is Empty, not the Boolean
    Fn fn = nullptr;
    void* context = nullptr;
};

class Object {
public:
    // The default member; members of their own start at 1.
    static constexpr int kDefaultMember = 0;
    static constexpr int kUnknownMember = -1;

    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    void addRef() { ++m_ref; }
    void release()
    {
        if (--m_ref == 0)
            destroy();
    }
    std::uint32_t refCount() const { return m_ref; }

    // TypeName() of the object.
    virtual QString typeName() const = 0;
    // The id of a member (case-insensitive), kUnknownMember when there is none.
    virtual int findMember(QStringView name) const;
    // Calls a member. Raises ScriptError (438 for members it does not support).
    virtual void invoke(int member, InvokeKind kind, const Args& args, Variant& result);
    // For Each over the object; error 451 unless it is a collection.
    virtual std::unique_ptr<Enumerator> enumerate();
    // Whether scripts may create or use it while the safe subset is on.
    virtual bool safeForScripting() const { return true; }
    // Instances of the script's own classes; the interpreter calls their methods directly.
    virtual bool isScriptClassInstance() const { return false; }
    // The member `name` when the object binds it early (null: calls go by name). The
    // compiler asks objects that the host added; those stay for the engine's life.
    virtual const EarlyMember* earlyMember(QStringView name) const;

    // Member ids stay valid for every object with the same key; call sites cache them.
    const void* dispatchKey() const { return m_dispatchKey; }

protected:
    // Called when the last reference goes; deletes the object.
    virtual void destroy() { delete this; }
    // For destroy(): takes back a reference that destroy() added for itself and tells
    // whether it was the last one.
    bool dropOwnReference() { return --m_ref == 0; }
    const void* m_dispatchKey = nullptr;

private:
    std::uint32_t m_ref = 0;
};

// A counted reference to an object.
template <typename T>
class ObjRef {
public:
    ObjRef() = default;
    ObjRef(T* p) : m_p(p) { if (m_p) m_p->addRef(); }
    ObjRef(const ObjRef& o) : m_p(o.m_p) { if (m_p) m_p->addRef(); }
    ObjRef(ObjRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <typename U>
    ObjRef(const ObjRef<U>& o) : m_p(o.get()) { if (m_p) m_p->addRef(); }
    ~ObjRef() { if (m_p) m_p->release(); }
    ObjRef& operator=(ObjRef o) noexcept { std::swap(m_p, o.m_p); return *this; }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    operator Variant() const { return Variant(static_cast<Object*>(m_p)); }

private:
    T* m_p = nullptr;
};

template <typename T, typename... A>
ObjRef<T> makeObject(A&&... args)
{
    return ObjRef<T>(new T(std::forward<A>(args)...));
}

// The value of a member that has no parameters, called with arguments: they index
// an array result or go to the default member of an object result.
Variant applyArguments(const Variant& value, const Args& args);

// What a Let assignment stores: for an object the value of its default member (again
// while that is an object); other values unchanged.
void letValue(Variant& v);

// Lower-case form used for case-insensitive member tables.
QString foldName(QStringView name);

} // namespace vbs
