// Math functions, Rnd and Randomize.
#include "platform/vbscript/builtins.h"
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/operators.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vbs {

namespace {

using namespace lib;

double number(const Variant& v)
{
    // For functions where Null is an error. Abs, Int, Fix and Round return Null for Null and
    // therefore do not come through here first.
    if (v.isNull())
        throwError(err::InvalidUseOfNull);
    return v.toDouble();
}

Variant checked(double d)
{
    // Catches infinity and NaN. Exp needs it because its result leaves the Double range for
    // arguments of about 710 and more.
    if (!std::isfinite(d))
        throwError(err::Overflow);
    return Variant(d);
}

Variant fnAbs(BuiltinContext&, const Variant* const* a, int)
{
    const Variant& v = *a[0];
    // The result keeps the argument's subtype where it can. The smallest negative value of each
    // signed type has no positive counterpart in that type and is handled on its own.
    switch (v.tag()) {
    case Variant::TNull: return Variant::null();
    case Variant::TEmpty: return Variant::integer(0);
    // True has the numeric value -1, so its absolute value is the Integer 1.
    case Variant::TBool: return Variant::integer(v.boolValue() ? 1 : 0);
    case Variant::TByte: return v;
    case Variant::TInt:
        if (v.integerValue() == -32768)
            return Variant::longValue(32768);
        return Variant::integer(std::int16_t(std::abs(v.integerValue())));
    case Variant::TLong:
        // Negating the smallest 32-bit value would overflow in std::abs, so this one value becomes
        // a Double.
        if (v.longValue() == std::numeric_limits<std::int32_t>::min())
            return Variant(2147483648.0);
        return Variant::longValue(std::abs(v.longValue()));
    case Variant::TSingle: return Variant(std::fabs(v.singleValue()));
    case Variant::TCurrency:
        // There is no wider type to move a Currency to, so here the smallest value is an error.
        if (v.currencyValue() == std::numeric_limits<std::int64_t>::min())
            throwError(err::Overflow);
        return Variant::currency(std::llabs(v.currencyValue()));
    // Subtypes without a case of their own, Date among them, come back as a Double.
    default: return Variant(std::fabs(v.toDouble()));
    }
}

Variant fnAtn(BuiltinContext&, const Variant* const* a, int) { return Variant(std::atan(number(*a[0]))); }
Variant fnCos(BuiltinContext&, const Variant* const* a, int) { return Variant(std::cos(number(*a[0]))); }
Variant fnSin(BuiltinContext&, const Variant* const* a, int) { return Variant(std::sin(number(*a[0]))); }
Variant fnTan(BuiltinContext&, const Variant* const* a, int) { return Variant(std::tan(number(*a[0]))); }
Variant fnExp(BuiltinContext&, const Variant* const* a, int) { return checked(std::exp(number(*a[0]))); }

Variant fnLog(BuiltinContext&, const Variant* const* a, int)
{
    const double d = number(*a[0]);
    // Zero is refused along with negative numbers because its logarithm is minus infinity. Sqr
    // below does accept zero.
    if (d <= 0)
        throwError(err::InvalidProcedureCall);
    return Variant(std::log(d));
}

Variant fnSqr(BuiltinContext&, const Variant* const* a, int)
{
    const double d = number(*a[0]);
    if (d < 0)
        throwError(err::InvalidProcedureCall);
    return Variant(std::sqrt(d));
}

// Int rounds down, Fix towards zero; both keep the value's type.
Variant wholePart(const Variant& v, bool floorIt)
{
    auto f = [&](double d) { return floorIt ? std::floor(d) : std::trunc(d); };
    switch (v.tag()) {
    case Variant::TNull: return Variant::null();
    case Variant::TEmpty: return Variant::integer(0);
    // True becomes the Integer -1 and not 1 as in Abs, since a whole number is left as it is.
    case Variant::TBool: return Variant::integer(v.boolValue() ? -1 : 0);
    case Variant::TByte:
    case Variant::TInt:
    case Variant::TLong: return v;
    case Variant::TSingle: return Variant(float(f(v.singleValue())));
    case Variant::TCurrency: {
        const std::int64_t c = v.currencyValue();
        // A Currency counts ten-thousandths, and integer arithmetic keeps all its digits. For
        // -1.2345 the value is -12345, the quotient -1; Int lowers it to -2 because of the
        // remainder, Fix keeps -1.
        std::int64_t q = c / 10000;
        if (floorIt && c < 0 && c % 10000 != 0)
            --q;
        return Variant::currency(q * 10000);
    }
    // This works on the plain serial, so the two differ before day zero: -1.25 becomes -2 with Int
    // and -1 with Fix.
    case Variant::TDate: return Variant::date(f(v.dateValue()));
    default: return Variant(f(v.toDouble()));
    }
}

Variant fnInt(BuiltinContext&, const Variant* const* a, int) { return wholePart(*a[0], true); }
Variant fnFix(BuiltinContext&, const Variant* const* a, int) { return wholePart(*a[0], false); }

Variant fnSgn(BuiltinContext&, const Variant* const* a, int)
{
    const double d = number(*a[0]);
    return Variant::integer(d > 0 ? 1 : d < 0 ? -1 : 0);
}

Variant fnRound(BuiltinContext&, const Variant* const* a, int argc)
{
    const Variant& v = *a[0];
    if (v.isNull())
        return Variant::null();
    // The places are checked before the subtype is looked at, so a negative count is an error even
    // for a whole number that would be returned unchanged.
    const std::int32_t places = missing(a, argc, 1) ? 0 : a[1]->toLong();
    if (places < 0)
        throwError(err::InvalidProcedureCall);
    switch (v.tag()) {
    case Variant::TEmpty: return Variant::integer(0);
    case Variant::TBool:
    case Variant::TByte:
    case Variant::TInt:
    case Variant::TLong: return v; // whole already, subtype kept
    default: break;
    }
    const double d = v.toDouble();
    double r = d;
    // With more than 22 places the value passes through as it is, without being multiplied by a
    // huge power of ten.
    if (places > 22) {
        r = d;
    } else {
        const double p = std::pow(10.0, places);
        const double scaled = d * p;
        // The scaled value is split by rounding down, also when negative: -2.5 gives -3 and 0.5,
        // and since -3 is odd the result is -2. The tolerance matters where scaling lands just
        // beside a half: 1.015 to two places may scale to slightly under 101.5, yet 101 is odd, so
        // the result is 1.02.
        double whole = std::floor(scaled);
        const double diff = scaled - whole;
        // Halves (within the scaling's error) go to the even neighbour.
        if (std::fabs(diff - 0.5) < 1e-9 * std::max(1.0, std::fabs(scaled)))
            r = (std::fmod(whole, 2.0) == 0 ? whole : whole + 1) / p;
        else
            r = std::nearbyint(scaled) / p;
    }
    switch (v.tag()) {
    case Variant::TSingle: return Variant(float(r));
    // Goes back to ten-thousandths. Rounding here removes the small binary error that a plain cast
    // would turn into a missing unit.
    case Variant::TCurrency: return Variant::currency(std::int64_t(std::nearbyint(r * 10000.0)));
    case Variant::TDate: return Variant::date(r);
    default: return Variant(r);
    }
}

// The generator of VBScript's Rnd: a 24-bit linear congruence.
float nextRnd(Interpreter& vm)
{
    // The product wraps in unsigned arithmetic, which does no harm because only the low 24 bits
    // are kept. The seed lives in the interpreter, so all calls in one interpreter share a
    // sequence.
    vm.rndSeed = (vm.rndSeed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    // Dividing by 2^24 gives a value from 0 up to but not including 1. A Single holds every 24-bit
    // number exactly, so nothing rounds up to 1. The value is stored for Rnd(0).
    vm.lastRnd = float(vm.rndSeed) / 16777216.0f;
    return vm.lastRnd;
}

Variant fnRnd(BuiltinContext& ctx, const Variant* const* a, int argc)
{
    if (missing(a, argc, 0))
        return Variant(nextRnd(ctx.vm));
    const float n = a[0]->toSingle();
    // Zero repeats the last number without advancing the seed. A missing or positive argument
    // takes the next number.
    if (n == 0)
        return Variant(ctx.vm.lastRnd);
    if (n < 0) {
        // A negative argument replaces the whole seed with one made from the bits of the Single,
        // so the same argument gives the same number each time and restarts the same sequence. The
        // top byte is added in because the mask would otherwise lose it.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &n, sizeof bits);
        ctx.vm.rndSeed = (bits + (bits >> 24)) & 0xFFFFFFu;
    }
    return Variant(nextRnd(ctx.vm));
}

Variant fnRandomize(BuiltinContext& ctx, const Variant* const* a, int argc)
{
    double seed = 0;
    if (missing(a, argc, 0)) {
        const QTime t = ctx.vm.now().time();
        seed = t.msecsSinceStartOfDay() / 1000.0;
    } else {
        seed = a[0]->toDouble();
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    // Only the upper half of the Double is used, as it holds the sign, the exponent and the
    // leading digits. It is folded to 16 bits with an exclusive or.
    std::uint32_t hi = std::uint32_t(bits >> 32);
    hi = (hi ^ (hi >> 16)) & 0xFFFFu;
    // Replaces bits 8 to 23 and keeps the low byte of the old seed. Randomize with the same number
    // therefore need not restart the same sequence; calling Rnd with a negative number just before
    // it fixes the low byte too.
    ctx.vm.rndSeed = (ctx.vm.rndSeed & 0xFF0000FFu) | (hi << 8);
    return Variant();
}

} // namespace

void addMathBuiltins(std::vector<BuiltinInfo>& t)
{
    // Rnd and Randomize may be called without arguments, so their functions test for a missing
    // argument before they touch a[0].
    const BuiltinInfo list[] = {
        {"Abs", fnAbs, 1, 1},   {"Atn", fnAtn, 1, 1},   {"Cos", fnCos, 1, 1},     {"Sin", fnSin, 1, 1},
        {"Tan", fnTan, 1, 1},   {"Exp", fnExp, 1, 1},   {"Log", fnLog, 1, 1},     {"Sqr", fnSqr, 1, 1},
        {"Int", fnInt, 1, 1},   {"Fix", fnFix, 1, 1},   {"Sgn", fnSgn, 1, 1},     {"Round", fnRound, 1, 2},
        {"Rnd", fnRnd, 0, 1},   {"Randomize", fnRandomize, 0, 1, true},
    };
    t.insert(t.end(), std::begin(list), std::end(list));
}

} // namespace vbs
