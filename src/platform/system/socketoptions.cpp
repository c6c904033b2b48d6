#include "platform/system/socketoptions.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {
void setIntOption(std::intptr_t fd, int option, int value)
{
    // A refusal changes nothing the socket needs: these only widen what it may do.
    if (fd >= 0)
        (void)::setsockopt(static_cast<int>(fd), SOL_SOCKET, option, &value, sizeof value);
}
} // namespace

void setReuseAndBroadcast(std::intptr_t fd, bool enabled)
{
    setIntOption(fd, SO_REUSEADDR, enabled ? 1 : 0);
    setIntOption(fd, SO_BROADCAST, enabled ? 1 : 0);
}

void setResetOnClose(std::intptr_t fd)
{
    if (fd < 0)
        return;
    const linger l{1, 0};
    // Without the option the close is an orderly one; the peer learns of the refusal
    // a little later.
    (void)::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

void setStreamCork(std::intptr_t fd, bool enabled)
{
    const int value = enabled ? 1 : 0;
    // Without the option every write is a segment of its own: slower, nothing lost.
    if (fd >= 0)
        (void)::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}
