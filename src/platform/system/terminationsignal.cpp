#include "platform/system/terminationsignal.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_requested = 0;
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    g_requested = 1;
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
    return g_requested != 0;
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
