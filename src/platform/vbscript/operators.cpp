/*
 * Evaluates the script language's arithmetic, text-joining, logical and comparison operators on
 * Variants. Operands are first dereferenced, and Null is dealt with before any number conversion,
 * because toNum raises an error for it. Arithmetic then reduces both sides to Num, lets combine
 * choose the result kind, and builds the answer through helpers that widen the type or raise
 * Overflow. Integer division, Mod and the bitwise operators go through toIntOperand instead, while
 * comparisons are reduced by compareOrder to a sign, or to 2 for Null. Nothing is kept between
 * calls, and failures leave through throwError.
 */
#include "platform/vbscript/operators.h"

#include "platform/vbscript/convert.h"
#include "platform/vbscript/datetime.h"
#include "platform/vbscript/vbsobject.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vbs::ops {

namespace {

// Numeric kinds in order of promotion; Empty takes the other operand's kind.
enum Kind { KEmpty, KByte, KInt, KLong, KSingle, KDouble, KCur, KDate };

// A number taken out of a Variant. The kind decides which field counts: i for the whole kinds and
// Currency, d for the rest; the other stays 0. Code that reads i directly must check k first.
struct Num {
    Kind k;
    std::int64_t i = 0; // Byte, Integer, Long; Currency scaled by 10000
    double d = 0;       // Single, Double, Date

    // Currency loses its scale here, so a stored 15000 gives 1.5. Whole kinds up to Long convert
    // exactly.
    double asDouble() const
    {
        switch (k) {
        case KEmpty:
        case KByte:
        case KInt:
        case KLong: return double(i);
        case KCur: return double(i) / 10000.0;
        default: return d;
        }
    }
};

// Reduces a Variant to a Num or raises an error. Booleans become Integer -1 or 0, and text becomes
// a Double however it is written, so "1" + 1 is the Double 2. Null raises InvalidUseOfNull, which
// is why operators that propagate Null must test for it before calling.
Num toNum(const Variant& v0)
{
    const Variant& v = v0.deref();
    switch (v.tag()) {
    case Variant::TEmpty: return {KEmpty, 0, 0};
    case Variant::TBool: return {KInt, v.boolValue() ? -1 : 0, 0};
    case Variant::TByte: return {KByte, v.byteValue(), 0};
    case Variant::TInt: return {KInt, v.integerValue(), 0};
    case Variant::TLong: return {KLong, v.longValue(), 0};
    case Variant::TSingle: return {KSingle, 0, v.singleValue()};
    case Variant::TDouble: return {KDouble, 0, v.doubleValue()};
    case Variant::TCurrency: return {KCur, v.currencyValue(), 0};
    case Variant::TDate: return {KDate, 0, v.dateValue()};
    case Variant::TString: {
        double d = 0;
        if (!parseNumber(v.stringView(), d))
            throwError(err::TypeMismatch);
        return {KDouble, 0, d};
    }
    case Variant::TObject: {
        // An object stands for its value. A value that is itself an object is refused, so the
        // recursion below goes one level deep at most.
        const Variant value = v.valueOf();
        if (value.isObject())
            throwError(err::TypeMismatch);
        if (value.isNull())
            throwError(err::InvalidUseOfNull);
        return toNum(value);
    }
    case Variant::TNull: throwError(err::InvalidUseOfNull);
    default: throwError(err::TypeMismatch);
    }
}

// Builds the smallest type that holds v but is not below k: Byte 200 + Byte 100 gives Integer 300,
// Integer 32767 + 1 gives Long 32768, and a Long past its range becomes a Double. A Long operation
// keeps Long even for small results, since k skips the first two tests.
Variant fromInt(std::int64_t v, Kind k)
{
    // Promote along Byte, Integer, Long, Double until the value fits.
    if (k <= KByte && v >= 0 && v <= 255)
        return Variant::byte(std::uint8_t(v));
    if (k <= KInt && v >= -32768 && v <= 32767)
        return Variant::integer(std::int16_t(v));
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return Variant::longValue(std::int32_t(v));
    return Variant(double(v));
}

// Turns both infinity and NaN into Overflow, so neither reaches the script as a value.
Variant checkedDouble(double d)
{
    if (!std::isfinite(d))
        throwError(err::Overflow);
    return Variant(d);
}

// A finite result too large for a Single widens to Double instead of failing; only a non-finite
// one raises Overflow.
Variant fromSingleOrDouble(double d)
{
    if (std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max()))
        return Variant(float(d));
    return checkedDouble(d);
}

// Expects v already scaled by 10000 and rounds it to a whole number of ten-thousandths.
Variant fromCurrency(long double v)
{
    const long double r = std::nearbyint(v);
    // Written as a negated range test so that NaN, for which each comparison is false, also raises
    // Overflow. The check must precede the cast, which is undefined for values outside the 64-bit
    // range.
    if (!(r >= -9.2233720368547758e18L && r <= 9.2233720368547758e18L - 1))
        throwError(err::Overflow);
    return Variant::currency(std::int64_t(r));
}

Variant checkedDate(double d)
{
    if (!isValidDate(d))
        throwError(err::Overflow);
    return Variant::date(d);
}

// Picks the kind in which two operands meet. Empty yields to the other side, and two Empties count
// as Integer, so Empty + Empty is Integer 0.
Kind combine(Kind a, Kind b)
{
    if (a == KEmpty && b == KEmpty)
        return KInt;
    if (a == KEmpty)
        return b;
    if (b == KEmpty)
        return a;
    // Single and Long meet in Double.
    if ((a == KSingle && b == KLong) || (a == KLong && b == KSingle))
        return KDouble;
    // Relies on the order of the Kind enumerators: Currency outranks Double, and Date outranks
    // them all. Reordering the enum changes result types.
    return a > b ? a : b;
}

enum class Arith { Add, Sub, Mul };

// Shared body of +, - and *. Objects are resolved by toNum, so an object whose value is Null
// raises an error here, while a plain Null operand gives Null.
Variant arith(const Variant& av, const Variant& bv, Arith op)
{
    const Variant& a0 = av.deref();
    const Variant& b0 = bv.deref();
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    const Num a = toNum(a0);
    const Num b = toNum(b0);
    Kind k = combine(a.k, b.k);
    // Date is the highest kind, so one Date operand is enough to get here. Adding or subtracting a
    // number gives a Date, the difference of two Dates is a plain Double count of days, and a
    // product is a Double.
    if (k == KDate) {
        const double x = a.asDouble();
        const double y = b.asDouble();
        switch (op) {
        case Arith::Add: return checkedDate(x + y);
        case Arith::Sub:
            if (a.k == KDate && b.k == KDate)
                return checkedDouble(x - y);
            return checkedDate(x - y);
        case Arith::Mul: return checkedDouble(x * y);
        }
    }
    switch (k) {
    case KEmpty:
    case KByte:
    case KInt:
    case KLong: {
        // Operands are at most Long, so even the largest product, 2^31 times 2^31, fits in 64
        // bits; fromInt then picks the result type.
        std::int64_t r = 0;
        switch (op) {
        case Arith::Add: r = a.i + b.i; break;
        case Arith::Sub: r = a.i - b.i; break;
        case Arith::Mul: r = a.i * b.i; break;
        }
        return fromInt(r, k);
    }
    case KSingle: {
        const double x = a.asDouble(), y = b.asDouble();
        const double r = op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y;
        return fromSingleOrDouble(r);
    }
    case KDouble: {
        const double x = a.asDouble(), y = b.asDouble();
        return checkedDouble(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y);
    }
    case KCur: {
        // Both sides are brought to the Currency scale. A Currency uses its stored integer
        // directly, which avoids a round trip through double.
        const long double x = a.k == KCur ? (long double)a.i : (long double)a.asDouble() * 10000.0L;
        const long double y = b.k == KCur ? (long double)b.i : (long double)b.asDouble() * 10000.0L;
        switch (op) {
        case Arith::Add: return fromCurrency(x + y);
        case Arith::Sub: return fromCurrency(x - y);
        // The product of two scaled values carries the scale twice, so one factor is divided out:
        // 1.5 * 2 is 15000 * 20000 / 10000 = 30000, that is 3.
        case Arith::Mul: return fromCurrency(x * y / 10000.0L);
        }
        break;
    }
    default: break;
    }
    throwError(err::TypeMismatch);
}

// Operands of \ and Mod, and of the bitwise operators: rounded to whole numbers.
struct IntOperand {
    Kind k;
    std::int64_t v;
};

// Whole kinds keep their kind, while fractions, Currency, Dates and text become Long. Values
// outside the Long range after rounding raise Overflow.
IntOperand toIntOperand(const Variant& v0)
{
    const Num n = toNum(v0);
    switch (n.k) {
    case KEmpty: return {KEmpty, 0};
    case KByte: return {KByte, n.i};
    case KInt: return {KInt, n.i};
    case KLong: return {KLong, n.i};
    default: {
        // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. The test comes after
        // rounding, so 2147483647.4 is still accepted.
        const double r = roundHalfEven(n.asDouble());
        if (!(r >= -2147483648.0 && r <= 2147483647.0))
            throwError(err::Overflow);
        return {KLong, std::int64_t(r)};
    }
    }
}

Kind intKind(Kind a, Kind b)
{
    Kind k = combine(a, b);
    if (k > KLong)
        k = KLong;
    return k;
}

// Casts without widening, so the caller must pass a v that fits k. Bitwise results do once Byte
// results are masked; arithmetic uses fromInt instead.
Variant intResult(std::int64_t v, Kind k)
{
    switch (k) {
    case KByte: return Variant::byte(std::uint8_t(v));
    case KEmpty:
    case KInt: return Variant::integer(std::int16_t(v));
    default: return Variant::longValue(std::int32_t(v));
    }
}

} // namespace

// Tries text joining first, then resolves objects, and adds numerically last. Text next to a
// number is therefore added, "1" + 2 giving 3, and text next to Null gives Null through arith.
Variant add(const Variant& av, const Variant& bv)
{
    const Variant& a = av.deref();
    const Variant& b = bv.deref();
    // + joins two texts, and a text with Empty.
    if (a.isString() && (b.isString() || b.isEmpty())) {
        // The append works on a copy, leaving the left operand as it was.
        Variant r = a;
        r.appendString(b.stringView());
        return r;
    }
    if (b.isString() && a.isEmpty())
        return b;
    // Objects are resolved before the choice between joining and adding, so two objects whose
    // values are texts are joined. The recursion sees no objects and ends there.
    if (a.isObject() || b.isObject()) {
        const Variant x = a.valueOf();
        const Variant y = b.valueOf();
        if (x.isObject() || y.isObject())
            throwError(err::TypeMismatch);
        return add(x, y);
    }
    return arith(a, b, Arith::Add);
}

Variant sub(const Variant& a, const Variant& b)
{
    return arith(a, b, Arith::Sub);
}

Variant mul(const Variant& a, const Variant& b)
{
    return arith(a, b, Arith::Mul);
}

// Divides as floating point whatever the operand types, so 4 / 2 is the Double 2.
Variant div(const Variant& av, const Variant& bv)
{
    const Variant& a0 = av.deref();
    const Variant& b0 = bv.deref();
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    const Num a = toNum(a0);
    const Num b = toNum(b0);
    const double x = a.asDouble();
    const double y = b.asDouble();
    // Tested before dividing to choose the error: 0 / 0 is Overflow, any other dividend over zero
    // is DivisionByZero.
    if (y == 0)
        throwError(x == 0 ? err::Overflow : err::DivisionByZero);
    const double r = x / y;
    // Single survives only when one side is a Single and neither is a Long or a kind above Single.
    // Single / Integer is a Single, Single / Long a Double.
    const bool single = (a.k == KSingle || b.k == KSingle) && a.k != KLong && b.k != KLong && a.k <= KSingle
                        && b.k <= KSingle;
    return single ? fromSingleOrDouble(r) : checkedDouble(r);
}

Variant intDiv(const Variant& av, const Variant& bv)
{
    const Variant& a0 = av.deref();
    const Variant& b0 = bv.deref();
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    const IntOperand a = toIntOperand(a0);
    const IntOperand b = toIntOperand(b0);
    if (b.v == 0)
        throwError(err::DivisionByZero);
    return fromInt(a.v / b.v, intKind(a.k, b.k));
}

// Operands are rounded as for \, and the result takes the sign of the left one: -7 Mod 2 is -1.
Variant mod(const Variant& av, const Variant& bv)
{
    const Variant& a0 = av.deref();
    const Variant& b0 = bv.deref();
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    const IntOperand a = toIntOperand(a0);
    const IntOperand b = toIntOperand(b0);
    if (b.v == 0)
        throwError(err::DivisionByZero);
    return fromInt(a.v % b.v, intKind(a.k, b.k));
}

Variant pow(const Variant& av, const Variant& bv)
{
    const Variant& a0 = av.deref();
    const Variant& b0 = bv.deref();
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    const double x = toNum(a0).asDouble();
    const double y = toNum(b0).asDouble();
    // This test and the next come before std::pow, whose infinity or NaN would otherwise be
    // reported by checkedDouble as Overflow.
    if (x == 0 && y < 0)
        throwError(err::InvalidProcedureCall);
    // A negative base needs a whole exponent: (-8) ^ 3 is allowed, (-8) ^ 0.5 is not.
    if (x < 0 && y != std::trunc(y))
        throwError(err::InvalidProcedureCall);
    return checkedDouble(std::pow(x, y));
}

namespace {

// The text of one side of &: a String as it is, a whole number written here, Null as
// nothing, anything else as CStr makes it.
class ConcatText {
public:
    // For a String the view points into the operand's own text, so v must outlive this object.
    // Null and Empty leave the view empty.
    explicit ConcatText(const Variant& v)
    {
        switch (v.tag()) {
        case Variant::TString: m_view = v.stringView(); return;
        case Variant::TNull:
        case Variant::TEmpty: return;
        case Variant::TByte: whole(v.byteValue()); return;
        case Variant::TInt:
        case Variant::TLong: whole(v.wholeValue()); return;
        default:
            m_own = v.toString();
            m_view = m_own;
        }
    }
    QStringView view() const { return m_view; }

private:
    // Writes the digits backwards from the end of the buffer. Callers pass Byte, Integer or Long,
    // so negating n cannot overflow.
    void whole(std::int64_t n)
    {
        char16_t* end = m_digits + sizeof m_digits / sizeof m_digits[0];
        char16_t* p = end;
        const bool negative = n < 0;
        std::uint64_t u = negative ? std::uint64_t(-n) : std::uint64_t(n);
        // The loop runs at least once, so that 0 gives "0" and not an empty text.
        do {
            *--p = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u);
        if (negative)
            *--p = u'-';
        m_view = QStringView(p, end - p);
    }

    // Enough for a sign and the 19 digits of a 64-bit number.
    char16_t m_digits[24];
    QString m_own;
    // May point into m_digits, so the object must stay where it was built; a copy's view would
    // still refer to the original's buffer.
    QStringView m_view;
};

} // namespace

// Gives Null only when both sides are Null; a single Null joins as empty text.
Variant concat(const Variant& av, const Variant& bv)
{
    const Variant& a = av.deref();
    const Variant& b = bv.deref();
    if (a.isNull() && b.isNull())
        return Variant::null();
    if (a.isString() && b.isString()) {
        Variant r = a;
        r.appendString(b.stringView());
        return r;
    }
    const ConcatText ta(a), tb(b);
    char16_t* out = nullptr;
    // Allocates the result at its final length and copies both parts straight into it, with no
    // joined temporary in between.
    Variant r = makeString(ta.view().size() + tb.view().size(), &out);
    // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!ta.view().isEmpty())
        std::memcpy(out, ta.view().utf16(), size_t(ta.view().size()) * sizeof(char16_t));
    if (!tb.view().isEmpty())
        std::memcpy(out + ta.view().size(), tb.view().utf16(), size_t(tb.view().size()) * sizeof(char16_t));
    return r;
}

// Negates within the operand's type where it fits. Text becomes a Double, and True, being -1,
// becomes Integer 1.
Variant neg(const Variant& av)
{
    const Variant& a = av.deref();
    if (a.isNull())
        return Variant::null();
    const Num n = toNum(a);
    switch (n.k) {
    case KEmpty: return Variant::integer(0);
    case KByte:
    // A Byte has no negative values, so it is negated as an Integer: 5 gives -5. Integer -32768
    // widens to Long 32768.
    case KInt: return fromInt(-n.i, KInt);
    case KLong: return fromInt(-n.i, KLong);
    case KSingle: return Variant(float(-n.d));
    case KDouble: return Variant(-n.d);
    case KCur:
        // The lowest Currency value has no positive counterpart in 64 bits.
        if (n.i == std::numeric_limits<std::int64_t>::min())
            throwError(err::Overflow);
        return Variant::currency(-n.i);
    case KDate: return checkedDate(-n.d);
    }
    throwError(err::TypeMismatch);
}

// Flips a Boolean logically and other values bit by bit, keeping Byte, Integer and Long as they
// are. Other numbers are rounded to Long first, so Not 2.5 is Not 2 = -3.
Variant logicalNot(const Variant& av)
{
    const Variant& a = av.deref();
    switch (a.tag()) {
    case Variant::TNull: return Variant::null();
    case Variant::TBool: return Variant(!a.boolValue());
    case Variant::TEmpty: return Variant::integer(-1);
    // ~ works on a promoted int; the cast keeps the low eight bits, so Not 5 is 250 for a Byte.
    case Variant::TByte: return Variant::byte(std::uint8_t(~a.byteValue()));
    case Variant::TInt: return Variant::integer(std::int16_t(~a.integerValue()));
    case Variant::TLong: return Variant::longValue(~a.longValue());
    default: {
        // A number's text is a number; "True", "#FALSE#" and the like are Booleans.
        double d = 0;
        bool b = false;
        if (a.isString() && !parseNumber(a.stringView(), d) && parseBoolText(a.stringView(), b))
            return Variant(!b);
        // Text that is neither a number nor a Boolean word gets its TypeMismatch from here,
        // through toNum.
        const IntOperand i = toIntOperand(a);
        return Variant::longValue(~std::int32_t(i.v));
    }
    }
}

namespace {

enum class Logic { And, Or, Xor, Eqv, Imp };

// The result of a logical operator with Null on one side, or nothing when the
// other side decides it.
bool nullLogic(const Variant& a, const Variant& b, Logic op, Variant& out)
{
    const bool an = a.isNull();
    const bool bn = b.isNull();
    if (!an && !bn)
        return false;
    // Zero is judged after rounding, so 0.4 counts as false.
    auto isFalse = [](const Variant& v) {
        if (v.isNull())
            return false;
        if (v.tag() == Variant::TBool)
            return !v.boolValue();
        return v.isEmpty() || toIntOperand(v).v == 0;
    };
    // True here means every bit set, the value -1. Other nonzero numbers do not decide an Or: 5 Or
    // Null is Null, -1 Or Null is -1.
    auto isTrue = [](const Variant& v) {
        if (v.isNull())
            return false;
        if (v.tag() == Variant::TBool)
            return v.boolValue();
        return !v.isEmpty() && toIntOperand(v).v == -1;
    };
    // The operand that may decide the result. If both are Null this one is Null too, and each case
    // below then gives Null.
    const Variant& other = an ? b : a;
    switch (op) {
    case Logic::And:
        if (!other.isNull() && isFalse(other)) {
            // The deciding zero keeps the other side's type: False And Null is False, a Byte 0
            // gives Byte 0, and Empty gives Integer 0.
            out = other.tag() == Variant::TBool ? Variant(false) : Variant::integer(0);
            if (other.tag() != Variant::TBool)
                out = intResult(0, toIntOperand(other).k);
            return true;
        }
        out = Variant::null();
        return true;
    case Logic::Or:
        if (!other.isNull() && isTrue(other)) {
            out = other.tag() == Variant::TBool ? Variant(true) : intResult(-1, toIntOperand(other).k);
            return true;
        }
        out = Variant::null();
        return true;
    case Logic::Imp:
        // False Imp x and x Imp True are True.
        if (bn && !an && isFalse(a)) {
            out = a.tag() == Variant::TBool ? Variant(true) : intResult(-1, toIntOperand(a).k);
            return true;
        }
        if (an && !bn && isTrue(b)) {
            out = b.tag() == Variant::TBool ? Variant(true) : intResult(-1, toIntOperand(b).k);
            return true;
        }
        out = Variant::null();
        return true;
    // Xor and Eqv depend on both sides, so one Null always makes them Null.
    default: out = Variant::null(); return true;
    }
}

// A text operand of a logical operator, converted to the type the other operand
// gives the operation: a Boolean next to a Boolean, a text or Null, an Integer next to
// Empty, a Byte or an Integer, else a number for the Long operation. A number's text
// gives its value, "True"/"False"/"#TRUE#"/"#FALSE#" -1 or 0; other texts are 13.
Variant logicText(const Variant& text, const Variant& other)
{
    double d = 0;
    bool b = false;
    const bool numeric = parseNumber(text.stringView(), d);
    // Raised even when the other side is Null, because texts are converted before nullLogic is
    // asked: "abc" And Null is an error.
    if (!numeric && !parseBoolText(text.stringView(), b))
        throwError(err::TypeMismatch);
    const Variant value = numeric ? Variant(d) : Variant(b);
    // Two texts are therefore combined as Booleans: "5" And "6" is True, not the bitwise 4.
    switch (other.tag()) {
    case Variant::TString:
    case Variant::TBool:
    case Variant::TNull: return Variant(value.toBool());
    case Variant::TEmpty:
    case Variant::TByte:
    case Variant::TInt: return Variant::integer(value.toInteger());
    default: return numeric ? value : Variant::longValue(value.toLong());
    }
}

// Resolves objects, then texts, then Null, and only then computes. Two Booleans give a Boolean; a
// mix is bitwise, so True And 6 is -1 And 6 = 6.
Variant logic(const Variant& av, const Variant& bv, Logic op)
{
    Variant a = av.deref().valueOf();
    Variant b = bv.deref().valueOf();
    if (a.isString() || b.isString()) [[unlikely]] {
        // Each conversion looks at the other operand as it was given, so a is replaced only after
        // b has been converted.
        const Variant x = a.isString() ? logicText(a, b) : a;
        b = b.isString() ? logicText(b, a) : b;
        a = x;
    }
    Variant out;
    if (nullLogic(a, b, op, out))
        return out;
    if (a.tag() == Variant::TBool && b.tag() == Variant::TBool) {
        const bool x = a.boolValue(), y = b.boolValue();
        switch (op) {
        case Logic::And: return Variant(x && y);
        case Logic::Or: return Variant(x || y);
        case Logic::Xor: return Variant(x != y);
        case Logic::Eqv: return Variant(x == y);
        case Logic::Imp: return Variant(!x || y);
        }
    }
    const IntOperand x = toIntOperand(a);
    const IntOperand y = toIntOperand(b);
    Kind k = intKind(x.k, y.k);
    if (k == KByte && (a.tag() == Variant::TBool || b.tag() == Variant::TBool))
        k = KInt;
    std::int64_t r = 0;
    switch (op) {
    case Logic::And: r = x.v & y.v; break;
    case Logic::Or: r = x.v | y.v; break;
    case Logic::Xor: r = x.v ^ y.v; break;
    case Logic::Eqv: r = ~(x.v ^ y.v); break;
    case Logic::Imp: r = ~x.v | y.v; break;
    }
    // Eqv and Imp invert all 64 bits, so a Byte result is cut back to eight: 5 Eqv 5 is ~0, which
    // becomes 255.
    if (k == KByte)
        r &= 0xFF;
    return intResult(r, k);
}

} // namespace

Variant logicalAnd(const Variant& a, const Variant& b) { return logic(a, b, Logic::And); }
Variant logicalOr(const Variant& a, const Variant& b) { return logic(a, b, Logic::Or); }
Variant logicalXor(const Variant& a, const Variant& b) { return logic(a, b, Logic::Xor); }
Variant logicalEqv(const Variant& a, const Variant& b) { return logic(a, b, Logic::Eqv); }
Variant logicalImp(const Variant& a, const Variant& b) { return logic(a, b, Logic::Imp); }

// Without textCompare the order is by UTF-16 code unit, and a text that begins another sorts
// before it: "ab" is less than "abc".
int compareStrings(QStringView a, QStringView b, bool textCompare)
{
    int r = 0;
    if (textCompare) {
        r = a.compare(b, Qt::CaseInsensitive);
    } else {
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n && r == 0; ++i)
            r = int(a[i].unicode()) - int(b[i].unicode());
        if (r == 0)
            r = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    // Reduced to -1, 0 or 1, because compareOrder passes the result on and reserves 2 for Null.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

namespace {

// Compares exactly in integers when both sides are whole or Currency, and in floating point
// otherwise.
int compareNums(const Num& a, const Num& b)
{
    const bool ai = a.k <= KLong;
    const bool bi = b.k <= KLong;
    if (ai && bi)
        return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    if ((a.k == KCur || ai) && (b.k == KCur || bi)) {
        // Whole numbers are raised to the Currency scale. A Long times 10000 is far inside the
        // 64-bit range.
        const std::int64_t x = a.k == KCur ? a.i : a.i * 10000;
        const std::int64_t y = b.k == KCur ? b.i : b.i * 10000;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // The narrowing below makes a Single 16777216 equal to the Long 16777217, which a float cannot
    // hold. A Double is not narrowed here; compareOrder handles two Variants of those types before
    // calling.
    double x = a.asDouble(), y = b.asDouble();
    // A Single compares with its own precision.
    if (a.k == KSingle && b.k != KSingle && b.k != KDouble)
        y = double(float(y));
    if (b.k == KSingle && a.k != KSingle && a.k != KDouble)
        x = double(float(x));
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

// Returns -1, 0 or 1 for the order of left and right, or 2 if either is Null; callers must check
// for 2 before reading the sign. literalFlags tells which operands are literals, which matters
// only between a text and a number.
int compareOrder(const Variant& av, const Variant& bv, int literalFlags, bool textCompare)
{
    const Variant& a1 = av.deref();
    const Variant& b1 = bv.deref();
    // These own the values fetched from objects, so ap and bp stay valid to the end of the
    // function.
    Variant aHold, bHold;
    const Variant* ap = &a1;
    const Variant* bp = &b1;
    if (a1.isObject()) {
        aHold = a1.valueOf();
        ap = &aHold;
    }
    if (b1.isObject()) {
        bHold = b1.valueOf();
        bp = &bHold;
    }
    const Variant& a = *ap;
    const Variant& b = *bp;
    if (a.isNull() || b.isNull())
        return 2;
    if (a.isArray() || b.isArray() || a.isObject() || b.isObject() || a.tag() == Variant::TError
        || b.tag() == Variant::TError)
        throwError(err::TypeMismatch);
    const bool as = a.isString();
    const bool bs = b.isString();
    if (as && bs)
        return compareStrings(a.stringView(), b.stringView(), textCompare);
    if (a.isEmpty() && b.isEmpty())
        return 0;
    // Empty acts as "" next to a text, and as 0 next to a number through toNum.
    if (as && b.isEmpty())
        return compareStrings(a.stringView(), QStringView(), textCompare);
    if (bs && a.isEmpty())
        return compareStrings(QStringView(), b.stringView(), textCompare);
    if (!as && !bs) {
        // A Single against a Double compares at Single precision: CSng(0.1) = 0.1.
        if ((a.tag() == Variant::TSingle && b.tag() == Variant::TDouble)
            || (a.tag() == Variant::TDouble && b.tag() == Variant::TSingle)) {
            const float x = a.toSingle(), y = b.toSingle();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        return compareNums(toNum(a), toNum(b));
    }
    // One text, one number.
    const Variant& str = as ? a : b;
    const Variant& num = as ? b : a;
    // The flags name sides, not types, so the bit to test depends on which side holds the text. If
    // both are literals, the number's rule is applied first.
    const bool numLiteral = (as ? literalFlags & kLiteralRight : literalFlags & kLiteralLeft) != 0;
    const bool strLiteral = (as ? literalFlags & kLiteralLeft : literalFlags & kLiteralRight) != 0;
    int r = 0;
    if (numLiteral) {
        // A text that is no number stays a text, greater than any number.
        double d = 0;
        if (parseNumber(str.stringView(), d)) {
            r = compareNums(toNum(num), Num{KDouble, 0, d});
            // r orders the number against the text, so it is turned round when the text is on the
            // left: "10" against a literal 9 compares 9 with 10, gets -1 and returns 1.
            return as ? -r : r;
        }
        return as ? 1 : -1;
    }
    if (strLiteral) {
        // The number is compared by its text, so 10 against a literal "9" is less, as "1" sorts
        // before "9".
        r = compareStrings(num.toString(), str.stringView(), textCompare);
        return as ? -r : r;
    }
    return as ? 1 : -1; // numbers are less than texts
}

// Turns the order into a Boolean, or into Null when either side is Null, so Null = Null is Null
// and not True.
Variant compare(const Variant& a, const Variant& b, Cmp op, int literalFlags)
{
    const int r = compareOrder(a, b, literalFlags);
    if (r == 2)
        return Variant::null();
    switch (op) {
    case Cmp::Eq: return Variant(r == 0);
    case Cmp::Ne: return Variant(r != 0);
    case Cmp::Lt: return Variant(r < 0);
    case Cmp::Le: return Variant(r <= 0);
    case Cmp::Gt: return Variant(r > 0);
    case Cmp::Ge: return Variant(r >= 0);
    }
    return Variant(false);
}

// Tests whether both refer to the same object. Values behind the objects are not consulted, and a
// non-object on either side raises ObjectRequired.
bool is(const Variant& av, const Variant& bv)
{
    const Variant& a = av.deref();
    const Variant& b = bv.deref();
    if (!a.isObject() || !b.isObject())
        throwError(err::ObjectRequired);
    return a.objectValue() == b.objectValue();
}

// Reduces a Variant to a plain bool. Null counts as false here, so a comparison that gave Null
// acts like one that failed.
bool truth(const Variant& v0)
{
    const Variant& v = v0.deref();
    switch (v.tag()) {
    case Variant::TBool: return v.boolValue();
    case Variant::TNull:
    case Variant::TEmpty: return false;
    case Variant::TObject: return truth(v.valueOf());
    default: return v.toBool();
    }
}

} // namespace vbs::ops
