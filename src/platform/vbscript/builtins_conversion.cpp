// Conversion functions, the value tests that depend on conversion, and the Format
// functions (US English forms: "1,234.50", "$1,234.50", "12.50%").
#include "platform/vbscript/builtins.h"
#include "platform/vbscript/convert.h"
#include "platform/vbscript/datetime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vbs {

namespace {

using namespace lib;

// In this group the Variant conversion does the work and raises any error, and the factory or
// constructor fixes the subtype of the result: CInt must give an Integer, not just a number that
// would fit in one.
Variant fnCBool(BuiltinContext&, const Variant* const* a, int) { return Variant(a[0]->toBool()); }
Variant fnCByte(BuiltinContext&, const Variant* const* a, int) { return Variant::byte(a[0]->toByte()); }
Variant fnCInt(BuiltinContext&, const Variant* const* a, int) { return Variant::integer(a[0]->toInteger()); }
Variant fnCLng(BuiltinContext&, const Variant* const* a, int) { return Variant::longValue(a[0]->toLong()); }
Variant fnCSng(BuiltinContext&, const Variant* const* a, int) { return Variant::single(a[0]->toSingle()); }
Variant fnCDbl(BuiltinContext&, const Variant* const* a, int) { return Variant(a[0]->toDouble()); }
Variant fnCCur(BuiltinContext&, const Variant* const* a, int) { return Variant::currency(a[0]->toCurrency()); }
Variant fnCDate(BuiltinContext&, const Variant* const* a, int) { return Variant::date(a[0]->toDate()); }
Variant fnCStr(BuiltinContext&, const Variant* const* a, int) { return Variant(a[0]->toString()); }

// Empty counts as a number, while Null, dates, errors and arrays fall through to false. Depth
// counts the default properties followed so far; callers start at 0.
bool isNumeric(const Variant& v, int depth)
{
    switch (v.tag()) {
    case Variant::TEmpty:
    case Variant::TBool:
    case Variant::TByte:
    case Variant::TInt:
    case Variant::TLong:
    case Variant::TSingle:
    case Variant::TDouble:
    case Variant::TCurrency: return true;
    case Variant::TString: {
        // Only the success of the parse matters; the number itself is dropped.
        double d = 0;
        return parseNumber(v.stringView(), d);
    }
    case Variant::TObject: {
        // An object is numeric when its default property is.
        if (!v.objectValue() || depth > 8)
            return false;
        Variant value;
        try {
            value = v.valueOf();
        } catch (const ScriptError& e) {
            // Only a lacking default member means "not a number". An error raised while the
            // property is being read is passed on to the script.
            if (e.number() != err::NoSuchMember)
                throw;
            return false; // no default member: not a number, no error
        }
        return isNumeric(value, depth + 1);
    }
    default: return false;
    }
}

Variant fnIsNumeric(BuiltinContext&, const Variant* const* a, int)
{
    return Variant(isNumeric(*a[0], 0));
}

// Only dates and text that parses as a date qualify. A plain number gives False, as do Empty and
// Null.
Variant fnIsDate(BuiltinContext&, const Variant* const* a, int)
{
    const Variant& v = *a[0];
    if (v.tag() == Variant::TDate)
        return Variant(true);
    if (v.isString()) {
        double d = 0;
        return Variant(parseDateText(v.stringView(), d));
    }
    return Variant(false);
}

// A number's digits rounded half away from zero at `decimals`, working on its
// shortest decimal form (15 significant digits), as the Format functions do.
QString roundedDigits(double v, int decimals)
{
    // Rounding works on decimal text because the binary value can lie just below a half. 1.005 is
    // stored slightly too small, but prints as 1.00500000000000e+00; with two decimals the digit
    // after "1.00" is 5, so the result is 1.01. The sign is dropped here and put back by
    // formatNumberText.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // buf: d.dddddddddddddde[+-]xx
    QString mant;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p != '.')
            mant += QLatin1Char(*p);
    const int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // Digits of the integer part and the fraction.
    QString intDigits, fracDigits;
    // The exponent tells how many digits stand before the point. 1234.5 has exponent 3, so the
    // first 4 digits are the integer part. 1e20 needs 21 digits but only 15 exist, so 6 zeros are
    // added.
    if (exp >= 0) {
        const int n = exp + 1;
        if (n >= mant.size()) {
            intDigits = mant + QString(n - mant.size(), QLatin1Char('0'));
        } else {
            intDigits = mant.left(n);
            fracDigits = mant.mid(n);
        }
    } else {
        intDigits = QStringLiteral("0");
        // Puts back the zeros between the point and the first digit: 0.05 has exponent -2, so one
        // zero goes in front of the 5.
        fracDigits = QString(-exp - 1, QLatin1Char('0')) + mant;
    }
    // From here on there are at least as many fraction digits as asked for, so the split at the
    // end finds exactly that many.
    if (fracDigits.size() < decimals)
        fracDigits += QString(decimals - fracDigits.size(), QLatin1Char('0'));
    const bool roundUp = fracDigits.size() > decimals && fracDigits[decimals] >= u'5';
    QString digits = intDigits + fracDigits.left(decimals);
    if (roundUp) {
        // Carries the rounding to the left through any nines. 9.995 with two decimals gives "999",
        // which becomes "000", and the 1 put in front makes "1000", read as 10.00.
        int i = int(digits.size()) - 1;
        while (i >= 0) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
                --i;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    // Counted from the right and only after the carry, because the carry can add a digit to the
    // integer part.
    const qsizetype intLen = digits.size() - decimals;
    QString out = digits.left(intLen);
    while (out.size() > 1 && out[0] == u'0')
        out.remove(0, 1);
    if (decimals > 0)
        out += QLatin1Char('.') + digits.mid(intLen);
    return out;
}

// Starting values for arguments that are left out. formatOptions() overwrites all but decimals in
// every case, using its own fallbacks.
struct FormatOptions {
    int decimals = 2;
    bool leadingDigit = true;
    bool parens = false;
    bool group = true;
};

// Tristate arguments: -2 (default), -1 (true), 0 (false).
bool tristate(const Variant* const* a, int argc, int i, bool fallback)
{
    if (missing(a, argc, i))
        return fallback;
    const std::int32_t v = a[i]->toLong();
    if (v == -2)
        return fallback;
    // Any number other than 0 and -2 counts as true, not just -1.
    return v != 0;
}

FormatOptions formatOptions(const Variant* const* a, int argc, bool parensByDefault)
{
    FormatOptions o;
    if (!missing(a, argc, 1)) {
        // -1 asks for the default and keeps the 2 decimals already set; the accepted range is -1
        // to 255.
        const std::int32_t d = a[1]->toLong();
        if (d < -1 || d > 255)
            throwError(err::InvalidProcedureCall);
        if (d >= 0)
            o.decimals = d;
    }
    // The argument positions are the same for numbers, currency and percentages: decimals, leading
    // digit, parentheses, grouping. Only the default for parentheses differs between the callers.
    o.leadingDigit = tristate(a, argc, 2, true);
    o.parens = tristate(a, argc, 3, parensByDefault);
    o.group = tristate(a, argc, 4, true);
    return o;
}

// Works on digits without a sign and adds the sign last, outside prefix and suffix: -1234.5 as
// currency becomes "($1,234.50)", or "-$1,234.50" without parentheses.
QString formatNumberText(double v, const FormatOptions& o, const QString& prefix, const QString& suffix)
{
    QString digits = roundedDigits(v, o.decimals);
    qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? digits : digits.left(point);
    const QString frac = point < 0 ? QString() : digits.mid(point);
    if (o.group && intPart.size() > 3) {
        QString g;
        for (qsizetype i = 0; i < intPart.size(); ++i) {
            g += intPart[i];
            // Counts the digits still to come, so groups line up from the right. In 1234567 commas
            // follow the 1 (6 left) and the 4 (3 left), and none follows the last digit.
            const qsizetype left = intPart.size() - i - 1;
            if (left > 0 && left % 3 == 0)
                g += QLatin1Char(',');
        }
        intPart = g;
    }
    // 0.5 becomes ".50". With no decimals the 0 has to stay, or nothing would be left to show.
    if (!o.leadingDigit && intPart == QLatin1String("0") && !frac.isEmpty())
        intPart.clear();
    QString body = prefix + intPart + frac + suffix;
    // The sign depends on the rounded digits, not on v alone: -0.001 with two decimals is shown as
    // "0.00", without a minus or parentheses.
    bool nonZero = false;
    for (QChar c : intPart + frac)
        if (c >= u'1' && c <= u'9')
            nonZero = true;
    if (v < 0 && nonZero)
        body = o.parens ? QLatin1Char('(') + body + QLatin1Char(')') : QLatin1Char('-') + body;
    return body;
}

// The Format functions take no Null: Type mismatch.
double formatValue(const Variant& v)
{
    if (v.isNull())
        throwError(err::TypeMismatch);
    return v.toDouble();
}

Variant fnFormatNumber(BuiltinContext&, const Variant* const* a, int argc)
{
    return Variant(formatNumberText(formatValue(*a[0]), formatOptions(a, argc, false), QString(), QString()));
}

Variant fnFormatCurrency(BuiltinContext&, const Variant* const* a, int argc)
{
    // Parentheses are the default for negative currency only: -5 gives "($5.00)" here, but "-5.00"
    // from FormatNumber.
    return Variant(formatNumberText(formatValue(*a[0]), formatOptions(a, argc, true), QStringLiteral("$"), QString()));
}

Variant fnFormatPercent(BuiltinContext&, const Variant* const* a, int argc)
{
    // Scaling comes before rounding, so the decimals apply to the percentage: 0.125 gives
    // "12.50%".
    return Variant(
        formatNumberText(formatValue(*a[0]) * 100.0, formatOptions(a, argc, false), QString(), QStringLiteral("%")));
}

Variant fnFormatDateTime(BuiltinContext&, const Variant* const* a, int argc)
{
    if (a[0]->isNull())
        throwError(err::TypeMismatch);
    // The date is converted before the format is looked at, so if both are bad, the error is the
    // one for the date.
    const double d = a[0]->toDate();
    const std::int32_t format = missing(a, argc, 1) ? 0 : a[1]->toLong();
    switch (format) {
    case 0: return Variant(formatGeneralDate(d));
    case 1: return Variant(formatLongDate(d));
    case 2: return Variant(formatShortDate(d));
    case 3: return Variant(formatLongTime(d));
    case 4: return Variant(formatShortTime(d));
    default: throwError(err::InvalidProcedureCall);
    }
}

} // namespace

// The rows are copied into the shared table, so the local array may go away; the names are string
// literals and stay valid for the whole run.
void addConversionBuiltins(std::vector<BuiltinInfo>& t)
{
    const BuiltinInfo list[] = {
        {"CBool", fnCBool, 1, 1},
        {"CByte", fnCByte, 1, 1},
        {"CInt", fnCInt, 1, 1},
        {"CLng", fnCLng, 1, 1},
        {"CSng", fnCSng, 1, 1},
        {"CDbl", fnCDbl, 1, 1},
        {"CCur", fnCCur, 1, 1},
        {"CDate", fnCDate, 1, 1},
        {"CStr", fnCStr, 1, 1},
        {"IsNumeric", fnIsNumeric, 1, 1},
        {"IsDate", fnIsDate, 1, 1},
        {"FormatNumber", fnFormatNumber, 1, 5},
        {"FormatCurrency", fnFormatCurrency, 1, 5},
        {"FormatPercent", fnFormatPercent, 1, 5},
        {"FormatDateTime", fnFormatDateTime, 1, 2},
    };
    t.insert(t.end(), std::begin(list), std::end(list));
}

} // namespace vbs
