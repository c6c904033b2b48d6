/*
 * Turns script text into the flat list of tokens that tokenize() returns. Lexer::run() makes one
 * forward pass: it looks at the character at the shared position i, picks the token kind from it,
 * and lets a lex helper consume the text and push the token, except that lexIdent leaves the push
 * to run(). The tokens pushed so far also serve as look-behind, since the meaning of a dot or of
 * Rem depends on the token before it. Bad text throws a SyntaxException with line and column, so a
 * caller gets the whole list or none.
 */
#include "platform/vbscript/lexer.h"

#include "platform/vbscript/datetime.h"

#include <QHash>

#include <cmath>

namespace vbs {

namespace {

// Keys are lower case and QHash compares exactly, so a word must be lowered before it is looked
// up. The table is built on the first call and shared by later ones.
const QHash<QString, Kw>& keywordTable()
{
    static const QHash<QString, Kw> table = {
        {"and", Kw::And}, {"byref", Kw::ByRef}, {"byval", Kw::ByVal}, {"call", Kw::Call}, {"case", Kw::Case},
        {"class", Kw::Class}, {"const", Kw::Const}, {"default", Kw::Default}, {"dim", Kw::Dim}, {"do", Kw::Do},
        {"each", Kw::Each}, {"else", Kw::Else}, {"elseif", Kw::ElseIf}, {"empty", Kw::Empty}, {"end", Kw::End},
        {"eqv", Kw::Eqv}, {"erase", Kw::Erase}, {"error", Kw::Error}, {"exit", Kw::Exit},
        {"explicit", Kw::Explicit}, {"false", Kw::False}, {"for", Kw::For}, {"function", Kw::Function},
        {"get", Kw::Get}, {"goto", Kw::GoTo}, {"if", Kw::If}, {"imp", Kw::Imp}, {"in", Kw::In}, {"is", Kw::Is},
        {"let", Kw::Let}, {"loop", Kw::Loop}, {"me", Kw::Me}, {"mod", Kw::Mod}, {"new", Kw::New},
        {"next", Kw::Next}, {"not", Kw::Not}, {"nothing", Kw::Nothing}, {"null", Kw::Null}, {"on", Kw::On},
        {"option", Kw::Option}, {"or", Kw::Or}, {"preserve", Kw::Preserve}, {"private", Kw::Private},
        {"property", Kw::Property}, {"public", Kw::Public}, {"redim", Kw::ReDim}, {"resume", Kw::Resume},
        {"select", Kw::Select}, {"set", Kw::Set}, {"step", Kw::Step}, {"stop", Kw::Stop}, {"sub", Kw::Sub},
        {"then", Kw::Then}, {"to", Kw::To}, {"true", Kw::True}, {"until", Kw::Until}, {"wend", Kw::Wend},
        {"while", Kw::While}, {"with", Kw::With}, {"xor", Kw::Xor},
    };
    return table;
}

// Beyond ASCII any letter may start a name, but a digit or an underscore may not; a leading "_" is
// left for the line continuation test in run().
bool isIdentStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c.unicode() > 127 && c.isLetter());
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

// Line breaks are left out on purpose, because they become Newline tokens. 0xFEFF counts as space,
// so a byte order mark at the start of the text is skipped.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v' || c == QChar(0xA0) || c == QChar(0xFEFF);
}

// Good for one run: the position only moves forward and run() gives its token list away.
class Lexer {
public:
    explicit Lexer(const QString& text) : s(text) {}

    std::vector<Token> run()
    {
        while (true) {
            bool space = skipSpace();
            if (i >= s.size())
                break;
            const QChar c = s[i];
            Token t;
            t.line = line;
            // Columns start at 1 and count UTF-16 units from the line's start, so a tab adds one.
            t.col = int(i - lineStart) + 1;
            t.spaceBefore = space;
            if (c == u'\r' || c == u'\n') {
                // CR LF is one line break; without this step it would give two Newline tokens and
                // put every later line number off by one.
                if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                    ++i;
                ++i;
                t.kind = Tok::Newline;
                push(t);
                // Must come after i has passed the break, since newLine() takes i as the start of
                // the next line. The token already carries the number of the line it ends.
                newLine();
                continue;
            }
            if (c == u'\'') {
                // Stops in front of the line break, so the next pass still produces the Newline
                // that ends the statement.
                skipComment();
                continue;
            }
            if (c == u'"') {
                lexString(t);
                continue;
            }
            if (isIdentStart(c) || c == u'[') {
                if (lexIdent(t))
                    continue;
                push(t);
                continue;
            }
            // A dot before a digit starts a number only where it doesn't touch an operand: "x =
            // .5" gives the literal 0.5, while in "x.5" the dot becomes a Dot token.
            if ((c >= u'0' && c <= u'9') || (c == u'.' && i + 1 < s.size() && s[i + 1] >= u'0' && s[i + 1] <= u'9'
                                               && !followsOperand()))
            {
                lexNumber(t);
                continue;
            }
            // The third character decides between a number and concatenation: "&hFF" is a literal,
            // but in "a&host" the "o" is no hex digit, so "&" becomes Amp and "host" a name.
            if (c == u'&' && i + 1 < s.size() && (s[i + 1] == u'h' || s[i + 1] == u'H' || s[i + 1] == u'o' || s[i + 1] == u'O')
                && i + 2 < s.size() && isRadixDigit(s[i + 2], (s[i + 1] == u'h' || s[i + 1] == u'H') ? 16 : 8))
            {
                lexRadix(t);
                continue;
            }
            if (c == u'#') {
                lexDate(t);
                continue;
            }
            // When this is no continuation, i hasn't moved and the "_" falls through to the
            // switch, which reports it as an invalid character.
            if (c == u'_' && continuation()) {
                continue;
            }
            // From here i is already past the character, so the two-character operators test s[i],
            // and the default case steps back by one for its column.
            ++i;
            switch (c.unicode()) {
            case u':': t.kind = Tok::Colon; break;
            case u'(': t.kind = Tok::LParen; break;
            case u')': t.kind = Tok::RParen; break;
            case u',': t.kind = Tok::Comma; break;
            case u'.': t.kind = Tok::Dot; break;
            case u'+': t.kind = Tok::Plus; break;
            case u'-': t.kind = Tok::Minus; break;
            case u'*': t.kind = Tok::Star; break;
            case u'/': t.kind = Tok::Slash; break;
            case u'\\': t.kind = Tok::Backslash; break;
            case u'^': t.kind = Tok::Caret; break;
            case u'&': t.kind = Tok::Amp; break;
            case u'=': t.kind = Tok::Eq; break;
            case u'<':
                if (i < s.size() && s[i] == u'=') {
                    ++i;
                    t.kind = Tok::Le;
                } else if (i < s.size() && s[i] == u'>') {
                    ++i;
                    t.kind = Tok::Ne;
                } else {
                    t.kind = Tok::Lt;
                }
                break;
            case u'>':
                if (i < s.size() && s[i] == u'=') {
                    ++i;
                    t.kind = Tok::Ge;
                } else if (i < s.size() && s[i] == u'<') {
                    ++i;
                    t.kind = Tok::Ne;
                } else {
                    t.kind = Tok::Gt;
                }
                break;
            default: fail(err::InvalidCharacter, int(i - 1 - lineStart) + 1);
            }
            // "=<" and "=>" are the same as "<=" and ">=".
            if (t.kind == Tok::Eq && i < s.size() && (s[i] == u'<' || s[i] == u'>')) {
                t.kind = s[i] == u'<' ? Tok::Le : Tok::Ge;
                ++i;
            }
            push(t);
        }
        // A Newline is added even if the text already ends with one, so the last statement has a
        // terminator in any case. Empty text gives just Newline and End.
        Token nl;
        nl.kind = Tok::Newline;
        nl.line = line;
        nl.col = int(i - lineStart) + 1;
        push(nl);
        Token end;
        end.kind = Tok::End;
        end.line = line;
        end.col = nl.col;
        push(end);
        // The move must be written out because out is a member, which a plain return would copy.
        return std::move(out);
    }

private:
    [[noreturn]] void fail(std::int32_t number, int col) { throw SyntaxException(number, line, col); }

    // Takes the token's contents, so a caller shouldn't rely on its text or value afterwards.
    void push(Token& t) { out.push_back(std::move(t)); }

    void newLine()
    {
        ++line;
        lineStart = i;
    }

    // Tells whether the character at i directly touches an operand before it: a closing
    // parenthesis, a literal, a string or a word. The last token alone isn't enough, so the
    // preceding character is checked for space as well.
    bool followsOperand() const
    {
        if (out.empty())
            return false;
        const Token& p = out.back();
        if (p.kind == Tok::RParen || p.kind == Tok::Literal || p.kind == Tok::String)
            return i > 0 && !isSpace(s[i - 1]);
        if (p.kind == Tok::Ident)
            return i > 0 && !isSpace(s[i - 1]);
        return false;
    }

    bool skipSpace()
    {
        bool any = false;
        while (i < s.size() && isSpace(s[i])) {
            ++i;
            any = true;
        }
        return any;
    }

    void skipComment()
    {
        while (i < s.size() && s[i] != u'\r' && s[i] != u'\n')
            ++i;
    }

    // "_" at a line's end joins the next line.
    bool continuation()
    {
        // Only spaces may stand between "_" and the line's end. An underscore that touches a word
        // never gets here, because lexIdent takes it as part of the name.
        qsizetype j = i + 1;
        while (j < s.size() && isSpace(s[j]))
            ++j;
        if (j < s.size() && s[j] != u'\r' && s[j] != u'\n')
            return false;
        if (j >= s.size()) {
            i = j;
            return true;
        }
        if (s[j] == u'\r' && j + 1 < s.size() && s[j + 1] == u'\n')
            ++j;
        i = j + 1;
        // Pushes no Newline token, which is what joins the lines, but still counts the line so
        // that later positions stay right.
        newLine();
        return true;
    }

    void lexString(Token& t)
    {
        // A string can't span lines, and an unterminated one is reported at its opening quote
        // rather than where the line ends.
        const int col = t.col;
        ++i;
        QString value;
        while (true) {
            if (i >= s.size() || s[i] == u'\r' || s[i] == u'\n')
                fail(err::UnterminatedString, col);
            if (s[i] == u'"') {
                // A doubled quote stands for one quote: "a""b" has the value a"b. A quote followed
                // by anything else closes the string.
                if (i + 1 < s.size() && s[i + 1] == u'"') {
                    value += u'"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += s[i++];
        }
        t.kind = Tok::String;
        t.text = value;
        push(t);
    }

    // Returns true when the word was a comment (Rem) and nothing is to be pushed.
    bool lexIdent(Token& t)
    {
        QString word;
        // A bracketed name is taken as it stands, with neither the Rem test nor the keyword
        // lookup, so [end] is a plain name.
        if (s[i] == u'[') {
            qsizetype j = i + 1;
            while (j < s.size() && s[j] != u']' && s[j] != u'\r' && s[j] != u'\n')
                ++j;
            if (j >= s.size() || s[j] != u']')
                fail(err::InvalidCharacter, t.col);
            word = s.mid(i + 1, j - i - 1);
            i = j + 1;
            t.kind = Tok::Ident;
            t.text = word;
            return false;
        }
        qsizetype j = i;
        while (j < s.size() && isIdentChar(s[j]))
            ++j;
        word = s.mid(i, j - i);
        // 255 characters pass, 256 fail.
        if (word.size() > 255)
            fail(err::IdentifierTooLong, t.col);
        i = j;
        const QString lower = word.toLower();
        // After a dot Rem is a member's name (obj.Rem), not a comment.
        const bool member = !out.empty() && out.back().kind == Tok::Dot && !t.spaceBefore;
        if (lower == QLatin1String("rem") && !member) {
            skipComment();
            return true;
        }
        // Keywords are Ident tokens too, told apart only by kw, and text keeps the spelling of the
        // source. This lets a parser still use such a word as a name.
        t.kind = Tok::Ident;
        t.text = word;
        auto it = keywordTable().constFind(lower);
        if (it != keywordTable().constEnd())
            t.kw = *it;
        return false;
    }

    static bool isRadixDigit(QChar c, int radix)
    {
        if (c >= u'0' && c <= u'7')
            return true;
        if (radix == 8)
            return false;
        return (c >= u'8' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }

    void lexRadix(Token& t)
    {
        const bool hex = s[i + 1] == u'h' || s[i + 1] == u'H';
        const int radix = hex ? 16 : 8;
        i += 2;
        std::uint64_t v = 0;
        while (i < s.size() && isRadixDigit(s[i], radix)) {
            const char16_t c = s[i].unicode();
            // Setting bit 0x20 lowers a letter, so "F" and "f" both give 15.
            const int d = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
            v = v * std::uint64_t(radix) + std::uint64_t(d);
            // Testing after each digit keeps v far from overflowing 64 bits, however many digits
            // follow. Leading zeros do no harm.
            if (v > 0xFFFFFFFFull)
                fail(err::InvalidNumber, t.col);
            ++i;
        }
        // Without the & suffix a value up to &hFFFF is an Integer's bits (&hFFFF is
        // -1); with it the value is taken as 32 bits (&hFFFF& is 65535). Either way
        // the literal is then typed by its value: Integer where it fits.
        bool longSuffix = false;
        if (i < s.size() && s[i] == u'&') {
            longSuffix = true;
            ++i;
        }
        // &h8000 becomes -32768, while &h8000& stays 32768 and is stored as a Long. &hFFFFFFFF has
        // all 32 bits set, so it is -1 and ends up an Integer.
        const std::int32_t value = !longSuffix && v <= 0xFFFF ? std::int16_t(std::uint16_t(v))
                                                              : std::int32_t(std::uint32_t(v));
        if (value >= -32768 && value <= 32767)
            t.value = Variant::integer(std::int16_t(value));
        else
            t.value = Variant::longValue(value);
        t.kind = Tok::Literal;
        push(t);
    }

    // Whether a number's text is below the smallest Double (its exponent far negative).
    static bool underflows(const QString& text)
    {
        // Works on the text, since the failed conversion has left no usable value. For 1e-400 the
        // sum is 0 - 400, below -300, so it is an underflow; 1e400 has a positive exponent and is
        // not.
        const qsizetype e = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
        if (e < 0)
            return false;
        bool ok = false;
        const double mantissa = text.left(e).toDouble(&ok);
        const qint64 exponent = text.mid(e + 1).toLongLong();
        if (!ok || exponent >= 0)
            return false;
        return mantissa == 0 || std::log10(mantissa) + double(exponent) < -300;
    }

    void lexNumber(Token& t)
    {
        qsizetype j = i;
        bool isFloat = false;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9')
            ++j;
        if (j < s.size() && s[j] == u'.') {
            isFloat = true;
            ++j;
            while (j < s.size() && s[j] >= u'0' && s[j] <= u'9')
                ++j;
        }
        if (j < s.size() && (s[j] == u'e' || s[j] == u'E')) {
            qsizetype k = j + 1;
            if (k < s.size() && (s[k] == u'+' || s[k] == u'-'))
                ++k;
            // The exponent is taken only if a digit follows: "1e5" is one number, but "1e" gives
            // the number 1 and then the name "e".
            if (k < s.size() && s[k] >= u'0' && s[k] <= u'9') {
                while (k < s.size() && s[k] >= u'0' && s[k] <= u'9')
                    ++k;
                j = k;
                isFloat = true;
            }
        }
        const QString text = s.mid(i, j - i);
        i = j;
        bool ok = false;
        double d = text.toDouble(&ok);
        if (!ok && underflows(text)) {
            // Too small for a Double (1e-400) is 0; too large stays an error.
            ok = true;
            d = 0;
        }
        if (!ok || !std::isfinite(d))
            fail(err::InvalidNumber, t.col);
        // The smallest type that holds the value wins, unless a point or exponent makes it a
        // Double: 32767 is an Integer, 32768 a Long, 2147483648 and 1.0 are Doubles. No lower
        // bound is needed, as a minus sign is a token of its own.
        if (!isFloat && d <= 32767)
            t.value = Variant::integer(std::int16_t(d));
        else if (!isFloat && d <= 2147483647.0)
            t.value = Variant::longValue(std::int32_t(d));
        else
            t.value = Variant(d);
        t.kind = Tok::Literal;
        push(t);
    }

    void lexDate(Token& t)
    {
        qsizetype j = i + 1;
        while (j < s.size() && s[j] != u'#' && s[j] != u'\r' && s[j] != u'\n')
            ++j;
        // The closing "#" must be on the same line. A missing one and a text that parseDateText
        // rejects both give a syntax error at the opening "#".
        if (j >= s.size() || s[j] != u'#')
            fail(err::SyntaxError, t.col);
        double serial = 0;
        if (!parseDateText(QStringView(s).mid(i + 1, j - i - 1), serial))
            fail(err::SyntaxError, t.col);
        i = j + 1;
        t.kind = Tok::Literal;
        t.value = Variant::date(serial);
        push(t);
    }

    // A reference, so the text must outlive the lexer.
    const QString& s;
    qsizetype i = 0;
    // Index of the current line's first character, from which columns are computed.
    qsizetype lineStart = 0;
    int line = 1;
    std::vector<Token> out;
};

} // namespace

// The lexer marks keywords without regard to context, so this tells which marked words may still
// be read as names. Kw::None is included, so an ordinary name passes the same test.
bool isContextualKeyword(Kw kw)
{
    switch (kw) {
    case Kw::None:
    case Kw::Default:
    case Kw::Error:
    case Kw::Explicit:
    case Kw::Get:
    case Kw::Let:
    case Kw::Property:
    case Kw::Preserve:
    case Kw::Step:
    case Kw::Resume:
        return true;
    default: return false;
    }
}

std::vector<Token> tokenize(const QString& text)
{
    return Lexer(text).run();
}

} // namespace vbs
