#pragma once
// Sets the communication engine's state of one concern directly, for tests that need a
// situation the engine's commands do not make in a few steps (an armed snapshot
// without starting, activity flags, a record's time). Only tests use it.
#include "comm/commengine.h"

struct CommEngineProbe {
    static RunFlags& run(CommEngine& engine) { return engine.m_run; }
    static ReceivePassState& receivePass(CommEngine& engine) { return engine.m_receive; }
    static LoadMonitor& loadMonitor(CommEngine& engine) { return engine.m_load; }
};
