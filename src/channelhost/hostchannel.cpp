/*
 * Adds an initialiser without effect and a transmit that empties its array.
 */
#include "channelhost/hostchannel.h"

namespace channelhost {

HostChannel::HostChannel(ChannelEnvironment& environment) : ClLocalCommChannel(environment) {}

std::int32_t HostChannel::srvInit(const QString& mode)
{
    (void)mode;
    return 0;
}

bool HostChannel::srvTransmitData(QList<qint16>& newData)
{
    // Index of the last code before the end mark: size 4 gives 2.
    const auto last = static_cast<std::int32_t>(newData.size()) - 2;
    const bool result = transmitData(newData, 0, last);
    newData = QList<qint16>{-1};
    return result;
}

} // namespace channelhost
