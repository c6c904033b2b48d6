// Kind routines of the local channel until device and network channels are built on
// them: nothing can be opened, and what needs an open device reports failure.
#include "comm/localcommchannel.h"

// Opens fail and the closes that return a value succeed, so closing a channel that never opened
// counts as done and can be repeated. The functions share no state and call nothing, so their
// order does not matter.
bool ClLocalCommChannel::comOpenPort(std::int16_t, const QString&, bool) { return false; }
bool ClLocalCommChannel::comClosePort() { return true; }
int ClLocalCommChannel::comReadInput() { return 0; }
int ClLocalCommChannel::queueTransmit(const QList<qint16>&, std::int32_t, std::int32_t, std::int32_t) { return 2; }
// Nothing is ever pending here, so a caller waiting for the buffer to drain gets its answer at
// once.
bool ClLocalCommChannel::comTransmitBufferEmpty() { return true; }
bool ClLocalCommChannel::comReadyToSend() { return true; }
bool ClLocalCommChannel::comSetParity(std::int32_t) { return false; }
bool ClLocalCommChannel::comSetBreak(bool) { return false; }
bool ClLocalCommChannel::comApplyRtsDtr() { return false; }
bool ClLocalCommChannel::comPollModemLines(bool& anyChanged)
{
    // Set before the failing return, so a caller that reads the flag without checking the result
    // sees no change rather than a leftover value.
    anyChanged = false;
    return false;
}
bool ClLocalCommChannel::tapOpen(std::int16_t, const QString&, bool) { return false; }
bool ClLocalCommChannel::tapClose(bool) { return true; }
bool ClLocalCommChannel::pipeOpen() { return false; }
bool ClLocalCommChannel::pipeClose() { return true; }
bool ClLocalCommChannel::hidOpen() { return false; }
bool ClLocalCommChannel::hidClose() { return true; }
void ClLocalCommChannel::refreshHiresTime() {}
bool ClLocalCommChannel::networkOpen() { return false; }
void ClLocalCommChannel::networkClose() {}
bool ClLocalCommChannel::networkTransmit(const QList<qint16>&, std::int32_t, std::int32_t) { return false; }
bool ClLocalCommChannel::networkReadyForTransmission() { return false; }
void ClLocalCommChannel::networkFetch() {}
QString ClLocalCommChannel::networkRemoteHost() { return {}; }
