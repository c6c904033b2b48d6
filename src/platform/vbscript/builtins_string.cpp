// String functions.
#include "platform/vbscript/builtins.h"
#include "platform/vbscript/convert.h"
#include "platform/vbscript/operators.h"

#include <QByteArray>

namespace vbs {

namespace {

using namespace lib;

// Windows-1252 codes 128-159; the rest of 0-255 equals Unicode.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ansiToUnicode(int code)
{
    // Expects a code from 0 to 255. Only 128 to 159 go through the table: 128 becomes U+20AC,
    // while 65 and 233 are already their Unicode values.
    if (code >= 128 && code < 160)
        return kCp1252High[code - 128];
    return char16_t(code);
}

int unicodeToAnsi(char16_t c)
{
    // Characters outside the two ranges shared with Unicode are searched in the table, and the
    // index gives the code: U+20AC is entry 0, so 128.
    if (c < 128 || (c >= 160 && c < 256))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 128 + i;
    // A character the code page does not have becomes a question mark, so Asc returns 63 for it.
    return '?';
}

// Texts for string functions: Empty is "", numbers their CStr form.
QString text(const Variant& v)
{
    return v.isEmpty() ? QString() : v.toString();
}

// The same without copying a String: long texts are searched where they are.
class Text {
public:
    explicit Text(const Variant& v)
    {
        // For a String the view points into the Variant itself, so the Variant must outlive this
        // object and keep its text unchanged. Other values are converted into m_own, and Empty
        // leaves the view empty.
        if (v.isString()) {
            m_view = v.stringView();
        } else if (!v.isEmpty()) {
            m_own = v.toString();
            m_view = m_own;
        }
    }
    // A copy's view would still point into the text owned by the original, so copying is ruled
    // out.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    QStringView view() const { return m_view; }
    qsizetype size() const { return m_view.size(); }
    bool isEmpty() const { return m_view.isEmpty(); }

private:
    // Filled only when the argument is not a String. It has to live as long as the object because
    // m_view then points into it.
    QString m_own;
    QStringView m_view;
};

Variant fnLen(BuiltinContext&, const Variant* const* a, int)
{
    const Variant& v = *a[0];
    if (v.isNull())
        return Variant::null();
    return Variant::longValue(std::int32_t(Text(v).size()));
}

Variant fnLenB(BuiltinContext&, const Variant* const* a, int)
{
    const Variant& v = *a[0];
    if (v.isNull())
        return Variant::null();
    // Each UTF-16 unit counts as two bytes, so a text of 3 units gives 6.
    return Variant::longValue(std::int32_t(text(v).size() * 2));
}

std::int32_t length(const Variant& v)
{
    // Shared check for counts: Null and negative numbers are errors, each with its own code, and
    // zero is allowed.
    if (v.isNull())
        throwError(err::InvalidUseOfNull);
    const std::int32_t n = v.toLong();
    if (n < 0)
        throwError(err::InvalidProcedureCall);
    return n;
}

Variant fnLeft(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        return Variant::null();
    // The length is looked at only once the text is known not to be Null, so Left(Null, -1) gives
    // Null where Right raises an error.
    const std::int32_t n = length(*a[1]);
    // A String is cut as a view, so only the part that is returned gets copied.
    if (a[0]->isString())
        return Variant(a[0]->stringView().left(n));
    return Variant(text(*a[0]).left(n));
}

Variant fnRight(BuiltinContext&, const Variant* const* a, int)
{
    // The length is checked first, even for a Null text.
    const std::int32_t n = length(*a[1]);
    if (a[0]->isNull())
        return Variant::null();
    // The temporary Text lives until the end of the full statement, so the view is still valid
    // while the result is built from it.
    return Variant(Text(*a[0]).view().right(n));
}

Variant fnMid(BuiltinContext&, const Variant* const* a, int argc)
{
    // Start and length are checked first, even for a Null text, and a Null among
    // them before their values.
    const bool all = missing(a, argc, 2);
    // a[2] is touched only when it was supplied, which is why the flag is tested first.
    if (a[1]->isNull() || (!all && a[2]->isNull()))
        throwError(err::InvalidUseOfNull);
    const std::int32_t start = a[1]->toLong();
    if (start < 1)
        throwError(err::InvalidProcedureCall);
    const std::int32_t n = all ? -1 : length(*a[2]);
    if (a[0]->isNull())
        return Variant::null();
    const Text t(*a[0]);
    const QStringView s = t.view();
    // A start beyond the end is not an error and gives an empty text. Otherwise the 1-based start
    // becomes a 0-based offset: Mid("abcdef", 3, 2) takes two characters from offset 2, "cd".
    if (start > s.size())
        return Variant(QStringView());
    return Variant(all ? s.mid(start - 1) : s.mid(start - 1, n));
}

// The B functions work on the bytes of the text (two per character).
QByteArray bytesOf(const Variant& v)
{
    const QString s = text(v);
    // The byte array copies the data, so it stays valid after the local text is gone.
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

Variant fromBytes(const QByteArray& b)
{
    QByteArray padded = b;
    // An odd number of bytes gets a zero byte, so the last one still forms a character. One byte
    // of "AB", 0x41, becomes "A".
    if (padded.size() % 2)
        padded.append('\0');
    return Variant(QString(reinterpret_cast<const QChar*>(padded.constData()), padded.size() / 2));
}

Variant fnLeftB(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        return Variant::null();
    return fromBytes(bytesOf(*a[0]).left(length(*a[1])));
}

Variant fnRightB(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        return Variant::null();
    return fromBytes(bytesOf(*a[0]).right(length(*a[1])));
}

Variant fnMidB(BuiltinContext&, const Variant* const* a, int argc)
{
    if (a[0]->isNull())
        return Variant::null();
    const std::int32_t start = a[1]->toLong();
    if (start < 1)
        throwError(err::InvalidProcedureCall);
    const QByteArray b = bytesOf(*a[0]);
    // Start and length count bytes, with the first byte at 1. MidB("AB", 3) skips two bytes, which
    // is one character, and gives "B".
    return fromBytes(missing(a, argc, 2) ? b.mid(start - 1) : b.mid(start - 1, length(*a[2])));
}

Qt::CaseSensitivity sensitivity(int mode)
{
    // Zero compares exactly; any other mode ignores case.
    return mode ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

Variant fnInStr(BuiltinContext&, const Variant* const* a, int argc)
{
    std::int32_t start = 1;
    int first = 0;
    int mode = 0;
    // With three or more arguments the first one is the start, and the two texts move up by one
    // place. A compare mode can therefore only be given together with a start.
    if (argc >= 3) {
        if (a[0]->isNull())
            throwError(err::InvalidUseOfNull);
        start = a[0]->toLong();
        if (start < 1)
            throwError(err::InvalidProcedureCall);
        first = 1;
        mode = strictCompareMode(a, argc, 3);
    }
    const Variant& v1 = *a[first];
    const Variant& v2 = *a[first + 1];
    if (v1.isNull() || v2.isNull())
        return Variant::null();
    const Text t1(v1), t2(v2);
    const QStringView s1 = t1.view(), s2 = t2.view();
    // Tested before the empty search text, so looking for an empty text in an empty text gives 0.
    if (s1.isEmpty())
        return Variant::longValue(0);
    // An empty search text is found right at the start position as long as that lies within the
    // text: start 2 in "abc" gives 2, start 4 gives 0.
    if (s2.isEmpty())
        return Variant::longValue(start <= s1.size() ? start : 0);
    if (start > s1.size())
        return Variant::longValue(0);
    // indexOf counts from 0 and returns -1 for no match, so adding 1 gives both the 1-based
    // position and 0 for not found.
    return Variant::longValue(std::int32_t(s1.indexOf(s2, start - 1, sensitivity(mode)) + 1));
}

Variant fnInStrRev(BuiltinContext&, const Variant* const* a, int argc)
{
    // Both texts take no Null, and a Null anywhere is found before a start or
    // compare value out of range.
    for (int i = 0; i < argc; ++i)
        if (a[i]->isNull())
            throwError(err::InvalidUseOfNull);
    // -1 stands for the end of the text and is accepted from the caller as well; it is replaced by
    // the text's length below. Zero and anything under -1 are errors.
    std::int32_t start = missing(a, argc, 2) ? -1 : a[2]->toLong();
    const int mode = strictCompareMode(a, argc, 3);
    if (start == 0 || start < -1)
        throwError(err::InvalidProcedureCall);
    const Text t1(*a[0]), t2(*a[1]);
    const QStringView s1 = t1.view(), s2 = t2.view();
    if (start == -1)
        start = std::int32_t(s1.size());
    if (s1.isEmpty())
        return Variant::longValue(0);
    if (start > s1.size())
        return Variant::longValue(0);
    if (s2.isEmpty())
        return Variant::longValue(start);
    // A match has to end at or before start, so it can begin no later than start minus its length.
    // For "bc" in "abcabc" with start 5 this is offset 3; the match at offset 4 is too late, and
    // the one at offset 1 gives 2.
    const qsizetype from = qsizetype(start) - s2.size();
    // This test is needed because lastIndexOf takes a negative offset as counted from the end, and
    // would then search the wrong part.
    if (from < 0)
        return Variant::longValue(0);
    return Variant::longValue(std::int32_t(s1.lastIndexOf(s2, from, sensitivity(mode)) + 1));
}

Variant fnReplace(BuiltinContext&, const Variant* const* a, int argc)
{
    if (a[0]->isNull() || a[1]->isNull() || a[2]->isNull())
        throwError(err::InvalidUseOfNull);
    const std::int32_t start = missing(a, argc, 3) ? 1 : a[3]->toLong();
    // -1 means no limit on the number of replacements.
    const std::int32_t count = missing(a, argc, 4) ? -1 : a[4]->toLong();
    const int mode = strictCompareMode(a, argc, 5);
    if (start < 1 || count < -1)
        throwError(err::InvalidProcedureCall);
    const Text texpr(*a[0]), tfind(*a[1]), trepl(*a[2]);
    const QStringView expr = texpr.view(), find = tfind.view(), repl = trepl.view();
    if (start > expr.size())
        return Variant(QStringView());
    // The result begins at start and the text before it is left out: replacing "b" by "x" in
    // "abcabc" from 3 gives "caxc".
    const QStringView s = expr.mid(start - 1);
    // An empty search text must not reach the loop: it would match at every position without
    // moving on, and the loop would not end.
    if (find.isEmpty() || count == 0)
        return Variant(s);
    QString out;
    qsizetype pos = 0;
    int done = 0;
    while (count < 0 || done < count) {
        const qsizetype hit = s.indexOf(find, pos, sensitivity(mode));
        if (hit < 0)
            break;
        // Copies the text between matches, then the replacement, and goes on behind the match.
        // Inserted text is therefore not searched again: replacing "aa" by "b" in "aaa" gives
        // "ba".
        out += s.mid(pos, hit - pos);
        out += repl;
        pos = hit + find.size();
        ++done;
    }
    out += s.mid(pos);
    return Variant(out);
}

Variant fnSplit(BuiltinContext&, const Variant* const* a, int argc)
{
    if (a[0]->isNull())
        throwError(err::InvalidUseOfNull);
    const Text ts(*a[0]);
    const QStringView s = ts.view();
    const QString delim = missing(a, argc, 1) ? QStringLiteral(" ") : text(*a[1]);
    const std::int32_t limit = missing(a, argc, 2) ? -1 : a[2]->toLong();
    const int mode = strictCompareMode(a, argc, 3);
    if (limit < -1)
        throwError(err::InvalidProcedureCall);
    std::vector<Variant> parts;
    // An empty text gives an array without elements, not one with an empty element. The arguments
    // have been checked by now, so a bad limit is an error even for an empty text.
    if (s.isEmpty() || limit == 0)
        return Variant::makeArray({});
    // An empty delimiter would match without moving forward in the loop below, so the whole text
    // becomes the only element.
    if (delim.isEmpty()) {
        parts.emplace_back(s);
        return Variant::makeArray(std::move(parts));
    }
    qsizetype pos = 0;
    while (true) {
        // The last element allowed by the limit takes the rest, delimiters included: "a,b,c" with
        // limit 2 gives "a" and "b,c". With -1 this branch is never taken.
        if (limit > 0 && std::int32_t(parts.size()) == limit - 1) {
            parts.emplace_back(s.mid(pos));
            break;
        }
        const qsizetype hit = s.indexOf(delim, pos, sensitivity(mode));
        if (hit < 0) {
            parts.emplace_back(s.mid(pos));
            break;
        }
        // Neighbouring delimiters produce an empty element between them, so "a,,b" gives three
        // elements.
        parts.emplace_back(s.mid(pos, hit - pos));
        pos = hit + delim.size();
    }
    return Variant::makeArray(std::move(parts));
}

const ArrayRep& vector1(const Variant& v)
{
    // Join and Filter take their array through here. The reference points into the Variant, so it
    // may be used only while the Variant keeps that array.
    if (!v.isArray())
        throwError(err::TypeMismatch);
    const ArrayRep* a = v.arrayValue();
    if (a->dims() > 1)
        throwError(err::SubscriptOutOfRange);
    return *a;
}

Variant fnJoin(BuiltinContext&, const Variant* const* a, int argc)
{
    const ArrayRep& arr = vector1(*a[0]);
    const QString delim = missing(a, argc, 1) ? QStringLiteral(" ") : text(*a[1]);
    QString out;
    for (size_t i = 0; i < arr.data.size(); ++i) {
        if (i)
            out += delim;
        // A Null element adds no text, but its delimiter stays: "a", Null, "b" joined with a comma
        // gives "a,,b".
        const Variant& e = arr.data[i];
        if (!e.isNull())
            out += text(e);
    }
    return Variant(out);
}

Variant fnFilter(BuiltinContext&, const Variant* const* a, int argc)
{
    const ArrayRep& arr = vector1(*a[0]);
    const QString value = text(*a[1]);
    const bool include = missing(a, argc, 2) ? true : a[2]->toBool();
    const int mode = compareMode(a, argc, 3);
    std::vector<Variant> out;
    for (const Variant& e : arr.data) {
        const QString s = text(e);
        // With include False the test is turned round and the elements without the value are kept.
        // Kept elements are returned as Strings whatever their subtype was.
        if (s.contains(value, sensitivity(mode)) == include)
            out.emplace_back(s);
    }
    return Variant::makeArray(std::move(out));
}

// UCase and LCase map each character on its own, written straight into the result.
Variant mapCase(const Variant& v, bool upper)
{
    if (v.isNull())
        return Variant::null();
    const Text t(v);
    char16_t* out = nullptr;
    // The result is created at its final size and filled through the pointer. This works because
    // QChar maps one unit to exactly one unit, so the length cannot change.
    Variant r = makeString(t.size(), &out);
    const QStringView s = t.view();
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = (upper ? s[i].toUpper() : s[i].toLower()).unicode();
    return r;
}

Variant fnUCase(BuiltinContext&, const Variant* const* a, int)
{
    return mapCase(*a[0], true);
}

Variant fnLCase(BuiltinContext&, const Variant* const* a, int)
{
    return mapCase(*a[0], false);
}

Variant trimmed(const Variant& v, bool left, bool right)
{
    if (v.isNull())
        return Variant::null();
    const Text t(v);
    const QStringView s = t.view();
    // b and e enclose the part to keep. Only the space character is removed; tabs and line breaks
    // stay. The right loop stops at b, so a text of nothing but spaces ends up empty.
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == u' ')
            ++b;
    if (right)
        while (e > b && s[e - 1] == u' ')
            --e;
    return Variant(s.mid(b, e - b));
}

Variant fnTrim(BuiltinContext&, const Variant* const* a, int)
{
    return trimmed(*a[0], true, true);
}

Variant fnLTrim(BuiltinContext&, const Variant* const* a, int)
{
    return trimmed(*a[0], true, false);
}

Variant fnRTrim(BuiltinContext&, const Variant* const* a, int)
{
    return trimmed(*a[0], false, true);
}

Variant fnSpace(BuiltinContext&, const Variant* const* a, int)
{
    const std::int32_t n = length(*a[0]);
    return Variant(QString(n, QLatin1Char(' ')));
}

Variant fnString(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull() || a[1]->isNull())
        return Variant::null();
    const std::int32_t n = length(*a[0]);
    QChar c;
    if (a[1]->isString()) {
        // There must be a first character to repeat, even when the count is 0. Any characters
        // after the first are ignored.
        if (a[1]->stringView().isEmpty())
            throwError(err::InvalidProcedureCall);
        c = a[1]->stringView()[0];
    } else {
        const std::int32_t code = a[1]->toLong();
        // Brings any code into 0 to 255, negative ones included: 321 becomes 65 and -1 becomes
        // 255. Chr raises an error for such codes instead.
        c = QChar(ansiToUnicode(((code % 256) + 256) % 256));
    }
    return Variant(QString(n, c));
}

Variant fnStrComp(BuiltinContext&, const Variant* const* a, int argc)
{
    if (a[0]->isNull() || a[1]->isNull())
        return Variant::null();
    // The compare mode is read only when neither text is Null, so a Null text gives Null whatever
    // the mode is.
    const int mode = compareMode(a, argc, 2);
    const Text t1(*a[0]), t2(*a[1]);
    return Variant::integer(std::int16_t(ops::compareStrings(t1.view(), t2.view(), mode != 0)));
}

Variant fnStrReverse(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        throwError(err::InvalidUseOfNull);
    QString s = text(*a[0]);
    // Asking a non-const QString for begin() detaches it from shared data, so the caller's text is
    // not reversed along with it.
    std::reverse(s.begin(), s.end());
    return Variant(s);
}

QString firstChar(const Variant& v)
{
    if (v.isNull())
        throwError(err::InvalidUseOfNull);
    const QString s = text(v);
    if (s.isEmpty())
        throwError(err::InvalidProcedureCall);
    // Returns the whole text; the callers take character 0, which exists because the empty text
    // was refused above.
    return s;
}

Variant fnAsc(BuiltinContext&, const Variant* const* a, int)
{
    // Goes through the code page, so U+20AC gives 128 here, while AscW gives its Unicode value
    // 8364.
    return Variant::integer(std::int16_t(unicodeToAnsi(firstChar(*a[0])[0].unicode())));
}

Variant fnAscW(BuiltinContext&, const Variant* const* a, int)
{
    // The Integer is signed, so characters from U+8000 up come out negative: U+FFFF gives -1. ChrW
    // accepts these negative codes, so the value can be turned back into the character.
    return Variant::integer(std::int16_t(firstChar(*a[0])[0].unicode()));
}

Variant fnAscB(BuiltinContext&, const Variant* const* a, int)
{
    // Only the low byte of the first character counts, which is the first byte in the order used
    // by the B functions on a little-endian machine.
    return Variant::integer(std::int16_t(firstChar(*a[0])[0].unicode() & 0xFF));
}

Variant fnChr(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        throwError(err::InvalidUseOfNull);
    const std::int32_t code = a[0]->toLong();
    if (code < 0 || code > 255)
        throwError(err::InvalidProcedureCall);
    return Variant(QString(QChar(ansiToUnicode(code))));
}

Variant fnChrW(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        throwError(err::InvalidUseOfNull);
    const std::int32_t code = a[0]->toLong();
    // The range covers both ways to write a 16-bit code, signed and unsigned. The mask below makes
    // them equal: -1 and 65535 both give U+FFFF.
    if (code < -32768 || code > 65535)
        throwError(err::InvalidProcedureCall);
    return Variant(QString(QChar(char16_t(code & 0xFFFF))));
}

Variant fnChrB(BuiltinContext&, const Variant* const* a, int)
{
    const std::int32_t code = a[0]->toLong();
    if (code < 0 || code > 255)
        throwError(err::InvalidProcedureCall);
    // No code page is applied here: 128 stays U+0080, where Chr gives U+20AC.
    return Variant(QString(QChar(char16_t(code))));
}

// Hex and Oct show Integers in 16 bits and everything else in 32.
Variant radixText(const Variant& v, int radix)
{
    if (v.isNull())
        return Variant::null();
    std::uint32_t bits = 0;
    switch (v.tag()) {
    case Variant::TEmpty: bits = 0; break;
    case Variant::TByte: bits = v.byteValue(); break;
    // The cast to 16 bits stops the sign from spreading: the Integer -1 shows as FFFF, while a
    // Long -1 shows as FFFFFFFF. True is treated like the Integer -1.
    case Variant::TInt: bits = std::uint16_t(v.integerValue()); break;
    case Variant::TBool: bits = v.boolValue() ? 0xFFFF : 0; break;
    default: bits = std::uint32_t(v.toLong()); break;
    }
    return Variant(QString::number(bits, radix).toUpper());
}

Variant fnHex(BuiltinContext&, const Variant* const* a, int)
{
    return radixText(*a[0], 16);
}

Variant fnOct(BuiltinContext&, const Variant* const* a, int)
{
    return radixText(*a[0], 8);
}

Variant fnEscape(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        return Variant::null();
    const QString s = text(*a[0]);
    static const QString keep = QStringLiteral("@*_+-./");
    QString out;
    for (QChar c : s) {
        // Letters, digits and the characters in keep pass through. Others below 256 become % and
        // two digits, the rest %u and four, padded with zeros because unescape reads a fixed
        // number of digits: a space gives %20 and U+20AC gives %u20AC.
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || keep.contains(c))
            out += c;
        else if (u < 256)
            out += QLatin1Char('%') + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += QStringLiteral("%u") + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return Variant(out);
}

Variant fnUnescape(BuiltinContext&, const Variant* const* a, int)
{
    if (a[0]->isNull())
        return Variant::null();
    const QString s = text(*a[0]);
    QString out;
    auto hex = [&](qsizetype at, int n, int& value) {
        // Fails when the text ends before n digits are there, so a cut-off sequence at the end is
        // treated as ordinary text.
        if (at + n > s.size())
            return false;
        bool ok = false;
        value = s.mid(at, n).toInt(&ok, 16);
        return ok;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        int v = 0;
        if (s[i] == u'%' && i + 1 < s.size() && s[i + 1] == u'u' && hex(i + 2, 4, v)) {
            out += QChar(char16_t(v));
            // Five more characters here and one from the loop step over the six of %uXXXX. The
            // shorter form below skips two plus one in the same way.
            i += 5;
        } else if (s[i] == u'%' && hex(i + 1, 2, v)) {
            out += QChar(char16_t(v));
            i += 2;
        } else {
            // A percent sign that starts no valid sequence is copied as it is, so "100%" comes
            // back unchanged.
            out += s[i];
        }
    }
    return Variant(out);
}

} // namespace

void addStringBuiltins(std::vector<BuiltinInfo>& t)
{
    // Entries whose two counts differ have optional arguments; their functions must ask missing or
    // argc before reading those places.
    const BuiltinInfo list[] = {
        {"Len", fnLen, 1, 1},           {"LenB", fnLenB, 1, 1},         {"Left", fnLeft, 2, 2},
        {"Right", fnRight, 2, 2},       {"Mid", fnMid, 2, 3},           {"LeftB", fnLeftB, 2, 2},
        {"RightB", fnRightB, 2, 2},     {"MidB", fnMidB, 2, 3},         {"InStr", fnInStr, 2, 4},
        {"InStrRev", fnInStrRev, 2, 4}, {"Replace", fnReplace, 3, 6},   {"Split", fnSplit, 1, 4},
        {"Join", fnJoin, 1, 2},         {"Filter", fnFilter, 2, 4},     {"UCase", fnUCase, 1, 1},
        {"LCase", fnLCase, 1, 1},       {"Trim", fnTrim, 1, 1},         {"LTrim", fnLTrim, 1, 1},
        {"RTrim", fnRTrim, 1, 1},       {"Space", fnSpace, 1, 1},       {"String", fnString, 2, 2},
        {"StrComp", fnStrComp, 2, 3},   {"StrReverse", fnStrReverse, 1, 1}, {"Asc", fnAsc, 1, 1},
        {"AscW", fnAscW, 1, 1},         {"AscB", fnAscB, 1, 1},         {"Chr", fnChr, 1, 1},
        {"ChrW", fnChrW, 1, 1},         {"ChrB", fnChrB, 1, 1},         {"Hex", fnHex, 1, 1},
        {"Oct", fnOct, 1, 1},           {"Escape", fnEscape, 1, 1},     {"Unescape", fnUnescape, 1, 1},
    };
    t.insert(t.end(), std::begin(list), std::end(list));
}

} // namespace vbs
