// The main-loop step and the receive pass of the engine.
#include "comm/commengine.h"

#include "comm/loggingservices.h"
#include "core/timing.h"
#include "platform/helperlib/trvfctlb.h"

#include <QCoreApplication>
#include <QTime>

#include <poll.h>

#include <cstdlib>
#include <ctime>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kIdleWaitMs = 1;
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
    // signal here.
    if (m_access.externalHostMode() || !m_rxQueueDrained) {
        sleepOneMillisecond();
        return;
    }
    pollfd wake{libRXQueueWakeHandle(), POLLIN, 0};
    if (wake.fd < 0 || ::poll(&wake, 1, kIdleWaitMs) < 0)
        sleepOneMillisecond();
}

// ---- Receive pass ------------------------------------------------------------------------
// Reads the receive queue within the 1 s bound and shows the data of every record.
// Matching, forwarding in Monitoring and the line-status reports hook in at
// processRecord.

bool CommEngine::processReceivedData()
{
    receiveStopRequest = false;
    m_rxQueueDrained = false;
    bool result = true;
    if ((proxyChannel1 || proxyChannel2) && !proxyClientConnected)
        return true;
    markLoadMonitorStart();
    std::int32_t n = 0;
    do {
        if (m_access.getRxQueueStatus() == 2) {
            result = false;
            m_access.eraseRxQueue();
            QString names = m_access.getChannel1Name();
            if (!sendReceiveMode())
                names += QStringLiteral(" / ") + m_access.getChannel2Name();
            m_renderer.printReport(QStringLiteral("Input data queue overflow on ") + names + kCrLf +
                                   QStringLiteral("Travinel/PC is too slow, some packets have been dropped.") + kCrLf);
            displayOverload = true;
            n = 0;
        } else {
            n = m_access.readRxRecord(m_rxRecord.data());
            if (n < 0) {
                m_rxQueueDrained = true;
                if (!pendingComment.isEmpty()) {
                    m_renderer.printSystemMessage(pendingComment, true);
                    pendingComment.clear();
                }
                if (headerAfterComment)
                    newHeaderRequest = true;
            } else {
                result = false;
                processRecord(n);
            }
        }
        if (receiveStopRequest)
            stopCommunication();
    } while (!isReceivePassOverTime() && !receiveStopRequest && n >= 0);
    m_renderer.flushRenderBuffers(false);
    updateLoadMonitor();
    if (result && std::abs(QTime::currentTime().msecsSinceStartOfDay() - m_access.currentMsOfDay()) > 500)
        m_access.updateHiresTime(false);
    return result;
}

void CommEngine::processRecord(std::int32_t n)
{
    const std::int16_t* record = m_rxRecord.data();
    const int source = record[RXW_SOURCE];
    const int side = source == 1 ? 0 : 1;
    if (source != 0)
        commActivity[static_cast<size_t>(side)] = true;
    if (frameModeSides[static_cast<size_t>(side)])
        newHeaderRequest = true;
    recordDateTime = QDateTime(QDate(record[RXW_YEAR], record[RXW_MONTH], record[RXW_DAY]),
                               QTime(record[RXW_HOUR], record[RXW_MINUTE], record[RXW_SECOND]));
    recordMilliseconds = record[RXW_MILLISECOND];
    lastLineStatus = static_cast<std::uint16_t>(record[RXW_LINESTATUS]);
    if (n <= 0)
        return;
    const int filter = m_options.ContentFilter;
    const bool shown = filter == 0 || (filter == 1 && side == 0) || (filter == 2 && side == 1);
    if (newHeaderRequest || shown) {
        m_renderer.printDataHeader(side, newHeaderRequest, recordDateTime, recordMilliseconds);
        newHeaderRequest = false;
    }
    if (shown)
        m_renderer.printAndLogIntCommData(side, false, std::span<const qint16>(m_rxRecord.data(), m_rxRecord.size()),
                                          RXW_DATA, RXW_DATA + n - 1);
}
