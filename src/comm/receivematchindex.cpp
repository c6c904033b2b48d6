/*
 * Narrows down which receive sequences a code has to be fed to, and moves the plain ones itself on
 * flat arrays. rebuild sorts the active records into plain and other sequences and takes over
 * their match state; it has to run before codes are fed and again after the sequences change.
 * advancePlain then moves the plain sequences, while genericCandidates names the others, whose
 * outcome comes back through noteState. Both sides share the element tables but keep their own
 * cursors, captures and busy lists. The records of plain sequences lag behind until syncPlain
 * writes them.
 */
#include "comm/receivematchindex.h"

#include <algorithm>

namespace {

// Counting sort of (first code, sequence) into start offsets and items.
void fillBuckets(const std::vector<std::pair<int, int>>& entries, std::array<int, 257>& start, std::vector<int>& items)
{
    // Counts go one slot up, so that the running sum turns start[c] into the number of entries
    // before code c. First codes 65, 65, 66 give start[65] = 0, start[66] = 2 and start[67] = 3. A
    // first code has to lie in 0..255, since code + 1 indexes the 257 offsets.
    start.fill(0);
    for (const auto& entry : entries)
        ++start[static_cast<size_t>(entry.first) + 1];
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    items.assign(entries.size(), 0);
    // A second copy of the offsets moves on with each item placed; start itself must keep the
    // bucket limits.
    std::array<int, 256> fill{};
    std::copy(start.begin(), start.begin() + 256, fill.begin());
    for (const auto& entry : entries) // in list order, so every bucket is too
        items[static_cast<size_t>(fill[static_cast<size_t>(entry.first)]++)] = entry.second;
}

std::span<const int> bucket(const std::array<int, 257>& start, const std::vector<int>& items, int code)
{
    if (code < 0 || code > 255)
        return {};
    const auto c = static_cast<size_t>(code);
    return {items.data() + start[c], static_cast<size_t>(start[c + 1] - start[c])};
}

} // namespace

bool ReceiveMatchIndex::isBusy(const ReceiveSequenceRecord& record, int side)
{
    const ClSequence& matcher = record.matcher;
    return (matcher.numOfCursors() > side && matcher.Cursors(side) != 0) ||
           record.receivedData[static_cast<size_t>(side)].size() > 0;
}

bool ReceiveMatchIndex::fits(size_t element, int code) const
{
    const qint16 a = m_elementA[element];
    switch (m_elementKind[element]) {
    case ElementData:
        return code == a;
    case ElementAny:
        return true;
    case ElementMask:
        // A selects the bits and B gives their values: with A = 0x0F and B = 0x05 code 0x35 fits,
        // as 0x35 ^ 0x05 = 0x30 has no bit inside the mask.
        return ((code ^ m_elementB[element]) & a) == 0;
    default:
        return code != a;
    }
}

// Starts from empty tables, so that nothing of an earlier list survives. Inactive or empty records
// keep a default PlainInfo and enter none of the lists, so they are never offered a code.
void ReceiveMatchIndex::rebuild(std::span<const ReceiveSequenceRecord> records)
{
    const int count = static_cast<int>(records.size());
    m_count = count;
    m_active.clear();
    m_functionSequences.clear();
    m_always.clear();
    m_info.assign(static_cast<size_t>(count), PlainInfo());
    m_elementKind.clear();
    m_elementA.clear();
    m_elementB.clear();
    m_elementPosition.clear();
    m_border.clear();
    m_plainAlways.clear();
    std::vector<std::pair<int, int>> plainEntries;
    std::vector<std::pair<int, int>> genericEntries;
    for (size_t s = 0; s < 2; ++s) {
        m_cursor[s].assign(static_cast<size_t>(count), 0);
        m_busyPlain[s].assign(static_cast<size_t>(count), 0);
        m_busyPlainCount[s] = 0;
        m_busy[s].clear();
        m_busyFlag[s].assign(static_cast<size_t>(count), 0);
        m_compact[s] = false;
    }

    for (int j = 0; j < count; ++j) {
        const ReceiveSequenceRecord& record = records[static_cast<size_t>(j)];
        const ClSequence& matcher = record.matcher;
        const int size = matcher.size();
        if (record.active != 1 || size == 0)
            continue;
        m_active.push_back(j);
        if (!m_filtering)
            continue; // every sequence goes the full way; nothing more is needed
        const auto js = static_cast<size_t>(j);

        // The elements of a plain sequence, each taking one code.
        const int offset = static_cast<int>(m_elementKind.size());
        // The cursors of both sides are read further down, so a matcher with fewer than two goes
        // the full way, as does one with a checksum.
        bool plain = !record.checksumCalc.valid() && matcher.numOfCursors() >= 2;
        bool dataOnly = true;
        for (int i = 0; plain && i < size;) {
            const qint16 c = matcher.getCharacter(i);
            m_elementPosition.push_back(i);
            if (c >= 0) {
                m_elementKind.push_back(ElementData);
                m_elementA.push_back(c);
                m_elementB.push_back(0);
                i += 1;
                continue;
            }
            dataOnly = false;
            if (c == SEQ_WILDCARD) {
                m_elementKind.push_back(ElementAny);
                m_elementA.push_back(0);
                m_elementB.push_back(0);
                i += 1;
            } else if (c == SEQ_BITMASK && i + 2 < size) {
                // A mask takes three places of the sequence but one element, so element numbers
                // and positions part here: 'A', a mask and 'B' are elements 0, 1, 2 at positions
                // 0, 1, 4.
                m_elementKind.push_back(ElementMask);
                m_elementA.push_back(matcher.getCharacter(i + 1));
                m_elementB.push_back(matcher.getCharacter(i + 2));
                i += 3;
            } else if (c == SEQ_EXCEPT && i + 1 < size) {
                m_elementKind.push_back(ElementExcept);
                m_elementA.push_back(matcher.getCharacter(i + 1));
                m_elementB.push_back(0);
                i += 2;
            } else {
                // Another special code, or one without its operands, ends the loop and sends the
                // sequence the full way.
                plain = false;
            }
        }
        const int elements = static_cast<int>(m_elementKind.size()) - offset;
        // The records' state must be one the short way can take over.
        for (int side = 0; plain && side < 2; ++side) {
            const int cursor = matcher.Cursors(side);
            const ClSequence& capture = record.receivedData[static_cast<size_t>(side)];
            const int matched = capture.size();
            // A capture of n codes must stand exactly at element n, before the end. A record that
            // has matched completely, or whose cursor and capture disagree, goes the full way
            // instead.
            plain = matched < elements && m_elementPosition[static_cast<size_t>(offset + matched)] == cursor;
            for (int e = 0; plain && e < matched; ++e)
                plain = fits(static_cast<size_t>(offset + e), capture.getCharacter(e));
        }
        if (!plain) {
            // Takes back what this sequence appended. The position was stored before the kind was
            // known, so that table can be one longer than the rest; cutting all four to offset
            // keeps them parallel.
            m_elementKind.resize(static_cast<size_t>(offset));
            m_elementA.resize(static_cast<size_t>(offset));
            m_elementB.resize(static_cast<size_t>(offset));
            m_elementPosition.resize(static_cast<size_t>(offset));
            const bool function = matcher.containsFunctionCharacters();
            const int first = matcher.getCharacter(0);
            if (function)
                m_functionSequences.push_back(j);
            // A start with a special character can react to more than one code, so no bucket fits
            // it and it is offered for each code.
            if (function || first < 0)
                m_always.push_back(j);
            else
                genericEntries.emplace_back(first, j);
            for (int side = 0; side < 2; ++side) {
                if (isBusy(record, side)) {
                    m_busy[static_cast<size_t>(side)].push_back(j);
                    m_busyFlag[static_cast<size_t>(side)][js] = 1;
                }
            }
            continue;
        }

        m_info[js] = {offset, elements, true, dataOnly};
        m_border.resize(m_elementKind.size(), 0);
        if (dataOnly) {
            // border[k]: the longest proper end of the first k codes that begins the sequence.
            int* border = m_border.data() + offset;
            const qint16* p = m_elementA.data() + offset;
            // b carries over from the previous k. For A B A B C this gives border[2] = 0,
            // border[3] = 1 and border[4] = 2. The full length gets none, since a completed
            // sequence leaves the busy list instead of falling back.
            for (int k = 2, b = 0; k < elements; ++k) {
                while (b > 0 && p[b] != p[k - 1])
                    b = border[b];
                if (p[b] == p[k - 1])
                    ++b;
                border[k] = b;
            }
        }
        if (m_elementKind[static_cast<size_t>(offset)] == ElementData)
            plainEntries.emplace_back(m_elementA[static_cast<size_t>(offset)], j);
        else
            m_plainAlways.push_back(j);
        for (int side = 0; side < 2; ++side) {
            const auto s = static_cast<size_t>(side);
            const ClSequence& capture = record.receivedData[s];
            m_cursor[s][js] = capture.size();
            if (capture.size() > 0)
                m_busyPlain[s][m_busyPlainCount[s]++] = j;
        }
    }
    for (size_t s = 0; s < 2; ++s) {
        // Sized only now that the number of elements is final; each capture lies at its sequence's
        // element offset.
        m_captured[s].assign(m_elementKind.size(), 0);
        for (size_t b = 0; b < m_busyPlainCount[s]; ++b) {
            const int j = m_busyPlain[s][b];
            const ClSequence& capture = records[static_cast<size_t>(j)].receivedData[s];
            std::copy(capture.constData(), capture.constData() + capture.size(),
                      m_captured[s].begin() + m_info[static_cast<size_t>(j)].offset);
        }
    }
    fillBuckets(plainEntries, m_plainStart, m_plainItems);
    fillBuckets(genericEntries, m_genericStart, m_genericItems);
    m_hasOthers = !m_filtering || !m_always.empty() || !genericEntries.empty();
    m_valid = true;
}

// ---- Plain sequences ---------------------------------------------------------------------

int ReceiveMatchIndex::advanceByTrying(size_t j, int side, int matched, int code)
{
    const auto offset = static_cast<size_t>(m_info[j].offset);
    qint16* captured = m_captured[static_cast<size_t>(side)].data() + offset;
    if (fits(offset + static_cast<size_t>(matched), code)) {
        captured[matched] = static_cast<qint16>(code);
        return matched + 1;
    }
    // The latest end of the captured codes and the new one that fits the start.
    for (int start = 1; start <= matched; ++start) {
        // The longest remainder is tried first. With elements '?', A, B and x, A captured, code A
        // misses B; start 1 leaves length 2, the new A fits element 1 and the captured A fits '?',
        // so A, A stays and the result is 2.
        const int length = matched + 1 - start;
        bool fit = fits(offset + static_cast<size_t>(length - 1), code);
        for (int e = 0; fit && e < length - 1; ++e)
            fit = fits(offset + static_cast<size_t>(e), captured[start + e]);
        if (fit) {
            std::copy(captured + start, captured + matched, captured);
            captured[length - 1] = static_cast<qint16>(code);
            return length;
        }
    }
    return 0;
}

void ReceiveMatchIndex::advancePlain(int code, int side, std::vector<int>& completed)
{
    if (!m_filtering)
        return;
    const auto s = static_cast<size_t>(side);
    // Every plain sequence is at most once in the busy list, which has room for all.
    int* const busy = m_busyPlain[s].data();
    const size_t busyCount = m_busyPlainCount[s];
    int* const cursors = m_cursor[s].data();
    const qint16* const elementCodes = m_elementA.data();
    const int* const borders = m_border.data();

    // The sequences in the middle of a match: on, back, or done. Those of data codes
    // only go back along their borders.
    size_t kept = 0;
    // The list is compacted in place: kept never passes r, so no unread entry is overwritten.
    for (size_t r = 0; r < busyCount; ++r) {
        const int j = busy[r];
        const auto js = static_cast<size_t>(j);
        const PlainInfo& info = m_info[js];
        int k = cursors[js];
        if (info.dataOnly) {
            const qint16* p = elementCodes + info.offset;
            const int* border = borders + info.offset;
            // k is below the length here, because completed sequences are not kept in the list.
            // For A B A B C with k = 4, code A misses C, falls back to border[4] = 2 and matches
            // there, so k becomes 3 without a captured code being read again.
            while (k > 0 && p[k] != code)
                k = border[k];
            if (p[k] == code)
                ++k;
        } else {
            k = advanceByTrying(js, side, k, code);
        }
        cursors[js] = k;
        // A completed sequence drops out with its cursor at the full length; being nonzero, it
        // keeps the loops below from starting the sequence again with the same code.
        if (k == info.length)
            completed.push_back(j);
        else if (k > 0)
            busy[kept++] = j;
    }

    // The ones waiting at their start for this code, or for any code. One that has a
    // cursor now was busy and has been moved already; one that was busy and is back
    // at its start cannot begin with this code.
    for (const int j : bucket(m_plainStart, m_plainItems, code)) {
        const auto js = static_cast<size_t>(j);
        if (cursors[js] != 0)
            continue;
        const PlainInfo& info = m_info[js];
        cursors[js] = 1;
        // Data-only sequences store no capture, since syncPlain can take it from the sequence
        // itself.
        if (!info.dataOnly)
            m_captured[s][static_cast<size_t>(info.offset)] = static_cast<qint16>(code);
        if (info.length == 1)
            completed.push_back(j);
        else
            busy[kept++] = j;
    }
    for (const int j : m_plainAlways) {
        const auto js = static_cast<size_t>(j);
        if (cursors[js] != 0)
            continue;
        const int k = advanceByTrying(js, side, 0, code);
        cursors[js] = k;
        if (k == m_info[js].length)
            completed.push_back(j);
        else if (k > 0)
            busy[kept++] = j;
    }
    m_busyPlainCount[s] = kept;
}

void ReceiveMatchIndex::syncPlain(ReceiveSequenceRecord& record, int j, int side)
{
    const auto s = static_cast<size_t>(side);
    const auto js = static_cast<size_t>(j);
    const PlainInfo& info = m_info[js];
    const int matched = m_cursor[s][js];
    const auto offset = static_cast<size_t>(info.offset);
    ClSequence& matcher = record.matcher;
    // After a full match there is no next element, and the cursor stands at the end of the
    // sequence.
    const int cursor = matched < info.length ? m_elementPosition[offset + static_cast<size_t>(matched)] : matcher.size();
    // A record changed behind the index's back keeps what it has.
    if (matcher.numOfCursors() <= side || cursor > matcher.size())
        return;
    matcher.setCursors(side, cursor);
    ClSequence& capture = record.receivedData[s];
    // In a data-only sequence element and position are the same, so its first matched codes are
    // the capture. The others took actual codes at wildcards, masks or exclusions, and those come
    // from m_captured.
    if (matched == 0)
        capture.clear();
    else if (info.dataOnly)
        matcher.getPart(0, matched - 1, capture);
    else {
        const qint16* captured = m_captured[s].data() + offset;
        m_trial.assign(captured, captured + matched);
        m_trial.push_back(SEQ_END);
        capture.setSequence(m_trial);
    }
}

void ReceiveMatchIndex::syncPlain(std::span<ReceiveSequenceRecord> records)
{
    // While the index is invalid its tables may not belong to these records, so nothing is
    // written.
    if (!m_valid)
        return;
    const int count = std::min(m_count, static_cast<int>(records.size()));
    for (int j = 0; j < count; ++j) {
        const PlainInfo& info = m_info[static_cast<size_t>(j)];
        if (!info.plain)
            continue;
        ReceiveSequenceRecord& record = records[static_cast<size_t>(j)];
        for (int side = 0; side < 2; ++side) {
            const int matched = m_cursor[static_cast<size_t>(side)][static_cast<size_t>(j)];
            // Behind: another length, or another code captured by a wildcard.
            if (record.receivedData[static_cast<size_t>(side)].size() != matched || !info.dataOnly)
                syncPlain(record, j, side);
        }
    }
}

// A completed sequence is out of the busy list, but its cursor still holds the full length and
// advancePlain passes over it; the zero makes it wait for its first code again.
void ReceiveMatchIndex::restartPlain(int j, int side)
{
    // The record is at its start already; the busy list drops it at the next code.
    m_cursor[static_cast<size_t>(side)][static_cast<size_t>(j)] = 0;
}

// ---- The other sequences --------------------------------------------------------------------

std::span<const int> ReceiveMatchIndex::genericCandidates(int code, int side, bool functionOnly)
{
    // Without filtering even the pseudo characters go to each active sequence, so this test comes
    // before functionOnly.
    if (!m_filtering)
        return m_active;
    if (functionOnly)
        return m_functionSequences;
    if (!m_hasOthers)
        return {};
    auto& busy = m_busy[static_cast<size_t>(side)];
    // Entries whose flag was cleared are dropped here in one go; noteState only marks the list as
    // needing it.
    if (m_compact[static_cast<size_t>(side)]) {
        const auto& flags = m_busyFlag[static_cast<size_t>(side)];
        std::erase_if(busy, [&](int j) { return !flags[static_cast<size_t>(j)]; });
        m_compact[static_cast<size_t>(side)] = false;
    }
    const std::span<const int> waiting = bucket(m_genericStart, m_genericItems, code);
    // The usual cases need no merging. The busy list changes while the candidates are
    // fed, so it is always copied.
    if (busy.empty()) {
        if (m_always.empty())
            return waiting;
        if (waiting.empty())
            return m_always;
    }
    m_scratch.clear();
    m_scratch.insert(m_scratch.end(), m_always.begin(), m_always.end());
    m_scratch.insert(m_scratch.end(), waiting.begin(), waiting.end());
    m_scratch.insert(m_scratch.end(), busy.begin(), busy.end());
    // One sequence can be in two of the lists, or in busy twice, while the result holds each index
    // once and in list order: always {2}, waiting {5} and busy {5, 1} give 1, 2, 5.
    std::sort(m_scratch.begin(), m_scratch.end());
    m_scratch.erase(std::unique(m_scratch.begin(), m_scratch.end()), m_scratch.end());
    return m_scratch;
}

void ReceiveMatchIndex::noteState(int j, int side, bool busy)
{
    auto& flags = m_busyFlag[static_cast<size_t>(side)];
    if (!m_filtering || static_cast<size_t>(j) >= flags.size())
        return;
    char& flag = flags[static_cast<size_t>(j)];
    // Acts only on a change of state. A sequence cleared and set again before the next compaction
    // is pushed a second time; genericCandidates removes the double.
    if (busy && !flag) {
        flag = 1;
        m_busy[static_cast<size_t>(side)].push_back(j);
    } else if (!busy && flag) {
        flag = 0;
        m_compact[static_cast<size_t>(side)] = true;
    }
}

void ReceiveMatchIndex::clearBusy(int side)
{
    // m_captured needs no clearing, as its codes are read only up to the cursor, which becomes 0
    // here.
    const auto s = static_cast<size_t>(side);
    std::fill(m_busyFlag[s].begin(), m_busyFlag[s].end(), 0);
    m_busy[s].clear();
    m_compact[s] = false;
    std::fill(m_cursor[s].begin(), m_cursor[s].end(), 0);
    m_busyPlainCount[s] = 0;
}

void ReceiveMatchIndex::clearBusy()
{
    clearBusy(0);
    clearBusy(1);
}
