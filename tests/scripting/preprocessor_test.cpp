// The preprocessor on its own: line classes, continuations, include names, and the
// generated text with its line matrix, compared line by line.
#include "scripting/scriptpreprocessor.h"

#include "settings/scriptfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: lists of lines are compared as text, one line each.
void PrintTo(const QStringList& lines, std::ostream* os)
{
    *os << "\n" << lines.join(QLatin1Char('\n')).toStdString();
}

namespace {

// One source line with its line end, and the LINE_ constant expected for it.
struct ClassCase {
    const char* line;
    int lineClass;
};

class LineClassTest : public ::testing::TestWithParam<ClassCase> {};

// The failure text repeats the source line, because the two class numbers alone would not tell
// which row of the table broke.
TEST_P(LineClassTest, ClassOfLine)
{
    const ClassCase& c = GetParam();
    EXPECT_EQ(classifyScriptLine(QString::fromUtf8(c.line)), c.lineClass) << c.line;
}

// The rows come in near pairs that mark the borders between classes. "remaining" starts with Rem
// but is a statement, and "#includelib" lacks the blank that makes a directive. Exit Property is a
// plain statement while Exit Function has its own class. A callback counts as one only with "()"
// directly after its name: "Sub TN_OnSend ()" and "Sub TN_OnSend(x)" are ordinary procedure
// starts. Letter case and the width of blanks do not matter.
INSTANTIATE_TEST_SUITE_P(
    Table, LineClassTest,
    ::testing::Values(ClassCase{"\r\n", LINE_BLANK}, ClassCase{" \t  \r\n", LINE_BLANK},
                      ClassCase{"' a comment\r\n", LINE_COMMENT}, ClassCase{"   REM note\r\n", LINE_COMMENT},
                      ClassCase{"x = 1\r\n", LINE_STATEMENT}, ClassCase{"remaining = 1\r\n", LINE_STATEMENT},
                      ClassCase{"If a Then\r\n", LINE_STATEMENT}, ClassCase{"End If\r\n", LINE_STATEMENT},
                      ClassCase{"Const c = 3\r\n", LINE_STATEMENT}, ClassCase{"Exit For\r\n", LINE_STATEMENT},
                      ClassCase{"Exit Property\r\n", LINE_STATEMENT},
                      ClassCase{"End Function\r\n", LINE_END_PROCEDURE}, ClassCase{"end  sub\r\n", LINE_END_PROCEDURE},
                      ClassCase{"Exit Function\r\n", LINE_EXIT_PROCEDURE},
                      ClassCase{"\tExit\tSub\r\n", LINE_EXIT_PROCEDURE},
                      ClassCase{"End Property\r\n", LINE_END_PROPERTY}, ClassCase{"End Class\r\n", LINE_END_CLASS},
                      ClassCase{"End Select\r\n", LINE_END_SELECT}, ClassCase{"Function f(a)\r\n", LINE_PROCEDURE_START},
                      ClassCase{"Private Sub s\r\n", LINE_PROCEDURE_START},
                      ClassCase{"Public Property Get P\r\n", LINE_PROPERTY_START},
                      ClassCase{"Property Let P(v)\r\n", LINE_PROPERTY_START},
                      ClassCase{"Class Foo\r\n", LINE_CLASS_START}, ClassCase{"Select Case x\r\n", LINE_SELECT_CASE},
                      ClassCase{"  Case 1, 2\r\n", LINE_SELECT_CASE}, ClassCase{"Option Explicit\r\n", LINE_OPTION},
                      ClassCase{"Dim a, b\r\n", LINE_DECLARATION}, ClassCase{"Private m\r\n", LINE_DECLARATION},
                      ClassCase{"Public Default Function F\r\n", LINE_DECLARATION},
                      ClassCase{"Sub TN_OnSend()\r\n", LINE_ONSEND_START},
                      ClassCase{"Public  Sub  tn_onsend()\r\n", LINE_ONSEND_START},
                      ClassCase{"Function TN_OnSend()\r\n", LINE_ONSEND_START},
                      ClassCase{"Sub TN_OnSend\r\n", LINE_PROCEDURE_START},
                      ClassCase{"Sub TN_OnSend ()\r\n", LINE_PROCEDURE_START},
                      ClassCase{"Sub TN_OnSend(x)\r\n", LINE_PROCEDURE_START},
                      ClassCase{"Private Sub TN_OnReceive()\r\n", LINE_ONRECEIVE_START},
                      ClassCase{"#include lib\r\n", LINE_INCLUDE}, ClassCase{"  #INCLUDE \"lib\"\r\n", LINE_INCLUDE},
                      ClassCase{"\t#Include\t<lib>\r\n", LINE_INCLUDE}, ClassCase{"#includelib\r\n", LINE_STATEMENT}));

struct ContinueCase {
    const char* line;
    bool continues;
};

class ContinuationTest : public ::testing::TestWithParam<ContinueCase> {};

// A wrong answer here would put generated lines into the middle of a statement, or glue two
// statements together, so each row is checked apart from the generator.
TEST_P(ContinuationTest, StatementGoesOn)
{
    const ContinueCase& c = GetParam();
    EXPECT_EQ(lineContinues(QString::fromUtf8(c.line)), c.continues) << c.line;
}

// The underscore needs a blank or tab before it and may have blanks after it, so "a_" is just a
// name. It does not count inside a comment or a string. Finding the comment needs the quotes to be
// tracked: the apostrophe in "it's" opens no comment, so the underscore after that string still
// continues the line. A lone underscore continues nothing.
INSTANTIATE_TEST_SUITE_P(Table, ContinuationTest,
                         ::testing::Values(ContinueCase{"x = a + _\r\n", true}, ContinueCase{"x = a +\t_\r\n", true},
                                           ContinueCase{"x = a + _   \r\n", true}, ContinueCase{"x = a_\r\n", false},
                                           ContinueCase{"' note _\r\n", false},
                                           ContinueCase{"x = 1 ' note _\r\n", false},
                                           ContinueCase{"Rem note _\r\n", false},
                                           ContinueCase{"x = 1 : rem note _\r\n", false},
                                           ContinueCase{"x = \"it's\" & _\r\n", true},
                                           ContinueCase{"x = \" _\"\r\n", false}, ContinueCase{"_\r\n", false}));

struct IncludeNameCase {
    const char* line;
    const char* name;
};

class IncludeNameTest : public ::testing::TestWithParam<IncludeNameCase> {};

// The parser returns the name untouched: no suffix is added, backslashes stay and the letter case
// is kept. Turning it into a path is a later step, covered by the include tests below.
TEST_P(IncludeNameTest, NameAsWritten)
{
    const IncludeNameCase& c = GetParam();
    EXPECT_EQ(parseIncludeFileName(QString::fromUtf8(c.line)), QString::fromUtf8(c.name)) << c.line;
}

// The delimiter decides where the name ends. A bare name stops before the comment, so the further
// apostrophes in "it's 'quoted'" are harmless. Between quotes or angle brackets an apostrophe or a
// blank belongs to the name, as in "it's.pts" and "a b/c". A line that is no directive gives an
// empty name.
INSTANTIATE_TEST_SUITE_P(
    Table, IncludeNameTest,
    ::testing::Values(IncludeNameCase{"#include lib\r\n", "lib"}, IncludeNameCase{"#include \"Lib.pts\"\r\n", "Lib.pts"},
                      IncludeNameCase{"#INCLUDE <MyLib>\r\n", "MyLib"},
                      IncludeNameCase{"#include lib ' the helpers\r\n", "lib"},
                      IncludeNameCase{"#include lib ' it's 'quoted'\r\n", "lib"},
                      IncludeNameCase{"#include \"it's.pts\" ' comment\r\n", "it's.pts"},
                      IncludeNameCase{"#include <a b/c> 'x\r\n", "a b/c"},
                      IncludeNameCase{"   #include\tsub\\lib.pts\r\n", "sub\\lib.pts"},
                      IncludeNameCase{"x = 1\r\n", ""}));

// The generated script as lines without their CR LF.
QStringList generatedLines(const ScriptPreprocessor& p)
{
    // Text that ends in CR LF leaves one empty string after the last separator. Just that one is
    // removed, so a blank last line of the script itself survives: "x", CR LF, CR LF splits into
    // "x", "", "" and is returned as "x", "".
    QStringList lines = p.generatedScript().split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString hook(int n)
{
    return ScriptPreprocessor::makeStopCheckLine(n).chopped(2);
}

// The fixed lines that the generator inserts, also cut by the two characters of their line end.
// Taking them from the preprocessor keeps the expectations right when the wording of these lines
// changes.
const QString kRx = ScriptPreprocessor::receivePollLine().chopped(2);
const QString kTx = ScriptPreprocessor::sendPollLine().chopped(2);
const QString kRxTx = ScriptPreprocessor::eventsPollLine().chopped(2);
const QString kLeave = ScriptPreprocessor::leaveLine().chopped(2);

// Gives each test its own temporary script folder and collects the error texts of the
// preprocessors it makes. Since gtest builds a new fixture for each test, neither files nor
// messages carry over from one test to the next.
class PreprocessTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test works with a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString folder() const { return m_dir.path() + QLatin1Char('/'); }

    // Creates missing sub-folders first, so names such as "sub/lib.pts" work. ASSERT_TRUE needs a
    // function returning void and leaves just this helper: the calling test goes on after a failed
    // write, though it is marked as failed.
    void writeScript(const QString& name, const QString& text)
    {
        const QString path = folder() + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writeScriptFile(path, text)) << path.toStdString();
    }

    // Builds a preprocessor whose main script would be mainName in the temporary folder; the file
    // itself need not exist, as the text is handed to prepare(). An empty name stands for a script
    // that was never saved.
    ScriptPreprocessor make(const QString& mainName = QStringLiteral("main.pts"))
    {
        ScriptPreprocessor::Services services;
        // Whatever status other than Ok the reader returns becomes a plain false, which the
        // preprocessor reports as an error opening the include file.
        services.readScriptFile = [](const QString& path, QString& text) {
            return readScriptFileText(path, text) == ScriptFileStatus::Ok;
        };
        // The callback holds a pointer to the fixture, so a preprocessor made here must not
        // outlive the test. Two of them in one test append to the same list.
        services.showError = [this](const QString& message) { messages.append(message); };
        return ScriptPreprocessor(ScriptPathResolver(folder()), mainName.isEmpty() ? QString() : folder() + mainName,
                                  services);
    }

    // Generated lines with their recorded source lines, as "text|source".
    static QStringList withSources(const ScriptPreprocessor& p)
    {
        QStringList out;
        const QStringList lines = generatedLines(p);
        // The line matrix counts generated lines from 1 while the list counts from 0, hence i + 1.
        for (int i = 0; i < lines.size(); ++i)
            out.append(lines[i] + QStringLiteral("|") + QString::number(p.lineMatrix().lookup(i + 1).sourceLine));
        return out;
    }

    QTemporaryDir m_dir;
    QStringList messages;
};

// Shows the full pattern for a script with a receive callback. Outside the callback a statement
// gets a hook before it and a poll after it; inside it there are hooks but no polls, and the leave
// line comes right before End Sub.
TEST_F(PreprocessTest, CallbackExampleLineByLine)
{
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("a = 1\r\nb = 2\r\nSub TN_OnReceive()\r\nc = 3\r\nEnd Sub\r\n")));
    EXPECT_TRUE(p.scriptDefinesOnReceive());
    EXPECT_FALSE(p.scriptDefinesOnSend());
    const QStringList expected{hook(2) + "|1", "a = 1|1",        kRx + "|1",      hook(5) + "|1",    "b = 2|2",
                               kRx + "|2",     hook(7) + "|2",   "Sub TN_OnReceive()|3", hook(10) + "|3", "c = 3|4",
                               hook(12) + "|4", kLeave + "|5",   "End Sub|5"};
    EXPECT_EQ(withSources(p), expected);
}

// Without a callback there are no polls, so hooks and statements simply alternate. The last
// statement also has no line end here, and still comes out as a line of its own with a closing
// hook.
TEST_F(PreprocessTest, StatementsWithoutCallbacks)
{
    ScriptPreprocessor p = make();
    // LF-only lines, as the editor gives them.
    ASSERT_TRUE(p.prepare(QStringLiteral("a = 1\nb = 2\nc = 3")));
    const QStringList expected{hook(2) + "|1", "a = 1|1", hook(4) + "|1", "b = 2|2",
                               hook(6) + "|2", "c = 3|3", hook(8) + "|3"};
    EXPECT_EQ(withSources(p), expected);
}

// With both callbacks defined, one combined line polls for both events. It also follows If, Else
// and End If, so each branch gets its polls. The bodies of the two callbacks contain none, which
// keeps a callback from being entered again from within itself.
TEST_F(PreprocessTest, PollsFollowEveryStatementOutsideTheCallbacks)
{
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("If a Then\r\nx = 1\r\nElse\r\ny = 2\r\nEnd If\r\n"
                                         "Sub TN_OnSend()\r\nz = 1\r\nIf z Then Exit Sub\r\n  Exit Sub\r\nEnd Sub\r\n"
                                         "Sub TN_OnReceive()\r\nEnd Sub\r\n")));
    const QStringList lines = generatedLines(p);
    // Exit Sub on its own line gets a leave line just as End Sub does, since either one ends the
    // callback. The empty TN_OnReceive has no statement and so no hook, but still its leave line.
    const QStringList expected{hook(2),  "If a Then", kRxTx, hook(5),  "x = 1",  kRxTx, hook(8), "Else", kRxTx,
                               hook(11), "y = 2",     kRxTx, hook(14), "End If", kRxTx, hook(16), "Sub TN_OnSend()",
                               hook(19), "z = 1", hook(21), "If z Then Exit Sub", hook(23), kLeave, "  Exit Sub", kLeave,
                               "End Sub", "Sub TN_OnReceive()", kLeave, "End Sub"};
    EXPECT_EQ(lines, expected);
}

// VBScript allows no statement between Select Case and its first Case, so a hook there would make
// the generated script a syntax error. Hooks start again with the first statement inside the Case.
TEST_F(PreprocessTest, NothingBetweenSelectCaseAndItsFirstCase)
{
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("Select Case x\r\nCase 1\r\ny = 1\r\nEnd Select\r\n")));
    const QStringList expected{"Select Case x", "Case 1", hook(4), "y = 1", hook(6), "End Select", hook(8)};
    EXPECT_EQ(generatedLines(p), expected);
}

TEST_F(PreprocessTest, ContinuedStatementHasHooksOnlyAround)
{
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("x = 1 + _\r\n  2 +\t_\r\n  3\r\ny = x\r\n")));
    const QStringList expected{hook(2) + "|1", "x = 1 + _|1", "  2 +\t_|2", "  3|3",
                               hook(6) + "|3", "y = x|4",     hook(8) + "|4"};
    EXPECT_EQ(withSources(p), expected);
}

// The counterpart of the test above: an underscore at the end of a comment joins nothing. If it
// were taken for a continuation, the hooks before "x = 1" and "y = 2" would be missing.
TEST_F(PreprocessTest, CommentEndingInUnderscoreEndsThere)
{
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("' see below _\r\nx = 1 ' and _\r\ny = 2\r\n")));
    const QStringList expected{"' see below _", hook(3), "x = 1 ' and _", hook(5), "y = 2", hook(7)};
    EXPECT_EQ(generatedLines(p), expected);
}

// Calls preprocessScript() directly, without prepare(). Empty text still counts as one line, so
// the generated script is a lone CR LF.
TEST_F(PreprocessTest, EmptyScriptIsOneBlankLine)
{
    ScriptPreprocessor p = make();
    QString text;
    EXPECT_EQ(p.preprocessScript(text, 0), 1);
    EXPECT_EQ(p.generatedScript(), QStringLiteral("\r\n"));
}

// Quotes, angle brackets, a bare name with a comment and a "./" path must all lead to lib.pts,
// with the suffix added where it is left out.
TEST_F(PreprocessTest, IncludeFormsNameOneFileInTheScriptFolder)
{
    writeScript(QStringLiteral("lib.pts"), QStringLiteral("libValue = 7\r\n"));
    for (const QString& directive : {QStringLiteral("#include \"lib.pts\""), QStringLiteral("#include <lib>"),
                                     QStringLiteral("#INCLUDE lib ' helpers"), QStringLiteral("  #Include ./lib")}) {
        ScriptPreprocessor p = make();
        // The process's folder is elsewhere: names are taken relative to the script.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QDir::rootPath());
        const bool ok = p.prepare(QStringLiteral("a = 1\r\n") + directive + QStringLiteral("\r\nb = 2\r\n"));
        // The current folder belongs to the whole process, so it is put back before the assertion:
        // a failing ASSERT_TRUE returns at once and would leave the following tests in the root
        // folder.
        QDir::setCurrent(previous);
        ASSERT_TRUE(ok) << directive.toStdString() << messages.join(QLatin1Char('|')).toStdString();
        // Canonical paths are compared because the same file can be written in several ways, for
        // instance with "./" or through a linked temporary folder.
        EXPECT_EQ(QFileInfo(p.includeFile(1)).canonicalFilePath(), QFileInfo(folder() + "lib.pts").canonicalFilePath());
        EXPECT_TRUE(generatedLines(p).contains(QStringLiteral("libValue = 7")));
    }
}

// For a line from an include, sourceLine stays at the directive in the main script, however deep
// the nesting. includeIndex numbers the files in the order they are taken in, and includeLine
// counts within that file. The line from inner.pts is therefore recorded as 2, 2, 1, and lines of
// the main script have 0 for both include values.
TEST_F(PreprocessTest, IncludedLinesRecordFileAndLine)
{
    writeScript(QStringLiteral("lib.pts"), QStringLiteral("' helper\r\nlibValue = 7\r\n#include inner\r\n"));
    writeScript(QStringLiteral("inner.pts"), QStringLiteral("innerValue = 8\r\n"));
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("a = 1\r\n#include lib\r\nb = 2\r\n")));
    const QStringList lines = generatedLines(p);
    const int libLine = int(lines.indexOf(QStringLiteral("libValue = 7"))) + 1;
    const int innerLine = int(lines.indexOf(QStringLiteral("innerValue = 8"))) + 1;
    const int bLine = int(lines.indexOf(QStringLiteral("b = 2"))) + 1;
    const ScriptPosition lib = p.lineMatrix().lookup(libLine);
    EXPECT_EQ(lib.sourceLine, 2);
    EXPECT_EQ(lib.includeIndex, 1);
    EXPECT_EQ(lib.includeLine, 2);
    const ScriptPosition inner = p.lineMatrix().lookup(innerLine);
    EXPECT_EQ(inner.sourceLine, 2);
    EXPECT_EQ(inner.includeIndex, 2);
    EXPECT_EQ(inner.includeLine, 1);
    EXPECT_TRUE(p.includeFile(2).endsWith(QStringLiteral("/inner.pts")));
    const ScriptPosition b = p.lineMatrix().lookup(bLine);
    EXPECT_EQ(b.sourceLine, 3);
    EXPECT_EQ(b.includeIndex, 0);
    EXPECT_EQ(b.includeLine, 0);
}

// The two directives are spelled differently but resolve to the same path, and the comparison is
// made on that. The repeated one leaves a blank line in its place and uses up no include number,
// so includeFile(2) is empty.
TEST_F(PreprocessTest, SameFileTwiceGivesOneBlankLine)
{
    writeScript(QStringLiteral("lib.pts"), QStringLiteral("libValue = 7\r\n"));
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("#include lib\r\n#include \"lib.pts\"\r\n")));
    const QStringList expected{hook(2), "libValue = 7", hook(4), ""};
    EXPECT_EQ(generatedLines(p), expected);
    EXPECT_TRUE(p.includeFile(2).isEmpty());
}

// Rests on a file system where Lib.pts and lib.pts are two files. The exact spelling must win, and
// the other file must not be taken in as well.
TEST_F(PreprocessTest, NamesKeepTheirCase)
{
    writeScript(QStringLiteral("Lib.pts"), QStringLiteral("upper = 1\r\n"));
    writeScript(QStringLiteral("lib.pts"), QStringLiteral("lower = 1\r\n"));
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("#include Lib\r\n")));
    EXPECT_TRUE(generatedLines(p).contains(QStringLiteral("upper = 1")));
    EXPECT_FALSE(generatedLines(p).contains(QStringLiteral("lower = 1")));
}

// The name is written without a suffix and the folder holds just tools.PTS, so trying ".pts" alone
// would not be enough on a file system that tells case apart.
TEST_F(PreprocessTest, SuffixWrittenInCapitalsIsFound)
{
    writeScript(QStringLiteral("tools.PTS"), QStringLiteral("tools = 1\r\n"));
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("#include tools\r\n"))) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(generatedLines(p).contains(QStringLiteral("tools = 1")));
}

TEST_F(PreprocessTest, BackslashesAndSubFolders)
{
    writeScript(QStringLiteral("sub/lib.pts"), QStringLiteral("#include ..\\common\r\n"));
    writeScript(QStringLiteral("common.pts"), QStringLiteral("common = 1\r\n"));
    ScriptPreprocessor p = make();
    // An include's own relative names are taken from the script's folder too.
    EXPECT_FALSE(p.prepare(QStringLiteral("#include sub\\lib\r\n")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Script Preprocessor - Cannot find include file:\r\n")));
    // The path in the message is the cleaned one, with ".." already resolved, and lies above the
    // script folder. Had the name been taken from the folder of sub/lib.pts, common.pts would have
    // been found.
    EXPECT_TRUE(messages[0].endsWith(QDir::cleanPath(folder() + "../common.pts")));

    writeScript(QStringLiteral("sub/lib.pts"), QStringLiteral("#include common\r\n"));
    // A second preprocessor starts with no files recorded, so the failed run before it cannot
    // influence which includes count as repeated.
    ScriptPreprocessor q = make();
    ASSERT_TRUE(q.prepare(QStringLiteral("#include sub\\lib\r\n")));
    EXPECT_TRUE(generatedLines(q).contains(QStringLiteral("common = 1")));
}

// The name becomes part of the gtest test name, so it may contain just letters and digits. The
// message is the heading line of the error, without the path that follows it.
struct IncludeErrorCase {
    const char* name;
    const char* mainText;
    const char* message;
};

// Joins the folder and message list of PreprocessTest with a table of parameters;
// WithParamInterface adds the parameter without bringing in a second fixture base.
class IncludeErrorTest : public PreprocessTest, public ::testing::WithParamInterface<IncludeErrorCase> {};

TEST_P(IncludeErrorTest, MessageAndNoScript)
{
    writeScript(QStringLiteral("main.pts"), QStringLiteral("x = 1\r\n"));
    writeScript(QStringLiteral("back.pts"), QStringLiteral("#include main\r\n"));
    // The folder "sub" is not created in this test, so the path has to be cleaned as text before
    // it is compared with the main script.
    writeScript(QStringLiteral("dot.pts"), QStringLiteral("#include ./sub/../main.pts\r\n"));
    // A link has a path of its own, so comparing cleaned paths would miss it; the check has to see
    // through to the file behind it.
    QFile::link(folder() + "main.pts", folder() + "alias.pts");
    // A folder that carries a script's name exists but cannot be included, and counts as not
    // found.
    QDir().mkpath(folder() + "dir.pts");
    // Written with QFile instead of writeScript(), so it holds bare text that the script reader
    // does not accept. It is found but cannot be read, which is a different error from a missing
    // file.
    QFile notAScript(folder() + "plain.pts");
    ASSERT_TRUE(notAScript.open(QIODevice::WriteOnly));
    notAScript.write("just text\r\n");
    notAScript.close();

    const IncludeErrorCase& c = GetParam();
    ScriptPreprocessor p = make();
    EXPECT_FALSE(p.prepare(QString::fromUtf8(c.mainText)));
    // Exactly one message: after the first error nothing more may be reported, also when it arises
    // inside a nested include such as back.pts.
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.message) + QStringLiteral("\r\n")))
        << messages[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, IncludeErrorTest,
    ::testing::Values(
        IncludeErrorCase{"Missing", "#include nothere\r\n", "Script Preprocessor - Cannot find include file:"},
        IncludeErrorCase{"Folder", "#include dir.pts\r\n", "Script Preprocessor - Cannot find include file:"},
        IncludeErrorCase{"Self", "#include main\r\n",
                         "Script Preprocessing Error - Cannot use main script file as include file:"},
        IncludeErrorCase{"BackToMain", "#include back\r\n",
                         "Script Preprocessing Error - Cannot use main script file as include file:"},
        IncludeErrorCase{"ThroughDots", "#include dot\r\n",
                         "Script Preprocessing Error - Cannot use main script file as include file:"},
        IncludeErrorCase{"ThroughLink", "#include alias\r\n",
                         "Script Preprocessing Error - Cannot use main script file as include file:"},
        IncludeErrorCase{"Unreadable", "#include plain\r\n",
                         "Script Preprocessor Error - error opening include file:"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is tested from both sides with the same growing text. The run with 31 files must stay
// silent, because the single message expected at the end has to come from the run with 32.
TEST_F(PreprocessTest, ThirtyOneIncludesButNotThirtyTwo)
{
    QString main;
    for (int i = 1; i <= 32; ++i) {
        // arg() replaces both places marked %1, so file 3 contains "v3 = 3".
        writeScript(QStringLiteral("f%1.pts").arg(i), QStringLiteral("v%1 = %1\r\n").arg(i));
        main += QStringLiteral("#include f%1\r\n").arg(i);
        if (i == 31) {
            ScriptPreprocessor p = make();
            EXPECT_TRUE(p.prepare(main));
            EXPECT_TRUE(p.includeFile(31).endsWith(QStringLiteral("/f31.pts")));
        }
    }
    ScriptPreprocessor p = make();
    EXPECT_FALSE(p.prepare(main));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Script Preprocessor Error - maximum number of include files exceeded:\r\n") +
                               QDir::cleanPath(folder() + "f32.pts"));
}

// The callback comes after "x = 1" and in another file, yet that statement already has its send
// poll. Whether a callback exists must therefore be known for the whole script, includes too,
// before the polls are settled.
TEST_F(PreprocessTest, CallbackInIncludedFileIsFound)
{
    writeScript(QStringLiteral("events.pts"), QStringLiteral("Sub TN_OnSend()\r\nEnd Sub\r\n"));
    ScriptPreprocessor p = make();
    ASSERT_TRUE(p.prepare(QStringLiteral("x = 1\r\n#include events\r\n")));
    EXPECT_TRUE(p.scriptDefinesOnSend());
    EXPECT_EQ(generatedLines(p).mid(0, 3), (QStringList{hook(2), "x = 1", kTx}));
}

// Without a path of its own the script cannot be recognised as its own include, so main.pts is
// treated like any other file in the folder.
TEST_F(PreprocessTest, UnsavedScriptMayIncludeAnyFile)
{
    writeScript(QStringLiteral("main.pts"), QStringLiteral("x = 1\r\n"));
    ScriptPreprocessor p = make(QString());
    EXPECT_TRUE(p.prepare(QStringLiteral("#include main\r\n")));
}

// The table starts with one block and grows when a line beyond its end is written. Lines that were
// skipped on the way read as zero, and so do numbers outside the table, both 0 and one past the
// last, so callers need no range check.
TEST(ScriptLineMatrix, GrowsAndReadsUnwrittenAsZero)
{
    ScriptLineMatrix m;
    m.init();
    EXPECT_EQ(m.lastLine(), ScriptLineMatrix::kBlock);
    m.addLineNoToMatrix(600, 4, 2, 9);
    EXPECT_GE(m.lastLine(), 600);
    const ScriptPosition p = m.lookup(600);
    EXPECT_EQ(p.generatedLine, 600);
    EXPECT_EQ(p.sourceLine, 4);
    EXPECT_EQ(p.includeIndex, 2);
    EXPECT_EQ(p.includeLine, 9);
    EXPECT_EQ(m.lookup(599).sourceLine, 0);
    EXPECT_EQ(m.lookup(0).generatedLine, 0);
    EXPECT_EQ(m.lookup(m.lastLine() + 1).generatedLine, 0);
}

} // namespace
