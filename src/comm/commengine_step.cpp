// The main-loop step of the engine.
#include "comm/commengine.h"

#include "comm/channelhostconnection.h"
#include "comm/localcommchannel.h"
#include "comm/loggingservices.h"
#include "core/timing.h"
#include "core/travinelerror.h"
#include "platform/helperlib/trvfctlb.h"

#include <QCoreApplication>

#include <poll.h>

#include <array>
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
            try {
                const bool idle = processReceivedData();
                // A socket that wakes the wait but delivers nothing must not make the loop spin.
                m_idleSocketWakes = !idle ? 0 : m_idleSocketWakes + (m_lastWakeBySocket ? 1 : 0);
                m_lastWakeBySocket = false;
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
            } catch (const TravinelError& e) {
                // A channel host that died or stopped answering ends the communication
                // that ran in it; the program goes on.
                if (!m_access.externalHostMode() || e.userCode() != ChannelHostConnection::kCallFailedCode)
                    throw;
                channelHostLost(e.description());
            }
        }
    }
    if (!quitRequested)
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
    const timespec wait{0, m_periodicSendDueSoon ? kDueSoonWaitNs : kIdleWaitMs * 1000000L};
    std::array<pollfd, 1 + ChannelAccess::kSideChannelCount> fds{};
    nfds_t count = 0;
    if (!m_access.externalHostMode() && m_rxQueueDrained && libRXQueueWakeHandle() >= 0)
        fds[count++] = pollfd{libRXQueueWakeHandle(), POLLIN, 0};
    const nfds_t firstSocket = count;
    if (m_idleSocketWakes < 2) {
        for (int channel = 1; channel <= ChannelAccess::kSideChannelCount; ++channel) {
            const auto* local = dynamic_cast<const ClLocalCommChannel*>(m_access.getCommChannel(channel));
            const int fd = local ? local->networkWakeDescriptor() : -1;
            if (fd >= 0)
                fds[count++] = pollfd{fd, POLLIN, 0};
        }
    }
    if (count == 0) {
        nanosleep(&wait, nullptr);
        return;
    }
    if (::ppoll(fds.data(), count, &wait, nullptr) < 0) {
        nanosleep(&wait, nullptr);
        return;
    }
    for (nfds_t i = firstSocket; i < count; ++i)
        if (fds[i].revents)
            m_lastWakeBySocket = true;
}

void CommEngine::channelHostLost(const QString& reason)
{
    lastCommErrorText = QStringLiteral("Communication stopped: ") + reason;
    m_renderer.printReport(lastCommErrorText);
    stopCommunication();
}
