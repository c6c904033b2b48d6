#pragma once
// The system error behind the last LIB_SYSTEMERROR result of the calling thread, as
// SioSystemError reports it (like a per-thread last-error value).
#include <cstdint>

// Keeps `err` (an errno value) and returns LIB_SYSTEMERROR.
std::int32_t systemErrorResult(int err);
int lastSystemError();
