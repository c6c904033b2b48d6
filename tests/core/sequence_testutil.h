#pragma once
#include "core/sequence.h"

#include <ostream>
#include <vector>

// Codes of a sequence as a plain vector, for comparisons with readable failures.
inline std::vector<int> codesOf(const ClSequence& s)
{
    return std::vector<int>(s.codes().begin(), s.codes().end());
}

// Short names for the tables: letters stand for data bytes as in the matcher examples.
namespace sc {
constexpr int A = 'A', B = 'B', C = 'C', X = 'X', Y = 'Y', Z = 'Z';
constexpr int Q = SEQ_WILDCARD, H = SEQ_OPTIONAL, AMP = SEQ_PAUSE, PCT = SEQ_BREAK, EXC = SEQ_MODEMLINE,
              MASK = SEQ_BITMASK, NOT = SEQ_EXCEPT;
} // namespace sc
