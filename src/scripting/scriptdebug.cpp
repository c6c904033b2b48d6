/*
 * Gives scripts a debugging object whose members share one switch, m_mode. Assert and Break test
 * the switch and go on to breakHere, which writes its message through printMsg and then pauses the
 * host, or reports on standard error when there is no window. printMsg tests the switch itself, so
 * calls from C++ are silenced as well. The position shown comes from the host's run state at the
 * time of the call.
 */
#include "scripting/scriptdebug.h"

#include "scripting/scripthost.h"

#include "comm/engineinterfaces.h"

#include <cstdio>

ScriptDebug::ScriptDebug(ScriptHost& host) : HostObject(QStringLiteral("ClDebug")), m_host(host)
{
    using P = vbs::HostParam;
    using T = vbs::ParamType;
    using V = vbs::Variant;
    // Any value above 0 is stored as 1 and the rest as 0, so after setting 5 the script reads back
    // 1.
    addProperty(
        QStringLiteral("mode"), {}, [this](vbs::HostCall&) { return V::integer(static_cast<std::int16_t>(m_mode)); },
        T::Integer, [this](vbs::HostCall& c) { m_mode = c.value().integerValue() > 0 ? 1 : 0; });
    addMethod(QStringLiteral("Assert"), {P::required(QStringLiteral("assertCondition"), T::Boolean)},
              [this](vbs::HostCall& c) {
                  if (m_mode > 0 && !c.boolean(0))
                      breakHere(QStringLiteral("Assert is False"));
                  return V();
              });
    addMethod(QStringLiteral("Break"), {}, [this](vbs::HostCall&) {
        if (m_mode > 0)
            breakHere(QStringLiteral("Break reached"));
        return V();
    });
    addMethod(QStringLiteral("PrintMsg"), {P::required(QStringLiteral("debugMsg"), T::String)},
              [this](vbs::HostCall& c) {
                  printMsg(c.string(0));
                  return V();
              });
}

void ScriptDebug::breakHere(const QString& message)
{
    // Printed before the pause, so the reason is already in the windows when the script stands
    // still.
    printMsg(message);
    if (m_host.hasWindow()) {
        m_host.pauseContinueScript(false);
        return;
    }
    // Without a window nobody could continue: the pause would hold the run for ever.
    // The run goes on, and standard error says where it would have stopped.
    std::fprintf(stderr, "Debug [script break]: line #%d Debug: %s (a run without a window does not pause)\n",
                 m_host.state().currentScriptPosition.sourceLine, qPrintable(message));
    std::fflush(stderr);
}

void ScriptDebug::printMsg(const QString& debugMsg)
{
    if (m_mode <= 0)
        return;
    // The host gets the line in the generated script, while the message names the line in the
    // source.
    m_host.setCurrentScriptLine(m_host.state().currentScriptPosition.generatedLine);
    const ScriptHost::Parts& p = m_host.parts();
    // The line number is filled in before debugMsg is appended, so a "%1" in the script's text
    // stays as it is.
    const QString text = QStringLiteral("\r\n") + p.comm.getTimeStampText(QDateTime(), -1) +
                         QStringLiteral(" line #%1 Debug: ").arg(m_host.state().currentScriptPosition.sourceLine) +
                         debugMsg + QStringLiteral("\r\n");
    p.access.printSystemMessage(text, false);
}
