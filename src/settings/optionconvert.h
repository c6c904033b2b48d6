#pragma once
// Typed access to the options store and the conversions of stored texts.
// Booleans are written "true"/"false" and read leniently; integers are plain
// decimal; numbers with decimals are written with "." and read with "." or
// the user's decimal separator, so a change of locale loses nothing.
#include "settings/settingsstore.h"

#include <QString>

void saveOption(SettingsStore& store, const QString& section, const QString& key, const QString& value);
QString getOption(const SettingsStore& store, const QString& section, const QString& key, const QString& defaultValue);

void saveBoolSetting(SettingsStore& store, const QString& section, const QString& key, bool value);
bool getBoolSetting(const SettingsStore& store, const QString& section, const QString& key, bool defaultValue);

// The Boolean word written for a value where the locale's word is asked for.
QString boolWord(bool value);

// Sets value from a Boolean text, or leaves it unchanged: true/false in any
// letter case, a number (0 false, any other true), and wahr/vrai/falsch/faux.
void parseBoolText(const QString& text, bool& value);

// Integer widths of the strict conversion.
enum class NumberWidth { UInt8, Int16, Int32 };

// Strict conversion: the text without surrounding blanks is a decimal number
// (optional sign, optional fraction with "." or the user's separator) that
// fits the width after rounding to the nearest integer, halves to even.
// Sets value and returns true; otherwise leaves value and returns false.
bool strictConvert(const QString& text, int& value, NumberWidth width);
// The number of a strict text without the width check (no rounding).
bool strictNumber(const QString& text, double& value);

// Lenient conversion: the number the text begins with, leading blanks skipped,
// "." as decimal point; 0 when it does not begin with a number.
double lenientNumber(const QString& text);

// Round to the nearest integer, halves to even.
double roundHalfEven(double value);

// A number of tenths written as the stamp intervals are: a blank before it,
// "." as decimal point, no zero before the point, a fraction only when there
// is one (25 gives " 2.5", 2 gives " .2", 500 gives " 50").
QString formatTenths(qint64 tenths);

// 32-bit floating point written in one fixed notation ("." and no exponent,
// shortest text that reads back the same value).
QString formatFloatOption(float value);
bool parseFloatOption(const QString& text, float& value);
void saveFloatOption(SettingsStore& store, const QString& section, const QString& key, float value);
// The stored value, or defaultValue when absent or not a number.
float getFloatOption(const SettingsStore& store, const QString& section, const QString& key, float defaultValue);

// Hexadecimal form of a multi-line text: the Windows-1252 code of each of the
// first 4096 characters (63 when there is none) as two upper-case hex digits,
// single blanks between them.
QString encodeSettingText(const QString& text);
// Back from the hexadecimal form: at most 4096 codes; tokens that are not one
// or two hex digits are passed over.
QString decodeSettingText(const QString& text);

constexpr int kMaxEncodedTextLength = 4096;
