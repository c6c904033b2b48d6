/*
 * Adds a do-nothing initialiser and a one-array transmit to the channel.
 */
#include "channelhost/clcommchannelsrv.h"

namespace channelhost {

ClCommChannelSrv::ClCommChannelSrv(ChannelEnvironment& environment) { setEnvironment(&environment); }

std::int32_t ClCommChannelSrv::srvInit(const QString& mode)
{
    (void)mode;
    return 0;
}

bool ClCommChannelSrv::srvTransmitData(QList<qint16>& newData)
{
    const auto last = static_cast<std::int32_t>(newData.size()) - 2;
    // Excludes the end mark: three codes plus -1 give size 4, last 2.
    const bool result = transmitData(newData, 0, last);
    newData = QList<qint16>{-1};
    return result;
}

} // namespace channelhost
