/*
 * Turns the editor's text into the generated script in two passes. The first, prescanScript,
 * follows the includes to learn whether TN_OnSend or TN_OnReceive is defined; the second,
 * preprocessScript, copies the lines, expands the includes in place and adds stop hooks and the
 * event polls which that result calls for. Both classify lines with classifyScriptLine and open
 * files through openIncludeFile, which numbers them. m_position and m_matrix advance with the
 * output, so a generated line can be led back to its source.
 */
#include "scripting/scriptpreprocessor.h"

#include "core/pathutil.h"
#include "settings/projectpaths.h"
#include "settings/scriptfile.h"

#include <QFileInfo>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Tabs as blanks, runs of blanks as one, no leading blank, lower case.
QString normalizeLine(const QString& line)
{
    QString out;
    out.reserve(line.size());
    // A blank is held back until another character follows, which merges runs; at the start it is
    // dropped. A tab, "End", three blanks and "Sub" become "end sub", and a line of blanks alone
    // shrinks to its CR LF.
    bool pendingBlank = false;
    for (QChar c : line) {
        if (c == u'\t' || c == u' ') {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) {
            out += u' ';
            pendingBlank = false;
        }
        out += c.toLower();
    }
    if (pendingBlank)
        out += u' ';
    return out;
}

bool startsWithAny(const QString& text, std::initializer_list<const char16_t*> prefixes)
{
    for (const char16_t* p : prefixes)
        if (text.startsWith(QStringView(p)))
            return true;
    return false;
}

// The line up to a comment: an apostrophe outside a text in double quotes, or a
// Rem statement.
QString withoutComment(const QString& line)
{
    // A doubled quote inside a text closes and reopens it at once, so it needs no case of its own.
    bool inText = false;
    bool statementStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inText) {
            if (c == u'"')
                inText = false;
            continue;
        }
        if (c == u'"') {
            inText = true;
            statementStart = false;
        } else if (c == u'\'') {
            return line.left(i);
        } else if (c == u':') {
            statementStart = true;
        } else if (c != u' ' && c != u'\t') {
            // Rem counts only where a statement can start, at the beginning or after a colon, and
            // only as a whole word: a call of Remove is kept.
            if (statementStart && line.mid(i, 3).compare(QStringLiteral("rem"), Qt::CaseInsensitive) == 0 &&
                (i + 3 >= line.size() || line[i + 3] == u' ' || line[i + 3] == u'\t' || line[i + 3] == u'\r' ||
                 line[i + 3] == u'\n'))
                return line.left(i);
            statementStart = false;
        }
    }
    return line;
}

QString withoutLineEnd(QString line)
{
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

QString cutAtApostrophe(const QString& text)
{
    const qsizetype at = text.indexOf(u'\'');
    return at < 0 ? text : text.left(at);
}

// The physical lines of a text that ends with CR LF, each with its CR LF.
QStringList physicalLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    // The last line may lack its CR LF and then reaches to the end of the text.
    while (start < text.size()) {
        qsizetype end = text.indexOf(kCrLf, start);
        end = end < 0 ? text.size() : end + 2;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

// An empty text becomes one blank line.
void ensureFinalLineEnd(QString& text)
{
    if (!text.endsWith(kCrLf))
        text += kCrLf;
}

} // namespace

// The class comes from the first words of the normalized line, which still has its line end;
// whatever matches nothing is a statement. The longer prefixes are tested first: "Private Sub" has
// to be found before "Private" alone counts as a declaration.
int classifyScriptLine(const QString& line)
{
    const QString t = normalizeLine(line);
    if (t.startsWith(u"#include "))
        return LINE_INCLUDE;
    if (t.startsWith(u'\'') || t.startsWith(u"rem "))
        return LINE_COMMENT;
    if (t == kCrLf)
        return LINE_BLANK;
    if (t.startsWith(u"end function"))
        return LINE_END_PROCEDURE;
    if (t.startsWith(u"exit function"))
        return LINE_EXIT_PROCEDURE;
    if (t.startsWith(u"end property"))
        return LINE_END_PROPERTY;
    if (t.startsWith(u"end sub"))
        return LINE_END_PROCEDURE;
    if (t.startsWith(u"exit sub"))
        return LINE_EXIT_PROCEDURE;
    if (t.startsWith(u"end class"))
        return LINE_END_CLASS;
    if (t.startsWith(u"end select"))
        return LINE_END_SELECT;
    if (startsWithAny(t, {u"function ", u"public function ", u"private function ", u"sub ", u"public sub ",
                          u"private sub "})) {
        // A callback is recognised by its name with the empty parentheses directly behind it.
        if (t.contains(u" tn_onsend()"))
            return LINE_ONSEND_START;
        if (t.contains(u" tn_onreceive()"))
            return LINE_ONRECEIVE_START;
        return LINE_PROCEDURE_START;
    }
    if (startsWithAny(t, {u"property ", u"public property ", u"private property "}))
        return LINE_PROPERTY_START;
    if (t.startsWith(u"class "))
        return LINE_CLASS_START;
    if (t.startsWith(u"select case ") || t.startsWith(u"case "))
        return LINE_SELECT_CASE;
    if (t.startsWith(u"option "))
        return LINE_OPTION;
    if (startsWithAny(t, {u"dim ", u"private ", u"public "}))
        return LINE_DECLARATION;
    return LINE_STATEMENT;
}

// The comment is cut first, so an underscore at its end does not count. A blank must stand before
// the underscore, as a name may end in one.
bool lineContinues(const QString& line)
{
    QString work = withoutComment(withoutLineEnd(line));
    work.replace(u'\t', u' ');
    while (work.endsWith(u' '))
        work.chop(1);
    return work.endsWith(u" _");
}

QString parseIncludeFileName(const QString& line)
{
    if (classifyScriptLine(line) != LINE_INCLUDE)
        return {};
    // "#include" has 8 characters and the blank behind it is the ninth, hence the 9 below.
    const qsizetype at = line.indexOf(QStringLiteral("#include"), 0, Qt::CaseInsensitive);
    // The character right behind the directive is its blank (or tab).
    const QString rest = withoutLineEnd(line.mid(at + 9)).trimmed();
    QString name;
    if (rest.startsWith(u'"') || rest.startsWith(u'<')) {
        const QChar close = rest[0] == u'"' ? u'"' : u'>';
        const qsizetype end = rest.indexOf(close, 1);
        // Between delimiters an apostrophe belongs to the name: "it's.pts" stays whole. Without a
        // closing delimiter, or with none at all, it starts a comment.
        name = end < 0 ? cutAtApostrophe(rest.mid(1)) : rest.mid(1, end - 1);
    } else {
        name = cutAtApostrophe(rest);
    }
    return name.trimmed();
}

// The number is a line of the generated script. When TN reports a stop, the raised error ends the
// script at this point.
QString ScriptPreprocessor::makeStopCheckLine(int number)
{
    return QStringLiteral("If TN.InternalTNF_Stop(%1) Then Err.Raise 1100 + vbObjectError\r\n").arg(number);
}

// The polls deliver every waiting event themselves: the callback is called from
// inside the poll, which knows when it has returned, however it returned.
const QString& ScriptPreprocessor::receivePollLine()
{
    // The string is a function static, so the returned reference stays valid after the call.
    static const QString line = QStringLiteral("TN.InternalTNF_PrepareOnReceive\r\n");
    return line;
}

const QString& ScriptPreprocessor::sendPollLine()
{
    static const QString line = QStringLiteral("TN.InternalTNF_PrepareOnSend\r\n");
    return line;
}

const QString& ScriptPreprocessor::eventsPollLine()
{
    static const QString line = QStringLiteral("TN.InternalTNF_PrepareOnEvents\r\n");
    return line;
}

const QString& ScriptPreprocessor::leaveLine()
{
    static const QString line = QStringLiteral("TN.InternalTNF_LeaveEvent\r\n");
    return line;
}

ScriptPreprocessor::ScriptPreprocessor(const ScriptPathResolver& resolver, const QString& mainScriptPath,
                                       Services services)
    : m_resolver(resolver), m_services(std::move(services))
{
    // Resolved before the links are followed, so the comparison in openIncludeFile is between two
    // absolute paths. Without a main script the member stays empty and that comparison is skipped.
    if (!mainScriptPath.isEmpty())
        m_mainScriptCanonical = ScriptPathResolver::canonical(m_resolver.resolve(mainScriptPath));
    m_matrix.init();
}

// Both passes work on one normalized text. A callback may be defined below the code that needs its
// polls, so the first pass has to finish before a line is generated. False means an include
// failed, and its message has gone to showError.
bool ScriptPreprocessor::prepare(const QString& scriptText)
{
    // The editor's text may end its lines with LF alone.
    QString text = normalizeScriptText(scriptText);
    clearIncludeFiles();
    if (!prescanScript(text, 0))
        return false;
    return preprocessScript(text, 0) > 0;
}

QString ScriptPreprocessor::includeFile(int index) const
{
    // Index 0 stands for the main script and gives an empty path, as an index beyond the table
    // does.
    return index >= 1 && index <= kMaxIncludeFiles ? m_includePaths[static_cast<size_t>(index)] : QString();
}

void ScriptPreprocessor::clearIncludeFiles()
{
    m_includePaths.fill(QString());
    m_includeCanonical.fill(QString());
}

// A name with a suffix is taken as it is, one without gets ".pts": "tools" becomes "tools.pts". If
// no such file is found, the path is still returned, so that the error message can name it.
QString ScriptPreprocessor::resolveIncludeFileName(const QString& line) const
{
    if (classifyScriptLine(line) != LINE_INCLUDE)
        return {};
    const QString name = parseIncludeFileName(line);
    if (!getFileExtension(getFileNameFromPath(toNativeRelativePath(name))).isEmpty())
        return m_resolver.resolve(name);
    const QString path = m_resolver.resolve(name + QStringLiteral(".pts"));
    if (QFileInfo(path).isFile())
        return path;
    // Made on Windows, the file may carry the suffix in capitals.
    const QString other = findFileIgnoringSuffixCase(getDirectoryFromPath(path), getFileNameFromPath(path).chopped(4),
                                                     QStringLiteral(".pts"));
    return other.isEmpty() ? path : other;
}

// Returns the file's index from 1, or 0 after an error message. A file that already has an index
// returns it with an empty text, which also ends includes that lead back to themselves.
int ScriptPreprocessor::openIncludeFile(const QString& line, QString& includeText)
{
    includeText.clear();
    const QString path = resolveIncludeFileName(line);
    auto fail = [&](const QString& message) {
        if (m_services.showError)
            m_services.showError(message + kCrLf + path);
        return 0;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Script Preprocessor - Cannot find include file:"));
    // Compared by canonical path, so two spellings or a link to one file count as the same file.
    const QString canonical = ScriptPathResolver::canonical(path);
    if (!m_mainScriptCanonical.isEmpty() && canonical == m_mainScriptCanonical)
        return fail(QStringLiteral("Script Preprocessing Error - Cannot use main script file as include file:"));
    for (int i = 1; i <= kMaxIncludeFiles; ++i)
        if (m_includeCanonical[static_cast<size_t>(i)] == canonical)
            return i; // once per run: later directives for it include nothing
    if (!m_services.readScriptFile || !m_services.readScriptFile(path, includeText)) {
        includeText.clear();
        return fail(QStringLiteral("Script Preprocessor Error - error opening include file:"));
    }
    // A slot is taken only after the file was read, so a failed read uses none up. An empty
    // canonical path marks a free slot.
    for (int i = 1; i <= kMaxIncludeFiles; ++i) {
        if (m_includeCanonical[static_cast<size_t>(i)].isEmpty()) {
            m_includePaths[static_cast<size_t>(i)] = path;
            m_includeCanonical[static_cast<size_t>(i)] = canonical;
            return i;
        }
    }
    includeText.clear();
    return fail(QStringLiteral("Script Preprocessor Error - maximum number of include files exceeded:"));
}

bool ScriptPreprocessor::prescanScript(QString& text, int includeIndex)
{
    // Only the outermost call clears the flags; a nested one would lose what was found before its
    // #include.
    if (includeIndex == 0) {
        m_definesOnSend = false;
        m_definesOnReceive = false;
    }
    ensureFinalLineEnd(text);
    for (const QString& line : physicalLines(text)) {
        switch (classifyScriptLine(line)) {
        case LINE_INCLUDE: {
            QString includeText;
            const int index = openIncludeFile(line, includeText);
            if (index == 0)
                return false;
            if (!includeText.isEmpty() && !prescanScript(includeText, index))
                return false;
            break;
        }
        case LINE_ONSEND_START: m_definesOnSend = true; break;
        case LINE_ONRECEIVE_START: m_definesOnReceive = true; break;
        default: break;
        }
    }
    return true;
}

// A replaced line keeps its number and its matrix entry, so neither advances. Otherwise the origin
// is stored for the current number before the number moves on.
void ScriptPreprocessor::appendGeneratedLine(const QString& text, bool replaceLast, int sourceLineDelta)
{
    if (replaceLast) {
        m_generated.replace(text);
        return;
    }
    // A hook records the last line of the statement before it. In an included file
    // that is a line of the file; the main script's line stays its #include line.
    int source = m_position.sourceLine;
    int includeLine = m_position.includeLine;
    if (m_position.includeIndex == 0)
        source += sourceLineDelta;
    else
        includeLine = std::max(1, includeLine + sourceLineDelta);
    m_matrix.addLineNoToMatrix(m_position.generatedLine, std::max(1, source), m_position.includeIndex, includeLine);
    ++m_position.generatedLine;
    m_generated.append(text);
}

int ScriptPreprocessor::preprocessScript(QString& text, int includeIndex)
{
    if (includeIndex == 0) {
        m_position = ScriptPosition{1, 0, 0, 0};
        // The first pass filled the include table. Left as it was, openIncludeFile would take
        // every file as already included and return no text.
        clearIncludeFiles();
        m_matrix.init();
        m_generated.reset();
    }
    ensureFinalLineEnd(text);

    int n = 0;
    // A hook made after a statement waits here for the next line. If that is a statement too, its
    // own hook takes the place of the waiting one.
    QString pendingHook;
    QString continuation;
    bool continuationOpen = false;
    bool callbackOpen = false;
    auto newHook = [this] { return makeStopCheckLine(m_position.generatedLine + 1); };

    for (const QString& line : physicalLines(text)) {
        ++n;
        if (includeIndex == 0) {
            m_position.sourceLine = n;
            m_position.includeIndex = 0;
            m_position.includeLine = 0;
        } else {
            // sourceLine is not touched here, so it stays at the main script's #include line for
            // everything the file brings in.
            m_position.includeIndex = includeIndex;
            m_position.includeLine = n;
        }
        const int lineClass = classifyScriptLine(line);

        if (lineClass == LINE_INCLUDE && !continuationOpen) {
            QString includeText;
            // For a file included before, the empty text still adds one blank generated line.
            const int index = openIncludeFile(line, includeText);
            if (index == 0 || preprocessScript(includeText, index) < 0)
                return -1;
            continue; // the pending hook waits for the next line
        }

        // Only the first physical line of a continued statement gets a hook, because a line put in
        // between would break the statement apart.
        if (lineClass == LINE_STATEMENT && !continuationOpen)
            pendingHook = newHook();
        if (!pendingHook.isEmpty()) {
            appendGeneratedLine(pendingHook, false, -1);
            pendingHook.clear();
        }
        appendGeneratedLine(line, false, 0);

        if (lineContinues(line)) {
            // The parts are joined without their underscores, as only the whole shows the class:
            // "Dim a, _" followed by "b" is a declaration, while "b" alone would pass as a
            // statement.
            QString work = withoutLineEnd(line);
            work.replace(u'\t', u' ');
            while (work.endsWith(u' '))
                work.chop(1);
            work.chop(1); // the '_'
            continuation += work;
            continuationOpen = true;
            continue;
        }
        const QString logical = continuationOpen ? continuation + line : line;
        continuation.clear();
        continuationOpen = false;
        // Classes not named here leave no hook or poll behind them. After Select Case, for one,
        // VBScript accepts no statement before the first Case.
        switch (classifyScriptLine(logical)) {
        case LINE_STATEMENT:
        case LINE_END_SELECT:
            pendingHook = newHook();
            // While a callback is open no poll is written, so its own body does not ask for
            // further events.
            if (!callbackOpen) {
                if (m_definesOnReceive && m_definesOnSend)
                    appendGeneratedLine(eventsPollLine(), false, 0);
                else if (m_definesOnReceive)
                    appendGeneratedLine(receivePollLine(), false, 0);
                else if (m_definesOnSend)
                    appendGeneratedLine(sendPollLine(), false, 0);
            }
            break;
        case LINE_END_PROCEDURE:
        case LINE_EXIT_PROCEDURE:
            if (callbackOpen) {
                // The leave line has to run before the procedure is left. The End or Exit line is
                // already written, so the leave line replaces it and the line is written again
                // behind it. After an Exit the callback's body goes on, so it stays open.
                appendGeneratedLine(leaveLine(), true, 0);
                appendGeneratedLine(line, false, 0);
                if (classifyScriptLine(logical) == LINE_END_PROCEDURE)
                    callbackOpen = false;
            }
            break;
        case LINE_ONSEND_START:
        case LINE_ONRECEIVE_START: callbackOpen = true; break;
        default: break;
        }
    }
    // With no line left to take the waiting hook, it is written here; otherwise the last statement
    // would have no stop check behind it.
    if (!pendingHook.isEmpty())
        appendGeneratedLine(pendingHook, false, 0);
    return n;
}
