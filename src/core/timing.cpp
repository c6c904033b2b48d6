/*
 * Provides precise waiting on a steady clock and waiting for file descriptors while Qt events are
 * handled. Without an application object the descriptors are simply waited for. With one, pending
 * events are handled first, the descriptors are polled once, and only then does an event loop run
 * with a notifier per descriptor and a timer.
 */
#include "timing.h"

#include "platform/system/idlewait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int firstReadable(std::span<const int> fds, int timeoutMs)
{
    if (fds.empty())
        return -1;
    IdleWait wait;
    for (int fd : fds)
        wait.add(fd);
    if (!wait.wait(timeoutMs < 0 ? std::chrono::nanoseconds(-1) : std::chrono::milliseconds(timeoutMs)))
        return -1;
    return wait.firstReadable();
}

} // namespace

double steadyMilliseconds()
{
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

void preciseWait(double milliseconds)
{
    // Taken first, so the time spent on the calculations below counts as part of the wait.
    const auto start = Clock::now();
    if (milliseconds <= 0)
        return;
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double, std::milli>(milliseconds));
    // The kernel wakes a sleeper within tens of microseconds; the last stretch is spun.
    constexpr auto kSpin = std::chrono::milliseconds(2);
    // A 5 ms wait sleeps for about 3 ms and spins the rest; one of 2 ms or less is spun entirely.
    if (deadline - start > kSpin)
        sleepUntil(deadline - kSpin);
    while (Clock::now() < deadline) {
    }
}

int waitForHandlesWithEvents(int timeoutMs, std::span<const int> fds)
{
    auto* app = QCoreApplication::instance();
    if (!app) {
        const int index = firstReadable(fds, timeoutMs < 0 ? -1 : timeoutMs);
        return index >= 0 ? index : WAIT_TIMEOUT_RESULT;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (int index = firstReadable(fds, 0); index >= 0)
        return index;
    if (timeoutMs == 0)
        return WAIT_TIMEOUT_RESULT;

    // Declared ahead of the notifiers and the timer, whose callbacks hold references to them, so
    // they are destroyed last.
    int signalled = -1;
    bool timedOut = false;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (size_t i = 0; i < fds.size(); ++i) {
        auto n = std::make_unique<QSocketNotifier>(fds[i], QSocketNotifier::Read);
        QObject::connect(n.get(), &QSocketNotifier::activated, n.get(), [&signalled, i] {
            // One round of event handling can activate several notifiers; the first one decides
            // the result.
            if (signalled < 0)
                signalled = static_cast<int>(i);
        });
        notifiers.push_back(std::move(n));
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&timedOut] { timedOut = true; });
    // With a negative time-out the timer never starts, and only a readable descriptor ends the
    // loop.
    if (timeoutMs > 0)
        timer.start(timeoutMs);
    // Sleeps until events arrive, then checks the flags again, since most events have nothing to
    // do with this wait.
    while (signalled < 0 && !timedOut)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return signalled >= 0 ? signalled : WAIT_TIMEOUT_RESULT;
}
