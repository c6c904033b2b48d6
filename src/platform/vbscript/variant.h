#pragma once
// The VBScript value: Empty, Null, Boolean, Byte, Integer, Long, Single, Double,
// Currency, Date, String, Object (Nothing is an Object without target), Error and
// arrays of Variants. A Variant is 16 bytes; strings, arrays and objects are
// reference counted without atomics, so values belong to the engine's thread.
// Dates are Doubles of days since 1899-12-30, the time as the fraction.
#include "platform/vbscript/vbserrors.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vbs {

class Object;
class ArrayRep;
class Enumerator;
struct StrRep;

// The codes that VarType() returns.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    Byte = 17,
    Array = 8192,
};

// The error value that stands for a left-out optional argument.
constexpr std::int32_t kParamNotFound = static_cast<std::int32_t>(0x80020004u);

class Variant {
public:
    // Tags from TString on own a reference; TRef points at another Variant (a ByRef
    // argument) and TIter holds the state of a For Each loop; neither is ever seen
    // by scripts.
    enum Tag : std::uint8_t {
        TEmpty = 0,
        TNull,
        TBool,
        TByte,
        TInt,
        TLong,
        TSingle,
        TDouble,
        TCurrency,
        TDate,
        TError,
        TRef,
        TString,
        TObject,
        TArray,
        TIter,
    };

    Variant() noexcept { m_u.raw = 0; }
    ~Variant() { if (m_tag >= TString) releasePayload(); }
    Variant(const Variant& other) : m_tag(other.m_tag) { m_u.raw = other.m_u.raw; if (m_tag >= TString) copyPayload(); }
    Variant(Variant&& other) noexcept : m_tag(other.m_tag) { m_u.raw = other.m_u.raw; other.m_tag = TEmpty; }
    [[gnu::always_inline]] Variant& operator=(const Variant& other)
    {
        if (other.m_tag < TString) {
            const Tag tag = other.m_tag;
            const std::int64_t raw = other.m_u.raw;
            if (m_tag >= TString) {
                Variant old(std::move(*this)); // released after the new value is in place
                m_tag = tag;
                m_u.raw = raw;
                return *this;
            }
            m_tag = tag;
            m_u.raw = raw;
            return *this;
        }
        if (this == &other)
            return *this;
        Variant copy(other);
        Variant old(std::move(*this));
        m_tag = copy.m_tag;
        m_u.raw = copy.m_u.raw;
        copy.m_tag = TEmpty;
        return *this;
    }
    [[gnu::always_inline]] Variant& operator=(Variant&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (m_tag < TString) {
            m_tag = other.m_tag;
            m_u.raw = other.m_u.raw;
            other.m_tag = TEmpty;
            return *this;
        }
        Variant old(std::move(*this)); // released after the new value is in place
        m_tag = other.m_tag;
        m_u.raw = other.m_u.raw;
        other.m_tag = TEmpty;
        return *this;
    }

    Variant(bool v) noexcept : m_tag(TBool) { m_u.raw = 0; m_u.b = v; }
    Variant(int v) noexcept : m_tag(TLong) { m_u.raw = 0; m_u.l = v; } // a Long
    Variant(double v) noexcept : m_tag(TDouble) { m_u.d = v; }
    Variant(float v) noexcept : m_tag(TSingle) { m_u.raw = 0; m_u.f = v; }
    Variant(const QString& s);
    Variant(QStringView s);
    Variant(const char* utf8);
    Variant(Object* o) noexcept; // nullptr is Nothing

    static Variant null() { Variant v; v.m_tag = TNull; return v; }
    static Variant nothing() { return Variant(static_cast<Object*>(nullptr)); }
    static Variant missing() { return error(kParamNotFound); }
    static Variant byte(std::uint8_t v) { Variant r; r.m_tag = TByte; r.m_u.by = v; return r; }
    // An Integer keeps its value sign-extended in the Long field as well, so that
    // whole-number arithmetic reads both subtypes alike (wholeValue()).
    static Variant integer(std::int16_t v) { Variant r; r.m_tag = TInt; r.m_u.l = v; return r; }
    static Variant longValue(std::int32_t v) { return Variant(int(v)); }
    static Variant single(float v) { return Variant(v); }
    static Variant currency(std::int64_t scaledBy10000) { Variant r; r.m_tag = TCurrency; r.m_u.cy = scaledBy10000; return r; }
    static Variant date(double serial) { Variant r; r.m_tag = TDate; r.m_u.d = serial; return r; }
    static Variant error(std::int32_t scode) { Variant r; r.m_tag = TError; r.m_u.l = scode; return r; }
    static Variant fromArray(ArrayRep* a); // takes a new reference
    // A one-dimensional array with bounds 0 to size-1.
    static Variant makeArray(std::vector<Variant> items);
    static Variant reference(Variant* target) { Variant r; r.m_tag = TRef; r.m_u.ref = target; return r; }
    // Makes this value, known to be Empty, a reference to target (a ByRef argument).
    void initReference(Variant* target) { m_tag = TRef; m_u.ref = target; }
    static Variant iterator(Enumerator* e); // takes ownership

    Tag tag() const { return m_tag; }
    VarType varType() const;
    bool isEmpty() const { return m_tag == TEmpty; }
    bool isNull() const { return m_tag == TNull; }
    bool isMissing() const { return m_tag == TError && m_u.l == kParamNotFound; }
    bool isString() const { return m_tag == TString; }
    bool isObject() const { return m_tag == TObject; }
    bool isNothing() const { return m_tag == TObject && m_u.o == nullptr; }
    bool isArray() const { return m_tag == TArray; }
    bool isRef() const { return m_tag == TRef; }
    // Boolean, Byte, Integer, Long, Single, Double, Currency or Date.
    bool isNumeric() const { return m_tag >= TBool && m_tag <= TDate; }

    const Variant& deref() const { return m_tag == TRef ? *m_u.ref : *this; }
    Variant& deref() { return m_tag == TRef ? *m_u.ref : *this; }

    // Direct access; valid only for the matching tag.
    bool boolValue() const { return m_u.b; }
    std::uint8_t byteValue() const { return m_u.by; }
    std::int16_t integerValue() const { return m_u.i; }
    std::int32_t longValue() const { return m_u.l; }
    // The value of an Integer or a Long.
    std::int32_t wholeValue() const { return m_u.l; }
    float singleValue() const { return m_u.f; }
    double doubleValue() const { return m_u.d; }
    std::int64_t currencyValue() const { return m_u.cy; }
    double dateValue() const { return m_u.d; }
    std::int32_t errorValue() const { return m_u.l; }
    Object* objectValue() const { return m_u.o; }
    ArrayRep* arrayValue() const { return m_u.a; }
    Enumerator* iteratorValue() const { return m_u.it; }
    Variant* refTarget() const { return m_u.ref; }
    QStringView stringView() const; // the empty view unless a String
    // A hash of a String's text, kept with the text (Dictionary keys).
    std::uint32_t stringHash() const;

    // VBScript's conversions (CBool, CByte, CInt, CLng, CSng, CDbl, CCur, CDate, CStr);
    // they raise Type mismatch, Overflow or Invalid use of Null as VBScript does.
    bool toBool() const;
    std::uint8_t toByte() const;
    std::int16_t toInteger() const;
    std::int32_t toLong() const;
    float toSingle() const;
    double toDouble() const;
    std::int64_t toCurrency() const;
    double toDate() const;
    QString toString() const;
    // The object of an Object value (Nothing gives nullptr); error 424 otherwise.
    Object* toObject() const;

    // For objects: the value of their default member; other values unchanged.
    Variant valueOf() const;

    void clear()
    {
        if (m_tag >= TString)
            releasePayload(); // empties first: a Class_Terminate may store here again
        else
            m_tag = TEmpty;
    }
    // Appends to a String in place when this value holds the only reference.
    void appendString(QStringView s);

    // Exact equality of type and value (strings compared exactly, objects by identity).
    bool sameAs(const Variant& other) const;

    // Internal: raw construction for the interpreter's fast paths.
    void setLong(std::int32_t v) { if (m_tag >= TString) clear(); m_tag = TLong; m_u.l = v; }
    void setInteger(std::int16_t v) { if (m_tag >= TString) clear(); m_tag = TInt; m_u.raw = 0; m_u.l = v; }
    void setDouble(double v) { if (m_tag >= TString) clear(); m_tag = TDouble; m_u.d = v; }
    void setBool(bool v) { if (m_tag >= TString) clear(); m_tag = TBool; m_u.raw = 0; m_u.b = v; }
    StrRep* stringRep() const { return m_u.s; }
    static Variant adoptString(StrRep* rep); // takes ownership of a new rep

private:
    void addRefPayload() const;
    // A copy shares the payload, except that a locked array (elements passed ByRef)
    // is copied so the references keep pointing at the original only.
    void copyPayload();
    void releasePayload();

    Tag m_tag = TEmpty;
    union {
        bool b;
        std::uint8_t by;
        std::int16_t i;
        std::int32_t l;
        float f;
        double d;
        std::int64_t cy;
        Variant* ref;
        StrRep* s;
        Object* o;
        ArrayRep* a;
        Enumerator* it;
        std::int64_t raw;
    } m_u;
};

static_assert(sizeof(Variant) == 16);

// The text of a String value: one block, counted references.
struct StrRep {
    std::uint32_t ref;
    std::int32_t size;
    std::int32_t capacity;
    std::uint32_t hash; // of the text once asked for (never 0 then); 0 = not yet
    char16_t* chars() { return reinterpret_cast<char16_t*>(this + 1); }
    const char16_t* chars() const { return reinterpret_cast<const char16_t*>(this + 1); }
    static StrRep* allocate(qsizetype capacity); // size 0, ref 1
    static StrRep* make(QStringView s);
    static void free(StrRep* rep);
};

// A new String of `size` characters to be written through `out`.
Variant makeString(qsizetype size, char16_t** out);

// Arrays: bounds per dimension, elements stored with the first index varying fastest.
class ArrayRep {
public:
    struct Bound {
        std::int32_t lower;
        std::int32_t count;
    };

    ArrayRep() = default;
    ArrayRep(const ArrayRep& other); // copy of the bounds and elements, unlocked

    std::uint32_t ref = 1;
    std::uint32_t locks = 0; // elements passed ByRef or enumerated; no resize meanwhile
    bool fixed = false;      // declared with its size (Dim a(5)); cannot be ReDimmed
    std::vector<Bound> bounds;
    std::vector<Variant> data;

    int dims() const { return int(bounds.size()); }
    std::int32_t lbound(int dim) const { return bounds[dim].lower; }
    std::int32_t ubound(int dim) const { return bounds[dim].lower + bounds[dim].count - 1; }
    // Index of an element; raises Subscript out of range.
    qsizetype offset(const Variant* const* indexes, int count) const;
    qsizetype offset1(std::int32_t index) const
    {
        const std::int64_t i = std::int64_t(index) - bounds[0].lower;
        if (bounds.size() != 1 || i < 0 || i >= bounds[0].count)
            throwError(err::SubscriptOutOfRange);
        return qsizetype(i);
    }
    static ArrayRep* create(const std::vector<Bound>& bounds);
    void addRef() { ++ref; }
    void release() { if (--ref == 0) delete this; }
};

// For Each state: yields one element after the other.
class Enumerator {
public:
    virtual ~Enumerator() = default;
    virtual bool next(Variant& out) = 0;
    std::uint32_t ref = 1;
};

// Yields the items of a list taken when the loop starts (a collection's snapshot).
class ListEnumerator : public Enumerator {
public:
    explicit ListEnumerator(std::vector<Variant> items) : m_items(std::move(items)) {}
    bool next(Variant& out) override
    {
        if (m_pos >= m_items.size())
            return false;
        out = m_items[m_pos++];
        return true;
    }

private:
    std::vector<Variant> m_items;
    size_t m_pos = 0;
};

// Rounds half to even, as the conversions to whole numbers do.
double roundHalfEven(double v);

} // namespace vbs
