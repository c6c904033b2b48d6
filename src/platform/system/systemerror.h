#pragma once
// How the program names a failed system call: the system's error number (errno) and
// the system's own text for it.
#include <QString>

// The system's text of an error number.
QString systemErrorText(int number);
// "System error #n - text".
QString systemErrorMessage(int number, const QString& text);
