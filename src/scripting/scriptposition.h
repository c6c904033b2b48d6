#pragma once
// Where a line of the generated script comes from: the line of the main script
// (from 1), and for a line of an included file that file's index (1..31) and its
// own line; include index 0 is the main script.
#include <vector>

struct ScriptPosition {
    int generatedLine = 0;
    int sourceLine = 0;
    int includeIndex = 0;
    int includeLine = 0;
};

// One entry per generated line, from 1. Grows in blocks; entries never written read
// as zeros.
class ScriptLineMatrix {
public:
    static constexpr int kBlock = 257;
    static constexpr int kMaxIncludeIndex = 31;

    // Empty, with room for one block.
    void init();
    // Stores the origin of generated line g; an illegal argument is an internal error.
    void addLineNoToMatrix(int g, int sourceLine, int includeIndex, int includeLine);
    // The highest line the table has room for.
    int lastLine() const { return static_cast<int>(m_entries.size()) - 1; }
    // The origin of line g (generatedLine set to g); all zeros outside the table.
    ScriptPosition lookup(int g) const;

private:
    struct Entry {
        int sourceLine = 0;
        int includeIndex = 0;
        int includeLine = 0;
    };
    std::vector<Entry> m_entries; // index 0 unused
};
