// COM numbers of this platform's serial devices.
#include "comm/localcommchannel.h"

int ClLocalCommChannel::comNumberOfDevicePath(const QString&) { return 0; }

bool ClLocalCommChannel::rs232_isPortAvailable(std::int16_t) { return false; }
