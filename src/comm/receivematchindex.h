#pragma once
// Which Receive Sequences a received code can concern. A sequence that waits at its
// start (cursor 0, nothing captured) for a data code is advanced only by that code;
// every other code leaves it as it is. So a code is fed to the sequences waiting for
// it, to those in the middle of a match on that side ("busy"), and to those that
// react to more than one code (special characters at the start, function
// characters); all others are skipped. The candidates come in list order, as the
// matcher must walk them.
//
// The index is rebuilt from the records whenever it was invalidated (each receive
// pass, preparation, resets); between rebuilds the matcher reports every sequence it
// advanced. A busy entry whose sequence went back to its start elsewhere is harmless:
// it is fed like any other and dropped.
#include "core/sequencerecords.h"

#include <array>
#include <span>
#include <vector>

class ReceiveMatchIndex {
public:
    // Off: every code goes to every active sequence (the plain walk, for comparisons).
    void setFiltering(bool on)
    {
        m_filtering = on;
        m_valid = false;
    }
    bool valid() const { return m_valid; }
    void invalidate() { m_valid = false; }
    void rebuild(std::span<const ReceiveSequenceRecord> records);

    // The sequences a code of the side can concern, in list order. functionOnly:
    // the code is a pseudo character (break, modem lines, end of burst) or the
    // line-state parameter, which only sequences with function characters see.
    // Valid until the next call.
    std::span<const int> candidates(int code, int side, bool functionOnly);

    // After sequence j was fed: whether it is in the middle of a match on the side.
    void noteState(int j, int side, bool busy);
    // Every sequence of the side is back at its start.
    void clearBusy(int side);
    void clearBusy();

    // Sequence j is in the middle of a match on the side.
    static bool isBusy(const ReceiveSequenceRecord& record, int side);

private:
    bool m_valid = false;
    bool m_filtering = true;
    std::vector<int> m_active;                  // every active sequence, when not filtering
    std::vector<int> m_functionSequences;       // function characters: fed every code
    std::vector<int> m_always;                  // those and the ones starting with a special character
    std::array<int, 257> m_bucketStart{};       // sequences starting with data code c:
    std::vector<int> m_bucketItems;             //   m_bucketItems[m_bucketStart[c] .. m_bucketStart[c+1])
    std::array<std::vector<int>, 2> m_busy;     // per side, unordered
    std::array<std::vector<char>, 2> m_busyFlag; // per side and sequence
    std::array<bool, 2> m_compact{};            // m_busy holds entries no longer flagged
    std::vector<int> m_scratch;
};
