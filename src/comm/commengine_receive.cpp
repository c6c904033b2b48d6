// The receive pass of the engine: reads the receive queue within the 1 s bound,
// forwards in Monitoring, reports line-status errors, adds the pseudo characters and
// the side-channel tags, handles the text records of the professional tap, feeds every
// code to the matcher and shows the data, cut after each match so that its comment
// follows the data that completed it.
#include "comm/commengine.h"

#include "comm/receivematchindex.h"
#include "core/ansi.h"
#include "core/sequence.h"
#include "core/sequencelists.h"
#include "platform/helperlib/rxqueue.h"

#include <QTime>

#include <algorithm>
#include <cstdlib>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kTooSlowHint = QStringLiteral("Travinel/PC is too slow, some packets have been dropped.");
const QString kProScanPrefix = QStringLiteral("PROSCAN results: ");
const QString kProVersionPrefix = QStringLiteral("PROVERSION: ");
constexpr int kFirstSideChannelSource = 3;
constexpr int kLastSideChannelSource = 10;
constexpr int kFirstTapTextSource = 100;
// Words of the record buffer that data may reach; the last stays for the end mark.
constexpr int kLastDataWord = kRxRecordBufferWords - 2;

std::int32_t hundredthsOfDay(const std::int16_t* record)
{
    return record[RXW_MILLISECOND] / 10 +
           (record[RXW_SECOND] + (record[RXW_MINUTE] + record[RXW_HOUR] * 60) * 60) * 100;
}
} // namespace

bool CommEngine::processReceivedData()
{
    m_receive.stopRequest = false;
    m_receive.queueDrained = false;
    bool result = true;
    if ((m_proxy.channel1 || m_proxy.channel2) && !m_proxy.clientConnected)
        return true;
    // The active flags and sequences may have changed since the last pass.
    invalidateMatchIndex();
    m_receive.passRunning = true;
    m_load.markStart();
    std::int32_t n = 0;
    m_receive.forwardWaiting = false;
    do {
        // A record whose data the target has not taken yet holds the next one back; the
        // queue then fills and holds its sources back.
        if (!pumpForwarding()) {
            m_receive.forwardWaiting = true;
            break;
        }
        // A loss of records that did not fit the queue comes as a record in its place.
        n = m_access.readRxRecord(m_rxRecord);
        if (n < 0) {
            // The end of a burst lets time gaps at the end of a sequence complete.
            m_receive.queueDrained = true;
            if (!sendReceiveMode())
                matchReceivedCharacter(SEQ_PAUSE, -1, 0, -1);
            matchReceivedCharacter(SEQ_PAUSE, -1, 1, -1);
            if (m_receive.snapshotTriggerPending)
                triggerSnapshot();
            printPendingComment();
        } else {
            result = false;
            processRecord(n);
        }
        // A full snapshot ends communication here, between two records.
        if (m_views.takeSnapshotStopRequest())
            m_receive.stopRequest = true;
        if (m_receive.stopRequest) {
            // An answer of the sequence that stops would wait for a pump that never
            // comes: it leaves now, and the stop gives it time to drain.
            processSendQueue();
            stopCommunication();
        }
    } while (!m_load.isOverTime() && !m_receive.stopRequest && n >= 0);
    m_receive.passRunning = false;
    m_matchIndex->syncPlain(m_lists.receiveSequences());
    m_renderer.flushRenderBuffers(false);
    m_load.update();
    if (result && std::abs(QTime::currentTime().msecsSinceStartOfDay() - m_access.currentMsOfDay()) > 500)
        m_access.updateHiresTime(false);
    return result;
}

void CommEngine::printPendingComment()
{
    if (!m_receive.pendingComment.isEmpty()) {
        m_renderer.printSystemMessage(m_receive.pendingComment, true);
        m_receive.pendingComment.clear();
    }
    if (m_receive.headerAfterComment)
        m_receive.newHeaderRequest = true;
}

void CommEngine::processRecord(std::int32_t n)
{
    std::int16_t* record = m_rxRecord.data();
    // A record never claims more data than the buffer holds.
    n = std::clamp<std::int32_t>(n, 0, kLastDataWord - RXW_DATA + 1);
    const int source = record[RXW_SOURCE];
    const int side = source == 1 ? 0 : 1;
    if (source != 0)
        m_run.commActivity[static_cast<size_t>(side)] = true;
    if (m_receive.frameModeSides[static_cast<size_t>(side)])
        m_receive.newHeaderRequest = true;
    m_receive.recordDateTime = QDateTime(QDate(record[RXW_YEAR], record[RXW_MONTH], record[RXW_DAY]),
                               QTime(record[RXW_HOUR], record[RXW_MINUTE], record[RXW_SECOND]));
    m_receive.recordMilliseconds = record[RXW_MILLISECOND];
    const auto status = static_cast<std::uint16_t>(record[RXW_LINESTATUS]);
    if (status == RXLS_QUEUE_LOSS) {
        // Records that did not fit the receive queue; all before and after them are kept.
        if (n >= RxQueue::kLossRecordData)
            reportQueueLoss(RxQueue::lossCount(record + RXW_DATA));
        return;
    }
    m_receive.lastLineStatus = status;
    const std::int32_t time = hundredthsOfDay(record);

    int start = RXW_DATA;
    int end = n + RXW_DATA - 1;

    // Forwarding comes first: data with an error flag are passed on as well.
    if (!sendReceiveMode() && n > 0 && (source == 1 || source == 2) && !m_options.expert.ExpertNoDataForwarding)
        forwardRecord(side, n);

    if (status & (RXLS_IO_ERROR | RXLS_OVERRUN | RXLS_INPUT_OVERFLOW)) {
        reportLineStatus(source, side, status);
        end = RXW_LINESTATUS;
    }
    if (m_tweaks.ShowFrameErrors && (status & RXLS_FRAME)) {
        const QString name = side == 0 || sendReceiveMode() ? m_access.getChannel1Name() : m_access.getChannel2Name();
        reportFailure(QStringLiteral("Frame Error on ") + name + kCrLf +
                      QStringLiteral("Check your serial port settings (baud rate, data bits, ...)") + kCrLf);
    }
    // Pseudo characters go in front of the data, over the time words already read.
    if (m_match.breakDetectionUsed && (status & RXLS_BREAK)) {
        record[RXW_LINESTATUS] = SEQ_BREAK;
        start = RXW_LINESTATUS;
    }
    if (m_match.modemDetectionUsed && (status & RXLS_MODEM_CHANGE)) {
        record[start - 2] = SEQ_MODEMLINE;
        record[start - 1] = static_cast<std::int16_t>((status >> 9) & 0x3F);
        start -= 2;
    }
    if (start <= end && source >= kFirstSideChannelSource && source <= kLastSideChannelSource)
        wrapSideChannelTag(source, start, end);
    if (source >= kFirstTapTextSource) {
        processTapTextRecord(source, start, end);
        start = end + 1;
    }

    // Feed and print, cut after every match.
    const std::span<const qint16> buffer(m_rxRecord.data(), m_rxRecord.size());
    const int filter = m_options.ContentFilter;
    const bool shown = filter == 0 || (filter == 1 && side == 0) || (filter == 2 && side == 1);
    qint16 previous = -1;
    for (int i = start; i <= end && !m_receive.stopRequest; ++i) {
        bool matched = false;
        i = matchReceivedRun(buffer, i, end, previous, side, time, matched);
        if (m_receive.snapshotTriggerPending)
            triggerSnapshot();
        // i is the end or the code that completed a match.
        if (m_receive.newHeaderRequest || shown) {
            m_renderer.printDataHeader(side, m_receive.newHeaderRequest, m_receive.recordDateTime, m_receive.recordMilliseconds);
            m_receive.newHeaderRequest = false;
        }
        if (shown) {
            m_renderer.printAndLogIntCommData(side, m_receive.snapshotTriggerPending, buffer, std::max(start, int(RXW_DATA)), i);
            m_receive.snapshotTriggerPending = false;
        }
        start = i + 1;
        printPendingComment();
        previous = record[i];
    }
}

void CommEngine::forwardRecord(int side, std::int32_t n)
{
    // Side 0 (channel 1) goes to channel 2 and back; taps only listen.
    const int target = side == 0 ? 1 : 0;
    const ChannelTypeDef targetType = target == 1 ? m_access.getChannel2Type() : m_access.getChannel1Type();
    if (targetType == CHNTP_KAVRIN || targetType == CHNTP_FTDI)
        return;
    // The backlog is empty here: a record is read only after the last one went out.
    m_receive.forwardTarget = target;
    m_receive.forwardDone = 0;
    m_receive.forwardCodes.assign(m_rxRecord.begin() + RXW_DATA, m_rxRecord.begin() + RXW_DATA + n);
    pumpForwarding();
}

bool CommEngine::pumpForwarding()
{
    std::vector<qint16>& codes = m_receive.forwardCodes;
    int& done = m_receive.forwardDone;
    const int total = static_cast<int>(codes.size());
    while (done < total) {
        const int target = m_receive.forwardTarget;
        ClCommChannel* channel = m_access.getCommChannel(target + 1);
        const std::int32_t room = channel ? channel->transmitRoom() : -1;
        if (room == 0)
            return false; // full: the rest waits for the target
        bool sent = false;
        int count = 0;
        if (room > 0) {
            count = std::min({total - done, room, commchannel::kMaxTransmitCodes});
            sent = m_access.transmitOnChannel(
                target, std::span<const qint16>(codes.data() + done, static_cast<size_t>(count)));
        }
        if (!sent) {
            // The target takes nothing at all (closed, failed, not connected): what is
            // left of the record is lost, and said so. The target's error stays for the
            // channel supervision to report.
            const int lost = total - done;
            codes.clear();
            done = 0;
            const QString name = target == 1 ? m_access.getChannel2Name() : m_access.getChannel1Name();
            const QString why = channel ? channel->channelLastError() : QString();
            reportFailure(QStringLiteral("Data not forwarded to ") + name + QStringLiteral(": ") +
                          QString::number(lost) + QStringLiteral(" bytes lost") + kCrLf +
                          QStringLiteral("The channel cannot take data") +
                          (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')') + u'.' + kCrLf);
            return true;
        }
        done += count;
    }
    codes.clear();
    done = 0;
    return true;
}

void CommEngine::reportQueueLoss(std::uint64_t bytes)
{
    QString names = m_access.getChannel1Name();
    if (!sendReceiveMode())
        names += QStringLiteral(" / ") + m_access.getChannel2Name();
    reportFailure(QStringLiteral("Input data queue overflow on ") + names + QStringLiteral(": ") +
                  QString::number(bytes) + QStringLiteral(" bytes lost") + kCrLf + kTooSlowHint + kCrLf);
    m_load.setOverload();
}

void CommEngine::reportLineStatus(int source, int side, std::uint16_t status)
{
    const QString name = !sendReceiveMode() && side == 1 ? m_access.getChannel2Name() : m_access.getChannel1Name();
    if (status & RXLS_IO_ERROR)
        reportFailure(QStringLiteral("General I/O error on ") + name + kCrLf +
                      QStringLiteral("General error while accessing the communication port") + kCrLf);
    if (status & RXLS_OVERRUN)
        reportFailure(QStringLiteral("COM port overrun on ") + name + kCrLf +
                      QStringLiteral("The COM device reports lost bytes. Possible cause: FiFo buffer has "
                                     "been disabled by user.") +
                      kCrLf);
    if (status & RXLS_INPUT_OVERFLOW) {
        if (isKavrinMode() && source == 0) {
            reportFailure(QStringLiteral("Kavrin / Quorrel buffer overflow ") + kCrLf + kTooSlowHint + kCrLf);
            m_access.eraseRxQueue();
        } else {
            reportFailure(QStringLiteral("Input buffer overflow on ") + name + kCrLf + kTooSlowHint + kCrLf);
        }
    }
}

void CommEngine::wrapSideChannelTag(int source, int& start, int& end)
{
    const QString& tag = m_sideChannelNames[static_cast<size_t>(source - 1)];
    if (tag.isEmpty())
        return;
    if (tag.compare(QLatin1String("norx"), Qt::CaseInsensitive) == 0) {
        end = start - 1;
        return;
    }
    // The tags enclose the data and leave the pseudo characters in front of them, so
    // that they are shown whole. A tag that would not fit the record buffer is cut; with no room for a
    // single character of it the data stay untagged.
    if (end < RXW_DATA)
        return;
    const int room = kLastDataWord - end;
    const int length = std::min<int>(static_cast<int>(tag.size()), (room - 5) / 2);
    if (length < 1)
        return;
    std::int16_t* record = m_rxRecord.data();
    const int dataStart = std::max(start, int(RXW_DATA));
    std::copy_backward(record + dataStart, record + end + 1, record + end + 1 + length + 2);
    int w = dataStart;
    record[w++] = '<';
    for (int k = 0; k < length; ++k)
        record[w++] = static_cast<std::int16_t>(ansi::fromCharOr(tag[k]));
    record[w++] = '>';
    w = end + length + 3;
    record[w++] = '<';
    record[w++] = '/';
    for (int k = 0; k < length; ++k)
        record[w++] = static_cast<std::int16_t>(ansi::fromCharOr(tag[k]));
    record[w++] = '>';
    end += 2 * length + 5;
}

void CommEngine::processTapTextRecord(int source, int start, int end)
{
    QString text;
    text.reserve(std::max(0, end - start + 1));
    for (int i = start; i <= end; ++i) {
        const int code = m_rxRecord[static_cast<size_t>(i)] & 0xFF;
        text += code < 32 ? QChar(u' ') : ansi::toChar(static_cast<unsigned char>(code));
    }
    const int labelSide = source == 101 ? 0 : 1;
    if (source > kFirstTapTextSource) {
        m_renderer.printDataHeader(labelSide, true, m_receive.recordDateTime, m_receive.recordMilliseconds);
        m_renderer.printSystemMessage(QStringLiteral("TRAVINEL reports: ") + text, true);
    }
    const qsizetype scan = text.indexOf(kProScanPrefix);
    if (scan >= 0)
        m_tap.scanResults[static_cast<size_t>(labelSide)] =
            m_renderer.directionLabels()[static_cast<size_t>(labelSide)] + text.mid(scan + kProScanPrefix.size());
    const qsizetype version = text.indexOf(kProVersionPrefix);
    if (version >= 0) {
        m_tap.firmwareVersion = text.mid(version + kProVersionPrefix.size());
        m_window.setAdditionalClickLabels();
    }
}
