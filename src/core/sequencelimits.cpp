/*
 * Keeps one process-wide integer in range by clamping at its only writer, so reads need no check.
 */
#include "sequencelimits.h"

#include <algorithm>

namespace SequenceLimits {
namespace {
int g_maximumSequenceLen = kDefaultMaximumSequenceLen;
}

int maximumSequenceLen() { return g_maximumSequenceLen; }

void setMaximumSequenceLen(int value)
{
    g_maximumSequenceLen = std::clamp(value, kMinimumSequenceLen, kMaximumSequenceLen);
}

} // namespace SequenceLimits
