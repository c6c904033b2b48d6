#pragma once
// The channel access layer: the one place that knows whether channels 1 and 2, the
// receive queue and the clock are the program's own (the in-process channel objects
// and the helper library) or the channel host's (high-priority driver mode). It owns
// the channel objects of the run: channel 1 and 2 and the script's side channels 3 to
// 10, created at start-up, and the host's objects while the host is in use. It also
// keeps the program's current time of day, which time-stamps sent data, headers and
// program messages.
//
// UI thread only. In host mode a failing call into the host throws TravinelError to
// the caller (updateHiresTime keeps the last time instead).
#include "comm/channelhostclient.h"
#include "comm/commchannel.h"
#include "platform/helperlib/rxrecord.h"

#include <QDateTime>
#include <QList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class HelperLibraryBinding;
struct ChannelEnvironment;

// Words of the record buffer of the receive loop: any record, with the side-channel
// tags added to it, fits.
constexpr int kRxRecordBufferWords = 8288;

class ChannelAccess {
public:
    // Makes a channel object for the environment the access layer was given.
    using ChannelFactory = std::function<std::unique_ptr<ClCommChannel>(ChannelEnvironment&)>;
    static constexpr int kSideChannelCount = 10; // index channel number - 1; 2..9 used

    // library: the program's helper library; environment: given to every channel made
    // here. Both outlive the access layer.
    ChannelAccess(HelperLibraryBinding& library, ChannelEnvironment& environment);
    ~ChannelAccess();
    ChannelAccess(const ChannelAccess&) = delete;
    ChannelAccess& operator=(const ChannelAccess&) = delete;

    // The factory of every channel object (default: the program's own channel class).
    void setChannelFactory(ChannelFactory factory);
    // Channel 1 and 2 and side channels 3 to 10.
    void createCommChannelObjects();
    // Drops all of them (the host's objects too).
    void releaseCommChannelObjects();

    // The in-process object of channel 1 (index 0) or 2 (index 1); null for another
    // index or before creation.
    ClCommChannel* localChannel(int index) const;
    // 1 and 2: the object in use (the host's in host mode); 3..10: the side channel;
    // null for any other number.
    ClCommChannel* getCommChannel(int channelNo) const;

    // --- channel host ------------------------------------------------------------------
    bool externalHostMode() const { return m_externalHostMode; }
    // Starts the host through the factory and creates its two channels; true (and host
    // mode on) when both exist. Any failure releases what was made and gives false.
    bool startExternalChannelHost(const ChannelHostFactory& factory);
    // Drops the host's channels and entry object (errors ignored); host mode off.
    void releaseExternalChannelHost();
    ClLibWrapper* hostLibrary() const { return m_hostLibrary.get(); }

    // --- channel 1 and 2 ---------------------------------------------------------------
    bool channelTransmitBufferEmpty();
    bool channelReadyForTransmission();
    void channelSwitchParity(int parity);
    void channelSetBreak(bool breakState);
    void channelSetRtsDtr(bool rts, bool dtr);
    QString getChannel1Name();
    QString getChannel2Name();
    ChannelTypeDef getChannel1Type();
    ChannelTypeDef getChannel2Type();
    void clearChannel1Errors();
    void clearChannel2Errors();
    // Hands the codes to channel index 0 (channel 1), 1 (channel 2) or 2..9 (side
    // channels 3 to 10), as the channel interface takes them (an array ending with the
    // -1 end mark). True when the channel took them; an empty range is not sent. The
    // clock is read just before the hand-over.
    bool transmitOnChannel(int index, std::span<const qint16> codes);

    // --- receive queue -------------------------------------------------------------------
    // 2 when the queue overflowed.
    std::int32_t getRxQueueStatus();
    void eraseRxQueue();
    // Drops the queued records of one channel's queue number.
    void eraseRxQueueSource(std::int16_t queueId);
    // Reads one record into buffer (at least kRxRecordBufferWords words): the number of
    // data codes, -1 when the queue is empty.
    std::int32_t readRxRecord(std::span<std::int16_t> buffer);
    // Puts a record of source queueId with the time given, line status 0 and the codes
    // into the queue in use; the library's result (1 stored, 0 the queue is full,
    // negative bad arguments).
    std::int32_t writeRxRecord(std::int16_t queueId, const LibSystemTime& time, std::span<const qint16> codes);
    // A descriptor that is readable while the program's own queue holds records (see
    // RxQueue); -1 in host mode, whose queue has no such signal here.
    int rxQueueWakeHandle() const;

    // --- clock ----------------------------------------------------------------------------
    // Refreshes the current time from the clock (useLastValue: recomputes it from the
    // last reading). True when the time was read.
    bool updateHiresTime(bool useLastValue);
    // The current time of day in ms, refreshed first.
    std::int32_t getTimeOfDayMs();
    // Milliseconds since the time of day t (refreshed first unless useLastValue); a
    // difference below -1000 has passed midnight and gets a day added.
    std::int32_t getElapsedMs(std::int32_t t, bool useLastValue = false);

    // The last reading: date and time to the second, millisecond, ms of the day.
    QDateTime currentDateTime() const;
    std::int32_t currentMilliseconds() const { return m_timeBlock.milliseconds; }
    std::int32_t currentMsOfDay() const { return m_currentMsOfDay; }
    const LibSystemTime& hiresTimeBlock() const { return m_timeBlock; }

    // Time of day in ms of a time block.
    static std::int32_t msOfDay(const LibSystemTime& time);

private:
    ClCommChannel* channelInUse(int index) const;
    void takeTimeBlock(const LibSystemTime& time);

    HelperLibraryBinding& m_library;
    ChannelEnvironment& m_environment;
    ChannelFactory m_factory;
    std::array<std::unique_ptr<ClCommChannel>, 2> m_localChannels;
    std::array<std::unique_ptr<ClCommChannel>, kSideChannelCount> m_sideChannels;
    std::unique_ptr<ClLibWrapper> m_hostLibrary;
    std::array<std::unique_ptr<ClCommChannelSrv>, 2> m_hostChannels;
    bool m_externalHostMode = false;

    LibSystemTime m_timeBlock;
    std::int32_t m_currentMsOfDay = 0;
    mutable QDateTime m_currentDateTime;
    mutable bool m_dateTimeValid = false;
    QList<qint16> m_hostRecord;
    QList<qint16> m_transmitCodes; // the codes of the hand-over, then -1
};
