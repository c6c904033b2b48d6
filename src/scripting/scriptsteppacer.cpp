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
    m_due.store(1, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = true;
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

void ScriptStepPacer::tick()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        if (m_wake.wait_for(lock, m_interval, [this] { return !m_running; }))
            break;
        m_due.store(1, std::memory_order_relaxed);
        if (m_onDue)
            m_onDue();
    }
}
