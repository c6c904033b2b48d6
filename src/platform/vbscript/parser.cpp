/*
 * Turns script text into a syntax tree by recursive descent over a token list. The first error
 * throws SyntaxException, so a caller gets a whole Program or none. Statement parsers share one
 * cursor and recurse through parseBlock, which stops in front of a closing keyword and leaves the
 * check of it to its caller. Expressions go from parseExpr through precedence climbing and signs
 * to a loop that adds members and argument lists. Counters for open loops, procedures, single-line
 * Ifs and nesting travel beside the cursor and decide what a keyword means at that point.
 */
#include "platform/vbscript/parser.h"

#include "platform/vbscript/stackguard.h"

namespace vbs {

using namespace ast;

namespace {

// The token list must not be empty and must end with Tok::End: cur() indexes it unchecked, and the
// loops that look for a closing keyword give up at that token. A thrown error leaves counters such
// as procDepth as they stood, so an object serves one parse and is then dropped.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t(std::move(tokens)) {}

    // Classes and procedures go into lists of their own, in order of appearance, and prog.stmts
    // keeps the other statements. Both tests come before parseStatementInto because parseStatement
    // refuses Class, Sub and Function, and because Public or Private can open a procedure as well
    // as a declaration.
    Program parseScript()
    {
        Program prog;
        // parseBlock reaches the Program through this pointer to add procedures it finds inside a
        // module-level block. It points at the local prog, so it is meaningful only while this
        // method runs.
        program = &prog;
        while (true) {
            skipSeparators();
            if (cur().kind == Tok::End)
                break;
            if (isKw(Kw::Option)) {
                next();
                if (!isKw(Kw::Explicit))
                    fail(err::SyntaxError);
                next();
                prog.optionExplicit = true;
                expectStatementEnd();
                continue;
            }
            if (isKw(Kw::Class)) {
                prog.classes.push_back(parseClass());
                continue;
            }
            if (startsProcedure()) {
                prog.procs.push_back(parseProcedure(false));
                continue;
            }
            parseStatementInto(prog.stmts, true);
        }
        return prog;
    }

    // Only line breaks may surround the expression. A colon after it is not skipped and gives
    // ExpectedEndOfStatement, as any other leftover token does.
    Program parseExpressionOnly()
    {
        Program prog;
        skipNewlines();
        prog.expression = parseExpr();
        skipNewlines();
        if (cur().kind != Tok::End)
            fail(err::ExpectedEndOfStatement);
        return prog;
    }

private:
    // ---- tokens ----
    const Token& cur() const { return t[p]; }
    // Clamped to the last token, so looking past the end yields that token instead of reading
    // outside the vector. An n of 0 means the current token, which startsProcedure relies on.
    const Token& peek(size_t n = 1) const { return t[std::min(p + n, t.size() - 1)]; }
    // The cursor stays on the last token however often this is called, so two calls in a row, as
    // for End If, need no bounds check.
    void next()
    {
        if (p + 1 < t.size())
            ++p;
    }
    bool isKw(Kw kw) const { return cur().kind == Tok::Ident && cur().kw == kw; }
    bool isTok(Tok k) const { return cur().kind == k; }
    bool peekKw(size_t n, Kw kw) const { return peek(n).kind == Tok::Ident && peek(n).kw == kw; }

    // Reports the current token, so it has to be called before the cursor moves on. Where an
    // earlier token is to blame, failAt takes that one.
    [[noreturn]] void fail(std::int32_t number) const { throw SyntaxException(number, cur().line, cur().col); }
    [[noreturn]] void failAt(std::int32_t number, const Token& tok) const
    {
        throw SyntaxException(number, tok.line, tok.col);
    }

    void expectKw(Kw kw, std::int32_t number)
    {
        if (!isKw(kw))
            fail(number);
        next();
    }

    void expectTok(Tok k, std::int32_t number)
    {
        if (!isTok(k))
            fail(number);
        next();
    }

    // End Sub, End Function, End Property and End Class may follow a statement on
    // its line: "Sub f() x = 1 End Sub".
    bool atEndOfDefinition() const
    {
        // End If, End Select and End With do not count here. A statement in front of them needs a
        // separator, apart from the End If tolerated after a single-line If.
        return isKw(Kw::End)
               && (peekKw(1, Kw::Sub) || peekKw(1, Kw::Function) || peekKw(1, Kw::Property) || peekKw(1, Kw::Class));
    }

    bool atStatementEnd() const
    {
        const Tok k = cur().kind;
        if (k == Tok::Newline || k == Tok::Colon || k == Tok::End)
            return true;
        // Else ends a statement only inside a single-line If, as in "If a Then x = 1 Else y = 2".
        // In a block If it has to come after a separator.
        return (singleLineIf > 0 && isKw(Kw::Else)) || atEndOfDefinition();
    }

    // Takes at most one separator. Else, End Sub and the end of the text also pass as statement
    // ends but stay current, because the enclosing parser still has to see them.
    void expectStatementEnd()
    {
        if (!atStatementEnd())
            fail(err::ExpectedEndOfStatement);
        if (isTok(Tok::Colon) || isTok(Tok::Newline))
            next();
    }

    // After a header (Sub f(), Case 1) the first statement may follow on the line.
    void skipHeaderEnd()
    {
        if (isTok(Tok::Colon) || isTok(Tok::Newline))
            next();
    }

    void skipSeparators()
    {
        while (isTok(Tok::Newline) || isTok(Tok::Colon))
            next();
    }

    void skipNewlines()
    {
        while (isTok(Tok::Newline))
            next();
    }

    // An identifier usable as a name (reserved words are not).
    QString expectName()
    {
        // Plain identifiers go through isContextualKeyword too, so it has to answer true for words
        // that are no keyword at all as well as for keywords that may serve as names.
        if (cur().kind != Tok::Ident || !isContextualKeyword(cur().kw))
            fail(err::ExpectedIdentifier);
        QString name = cur().text;
        next();
        return name;
    }

    bool isNameToken(const Token& tok) const { return tok.kind == Tok::Ident && isContextualKeyword(tok.kw); }

    // ---- declarations ----
    bool startsProcedure(bool inClass = false) const
    {
        // Looks ahead without moving the cursor, since the same words may open a declaration:
        // "Public x" and "Public Default Sub f" both begin with Public. n counts the modifiers, so
        // the second is decided at offset 2 and a plain Sub at offset 0.
        size_t n = 0;
        if (peekKw(n, Kw::Public) || peekKw(n, Kw::Private)) {
            ++n;
            if (peekKw(n, Kw::Default))
                ++n;
        }
        // Outside a class Property is a name too (Dim Property) unless Get, Let or
        // Set follows.
        return peekKw(n, Kw::Sub) || peekKw(n, Kw::Function)
               || (peekKw(n, Kw::Property)
                   && (inClass || peekKw(n + 1, Kw::Get) || peekKw(n + 1, Kw::Let) || peekKw(n + 1, Kw::Set)));
    }

    std::unique_ptr<Proc> parseProcedure(bool inClass)
    {
        auto proc = std::make_unique<Proc>();
        // Kept because some rules can be checked only once more of the header is read, and their
        // errors point to where the definition began.
        const Token start = cur();
        proc->line = start.line;
        proc->col = start.col;
        if (isKw(Kw::Public) || isKw(Kw::Private)) {
            proc->isPublic = isKw(Kw::Public);
            next();
            if (isKw(Kw::Default)) {
                if (!proc->isPublic)
                    fail(err::DefaultMustBePublic);
                if (!inClass)
                    fail(err::MustBeInsideClass);
                proc->isDefault = true;
                next();
            }
        }
        // The closing keyword and its error are settled together with the opening keyword, so the
        // check after the body need not look at the kind again. The three property kinds all close
        // with End Property.
        Kw endKw = Kw::Sub;
        std::int32_t expectedEnd = err::ExpectedSub;
        if (isKw(Kw::Sub)) {
            proc->kind = ProcKind::Sub;
        } else if (isKw(Kw::Function)) {
            proc->kind = ProcKind::Function;
            endKw = Kw::Function;
            expectedEnd = err::ExpectedFunction;
        } else {
            // startsProcedure lets only Sub, Function and Property through, so this branch is
            // Property and the first next() steps over that word.
            if (!inClass)
                fail(err::MustBeInsideClass);
            next();
            if (isKw(Kw::Get))
                proc->kind = ProcKind::PropertyGet;
            else if (isKw(Kw::Let))
                proc->kind = ProcKind::PropertyLet;
            else if (isKw(Kw::Set))
                proc->kind = ProcKind::PropertySet;
            else
                fail(err::ExpectedLetSetGet);
            endKw = Kw::Property;
            expectedEnd = err::ExpectedProperty;
        }
        // Steps over Sub or Function, or over Get, Let or Set, since the Property branch has
        // already passed its own first word.
        next();
        if (proc->isDefault && proc->kind != ProcKind::PropertyGet && proc->kind != ProcKind::Function
            && proc->kind != ProcKind::Sub)
            failAt(err::DefaultOnlyPropertyGet, start);
        proc->name = expectName();
        if (isTok(Tok::LParen)) {
            next();
            if (!isTok(Tok::RParen)) {
                while (true) {
                    Param param;
                    // ByRef written out gives the same Param as no modifier at all; only ByVal
                    // sets a flag.
                    if (isKw(Kw::ByVal)) {
                        param.byVal = true;
                        next();
                    } else if (isKw(Kw::ByRef)) {
                        next();
                    }
                    param.name = expectName();
                    if (isTok(Tok::LParen)) {
                        next();
                        expectTok(Tok::RParen, err::ExpectedRParen);
                        param.isArray = true;
                    }
                    // Names are case-insensitive in VBScript, so "Sub f(a, A)" is a redefinition.
                    // The test runs before push_back, or a parameter would clash with itself.
                    for (const auto& other : proc->params)
                        if (other.name.compare(param.name, Qt::CaseInsensitive) == 0)
                            fail(err::NameRedefined);
                    proc->params.push_back(param);
                    if (isTok(Tok::Comma)) {
                        next();
                        continue;
                    }
                    break;
                }
            }
            expectTok(Tok::RParen, err::ExpectedRParen);
        }
        // The assigned value reaches Property Let and Property Set as a parameter, so one is
        // required. The test stands after the list so that "Property Let x" and "Property Let x()"
        // fail alike.
        if ((proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet) && proc->params.empty())
            failAt(err::PropertyNeedsArgument, start);
        skipHeaderEnd();
        ++procDepth;
        // Procedures do not nest: while procDepth is 1, parseBlock does not look for them and
        // parseStatement refuses them. So the kind needs no saving. It keeps its last value after
        // the procedure ends, which is why parseExit tests procDepth as well.
        procKind = proc->kind;
        // Any End stops the body. The End of an inner If, Select or With is consumed by its own
        // parser, so one seen between statements here is taken as the procedure's, and a Sub
        // closed by End Function is reported with expectedEnd.
        proc->body = parseBlock([&] { return isKw(Kw::End); });
        --procDepth;
        proc->endLine = cur().line;
        expectKw(Kw::End, err::ExpectedEnd);
        if (!isKw(endKw))
            fail(expectedEnd);
        next();
        expectStatementEnd();
        return proc;
    }

    // The body may hold declarations only; a statement such as "x = 1" runs into the last fail.
    // Procedures are tried first and with inClass set, so Property without Get, Let or Set is
    // reported as an incomplete property instead of being read as a name.
    std::unique_ptr<ClassDef> parseClass()
    {
        auto cls = std::make_unique<ClassDef>();
        cls->line = cur().line;
        cls->col = cur().col;
        next();
        cls->name = expectName();
        expectStatementEnd();
        while (true) {
            skipSeparators();
            if (isKw(Kw::End)) {
                next();
                expectKw(Kw::Class, err::ExpectedClass);
                expectStatementEnd();
                break;
            }
            // skipSeparators stops at the end of the text, so an unclosed class arrives here and
            // is reported as a missing End rather than as a bad member.
            if (cur().kind == Tok::End)
                fail(err::ExpectedEnd);
            if (startsProcedure(true)) {
                cls->procs.push_back(parseProcedure(true));
                continue;
            }
            bool isPublic = true;
            if (isKw(Kw::Public) || isKw(Kw::Private) || isKw(Kw::Dim)) {
                // Dim declares a public field, just as Public does. Visibility and wasDim are
                // noted before the cursor moves, because the Const and Default tests below apply
                // only after Public or Private.
                isPublic = !isKw(Kw::Private);
                const bool wasDim = isKw(Kw::Dim);
                next();
                if (!wasDim && isKw(Kw::Const)) {
                    next();
                    parseConstItems(cls->consts);
                    expectStatementEnd();
                    continue;
                }
                if (!wasDim && isKw(Kw::Default))
                    fail(err::DefaultOnlyOnProcedures);
                std::vector<DimItem> items = parseDimItems();
                // fields and fieldPublic run in parallel, entry i of one belonging to entry i of
                // the other, so both have to grow together. "Private a, b(3)" adds two fields and
                // two false entries.
                for (auto& item : items) {
                    cls->fields.push_back(std::move(item));
                    cls->fieldPublic.push_back(isPublic);
                }
                expectStatementEnd();
                continue;
            }
            if (isKw(Kw::Const)) {
                next();
                parseConstItems(cls->consts);
                expectStatementEnd();
                continue;
            }
            fail(err::ExpectedStatement);
        }
        return cls;
    }

    std::vector<DimItem> parseDimItems()
    {
        // "Dim a, b(), c(2, 3)" gives three items: a is no array, b is an array with an empty
        // upper list, and c is an array with upper holding 2 and 3.
        std::vector<DimItem> items;
        while (true) {
            DimItem item;
            item.line = cur().line;
            item.col = cur().col;
            item.name = expectName();
            if (isTok(Tok::LParen)) {
                next();
                item.isArray = true;
                if (!isTok(Tok::RParen)) {
                    while (true) {
                        // A bound has to be an Integer or Long literal; a name or a fractional
                        // number is refused. ReDim is the statement that takes expressions as
                        // bounds.
                        if (cur().kind != Tok::Literal || !(cur().value.tag() == Variant::TInt || cur().value.tag() == Variant::TLong))
                            fail(err::ExpectedIntegerConstant);
                        item.upper.push_back(cur().value.toLong());
                        next();
                        if (isTok(Tok::Comma)) {
                            next();
                            continue;
                        }
                        break;
                    }
                }
                expectTok(Tok::RParen, err::ExpectedRParen);
            }
            items.push_back(std::move(item));
            if (isTok(Tok::Comma)) {
                next();
                continue;
            }
            break;
        }
        return items;
    }

    // Appends to out and leaves the cursor behind the last value. "Const a = 1 + 2" stops at the
    // plus sign, which no caller accepts as a statement's end, so a computed constant is an error.
    void parseConstItems(std::vector<ConstItem>& out)
    {
        while (true) {
            ConstItem item;
            item.line = cur().line;
            item.col = cur().col;
            item.name = expectName();
            expectTok(Tok::Eq, err::ExpectedEquals);
            item.value = parseConstValue();
            out.push_back(std::move(item));
            if (isTok(Tok::Comma)) {
                next();
                continue;
            }
            break;
        }
    }

    // A literal, optionally signed, or the name of another constant.
    ExprPtr parseConstValue()
    {
        // Parentheses and signs recurse, so each level counts against the same bound as the
        // nesting of ordinary expressions.
        Nest nest(*this, err::ExpressionTooComplex);
        auto e = std::make_unique<Expr>();
        e->line = cur().line;
        e->col = cur().col;
        if (isTok(Tok::LParen)) {
            next();
            ExprPtr inner = parseConstValue();
            expectTok(Tok::RParen, err::ExpectedRParen);
            return inner;
        }
        // A plus sign leaves no node. A minus becomes a Neg node over its operand and is not
        // folded, so "Const a = -5" holds Neg over the literal 5.
        if (isTok(Tok::Minus) || isTok(Tok::Plus)) {
            const bool negative = isTok(Tok::Minus);
            next();
            ExprPtr operand = parseConstValue();
            if (!negative)
                return operand;
            e->kind = ExprKind::Unary;
            e->op = Op::Neg;
            e->left = std::move(operand);
            deepen(*e, e->left.get());
            return e;
        }
        if (isTok(Tok::Literal)) {
            e->kind = ExprKind::Literal;
            e->value = cur().value;
            next();
            return e;
        }
        if (isTok(Tok::String)) {
            e->kind = ExprKind::Literal;
            e->value = Variant(cur().text);
            next();
            return e;
        }
        if (cur().kind == Tok::Ident) {
            // The keyword values break out to the shared Literal ending below the switch. A name
            // returns at once as a Name node, without a check here that such a constant exists.
            switch (cur().kw) {
            case Kw::True: e->value = Variant(true); break;
            case Kw::False: e->value = Variant(false); break;
            case Kw::Empty: e->value = Variant(); break;
            case Kw::Null: e->value = Variant::null(); break;
            case Kw::Nothing: e->value = Variant::nothing(); break;
            default:
                if (!isContextualKeyword(cur().kw))
                    fail(err::ExpectedLiteral);
                e->kind = ExprKind::Name;
                e->name = cur().text;
                next();
                return e;
            }
            e->kind = ExprKind::Literal;
            next();
            return e;
        }
        fail(err::ExpectedLiteral);
    }

    // ---- statements ----
    template <typename Stop>
    Block parseBlock(Stop stop)
    {
        Nest nest(*this, err::NestingTooDeep);
        // A block statement inside a single-line If has ordinary statement ends.
        const int savedSingleLine = singleLineIf;
        singleLineIf = 0;
        Block block;
        // Ends quietly at the closing keyword or at the end of the text and consumes neither. The
        // caller must test which of them it was, and that test is what reports a missing End,
        // Next, Loop or Wend. stop is asked after the separators are skipped, so it sees the first
        // token of what would be the next statement.
        while (true) {
            skipSeparators();
            if (cur().kind == Tok::End || stop())
                break;
            // Inside a procedure the same words go on to parseStatement, which refuses them.
            if (procDepth == 0 && program && startsProcedure()) {
                // Procedures in a block of the module (If False Then Sub ...) are
                // the module's, there from the start.
                program->procs.push_back(parseProcedure(false));
                continue;
            }
            parseStatementInto(block, false);
        }
        // In "If a Then Do : x : Loop Else y" the loop body is parsed with the count at 0. Back at
        // 1, the Else after Loop is a statement end again and goes to the If.
        singleLineIf = savedSingleLine;
        return block;
    }

    // Takes the statement's first token from the caller, because by the time the node is made the
    // cursor has usually moved past it.
    StmtPtr newStmt(StmtKind kind, const Token& at)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = at.line;
        s->col = at.col;
        return s;
    }

    // moduleLevel is true only for the outermost statements of the script, where Public and
    // Private may declare variables and constants. In a block, even one of the module, they are
    // refused.
    void parseStatementInto(Block& block, bool moduleLevel)
    {
        block.push_back(parseStatement(moduleLevel));
        expectStatementEnd();
    }

    StmtPtr parseStatement(bool moduleLevel)
    {
        const Token start = cur();
        if (cur().kind == Tok::Ident) {
            // fail does not return, so the cases that end in it need no break. Words that may
            // serve as names reach parseAssignOrCall through the default case.
            switch (cur().kw) {
            case Kw::Dim: {
                next();
                auto s = newStmt(StmtKind::Dim, start);
                s->dims = parseDimItems();
                return s;
            }
            case Kw::Public:
            case Kw::Private: {
                if (!moduleLevel)
                    fail(err::ExpectedStatement);
                const bool isPublic = isKw(Kw::Public);
                next();
                if (isKw(Kw::Const)) {
                    next();
                    auto s = newStmt(StmtKind::Const, start);
                    s->isPublic = isPublic;
                    parseConstItems(s->consts);
                    return s;
                }
                if (isKw(Kw::Class))
                    fail(err::ExpectedStatement);
                auto s = newStmt(StmtKind::Dim, start);
                s->isPublic = isPublic;
                s->dims = parseDimItems();
                return s;
            }
            case Kw::Const: {
                next();
                auto s = newStmt(StmtKind::Const, start);
                parseConstItems(s->consts);
                return s;
            }
            case Kw::ReDim: return parseReDim();
            case Kw::Erase: {
                next();
                auto s = newStmt(StmtKind::Erase, start);
                while (true) {
                    s->names.push_back(expectName());
                    if (isTok(Tok::Comma)) {
                        next();
                        continue;
                    }
                    break;
                }
                return s;
            }
            case Kw::If: return parseIf();
            case Kw::Select: return parseSelect();
            case Kw::For: return parseFor();
            case Kw::Do: return parseDo();
            case Kw::While: return parseWhile();
            case Kw::With: return parseWith();
            case Kw::Exit: return parseExit();
            case Kw::On: return parseOnError();
            case Kw::Set: {
                next();
                auto s = newStmt(StmtKind::Assign, start);
                s->isSet = true;
                // Read with parsePostfix because parseExpr would take the = as a comparison and
                // leave none for expectTok.
                s->target = parsePostfix(false);
                checkAssignable(*s->target);
                expectTok(Tok::Eq, err::ExpectedEquals);
                s->value = parseExpr();
                return s;
            }
            case Kw::Call: {
                next();
                auto s = newStmt(StmtKind::Call, start);
                ExprPtr callee = parsePostfix(false);
                // The outermost argument list is lifted off the callee: "Call f(a, b)" becomes
                // target f with two arguments, and "Call f(1)(2)" becomes target f(1) with the
                // argument 2. The arguments get no Paren node here, unlike the one in a bare
                // "f(a)".
                if (callee->kind == ExprKind::Call) {
                    s->args = std::move(callee->args);
                    s->target = std::move(callee->left);
                } else {
                    s->target = std::move(callee);
                }
                // Call (((f))) (x) calls f.
                while (s->target->kind == ExprKind::Paren)
                    s->target = std::move(s->target->left);
                // With the parentheses stripped, a literal, Me or a New expression may be left,
                // and none of these names something to call.
                if (s->target->kind != ExprKind::Name && s->target->kind != ExprKind::Member
                    && s->target->kind != ExprKind::Call)
                    failAt(err::ExpectedIdentifier, start);
                return s;
            }
            case Kw::Stop: {
                next();
                return newStmt(StmtKind::Nop, start);
            }
            case Kw::Me: return parseAssignOrCall();
            case Kw::Property:
                // Property may be a variable's name, so "Property = 1" is an assignment; only with
                // Get, Let or Set behind it is it a definition in the wrong place.
                if (!startsProcedure())
                    return parseAssignOrCall();
                fail(err::ExpectedStatement);
            case Kw::Sub:
            case Kw::Function:
            case Kw::Class:
                fail(err::ExpectedStatement);
            // The body of a Do or For stops at its own Loop or Next before parseStatement is
            // asked. One that arrives here does not close the innermost open block, for example a
            // Loop inside an If block that still lacks its End If.
            case Kw::Loop: fail(err::LoopWithoutDo);
            case Kw::Next: fail(err::UnexpectedNext);
            default:
                if (isContextualKeyword(cur().kw))
                    return parseAssignOrCall();
                fail(err::ExpectedStatement);
            }
        }
        if (isTok(Tok::Dot))
            return parseAssignOrCall();
        fail(err::ExpectedStatement);
    }

    // An array element, an indexed property and a call look alike to the parser: "a(1)" is a Call
    // node, so Call has to count as assignable. The error points at the current token, the one
    // behind the target.
    void checkAssignable(const Expr& e)
    {
        if (e.kind != ExprKind::Name && e.kind != ExprKind::Member && e.kind != ExprKind::Call)
            failAt(err::ExpectedIdentifier, t[p]);
    }

    StmtPtr parseAssignOrCall()
    {
        const Token start = cur();
        ExprPtr head = parsePostfix(true);
        // The first = of a statement assigns and later ones compare, because parsePostfix stops at
        // it and parseExpr reads the rest: "a = b = c" stores the outcome of b = c in a.
        if (isTok(Tok::Eq)) {
            checkAssignable(*head);
            next();
            auto s = newStmt(StmtKind::Assign, start);
            s->target = std::move(head);
            s->value = parseExpr();
            return s;
        }
        auto s = newStmt(StmtKind::Call, start);
        // "foo" and "foo()" end here without arguments and "foo(a)" with one. More than one
        // argument needs either Call or no parentheses.
        if (atStatementEnd()) {
            if (head->kind == ExprKind::Call) {
                // name(a) passes a by value; name(a, b) is not a Sub call.
                if (head->args.size() > 1)
                    failAt(err::ParenthesesInSubCall, start);
                if (head->args.size() == 1 && head->args[0]) {
                    auto paren = std::make_unique<Expr>();
                    paren->kind = ExprKind::Paren;
                    paren->line = head->args[0]->line;
                    paren->col = head->args[0]->col;
                    paren->left = std::move(head->args[0]);
                    deepen(*paren, paren->left.get());
                    s->args.push_back(std::move(paren));
                } else if (head->args.size() == 1) {
                    failAt(err::ExpectedExpression, start);
                }
                s->target = std::move(head->left);
            } else {
                s->target = std::move(head);
            }
            return s;
        }
        // Arguments follow. A parenthesised group that the head took belongs to the
        // first argument: "foo (a) + 1, b".
        if (head->kind == ExprKind::Call && lastGroupBelongsToArgs) {
            // Only a group with exactly one expression can be the start of a longer argument; "(a,
            // b)" or "()" with more text behind it cannot.
            if (head->args.size() != 1 || !head->args[0])
                fail(err::ExpectedEndOfStatement);
            auto paren = std::make_unique<Expr>();
            paren->kind = ExprKind::Paren;
            paren->line = head->args[0]->line;
            paren->col = head->args[0]->col;
            paren->left = std::move(head->args[0]);
            deepen(*paren, paren->left.get());
            s->target = std::move(head->left);
            // In "foo (a) + 1, b" the cursor is already at the plus sign. The group goes back in
            // as a ready operand, parsePostfix picks it up instead of reading a token, and
            // parseExpr builds (a) + 1. The comma then leads to b as the second argument.
            pendingPrimary = std::move(paren);
            s->args.push_back(parseExpr());
            if (isTok(Tok::Comma)) {
                next();
                parseArgumentsInto(s->args);
            }
        } else {
            s->target = std::move(head);
            parseArgumentsInto(s->args);
        }
        if (s->target->kind != ExprKind::Name && s->target->kind != ExprKind::Member && s->target->kind != ExprKind::Call)
            failAt(err::ExpectedStatement, start);
        return s;
    }

    // Arguments of a call without parentheses, up to the statement's end.
    void parseArgumentsInto(std::vector<ExprPtr>& args)
    {
        // A null entry stands for an omitted argument and keeps the positions: "foo a, , b" gives
        // a, null, b, and "foo a," gives a, null. Calling this at a statement's end adds one null,
        // so callers come here only when something follows the target.
        while (true) {
            if (isTok(Tok::Comma)) {
                args.push_back(nullptr);
                next();
                continue;
            }
            if (atStatementEnd()) {
                args.push_back(nullptr);
                break;
            }
            args.push_back(parseExpr());
            if (isTok(Tok::Comma)) {
                next();
                if (atStatementEnd()) {
                    args.push_back(nullptr);
                    break;
                }
                continue;
            }
            break;
        }
    }

    StmtPtr parseReDim()
    {
        const Token start = cur();
        next();
        auto s = newStmt(StmtKind::ReDim, start);
        if (isKw(Kw::Preserve)) {
            s->preserve = true;
            next();
        }
        // Each item needs parentheses with at least one bound; "ReDim a()" fails in parseExpr.
        // Preserve is set on the statement and so covers all its items.
        while (true) {
            ReDimItem item;
            item.line = cur().line;
            item.col = cur().col;
            item.name = expectName();
            expectTok(Tok::LParen, err::ExpectedLParen);
            while (true) {
                item.bounds.push_back(parseExpr());
                if (isTok(Tok::Comma)) {
                    next();
                    continue;
                }
                break;
            }
            expectTok(Tok::RParen, err::ExpectedRParen);
            s->redims.push_back(std::move(item));
            if (isTok(Tok::Comma)) {
                next();
                continue;
            }
            break;
        }
        return s;
    }

    bool atEndOf(Kw kw) const { return isKw(Kw::End) && peekKw(1, kw); }

    StmtPtr parseIf()
    {
        const Token start = cur();
        next();
        auto s = newStmt(StmtKind::If, start);
        IfBranch first;
        first.line = start.line;
        first.col = start.col;
        first.cond = parseExpr();
        expectKw(Kw::Then, err::ExpectedThen);
        // The line break right after Then is what selects the block form. With anything else
        // there, a colon included, the single-line form is read.
        if (isTok(Tok::Newline)) {
            // Block form.
            first.body = parseBlock([&] { return isKw(Kw::ElseIf) || isKw(Kw::Else) || atEndOf(Kw::If); });
            s->branches.push_back(std::move(first));
            // In both this loop and the first branch, the body's stop test leaves ElseIf, Else or
            // End If current, and that token decides how the statement goes on.
            while (isKw(Kw::ElseIf)) {
                IfBranch branch;
                branch.line = cur().line;
                branch.col = cur().col;
                next();
                branch.cond = parseExpr();
                expectKw(Kw::Then, err::ExpectedThen);
                branch.body = parseBlock([&] { return isKw(Kw::ElseIf) || isKw(Kw::Else) || atEndOf(Kw::If); });
                s->branches.push_back(std::move(branch));
            }
            if (isKw(Kw::Else)) {
                s->hasElse = true;
                next();
                s->elseBody = parseBlock([&] { return atEndOf(Kw::If) || isKw(Kw::ElseIf) || isKw(Kw::Else); });
                // The Else body stops at these keywords too, so that a second Else or a late
                // ElseIf is refused here as a missing End.
                if (isKw(Kw::ElseIf) || isKw(Kw::Else))
                    fail(err::ExpectedEnd);
            }
            s->endLine = cur().line;
            s->endCol = cur().col;
            if (!atEndOf(Kw::If))
                fail(err::ExpectedEnd);
            next();
            next();
            return s;
        }
        // Single-line form: statements up to Else and the line's end.
        ++singleLineIf;
        // An Else belongs to the nearest If. In "If a Then If b Then x Else y Else z" the inner If
        // takes the first Else and stops at the second. The count is then still 1, so the second
        // Else passes as a statement end and the outer If takes it.
        first.body = parseInlineStatements();
        s->branches.push_back(std::move(first));
        if (isKw(Kw::Else)) {
            s->hasElse = true;
            next();
            s->elseBody = parseInlineStatements();
        }
        --singleLineIf;
        // At the outermost single-line If there is nobody left to claim another Else. In a nested
        // one it is left for the enclosing If.
        if (singleLineIf == 0 && isKw(Kw::Else))
            fail(err::ExpectedEndOfStatement);
        if (isKw(Kw::End) && peekKw(1, Kw::If)) {
            // "If a Then b End If" on one line is tolerated.
            next();
            next();
        }
        return s;
    }

    Block parseInlineStatements()
    {
        Nest nest(*this, err::NestingTooDeep);
        Block block;
        while (true) {
            while (isTok(Tok::Colon))
                next();
            if (isTok(Tok::Newline) || isTok(Tok::End) || isKw(Kw::Else))
                break;
            if ((isKw(Kw::End) && peekKw(1, Kw::If)) || atEndOfDefinition())
                break;
            // Calls parseStatement directly, because parseStatementInto would swallow the line
            // break, and that break has to end the If. Without it the next line would be read as
            // part of this one.
            block.push_back(parseStatement(false));
            if (!atStatementEnd() && !(isKw(Kw::End) && peekKw(1, Kw::If)))
                fail(err::ExpectedEndOfStatement);
        }
        return block;
    }

    StmtPtr parseSelect()
    {
        const Token start = cur();
        next();
        expectKw(Kw::Case, err::ExpectedCase);
        auto s = newStmt(StmtKind::Select, start);
        s->value = parseExpr();
        expectStatementEnd();
        skipSeparators();
        // Nothing but separators may stand between the Select line and the first Case: a statement
        // there skips this loop and fails the test for End Select. A Select without any Case is
        // accepted.
        while (isKw(Kw::Case)) {
            CaseClause clause;
            clause.line = cur().line;
            clause.col = cur().col;
            next();
            if (isKw(Kw::Else)) {
                next();
                s->hasElse = true;
            } else {
                while (true) {
                    clause.values.push_back(parseExpr());
                    if (isTok(Tok::Comma)) {
                        next();
                        continue;
                    }
                    break;
                }
            }
            skipHeaderEnd();
            // An empty value list is what marks Case Else. It is read before the clause is moved
            // into the list.
            const bool isElse = clause.values.empty();
            clause.body = parseBlock([&] { return isKw(Kw::Case) || atEndOf(Kw::Select); });
            s->cases.push_back(std::move(clause));
            // Case Else has to be the last clause, so another Case behind it is reported as a
            // missing End.
            if (isElse && isKw(Kw::Case))
                fail(err::ExpectedEnd);
        }
        s->endLine = cur().line;
        s->endCol = cur().col;
        // End followed by another word is a wrong closer and gives ExpectedSelect; anything else
        // means that End itself is missing.
        if (!atEndOf(Kw::Select))
            fail(isKw(Kw::End) ? err::ExpectedSelect : err::ExpectedEnd);
        next();
        next();
        return s;
    }

    StmtPtr parseFor()
    {
        const Token start = cur();
        next();
        if (isKw(Kw::Each)) {
            next();
            auto s = newStmt(StmtKind::ForEach, start);
            // Tested ahead of expectName so that a bad counter gets the error meant for loops
            // instead of the general one for identifiers.
            if (!isNameToken(cur()))
                fail(err::InvalidForVariable);
            s->counter = expectName();
            expectKw(Kw::In, err::ExpectedIn);
            s->value = parseExpr();
            expectStatementEnd();
            // Raised only around the body. A count instead of a flag lets an inner loop end
            // without making Exit For invalid in the outer one.
            ++loopDepthFor;
            s->body = parseBlock([&] { return isKw(Kw::Next); });
            --loopDepthFor;
            finishNext(*s);
            return s;
        }
        auto s = newStmt(StmtKind::For, start);
        if (!isNameToken(cur()))
            fail(err::InvalidForVariable);
        s->counter = expectName();
        expectTok(Tok::Eq, err::ExpectedEquals);
        s->value = parseExpr();
        expectKw(Kw::To, err::ExpectedTo);
        s->limit = parseExpr();
        // Without Step, s->step is left unset, so the tree shows whether a step was written.
        if (isKw(Kw::Step)) {
            next();
            s->step = parseExpr();
        }
        expectStatementEnd();
        ++loopDepthFor;
        s->body = parseBlock([&] { return isKw(Kw::Next); });
        --loopDepthFor;
        finishNext(*s);
        return s;
    }

    void finishNext(Stmt& s)
    {
        s.endLine = cur().line;
        s.endCol = cur().col;
        if (!isKw(Kw::Next))
            fail(err::ExpectedNext);
        next();
        // "Next i" names the counter; it is accepted and not checked.
        if (isNameToken(cur()))
            next();
    }

    StmtPtr parseDo()
    {
        const Token start = cur();
        next();
        auto s = newStmt(StmtKind::Do, start);
        if (isKw(Kw::While) || isKw(Kw::Until)) {
            s->loopCond = isKw(Kw::While) ? LoopCond::PreWhile : LoopCond::PreUntil;
            next();
            s->cond = parseExpr();
        } else if (!atStatementEnd()) {
            fail(err::ExpectedWhileUntilEnd);
        }
        expectStatementEnd();
        ++loopDepthDo;
        s->body = parseBlock([&] { return isKw(Kw::Loop); });
        --loopDepthDo;
        s->endLine = cur().line;
        s->endCol = cur().col;
        if (!isKw(Kw::Loop))
            fail(err::ExpectedLoop);
        next();
        if (isKw(Kw::While) || isKw(Kw::Until)) {
            // A condition may stand at the Do or at the Loop but not at both: after "Do While a" a
            // "Loop Until b" is refused. With neither, loopCond stays None and cond unset.
            if (s->loopCond != LoopCond::None)
                fail(err::ExpectedEndOfStatement);
            s->loopCond = isKw(Kw::While) ? LoopCond::PostWhile : LoopCond::PostUntil;
            next();
            s->cond = parseExpr();
        }
        return s;
    }

    StmtPtr parseWhile()
    {
        const Token start = cur();
        next();
        auto s = newStmt(StmtKind::While, start);
        s->cond = parseExpr();
        expectStatementEnd();
        // No counter is raised here, as there is no Exit form for While. An Exit Do in this body
        // needs a Do around it.
        s->body = parseBlock([&] { return isKw(Kw::Wend); });
        s->endLine = cur().line;
        s->endCol = cur().col;
        if (!isKw(Kw::Wend))
            fail(err::ExpectedWend);
        next();
        return s;
    }

    StmtPtr parseWith()
    {
        const Token start = cur();
        next();
        auto s = newStmt(StmtKind::With, start);
        s->value = parseExpr();
        expectStatementEnd();
        s->body = parseBlock([&] { return atEndOf(Kw::With); });
        s->endLine = cur().line;
        s->endCol = cur().col;
        if (!atEndOf(Kw::With))
            fail(err::ExpectedEnd);
        next();
        next();
        return s;
    }

    StmtPtr parseExit()
    {
        const Token start = cur();
        next();
        auto s = newStmt(StmtKind::Exit, start);
        // Each form is checked against what is open at this point. For the procedure forms,
        // procDepth has to be tested too, because procKind still holds the last procedure's kind
        // once that procedure has ended.
        if (isKw(Kw::Do)) {
            if (loopDepthDo == 0)
                fail(err::InvalidExit);
            s->exitKind = ExitKind::Do;
        } else if (isKw(Kw::For)) {
            if (loopDepthFor == 0)
                fail(err::InvalidExit);
            s->exitKind = ExitKind::For;
        } else if (isKw(Kw::Sub)) {
            if (procDepth == 0 || procKind != ProcKind::Sub)
                fail(err::InvalidExit);
            s->exitKind = ExitKind::Sub;
        } else if (isKw(Kw::Function)) {
            if (procDepth == 0 || procKind != ProcKind::Function)
                fail(err::InvalidExit);
            s->exitKind = ExitKind::Function;
        } else if (isKw(Kw::Property)) {
            if (procDepth == 0 || (procKind != ProcKind::PropertyGet && procKind != ProcKind::PropertyLet
                                   && procKind != ProcKind::PropertySet))
                fail(err::InvalidExit);
            s->exitKind = ExitKind::Property;
        } else {
            fail(err::SyntaxError);
        }
        next();
        return s;
    }

    StmtPtr parseOnError()
    {
        const Token start = cur();
        next();
        expectKw(Kw::Error, err::SyntaxError);
        auto s = newStmt(StmtKind::OnError, start);
        if (isKw(Kw::Resume)) {
            next();
            expectKw(Kw::Next, err::SyntaxError);
            s->resumeNext = true;
        } else if (isKw(Kw::GoTo)) {
            next();
            // Only the literal 0 is accepted after GoTo, as an Integer; a label or another number
            // is a syntax error.
            if (!(isTok(Tok::Literal) && cur().value.tag() == Variant::TInt && cur().value.integerValue() == 0))
                fail(err::SyntaxError);
            next();
            s->resumeNext = false;
        } else {
            fail(err::SyntaxError);
        }
        return s;
    }

    // ---- expressions ----
    ExprPtr makeExpr(ExprKind kind, const Token& at)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = at.line;
        e->col = at.col;
        return e;
    }

    // Takes over both operands. The node carries the operator's position, so an error about the
    // operation points at the operator and not at the left operand.
    ExprPtr binary(Op op, ExprPtr l, ExprPtr r, const Token& at)
    {
        auto e = makeExpr(ExprKind::Binary, at);
        e->op = op;
        e->left = std::move(l);
        e->right = std::move(r);
        deepen(*e, e->left.get());
        deepen(*e, e->right.get());
        return e;
    }

    // The compiler walks an expression recursively, so its depth is bounded: a chain
    // of operators (1 + 1 + ...) is as deep as it is long, as are member chains and
    // calls of calls. Deeper is a compilation error at the node that goes past it.
    static constexpr int kMaxExpressionDepth = 4000;
    // Keeps a node one deeper than its deepest child without walking the tree, so each child has
    // to be complete when it is passed in. In "1 + 2 + 3" the inner sum ends one above its leaves
    // and the outer one two above. A node kind with children must call this for each of them, or
    // the bound no longer holds.
    void deepen(Expr& e, const Expr* child) const
    {
        if (!child || child->depth < e.depth)
            return;
        e.depth = child->depth + 1;
        if (e.depth > kMaxExpressionDepth)
            throw SyntaxException(err::ExpressionTooComplex, e.line, e.col);
    }

    // Nesting beyond this depth, of blocks or within an expression (parentheses,
    // signs, arguments), or beyond what the thread's stack holds, is refused rather
    // than exhausting the stack; each kind counts on its own.
    static constexpr int kMaxNesting = 1000;
    // Held as a local, it gives its level back on any way out, exceptions included. The error
    // passed in also selects the counter: NestingTooDeep counts blocks, anything else expressions.
    struct Nest {
        Parser& p;
        int& level;
        Nest(Parser& parser, std::int32_t error)
            : p(parser), level(error == err::NestingTooDeep ? parser.blockNesting : parser.exprNesting)
        {
            // A constructor that throws gets no destructor call, so the level is taken back by
            // hand. Each pair of parentheses costs two levels, one in parseExpr and one in
            // parseUnary. The outermost expression takes two itself, so 499 nested pairs reach
            // exactly 1000 and the next one is refused, unless the stack runs low first.
            if (++level > kMaxNesting || nativeStackLow()) {
                --level;
                // A stack that runs out first is blamed on the deeper kind.
                if (level < kMaxNesting)
                    error = parser.blockNesting > parser.exprNesting ? err::NestingTooDeep : err::ExpressionTooComplex;
                // A block is reported at the line of the statement that opens it.
                const bool block = error == err::NestingTooDeep && p.p > 0;
                p.failAt(error, block ? p.t[p.p - 1] : p.cur());
            }
        }
        ~Nest() { --level; }
    };

    ExprPtr parseExpr()
    {
        Nest nest(*this, err::ExpressionTooComplex);
        return parseBinary(kLoosest);
    }

    // Binding strength of the operators, loosest first. All binary operators are left
    // associative; Not sits between And and the comparisons, and the sign binds
    // tighter than ^ (-3^2 is 9).
    enum Precedence : int {
        // Sharing the value 1 with kImp makes a start at kLoosest admit every binary operator. The
        // values have to stay in order of strength, because parseBinary asks for precedence + 1 to
        // mean the next tighter level.
        kLoosest = 1,
        kImp = 1,
        kEqv,
        kXor,
        kOr,
        kAnd,
        kNot,
        kCompare,
        kConcat,
        kAdditive,
        kMod,
        kIntDiv,
        kMultiplicative,
        kPow,
    };

    // The defaults describe a token that is no binary operator. parseBinary tests for Op::None and
    // then stops.
    struct BinaryOperator {
        Op op = Op::None;
        int precedence = 0;
    };

    BinaryOperator binaryOperatorAt() const
    {
        switch (cur().kind) {
        case Tok::Eq: return {Op::Eq, kCompare};
        case Tok::Ne: return {Op::Ne, kCompare};
        case Tok::Lt: return {Op::Lt, kCompare};
        case Tok::Le: return {Op::Le, kCompare};
        case Tok::Gt: return {Op::Gt, kCompare};
        case Tok::Ge: return {Op::Ge, kCompare};
        case Tok::Amp: return {Op::Concat, kConcat};
        case Tok::Plus: return {Op::Add, kAdditive};
        case Tok::Minus: return {Op::Sub, kAdditive};
        case Tok::Backslash: return {Op::IntDiv, kIntDiv};
        case Tok::Star: return {Op::Mul, kMultiplicative};
        case Tok::Slash: return {Op::Div, kMultiplicative};
        case Tok::Caret: return {Op::Pow, kPow};
        case Tok::Ident:
            switch (cur().kw) {
            case Kw::Imp: return {Op::Imp, kImp};
            case Kw::Eqv: return {Op::Eqv, kEqv};
            case Kw::Xor: return {Op::Xor, kXor};
            case Kw::Or: return {Op::Or, kOr};
            case Kw::And: return {Op::And, kAnd};
            case Kw::Is: return {Op::Is, kCompare};
            case Kw::Mod: return {Op::Mod, kMod};
            default: return {};
            }
        default: return {};
        }
    }

    // Precedence climbing: operands and the operators that bind at least as tightly
    // as minPrecedence.
    ExprPtr parseBinary(int minPrecedence)
    {
        // In "a - b - c" the right side of the first minus (9) is read from level 10, so it
        // returns b at the second minus and the result is (a - b) - c. In "1 + 2 * 3" the right
        // side is also read from 10, but * has 12 and is taken in, giving 1 + (2 * 3).
        ExprPtr l = parseUnary(minPrecedence);
        while (true) {
            const BinaryOperator op = binaryOperatorAt();
            if (op.op == Op::None || op.precedence < minPrecedence)
                return l;
            const Token at = cur();
            next();
            l = binary(op.op, std::move(l), parseBinary(op.precedence + 1), at);
        }
    }

    // A signed or negated operand. Where the comparisons may still follow, Not takes
    // a whole comparison (Not a = b); after a tighter operator only an operand.
    ExprPtr parseUnary(int minPrecedence)
    {
        Nest nest(*this, err::ExpressionTooComplex);
        // With an operand already waiting in pendingPrimary, a minus is the operator behind it.
        // Without this test "foo (a) - 1" would read the minus as a sign and lose its place as a
        // subtraction.
        if (!pendingPrimary && (isTok(Tok::Minus) || isTok(Tok::Plus))) {
            const Token at = cur();
            const bool minus = isTok(Tok::Minus);
            next();
            ExprPtr operand = parseUnary(kPow + 1);
            if (!minus)
                return operand;
            auto e = makeExpr(ExprKind::Unary, at);
            e->op = Op::Neg;
            e->left = std::move(operand);
            deepen(*e, e->left.get());
            return e;
        }
        if (!pendingPrimary && isKw(Kw::Not)) {
            const Token at = cur();
            next();
            auto e = makeExpr(ExprKind::Unary, at);
            e->op = Op::Not;
            // In "a + Not b = c" the operand after + is read from a level above kNot, so Not takes
            // b alone and the whole is (a + Not b) = c. In "Not a = b And c" it takes a = b and
            // stops at And, which binds more loosely.
            e->left = minPrecedence <= kNot ? parseBinary(kNot) : parseUnary(kPow + 1);
            deepen(*e, e->left.get());
            return e;
        }
        return parsePostfix(false);
    }

    // A primary with its member accesses and argument lists. In a statement's head
    // (statementHead) a group after a blank may be the first argument; remember
    // whether the last group was such.
    ExprPtr parsePostfix(bool statementHead)
    {
        ExprPtr e;
        // Moving the operand out also empties pendingPrimary, so it is used once and the operands
        // after it come from the tokens again.
        if (pendingPrimary) {
            e = std::move(pendingPrimary);
        } else {
            e = parsePrimary();
        }
        lastGroupBelongsToArgs = false;
        while (true) {
            // A blank before the dot starts a new operand: "foo .bar" passes the With object's
            // member bar to foo, while "foo.bar" is a member of foo.
            if (isTok(Tok::Dot) && !cur().spaceBefore) {
                const Token at = cur();
                next();
                // Any word will do after a dot, reserved ones too, so this does not go through
                // expectName, which would refuse them.
                if (cur().kind != Tok::Ident)
                    fail(err::ExpectedIdentifier);
                auto m = makeExpr(ExprKind::Member, at);
                m->name = cur().text;
                m->left = std::move(e);
                deepen(*m, m->left.get());
                next();
                e = std::move(m);
                lastGroupBelongsToArgs = false;
                continue;
            }
            if (isTok(Tok::LParen)) {
                // A literal cannot be called and New takes no arguments, so the parenthesis is
                // left for the caller, where it usually proves to be an error.
                if (e->kind == ExprKind::Literal || e->kind == ExprKind::New)
                    return e;
                const Token at = cur();
                next();
                // Calls, array elements and indexed properties all become this node, because their
                // syntax is the same.
                auto c = makeExpr(ExprKind::Call, at);
                c->left = std::move(e);
                deepen(*c, c->left.get());
                if (!isTok(Tok::RParen)) {
                    while (true) {
                        // An omitted argument is kept as null, so "f(, b)" still has b in second
                        // place.
                        if (isTok(Tok::Comma)) {
                            c->args.push_back(nullptr);
                            next();
                            continue;
                        }
                        if (isTok(Tok::RParen)) {
                            c->args.push_back(nullptr);
                            break;
                        }
                        c->args.push_back(parseExpr());
                        deepen(*c, c->args.back().get());
                        if (isTok(Tok::Comma)) {
                            next();
                            if (isTok(Tok::RParen))
                                c->args.push_back(nullptr);
                            continue;
                        }
                        break;
                    }
                }
                expectTok(Tok::RParen, err::ExpectedRParen);
                e = std::move(c);
                // Set after the arguments are read, because parsing them runs through this method
                // again and resets the flag. A member access clears it as well, so after
                // "foo(a).bar" the group is no argument.
                lastGroupBelongsToArgs = statementHead;
                continue;
            }
            return e;
        }
    }

    ExprPtr parsePrimary()
    {
        const Token at = cur();
        switch (cur().kind) {
        case Tok::Literal: {
            auto e = makeExpr(ExprKind::Literal, at);
            e->value = cur().value;
            next();
            return e;
        }
        case Tok::String: {
            auto e = makeExpr(ExprKind::Literal, at);
            e->value = Variant(cur().text);
            next();
            return e;
        }
        case Tok::LParen: {
            next();
            auto e = makeExpr(ExprKind::Paren, at);
            // The parentheses stay in the tree as a node, since they carry meaning:
            // parseAssignOrCall builds the same node around the argument of "name(a)" to have it
            // passed by value.
            e->left = parseExpr();
            deepen(*e, e->left.get());
            expectTok(Tok::RParen, err::ExpectedRParen);
            return e;
        }
        case Tok::Dot: {
            // .member inside With
            next();
            if (cur().kind != Tok::Ident)
                fail(err::ExpectedIdentifier);
            // left stays unset, which is what tells ".x" from "a.x" in the tree. No check for an
            // enclosing With is made here.
            auto e = makeExpr(ExprKind::Member, at);
            e->name = cur().text;
            next();
            return e;
        }
        case Tok::Ident: {
            switch (cur().kw) {
            case Kw::True:
            case Kw::False: {
                auto e = makeExpr(ExprKind::Literal, at);
                e->value = Variant(cur().kw == Kw::True);
                next();
                return e;
            }
            case Kw::Empty: {
                // The value is left as constructed, since a default Variant is already Empty.
                auto e = makeExpr(ExprKind::Literal, at);
                next();
                return e;
            }
            case Kw::Null: {
                auto e = makeExpr(ExprKind::Literal, at);
                e->value = Variant::null();
                next();
                return e;
            }
            case Kw::Nothing: {
                auto e = makeExpr(ExprKind::Literal, at);
                e->value = Variant::nothing();
                next();
                return e;
            }
            case Kw::Me: {
                next();
                return makeExpr(ExprKind::Me, at);
            }
            case Kw::New: {
                next();
                auto e = makeExpr(ExprKind::New, at);
                e->name = expectName();
                return e;
            }
            case Kw::Not: {
                next();
                auto e = makeExpr(ExprKind::Unary, at);
                e->op = Op::Not;
                e->left = parseBinary(kNot);
                deepen(*e, e->left.get());
                return e;
            }
            default:
                // Reserved words such as Then or Loop end up here when an operand is missing, as
                // in "If Then", and give ExpectedExpression.
                if (!isContextualKeyword(cur().kw))
                    fail(err::ExpectedExpression);
                auto e = makeExpr(ExprKind::Name, at);
                e->name = cur().text;
                next();
                return e;
            }
        }
        default: fail(err::ExpectedExpression);
        }
    }

    std::vector<Token> t;
    size_t p = 0;
    Program* program = nullptr; // the script being parsed (not for an expression)
    // How many single-line Ifs are open on the current line; parseBlock sets it to 0 for its body
    // and restores it afterwards.
    int singleLineIf = 0;
    // Blocks and single-line If bodies count here and expressions in the next counter, each with
    // the full limit of its own.
    int blockNesting = 0;
    int exprNesting = 0;
    int procDepth = 0;
    ProcKind procKind = ProcKind::Sub;
    int loopDepthDo = 0;
    int loopDepthFor = 0;
    // Valid only right after parsePostfix returns, since the next expression parsed overwrites it.
    bool lastGroupBelongsToArgs = false;
    // An operand already read that the next parsePostfix has to use before any token; otherwise
    // null.
    ExprPtr pendingPrimary;
};

} // namespace

// Errors from the tokenizer and the parser pass through to the caller. The mode decides which part
// of the Program is filled: the expression alone, or the statements, procedures and classes.
Program parseProgram(const QString& text, ParseMode mode)
{
    Parser parser(tokenize(text));
    return mode == ParseMode::Expression ? parser.parseExpressionOnly() : parser.parseScript();
}

} // namespace vbs
