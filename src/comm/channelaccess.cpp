/*
 * Each call chooses its target when it is made, by testing m_externalHostMode, so turning the host
 * on or off redirects later calls while the local channel objects stay in place.
 * startExternalChannelHost sets the flag only once both host channels exist, and the host branches
 * then use m_hostLibrary without a null check. Side channels take no part in the switch. Clock
 * readings from either source pass through takeTimeBlock, which keeps the ms of day and the cached
 * calendar time in step with m_timeBlock.
 */
#include "comm/channelaccess.h"

#include "comm/helperlibrarybinding.h"
#include "comm/localcommchannel.h"
#include "core/internalerror.h"
#include "core/travinelerror.h"
#include "platform/helperlib/helperlibrary.h"

#include <algorithm>

namespace {
constexpr std::int32_t kDayMs = 86400000;
} // namespace

ChannelAccess::ChannelAccess(HelperLibraryBinding& library, ChannelEnvironment& environment)
    : m_library(library), m_environment(environment),
      m_factory([](ChannelEnvironment& env) { return std::make_unique<ClLocalCommChannel>(env); })
{
}

ChannelAccess::~ChannelAccess() { releaseCommChannelObjects(); }

// Affects objects made later; existing ones stay until createCommChannelObjects replaces them.
void ChannelAccess::setChannelFactory(ChannelFactory factory) { m_factory = std::move(factory); }

// May be called again: each assignment frees the old object only after the factory has returned
// its successor, so the two exist together for a moment.
void ChannelAccess::createCommChannelObjects()
{
    for (auto& channel : m_localChannels)
        channel = m_factory(m_environment);
    // Slots 0 and 1 stay empty because channels 1 and 2 live in m_localChannels; the index is
    // still the channel number less one.
    for (int i = 2; i < kSideChannelCount; ++i)
        m_sideChannels[static_cast<size_t>(i)] = m_factory(m_environment);
}

void ChannelAccess::releaseCommChannelObjects()
{
    // Also turns host mode off, so from here on channelInUse looks at the local slots, which are
    // null once the loops are done.
    releaseExternalChannelHost();
    for (auto& channel : m_sideChannels)
        channel.reset();
    for (auto& channel : m_localChannels)
        channel.reset();
}

ClCommChannel* ChannelAccess::localChannel(int index) const
{
    return index == 0 || index == 1 ? m_localChannels[static_cast<size_t>(index)].get() : nullptr;
}

// Null also means that the object was not created, so callers test the result before using it.
ClCommChannel* ChannelAccess::channelInUse(int index) const
{
    if (index != 0 && index != 1)
        return nullptr;
    if (m_externalHostMode)
        return m_hostChannels[static_cast<size_t>(index)].get();
    return m_localChannels[static_cast<size_t>(index)].get();
}

ClCommChannel* ChannelAccess::getCommChannel(int channelNo) const
{
    if (channelNo == 1 || channelNo == 2)
        return channelInUse(channelNo - 1);
    if (channelNo >= 3 && channelNo <= kSideChannelCount)
        return m_sideChannels[static_cast<size_t>(channelNo - 1)].get();
    return nullptr;
}

// ---- Channel host -----------------------------------------------------------------------

bool ChannelAccess::startExternalChannelHost(const ChannelHostFactory& factory)
{
    try {
        if (factory)
            m_hostLibrary = factory();
        // The steps nest because each depends on the one before: the entry object makes no channel
        // until its srvInit has succeeded, and channel 2 is not tried without channel 1.
        if (m_hostLibrary && m_hostLibrary->srvInit() == 0) {
            std::unique_ptr<ClCommChannelSrv> channel1;
            if (m_hostLibrary->srvCreateCommChannel(channel1) && channel1) {
                channel1->srvInit();
                m_hostChannels[0] = std::move(channel1);
                std::unique_ptr<ClCommChannelSrv> channel2;
                if (m_hostLibrary->srvCreateCommChannel(channel2) && channel2) {
                    channel2->srvInit();
                    m_hostChannels[1] = std::move(channel2);
                }
            }
        }
        if (m_hostChannels[0] && m_hostChannels[1]) {
            m_externalHostMode = true;
            return true;
        }
    } catch (const std::exception&) {
        // Whatever failed (the program, the wire, a call), the caller's answer is the
        // same: no host, which it reports.
    }
    // Reached after an exception and after a partial start alike. If channel 2 is refused, for
    // example, channel 1 and the entry object already exist and are dropped here.
    releaseExternalChannelHost();
    return false;
}

void ChannelAccess::releaseExternalChannelHost()
{
    // Channels go first, then the entry object they were made through, the reverse of the order of
    // creation.
    for (auto& channel : m_hostChannels) {
        try {
            channel.reset();
        } catch (...) {
            // Dropping a host object must not fail the caller: a lost host is simply gone.
        }
    }
    try {
        m_hostLibrary.reset();
    } catch (...) {
        // As above.
    }
    m_externalHostMode = false;
}

// ---- Channel 1 and 2 -------------------------------------------------------------------

bool ChannelAccess::channelTransmitBufferEmpty()
{
    ClCommChannel* channel = channelInUse(0);
    // A missing channel counts as drained, so a wait for an empty buffer does not hang on it;
    // channelReadyForTransmission answers false in the same case.
    return !channel || channel->transmitBufferEmpty();
}

bool ChannelAccess::channelReadyForTransmission()
{
    ClCommChannel* channel = channelInUse(0);
    return channel && channel->readyForTransmission();
}

void ChannelAccess::channelSwitchParity(int parity)
{
    if (ClCommChannel* channel = channelInUse(0))
        channel->rs232_switchParity(static_cast<std::int16_t>(parity));
}

void ChannelAccess::channelSetBreak(bool breakState)
{
    if (ClCommChannel* channel = channelInUse(0))
        channel->rs232_setBreak(breakState);
}

void ChannelAccess::channelSetRtsDtr(bool rts, bool dtr)
{
    if (ClCommChannel* channel = channelInUse(0))
        channel->rs232_setRTSDTR(rts, dtr);
}

QString ChannelAccess::getChannel1Name()
{
    ClCommChannel* channel = channelInUse(0);
    return channel ? channel->channelName() : QString();
}

QString ChannelAccess::getChannel2Name()
{
    ClCommChannel* channel = channelInUse(1);
    return channel ? channel->channelName() : QString();
}

ChannelTypeDef ChannelAccess::getChannel1Type()
{
    ClCommChannel* channel = channelInUse(0);
    // This fallback looks the same as a real channel of that type; getCommChannel(1) returns null
    // when there is no channel.
    return channel ? channel->channelType() : CHNTP_COMPORT;
}

ChannelTypeDef ChannelAccess::getChannel2Type()
{
    ClCommChannel* channel = channelInUse(1);
    return channel ? channel->channelType() : CHNTP_COMPORT;
}

void ChannelAccess::clearChannel1Errors()
{
    if (ClCommChannel* channel = channelInUse(0))
        channel->clearChannelErrors();
}

void ChannelAccess::clearChannel2Errors()
{
    if (ClCommChannel* channel = channelInUse(1))
        channel->clearChannelErrors();
}

// Codes 65, 66, 67 become the array 65, 66, 67, -1 with last = 2. Local and side channels get the
// range 0 to last, while the host channel finds the end by the -1.
bool ChannelAccess::transmitOnChannel(int index, std::span<const qint16> codes)
{
    if (index < 0 || index >= kSideChannelCount)
        return false;
    const auto last = static_cast<std::int32_t>(codes.size()) - 1;
    // The array is a member so that its storage can be reused between sends. It is refilled
    // completely each time, since srvTransmitData leaves it as a single -1.
    m_transmitCodes.resize(static_cast<qsizetype>(codes.size()) + 1);
    std::copy(codes.begin(), codes.end(), m_transmitCodes.begin());
    m_transmitCodes.back() = -1;
    if (index >= 2) {
        ClCommChannel* side = m_sideChannels[static_cast<size_t>(index)].get();
        return side && side->transmitData(m_transmitCodes, 0, last);
    }
    if (!m_externalHostMode) {
        ClCommChannel* channel = m_localChannels[static_cast<size_t>(index)].get();
        if (!channel)
            return false;
        // Makes the time of this send the last reading, which currentDateTime and currentMsOfDay
        // then return without another clock read. The result is ignored: if the read fails, the
        // codes still go out and the older time stands.
        updateHiresTime(false);
        return channel->transmitData(m_transmitCodes, 0, last);
    }
    ClCommChannelSrv* channel = m_hostChannels[static_cast<size_t>(index)].get();
    if (!channel || codes.empty())
        return false;
    return channel->srvTransmitData(m_transmitCodes);
}

// ---- Receive queue ------------------------------------------------------------------

std::int32_t ChannelAccess::getRxQueueStatus()
{
    if (m_externalHostMode)
        return m_hostLibrary->srvRXQueueStatus();
    return m_library.library().libRXQueueStatus();
}

void ChannelAccess::eraseRxQueue()
{
    if (m_externalHostMode)
        m_hostLibrary->srvRXQueueErase();
    else
        m_library.library().libRXQueueErase();
}

void ChannelAccess::eraseRxQueueSource(std::int16_t queueId)
{
    if (m_externalHostMode)
        m_hostLibrary->srvRXQueueEraseSource(queueId);
    else
        m_library.library().libRXQueueEraseSource(queueId);
}

std::int32_t ChannelAccess::readRxRecord(std::span<std::int16_t> buffer)
{
    // The library's read gets only a pointer, no size, so the buffer must have room for the
    // largest record before the call.
    static_assert(kRxRecordBufferWords >= kRxRecordMaxWords);
    if (buffer.size() < static_cast<size_t>(kRxRecordBufferWords))
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("readRxRecord: buffer too small"),
                           QStringLiteral("ChannelAccess"));
    if (!m_externalHostMode)
        return m_library.library().libRXQueueRead(buffer.data());
    const std::int32_t n = m_hostLibrary->srvRXQueueRead(m_hostRecord);
    if (n < 0)
        return -1;
    // The 10 extra words are the 9 header words and the one after the data: n = 5 copies 15 words.
    // The other two bounds keep the copy inside the list received and inside the buffer.
    const qsizetype words = std::min<qsizetype>({qsizetype(n) + 10, m_hostRecord.size(), kRxRecordBufferWords});
    std::copy(m_hostRecord.constBegin(), m_hostRecord.constBegin() + words, buffer.begin());
    // Capped at 8288 - 10 = 8278, so that header, codes and closing word fit in
    // kRxRecordBufferWords.
    return std::min<std::int32_t>(n, kRxRecordBufferWords - 10);
}

std::int32_t ChannelAccess::writeRxRecord(std::int16_t queueId, const LibSystemTime& time,
                                          std::span<const qint16> codes)
{
    // Seven time words and the line status in front of the codes, as both queues take
    // them; the channel host's copy ends with -1.
    QList<qint16> words{time.year, time.month, time.day, time.hour, time.minute, time.second, time.milliseconds, 0};
    words.append(QList<qint16>(codes.begin(), codes.end()));
    // Counts the codes alone, without the eight words in front or the end mark: two codes give
    // count 2, with 10 words for the library and 11 for the host.
    const auto count = static_cast<std::int32_t>(codes.size());
    if (m_externalHostMode) {
        words.append(-1);
        return m_hostLibrary->srvRXQueueWriteWordsAndTime(words, count, queueId);
    }
    return m_library.library().libRXQueueWriteWordsAndTime(words.constData(), count, queueId);
}

int ChannelAccess::rxQueueWakeHandle() const
{
    return m_externalHostMode ? -1 : m_library.library().libRXQueueWakeHandle();
}

// ---- Clock ------------------------------------------------------------------------------

std::int32_t ChannelAccess::msOfDay(const LibSystemTime& time)
{
    // 01:02:03.004 gives 4 + 3000 + 120000 + 3600000 = 3723004. The last ms of a day is 86399999,
    // well within 32 bits.
    return time.milliseconds + time.second * 1000 + time.minute * 60000 + time.hour * 3600000;
}

void ChannelAccess::takeTimeBlock(const LibSystemTime& time)
{
    // The calendar time is built again only when the second changes: building it
    // looks up the time zone, and the send path reads the clock for every piece.
    if (time.second != m_timeBlock.second || time.minute != m_timeBlock.minute || time.hour != m_timeBlock.hour ||
        time.day != m_timeBlock.day || time.month != m_timeBlock.month || time.year != m_timeBlock.year)
        m_dateTimeValid = false;
    // Must follow the comparison above, which needs the previous block.
    m_timeBlock = time;
    m_currentMsOfDay = msOfDay(time);
}

bool ChannelAccess::updateHiresTime(bool useLastValue)
{
    if (m_externalHostMode) {
        try {
            // Starts from the last reading, so a call that leaves the record alone changes
            // nothing. Unlike the local branch below, this one takes the block even when the call
            // returns false.
            LibSystemTime time = m_timeBlock;
            const bool ok = m_hostLibrary->srvGetHiresTime(time, useLastValue);
            takeTimeBlock(time);
            return ok;
        } catch (const std::exception&) {
            // The clock keeps its last reading; the step's next call into a host that
            // does not answer raises again there and reports the host lost.
            return false;
        }
    }
    if (useLastValue) {
        takeTimeBlock(m_timeBlock);
        return true;
    }
    if (!m_library.readHiresTime())
        return false;
    takeTimeBlock(m_library.currentTimeBlock());
    return true;
}

// If the refresh fails, the result is the ms of day of an earlier reading.
std::int32_t ChannelAccess::getTimeOfDayMs()
{
    updateHiresTime(false);
    return m_currentMsOfDay;
}

std::int32_t ChannelAccess::getElapsedMs(std::int32_t t, bool useLastValue)
{
    if (!useLastValue)
        updateHiresTime(false);
    // With t = 86399000 and the clock at 500, d is -86398500, and adding a day gives 1500. With t
    // = 5000 and the clock at 4500, d stays -500: a t up to a second ahead of the clock is not
    // taken for a midnight passage.
    std::int32_t d = m_currentMsOfDay - t;
    if (d < -1000)
        d += kDayMs;
    return d;
}

// Builds the value on first use after a change of second, hence the mutable members. It carries no
// milliseconds; currentMilliseconds supplies them.
QDateTime ChannelAccess::currentDateTime() const
{
    if (!m_dateTimeValid) {
        const QDate date(m_timeBlock.year, m_timeBlock.month, m_timeBlock.day);
        const QTime time(m_timeBlock.hour, m_timeBlock.minute, m_timeBlock.second);
        // A block that is no valid time (never read) keeps the previous value.
        if (date.isValid() && time.isValid())
            m_currentDateTime = QDateTime(date, time);
        // Set for an invalid block too, so the build is not tried again until takeTimeBlock sees
        // another second.
        m_dateTimeValid = true;
    }
    return m_currentDateTime;
}
