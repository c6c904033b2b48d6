// The frame of TN: start and end of the object, the stop hook, the polls, the guards
// and the command-error rule.
#include "scripting/scriptapp.h"

#include "scripting/scripthost.h"

#include "comm/commchannel.h"
#include "comm/commengine.h"
#include "comm/engineinterfaces.h"
#include "comm/sequencequeue.h"
#include "comm/viewbuffers.h"
#include "core/timing.h"
#include "model/loggingservices.h"
#include "platform/system/terminationsignal.h"
#include "settings/programoptions.h"

namespace {

constexpr int kHelpQuit = 74;
constexpr int kHelpStopCommunication = 59;
// How long the end of a run waits for a channel that cannot send at all: longer than
// a TCP client's reconnection interval, so it tries twice.
constexpr double kUnsentGiveUpMs = 5000;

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

ScriptApp::ScriptApp(ScriptHost& host)
    : HostObject(QStringLiteral("clScriptApp"))
    , m_host(host)
    , m_receiveEvents(host.parts().access.receiveEventQueue())
    , m_sendQueue(host.parts().access.sendQueue())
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

void ScriptApp::waitStep(double maxWaitMs)
{
    m_host.parts().comm.waitingStep(maxWaitMs);
    m_host.pacer().stepDone();
}

void ScriptApp::invoke(int member, vbs::InvokeKind kind, const vbs::Args& args, vbs::Variant& result)
{
    // Also when the call ends in an error: the command may have got far.
    struct Mark {
        ScriptApp& app;
        ~Mark() { app.queuesMayHaveChanged(); }
    } mark{*this};
    HostObject::invoke(member, kind, args, result);
}

void ScriptApp::queuesLookedAt(std::uint32_t which)
{
    if ((which & kEventsReceive) && m_receiveEvents.queueEmpty())
        m_eventsToLookAt &= ~kEventsReceive;
    if ((which & kEventsSend) && m_sendQueue.queueEmpty())
        m_eventsToLookAt &= ~kEventsSend;
}

bool ScriptApp::mayWait() const
{
    return !m_host.state().scriptStopRequest && !m_host.parts().view.quitRequested();
}

inline bool ScriptApp::stopHook(std::int32_t nextLineNo)
{
    ScriptRunState& st = m_host.state();
    enginePoll();
    st.currentScriptPosition.generatedLine = nextLineNo;
    return st.scriptStopRequest;
}

void ScriptApp::enginePoll()
{
    ScriptRunState& st = m_host.state();
    if (!st.scriptStopRequest && (m_host.pacer().takeDueStep() || st.scriptState == SCRIPT_PAUSED)) [[unlikely]]
        hookSteps(st);
    if (st.scriptStopRequest) [[unlikely]]
        m_host.requestStop();
}

void ScriptApp::addFrameMembers()
{
    using P = vbs::HostParam;
    using T = vbs::ParamType;
    // The hook and the polls run around every statement: bound early, the engine calls
    // them directly, and only when their words are set. The hook has something to do
    // when a step is due or the script is paused (a run's state is SCRIPT_RUNNING,
    // zero, or SCRIPT_PAUSED); otherwise it only records the line.
    static_assert(SCRIPT_RUNNING == 0);
    ScriptRunState& st = state();
    vbs::EarlyShortcut hookShortcut;
    hookShortcut.shared = &m_host.pacer().dueFlag();
    hookShortcut.local = reinterpret_cast<const std::uint32_t*>(&st.scriptState);
    hookShortcut.mask = ~0u;
    hookShortcut.firstArgOut = &st.currentScriptPosition.generatedLine;
    addEarlyMethod(
        QStringLiteral("InternalTNF_Stop"), {P::required(QStringLiteral("nextLineNo"), T::Long)},
        [](void* self, const std::int32_t* args) { return static_cast<ScriptApp*>(self)->stopHook(args[0]); }, this,
        false, hookShortcut);
    auto pollShortcut = [this](std::uint32_t queues) {
        vbs::EarlyShortcut shortcut;
        shortcut.local = &m_eventsToLookAt;
        shortcut.mask = queues;
        return shortcut;
    };
    addEarlyMethod(
        QStringLiteral("InternalTNF_PrepareOnSend"), {},
        [](void* self, const std::int32_t*) {
            auto* app = static_cast<ScriptApp*>(self);
            if (!app->m_sendQueue.queueEmpty())
                app->pollSend();
            app->queuesLookedAt(kEventsSend);
            return false;
        },
        this, false, pollShortcut(kEventsSend));
    addEarlyMethod(
        QStringLiteral("InternalTNF_PrepareOnReceive"), {},
        [](void* self, const std::int32_t*) {
            auto* app = static_cast<ScriptApp*>(self);
            if (!app->m_receiveEvents.queueEmpty())
                app->pollReceive();
            app->queuesLookedAt(kEventsReceive);
            return false;
        },
        this, false, pollShortcut(kEventsReceive));
    addEarlyMethod(
        QStringLiteral("InternalTNF_PrepareOnEvents"), {},
        [](void* self, const std::int32_t*) {
            auto* app = static_cast<ScriptApp*>(self);
            if (!app->m_receiveEvents.queueEmpty())
                app->pollReceive();
            if (!app->m_sendQueue.queueEmpty())
                app->pollSend();
            app->queuesLookedAt(kEventsAll);
            return false;
        },
        this, false, pollShortcut(kEventsAll));
    addEarlyMethod(
        QStringLiteral("InternalTNF_LeaveEvent"), {},
        [](void* self, const std::int32_t*) {
            static_cast<ScriptApp*>(self)->leaveEvent();
            return false;
        },
        this, true);
    addMethod(QStringLiteral("Quit"), {}, [this](vbs::HostCall&) {
        quit();
        return vbs::Variant();
    });
}

// ---- the frame --------------------------------------------------------------------------------

void ScriptApp::hookSteps(ScriptRunState& st)
{
    // A termination signal ends the run here, without waiting for the event loop to
    // dispatch it.
    if (TerminationSignal::requested()) {
        m_host.stopScriptOnUserStop();
        return;
    }
    const ScriptHost::Parts& p = m_host.parts();
    // Inside a callback only window events and pending commands are handled; paused,
    // the steps wait for them (and for what is due).
    p.comm.processIdleCycle(st.insideEvent(), false);
    while (st.scriptState == SCRIPT_PAUSED && mayWait())
        p.comm.waitingStep(CommControl::kUntilDue, st.insideEvent());
    queuesMayHaveChanged();
    m_host.pacer().stepDone();
}

void ScriptApp::pollReceive()
{
    // Nothing waits: nothing to do, whatever the state.
    if (m_receiveEvents.queueEmpty())
        return;
    ScriptRunState& st = state();
    if (st.insideEvent() || st.scriptStopRequest)
        return;
    ClSequenceQueue& queue = m_receiveEvents;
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
    // An empty queue: nothing to hand over (outside a callback the flags are clear).
    if (m_sendQueue.queueEmpty())
        return;
    ScriptRunState& st = state();
    if (st.insideEvent() || st.scriptStopRequest)
        return;
    const ScriptHost::Parts& p = m_host.parts();
    if (!p.view.commRunning() || monitoring()) {
        st.insideOnSend = false;
        return;
    }
    ClSequenceQueue& queue = m_sendQueue;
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

QString ScriptApp::channelCannotSend(double& cannotSendSince)
{
    // A channel that cannot take data at all (a client without its server, a server
    // without a client) may never do so: a wait for the queue gives up after a few
    // reconnection attempts rather than holding the run for ever.
    ClCommChannel* channel = m_host.parts().access.getCommChannel(1);
    if (!channel || channel->transmitRoom() >= 0) {
        cannotSendSince = -1;
        return {};
    }
    if (cannotSendSince < 0) {
        cannotSendSince = nowMs();
        return {};
    }
    if (nowMs() - cannotSendSince < kUnsentGiveUpMs)
        return {};
    const QString error = channel->channelLastError();
    return QStringLiteral("communication channel ") + channel->channelName() + QStringLiteral(" cannot send") +
           (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')'));
}

bool ScriptApp::sendQueueGoesOut(QueueGoal goal, bool atLeastOneStep)
{
    const ScriptHost::Parts& p = m_host.parts();
    const ScriptRunState& st = state();
    m_cannotSend.clear();
    if (atLeastOneStep && mayWait())
        step(false);
    const auto reached = [&] {
        return goal == QueueGoal::Empty ? m_sendQueue.queueEmpty() : !m_sendQueue.queueFull();
    };
    double cannotSendSince = -1;
    for (;;) {
        sendQueuedEntries();
        if (reached())
            return true;
        if (!mayWait() || !p.view.commRunning() || monitoring())
            return false;
        if (st.sendsGoThroughOnSend() && st.insideEvent()) {
            // Callbacks do not nest: nothing hands the entries to TN_OnSend now.
            m_cannotSend = QStringLiteral("it cannot go out while TN_OnSend() or TN_OnReceive() runs");
            return false;
        }
        // The transmitter is busy: the steps wait only so long.
        step(true);
        m_cannotSend = channelCannotSend(cannotSendSince);
        if (!m_cannotSend.isEmpty())
            return false;
    }
}

void ScriptApp::sendQueuedEntries()
{
    const ScriptHost::Parts& p = m_host.parts();
    const ScriptRunState& st = state();
    if (m_sendQueue.queueEmpty() || !p.view.commRunning() || monitoring())
        return;
    if (st.sendsGoThroughOnSend()) {
        pollSend();
        return;
    }
    while (!m_sendQueue.queueEmpty() && p.access.sendNextQueuedSequence()) {
    }
}

bool ScriptApp::queuedSendsHandedOver()
{
    const ScriptHost::Parts& p = m_host.parts();
    const ScriptRunState& st = state();
    m_cannotSend.clear();
    // Nothing goes out while communication is stopped or in Monitoring; the entries
    // that wait for TN_OnSend go after the callback that runs, as callbacks never nest.
    if (m_sendQueue.queueEmpty() || !p.view.commRunning() || monitoring() ||
        (st.sendsGoThroughOnSend() && st.insideEvent()))
        return true;
    return sendQueueGoesOut(QueueGoal::Empty, false);
}

QString ScriptApp::unsentQueueText() const
{
    return QStringLiteral("%1 queued sequences could not be sent: ").arg(m_sendQueue.count()) + m_cannotSend;
}

bool ScriptApp::queuedSendsHandedOver(const QString& method, int helpId)
{
    if (queuedSendsHandedOver())
        return true;
    if (!m_cannotSend.isEmpty())
        commandError(method, helpId, unsentQueueText());
    return false;
}

bool ScriptApp::roomInSendQueue(const QString& method, int helpId)
{
    if (!m_sendQueue.queueFull() || sendQueueGoesOut(QueueGoal::Room, false))
        return true;
    if (!m_cannotSend.isEmpty())
        commandError(method, helpId, QStringLiteral("The send queue is full: ") + m_cannotSend);
    return false;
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
            double cannotSendSince = -1;
            while (!queue.queueEmpty() && !st.scriptStopRequest && p.view.commRunning() && !p.view.quitRequested()) {
                p.comm.processIdleCycle(false, true);
                const QString reason = channelCannotSend(cannotSendSince);
                if (reason.isEmpty())
                    continue;
                if (st.scriptError.number == 0) {
                    st.scriptError = {};
                    st.scriptError.number = kScriptCommandError;
                    st.scriptError.source = QStringLiteral("TN");
                    st.scriptError.description =
                        QStringLiteral("%1 queued sequences could not be sent before the end of the run: ")
                            .arg(queue.count()) +
                        reason;
                    st.scriptError.helpContext = kHelpScriptErrors;
                }
                break;
            }
            if (!st.scriptStopRequest && p.view.commRunning())
                p.comm.processIdleCycle(false, false);
        }
        p.comm.stopCommunication();
        commStartedByScript = false;
    }
    if (!m_unsentAtStop.isEmpty() && st.scriptError.number == 0 && !st.scriptStopRequest) {
        st.scriptError = {};
        st.scriptError.number = kScriptCommandError;
        st.scriptError.source = QStringLiteral("TN.StopCommunication");
        st.scriptError.description = m_unsentAtStop;
        st.scriptError.helpContext = kHelpStopCommunication;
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
