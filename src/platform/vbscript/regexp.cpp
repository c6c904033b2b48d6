/*
 * Provides a script's regular expression object on top of QRegularExpression. The script's pattern
 * is rewritten as PCRE2 text, compiled on first use after a change and run over the subject; the
 * hits are plain records that are either wrapped in script objects or spliced into a replacement
 * string. Script calls arrive in two steps: findMember turns a name into a number, and invoke acts
 * on that number. Pattern errors surface when the expression is used, not when the pattern is
 * assigned.
 */
#include "platform/vbscript/regexp.h"

#include <QRegularExpression>

#include <vector>

namespace vbs {

namespace {

// Holds PCRE2 escape text, not the characters themselves, and no brackets. It only works when
// placed inside a character class, as the translations of dot, ^ and $ do.
const char* const kLineTerminators = "\\n\\r\\x{2028}\\x{2029}";

// True for escapes that stand for a set of characters and so cannot be an end of a range.
bool isClassEscape(QChar c)
{
    return c == u'd' || c == u'D' || c == u'w' || c == u'W' || c == u's' || c == u'S';
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One escape sequence starting after the backslash at p[i]; returns the PCRE2 text
// and advances i past it.
QString translateEscape(const QString& p, qsizetype& i, bool inClass)
{
    // Needs i < p.size(); both callers check this first. From here i is already past the escape
    // letter, so a branch that falls back to a literal consumes nothing more.
    const QChar c = p[i];
    ++i;
    switch (c.unicode()) {
    case u'd': case u'D': case u'w': case u'W': case u's': case u'S':
    case u'n': case u'r': case u't': case u'f':
        return QStringLiteral("\\") + c;
    case u'b':
        // Inside a class \b is a backspace (code 8); outside it is the word boundary.
        return inClass ? QStringLiteral("\\x08") : QStringLiteral("\\b");
    case u'B':
        return inClass ? QStringLiteral("B") : QStringLiteral("\\B");
    // PCRE2 reads \v as any vertical white space, so the single character is spelled out.
    case u'v': return QStringLiteral("\\x0b");
    case u'c':
        // The control code is the upper-case letter modulo 32: \cj gives J, 74 % 32 = 10, written
        // \x0a.
        if (i < p.size() && p[i].isLetter() && p[i].unicode() < 128) {
            const QChar l = p[i++];
            return QStringLiteral("\\x%1").arg(l.toUpper().unicode() % 32, 2, 16, QLatin1Char('0'));
        }
        // Without an ASCII letter after it, \c matches a backslash followed by c.
        return QStringLiteral("\\\\c");
    case u'x':
        // Exactly two hex digits are required. PCRE2 would accept fewer, so an incomplete \x
        // becomes the letter x and what follows is copied as ordinary text.
        if (i + 1 < p.size() && isHex(p[i]) && isHex(p[i + 1])) {
            const QString h = p.mid(i, 2);
            i += 2;
            return QStringLiteral("\\x{") + h + QLatin1Char('}');
        }
        return QStringLiteral("x");
    case u'u':
        if (i + 3 < p.size() && isHex(p[i]) && isHex(p[i + 1]) && isHex(p[i + 2]) && isHex(p[i + 3])) {
            const QString h = p.mid(i, 4);
            i += 4;
            return QStringLiteral("\\x{") + h + QLatin1Char('}');
        }
        return QStringLiteral("u");
    default: break;
    }
    if (c >= u'0' && c <= u'9') {
        if (inClass) {
            // Octal escapes inside a class.
            qsizetype j = i - 1;
            // Reading restarts at the first digit and takes at most three: [\101] gives 1*64 + 0*8
            // + 1 = 65, written \x{41}. \8 and \9 have no octal digit and stand for themselves.
            int v = 0;
            int digits = 0;
            while (j < p.size() && digits < 3 && p[j] >= u'0' && p[j] <= u'7') {
                v = v * 8 + (p[j].unicode() - u'0');
                ++j;
                ++digits;
            }
            if (digits == 0)
                return QString(c);
            i = j;
            return QStringLiteral("\\x{%1}").arg(v, 0, 16);
        }
        // Only the first digit is emitted here. The main loop copies the rest, so \12 reaches
        // PCRE2 unchanged.
        return QStringLiteral("\\") + c; // back reference or \0
    }
    // Keeping the backslash would give letters such as \A, \z or \Q their PCRE2 meaning.
    if (c.isLetterOrNumber())
        return QString(c); // an unknown letter escape stands for the letter
    return QStringLiteral("\\") + c;
}

} // namespace

// Makes one pass from left to right, each branch moving i past what it consumed. Groups,
// quantifiers and alternation are copied as they are, and malformed patterns are left for PCRE2 to
// reject. The multiline setting is written into the text instead of being passed as an option, so
// changing it requires a new translation.
QString translatePattern(const QString& p, bool multiline)
{
    QString out;
    out.reserve(p.size() + 16);
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        if (c == u'\\') {
            ++i;
            if (i >= p.size()) {
                // A lone backslash at the end of the pattern matches a backslash.
                out += QStringLiteral("\\\\");
                break;
            }
            out += translateEscape(p, i, false);
            continue;
        }
        if (c == u'[') {
            ++i;
            bool negated = false;
            if (i < p.size() && p[i] == u'^') {
                negated = true;
                ++i;
            }
            // PCRE2 would take a ] in first place as a member of the class, so the empty classes
            // are replaced before it sees them.
            if (i < p.size() && p[i] == u']') {
                // [] matches nothing, [^] any character.
                ++i;
                out += negated ? QStringLiteral("[\\s\\S]") : QStringLiteral("(?!)");
                continue;
            }
            out += QLatin1Char('[');
            if (negated)
                out += QLatin1Char('^');
            bool prevWasClassEscape = false;
            bool closed = false;
            while (i < p.size()) {
                const QChar d = p[i];
                if (d == u']') {
                    out += QLatin1Char(']');
                    ++i;
                    closed = true;
                    break;
                }
                if (d == u'\\' && i + 1 < p.size()) {
                    ++i;
                    // Must be read before translateEscape moves i past the letter.
                    const bool classEscape = isClassEscape(p[i]);
                    out += translateEscape(p, i, true);
                    prevWasClassEscape = classEscape;
                    continue;
                }
                if (d == u'-') {
                    // A hyphen beside a set escape cannot form a range, and PCRE2 may reject it,
                    // so it is escaped: [\w-.] becomes [\w\-.] and [a-\d] becomes [a\-\d]. Other
                    // hyphens keep their range meaning.
                    const bool nextIsClassEscape = i + 2 < p.size() && p[i + 1] == u'\\' && isClassEscape(p[i + 2]);
                    if (prevWasClassEscape || nextIsClassEscape)
                        out += QStringLiteral("\\-");
                    else
                        out += QLatin1Char('-');
                    prevWasClassEscape = false;
                    ++i;
                    continue;
                }
                // An unescaped [ could open a POSIX class such as [:alpha:] in PCRE2; here it is
                // an ordinary member.
                if (d == u'[') {
                    out += QStringLiteral("\\[");
                    ++i;
                    prevWasClassEscape = false;
                    continue;
                }
                out += d;
                prevWasClassEscape = false;
                ++i;
            }
            if (!closed)
                break; // PCRE2 reports the missing ]
            continue;
        }
        if (c == u'.') {
            // Spelled out as a class so that the four line terminators are excluded whatever
            // newline convention PCRE2 was built with.
            out += QStringLiteral("[^") + QLatin1String(kLineTerminators) + QLatin1Char(']');
            ++i;
            continue;
        }
        if (c == u'$') {
            // PCRE2's own $ also matches before a final newline; \z matches at the very end only.
            // In multiline mode the lookahead accepts a position before any of the four
            // terminators, without consuming it.
            out += multiline ? QStringLiteral("(?=[") + QLatin1String(kLineTerminators) + QStringLiteral("]|\\z)")
                             : QStringLiteral("\\z");
            ++i;
            continue;
        }
        if (c == u'^') {
            // The lookbehind makes a line start after each terminator, including one that ends the
            // subject, where PCRE2's own multiline ^ does not match.
            out += multiline ? QStringLiteral("(?:\\A|(?<=[") + QLatin1String(kLineTerminators) + QStringLiteral("]))")
                             : QStringLiteral("\\A");
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

namespace {

// Chooses the script error number by searching the message text without regard to case. Wording
// that fits none of the tests ends up as the general syntax error.
std::int32_t regexErrorNumber(const QString& message)
{
    const QString m = message.toLower();
    if (m.contains(QLatin1String("missing terminating ]")))
        return err::RegexBracket;
    if (m.contains(QLatin1String("missing closing parenthesis")) || m.contains(QLatin1String("missing )")))
        return err::RegexParen;
    if (m.contains(QLatin1String("quantifier does not follow")) || m.contains(QLatin1String("nothing to repeat")))
        return err::RegexQuantifier;
    if (m.contains(QLatin1String("range out of order")))
        return err::RegexRange;
    return err::RegexSyntax;
}

struct MatchData {
    // Value and index are independent of the subject once stored. The index counts UTF-16 units
    // from 0, and groups[0] holds the group written $1.
    QString value;
    qsizetype index = 0;
    std::vector<Variant> groups; // Empty where a group took no part
};

// Returns the 1-based position of the name, ignoring case. The order of each name list therefore
// fixes the member numbers used in the matching invoke.
int findIn(QStringView name, std::initializer_list<const char*> names)
{
    int i = 1;
    for (const char* n : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return i;
        ++i;
    }
    return Object::kUnknownMember;
}

// Reads items by index: Item(i) (the default), Count, For Each.
class ItemList : public Object {
public:
    int findMember(QStringView name) const override { return findIn(name, {"item", "count"}); }
    void invoke(int member, InvokeKind kind, const Args& args, Variant& result) override
    {
        if (kind == InvokeKind::Let || kind == InvokeKind::Set)
            throwError(err::NoSuchMember);
        // Makes matches(0) the same as matches.Item(0).
        if (member == kDefaultMember)
            member = 1;
        if (member == 1) {
            if (args.count() != 1)
                throwError(err::WrongArgumentCount);
            const std::int32_t i = args[0].toLong();
            // Indexes run from 0 to Count - 1; a negative one is caught before the cast to an
            // unsigned type.
            if (i < 0 || size_t(i) >= items.size())
                throwError(err::InvalidProcedureCall);
            result = items[size_t(i)];
            return;
        }
        if (member == 2) {
            if (args.count() != 0)
                throwError(err::WrongArgumentCount);
            result = Variant::longValue(std::int32_t(items.size()));
            return;
        }
        throwError(err::NoSuchMember);
    }
    std::unique_ptr<Enumerator> enumerate() override { return std::make_unique<ListEnumerator>(items); }
    std::vector<Variant> items;
};

class SubMatches : public ItemList {
public:
    SubMatches()
    {
        // Only the address matters: it is shared by the instances of this class and differs from
        // the keys of the other classes.
        static const int key = 0;
        m_dispatchKey = &key;
    }
    QString typeName() const override { return QStringLiteral("ISubMatches"); }
};

class MatchCollection : public ItemList {
public:
    MatchCollection()
    {
        static const int key = 0;
        m_dispatchKey = &key;
    }
    QString typeName() const override { return QStringLiteral("IMatchCollection2"); }
};

// A snapshot of one hit. It keeps no link to the expression that made it, so later changes to the
// pattern or flags do not affect it.
class Match : public Object {
public:
    explicit Match(MatchData d) : m_data(std::move(d))
    {
        static const int key = 0;
        m_dispatchKey = &key;
    }
    QString typeName() const override { return QStringLiteral("IMatch2"); }
    int findMember(QStringView name) const override
    {
        return findIn(name, {"value", "firstindex", "length", "submatches"});
    }
    void invoke(int member, InvokeKind kind, const Args& args, Variant& result) override
    {
        if (kind == InvokeKind::Let || kind == InvokeKind::Set)
            throwError(err::NoSuchMember);
        Variant value;
        switch (member == kDefaultMember ? 1 : member) {
        case 1: value = Variant(m_data.value); break;
        case 2: value = Variant::longValue(std::int32_t(m_data.index)); break;
        case 3: value = Variant::longValue(std::int32_t(m_data.value.size())); break;
        case 4: {
            // Each read builds a new collection from the stored groups, so two reads give two
            // distinct objects.
            auto sm = makeObject<SubMatches>();
            sm->items = m_data.groups;
            value = Variant(static_cast<Object*>(sm.get()));
            break;
        }
        default: throwError(err::NoSuchMember);
        }
        // Arguments are handed on together with the value: in m.SubMatches(0) the 0 is meant for
        // the collection, not for the property.
        result = applyArguments(value, args);
    }

private:
    MatchData m_data;
};

// The order must match the name list in findMember, because findIn numbers the names from 1.
enum RegExpMember { RPattern = 1, RIgnoreCase, RGlobal, RMultiline, RTest, RExecute, RReplace };

// Holds the settings and a cached compiled expression. Setters that influence compilation only
// mark the cache as stale; Test, Execute and Replace refresh it through compiled().
class RegExp : public Object {
public:
    RegExp()
    {
        static const int key = 0;
        m_dispatchKey = &key;
    }
    QString typeName() const override { return QStringLiteral("IRegExp2"); }
    int findMember(QStringView name) const override
    {
        return findIn(name, {"pattern", "ignorecase", "global", "multiline", "test", "execute", "replace"});
    }

    void invoke(int member, InvokeKind kind, const Args& args, Variant& result) override
    {
        if (member == kDefaultMember)
            member = RPattern;
        const bool put = kind == InvokeKind::Let;
        if (kind == InvokeKind::Set)
            throwError(err::NoSuchMember);
        // Shared by the two flags that affect the compiled expression, hence the stale mark on
        // every assignment.
        auto flag = [&](bool& field) {
            if (put) {
                field = args.value().toBool();
                m_dirty = true;
            } else {
                result = Variant(field);
            }
        };
        switch (member) {
        case RPattern:
            if (put) {
                m_pattern = args.value().toString();
                m_dirty = true;
            } else {
                result = Variant(m_pattern);
            }
            return;
        case RIgnoreCase: flag(m_ignoreCase); return;
        // Global only decides how many matches are collected, so the compiled expression stays
        // valid.
        case RGlobal:
            if (put)
                m_global = args.value().toBool();
            else
                result = Variant(m_global);
            return;
        case RMultiline: flag(m_multiline); return;
        case RTest:
            if (put || args.count() != 1)
                throwError(put ? err::NoSuchMember : err::WrongArgumentCount);
            // Looks for one match from the start of the subject; Global plays no part.
            result = Variant(find(args[0].toString(), 0).hasMatch());
            return;
        case RExecute: {
            if (put || args.count() != 1)
                throwError(put ? err::NoSuchMember : err::WrongArgumentCount);
            // When nothing matches, the script receives an empty collection rather than an error.
            auto coll = makeObject<MatchCollection>();
            for (const MatchData& m : matches(args[0].toString(), m_global))
                coll->items.push_back(Variant(static_cast<Object*>(makeObject<Match>(m).get())));
            result = Variant(static_cast<Object*>(coll.get()));
            return;
        }
        case RReplace: {
            if (put || args.count() != 2)
                throwError(put ? err::NoSuchMember : err::WrongArgumentCount);
            // The replacement converts as a number would: True is "-1".
            const Variant& with = args[1];
            const QString text = with.tag() == Variant::TBool ? QString::number(with.boolValue() ? -1 : 0)
                                                               : with.toString();
            result = Variant(replace(args[0].toString(), text));
            return;
        }
        default: throwError(err::NoSuchMember);
        }
    }

private:
    // Compiles only when a setting has changed. The stale mark is cleared even if the pattern is
    // invalid; the invalid expression is then kept and raises the same error on each use until a
    // setting is assigned again.
    const QRegularExpression& compiled()
    {
        if (m_dirty) {
            QRegularExpression::PatternOptions options;
            if (m_ignoreCase)
                options |= QRegularExpression::CaseInsensitiveOption;
            m_re = QRegularExpression(translatePattern(m_pattern, m_multiline), options);
            m_dirty = false;
        }
        if (!m_re.isValid())
            throwError(regexErrorNumber(m_re.errorString()));
        return m_re;
    }

    QRegularExpressionMatch find(const QString& subject, qsizetype from)
    {
        return compiled().match(subject, from);
    }

    // Collects the matches in ascending order without overlap, stopping after the first unless all
    // is set.
    std::vector<MatchData> matches(const QString& subject, bool all)
    {
        std::vector<MatchData> out;
        const QRegularExpression& re = compiled();
        qsizetype pos = 0;
        // The end position is included so that an empty match there is found: x* on "ab" matches
        // at 0, 1 and 2.
        while (pos <= subject.size()) {
            // The whole subject is passed with an offset, so lookbehinds see the text before pos
            // and \A still matches only at 0.
            const QRegularExpressionMatch m = re.match(subject, pos);
            if (!m.hasMatch())
                break;
            MatchData d;
            d.value = m.captured(0);
            d.index = m.capturedStart(0);
            for (int g = 1; g <= re.captureCount(); ++g) {
                // A start of -1 means the group took no part. It is stored as Empty, distinct from
                // a group that matched an empty string.
                if (m.capturedStart(g) < 0)
                    d.groups.emplace_back();
                else
                    d.groups.emplace_back(m.captured(g));
            }
            out.push_back(std::move(d));
            if (!all)
                break;
            qsizetype next = m.capturedEnd(0);
            if (m.capturedLength(0) == 0) {
                // An empty match: go on after the next character.
                ++next;
                // Keeps the next search from starting inside a surrogate pair: after an empty
                // match before such a pair at 0, it goes on at 2.
                if (next < subject.size() && subject[next].isLowSurrogate())
                    ++next;
            }
            pos = next;
        }
        return out;
    }

    // $1..$99, $& (the match), $` (before), $' (after), $$.
    static QString expand(const QString& repl, const QString& subject, const MatchData& m)
    {
        QString out;
        for (qsizetype i = 0; i < repl.size(); ++i) {
            const QChar c = repl[i];
            // A $ as the last character has nothing to select and is copied.
            if (c != u'$' || i + 1 >= repl.size()) {
                out += c;
                continue;
            }
            const QChar n = repl[i + 1];
            if (n == u'$') {
                out += u'$';
                ++i;
            } else if (n == u'&') {
                out += m.value;
                ++i;
            } else if (n == u'`') {
                out += subject.left(m.index);
                ++i;
            } else if (n == u'\'') {
                out += subject.mid(m.index + m.value.size());
                ++i;
            } else if (n >= u'0' && n <= u'9') {
                int g = n.unicode() - u'0';
                qsizetype used = 1;
                // Two digits are used only if that group exists. With 3 groups $12 is group 1
                // followed by "2", with 12 groups it is group 12, and $01 is group 1.
                if (i + 2 < repl.size() && repl[i + 2] >= u'0' && repl[i + 2] <= u'9') {
                    const int g2 = g * 10 + (repl[i + 2].unicode() - u'0');
                    if (g2 >= 1 && size_t(g2) <= m.groups.size()) {
                        g = g2;
                        used = 2;
                    }
                }
                if (g >= 1 && size_t(g) <= m.groups.size()) {
                    const Variant& v = m.groups[size_t(g - 1)];
                    out += v.stringView();
                    // Skips the digits; the loop's own increment accounts for the $.
                    i += used;
                } else {
                    // No such group, as with $0: only the $ is copied here, and the digits follow
                    // as ordinary text.
                    out += c;
                }
            } else {
                out += c;
            }
        }
        return out;
    }

    // Joins the untouched stretches between matches with the expanded replacements. Expansion
    // works on the original subject, so the text before and after a match never includes earlier
    // replacements. With no match, last stays 0 and the subject comes back unchanged.
    QString replace(const QString& subject, const QString& repl)
    {
        QString out;
        qsizetype last = 0;
        for (const MatchData& m : matches(subject, m_global)) {
            out += QStringView(subject).mid(last, m.index - last);
            out += expand(repl, subject, m);
            last = m.index + m.value.size();
        }
        out += QStringView(subject).mid(last);
        return out;
    }

    QString m_pattern;
    bool m_ignoreCase = false;
    bool m_global = false;
    bool m_multiline = false;
    // Starts out true so that the first use compiles even if no property was ever assigned.
    bool m_dirty = true;
    QRegularExpression m_re;
};

} // namespace

// Each call creates a separate object with its own settings. The class is local to this file, so
// callers work with it through the Object interface.
ObjRef<Object> makeRegExp()
{
    return ObjRef<Object>(new RegExp);
}

} // namespace vbs
