#pragma once
// Tells the stop hooks when the next main-loop step is due. A step (window events,
// the receive pass, the send queue) costs far more than a statement, so a running
// script performs one about every millisecond instead of before every statement; the
// hook only reads a flag that a timer thread raises, or the engine reads it for the
// hook (dueFlag) and leaves the hook's call out while it is clear. A flag that nobody
// took for a whole interval means no statement runs (the script waits in a command,
// which performs its own steps, or in a box): the timer then sleeps until the next step.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class ScriptStepPacer {
public:
    explicit ScriptStepPacer(std::chrono::microseconds interval = std::chrono::milliseconds(1));
    ~ScriptStepPacer();
    ScriptStepPacer(const ScriptStepPacer&) = delete;
    ScriptStepPacer& operator=(const ScriptStepPacer&) = delete;

    // The timer runs from start to stop (a run of a script); a step is due at once.
    // onDue, if given, is called on the timer's thread each time a step becomes due.
    void start(std::function<void()> onDue = {});
    void stop();

    // True once per interval: the caller performs a step now and then calls stepDone.
    bool takeDueStep()
    {
        if (!m_due.load(std::memory_order_relaxed))
            return false;
        m_due.store(0, std::memory_order_relaxed);
        return true;
    }
    // A step was performed; the next is due an interval later at the latest.
    void stepDone()
    {
        m_due.store(0);
        if (m_asleep.load())
            wake();
    }
    // Non-zero while a step is due.
    const std::atomic<std::uint32_t>& dueFlag() const { return m_due; }

private:
    void tick();
    void wake();

    std::chrono::microseconds m_interval;
    std::function<void()> m_onDue;
    std::atomic<std::uint32_t> m_due{0};
    std::atomic<bool> m_asleep{false}; // the timer waits for the next step
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;   // under m_mutex
    bool m_wakeAsked = false; // under m_mutex
    std::thread m_thread;
};
