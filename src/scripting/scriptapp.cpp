// The frame of TN: start and end of the object, the stop hook, the polls, the guards
// and the command-error rule.
#include "scripting/scriptapp.h"

#include "scripting/scripthost.h"

#include "comm/commengine.h"
#include "comm/engineinterfaces.h"
#include "comm/loggingservices.h"
#include "comm/sequencequeue.h"
#include "comm/viewbuffers.h"
#include "core/timing.h"
#include "settings/programoptions.h"

namespace {

constexpr int kHelpQuit = 74;

// Clears the callback flags however the callback returns.
class CallbackScope {
public:
    explicit CallbackScope(ScriptRunState& state) : m_state(state) {}
    ~CallbackScope()
    {
        m_state.insideOnSend = false;
        m_state.insideOnReceive = false;
    }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    ScriptRunState& m_state;
};

} // namespace

ScriptApp::ScriptApp(ScriptHost& host) : HostObject(QStringLiteral("clScriptApp")), m_host(host)
{
    addFrameMembers();
    addEventMembers();
    addCommunicationMembers();
    addSequenceMembers();
    addProjectMembers();
    addTransferMembers();
    addConversionMembers();

    const ScriptHost::Parts& p = m_host.parts();
    state().scriptStopRequest = false;
    p.comm.views().initScriptCommBuffers();
    p.access.resetReceiveSequences(-1, true, true);
    savedContentsFilter = p.options.values.ContentFilter;
}

ScriptRunState& ScriptApp::state()
{
    return m_host.state();
}

bool ScriptApp::monitoring() const
{
    return m_host.parts().options.values.comm.CommType == 1;
}

double ScriptApp::nowMs()
{
    return steadyMilliseconds();
}

void ScriptApp::step(bool allowSleep)
{
    m_host.parts().comm.processIdleCycle(false, allowSleep);
    m_host.pacer().stepDone();
}

bool ScriptApp::mayWait() const
{
    return !m_host.state().scriptStopRequest && !m_host.parts().view.quitRequested();
}

void ScriptApp::addFrameMembers()
{
    using P = vbs::HostParam;
    using T = vbs::ParamType;
    addProperty(QStringLiteral("InternalTNF_Stop"), {P::required(QStringLiteral("nextLineNo"), T::Long)},
                [this](vbs::HostCall& c) { return vbs::Variant(stopHook(c.longValue(0))); });
    addMethod(QStringLiteral("InternalTNF_PrepareOnSend"), {}, [this](vbs::HostCall&) {
        pollSend();
        return vbs::Variant(false);
    });
    addMethod(QStringLiteral("InternalTNF_PrepareOnReceive"), {}, [this](vbs::HostCall&) {
        pollReceive();
        return vbs::Variant(false);
    });
    addMethod(QStringLiteral("InternalTNF_PrepareOnEvents"), {}, [this](vbs::HostCall&) {
        pollReceive();
        pollSend();
        return vbs::Variant(false);
    });
    addMethod(QStringLiteral("InternalTNF_LeaveEvent"), {}, [this](vbs::HostCall&) {
        leaveEvent();
        return vbs::Variant();
    });
    addMethod(QStringLiteral("Quit"), {}, [this](vbs::HostCall&) {
        quit();
        return vbs::Variant();
    });
    m_stopMember = findMember(u"InternalTNF_Stop");
    m_sendPollMember = findMember(u"InternalTNF_PrepareOnSend");
    m_receivePollMember = findMember(u"InternalTNF_PrepareOnReceive");
    m_eventsPollMember = findMember(u"InternalTNF_PrepareOnEvents");
    m_leaveMember = findMember(u"InternalTNF_LeaveEvent");
}

void ScriptApp::invoke(int member, vbs::InvokeKind kind, const vbs::Args& args, vbs::Variant& result)
{
    if (kind == vbs::InvokeKind::Method || kind == vbs::InvokeKind::Get) {
        if (member == m_stopMember && args.count() == 1 && !args.isMissing(0)) {
            result = vbs::Variant(stopHook(args[0].toLong()));
            return;
        }
        if (args.count() == 0) {
            if (member == m_receivePollMember) {
                pollReceive();
                result = vbs::Variant(false);
                return;
            }
            if (member == m_sendPollMember) {
                pollSend();
                result = vbs::Variant(false);
                return;
            }
            if (member == m_eventsPollMember) {
                pollReceive();
                pollSend();
                result = vbs::Variant(false);
                return;
            }
        }
    }
    HostObject::invoke(member, kind, args, result);
}

// ---- the frame --------------------------------------------------------------------------------

bool ScriptApp::stopHook(std::int32_t nextLineNo)
{
    ScriptRunState& st = state();
    if (!st.scriptStopRequest && (m_host.pacer().takeDueStep() || st.scriptState == SCRIPT_PAUSED)) {
        const ScriptHost::Parts& p = m_host.parts();
        // Inside a callback only window events and pending commands are handled; paused,
        // the steps wait for them.
        bool first = true;
        do {
            p.comm.processIdleCycle(st.insideEvent(), !first);
            first = false;
        } while (st.scriptState == SCRIPT_PAUSED && mayWait());
        m_host.pacer().stepDone();
    }
    st.currentScriptPosition.generatedLine = nextLineNo;
    if (st.scriptStopRequest)
        m_host.requestStop();
    return st.scriptStopRequest;
}

void ScriptApp::pollReceive()
{
    ScriptRunState& st = state();
    if (st.insideEvent() || st.scriptStopRequest)
        return;
    ClSequenceQueue& queue = m_host.parts().access.receiveEventQueue();
    while (!st.scriptStopRequest) {
        // Events a callback has had (one that ended in an error stays the head).
        while (!queue.queueEmpty() && (queue.seqTag(false) & 0x10))
            queue.removeFromQueue();
        if (queue.queueEmpty())
            return;
        queue.setSeqTag(false, static_cast<qint16>(queue.seqTag(false) | 0x10));
        {
            CallbackScope scope(st);
            st.insideOnReceive = true;
            m_host.callScriptProcedure(QStringLiteral("TN_OnReceive"));
        }
    }
}

void ScriptApp::pollSend()
{
    ScriptRunState& st = state();
    if (st.insideEvent() || st.scriptStopRequest)
        return;
    const ScriptHost::Parts& p = m_host.parts();
    if (!p.view.commRunning() || monitoring()) {
        st.insideOnSend = false;
        return;
    }
    ClSequenceQueue& queue = p.access.sendQueue();
    while (!queue.queueEmpty() && !st.scriptStopRequest) {
        const qint16 tag = queue.seqTag(false);
        if (tag & SENDTAG_HANDED_TO_ONSEND) {
            // Busy transmitter: the pump sends it as soon as it can.
            if (!p.access.sendNextQueuedSequence())
                return;
            continue;
        }
        queue.setSeqTag(false, static_cast<qint16>(tag | SENDTAG_HANDED_TO_ONSEND));
        {
            CallbackScope scope(st);
            st.insideOnSend = true;
            m_host.callScriptProcedure(QStringLiteral("TN_OnSend"));
        }
        if (!queue.queueEmpty() && (queue.seqTag(false) & SENDTAG_HANDED_TO_ONSEND))
            queue.setSeqTag(false, static_cast<qint16>(queue.seqTag(false) | SENDTAG_ONSEND_DONE));
    }
}

void ScriptApp::leaveEvent()
{
    state().insideOnSend = false;
    state().insideOnReceive = false;
}

void ScriptApp::quit()
{
    ScriptRunError& error = state().scriptError;
    error.number = kScriptQuitCode;
    error.source = QStringLiteral("TN.Quit");
    error.description.clear();
    error.helpContext = kHelpQuit;
    m_host.requestStop();
}

// ---- guards and errors ----------------------------------------------------------------------

void ScriptApp::commandError(const QString& method, int helpId, const QString& message)
{
    m_host.setScriptCommandError(QStringLiteral("TN"), method, helpId, message);
}

bool ScriptApp::checkInsideOnSend(const QString& method, int helpId)
{
    if (state().insideOnSend)
        return true;
    commandError(method, helpId, QStringLiteral("Only allowed inside the TN_OnSend() subroutine"));
    return false;
}

bool ScriptApp::checkInsideOnReceive(const QString& method, int helpId)
{
    if (state().insideOnReceive)
        return true;
    commandError(method, helpId, QStringLiteral("Only allowed inside the TN_OnReceive() subroutine"));
    return false;
}

bool ScriptApp::checkNotInsideEvent(const QString& method, int helpId)
{
    if (!state().insideEvent())
        return true;
    commandError(method, helpId, QStringLiteral("Not allowed inside the TN_OnSend() or TN_OnReceive() subroutine"));
    return false;
}

bool ScriptApp::checkNotInsideOnSend(const QString& method, int helpId)
{
    if (!state().insideOnSend)
        return true;
    commandError(method, helpId, QStringLiteral("Not allowed inside the TN_OnSend() subroutine"));
    return false;
}

bool ScriptApp::ensureCommunicationStarted(const QString& method, int helpId)
{
    const ScriptHost::Parts& p = m_host.parts();
    if (p.view.commRunning())
        return true;
    p.comm.startCommunication(false);
    if (!p.view.commRunning()) {
        commandError(method, helpId, p.view.runFlags().lastCommErrorText);
        return false;
    }
    commStartedByScript = true;
    return true;
}

// ---- end of the object ------------------------------------------------------------------------

void ScriptApp::end()
{
    ScriptRunState& st = state();
    const ScriptHost::Parts& p = m_host.parts();
    if (st.scriptError.number == kScriptQuitCode) {
        st.scriptStopRequest = false;
        st.scriptError.number = 0;
    }
    if (commStartedByScript) {
        if (!st.scriptStopRequest) {
            // What the script queued goes out first; the wait ends when communication
            // stops (a stop action, a snapshot, a channel error) or the program quits.
            ClSequenceQueue& queue = p.access.sendQueue();
            while (!queue.queueEmpty() && !st.scriptStopRequest && p.view.commRunning() && !p.view.quitRequested())
                p.comm.processIdleCycle(false, true);
            if (!st.scriptStopRequest && p.view.commRunning())
                p.comm.processIdleCycle(false, false);
        }
        p.comm.stopCommunication();
        commStartedByScript = false;
    }
    if (logStartedByScript) {
        p.logging.stopLogging(true);
        logStartedByScript = false;
    }
    if (p.options.values.ContentFilter != savedContentsFilter && !p.view.quitRequested()) {
        p.options.values.ContentFilter = savedContentsFilter;
        p.window.setAdditionalClickLabels();
    }
}
