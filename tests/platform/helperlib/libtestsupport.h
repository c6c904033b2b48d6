#pragma once
// Helpers for the helper-library tests: reading records from the receive queue and
// pseudo-terminals that stand in for serial devices through the COM map.
#include "platform/helperlib/rxrecord.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct QueuedRecord {
    int source = 0;
    LibSystemTime time;
    std::uint16_t lineStatus = 0;
    std::vector<std::uint8_t> data;
    std::int16_t closingWord = 0;

    // Milliseconds on a continuous scale (days since an epoch plus time of day).
    std::int64_t stampMs() const;
};

// The next record, if any.
std::optional<QueuedRecord> takeRecord();

// Collects records until `done` says so or the time runs out; sleeps on the queue's
// wake-up descriptor in between.
std::vector<QueuedRecord> collectRecords(const std::function<bool(const std::vector<QueuedRecord>&)>& done,
                                         std::chrono::milliseconds timeout);

// Waits until `condition` holds (polling); false on time-out.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A pseudo-terminal pair; the test keeps the master end and hands the slave's path to
// the library through a COM number.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return m_master; }
    int slave() const { return m_slave; }
    const std::string& slavePath() const { return m_slavePath; }
    // Maps COMn to the slave (n = port index + 1).
    void mapTo(int comNumber) const;

    // Writes everything, waiting for room (a minute at most); false when it cannot.
    bool writeAll(const std::vector<std::uint8_t>& bytes) const;
    // Reads what arrives within the time-out until `count` bytes are there.
    std::vector<std::uint8_t> readCount(std::size_t count, std::chrono::milliseconds timeout) const;
    void closeMaster();
    void closeSlave();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

// Bytes 0..255 in a scrambled, repeating order (every value appears, 0xFF included).
std::vector<std::uint8_t> testPattern(std::size_t size, unsigned seed);
