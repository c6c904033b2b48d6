#pragma once
// Which Receive Sequences a received code can concern, and a short way for the
// common ones. A sequence that waits at its start (cursor 0, nothing captured) for a
// data code is advanced only by that code; every other code leaves it as it is. So a
// code is fed to the sequences waiting for it, to those in the middle of a match on
// that side ("busy"), and to those that react to more than one code (special
// characters at the start, function characters); all others are skipped.
//
// Plain sequences take a shorter way still: those whose every element takes exactly
// one code (data codes, '?', masks '^' and exclusions '~'; no '#', no function
// characters, no checksum). Their capture is always the codes matched so far, one
// per element, and feeding a broken-off partial match again ends where the longest
// end of what was captured, plus the new code, fits the start of the sequence. So
// they are moved here on compact tables, per side: sequences of data codes only by
// a table of their "borders" (as in Knuth-Morris-Pratt), the others by trying the
// ends of their capture. The records' cursors and captures are written when a
// sequence matched and whenever the engine asks (syncPlain), before anyone else
// reads them.
//
// The index is rebuilt from the records whenever it was invalidated (each receive
// pass, preparation, resets). A busy entry whose sequence went back to its start
// elsewhere is harmless: it is fed like any other and dropped.
#include "core/sequencerecords.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class ReceiveMatchIndex {
public:
    // Off: every code goes the full way to every active sequence (for comparisons).
    void setFiltering(bool on)
    {
        m_filtering = on;
        m_valid = false;
    }
    bool valid() const { return m_valid; }
    void invalidate() { m_valid = false; }
    // Takes the sequences, their activity and their match state from the records.
    void rebuild(std::span<const ReceiveSequenceRecord> records);

    // Advances the busy plain sequences of the side and those waiting for the code;
    // the ones that matched completely go to completed (unordered). Data codes only.
    void advancePlain(int code, int side, std::vector<int>& completed);
    // The other sequences a code of the side can concern, in list order. functionOnly:
    // the code is a pseudo character (break, modem lines, end of burst) or the
    // line-state parameter, which only sequences with function characters see.
    // Valid until the next call.
    std::span<const int> genericCandidates(int code, int side, bool functionOnly);
    // After a sequence of the full way was fed: whether it is in the middle of a match.
    void noteState(int j, int side, bool busy);

    // Some sequence goes the full way (not every code is a matter of plain ones).
    bool hasOthers() const { return m_hasOthers; }
    bool isPlain(int j) const { return m_info[static_cast<size_t>(j)].plain; }
    // Writes the cursor and capture of every plain sequence whose record is behind.
    void syncPlain(std::span<ReceiveSequenceRecord> records);
    // The same for one sequence and side.
    void syncPlain(ReceiveSequenceRecord& record, int j, int side);
    // A plain sequence's record was set back to its start (after a match).
    void restartPlain(int j, int side);

    // Every sequence of the side (or both) is back at its start; the records have
    // been reset by the caller.
    void clearBusy(int side);
    void clearBusy();

    // Sequence j is in the middle of a match on the side, by its record.
    static bool isBusy(const ReceiveSequenceRecord& record, int side);

private:
    bool m_valid = false;
    bool m_filtering = true;
    int m_count = 0;
    std::vector<int> m_active;              // every active sequence (no filtering)
    std::vector<int> m_functionSequences;   // function characters: see the pseudo characters
    std::vector<int> m_always;              // those and the ones starting with a special character
    // Sequences starting with data code c, in list order:
    // items[start[c] .. start[c + 1]), one table for plain ones, one for the others.
    std::array<int, 257> m_plainStart{};
    std::vector<int> m_plainItems;
    std::array<int, 257> m_genericStart{};
    std::vector<int> m_genericItems;

    // Plain sequences: per element (at the sequence's offset) its test, its position
    // in the sequence and, for data-only sequences, its border.
    enum ElementKind : char { ElementData, ElementAny, ElementMask, ElementExcept };
    bool fits(size_t element, int code) const;
    int advanceByTrying(size_t j, int side, int matched, int code);
    struct PlainInfo {
        int offset = 0; // of its elements
        int length = 0; // elements
        bool plain = false;
        bool dataOnly = false;
    };
    std::vector<PlainInfo> m_info;
    bool m_hasOthers = false;         // any sequence goes the full way
    std::vector<char> m_elementKind;
    std::vector<qint16> m_elementA;   // data code, mask, or excluded code
    std::vector<qint16> m_elementB;   // mask value
    std::vector<int> m_elementPosition;
    std::vector<int> m_border;
    std::vector<int> m_plainAlways;               // plain ones not starting with a data code
    std::array<std::vector<int>, 2> m_cursor;     // elements matched, per side and sequence
    std::array<std::vector<qint16>, 2> m_captured; // codes matched, per side, at the element offsets
    std::array<std::vector<int>, 2> m_busyPlain;  // per side, unordered, room for all
    std::array<size_t, 2> m_busyPlainCount{};
    std::vector<qint16> m_trial; // a capture on its way into a record

    // The other sequences.
    std::array<std::vector<int>, 2> m_busy;        // per side, unordered
    std::array<std::vector<char>, 2> m_busyFlag;
    std::array<bool, 2> m_compact{};               // m_busy holds entries no longer flagged
    std::vector<int> m_scratch;
};
