// TN.CalcChecksum and TN.ConvertSequenceData: computing with sequence data, allowed
// anywhere (also inside the callbacks); they send nothing and wait for nothing.
#include "scripting/scriptapp.h"

#include "scripting/commands/sequenceconversion.h"
#include "scripting/scripthost.h"

#include "model/optionvalues.h"

namespace {

// Numbers handed to commandError with the method name; a new member needs its own pair, so that an
// error is reported for the method the script called.
constexpr int kHelpChecksum = 68;
constexpr int kHelpConvert = 82;

using P = vbs::HostParam;
using T = vbs::ParamType;
using V = vbs::Variant;

} // namespace

// HostCall hands out arguments by position, so the indices in the lambdas must follow the
// parameter lists: inserting a parameter in the middle shifts the later ones.
void ScriptApp::addConversionMembers()
{
    // Optional arguments that the script leaves out arrive with the defaults given here, so the
    // lambda needs no test for missing values.
    addMethod(QStringLiteral("CalcChecksum"),
              {P::required(QStringLiteral("checksumSpec"), T::String), P::required(QStringLiteral("dataStr"), T::String),
               P::optionalParam(QStringLiteral("representation"), T::String, V(QStringLiteral("H"))),
               P::optionalParam(QStringLiteral("startPos"), T::Long, V::longValue(1)),
               P::optionalParam(QStringLiteral("endPos"), T::Long, V::longValue(-1)),
               P::optionalParam(QStringLiteral("bigEndian"), T::Boolean, V(true))},
              [this](vbs::HostCall& c) {
                  // The length limit is read at the moment of the call, so a changed tweak applies
                  // from the next call on.
                  const CommandText r = calcChecksumCommand(c.string(0), c.string(1), c.string(2), c.longValue(3),
                                                            c.longValue(4), c.boolean(5),
                                                            m_host.parts().tweaks.MaximumSequenceLen);
                  // There is no return after commandError: if it comes back, the script still
                  // receives r.value.
                  if (!r.ok())
                      commandError(QStringLiteral("CalcChecksum"), kHelpChecksum, r.error);
                  return V(r.value);
              });
    addMethod(QStringLiteral("ConvertSequenceData"),
              {P::required(QStringLiteral("conversionType"), T::String), P::required(QStringLiteral("Source"), T::String),
               P::optionalParam(QStringLiteral("representation"), T::String, V(QStringLiteral("H"))),
               P::optionalParam(QStringLiteral("bigEndian"), T::Boolean, V(true))},
              [this](vbs::HostCall& c) {
                  // Representation is argument 2 here as in CalcChecksum, but the byte order is
                  // argument 3, since this member has no start or end position.
                  const CommandText r = convertSequenceData(c.string(0), c.string(1), c.string(2), c.boolean(3),
                                                            m_host.parts().tweaks.MaximumSequenceLen);
                  if (!r.ok())
                      commandError(QStringLiteral("ConvertSequenceData"), kHelpConvert, r.error);
                  return V(r.value);
              });
}
