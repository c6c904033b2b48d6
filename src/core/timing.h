#pragma once
#include <span>

// The wait result when the time ran out.
constexpr int WAIT_TIMEOUT_RESULT = 258;

// Waits `milliseconds` precisely: sleeps while more than 2 ms remain, then spins.
// Blocks the calling thread; events are not handled meanwhile.
void preciseWait(double milliseconds);

// Handles events until the time-out (-1: none) or until one of the file descriptors
// becomes readable. Returns the descriptor's index, or WAIT_TIMEOUT_RESULT.
// A time-out of 0 handles the pending events and returns at once.
int waitForHandlesWithEvents(int timeoutMs, std::span<const int> fds = {});

// Milliseconds on a steady clock (never goes back).
double steadyMilliseconds();
