#pragma once
// The channel host's objects as the main program calls them in the high-priority
// driver mode: the entry object (ClLibWrapper) with the host's receive queue, clock
// and priority, and its channel objects (ClCommChannelSrv), which have every member
// of a channel plus two of their own. Any call may throw TravinelError when the host
// cannot be reached or refuses the call; the callers catch it.
#include "comm/commchannel.h"
#include "platform/helperlib/rxrecord.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <memory>

class ClCommChannelSrv : public ClCommChannel {
public:
    // Initialises a host channel; always 0.
    virtual std::int32_t srvInit() = 0;
    // Transmits the codes before the -1 and leaves the array as a single -1; the
    // result of the transmission.
    virtual bool srvTransmitData(QList<qint16>& data) = 0;
};

class ClLibWrapper {
public:
    virtual ~ClLibWrapper() = default;
    // 0 when the host is usable (its helper library present and of the right version).
    virtual std::int32_t srvInit() = 0;
    // A new channel object in the host; false (channel unchanged) before a successful
    // srvInit.
    virtual bool srvCreateCommChannel(std::unique_ptr<ClCommChannelSrv>& channel) = 0;
    // 3 real-time class with 1 ms timer resolution, 1 idle, 2 high, else normal.
    virtual std::int32_t srvSetPriority(std::int32_t level) = 0;
    // The host's receive-queue status (2 = overflow); 0 on an error.
    virtual std::int32_t srvRXQueueStatus() = 0;
    // Data codes of all records in the host's queue; 0 on an error.
    virtual std::int32_t srvRXQueueBytes() { return 0; }
    virtual void srvRXQueueErase() = 0;
    // Drops what the host's queue holds of one source.
    virtual void srvRXQueueEraseSource(std::int16_t queueId) { (void)queueId; }
    // One record: -1 when the queue is empty; otherwise the array holds the 9 header
    // words, the n data codes and one more word, and n is returned.
    virtual std::int32_t srvRXQueueRead(QList<qint16>& record) = 0;
    // Unless useLastValue, reads the host's clock; copies the time into the record.
    virtual bool srvGetHiresTime(LibSystemTime& time, bool useLastValue = false) = 0;
    // Stores a record of source queueID in the host's queue: words holds the time words
    // year, month, day, hour, minute, second, millisecond, the line-status word, lSize
    // data codes and -1. The library's result; 0 before srvInit.
    virtual std::int32_t srvRXQueueWriteWordsAndTime(QList<qint16>& words, std::int32_t lSize, std::int16_t queueID)
    {
        (void)words;
        (void)lSize;
        (void)queueID;
        return 0;
    }
};

// Starts (or reaches) the channel host and returns its entry object; throws
// TravinelError when it cannot be started.
using ChannelHostFactory = std::function<std::unique_ptr<ClLibWrapper>()>;
