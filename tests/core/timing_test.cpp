/*
 * Times the waiting helpers and the process launcher against the steady clock. The event waits are
 * fed by timers, queued calls and pipes from the test's own thread, so these take effect only if
 * the wait itself runs Qt events. The process tests start real programs and check the result code,
 * the time taken and which process ids can be watched or killed.
 */
#include "core/process.h"
#include "core/timing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QTimer>

#include <functional>

#include <chrono>
#include <unistd.h>

namespace {
double elapsedMs(const std::function<void()>& f)
{
    const double t0 = steadyMilliseconds();
    f();
    return steadyMilliseconds() - t0;
}
} // namespace

// Lower bounds are exact; upper bounds leave room for a loaded test machine.
TEST(Timing, PreciseWaitKeepsItsTime)
{
    for (double ms : {0.0, 0.5, 5.0, 30.0, 100.0}) {
        const double took = elapsedMs([ms] { preciseWait(ms); });
        EXPECT_GE(took, ms) << ms;
        EXPECT_LT(took, ms + 15.0) << ms;
    }
    EXPECT_LT(elapsedMs([] { preciseWait(-5); }), 5.0);
}

TEST(Timing, WaitWithEventsTimesOutAndDispatches)
{
    bool fired = false;
    QTimer::singleShot(3, [&fired] { fired = true; });
    int result = 0;
    const double took = elapsedMs([&result] { result = waitForHandlesWithEvents(15); });
    EXPECT_EQ(result, WAIT_TIMEOUT_RESULT);
    EXPECT_TRUE(fired);
    EXPECT_GE(took, 14.0);
    EXPECT_LT(took, 200.0);

    bool posted = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&posted] { posted = true; }, Qt::QueuedConnection);
    // Even a zero timeout must dispatch what is already queued before the timeout is reported.
    EXPECT_EQ(waitForHandlesWithEvents(0), WAIT_TIMEOUT_RESULT);
    EXPECT_TRUE(posted);
}

TEST(Timing, WaitEndsWhenADescriptorBecomesReadable)
{
    int a[2], b[2];
    ASSERT_EQ(pipe(a), 0);
    ASSERT_EQ(pipe(b), 0);
    const int fds[] = {a[0], b[0]};
    // The timer can fire only while the wait dispatches events. Data goes to the second pipe
    // alone, so the result 1 is the index of b[0] in fds.
    QTimer::singleShot(10, [&b] { ASSERT_EQ(write(b[1], "x", 1), 1); });
    int result = -1;
    const double took = elapsedMs([&] { result = waitForHandlesWithEvents(5000, fds); });
    EXPECT_EQ(result, 1);
    EXPECT_LT(took, 1000.0);
    // The byte was not read, so b[0] is still readable and the call returns without any new write.
    EXPECT_EQ(waitForHandlesWithEvents(-1, fds), 1) << "already readable";
    for (int fd : {a[0], a[1], b[0], b[1]})
        close(fd);
}

TEST(Process, ExecuteAndWait)
{
    // The result tells whether the program could be started, not how it ended: /bin/false and exit
    // 3 both give 0, a missing program gives 2.
    EXPECT_EQ(shellExecuteAndWait("open", "/bin/false", {}, {}, 1, 5000), 0);
    EXPECT_EQ(shellExecuteAndWait("open", "/bin/sh", {"-c", "exit 3"}, {}, 1, 0), 0);
    EXPECT_EQ(shellExecuteAndWait("open", "/nonexistent/program", {}, {}, 1, 100), 2);

    int result = 0;
    const double took = elapsedMs([&result] { result = shellExecuteAndWait("open", "/bin/sleep", {"10"}, {}, 1, 200); });
    EXPECT_EQ(result, SHELL_WAIT_TIMEDOUT);
    EXPECT_GE(took, 200.0);
    EXPECT_LT(took, 5000.0);
}

TEST(Process, OnlyOwnProcessesAreWatchedAndKilled)
{
    qint64 pid = 0;
    // With -1 the call does not wait for the ten seconds of sleep; it returns 0 and hands out the
    // process id.
    const double took = elapsedMs([&pid] { EXPECT_EQ(shellExecuteAndWait("open", "/bin/sleep", {"10"}, {}, 1, -1, &pid), 0); });
    EXPECT_LT(took, 5000.0);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(isProcessRunning(pid));
    killProcess(pid);
    EXPECT_FALSE(isProcessRunning(pid));

    // Both processes exist, yet they count as not running because the launcher did not start them.
    EXPECT_FALSE(isProcessRunning(getpid()));
    EXPECT_FALSE(isProcessRunning(1));
    killProcess(1); // not ours: nothing happens
}
