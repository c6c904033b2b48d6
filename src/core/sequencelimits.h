#pragma once
// The longest sequence that text parsing produces. The tuning options set it once at
// start-up; core keeps only the value so it does not depend on the settings layer.

namespace SequenceLimits {

constexpr int kDefaultMaximumSequenceLen = 1024;
constexpr int kMinimumSequenceLen = 1024;
constexpr int kMaximumSequenceLen = 4096;

// Current limit (default 1024).
int maximumSequenceLen();
// Sets the limit, clamped to 1024..4096.
void setMaximumSequenceLen(int value);

} // namespace SequenceLimits
