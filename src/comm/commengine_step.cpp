// The main-loop step of the engine.
#include "comm/commengine.h"

#include "comm/channelhostconnection.h"
#include "comm/localcommchannel.h"
#include "core/timing.h"
#include "core/travinelerror.h"
#include "model/loggingservices.h"
#include "platform/system/idlewait.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

namespace {
using namespace std::chrono_literals;
constexpr auto kIdleWait = 1ms;
constexpr auto kDueSoonWait = 100us;
constexpr int kFrameErrorIdleWaitMs = 15;
constexpr int kFrameErrorBusyWaitMs = 5;
// Closer to a deadline than this, the classic short waits keep the timing.
constexpr int kShortWaitMarginMs = 3;
} // namespace

void CommEngine::step(bool skipProcessing, bool allowSleep, double eventWaitMs)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (skipProcessing) {
        // A paused callback: window events only, so the receive queue is not watched
        // (nothing reads it now).
        if (allowSleep && eventWaitMs >= 0 && !m_run.quitRequested)
            waitForEvents(static_cast<int>(std::min<double>(kIdleTickMs, eventWaitMs)), false);
    } else {
        if (m_run.quitRequested)
            return;
        m_window.updateAdditionalIndicators();
        if (!(m_logging.loggingState() == LOGGING_ON && m_logging.logDisablesCommWindow()))
            m_window.copyCommWindowBuffers();
        if (m_run.commStopped != 0) {
            if (allowSleep)
                waitWhileIdle(eventWaitMs, false, true);
        } else {
            try {
                const bool idle = processReceivedData();
                // A socket that wakes the wait but delivers nothing must not make the loop spin.
                m_receive.idleSocketWakes = !idle ? 0 : m_receive.idleSocketWakes + (m_receive.lastWakeBySocket ? 1 : 0);
                m_receive.lastWakeBySocket = false;
                processSendQueue();
                processPeriodicSends();
                superviseChannels();
                // Text of the send path or of the supervision may have filled a snapshot.
                if (m_views.takeSnapshotStopRequest())
                    stopCommunication();
                if (allowSleep)
                    waitWhileIdle(eventWaitMs, true, idle);
            } catch (const TravinelError& e) {
                // A channel host that died or stopped answering ends the communication
                // that ran in it; the program goes on.
                if (!m_access.externalHostMode() || e.userCode() != ChannelHostConnection::kCallFailedCode)
                    throw;
                channelHostLost(e.description());
            }
        }
    }
    if (!m_run.quitRequested)
        m_window.executeToolbarCommand();
}

void CommEngine::waitWhileIdle(double eventWaitMs, bool running, bool idle)
{
    const bool deadline = eventWaitMs >= 0 && eventWaitMs < kNoDeadline;
    if (m_tweaks.ShowFrameErrors) {
        // The classic waits for window messages; a caller's deadline shortens them.
        double ms = idle ? kFrameErrorIdleWaitMs : kFrameErrorBusyWaitMs;
        if (deadline)
            ms = std::min(ms, eventWaitMs);
        waitForHandlesWithEvents(static_cast<int>(ms));
        return;
    }
    // After a pass that received data the next one follows at once.
    if (!idle)
        return;
    if (eventWaitMs < 0) {
        if (running)
            idleWait(kIdleWait);
        else
            sleepFor(kIdleWait);
        return;
    }
    // In the event dispatcher until something comes or is due; the last milliseconds
    // before the caller's deadline in short waits, which keep its precision.
    int budget = running ? idleWaitBudgetMs() : kIdleTickMs;
    if (deadline)
        budget = std::min(budget, static_cast<int>(eventWaitMs) - kShortWaitMarginMs);
    if (budget > 0) {
        waitForEvents(budget);
        return;
    }
    const auto rest = std::chrono::nanoseconds(static_cast<std::int64_t>(eventWaitMs * 1e6));
    const std::chrono::nanoseconds shortWait = std::min<std::chrono::nanoseconds>(kIdleWait, rest);
    if (running)
        idleWait(shortWait);
    else
        sleepFor(shortWait);
}

void CommEngine::idleWait(std::chrono::nanoseconds limit)
{
    // Up to the limit, ended early when a reader thread of the helper library queues
    // data or a network channel's socket has data (they arrive as events, read at the
    // next step). The queue's signal stays raised until a read finds the queue empty,
    // so it is waited for only after a pass that drained the queue. The channel host's
    // queue has no such signal here. Before a periodic send that is due the steps come
    // more often.
    m_idleWait.clear();
    const int queueHandle = m_receive.queueDrained ? m_access.rxQueueWakeHandle() : -1;
    if (queueHandle >= 0)
        m_idleWait.add(queueHandle);
    const int firstSocket = m_idleWait.empty() ? 0 : 1;
    if (m_receive.idleSocketWakes < 2) {
        for (int channel = 1; channel <= ChannelAccess::kSideChannelCount; ++channel) {
            const auto* local = dynamic_cast<const ClLocalCommChannel*>(m_access.getCommChannel(channel));
            const int fd = local ? local->networkWakeDescriptor() : -1;
            if (fd >= 0)
                m_idleWait.add(fd);
        }
    }
    if (m_send.periodicSendDueSoon)
        limit = std::min<std::chrono::nanoseconds>(limit, kDueSoonWait);
    if (!m_idleWait.wait(limit))
        return;
    for (int i = firstSocket; i < m_idleWait.size(); ++i)
        if (m_idleWait.readable(i))
            m_receive.lastWakeBySocket = true;
}

int CommEngine::idleWaitBudgetMs()
{
    // The channel host's queue has no wake-up here; data waiting for a target, a send
    // waiting for an empty transmit buffer and sequences with time gaps need the
    // classic steps (entries held for the script's TN_OnSend wait for its statements).
    if (m_access.externalHostMode() || m_receive.forwardWaiting || sendQueueWaitsForThePump() ||
        m_match.timeGapMatchingUsed)
        return 0;
    int budget = kIdleTickMs;
    if (m_send.nextPeriodicMs >= 0)
        budget = std::min(budget, m_send.nextPeriodicMs - kShortWaitMarginMs);
    if (m_send.pendingPauseStart < SendPathState::kNoPendingPause) {
        const std::int32_t left =
            m_send.pendingPauseLength - 15 - m_access.getElapsedMs(m_send.pendingPauseStart, false);
        budget = std::min(budget, left - kShortWaitMarginMs);
    }
    return std::max(budget, 0);
}

void CommEngine::waitForEvents(int ms, bool watchReceiveQueue)
{
    if (!QCoreApplication::instance() || ms <= 0) {
        sleepFor(kIdleWait);
        return;
    }
    // Data queued by a reader thread raise the queue's signal, which wakes the wait; the
    // signal is cleared only by a read that found the queue empty, so it is watched only
    // after such a read (otherwise the step comes round at once anyway), and not while
    // communication is stopped (nothing reads the queue then).
    const int wake = m_access.externalHostMode() ? -1 : m_access.rxQueueWakeHandle();
    if (wake >= 0 && (!m_rxNotifier || m_rxNotifier->socket() != wake))
        m_rxNotifier = std::make_unique<QSocketNotifier>(wake, QSocketNotifier::Read);
    if (m_rxNotifier)
        m_rxNotifier->setEnabled(watchReceiveQueue && wake >= 0 && m_receive.queueDrained &&
                                 m_run.commStopped == 0);
    if (!m_dueTimer) {
        m_dueTimer = std::make_unique<QTimer>();
        m_dueTimer->setSingleShot(true);
        m_dueTimer->setTimerType(Qt::PreciseTimer);
    }
    m_dueTimer->start(ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_dueTimer->stop();
    if (m_rxNotifier)
        m_rxNotifier->setEnabled(false);
}

void CommEngine::channelHostLost(const QString& reason)
{
    m_run.lastCommErrorText = QStringLiteral("Communication stopped: ") + reason;
    reportFailure(m_run.lastCommErrorText);
    stopCommunication();
}

void CommEngine::reportFailure(const QString& message)
{
    m_window.failureReported(m_renderer.printReport(message));
}
