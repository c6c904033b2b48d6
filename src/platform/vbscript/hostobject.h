#pragma once
// A base for the host's objects: members declared by name with typed parameters.
// Arguments are converted to the declared types before the member runs (a value
// that does not fit is a run-time error of the calling line), left-out trailing
// arguments take their defaults, and properties may be read, assigned (Let) and
// set to objects (Set).
#include "platform/vbscript/vbsobject.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <new>
#include <vector>

namespace vbs {

enum class ParamType : std::uint8_t {
    Variant, // passed as it is
    Boolean,
    Byte,
    Integer,
    Long,
    Single,
    Double,
    Currency,
    Date,
    String,
    Object, // an object or Nothing
};

struct HostParam {
    QString name;
    ParamType type = ParamType::Variant;
    bool optional = false;
    Variant defaultValue; // of an optional parameter
    bool byRef = false;   // the member may write the caller's variable (HostCall::out)

    static HostParam required(const QString& name, ParamType type = ParamType::Variant)
    {
        return HostParam{name, type, false, Variant(), false};
    }
    static HostParam optionalParam(const QString& name, ParamType type, const vbs::Variant& value)
    {
        return HostParam{name, type, true, value, false};
    }
    static HostParam reference(const QString& name)
    {
        return HostParam{name, ParamType::Variant, false, Variant(), true};
    }
};

// Converts a value to a declared type (Variant leaves it as it is).
vbs::Variant convertTo(const vbs::Variant& value, ParamType type);

// The arguments of one call, already converted. Only the declared parameters' values
// are made (a hook called before every statement stays cheap).
class HostCall {
public:
    HostCall() = default;
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
    ~HostCall()
    {
        for (int i = 0; i < m_built; ++i)
            slot(i).~Variant();
    }

    int count() const { return m_count; }
    const vbs::Variant& operator[](int i) const { return at(i); }
    // Whether the script passed argument i (not left out).
    bool given(int i) const { return i >= 0 && i < kMax && (m_given >> i) & 1u; }
    bool boolean(int i) const { return at(i).boolValue(); }
    std::int16_t integer(int i) const { return at(i).integerValue(); }
    std::int32_t longValue(int i) const { return at(i).longValue(); }
    double number(int i) const { return at(i).toDouble(); }
    double date(int i) const { return at(i).dateValue(); }
    QString string(int i) const { return at(i).toString(); }
    vbs::Object* object(int i) const { return at(i).objectValue(); }
    // The caller's variable behind a ByRef parameter.
    vbs::Variant& out(int i) const { return *m_refs[size_t(i)]; }
    // The assigned value of a property Let or Set, converted to the property's type.
    const vbs::Variant& value() const { return m_assigned; }

private:
    friend class HostObject;
    static constexpr int kMax = 16;
    vbs::Variant& slot(int i) const
    {
        return const_cast<vbs::Variant*>(reinterpret_cast<const vbs::Variant*>(m_storage))[i];
    }
    const vbs::Variant& at(int i) const;
    // Makes the value of the next parameter.
    vbs::Variant& add(vbs::Variant v)
    {
        vbs::Variant* p = new (&slot(m_built)) vbs::Variant(std::move(v));
        ++m_built;
        return *p;
    }

    alignas(vbs::Variant) unsigned char m_storage[kMax * sizeof(vbs::Variant)];
    std::array<vbs::Variant*, kMax> m_refs;
    vbs::Variant m_assigned;
    int m_count = 0;
    int m_built = 0;
    std::uint32_t m_given = 0; // bit i: argument i was passed
};

class HostObject : public Object {
public:
    explicit HostObject(const QString& typeName);
    QString typeName() const override { return m_typeName; }
    int findMember(QStringView name) const override;
    void invoke(int member, InvokeKind kind, const Args& args, vbs::Variant& result) override;
    bool safeForScripting() const override { return m_safe; }
    const EarlyMember* earlyMember(QStringView name) const override;

protected:
    using Getter = std::function<vbs::Variant(HostCall&)>;
    using Setter = std::function<void(HostCall&)>;

    // A method (Sub or Function): a statement call or a value.
    void addMethod(const QString& name, std::vector<HostParam> params, Getter fn);
    // A property: readable, and assignable when `let` is given; `valueType` is the type
    // of the assigned value.
    void addProperty(const QString& name, std::vector<HostParam> params, Getter get,
                     ParamType valueType = ParamType::Variant, Setter let = {});
    void addPropertySet(const QString& name, std::vector<HostParam> params, Setter set);
    // A method bound early (EarlyMember): required Long or Integer parameters, at most
    // EarlyMember::kMaxArgs; its value is the Boolean fn returns, or Empty with
    // emptyResult. Calls the compiler cannot bind (through a variable, With, a left-out
    // or computed argument) reach fn through the usual argument handling. A shortcut
    // (its words given) lets early-bound calls skip fn while it has nothing to do.
    void addEarlyMethod(const QString& name, std::vector<HostParam> params, EarlyMember::Fn fn, void* context,
                        bool emptyResult = false, const EarlyShortcut& shortcut = {});
    void setDefaultMember(const QString& name);
    void setSafeForScripting(bool safe) { m_safe = safe; }

private:
    struct Member {
        QString name;
        std::vector<HostParam> params;
        Getter method;
        Getter get;
        Setter let;
        Setter set;
        ParamType valueType = ParamType::Variant;
        EarlyMember early; // fn set: bound early
    };
    Member& member(const QString& name);
    void prepare(const Member& m, const Args& args, int argc, HostCall& call) const;

    QString m_typeName;
    std::vector<Member> m_members;
    QHash<QString, int> m_ids;
    int m_default = -1;
    bool m_safe = true;
};

} // namespace vbs
