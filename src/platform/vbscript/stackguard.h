#pragma once
// The native stack of the calling thread. The parser, the compiler and nested runs
// stop with an error while enough stack is left to report it, whatever the thread's
// stack size.

namespace vbs {

// Whether the calling thread's stack is nearly used up: less than a quarter of it
// (at most 256 KB), plus `margin` bytes, is left.
bool nativeStackLow(unsigned margin = 0);

} // namespace vbs
