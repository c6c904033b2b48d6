#include "platform/vbscript/stackguard.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

namespace vbs {

namespace {

constexpr std::size_t kMaxReserve = 256 * 1024;
constexpr std::size_t kMinReserve = 32 * 1024;

[[gnu::noinline]] char* stackPointer()
{
    char probe = 0;
    char* volatile p = &probe;
    return p;
}

// The lowest address the thread's stack may grow to before the guard trips.
char* measureLimit()
{
    pthread_attr_t attr;
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
    }
    if (!addr || size == 0)
        return stackPointer() - 512 * 1024; // unknown: assume a modest stack below here
    const std::size_t reserve = std::clamp(size / 4, std::min(kMinReserve, size / 2), kMaxReserve);
    return static_cast<char*>(addr) + reserve;
}

} // namespace

bool nativeStackLow(unsigned margin)
{
    thread_local char* const limit = measureLimit();
    return stackPointer() < limit + margin;
}

} // namespace vbs
