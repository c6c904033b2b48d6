#pragma once
// Numbers in settings texts are read the way the classic conversion functions read
// them: blanks around the number, an optional sign, digits with an optional fraction
// and exponent; the value is rounded to the nearest integer, halves to the even one.
#include <QString>

#include <cstdint>
#include <optional>

// The value of the whole text, or nothing when the text is not such a number.
std::optional<double> settingsNumber(const QString& text);

bool isSettingsNumber(const QString& text);

// Conversions to 32-bit and 16-bit integers; false when the text is not a number or the
// rounded value does not fit.
bool settingsToInt32(const QString& text, std::int32_t& value);
bool settingsToInt16(const QString& text, std::int16_t& value);

// A 16-bit hexadecimal id: digits with an optional leading "0x" and an optional trailing
// "h", in any case. False when empty, not hexadecimal or wider than 16 bits.
bool parseHexId16(const QString& text, std::uint16_t& value);
