#pragma once
// The channel host program: started by the main program in the high-priority driver
// mode with its end of the wire as a descriptor, it serves the objects its client
// makes and ends when the client closes the wire. It shows no window and reads no
// options; programming errors are reported on standard error.
#include <QStringList>

namespace channelhost {

// Exit codes.
constexpr int kExitNormal = 0;
constexpr int kExitUsage = 2;

// Command line: "--fd N" the descriptor of the wire; "--comport N=PATH" (any number of
// times) the main program's serial-port numbers. Runs the event loop until the client
// is gone.
int Main(const QStringList& arguments);

} // namespace channelhost
