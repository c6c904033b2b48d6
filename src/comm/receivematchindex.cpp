#include "comm/receivematchindex.h"

#include <algorithm>

bool ReceiveMatchIndex::isBusy(const ReceiveSequenceRecord& record, int side)
{
    const ClSequence& matcher = record.matcher;
    return (matcher.numOfCursors() > side && matcher.Cursors(side) != 0) ||
           record.receivedData[static_cast<size_t>(side)].size() > 0;
}

void ReceiveMatchIndex::rebuild(std::span<const ReceiveSequenceRecord> records)
{
    const int count = static_cast<int>(records.size());
    m_functionSequences.clear();
    m_always.clear();
    m_active.clear();
    m_bucketStart.fill(0);
    m_bucketItems.assign(static_cast<size_t>(count), 0);
    std::vector<int> firstCode(static_cast<size_t>(count), -1);
    for (int j = 0; j < count; ++j) {
        const ReceiveSequenceRecord& record = records[static_cast<size_t>(j)];
        const ClSequence& matcher = record.matcher;
        if (record.active != 1 || matcher.size() == 0)
            continue;
        m_active.push_back(j);
        const int first = matcher.getCharacter(0);
        const bool function = matcher.containsFunctionCharacters();
        if (function)
            m_functionSequences.push_back(j);
        if (function || first < 0) {
            m_always.push_back(j);
        } else {
            firstCode[static_cast<size_t>(j)] = first;
            ++m_bucketStart[static_cast<size_t>(first) + 1];
        }
    }
    for (size_t c = 1; c < m_bucketStart.size(); ++c)
        m_bucketStart[c] += m_bucketStart[c - 1];
    std::array<int, 256> fill{};
    std::copy(m_bucketStart.begin(), m_bucketStart.begin() + 256, fill.begin());
    for (int j = 0; j < count; ++j) {
        const int first = firstCode[static_cast<size_t>(j)];
        if (first >= 0)
            m_bucketItems[static_cast<size_t>(fill[static_cast<size_t>(first)]++)] = j;
    }
    for (int side = 0; side < 2; ++side) {
        auto& busy = m_busy[static_cast<size_t>(side)];
        auto& flags = m_busyFlag[static_cast<size_t>(side)];
        busy.clear();
        flags.assign(static_cast<size_t>(count), 0);
        for (int j = 0; j < count; ++j) {
            const ReceiveSequenceRecord& record = records[static_cast<size_t>(j)];
            if (record.active == 1 && record.matcher.size() > 0 && isBusy(record, side)) {
                busy.push_back(j);
                flags[static_cast<size_t>(j)] = 1;
            }
        }
        m_compact[static_cast<size_t>(side)] = false;
    }
    m_valid = true;
}

std::span<const int> ReceiveMatchIndex::candidates(int code, int side, bool functionOnly)
{
    if (!m_filtering)
        return m_active;
    if (functionOnly)
        return m_functionSequences;
    auto& busy = m_busy[static_cast<size_t>(side)];
    if (m_compact[static_cast<size_t>(side)]) {
        const auto& flags = m_busyFlag[static_cast<size_t>(side)];
        std::erase_if(busy, [&](int j) { return !flags[static_cast<size_t>(j)]; });
        m_compact[static_cast<size_t>(side)] = false;
    }
    std::span<const int> bucket;
    if (code >= 0 && code <= 255)
        bucket = std::span<const int>(m_bucketItems.data() + m_bucketStart[static_cast<size_t>(code)],
                                      static_cast<size_t>(m_bucketStart[static_cast<size_t>(code) + 1] -
                                                          m_bucketStart[static_cast<size_t>(code)]));
    // The usual cases need no merging. The busy list changes while the candidates are
    // fed, so it is always copied.
    if (busy.empty()) {
        if (m_always.empty())
            return bucket;
        if (bucket.empty())
            return m_always;
    }
    m_scratch.clear();
    m_scratch.insert(m_scratch.end(), m_always.begin(), m_always.end());
    m_scratch.insert(m_scratch.end(), bucket.begin(), bucket.end());
    m_scratch.insert(m_scratch.end(), busy.begin(), busy.end());
    std::sort(m_scratch.begin(), m_scratch.end());
    m_scratch.erase(std::unique(m_scratch.begin(), m_scratch.end()), m_scratch.end());
    return m_scratch;
}

void ReceiveMatchIndex::noteState(int j, int side, bool busy)
{
    auto& flags = m_busyFlag[static_cast<size_t>(side)];
    if (static_cast<size_t>(j) >= flags.size())
        return;
    char& flag = flags[static_cast<size_t>(j)];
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
    auto& flags = m_busyFlag[static_cast<size_t>(side)];
    std::fill(flags.begin(), flags.end(), 0);
    m_busy[static_cast<size_t>(side)].clear();
    m_compact[static_cast<size_t>(side)] = false;
}

void ReceiveMatchIndex::clearBusy()
{
    clearBusy(0);
    clearBusy(1);
}
