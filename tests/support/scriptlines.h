#pragma once
// A script text of the lines given, each ended by CR LF as the script files have them.
#include <QString>

#include <initializer_list>

inline QString scriptLines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* line : lines)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return text;
}
