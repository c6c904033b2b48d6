/*
 * Keeps the origin of each generated line in a vector indexed by line number, which the
 * preprocessor fills and the host reads.
 */
#include "scripting/scriptposition.h"

#include "core/internalerror.h"

void ScriptLineMatrix::init()
{
    m_entries.assign(kBlock + 1, Entry{});
}

void ScriptLineMatrix::addLineNoToMatrix(int g, int sourceLine, int includeIndex, int includeLine)
{
    if (g < 1 || sourceLine < 1 || includeIndex < 0 || includeIndex > kMaxIncludeIndex || includeLine < 0)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal argument"),
                           QStringLiteral("addLineNoToMatrix"));
    while (g > lastLine())
        m_entries.resize(m_entries.size() + kBlock);
    m_entries[static_cast<size_t>(g)] = Entry{sourceLine, includeIndex, includeLine};
}

ScriptPosition ScriptLineMatrix::lookup(int g) const
{
    if (g < 1 || g > lastLine())
        return {};
    const Entry& e = m_entries[static_cast<size_t>(g)];
    return ScriptPosition{g, e.sourceLine, e.includeIndex, e.includeLine};
}
