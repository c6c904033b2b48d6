#include "comm/channelaccess.h"

#include "comm/helperlibrarybinding.h"
#include "core/travinelerror.h"
#include "platform/helperlib/trvfctlb.h"

#include <algorithm>

ClChannelAccess::ClChannelAccess(HelperLibraryBinding& binding) : m_binding(binding) {}

ClChannelAccess::~ClChannelAccess() = default;

// ---- The objects ------------------------------------------------------------------------

void ClChannelAccess::setLocalChannel(int index, std::unique_ptr<ClCommChannel> channel)
{
    if (index >= 0 && index < 2)
        m_localChannels[static_cast<std::size_t>(index)] = std::move(channel);
}

ClCommChannel* ClChannelAccess::localChannel(int index) const
{
    return index >= 0 && index < 2 ? m_localChannels[static_cast<std::size_t>(index)].get() : nullptr;
}

void ClChannelAccess::setSideChannel(int index, std::unique_ptr<ClCommChannel> channel)
{
    if (index >= 0 && index < kSideChannelCount)
        m_sideChannels[static_cast<std::size_t>(index)] = std::move(channel);
}

ClCommChannel* ClChannelAccess::sideChannel(int index) const
{
    return index >= 0 && index < kSideChannelCount ? m_sideChannels[static_cast<std::size_t>(index)].get() : nullptr;
}

void ClChannelAccess::releaseChannels()
{
    for (auto& c : m_sideChannels)
        c.reset();
    for (auto& c : m_localChannels)
        c.reset();
}

void ClChannelAccess::setHostChannel(int index, std::shared_ptr<ClCommChannelSrv> channel)
{
    if (index >= 0 && index < 2)
        m_hostChannels[static_cast<std::size_t>(index)] = std::move(channel);
}

ClCommChannelSrv* ClChannelAccess::hostChannel(int index) const
{
    return index >= 0 && index < 2 ? m_hostChannels[static_cast<std::size_t>(index)].get() : nullptr;
}

void ClChannelAccess::releaseHost()
{
    m_externalHostMode = false;
    for (auto& c : m_hostChannels)
        c.reset();
    m_hostLibrary.reset();
}

// ---- Channels -------------------------------------------------------------------------------

ClCommChannel* ClChannelAccess::channel(int index) const
{
    if (index < 0 || index > 1)
        return nullptr;
    return m_externalHostMode ? static_cast<ClCommChannel*>(hostChannel(index)) : localChannel(index);
}

ClCommChannel* ClChannelAccess::getCommChannel(int channelNumber) const
{
    if (channelNumber == 1 || channelNumber == 2)
        return channel(channelNumber - 1);
    if (channelNumber >= 3 && channelNumber <= kSideChannelCount)
        return sideChannel(channelNumber - 1);
    return nullptr;
}

bool ClChannelAccess::channelTransmitBufferEmpty()
{
    ClCommChannel* c = channel(0);
    return c ? c->transmitBufferEmpty() : true;
}

bool ClChannelAccess::channelReadyForTransmission()
{
    ClCommChannel* c = channel(0);
    return c && c->readyForTransmission();
}

void ClChannelAccess::channelSwitchParity(std::int16_t parity)
{
    if (ClCommChannel* c = channel(0))
        c->rs232_switchParity(parity);
}

void ClChannelAccess::channelSetBreak(bool breakState)
{
    if (ClCommChannel* c = channel(0))
        c->rs232_setBreak(breakState);
}

void ClChannelAccess::channelSetRtsDtr(bool rts, bool dtr)
{
    if (ClCommChannel* c = channel(0))
        c->rs232_setRTSDTR(rts, dtr);
}

QString ClChannelAccess::getChannel1Name() const
{
    const ClCommChannel* c = channel(0);
    return c ? c->channelName() : QString();
}

QString ClChannelAccess::getChannel2Name() const
{
    const ClCommChannel* c = channel(1);
    return c ? c->channelName() : QString();
}

ChannelTypeDef ClChannelAccess::getChannel1Type() const
{
    const ClCommChannel* c = channel(0);
    return c ? c->channelType() : CHNTP_COMPORT;
}

ChannelTypeDef ClChannelAccess::getChannel2Type() const
{
    const ClCommChannel* c = channel(1);
    return c ? c->channelType() : CHNTP_COMPORT;
}

void ClChannelAccess::clearChannel1Errors()
{
    if (ClCommChannel* c = channel(0))
        c->clearChannelErrors();
}

void ClChannelAccess::clearChannel2Errors()
{
    if (ClCommChannel* c = channel(1))
        c->clearChannelErrors();
}

bool ClChannelAccess::transmitOnChannel(int channelIndex, QList<qint16>& codes, std::int32_t first,
                                        std::int32_t last)
{
    if (channelIndex >= 2) {
        ClCommChannel* side = sideChannel(channelIndex);
        return side && side->transmitData(codes, first, last);
    }
    if (channelIndex < 0)
        return false;
    if (!m_externalHostMode) {
        ClCommChannel* local = localChannel(channelIndex);
        return local && local->transmitData(codes, first, last);
    }
    // The host takes a zero-based copy of the range closed by its own -1.
    ClCommChannelSrv* host = hostChannel(channelIndex);
    if (!host)
        return false;
    first = std::max<std::int32_t>(first, 0);
    last = static_cast<std::int32_t>(std::min<qsizetype>(last, codes.size() - 2));
    if (last < first)
        return false;
    QList<qint16> range;
    range.reserve(last - first + 2);
    for (std::int32_t i = first; i <= last; ++i)
        range.append(codes[i]);
    range.append(qint16(-1));
    return host->srvTransmitData(range);
}

// ---- Receive queue ----------------------------------------------------------------------------

std::int32_t ClChannelAccess::getRxQueueStatus()
{
    if (m_externalHostMode)
        return m_hostLibrary ? m_hostLibrary->srvRXQueueStatus() : 0;
    return libRXQueueStatus();
}

void ClChannelAccess::eraseRxQueue()
{
    if (m_externalHostMode) {
        if (m_hostLibrary)
            m_hostLibrary->srvRXQueueErase();
        return;
    }
    libRXQueueErase();
}

std::int32_t ClChannelAccess::readRxRecord(std::span<std::int16_t> buffer)
{
    if (m_externalHostMode) {
        if (!m_hostLibrary)
            return -1;
        QList<qint16> record;
        const std::int32_t n = m_hostLibrary->srvRXQueueRead(record);
        if (n == -1)
            return -1;
        const qsizetype words =
            std::min<qsizetype>({qsizetype(n) + kRxRecordHeaderWords + 1, record.size(), qsizetype(buffer.size())});
        std::copy_n(record.constData(), std::max<qsizetype>(words, 0), buffer.data());
        return n;
    }
    if (buffer.size() >= std::size_t(kRxRecordMaxWords))
        return libRXQueueRead(buffer.data());
    m_scratch.resize(std::size_t(kRxRecordMaxWords));
    const std::int32_t n = libRXQueueRead(m_scratch.data());
    if (n >= 0) {
        const std::size_t words = std::min(std::size_t(n) + kRxRecordHeaderWords + 1, buffer.size());
        std::copy_n(m_scratch.data(), words, buffer.data());
    }
    return n;
}

// ---- Clock ---------------------------------------------------------------------------------------

bool ClChannelAccess::updateHiresTime(bool useLastValue)
{
    bool read = true;
    if (m_externalHostMode) {
        if (!m_hostLibrary)
            return false;
        try {
            read = m_hostLibrary->srvGetHiresTime(m_hostTimeBlock, useLastValue);
        } catch (const TravinelError&) {
            return false; // the last time stays
        }
        m_hiresTimeBlock = m_hostTimeBlock;
    } else {
        if (!useLastValue)
            read = m_binding.readHiresTime();
        m_hiresTimeBlock = m_binding.currentTimeBlock();
    }
    recomputeCurrentTime();
    return read;
}

void ClChannelAccess::recomputeCurrentTime()
{
    const LibSystemTime& t = m_hiresTimeBlock;
    const QDateTime dt(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
    if (dt.isValid())
        m_currentDateTime = dt;
    m_currentMilliseconds = t.milliseconds;
    m_currentMsOfDay = t.milliseconds + t.second * 1000 + t.minute * 60000 + t.hour * 3600000;
}

std::int32_t ClChannelAccess::getTimeOfDayMs()
{
    updateHiresTime(false);
    return m_currentMsOfDay;
}

std::int32_t ClChannelAccess::getElapsedMs(std::int32_t timeOfDayMs, bool useLastValue)
{
    if (!useLastValue)
        updateHiresTime(false);
    std::int32_t d = m_currentMsOfDay - timeOfDayMs;
    if (d < -1000)
        d += kDayMs;
    return d;
}
