#pragma once
// A channel object of the channel host: the program's channel class with two members
// of its own in front. Its environment fixes what the main program reads from options
// (serial queueing without hot-plug detection and a wait time of 20, time mode 1 for
// professional taps, no UDP socket options) and refuses TCP peers while the host
// terminates.
#include "comm/localcommchannel.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace channelhost {

class HostChannel : public ClLocalCommChannel {
public:
    // environment: the host's (hostProcess set); it must outlive the channel.
    explicit HostChannel(ChannelEnvironment& environment);

    // Always 0; mode has no meaning.
    std::int32_t srvInit(const QString& mode);
    // newData: the codes followed by one -1 end mark. Transmits the codes and leaves
    // newData as the single element -1, so that the data cross only on the way in.
    bool srvTransmitData(QList<qint16>& newData);
};

} // namespace channelhost
