/*
 * Collects parts in a list that grows by blocks of slots and joins them only on request, using a
 * running total length to reserve the result at once.
 */
#include "stringconcat.h"

namespace {
constexpr qsizetype kSlotStep = 64;
}

void ClStringConcat::reset()
{
    // The slots exist as empty strings from the start; m_count tells how many are in use.
    m_parts = QStringList(kSlotStep);
    m_count = 0;
    m_totalLength = 0;
}

void ClStringConcat::append(const QString& nextPart)
{
    if (m_count == m_parts.size())
        m_parts.resize(m_parts.size() + kSlotStep);
    m_parts[m_count++] = nextPart;
    m_totalLength += nextPart.size();
}

void ClStringConcat::replace(const QString& replacement)
{
    if (m_count == 0) {
        append(replacement);
        return;
    }
    m_totalLength += replacement.size() - m_parts[m_count - 1].size();
    m_parts[m_count - 1] = replacement;
}

QString ClStringConcat::getResult() const
{
    QString out;
    out.reserve(m_totalLength);
    for (qsizetype i = 0; i < m_count; ++i)
        out += m_parts[i];
    return out;
}
