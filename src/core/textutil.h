#pragma once
#include <QString>

// Field `index` (from 0) of the trimmed text split at colons, trimmed; upper-cased
// unless keepCase. Empty when there is no such field.
QString getColonField(const QString& text, int index, bool keepCase);

// The integer -1..32767 written exactly in plain decimal (blanks around allowed); else -1.
int parseIntegerStrict(const QString& text);

// Key filter for numeric fields: keeps control keys, blank, digits, minus and the
// decimal separator; any other key becomes 0 with a beep. Returns false when swallowed.
bool filterNumericKey(int& keyChar);
