#pragma once
// The objects of the channel host process as the main program sees them: the host's
// library object (its receive queue, clock and priority) and the channels living in
// it. In the high-priority driver mode channels 1 and 2, the receive queue and the
// clock of the running communication are the host's.
//
// Every member may throw TravinelError when the host cannot be reached or refuses the
// call; callers catch it.
#include "comm/commchannel.h"
#include "platform/helperlib/rxrecord.h"

#include <QList>

#include <cstdint>
#include <memory>

// The 16-byte time block the host returns: year, month, day of week, day, hour,
// minute, second, millisecond.
using SRV_SYSTEMTIME = LibSystemTime;

// A channel in the host: the channel members under the same names (so the engine holds
// either kind), and two of its own.
class ClCommChannelSrv : public ClCommChannel {
public:
    // Initialises the host channel; 0.
    virtual std::int32_t srvInit() = 0;
    // Transmits the codes before the -1 end mark with transmitData and leaves the array
    // as a single -1; the result of the transmission.
    virtual bool srvTransmitData(QList<qint16>& data) = 0;
};

class ClLibWrapper {
public:
    virtual ~ClLibWrapper() = default;

    // 0 when the host is usable (its helper library present and of the right version);
    // the other members work only after that.
    virtual std::int32_t srvInit() = 0;
    // A new channel in the host; false (reference unchanged) before a successful srvInit.
    virtual bool srvCreateCommChannel(std::shared_ptr<ClCommChannelSrv>& channel) = 0;
    // 3 real-time priority with 1 ms timer resolution, 2 high, 1 idle, else normal.
    virtual std::int32_t srvSetPriority(std::int32_t level) = 0;
    // The host's receive-queue status (2 = overflow); 0 on an error.
    virtual std::int32_t srvRXQueueStatus() = 0;
    virtual void srvRXQueueErase() = 0;
    // Reads one record: -1 when the queue is empty; otherwise n data codes, and the
    // array holds the n + 10 words (9 header words, the data, one more word).
    virtual std::int32_t srvRXQueueRead(QList<qint16>& record) = 0;
    // Unless useLastValue, reads the host's clock; copies its time into `time`. True on
    // success.
    virtual bool srvGetHiresTime(SRV_SYSTEMTIME& time, bool useLastValue = false) = 0;
};

// Starts (or reaches) the channel host and gives its library object. Throws
// TravinelError when the host cannot be started.
class ChannelHostConnector {
public:
    virtual ~ChannelHostConnector() = default;
    virtual std::shared_ptr<ClLibWrapper> createLibWrapper() = 0;
};
