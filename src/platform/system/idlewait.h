#pragma once
// The idle wait of the main loop: sleeps until one of the descriptors given becomes
// readable or the time is up, whichever comes first. Which descriptors and how long
// are the caller's choice; the wait itself is here.
#include <poll.h>

#include <chrono>
#include <vector>

class IdleWait {
public:
    // Forgets the descriptors of the last wait.
    void clear() { m_fds.clear(); }
    // Adds a descriptor to watch for reading; its index for readable().
    int add(int fd);
    bool empty() const { return m_fds.empty(); }
    int size() const { return static_cast<int>(m_fds.size()); }

    // Waits at most `timeout` (just sleeps without descriptors); true when a descriptor
    // ended the wait. A negative timeout waits for a descriptor without limit. A failing
    // wait sleeps the time instead.
    bool wait(std::chrono::nanoseconds timeout);
    // The index of the first readable descriptor of the last wait, -1 for none.
    int firstReadable() const;
    // After a wait: whether descriptor `index` was readable.
    bool readable(int index) const;

private:
    std::vector<pollfd> m_fds;
};

// Sleep the calling thread (no events are handled meanwhile): for a time, or until a
// point of the steady clock.
void sleepFor(std::chrono::nanoseconds duration);
void sleepUntil(std::chrono::steady_clock::time_point deadline);
