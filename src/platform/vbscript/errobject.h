#pragma once
// The Err object: the last error caught by On Error Resume Next, Err.Raise, Err.Clear.
#include "platform/vbscript/vbsobject.h"

#include <QString>

namespace vbs {


class ErrObject : public Object {
public:
    QString typeName() const override { return QStringLiteral("ErrObject"); }
    int findMember(QStringView name) const override;
    void invoke(int member, InvokeKind kind, const Args& args, Variant& result) override;

    void clear();
    void set(const ScriptError& e);
    // Err.Raise: the error it raises.
    ScriptError makeRaised(const Args& args) const;

    std::int32_t number = 0;
    QString description;
    QString source;
    QString helpFile;
    std::int32_t helpContext = 0;
};

} // namespace vbs
