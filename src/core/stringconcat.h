#pragma once
// Builds a long text from many parts without copying it at every step.
#include <QString>
#include <QStringList>

class ClStringConcat {
public:
    ClStringConcat() { reset(); }

    void append(const QString& nextPart);
    // Replaces the last part; appends when there is none.
    void replace(const QString& replacement);
    QString getResult() const;
    qsizetype size() const { return m_totalLength; }
    void reset();

    qsizetype slotCount() const { return m_parts.size(); }
    qsizetype count() const { return m_count; }

private:
    QStringList m_parts;
    qsizetype m_count = 0;
    qsizetype m_totalLength = 0;
};
