#pragma once
// Text and number conversions as VBScript performs them. Locale-dependent forms use
// the US English conventions (decimal point ".", thousands separator ",", dates
// month/day/year with a 12-hour clock) so results do not depend on the machine.
#include <QString>
#include <QStringView>

#include <cstdint>

namespace vbs {

// A numeric text: blanks around it, a sign, digits with "," separators, a decimal
// point, an exponent (E or D), or &H hexadecimal and &O octal. False when it is none.
bool parseNumber(QStringView text, double& value);
// Like parseNumber, and tells whether the text was a whole number that fits a Long.
bool parseNumberDetailed(QStringView text, double& value, bool& isWhole);

// CStr of numbers: up to 15 significant digits for Double, 7 for Single, with an
// exponent E+nn/E-nn where the number is too large or too small for plain digits.
QString formatDouble(double v);
QString formatSingle(float v);
QString formatCurrency(std::int64_t scaledBy10000);

// "True"/"False" in any case, blanks around allowed.
bool parseBoolText(QStringView text, bool& value);

// Digits with grouping and a fixed number of decimals ("1,234.50"); used by the
// Format functions. `decimals` >= 0.
QString formatFixed(double v, int decimals, bool leadingZero, bool group);

QString trimBlanks(QStringView s); // blanks only, as LTrim/RTrim/Trim do

} // namespace vbs
