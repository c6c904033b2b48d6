/*
 * Converts between calendar dates, their texts and serial numbers: doubles whose whole part counts
 * days from 1899-12-30 and whose fraction is the time of day. Below zero the fraction still runs
 * forward through the day but is subtracted, so joining and splitting must both work on its
 * magnitude. The formatters get their fields from splitDate, which rounds to whole seconds.
 * Parsing cuts the text into tokens, takes out the time, works out year, month and day from what
 * remains, and joins the two.
 */
#include "platform/vbscript/datetime.h"

#include "platform/vbscript/vbserrors.h"

#include <QDate>
#include <QList>

#include <cmath>

namespace vbs {

namespace {

// Rounds toward negative infinity where plain division rounds toward zero: -1 / 12 gives -1 here,
// which puts month 0 in the previous year.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 (proleptic Gregorian).
std::int64_t civilToDays(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
    // negative years, so yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The formula gives the days before each month counted from March: 0, 31, 61, 92 and so on.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468
    // gives 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

// The inverse of civilToDays: it must use the same March-based year and the same offset.
void daysToCivil(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days gathered so far before dividing by 365. The last term keeps the
    // final day of an era in year 399 instead of spilling into 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

// Day number of serial 0, which is -25569: add it to go from a serial to days since 1970, subtract
// it to go back.
const std::int64_t kEpochOffset = civilToDays(1899, 12, 30);

const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// month must be 1 to 12, as it indexes the table unchecked; parseDateText tests it first.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

} // namespace

// Month and day may lie outside their normal ranges and carry over, which allows date arithmetic.
// Month 13 of 2023 is January 2024, and month 0 is December of the year before.
double daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    const std::int64_t m0 = month - 1;
    year += floorDiv(m0, 12);
    const unsigned m = unsigned(m0 - floorDiv(m0, 12) * 12) + 1;
    // The day is added to the first of the month, so day 0 is the last day of the previous month
    // and day 32 of January is February 1.
    return double(civilToDays(year, m, 1) - kEpochOffset + (day - 1));
}

double timeFraction(int hour, int minute, int second)
{
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// days must be whole. Day -1 at 06:00 is -1.25, not -0.75, since splitDate reads the fraction by
// its magnitude.
double joinDateTime(double days, double frac)
{
    return days >= 0 ? days + frac : days - frac;
}

bool isValidDate(double serial)
{
    // The lower bound leaves a full day below kMinDate because a negative serial's time moves it
    // away from zero. The upper bound is the serial of 10000-01-01, itself excluded.
    return std::isfinite(serial) && serial > kMinDate - 1.0 && serial < 2958466.0;
}

// Years 0 to 29 become 2000 to 2029 and 30 to 99 become 1930 to 1999; others pass unchanged.
// Callers look at the digit count first, so that a year written in full is not expanded.
int expandYear(int year)
{
    if (year >= 0 && year < 30)
        return year + 2000;
    if (year >= 30 && year < 100)
        return year + 1900;
    return year;
}

// The serial must be finite and within the range isValidDate accepts, because it is converted to
// integers without a check.
DateParts splitDate(double serial)
{
    DateParts p;
    double dayPart = std::trunc(serial);
    // The magnitude makes -1.25 day -1 at 06:00. Between -1 and 0 the day is 0, so -0.25 and 0.25
    // split alike.
    double frac = std::fabs(serial - dayPart);
    std::int64_t seconds = std::int64_t(std::llround(frac * 86400.0));
    // Rounding can reach a full 86400 seconds, which has no clock time. 1.999999 moves on to
    // midnight of day 2, while -1.999999 stays on day -1 at 23:59:59.
    if (seconds >= 86400) {
        if (serial >= 0) {
            dayPart += 1;
            seconds = 0;
        } else {
            seconds = 86399;
        }
    }
    const std::int64_t days = std::int64_t(dayPart);
    daysToCivil(days + kEpochOffset, p.year, p.month, p.day);
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    // Sunday is 1. Serial 0 was a Saturday, giving (0 + 6) % 7 + 1 = 7. The inner step makes the
    // remainder of a negative day non-negative.
    p.weekday = int(((days % 7 + 7) % 7 + 6) % 7 + 1);
    p.dayOfYear = int(days + kEpochOffset - civilToDays(p.year, 1, 1) + 1);
    return p;
}

QString monthName(int month, bool abbreviate)
{
    // The table is indexed straight after this, so throwError must not return.
    if (month < 1 || month > 12)
        throwError(err::InvalidProcedureCall);
    QString name = QString::fromLatin1(kMonths[month - 1]);
    return abbreviate ? name.left(3) : name;
}

QString weekdayName(int weekday, bool abbreviate)
{
    if (weekday < 1 || weekday > 7)
        throwError(err::InvalidProcedureCall);
    QString name = QString::fromLatin1(kWeekdays[weekday - 1]);
    return abbreviate ? name.left(3) : name;
}

QString formatShortDate(double serial)
{
    const DateParts p = splitDate(serial);
    return QStringLiteral("%1/%2/%3").arg(p.month).arg(p.day).arg(p.year);
}

QString formatLongDate(double serial)
{
    const DateParts p = splitDate(serial);
    return QStringLiteral("%1, %2 %3, %4")
        .arg(weekdayName(p.weekday, false), monthName(p.month, false))
        .arg(p.day)
        .arg(p.year);
}

QString formatLongTime(double serial)
{
    const DateParts p = splitDate(serial);
    // Hours 0 and 12 both show as 12, told apart by AM and PM.
    int h12 = p.hour % 12;
    if (h12 == 0)
        h12 = 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(h12)
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'))
        .arg(p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// 24-hour clock; the seconds are dropped, not rounded, so 09:05:59 gives "09:05".
QString formatShortTime(double serial)
{
    const DateParts p = splitDate(serial);
    return QStringLiteral("%1:%2").arg(p.hour, 2, 10, QLatin1Char('0')).arg(p.minute, 2, 10, QLatin1Char('0'));
}

QString formatGeneralDate(double serial)
{
    const double dayPart = std::trunc(serial);
    const DateParts p = splitDate(serial);
    // Tested on the rounded parts, so a serial a tiny fraction above a whole day still prints as a
    // date alone.
    const bool hasTime = p.hour || p.minute || p.second;
    // Day 0 stands for a time with no date, so 0.25 prints "6:00:00 AM". A serial between -1 and 0
    // falls on the same day but keeps its date: -0.25 gives "12/30/1899 6:00:00 AM".
    if (dayPart == 0 && !(serial < 0))
        return formatLongTime(serial);
    if (!hasTime)
        return formatShortDate(serial);
    return formatShortDate(serial) + QLatin1Char(' ') + formatLongTime(serial);
}

// ---- parsing ----

namespace {

// value and digits are set for Number tokens and sep for Sep tokens. The digit count is kept
// beside the value because it decides whether a number is a year.
struct DateToken {
    enum Kind { Number, Word, Sep };
    DateToken(Kind k, const QString& t) : kind(k), text(t) {}
    Kind kind;
    QString text;
    int value = 0;
    int digits = 0;
    QChar sep;
};

// Expects lower case and takes a prefix of three letters or more, such as "janu". Three letters
// are enough to tell the twelve names apart.
int monthFromWord(const QString& w)
{
    if (w.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        const QString name = QString::fromLatin1(kMonths[i]).toLower();
        if (name.startsWith(w))
            return i + 1;
    }
    if (w == QLatin1String("sept"))
        return 9;
    return 0;
}

bool isWeekdayWord(const QString& w)
{
    if (w.size() < 3)
        return false;
    for (const char* d : kWeekdays)
        if (QString::fromLatin1(d).toLower().startsWith(w))
            return true;
    return false;
}

} // namespace

// serial is written only on success. The order of the number fields is inferred from their size
// and digit count, with month before day when both fit.
bool parseDateText(QStringView text, double& serial)
{
    QList<DateToken> tokens;
    const QString s = text.toString().toLower();
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < s.size() && s[j].isDigit())
                ++j;
            DateToken t{DateToken::Number, s.mid(i, j - i)};
            // Nine digits fit an int, so toInt cannot overflow.
            if (t.text.size() > 9)
                return false;
            t.value = t.text.toInt();
            t.digits = int(t.text.size());
            tokens.append(t);
            i = j;
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < s.size() && s[j].isLetter())
                ++j;
            tokens.append(DateToken(DateToken::Word, s.mid(i, j - i)));
            i = j;
        } else if (c == u' ' || c == u'\t') {
            ++i;
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u':') {
            DateToken t{DateToken::Sep, QString(c)};
            t.sep = c;
            tokens.append(t);
            ++i;
        } else {
            return false;
        }
    }
    if (tokens.isEmpty())
        return false;

    // The time: a number followed by ':' (h:mm[:ss][.fff]) or by AM/PM.
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    QList<DateToken> rest;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const DateToken& t = tokens[i];
        auto isSep = [&](qsizetype k, QChar c) {
            return k < tokens.size() && tokens[k].kind == DateToken::Sep && tokens[k].sep == c;
        };
        auto isNum = [&](qsizetype k) { return k < tokens.size() && tokens[k].kind == DateToken::Number; };
        auto isAmPm = [&](qsizetype k) {
            return k < tokens.size() && tokens[k].kind == DateToken::Word
                   && (tokens[k].text == QLatin1String("am") || tokens[k].text == QLatin1String("pm")
                       || tokens[k].text == QLatin1String("a") || tokens[k].text == QLatin1String("p"));
        };
        // Only the first match counts as the time. A later one goes to the date numbers or fails
        // there.
        if (!hasTime && t.kind == DateToken::Number && (isSep(i + 1, u':') || isAmPm(i + 1))) {
            hasTime = true;
            hour = t.value;
            qsizetype k = i + 1;
            if (isSep(k, u':')) {
                if (!isNum(k + 1))
                    return false;
                minute = tokens[k + 1].value;
                k += 2;
                if (isSep(k, u':')) {
                    if (!isNum(k + 1))
                        return false;
                    second = tokens[k + 1].value;
                    k += 2;
                    if (isSep(k, u'.') && isNum(k + 1)) {
                        // Fractions of a second round to the nearest second.
                        const QString f = tokens[k + 1].text;
                        // The first fraction digit settles the rounding. It can raise 59 to 60.
                        if (!f.isEmpty() && f[0] >= u'5')
                            ++second;
                        k += 2;
                    }
                }
            }
            if (isAmPm(k)) {
                const bool pm = tokens[k].text.startsWith(QLatin1Char('p'));
                // With AM or PM the hour must be 1 to 12. 12 AM becomes 0 and 12 PM stays 12, so
                // both are left out of the plain addition.
                if (hour < 1 || hour > 12)
                    return false;
                if (pm && hour != 12)
                    hour += 12;
                if (!pm && hour == 12)
                    hour = 0;
                ++k;
            }
            // Second 60 is allowed because of the rounding above; timeFraction carries it, so
            // 10:59:59.7 becomes 11:00:00.
            if (hour > 23 || minute > 59 || second > 60)
                return false;
            // The loop's own increment then lands on k, the first token after the time.
            i = k - 1;
            continue;
        }
        if (t.kind == DateToken::Word && t.text == QLatin1String("t") && hasTime == false) {
            continue; // ISO date-time separator
        }
        rest.append(t);
    }

    int month = 0;
    QList<DateToken> numbers;
    // Separators are ignored from here on, so "1/2/2020", "1-2-2020" and "1 2 2020" read alike.
    for (const DateToken& t : rest) {
        if (t.kind == DateToken::Number) {
            numbers.append(t);
        } else if (t.kind == DateToken::Word) {
            const int m = monthFromWord(t.text);
            // A second month name is rejected, as it is no weekday word. Weekday names are
            // accepted but not compared with the date.
            if (m && !month) {
                month = m;
            } else if (!isWeekdayWord(t.text)) {
                return false;
            }
        }
    }

    bool hasDate = month != 0 || !numbers.isEmpty();
    int year = 0, day = 0;
    if (month) {
        if (numbers.size() == 2) {
            // A number above 31 or with three or more digits cannot be a day, so the year comes
            // first, as in "2024 March 5".
            if (numbers[0].value > 31 || numbers[0].digits >= 3) {
                year = numbers[0].value;
                day = numbers[1].value;
                if (numbers[0].digits <= 2)
                    year = expandYear(year);
            } else {
                day = numbers[0].value;
                year = numbers[1].digits <= 2 ? expandYear(numbers[1].value) : numbers[1].value;
            }
        } else if (numbers.size() == 1) {
            // "March 2024" means the first of that month, while "March 5" takes the current year
            // and so depends on the clock.
            if (numbers[0].value > 31 || numbers[0].digits >= 3) {
                year = numbers[0].value;
                day = 1;
            } else {
                day = numbers[0].value;
                year = QDate::currentDate().year();
            }
        } else {
            return false;
        }
    } else if (numbers.size() == 3) {
        if (numbers[0].digits >= 3 || numbers[0].value > 31) {
            year = numbers[0].value;
            month = numbers[1].value;
            day = numbers[2].value;
        } else {
            month = numbers[0].value;
            day = numbers[1].value;
            year = numbers[2].digits <= 2 ? expandYear(numbers[2].value) : numbers[2].value;
            // 25/12/2023 has no month 25, so it is read day first. If both numbers exceed 12,
            // nothing is swapped and the range check below rejects the date.
            if (month > 12 && day <= 12)
                std::swap(month, day);
        }
    } else if (numbers.size() == 2) {
        month = numbers[0].value;
        day = numbers[1].value;
        // A second number that cannot be a day is the year: "3/2024" and "3/45" give March 1 of
        // 2024 and of 1945.
        if (day > 31 || numbers[1].digits >= 3) {
            year = numbers[1].digits <= 2 ? expandYear(day) : day;
            day = 1;
        } else {
            year = QDate::currentDate().year();
            if (month > 12 && day <= 12)
                std::swap(month, day);
        }
    } else if (!numbers.isEmpty()) {
        return false;
    }

    double days = 0;
    if (hasDate) {
        // The month is tested first, so daysInMonth is not reached with an index outside its
        // table.
        if (month < 1 || month > 12 || year < 100 || year > 9999 || day < 1 || day > daysInMonth(year, month))
            return false;
        days = daysFromCivil(year, month, day);
    } else if (!hasTime) {
        return false;
    }
    // A time alone keeps days at 0, the form that formatGeneralDate prints without a date.
    serial = joinDateTime(days, hasTime ? timeFraction(hour, minute, second) : 0.0);
    return true;
}

} // namespace vbs
