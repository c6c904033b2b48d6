#pragma once
// Options of a network socket that Qt does not set itself.
#include <cstdint>

// SO_REUSEADDR and SO_BROADCAST together, on or off; a refusal leaves them as they were.
void setReuseAndBroadcast(std::intptr_t fd, bool enabled);
// No lingering: closing the socket resets the connection at once.
void setResetOnClose(std::intptr_t fd);
// TCP_CORK: while on, small writes gather into full segments; off sends what waits.
// A refusal leaves the option as it was.
void setStreamCork(std::intptr_t fd, bool enabled);
