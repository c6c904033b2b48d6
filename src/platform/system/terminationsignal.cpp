#include "platform/system/terminationsignal.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Set in the handler, which may run on any thread, and read on the UI thread (the
// script's polls read it about every millisecond).
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    g_requested.store(true, std::memory_order_relaxed);
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        // A full pipe already says it: the result does not matter.
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    }
}

} // namespace

void TerminationSignal::install()
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        g_pipe[0] = -1;
        g_pipe[1] = -1;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationSignal::requested()
{
    return g_requested.load(std::memory_order_relaxed);
}

int TerminationSignal::wakeDescriptor()
{
    return g_pipe[0];
}

void TerminationSignal::acknowledge()
{
    char drained[16];
    while (g_pipe[0] >= 0 && ::read(g_pipe[0], drained, sizeof drained) > 0) {
    }
}
