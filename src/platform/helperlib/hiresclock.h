#pragma once
// The library's clock: wall-clock date and time with milliseconds that never goes
// back between two restarts. It runs on the steady clock from the wall-clock time
// taken at the last restart, so a stepped system clock does not disorder time stamps.
#include "platform/helperlib/rxrecord.h"

#include <atomic>
#include <cstdint>

class HiresClock {
public:
    HiresClock();

    // Takes the wall-clock time again.
    void restart();

    // Milliseconds since 1970-01-01 UTC. Safe from any thread.
    std::int64_t nowMs() const;
    LibSystemTime now() const { return toLocalTime(nowMs()); }

    // Local date and time of a point in milliseconds since 1970.
    static LibSystemTime toLocalTime(std::int64_t epochMs);

private:
    std::atomic<std::int64_t> m_offsetNs{0}; // wall clock minus steady clock
};
