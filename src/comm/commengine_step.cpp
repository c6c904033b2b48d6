// The main-loop step of the engine.
#include "comm/commengine.h"

#include "comm/loggingservices.h"
#include "core/timing.h"
#include "platform/helperlib/trvfctlb.h"

#include <QCoreApplication>

#include <poll.h>

#include <ctime>

namespace {
constexpr int kIdleWaitMs = 1;
constexpr long kDueSoonWaitNs = 100000;
constexpr int kFrameErrorIdleWaitMs = 15;
constexpr int kFrameErrorBusyWaitMs = 5;

void sleepOneMillisecond()
{
    timespec ts{0, 1000000};
    nanosleep(&ts, nullptr);
}
} // namespace

void CommEngine::processIdleCycle(bool skipProcessing, bool allowSleep)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (!skipProcessing) {
        if (quitRequested)
            return;
        m_window.updateAdditionalIndicators();
        if (!(m_logging.loggingState() == LOGGING_ON && m_logging.logDisablesCommWindow()))
            m_window.copyCommWindowBuffers();
        if (commStopped != 0) {
            if (allowSleep) {
                if (m_tweaks.ShowFrameErrors)
                    waitForHandlesWithEvents(kFrameErrorIdleWaitMs);
                else
                    sleepOneMillisecond();
            }
        } else {
            const bool idle = processReceivedData();
            processSendQueue();
            processPeriodicSends();
            superviseChannels();
            // Text of the send path or of the supervision may have filled a snapshot.
            if (m_views.takeSnapshotStopRequest())
                stopCommunication();
            if (allowSleep) {
                if (m_tweaks.ShowFrameErrors)
                    waitForHandlesWithEvents(idle ? kFrameErrorIdleWaitMs : kFrameErrorBusyWaitMs);
                else if (idle)
                    idleWait();
            }
        }
    }
    if (!quitRequested)
        m_window.executeToolbarCommand();
}

void CommEngine::idleWait()
{
    // Up to 1 ms, ended early when a reader thread of the helper library queues data.
    // The signal stays raised until a read finds the queue empty, so it is waited for
    // only after a pass that drained the queue. The channel host's queue has no such
    // signal here. Before a periodic send that is due the steps come more often.
    const timespec wait{0, m_periodicSendDueSoon ? kDueSoonWaitNs : kIdleWaitMs * 1000000L};
    if (m_access.externalHostMode() || !m_rxQueueDrained) {
        nanosleep(&wait, nullptr);
        return;
    }
    pollfd wake{libRXQueueWakeHandle(), POLLIN, 0};
    if (wake.fd < 0 || ::ppoll(&wake, 1, &wait, nullptr) < 0)
        nanosleep(&wait, nullptr);
}
