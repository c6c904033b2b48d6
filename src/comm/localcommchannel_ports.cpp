// COM numbers of this platform's serial devices, from the helper library's port map.
#include "comm/localcommchannel.h"

#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"

#include <QFileInfo>

int ClLocalCommChannel::comNumberOfDevicePath(const QString& devicePath)
{
    return library().comPortMap().comNumberOfTypedPath(devicePath);
}

bool ClLocalCommChannel::rs232_isPortAvailable(std::int16_t portNo)
{
    const QString path = library().comPortMap().devicePath(portNo);
    return !path.isEmpty() && QFileInfo::exists(path);
}
