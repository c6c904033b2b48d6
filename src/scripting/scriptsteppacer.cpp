#include "scripting/scriptsteppacer.h"

ScriptStepPacer::ScriptStepPacer(std::chrono::microseconds interval) : m_interval(interval) {}

ScriptStepPacer::~ScriptStepPacer()
{
    stop();
}

void ScriptStepPacer::start(std::function<void()> onDue)
{
    stop();
    m_onDue = std::move(onDue);
    m_due.store(1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = true;
        m_wakeAsked = false;
    }
    m_thread = std::thread([this] { tick(); });
}

void ScriptStepPacer::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ScriptStepPacer::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeAsked = true;
    }
    m_wake.notify_all();
}

void ScriptStepPacer::tick()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        if (m_wake.wait_for(lock, m_interval, [this] { return !m_running; }))
            break;
        if (m_due.exchange(1) == 0) {
            if (m_onDue)
                m_onDue();
            continue;
        }
        // Nobody took the last one. The order of m_asleep and m_due here and in
        // stepDone (both sequentially consistent) makes sure that either this sees the
        // step's clear or the step sees the sleep.
        m_asleep.store(true);
        if (m_due.load() != 0)
            m_wake.wait(lock, [this] { return m_wakeAsked || !m_running; });
        m_asleep.store(false);
        m_wakeAsked = false;
    }
}
