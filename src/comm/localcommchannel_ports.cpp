// COM numbers of this platform's serial devices, from the helper library's port map.
#include "comm/localcommchannel.h"

#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"

#include <QFileInfo>

// A path the map knows keeps its number; a device that exists but has none gets the
// next free one (which the map reports for storing). A path that names nothing gets no
// number, so a typing error never takes one.
int ClLocalCommChannel::comNumberOfDevicePath(const QString& devicePath)
{
    ComPortMap& map = library().comPortMap();
    if (const int n = map.findComNumber(devicePath))
        return n;
    return QFileInfo::exists(devicePath) ? map.comNumber(devicePath) : 0;
}

bool ClLocalCommChannel::rs232_isPortAvailable(std::int16_t portNo)
{
    const QString path = library().comPortMap().devicePath(portNo);
    return !path.isEmpty() && QFileInfo::exists(path);
}
