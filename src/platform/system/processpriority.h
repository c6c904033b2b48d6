#pragma once
// The scheduling class of the whole host process. The real-time class is the first-in
// first-out real-time policy; where the system refuses it (no right to real-time
// scheduling) the highest nice value the process may take stands in. A refusal is
// reported by the result and is never fatal: the host works on at the priority it has.
#include <cstdint>

enum class PriorityClass : std::int32_t {
    Normal = 0,
    Idle = 1,
    High = 2,
    Realtime = 3,
};

class PriorityControl {
public:
    virtual ~PriorityControl() = default;
    // Applies the class to every thread of the process; false when it could not be
    // set (not even through the fallback).
    virtual bool setPriorityClass(PriorityClass priorityClass) = 0;
};

class SystemPriorityControl : public PriorityControl {
public:
    // Real-time priority used for the host's threads (low among real-time tasks, so
    // the kernel's own real-time threads stay above them).
    static constexpr int kRealtimePriority = 10;
    static constexpr int kHighNice = -10;
    static constexpr int kRealtimeFallbackNice = -20;
    static constexpr int kIdleNice = 19;

    // Notes the nice value the process started with; Normal returns to it.
    SystemPriorityControl();
    bool setPriorityClass(PriorityClass priorityClass) override;

private:
    bool applyToThread(int tid, PriorityClass priorityClass);
    int m_normalNice = 0;
};
