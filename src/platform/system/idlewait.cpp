/*
 * Wraps ppoll() over a list of descriptors, plus two plain sleeps. The caller fills the list with
 * add(), calls wait(), then asks firstReadable() or readable(), which read the revents that wait()
 * left in the same list. An index from add() holds until clear().
 */
#include "platform/system/idlewait.h"

#include <ctime>

namespace {
// Splits a duration into whole seconds and the rest: 1500 ms gives 1 s and 500000000 ns. Negative
// values become zero, as the kernel refuses a negative timespec.
timespec toTimespec(std::chrono::nanoseconds duration)
{
    if (duration.count() < 0)
        duration = {};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}
} // namespace

int IdleWait::add(int fd)
{
    m_fds.push_back(pollfd{fd, POLLIN, 0});
    return static_cast<int>(m_fds.size()) - 1;
}

bool IdleWait::wait(std::chrono::nanoseconds timeout)
{
    if (m_fds.empty()) {
        sleepFor(timeout);
        return false;
    }
    const timespec limit = toTimespec(timeout);
    // A null limit makes ppoll() wait without end.
    const int ready = ::ppoll(m_fds.data(), m_fds.size(), timeout.count() < 0 ? nullptr : &limit, nullptr);
    if (ready < 0) {
        // Interrupted or refused: the step still must not come back at once.
        for (pollfd& p : m_fds)
            p.revents = 0;
        if (timeout.count() >= 0)
            sleepFor(timeout);
        return false;
    }
    return ready > 0;
}

int IdleWait::firstReadable() const
{
    // Any revents bit counts, so a hang-up or error, which poll reports unasked, also shows as
    // readable and the caller's read finds out which.
    for (size_t i = 0; i < m_fds.size(); ++i)
        if (m_fds[i].revents)
            return static_cast<int>(i);
    return -1;
}

bool IdleWait::readable(int index) const
{
    return index >= 0 && index < static_cast<int>(m_fds.size()) && m_fds[static_cast<size_t>(index)].revents != 0;
}

void sleepFor(std::chrono::nanoseconds duration)
{
    // A signal may end this sleep early; the rest is not slept.
    const timespec ts = toTimespec(duration);
    ::nanosleep(&ts, nullptr);
}

void sleepUntil(std::chrono::steady_clock::time_point deadline)
{
    // The steady clock is CLOCK_MONOTONIC here.
    const timespec ts = toTimespec(deadline.time_since_epoch());
    // The deadline is absolute, so starting again after a signal does not lengthen the sleep.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}
