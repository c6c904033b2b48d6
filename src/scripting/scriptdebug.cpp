#include "scripting/scriptdebug.h"

#include "scripting/scripthost.h"

#include "comm/engineinterfaces.h"

ScriptDebug::ScriptDebug(ScriptHost& host) : HostObject(QStringLiteral("ClDebug")), m_host(host)
{
    using P = vbs::HostParam;
    using T = vbs::ParamType;
    using V = vbs::Variant;
    addProperty(
        QStringLiteral("mode"), {}, [this](vbs::HostCall&) { return V::integer(static_cast<std::int16_t>(m_mode)); },
        T::Integer, [this](vbs::HostCall& c) { m_mode = c.value().integerValue() > 0 ? 1 : 0; });
    addMethod(QStringLiteral("Assert"), {P::required(QStringLiteral("assertCondition"), T::Boolean)},
              [this](vbs::HostCall& c) {
                  if (m_mode > 0 && !c.boolean(0)) {
                      printMsg(QStringLiteral("Assert is False"));
                      m_host.pauseContinueScript(false);
                  }
                  return V();
              });
    addMethod(QStringLiteral("Break"), {}, [this](vbs::HostCall&) {
        if (m_mode > 0) {
            printMsg(QStringLiteral("Break reached"));
            m_host.pauseContinueScript(false);
        }
        return V();
    });
    addMethod(QStringLiteral("PrintMsg"), {P::required(QStringLiteral("debugMsg"), T::String)},
              [this](vbs::HostCall& c) {
                  printMsg(c.string(0));
                  return V();
              });
}

void ScriptDebug::printMsg(const QString& debugMsg)
{
    if (m_mode <= 0)
        return;
    m_host.setCurrentScriptLine(m_host.state().currentScriptPosition.generatedLine);
    const ScriptHost::Parts& p = m_host.parts();
    const QString text = QStringLiteral("\r\n") + p.comm.getTimeStampText(QDateTime(), -1) +
                         QStringLiteral(" line #%1 Debug: ").arg(m_host.state().currentScriptPosition.sourceLine) +
                         debugMsg + QStringLiteral("\r\n");
    p.access.printSystemMessage(text, false);
}
