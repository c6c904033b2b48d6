#pragma once
// The one place that knows where channels 1 and 2, the receive queue and the clock of
// the running communication live: in this process (the local channel objects and the
// helper library) or, in the high-priority driver mode, in the channel host. Every
// routine asks externalHostMode and calls the local object or the host's member of the
// same meaning. The script's side channels always stay local.
//
// It also keeps the program's current time of day, refreshed from the high-resolution
// clock, which stamps sent data, headers and program messages.
//
// UI thread only. Calls into the host may throw TravinelError (the caller handles it),
// except updateHiresTime, which keeps the last time instead.
#include "comm/channelhostclient.h"
#include "comm/commchannel.h"
#include "platform/helperlib/rxrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class HelperLibraryBinding;

class ClChannelAccess {
public:
    static constexpr int kSideChannelCount = 10;
    static constexpr std::int32_t kDayMs = 86400000;

    // The binding's clock is the local clock; its time block is the one the local
    // channels refresh before they hand data over.
    explicit ClChannelAccess(HelperLibraryBinding& binding);
    ~ClChannelAccess();
    ClChannelAccess(const ClChannelAccess&) = delete;
    ClChannelAccess& operator=(const ClChannelAccess&) = delete;

    // ---- The objects --------------------------------------------------------------------
    // localChannels: channel 1 (index 0) and channel 2 (index 1).
    void setLocalChannel(int index, std::unique_ptr<ClCommChannel> channel);
    ClCommChannel* localChannel(int index) const;
    // sideChannels: index n - 1 is side channel n (3 to 10); indexes 0 and 1 stay empty.
    void setSideChannel(int index, std::unique_ptr<ClCommChannel> channel);
    ClCommChannel* sideChannel(int index) const;
    // Drops the local and side channel objects.
    void releaseChannels();

    // The host's objects, held while externalHostMode is set.
    bool externalHostMode() const { return m_externalHostMode; }
    void setExternalHostMode(bool on) { m_externalHostMode = on; }
    void setHostLibrary(std::shared_ptr<ClLibWrapper> library) { m_hostLibrary = std::move(library); }
    const std::shared_ptr<ClLibWrapper>& hostLibrary() const { return m_hostLibrary; }
    void setHostChannel(int index, std::shared_ptr<ClCommChannelSrv> channel);
    ClCommChannelSrv* hostChannel(int index) const;
    // Drops the host's channels and library object and leaves the host mode.
    void releaseHost();

    // ---- Channels 1 and 2 and the side channels ------------------------------------------
    // 1 and 2: the object in use (the host's in host mode); 3 to 10: the side channel;
    // null for any other number or a side channel not created.
    ClCommChannel* getCommChannel(int channelNumber) const;

    // Members of channel 1.
    bool channelTransmitBufferEmpty();
    bool channelReadyForTransmission();
    void channelSwitchParity(std::int16_t parity);
    void channelSetBreak(bool breakState);
    void channelSetRtsDtr(bool rts, bool dtr);

    QString getChannel1Name() const;
    QString getChannel2Name() const;
    ChannelTypeDef getChannel1Type() const;
    ChannelTypeDef getChannel2Type() const;
    void clearChannel1Errors();
    void clearChannel2Errors();

    // Hands codes[first..last] to the channel of the index (0 channel 1, 1 channel 2,
    // 2 to 9 the side channels 3 to 10); the array ends with the -1 end mark, which is
    // never sent. True when the channel took the data.
    bool transmitOnChannel(int channelIndex, QList<qint16>& codes, std::int32_t first, std::int32_t last);

    // ---- Receive queue --------------------------------------------------------------------
    // 2 when the queue overflowed.
    std::int32_t getRxQueueStatus();
    void eraseRxQueue();
    // Reads the next record into the buffer (9 header words, the data codes, a -1);
    // returns the number of data codes, -1 when the queue is empty. A buffer smaller
    // than the largest record gets what fits.
    std::int32_t readRxRecord(std::span<std::int16_t> buffer);

    // ---- Clock --------------------------------------------------------------------------------
    // Reads the clock (unless useLastValue) and recomputes the current time from the time
    // block. True when the time was read.
    bool updateHiresTime(bool useLastValue);
    // The current time of day in ms, refreshed first.
    std::int32_t getTimeOfDayMs();
    // Ms since the time of day t; a midnight in between counts one day more.
    std::int32_t getElapsedMs(std::int32_t timeOfDayMs, bool useLastValue);

    const LibSystemTime& hiresTimeBlock() const { return m_hiresTimeBlock; }
    const QDateTime& currentDateTime() const { return m_currentDateTime; }
    std::int32_t currentMilliseconds() const { return m_currentMilliseconds; }
    std::int32_t currentMsOfDay() const { return m_currentMsOfDay; }

private:
    ClCommChannel* channel(int index) const; // 0 or 1, by mode
    void recomputeCurrentTime();

    HelperLibraryBinding& m_binding;
    bool m_externalHostMode = false;
    std::array<std::unique_ptr<ClCommChannel>, 2> m_localChannels;
    std::array<std::shared_ptr<ClCommChannelSrv>, 2> m_hostChannels;
    std::shared_ptr<ClLibWrapper> m_hostLibrary;
    std::array<std::unique_ptr<ClCommChannel>, kSideChannelCount> m_sideChannels;

    LibSystemTime m_hiresTimeBlock;
    SRV_SYSTEMTIME m_hostTimeBlock;
    QDateTime m_currentDateTime;
    std::int32_t m_currentMilliseconds = 0;
    std::int32_t m_currentMsOfDay = 0;
    std::vector<std::int16_t> m_scratch;
};
