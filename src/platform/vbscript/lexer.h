#pragma once
// Splits script text into tokens. Line continuations ( _ at a line's end) and
// comments (' and Rem) disappear here; line ends and ':' separate statements.
#include "platform/vbscript/variant.h"

#include <QString>

#include <vector>

namespace vbs {

enum class Tok : std::uint8_t {
    End,
    Newline,
    Colon,
    Ident,   // identifiers and keywords (see Token::kw)
    Literal, // numbers, dates
    String,
    LParen,
    RParen,
    Comma,
    Dot,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
};

enum class Kw : std::uint8_t {
    None,
    And, ByRef, ByVal, Call, Case, Class, Const, Default, Dim, Do, Each, Else, ElseIf, Empty, End, Eqv,
    Erase, Error, Exit, Explicit, False, For, Function, Get, GoTo, If, Imp, In, Is, Let, Loop, Me, Mod,
    New, Next, Not, Nothing, Null, On, Option, Or, Preserve, Private, Property, Public, ReDim, Resume,
    Select, Set, Step, Stop, Sub, Then, To, True, Until, Wend, While, With, Xor,
};

struct Token {
    Tok kind = Tok::End;
    Kw kw = Kw::None;
    bool spaceBefore = false;
    int line = 1;
    int col = 1;
    QString text; // identifiers (as written) and string literals
    Variant value; // numbers and dates
};

// True for keywords that may also name variables, procedures or members.
bool isContextualKeyword(Kw kw);

// A compilation error: number, line and column (from 1).
struct SyntaxErrorInfo {
    std::int32_t number = 0;
    int line = 0;
    int col = 0;
};

class SyntaxException : public std::exception {
public:
    SyntaxException(std::int32_t number, int line, int col) : info{number, line, col} {}
    const char* what() const noexcept override { return "VBScript compilation error"; }
    SyntaxErrorInfo info;
};

// Tokenizes the whole text; raises SyntaxException. The list ends with Newline, End.
std::vector<Token> tokenize(const QString& text);

} // namespace vbs
