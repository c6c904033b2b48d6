// The idle wait of the main loop: it ends on the first readable descriptor, else when
// its time is up.
#include "platform/system/idlewait.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Event descriptors stand in for real input: one becomes readable once its counter is above zero,
// here by a signal from a second thread during the wait. A descriptor is known by the index add()
// returned, and after wait() the same index tells whether it was readable. Elapsed times are taken
// on the steady clock, which changes of the system time don't affect.
class EventFd {
public:
    EventFd() : fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~EventFd() { ::close(fd); }
    void signal() const
    {
        // An eventfd takes 8-byte values. Nothing reads the counter back, so the descriptor stays
        // readable.
        const std::uint64_t one = 1;
        ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }
    int fd;
};

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

TEST(IdleWait, TimesOutWithoutDataAndSleepsWithoutDescriptors)
{
    EventFd quiet;
    IdleWait wait;
    wait.add(quiet.fd);
    auto start = Clock::now();
    EXPECT_FALSE(wait.wait(20ms));
    // Leaves 1 ms of slack below the 20 ms asked for.
    EXPECT_GE(msSince(start), 19.0);
    EXPECT_FALSE(wait.readable(0));

    wait.clear();
    EXPECT_TRUE(wait.empty());
    start = Clock::now();
    EXPECT_FALSE(wait.wait(20ms));
    EXPECT_GE(msSince(start), 19.0);
}

TEST(IdleWait, EndsOnTheDescriptorThatBecomesReadable)
{
    EventFd first;
    EventFd second;
    IdleWait wait;
    EXPECT_EQ(wait.add(first.fd), 0);
    EXPECT_EQ(wait.add(second.fd), 1);
    std::thread writer([&] {
        std::this_thread::sleep_for(10ms);
        second.signal();
    });
    const auto start = Clock::now();
    EXPECT_TRUE(wait.wait(5s));
    // The thread uses second by reference, so it must end before the descriptors are closed.
    writer.join();
    // Well under the 5 s limit, so running out of time can't pass for a wake-up.
    EXPECT_LT(msSince(start), 2000.0);
    EXPECT_FALSE(wait.readable(0));
    EXPECT_TRUE(wait.readable(1));
    EXPECT_FALSE(wait.readable(2)) << "no such descriptor";
}

TEST(IdleWait, WithoutATimeLimitOnlyADescriptorEndsIt)
{
    EventFd event;
    IdleWait wait;
    wait.add(event.fd);
    std::thread writer([&] {
        std::this_thread::sleep_for(30ms);
        event.signal();
    });
    const auto start = Clock::now();
    // A negative time means no limit.
    EXPECT_TRUE(wait.wait(std::chrono::nanoseconds(-1)));
    writer.join();
    // Less than the thread's 30 ms, because its sleep may begin before start is taken.
    EXPECT_GE(msSince(start), 25.0);
    EXPECT_EQ(wait.firstReadable(), 0);
}

TEST(Sleeps, UntilAPointOfTheSteadyClock)
{
    const auto start = Clock::now();
    sleepUntil(start + 15ms);
    EXPECT_GE(msSince(start), 15.0);
    sleepUntil(start); // already past: at once
    sleepFor(5ms);
    // 15 ms up to the first point plus 5 ms of sleepFor.
    EXPECT_GE(msSince(start), 20.0);
}

TEST(IdleWait, ABadDescriptorStillWaitsItsTime)
{
    IdleWait wait;
    wait.add(-1); // ignored by the system
    const auto start = Clock::now();
    EXPECT_FALSE(wait.wait(15ms));
    EXPECT_GE(msSince(start), 14.0);
}

} // namespace
