#pragma once
// Shared pieces of the output tests: readable failure texts, files read back, and
// option values with distinct colours and styles for the three text styles.
#include "model/optionvalues.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Comments green, side 0 red and bold, side 1 blue, italic and underlined; a light
// yellow background; font size 10 in the formatted display; the built-in templates.
UserOptions styledOptions();
