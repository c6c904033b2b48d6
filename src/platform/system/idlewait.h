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
    // ended the wait. A failing wait sleeps the time instead.
    bool wait(std::chrono::nanoseconds timeout);
    // After a wait: whether descriptor `index` was readable.
    bool readable(int index) const;

private:
    std::vector<pollfd> m_fds;
};

// Sleeps the calling thread (no events are handled meanwhile).
void sleepFor(std::chrono::nanoseconds duration);
