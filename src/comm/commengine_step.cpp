// The main-loop step of the engine.
#include "comm/commengine.h"

#include "comm/channelhostconnection.h"
#include "comm/localcommchannel.h"
#include "comm/loggingservices.h"
#include "core/timing.h"
#include "core/travinelerror.h"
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

void CommEngine::step(bool skipProcessing, bool allowSleep, bool untilDue)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (!skipProcessing) {
        if (m_run.quitRequested)
            return;
        m_window.updateAdditionalIndicators();
        if (!(m_logging.loggingState() == LOGGING_ON && m_logging.logDisablesCommWindow()))
            m_window.copyCommWindowBuffers();
        if (m_run.commStopped != 0) {
            if (allowSleep) {
                if (m_tweaks.ShowFrameErrors)
                    waitForHandlesWithEvents(kFrameErrorIdleWaitMs);
                else if (untilDue)
                    waitForEvents(kIdleTickMs);
                else
                    sleepFor(kIdleWait);
            }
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
                if (allowSleep) {
                    if (m_tweaks.ShowFrameErrors)
                        waitForHandlesWithEvents(idle ? kFrameErrorIdleWaitMs : kFrameErrorBusyWaitMs);
                    else if (idle) {
                        const int budget = untilDue ? idleWaitBudgetMs() : 0;
                        if (budget > 0)
                            waitForEvents(budget);
                        else
                            idleWait();
                    }
                }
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

void CommEngine::idleWait()
{
    // Up to 1 ms, ended early when a reader thread of the helper library queues data or
    // a network channel's socket has data (they arrive as events, read at the next
    // step). The queue's signal stays raised until a read finds the queue empty, so it
    // is waited for only after a pass that drained the queue. The channel host's queue
    // has no such signal here. Before a periodic send that is due the steps come more
    // often.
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
    if (!m_idleWait.wait(m_send.periodicSendDueSoon ? std::chrono::nanoseconds(kDueSoonWait) : kIdleWait))
        return;
    for (int i = firstSocket; i < m_idleWait.size(); ++i)
        if (m_idleWait.readable(i))
            m_receive.lastWakeBySocket = true;
}

int CommEngine::idleWaitBudgetMs()
{
    // The channel host's queue has no wake-up here; data waiting for a target, a send
    // waiting for an empty transmit buffer and sequences with time gaps need the
    // classic steps.
    if (m_access.externalHostMode() || m_receive.forwardWaiting || !m_sendQueue.queueEmpty() ||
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

void CommEngine::waitForEvents(int ms)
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
        m_rxNotifier->setEnabled(wake >= 0 && m_receive.queueDrained && m_run.commStopped == 0);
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
    m_renderer.printReport(m_run.lastCommErrorText);
    stopCommunication();
}
