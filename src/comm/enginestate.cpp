/*
 * Tells from a balance of slow and fast passes whether the display keeps up, and buffers comments
 * in a ring that is read out whole.
 */
#include "comm/enginestate.h"

#include <QTime>

namespace {
double secondsSinceMidnight() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }
} // namespace

void LoadMonitor::markStart() { m_passStart = secondsSinceMidnight(); }

bool LoadMonitor::isOverTime() const { return secondsSinceMidnight() - m_passStart > 1.0; }

void LoadMonitor::countPass(bool slow)
{
    if (slow) {
        ++m_count;
    } else if (m_count > 0) {
        // One fast pass cancels one slow pass; below zero it ends the forgiveness at once.
        --m_count;
    } else if (m_count < 0) {
        m_count = 0;
        return;
    }
    if (m_count > 4) {
        m_overload = true;
        m_count = 0;
    }
}

void CommentRing::add(const QString& comment)
{
    m_slots[static_cast<size_t>(m_write)] = comment;
    m_write = (m_write + 1) % kSlots;
    // Equal indexes mean empty, so at most 10000 comments are held.
    if (m_write == m_read)
        m_read = (m_read + 1) % kSlots;
}

QString CommentRing::takeAll()
{
    QString text;
    for (int i = m_read; i != m_write; i = (i + 1) % kSlots)
        text += m_slots[static_cast<size_t>(i)] + QStringLiteral("\r\n");
    clear();
    return text;
}
