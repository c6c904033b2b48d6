/*
 * Implements the engine's value type: a tag with a payload that is either a plain number or a
 * pointer to a counted string, object, array or iterator. Copying shares the payload where it can,
 * and code that writes must first make sure it is the sole holder. The conversions follow the
 * script's rules and raise script errors; objects are converted through their default member and
 * references through their target. Array indexing, the base behaviour of objects and the helpers
 * that resolve default members are here too.
 */
#include "platform/vbscript/variant.h"

#include "platform/vbscript/convert.h"
#include "platform/vbscript/datetime.h"
#include "platform/vbscript/vbsobject.h"

#include <QHash>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace vbs {

// ---- strings ----

StrRep* StrRep::allocate(qsizetype capacity)
{
    // The limit is 1073741759 characters, so that the size in bytes as well as the length fits in
    // 32 bits.
    if (capacity > (std::numeric_limits<std::int32_t>::max() / 2 - 64))
        throwError(err::OutOfStringSpace);
    auto* rep = static_cast<StrRep*>(std::malloc(sizeof(StrRep) + size_t(capacity) * sizeof(char16_t)));
    if (!rep)
        throwError(err::OutOfMemory);
    // The new block carries one reference, which belongs to the caller; adoptString takes it over
    // without counting again.
    rep->ref = 1;
    rep->size = 0;
    rep->capacity = std::int32_t(capacity);
    // Zero means that the hash has not been computed yet.
    rep->hash = 0;
    return rep;
}

StrRep* StrRep::make(QStringView s)
{
    StrRep* rep = allocate(s.size());
    if (!s.isEmpty())
        std::memcpy(rep->chars(), s.utf16(), size_t(s.size()) * sizeof(char16_t));
    rep->size = std::int32_t(s.size());
    return rep;
}

void StrRep::free(StrRep* rep)
{
    std::free(rep);
}

// Creates a string of known length for the caller to fill through out. The characters are not
// initialised, so all of them must be written before the value is read. With a size of zero or
// less, out is null and there is nothing to write.
Variant makeString(qsizetype size, char16_t** out)
{
    if (size <= 0) {
        *out = nullptr;
        return Variant(QStringView());
    }
    StrRep* rep = StrRep::allocate(size);
    rep->size = std::int32_t(size);
    *out = rep->chars();
    return Variant::adoptString(rep);
}

Variant Variant::adoptString(StrRep* rep)
{
    Variant v;
    v.m_tag = TString;
    v.m_u.s = rep;
    return v;
}

Variant::Variant(const QString& s) : Variant(QStringView(s)) {}

// An empty string is stored as a null pointer, so code that reads m_u.s has to allow for null
// under TString.
Variant::Variant(QStringView s) : m_tag(TString)
{
    m_u.s = s.isEmpty() ? nullptr : StrRep::make(s);
}

Variant::Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) {}

Variant::Variant(Object* o) noexcept : m_tag(TObject)
{
    m_u.o = o;
    if (o)
        o->addRef();
}

QStringView Variant::stringView() const
{
    if (m_tag != TString || !m_u.s)
        return {};
    return QStringView(m_u.s->chars(), m_u.s->size);
}

std::uint32_t Variant::stringHash() const
{
    StrRep* rep = m_tag == TString ? m_u.s : nullptr;
    if (!rep)
        return 1;
    // Computed on first use and kept. Setting the lowest bit keeps a real hash from being 0, which
    // would look like one not yet computed.
    if (rep->hash == 0)
        rep->hash = std::uint32_t(qHash(QStringView(rep->chars(), rep->size))) | 1u;
    return rep->hash;
}

void Variant::appendString(QStringView s)
{
    // Other types become text first, with the errors of toString: appending to Null raises
    // InvalidUseOfNull.
    if (m_tag != TString) {
        QString joined = toString() + s.toString();
        *this = Variant(joined);
        return;
    }
    if (s.isEmpty())
        return;
    StrRep* rep = m_u.s;
    const qsizetype oldSize = rep ? rep->size : 0;
    const qsizetype newSize = oldSize + s.size();
    // Appending in place needs a sole holder as well as room; with ref above 1 the new text would
    // change other variables.
    if (rep && rep->ref == 1 && rep->capacity >= newSize) {
        std::memcpy(rep->chars() + oldSize, s.utf16(), size_t(s.size()) * sizeof(char16_t));
        rep->size = std::int32_t(newSize);
        // The cached hash belonged to the shorter text.
        rep->hash = 0;
        return;
    }
    // Grow geometrically so that repeated appending stays linear.
    const qsizetype capacity = std::max<qsizetype>(newSize, oldSize + oldSize / 2 + 16);
    // Appending 1 character to 100 gives a capacity of max(101, 100 + 50 + 16) = 166, so the next
    // 65 single characters need no allocation.
    StrRep* grown = StrRep::allocate(capacity);
    if (oldSize)
        std::memcpy(grown->chars(), rep->chars(), size_t(oldSize) * sizeof(char16_t));
    std::memcpy(grown->chars() + oldSize, s.utf16(), size_t(s.size()) * sizeof(char16_t));
    grown->size = std::int32_t(newSize);
    // Released after both copies, since the old text is read from it and s may be a view into the
    // same block.
    if (rep && --rep->ref == 0)
        StrRep::free(rep);
    m_u.s = grown;
}

// ---- reference counting ----

void Variant::addRefPayload() const
{
    switch (m_tag) {
    case TString:
        if (m_u.s)
            ++m_u.s->ref;
        break;
    case TObject:
        if (m_u.o)
            m_u.o->addRef();
        break;
    case TArray:
        ++m_u.a->ref;
        break;
    case TIter:
        ++m_u.it->ref;
        break;
    default:
        break;
    }
}

void Variant::copyPayload()
{
    // A copy of a fixed array (Dim a(2): b = a) is an ordinary array that ReDim may
    // resize; the fixed one stays with its variable.
    if (m_tag == TArray && (m_u.a->locks || m_u.a->fixed)) {
        // The payload pointer was still the other variable's and had not been counted, so it is
        // replaced without a release.
        m_u.a = new ArrayRep(*m_u.a);
        m_u.a->fixed = false;
        return;
    }
    // Everything else is shared, including ordinary arrays, which are separated when one holder
    // writes.
    addRefPayload();
}

void Variant::releasePayload()
{
    const Tag tag = m_tag;
    // The tag is cleared before the release, because freeing an object can run Class_Terminate,
    // and script code that reaches this variable again must find it empty rather than release the
    // payload twice.
    m_tag = TEmpty;
    switch (tag) {
    case TString:
        if (m_u.s && --m_u.s->ref == 0)
            StrRep::free(m_u.s);
        break;
    case TObject:
        if (m_u.o)
            m_u.o->release();
        break;
    case TArray:
        m_u.a->release();
        break;
    case TIter:
        if (--m_u.it->ref == 0)
            delete m_u.it;
        break;
    default:
        break;
    }
}

// Takes over the caller's reference to the array; the count is not raised.
Variant Variant::fromArray(ArrayRep* a)
{
    Variant v;
    v.m_tag = TArray;
    v.m_u.a = a;
    return v;
}

Variant Variant::makeArray(std::vector<Variant> items)
{
    auto* a = new ArrayRep;
    // The size must be read before the next line moves the items away.
    a->bounds.push_back({0, std::int32_t(items.size())});
    a->data = std::move(items);
    return fromArray(a);
}

Variant Variant::iterator(Enumerator* e)
{
    Variant v;
    v.m_tag = TIter;
    v.m_u.it = e;
    return v;
}

VarType Variant::varType() const
{
    switch (m_tag) {
    case TEmpty: return VarType::Empty;
    case TNull: return VarType::Null;
    case TBool: return VarType::Boolean;
    case TByte: return VarType::Byte;
    case TInt: return VarType::Integer;
    case TLong: return VarType::Long;
    case TSingle: return VarType::Single;
    case TDouble: return VarType::Double;
    case TCurrency: return VarType::Currency;
    case TDate: return VarType::Date;
    case TError: return VarType::Error;
    // A reference reports the type of the variable it points to.
    case TRef: return m_u.ref->varType();
    case TString: return VarType::String;
    case TObject: return VarType::Object;
    // Arrays hold Variants, so the array flag is combined with the Variant type.
    case TArray: return VarType(std::uint16_t(VarType::Array) | std::uint16_t(VarType::Variant));
    case TIter: return VarType::Empty;
    }
    return VarType::Empty;
}

// ---- conversions ----

double roundHalfEven(double v)
{
    return std::nearbyint(v); // the default rounding mode is to nearest, ties to even
}

namespace {

// Declared ahead because it and anyToDouble call each other.
double objectNumber(const Variant& v);

double stringToDouble(QStringView s)
{
    double d = 0;
    if (!parseNumber(s, d))
        throwError(err::TypeMismatch);
    return d;
}

// The common route of the numeric conversions. Empty counts as 0 and True as -1, a date gives its
// day number, and Null, errors and arrays raise an error.
double anyToDouble(const Variant& v)
{
    switch (v.tag()) {
    case Variant::TEmpty: return 0;
    case Variant::TNull: throwError(err::InvalidUseOfNull);
    case Variant::TBool: return v.boolValue() ? -1 : 0;
    case Variant::TByte: return v.byteValue();
    case Variant::TInt: return v.integerValue();
    case Variant::TLong: return v.longValue();
    case Variant::TSingle: return v.singleValue();
    case Variant::TDouble: return v.doubleValue();
    // Currency is a 64-bit count of ten-thousandths: a stored 15000 is 1.5.
    case Variant::TCurrency: return double(v.currencyValue()) / 10000.0;
    case Variant::TDate: return v.dateValue();
    case Variant::TString: return stringToDouble(v.stringView());
    case Variant::TObject: return objectNumber(v);
    case Variant::TRef: return anyToDouble(v.deref());
    default: throwError(err::TypeMismatch);
    }
}

// The default member is followed for one step; if it yields another object, the conversion fails
// instead of going on.
double objectNumber(const Variant& v)
{
    const Variant value = v.valueOf();
    if (value.isObject())
        throwError(err::TypeMismatch);
    return anyToDouble(value);
}

std::int64_t roundToInt64(double d, double lo, double hi)
{
    // NaN needs its own test, since both range comparisons below are false for it and it would
    // reach the cast.
    if (std::isnan(d))
        throwError(err::Overflow);
    const double r = roundHalfEven(d);
    // The range applies to the rounded value: with a limit of 255, 255.4 becomes 255 and passes,
    // while 255.5 rounds to 256 and overflows.
    if (r < lo || r > hi)
        throwError(err::Overflow);
    return std::int64_t(r);
}

} // namespace

bool Variant::toBool() const
{
    switch (m_tag) {
    case TEmpty: return false;
    case TNull: throwError(err::InvalidUseOfNull);
    case TBool: return m_u.b;
    case TByte: return m_u.by != 0;
    case TInt: return m_u.i != 0;
    case TLong: return m_u.l != 0;
    case TSingle: return m_u.f != 0;
    case TDouble: return m_u.d != 0;
    case TCurrency: return m_u.cy != 0;
    case TDate: return m_u.d != 0;
    case TString: {
        bool b = false;
        // Text is tried as a boolean word first and as a number second; text that is neither is a
        // type mismatch.
        if (parseBoolText(stringView(), b))
            return b;
        double d = 0;
        if (parseNumber(stringView(), d))
            return d != 0;
        throwError(err::TypeMismatch);
    }
    case TObject: {
        const Variant value = valueOf();
        if (value.isObject())
            throwError(err::TypeMismatch);
        return value.toBool();
    }
    case TRef: return m_u.ref->toBool();
    default: throwError(err::TypeMismatch);
    }
}

std::uint8_t Variant::toByte() const
{
    if (m_tag == TByte)
        return m_u.by;
    if (m_tag == TBool)
        return m_u.b ? 255 : 0; // True is all bits set
    return std::uint8_t(roundToInt64(toDouble(), 0, 255));
}

std::int16_t Variant::toInteger() const
{
    switch (m_tag) {
    case TInt: return m_u.i;
    case TByte: return m_u.by;
    case TBool: return m_u.b ? -1 : 0;
    case TEmpty: return 0;
    case TLong:
        // Whole numbers need no rounding, so the range test is enough: 32767 fits and 32768
        // overflows.
        if (m_u.l < -32768 || m_u.l > 32767)
            throwError(err::Overflow);
        return std::int16_t(m_u.l);
    case TCurrency: {
        // Currency rounds its four decimals half to even as well.
        return std::int16_t(roundToInt64(double(m_u.cy) / 10000.0, -32768, 32767));
    }
    default: return std::int16_t(roundToInt64(toDouble(), -32768, 32767));
    }
}

std::int32_t Variant::toLong() const
{
    switch (m_tag) {
    case TLong: return m_u.l;
    case TInt: return m_u.i;
    case TByte: return m_u.by;
    case TBool: return m_u.b ? -1 : 0;
    case TEmpty: return 0;
    // A double holds every 32-bit integer exactly, so these limits are precise: 2147483647.4
    // rounds down and fits, 2147483647.5 rounds to 2147483648 and overflows.
    default: return std::int32_t(roundToInt64(toDouble(), -2147483648.0, 2147483647.0));
    }
}

float Variant::toSingle() const
{
    if (m_tag == TSingle)
        return m_u.f;
    const double d = toDouble();
    // Finite values beyond the range of a float raise an error, while infinity and NaN pass
    // through unchanged.
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
        throwError(err::Overflow);
    return float(d);
}

double Variant::toDouble() const
{
    if (m_tag == TDouble)
        return m_u.d;
    return anyToDouble(*this);
}

std::int64_t Variant::toCurrency() const
{
    if (m_tag == TCurrency)
        return m_u.cy;
    // Whole numbers are scaled in integer arithmetic and stay exact; the rest goes through double
    // below.
    switch (m_tag) {
    case TByte: return std::int64_t(m_u.by) * 10000;
    case TInt: return std::int64_t(m_u.i) * 10000;
    case TLong: return std::int64_t(m_u.l) * 10000;
    case TBool: return m_u.b ? -10000 : 0;
    case TEmpty: return 0;
    default: break;
    }
    const double d = toDouble() * 10000.0;
    // Rounding happens after scaling, so it acts on the fourth decimal: 2.34567 becomes 23456.7
    // and is stored as 23457. The upper limit is a double just below 2^63, which keeps the cast
    // within 64 bits.
    return roundToInt64(d, -9.2233720368547758e18, 9.2233720368547748e18);
}

double Variant::toDate() const
{
    double d = 0;
    switch (m_tag) {
    case TDate: return m_u.d;
    case TString:
        // The date reading comes first, so text that could be read both ways is taken as a date.
        if (!parseDateText(stringView(), d)) {
            // A number in a text converts like the number.
            if (!parseNumber(stringView(), d))
                throwError(err::TypeMismatch);
        }
        break;
    case TObject: {
        const Variant value = valueOf();
        if (value.isObject())
            throwError(err::TypeMismatch);
        return value.toDate();
    }
    case TRef: return m_u.ref->toDate();
    default: d = toDouble(); break;
    }
    // Reached by numbers and text. A stored date has returned above, and objects and references
    // were checked in their own toDate call.
    if (!isValidDate(d))
        throwError(err::Overflow);
    return d;
}

// Empty gives an empty string, but Null raises an error, so a caller that wants to accept Null
// must test for it first.
QString Variant::toString() const
{
    switch (m_tag) {
    case TEmpty: return QString();
    case TNull: throwError(err::InvalidUseOfNull);
    case TBool: return m_u.b ? QStringLiteral("True") : QStringLiteral("False");
    case TByte: return QString::number(m_u.by);
    case TInt: return QString::number(m_u.i);
    case TLong: return QString::number(m_u.l);
    case TSingle: return formatSingle(m_u.f);
    case TDouble: return formatDouble(m_u.d);
    case TCurrency: return formatCurrency(m_u.cy);
    case TDate: return formatGeneralDate(m_u.d);
    case TString: return stringView().toString();
    case TError: return QStringLiteral("Error ") + QString::number(m_u.l);
    case TObject: {
        const Variant value = valueOf();
        if (value.isObject())
            throwError(err::TypeMismatch);
        return value.toString();
    }
    case TRef: return m_u.ref->toString();
    default: throwError(err::TypeMismatch);
    }
}

// Gives a borrowed pointer without adding a reference. It is null when the variable holds Nothing,
// which passes the tag test, so the caller has to check for it.
Object* Variant::toObject() const
{
    const Variant& v = deref();
    if (v.m_tag != TObject)
        throwError(err::ObjectRequired);
    return v.m_u.o;
}

// Reads the default member once. The result can be an object again; the conversions above reject
// that, while letValue repeats the step.
Variant Variant::valueOf() const
{
    const Variant& v = deref();
    if (v.m_tag != TObject)
        return v;
    if (!v.m_u.o)
        throwError(err::ObjectVariableNotSet);
    Variant result;
    // The member's code may clear the variable that holds the object, so a reference is kept
    // during the call.
    ObjRef<Object> keep(v.m_u.o);
    keep->invoke(Object::kDefaultMember, InvokeKind::Get, Args(), result);
    return result;
}

// Compares without converting: Integer 1 and Long 1 are different, strings must match in case, and
// objects are equal when they are the same instance. References are followed first.
bool Variant::sameAs(const Variant& other) const
{
    const Variant& a = deref();
    const Variant& b = other.deref();
    if (a.m_tag != b.m_tag)
        return false;
    switch (a.m_tag) {
    case TEmpty:
    case TNull: return true;
    case TBool: return a.m_u.b == b.m_u.b;
    case TByte: return a.m_u.by == b.m_u.by;
    case TInt: return a.m_u.i == b.m_u.i;
    case TLong:
    case TError: return a.m_u.l == b.m_u.l;
    case TSingle: return a.m_u.f == b.m_u.f;
    case TDouble:
    case TDate: return a.m_u.d == b.m_u.d;
    case TCurrency: return a.m_u.cy == b.m_u.cy;
    case TString: return a.stringView() == b.stringView();
    case TObject: return a.m_u.o == b.m_u.o;
    case TArray: {
        const ArrayRep* x = a.m_u.a;
        const ArrayRep* y = b.m_u.a;
        if (x == y)
            return true;
        if (x->data.size() != y->data.size() || x->bounds.size() != y->bounds.size())
            return false;
        // Equal element counts do not mean equal shapes: 2 by 3 and 3 by 2 both have 6 elements.
        for (size_t i = 0; i < x->bounds.size(); ++i)
            if (x->bounds[i].lower != y->bounds[i].lower || x->bounds[i].count != y->bounds[i].count)
                return false;
        for (size_t i = 0; i < x->data.size(); ++i)
            if (!x->data[i].sameAs(y->data[i]))
                return false;
        return true;
    }
    default: return false;
    }
}

// ---- arrays ----

ArrayRep::ArrayRep(const ArrayRep& other)
    : ref(1)
    , locks(0)
    , fixed(other.fixed)
    , bounds(other.bounds)
    , data(other.data)
{
}

ArrayRep* ArrayRep::create(const std::vector<Bound>& bounds)
{
    // An array without dimensions (Dim a()) has no elements.
    std::int64_t total = bounds.empty() ? 0 : 1;
    for (const auto& b : bounds) {
        if (b.count < 0)
            throwError(err::SubscriptOutOfRange);
        total *= b.count;
        // Checked after each dimension. The product so far is at most 2^28 and a count is below
        // 2^31, so the next multiplication cannot overflow 64 bits.
        if (total > (std::int64_t(1) << 28))
            throwError(err::OutOfMemory);
    }
    auto* a = new ArrayRep;
    a->bounds = bounds;
    a->data.resize(size_t(total));
    return a;
}

// Turns script indexes into a position in data, raising SubscriptOutOfRange for a wrong number of
// indexes, for one outside its bounds and for an array without dimensions.
qsizetype ArrayRep::offset(const Variant* const* indexes, int count) const
{
    if (count != int(bounds.size()) || bounds.empty())
        throwError(err::SubscriptOutOfRange);
    std::int64_t off = 0;
    std::int64_t stride = 1;
    for (int d = 0; d < count; ++d) {
        // Indexes convert like any Long, so 1.5 selects element 2. The subtraction is done in 64
        // bits so that it cannot wrap.
        const std::int64_t i = std::int64_t(indexes[d]->deref().toLong()) - bounds[d].lower;
        if (i < 0 || i >= bounds[d].count)
            throwError(err::SubscriptOutOfRange);
        // The first index varies fastest. With counts 3 and 4, the indexes (1, 2) give 1 * 1 + 2 *
        // 3 = 7.
        off += i * stride;
        stride *= bounds[d].count;
    }
    return qsizetype(off);
}

// ---- objects ----

Object::~Object() = default;

// The base class knows no members, calls or enumeration; a derived class overrides what it
// supports.
int Object::findMember(QStringView) const
{
    return kUnknownMember;
}

const EarlyMember* Object::earlyMember(QStringView) const
{
    return nullptr;
}

void Object::invoke(int, InvokeKind, const Args&, Variant&)
{
    throwError(err::NoSuchMember);
}

std::unique_ptr<Enumerator> Object::enumerate()
{
    throwError(err::NotACollection);
}

// Applies the parentheses in x(1) to a value already read: an array yields the element, an object
// passes the arguments to its default member. Other values, Nothing included, raise
// WrongArgumentCount; without arguments the value is returned as it is.
Variant applyArguments(const Variant& value, const Args& args)
{
    if (args.count() == 0)
        return value;
    const Variant& v = value.deref();
    if (v.isArray()) {
        const Variant* idx[16];
        const int n = std::min(args.count(), 16);
        for (int i = 0; i < n; ++i)
            idx[i] = &args[i];
        return v.arrayValue()->data[size_t(v.arrayValue()->offset(idx, args.count()))];
    }
    if (v.isObject() && v.objectValue()) {
        // Holds the object while its member runs, as that code may release the variable it came
        // from.
        ObjRef<Object> o(v.objectValue());
        Variant result;
        o->invoke(Object::kDefaultMember, InvokeKind::Get, args, result);
        return result;
    }
    throwError(err::WrongArgumentCount);
}

// Reduces v in place to something that is not an object, as a plain assignment needs. Nothing
// raises an error.
void letValue(Variant& v)
{
    for (int depth = 0; v.isObject(); ++depth) {
        if (!v.objectValue())
            throwError(err::ObjectVariableNotSet);
        // Eight steps are allowed, so an object whose default member leads back to itself ends in
        // a type mismatch instead of looping forever.
        if (depth == 8)
            throwError(err::TypeMismatch);
        Variant value = v.valueOf();
        v = std::move(value);
    }
}

// Gives names that differ in case the same key, with the same folding that
// ScriptObject::findMember applies.
QString foldName(QStringView name)
{
    return name.toString().toLower();
}

} // namespace vbs
