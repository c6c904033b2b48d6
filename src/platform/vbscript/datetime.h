#pragma once
// Dates as VBScript keeps them: a Double of days since 1899-12-30, the time of day
// as its fraction (for dates before that day the fraction still counts forwards).
// Texts use the US English forms: m/d/yyyy and h:mm:ss AM/PM.
#include <QString>
#include <QStringView>

#include <cstdint>

namespace vbs {

constexpr double kMinDate = -657434.0;  // 1/1/100
constexpr double kMaxDate = 2958465.99999999; // 12/31/9999 23:59:59

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 7; // 1 = Sunday
    int dayOfYear = 364;
};

// Days from 1899-12-30 of a date of the proleptic Gregorian calendar; month and
// day may lie outside their ranges and carry over (DateSerial's rule).
double daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day);
DateParts splitDate(double serial);
// Joins a day number and a time fraction the way VBScript stores them.
double joinDateTime(double days, double timeFraction);
double timeFraction(int hour, int minute, int second);
bool isValidDate(double serial);
// Two-digit years: 0-29 are 2000-2029, 30-99 are 1930-1999.
int expandYear(int year);

// CDate of a text: dates (m/d/y, y-m-d, month names), times (h:mm[:ss] [AM|PM]) or
// both. False when the text is no date.
bool parseDateText(QStringView text, double& serial);

QString formatGeneralDate(double serial); // CStr: date, time or both
QString formatShortDate(double serial);   // m/d/yyyy
QString formatLongDate(double serial);    // Monday, January 15, 2024
QString formatLongTime(double serial);    // h:mm:ss AM
QString formatShortTime(double serial);   // hh:mm

QString monthName(int month, bool abbreviate);
QString weekdayName(int weekday, bool abbreviate); // 1 = Sunday

} // namespace vbs
