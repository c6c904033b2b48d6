/*
 * Keeps time as the steady clock plus an offset to the wall clock, fixed at construction and at
 * each restart. Reading adds the offset and cuts to milliseconds; the conversion to local calendar
 * fields is separate and needs no clock object.
 */
#include "hiresclock.h"

#include <ctime>

namespace {

std::int64_t clockNs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

HiresClock::HiresClock() { restart(); }

void HiresClock::restart()
{
    // Relaxed order is enough, since the offset is a single value that guards no other data.
    m_offsetNs.store(clockNs(CLOCK_REALTIME) - clockNs(CLOCK_MONOTONIC), std::memory_order_relaxed);
}

std::int64_t HiresClock::nowMs() const
{
    return (clockNs(CLOCK_MONOTONIC) + m_offsetNs.load(std::memory_order_relaxed)) / 1000000;
}

LibSystemTime HiresClock::toLocalTime(std::int64_t epochMs)
{
    // Readers stamp every record; the calendar conversion is done once per second and thread.
    thread_local std::int64_t cachedSecond = INT64_MIN;
    thread_local LibSystemTime cached;
    std::int64_t second = epochMs / 1000;
    std::int64_t ms = epochMs % 1000;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 ms gives second 0
    // and rest -1, corrected to second -1 and 999 ms.
    if (ms < 0) {
        ms += 1000;
        --second;
    }
    if (second != cachedSecond) {
        const time_t t = static_cast<time_t>(second);
        tm local{};
        localtime_r(&t, &local);
        cached.year = static_cast<std::int16_t>(local.tm_year + 1900);
        cached.month = static_cast<std::int16_t>(local.tm_mon + 1);
        cached.dayOfWeek = static_cast<std::int16_t>(local.tm_wday);
        cached.day = static_cast<std::int16_t>(local.tm_mday);
        cached.hour = static_cast<std::int16_t>(local.tm_hour);
        cached.minute = static_cast<std::int16_t>(local.tm_min);
        // A leap second can be reported as 60; it is held at 59.
        cached.second = static_cast<std::int16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
        cachedSecond = second;
    }
    LibSystemTime result = cached;
    result.milliseconds = static_cast<std::int16_t>(ms);
    return result;
}
