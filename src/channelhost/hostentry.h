#pragma once
// The entry object of the channel host, one per client connection: the host's helper
// library check, its receive queue and clock, the process priority, and the factory of
// its channel objects. A member that fails outright (memory, a broken library) raises;
// the server answers the call with a fault, and the client reports the host as lost.
#include "channelhost/hostchannel.h"
#include "platform/system/processpriority.h"
#include "platform/helperlib/rxrecord.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class HelperLibraryBinding;
struct ChannelEnvironment;

namespace channelhost {

class HostEntry {
public:
    // Words of the buffer one receive record is copied into.
    static constexpr int kReceiveBufferWords = 8203;

    // binding: the host's helper library, checked and read through the binding's
    // functions; channelEnvironment: given to every channel made here. All must outlive
    // the entry object.
    HostEntry(HelperLibraryBinding& binding, PriorityControl& priority, ChannelEnvironment& channelEnvironment);
    ~HostEntry();
    HostEntry(const HostEntry&) = delete;
    HostEntry& operator=(const HostEntry&) = delete;

    // 0 when the helper library is of version 2.4.4 to 2.4.255 (its clock is
    // restarted), -2 when it is of another version. Marks the entry initialised in
    // every case.
    std::int32_t srvInit(const QString& mode);
    // A new channel object; false (ref unchanged) before srvInit.
    bool srvCreateCommChannel(std::unique_ptr<HostChannel>& myChannelRef);
    // 3 real-time, 1 idle, 2 high, any other value normal; nonzero when it was set.
    std::int32_t srvSetPriority(std::int32_t priorityLevel);
    std::int32_t srvRXQueueStatus();
    std::int32_t srvRXQueueBytes();
    // The library's result once initialised, else 0.
    std::int32_t srvRXQueueErase();
    std::int32_t srvRXQueueEraseSource(std::int16_t queueId);
    // Not initialised: 0, array unchanged. Empty queue: -1, array unchanged. Else the
    // array becomes the 9 header words, the n data words and the word after them, and
    // n is returned.
    std::int32_t srvRXQueueRead(QList<qint16>& dataArray);
    // dataArray: 7 time words, the line-status word, lSize data words and -1. The
    // library's result once initialised; 0 otherwise, or when the array is shorter than
    // lSize says.
    std::int32_t srvRXQueueWriteWordsAndTime(const QList<qint16>& dataArray, std::int32_t lSize,
                                             std::int16_t queueID);
    // Unless useLastValue, reads the clock into the host's time block (true when it
    // returned nonzero); with useLastValue true without reading. Copies the block (the
    // last value read, zeros before any) into hiresSystemtime.
    bool srvGetHiresTime(LibSystemTime& hiresSystemtime, bool useLastValue = false);

    bool initialised() const { return m_initialised; }
    PriorityClass priorityClass() const { return m_priorityClass; }

private:
    HelperLibraryBinding& m_binding;
    PriorityControl& m_priority;
    ChannelEnvironment& m_channelEnvironment;
    bool m_initialised = false;
    std::array<std::int16_t, kReceiveBufferWords> m_receiveBuffer{};
    PriorityClass m_priorityClass = PriorityClass::Normal;
};

} // namespace channelhost
