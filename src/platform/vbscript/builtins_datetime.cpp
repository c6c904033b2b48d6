// Date and time functions.
#include "platform/vbscript/builtins.h"
#include "platform/vbscript/datetime.h"
#include "platform/vbscript/interpreter.h"

#include <cmath>

namespace vbs {

namespace {

using namespace lib;

// A Date as a point on one time line (days from 1899-12-30, forwards).
double linear(double serial)
{
    // Before day zero a serial keeps its time as a positive distance from the whole day, so -1.25
    // means day -1 at 06:00. Splitting at zero and adding the absolute fraction gives -1 + 0.25 =
    // -0.75, a value that grows with time and can be added to or subtracted.
    const double days = std::trunc(serial);
    const double frac = std::fabs(serial - days);
    return days + frac;
}

double fromLinear(double x)
{
    // The inverse of linear. Rounding down keeps the fraction between 0 and 1 on both sides of day
    // zero: -0.75 splits into day -1 and 0.25, and joinDateTime combines the two into a serial
    // again.
    const double days = std::floor(x);
    return joinDateTime(days, x - days);
}

Variant checkedDate(double serial)
{
    // DateSerial, TimeSerial and DateAdd pass their results through here, so arithmetic that
    // leaves the valid range raises an error instead of producing a Date.
    if (!isValidDate(serial))
        throwError(err::InvalidProcedureCall);
    return Variant::date(serial);
}

Variant fnNow(BuiltinContext& ctx, const Variant* const*, int)
{
    // The clock is read once, so the date and the time belong to the same instant even around
    // midnight. Milliseconds are dropped.
    const QDateTime now = ctx.vm.now();
    const QDate d = now.date();
    const QTime t = now.time();
    return Variant::date(daysFromCivil(d.year(), d.month(), d.day()) + timeFraction(t.hour(), t.minute(), t.second()));
}

Variant fnDate(BuiltinContext& ctx, const Variant* const*, int)
{
    const QDate d = ctx.vm.now().date();
    return Variant::date(daysFromCivil(d.year(), d.month(), d.day()));
}

Variant fnTime(BuiltinContext& ctx, const Variant* const*, int)
{
    const QTime t = ctx.vm.now().time();
    return Variant::date(timeFraction(t.hour(), t.minute(), t.second()));
}

Variant fnTimer(BuiltinContext& ctx, const Variant* const*, int)
{
    const QTime t = ctx.vm.now().time();
    // Seconds since midnight with the milliseconds as a fraction: half a second after noon gives
    // 43200.5. A Single has 24 significant bits, so late in the day its steps are 1/128 second.
    return Variant(float(t.msecsSinceStartOfDay() / 1000.0));
}

// One body serves Year, Month, Day, Hour, Minute and Second. The member pointer picks the
// DateParts field at compile time, and the table in addDateBuiltins creates each instance.
template <int DateParts::*Field>
Variant part(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        return Variant::null();
    return Variant::integer(std::int16_t(splitDate(a[0]->toDate()).*Field));
}

// Reads the optional first day of the week at index i. A missing argument and 0 both mean day 1,
// so callers get a value from 1 to 7, as the modulo arithmetic on weekdays expects.
int firstDay(const Variant* const* a, int argc, int i)
{
    if (missing(a, argc, i))
        return 1;
    const std::int32_t d = a[i]->toLong();
    if (d < 0 || d > 7)
        throwError(err::InvalidProcedureCall);
    return d == 0 ? 1 : d;
}

int relativeWeekday(int weekday, int first)
{
    // Adding 7 keeps the remainder from going negative. Weekday 2 in a week that begins on day 4
    // gives (2 - 4 + 7) % 7 + 1 = 6.
    return (weekday - first + 7) % 7 + 1;
}

Variant fnWeekday(BuiltinContext&, const Variant* const* a, int argc)
{
    // The first day is checked first, even for a Null date.
    if (!missing(a, argc, 1) && a[1]->isNull())
        throwError(err::InvalidUseOfNull);
    const int first = firstDay(a, argc, 1);
    if (a[0]->isNull())
        return Variant::null();
    return Variant::integer(std::int16_t(relativeWeekday(splitDate(a[0]->toDate()).weekday, first)));
}

Variant fnWeekdayName(BuiltinContext&, const Variant* const* a, int argc)
{
    // All three arguments are converted before the weekday's range is tested, so a conversion
    // error in a later argument is reported ahead of a weekday outside 1 to 7.
    const std::int32_t wd = a[0]->toLong();
    const bool abbreviate = missing(a, argc, 1) ? false : a[1]->toBool();
    const int first = firstDay(a, argc, 2);
    if (wd < 1 || wd > 7)
        throwError(err::InvalidProcedureCall);
    // Undoes relativeWeekday: position 6 in a week that begins on day 4 gives (5 + 3) % 7 + 1 = 2.
    return Variant(weekdayName((wd - 1 + first - 1) % 7 + 1, abbreviate));
}

Variant fnMonthName(BuiltinContext&, const Variant* const* a, int argc)
{
    // Abbreviate is checked first; the month takes no Null.
    const bool abbreviate = missing(a, argc, 1) ? false : a[1]->toBool();
    if (a[0]->isNull())
        throwError(err::InvalidUseOfNull);
    return Variant(monthName(a[0]->toLong(), abbreviate));
}

Variant fnDateSerial(BuiltinContext&, const Variant* const* a, int)
{
    // All three are tested for Null before any is converted, so a Null day is reported ahead of a
    // year that is not a number.
    for (int i = 0; i < 3; ++i)
        if (a[i]->isNull())
            throwError(err::InvalidUseOfNull);
    std::int64_t y = a[0]->toLong();
    const std::int64_t m = a[1]->toLong();
    const std::int64_t d = a[2]->toLong();
    // Only 0 to 99 count as short years. Negative years and years from 100 up are used as given.
    if (y >= 0 && y < 100)
        y = expandYear(int(y));
    // Month and day are not limited here. Values such as month 14 or day 0 rely on daysFromCivil
    // to carry them into the neighbouring year or month.
    return checkedDate(daysFromCivil(y, m, d));
}

Variant fnTimeSerial(BuiltinContext&, const Variant* const* a, int)
{
    for (int i = 0; i < 3; ++i)
        if (a[i]->isNull())
            throwError(err::InvalidUseOfNull);
    // The sum is formed in doubles because a Long number of hours times 3600 can exceed 32 bits.
    // Parts may be negative and offset each other: 1 hour and -30 minutes give 1800 seconds.
    const double secs = double(a[0]->toLong()) * 3600.0 + double(a[1]->toLong()) * 60.0 + double(a[2]->toLong());
    // A negative total needs fromLinear: -6 hours is -0.25 on the time line, which is day -1 with
    // a fraction of 0.75.
    return checkedDate(fromLinear(secs / 86400.0));
}

Variant fnDateValue(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        return Variant::null();
    // Cutting towards zero finds the right day before day zero too: -1.25 belongs to day -1, while
    // rounding down would give -2.
    return Variant::date(std::trunc(a[0]->toDate()));
}

Variant fnTimeValue(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        return Variant::null();
    // The time is rebuilt from its whole hour, minute and second, so the sign that a serial before
    // day zero gives its fraction has no influence.
    const DateParts p = splitDate(a[0]->toDate());
    return Variant::date(timeFraction(p.hour, p.minute, p.second));
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Spaces around the code and its case do not matter. Note that "m" is months and "n" minutes, and
// that "y" is the day of the year while "yyyy" is the year. The callers run this first, so an
// unknown code is reported even when a date is Null.
Interval interval(const Variant& v)
{
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("yyyy"))
        return Interval::Year;
    if (s == QLatin1String("q"))
        return Interval::Quarter;
    if (s == QLatin1String("m"))
        return Interval::Month;
    if (s == QLatin1String("y"))
        return Interval::DayOfYear;
    if (s == QLatin1String("d"))
        return Interval::Day;
    if (s == QLatin1String("w"))
        return Interval::Weekday;
    if (s == QLatin1String("ww"))
        return Interval::Week;
    if (s == QLatin1String("h"))
        return Interval::Hour;
    if (s == QLatin1String("n"))
        return Interval::Minute;
    if (s == QLatin1String("s"))
        return Interval::Second;
    // There is no return value after this, so the function depends on throwError not returning.
    throwError(err::InvalidProcedureCall);
}

double addMonths(double serial, std::int64_t months)
{
    const DateParts p = splitDate(serial);
    // Counts months from year 0 with January as 0, so year borders need no special case. January
    // 2024 is 24288; one month less is 24287, which is year 2023 with remainder 11, December.
    std::int64_t total = std::int64_t(p.year) * 12 + (p.month - 1) + months;
    // Integer division cuts towards zero, so negative totals are shifted by 11 to round down. A
    // total of -1 gives -12 / 12 = -1, and the month becomes -1 + 12 + 1 = 12.
    const std::int64_t y = total >= 0 ? total / 12 : (total - 11) / 12;
    const int m = int(total - y * 12) + 1;
    // The day stays, limited to the new month's length.
    const double firstOfNext = daysFromCivil(y, m + 1, 1);
    const double first = daysFromCivil(y, m, 1);
    // The length is the distance between two firsts of a month, which takes care of leap years.
    // For December the call above passes month 13 and relies on daysFromCivil to carry it. 31
    // January 2024 plus one month is limited to 29.
    const int length = int(firstOfNext - first);
    const int day = std::min(p.day, length);
    // The time of day is set aside and joined to the new day afterwards. The absolute value is
    // needed because the fraction is negative before day zero.
    const double frac = std::fabs(serial - std::trunc(serial));
    return joinDateTime(first + day - 1, frac);
}

Variant fnDateAdd(BuiltinContext&, const Variant* const* a, int)
{
    const Interval iv = interval(*a[0]);
    if (a[1]->isNull())
        throwError(err::InvalidUseOfNull);
    // A Null amount is an error, while a Null date below gives Null. Amounts are rounded to whole
    // numbers with halves going to the even one, so 2.5 days adds 2 and 3.5 adds 4.
    const double n = roundHalfEven(a[1]->toDouble());
    if (a[2]->isNull())
        return Variant::null();
    const double d = a[2]->toDate();
    switch (iv) {
    case Interval::Year: return checkedDate(addMonths(d, std::int64_t(n) * 12));
    case Interval::Quarter: return checkedDate(addMonths(d, std::int64_t(n) * 3));
    case Interval::Month: return checkedDate(addMonths(d, std::int64_t(n)));
    case Interval::DayOfYear:
    case Interval::Day:
    // All three day codes add plain calendar days; "w" does not skip weekends.
    case Interval::Weekday: return checkedDate(fromLinear(linear(d) + n));
    case Interval::Week: return checkedDate(fromLinear(linear(d) + n * 7));
    // Hours, minutes and seconds are added as fractions of a day on the time line, so passing
    // midnight moves the day as well, also before day zero.
    case Interval::Hour: return checkedDate(fromLinear(linear(d) + n / 24.0));
    case Interval::Minute: return checkedDate(fromLinear(linear(d) + n / 1440.0));
    case Interval::Second: return checkedDate(fromLinear(linear(d) + n / 86400.0));
    }
    return Variant();
}

std::int64_t seconds(double serial)
{
    // Most times are not exact as binary fractions of a day. Rounding to the nearest second keeps
    // a value just under a full second from losing it.
    return std::llround(linear(serial) * 86400.0);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division cuts towards zero, which would put the last second before day zero and the
    // first one after it in the same hour. For -1 / 3600 the quotient 0 has a remainder and the
    // signs differ, so it drops to -1.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t dayNumber(double serial)
{
    // Goes through linear so that the time cannot shift the day: -1.25 becomes -0.75 and rounds
    // down to -1, while the raw serial would round down to -2.
    return std::int64_t(std::floor(linear(serial)));
}

// The first day of week 1 of a year.
std::int64_t firstWeekStart(int year, int firstDayOfWeek, int firstWeekOfYear)
{
    const std::int64_t jan1 = std::int64_t(daysFromCivil(year, 1, 1));
    const int wd = splitDate(double(jan1)).weekday;
    const int offset = (wd - firstDayOfWeek + 7) % 7; // days of Jan 1's week before Jan 1
    std::int64_t start = jan1 - offset;
    // 7 - offset is how many days of that week fall in the new year. Rule 2 wants at least four:
    // offset 3 leaves four and stays, offset 4 leaves three and moves on a week. Rule 3 below
    // wants a full week, so only offset 0 stays. Rule 1 takes the week that holds 1 January.
    if (firstWeekOfYear == 2 && 7 - offset < 4)
        start += 7;
    if (firstWeekOfYear == 3 && offset != 0)
        start += 7;
    return start;
}

int weekOfYear(double serial, int firstDayOfWeek, int firstWeekOfYear)
{
    const DateParts p = splitDate(serial);
    const std::int64_t day = dayNumber(serial);
    std::int64_t start = firstWeekStart(p.year, firstDayOfWeek, firstWeekOfYear);
    // Days before week 1 belong to the last week of the previous year and are counted from that
    // year's start. This also keeps the difference below from being negative. A day 363 days after
    // the start gives 363 / 7 = 51, week 52.
    if (day < start)
        start = firstWeekStart(p.year - 1, firstDayOfWeek, firstWeekOfYear);
    return int((day - start) / 7) + 1;
}

int firstWeek(const Variant* const* a, int argc, int i)
{
    // Missing and 0 both select rule 1; firstWeekStart tells the values 1 to 3 apart.
    if (missing(a, argc, i))
        return 1;
    const std::int32_t w = a[i]->toLong();
    if (w < 0 || w > 3)
        throwError(err::InvalidProcedureCall);
    return w == 0 ? 1 : w;
}

Variant fnDateDiff(BuiltinContext&, const Variant* const* a, int argc)
{
    const Interval iv = interval(*a[0]);
    if (a[1]->isNull() || a[2]->isNull())
        return Variant::null();
    const double d1 = a[1]->toDate();
    const double d2 = a[2]->toDate();
    const int first = firstDay(a, argc, 3);
    const DateParts p1 = splitDate(d1);
    const DateParts p2 = splitDate(d2);
    std::int64_t r = 0;
    switch (iv) {
    // Year, quarter and month count the borders crossed, not the time elapsed: 31 December to 1
    // January is one year.
    case Interval::Year: r = p2.year - p1.year; break;
    // Quarters are numbered through across years: November 2023 is 8092 + 3 = 8095 and February
    // 2024 is 8096, a difference of 1.
    case Interval::Quarter: r = (p2.year * 4 + (p2.month - 1) / 3) - (p1.year * 4 + (p1.month - 1) / 3); break;
    case Interval::Month: r = (p2.year * 12 + p2.month) - (p1.year * 12 + p1.month); break;
    case Interval::DayOfYear:
    case Interval::Day: r = dayNumber(d2) - dayNumber(d1); break;
    // Full spans of seven days, cut towards zero, so 13 days give 1. The "ww" case below counts
    // week starts instead, and can give 1 for two neighbouring days.
    case Interval::Weekday: r = (dayNumber(d2) - dayNumber(d1)) / 7; break;
    case Interval::Week: {
        // Week starts crossed.
        auto weekIndex = [&](double d) {
            const std::int64_t day = dayNumber(d);
            const int wd = splitDate(d).weekday;
            // Moves the day back to the first day of its week. Two such values differ by a
            // multiple of 7, so the division by 7 is exact.
            return day - (wd - first + 7) % 7;
        };
        r = (weekIndex(d2) - weekIndex(d1)) / 7;
        break;
    }
    // Each end is reduced to its hour before subtracting, so 10:59 to 11:01 counts one hour
    // although only two minutes pass.
    case Interval::Hour: r = floorDiv(seconds(d2), 3600) - floorDiv(seconds(d1), 3600); break;
    case Interval::Minute: r = floorDiv(seconds(d2), 60) - floorDiv(seconds(d1), 60); break;
    case Interval::Second: r = seconds(d2) - seconds(d1); break;
    }
    // The result is kept in 64 bits until here because seconds exceed a Long after roughly 68
    // years.
    if (r < -2147483648LL || r > 2147483647LL)
        throwError(err::Overflow);
    return Variant::longValue(std::int32_t(r));
}

Variant fnDatePart(BuiltinContext&, const Variant* const* a, int argc)
{
    const Interval iv = interval(*a[0]);
    if (a[1]->isNull())
        return Variant::null();
    const double d = a[1]->toDate();
    // Both week arguments are read for every interval, so a value out of range is an error even
    // when only the year is asked for.
    const int first = firstDay(a, argc, 2);
    const int week = firstWeek(a, argc, 3);
    const DateParts p = splitDate(d);
    int r = 0;
    switch (iv) {
    case Interval::Year: r = p.year; break;
    // Maps months 1-3, 4-6, 7-9 and 10-12 to 1 to 4: August gives 7 / 3 + 1 = 3.
    case Interval::Quarter: r = (p.month - 1) / 3 + 1; break;
    case Interval::Month: r = p.month; break;
    case Interval::DayOfYear: r = p.dayOfYear; break;
    case Interval::Day: r = p.day; break;
    case Interval::Weekday: r = relativeWeekday(p.weekday, first); break;
    case Interval::Week: r = weekOfYear(d, first, week); break;
    case Interval::Hour: r = p.hour; break;
    case Interval::Minute: r = p.minute; break;
    case Interval::Second: r = p.second; break;
    }
    return Variant::integer(std::int16_t(r));
}

} // namespace

void addDateBuiltins(std::vector<BuiltinInfo>& t)
{
    // The two numbers are the smallest and largest argument counts. The functions index their
    // required arguments without looking at argc, so the first number must not be lower than what
    // the body reads.
    const BuiltinInfo list[] = {
        {"Now", fnNow, 0, 0},
        {"Date", fnDate, 0, 0},
        {"Time", fnTime, 0, 0},
        {"Timer", fnTimer, 0, 0},
        {"Year", part<&DateParts::year>, 1, 1},
        {"Month", part<&DateParts::month>, 1, 1},
        {"Day", part<&DateParts::day>, 1, 1},
        {"Hour", part<&DateParts::hour>, 1, 1},
        {"Minute", part<&DateParts::minute>, 1, 1},
        {"Second", part<&DateParts::second>, 1, 1},
        {"Weekday", fnWeekday, 1, 2},
        {"WeekdayName", fnWeekdayName, 1, 3},
        {"MonthName", fnMonthName, 1, 2},
        {"DateSerial", fnDateSerial, 3, 3},
        {"TimeSerial", fnTimeSerial, 3, 3},
        {"DateValue", fnDateValue, 1, 1},
        {"TimeValue", fnTimeValue, 1, 1},
        {"DateAdd", fnDateAdd, 3, 3},
        {"DateDiff", fnDateDiff, 3, 5},
        {"DatePart", fnDatePart, 2, 4},
    };
    t.insert(t.end(), std::begin(list), std::end(list));
}

} // namespace vbs
