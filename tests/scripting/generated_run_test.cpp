// The generated text on the real interpreter: it runs to the same results as the
// script it came from, its hooks announce the statements' lines, and the engine's
// error lines lead back to the file and line that failed; alike whether the hooks
// are bound early, as the program's TN binds them, or not.
#include "scripting/scriptpreprocessor.h"

#include "platform/vbscript/hostobject.h"
#include "platform/vbscript/scriptcontrol.h"
#include "settings/scriptfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Only what the generated lines call; it counts and remembers. Its members are bound
// early, as the program's TN binds them, or declared as ordinary members.
class HookCounter : public vbs::HostObject {
public:
    // Both ways of binding must offer the same names and change the same counters, because the
    // tests compare a run of one with a run of the other. A hook added to one branch has to be
    // added to the other too.
    explicit HookCounter(bool early = true) : HostObject(QStringLiteral("clScriptApp"))
    {
        using P = vbs::HostParam;
        const std::vector<P> hookParams{P::required(QStringLiteral("nextLineNo"), vbs::ParamType::Long)};
        if (early) {
            // The early callbacks are lambdas without captures, so the object reaches them as the
            // self pointer given after the lambda. Arguments come as a plain array of 32-bit
            // integers; a[0] is the announced line.
            addEarlyMethod(
                QStringLiteral("InternalTNF_Stop"), hookParams,
                [](void* self, const std::int32_t* a) { return static_cast<HookCounter*>(self)->hook(a[0]); }, this);
            addEarlyMethod(
                QStringLiteral("InternalTNF_PrepareOnReceive"), {},
                [](void* self, const std::int32_t*) { return static_cast<HookCounter*>(self)->poll(true, false); }, this);
            addEarlyMethod(
                QStringLiteral("InternalTNF_PrepareOnSend"), {},
                [](void* self, const std::int32_t*) { return static_cast<HookCounter*>(self)->poll(false, true); }, this);
            addEarlyMethod(
                QStringLiteral("InternalTNF_PrepareOnEvents"), {},
                [](void* self, const std::int32_t*) { return static_cast<HookCounter*>(self)->poll(true, true); }, this);
            addEarlyMethod(
                QStringLiteral("InternalTNF_LeaveEvent"), {},
                [](void* self, const std::int32_t*) {
                    ++static_cast<HookCounter*>(self)->leaves;
                    return false;
                },
                this, true);
            // Without this return the ordinary members would be added a second time under the same
            // names.
            return;
        }
        // In this form the stop hook is a property with a parameter, while the others are methods.
        // The generated text has to work with it unchanged.
        addProperty(QStringLiteral("InternalTNF_Stop"), hookParams,
                    [this](vbs::HostCall& c) { return vbs::Variant(hook(c.longValue(0))); });
        addMethod(QStringLiteral("InternalTNF_PrepareOnReceive"), {},
                  [this](vbs::HostCall&) { return vbs::Variant(poll(true, false)); });
        addMethod(QStringLiteral("InternalTNF_PrepareOnSend"), {},
                  [this](vbs::HostCall&) { return vbs::Variant(poll(false, true)); });
        addMethod(QStringLiteral("InternalTNF_PrepareOnEvents"), {},
                  [this](vbs::HostCall&) { return vbs::Variant(poll(true, true)); });
        addMethod(QStringLiteral("InternalTNF_LeaveEvent"), {}, [this](vbs::HostCall&) {
            ++leaves;
            return vbs::Variant();
        });
    }
    // Keeps the lines in the order of the calls, so comparing two lists also compares the path
    // through the script. With false as the answer, a script runs on to its end or to its own
    // error.
    bool hook(std::int32_t line)
    {
        ++hooks;
        lines.append(line);
        return false;
    }
    // Counts the two directions apart: the hook for both events raises each counter by one, the
    // others raise just one. Answering false means that no callback is started by a poll, so a
    // callback in these tests runs only when the script calls it by name.
    bool poll(bool receive, bool send)
    {
        receivePolls += receive ? 1 : 0;
        sendPolls += send ? 1 : 0;
        return false;
    }
    int hooks = 0;
    int receivePolls = 0;
    int sendPolls = 0;
    int leaves = 0;
    QList<int> lines;
};

// What is left of a run once its engine is gone. The result holds the reported values, each
// followed by a semicolon, so reporting -1, 8 and 2 gives "-1;8;2;". The error is of interest when
// ok is false.
struct Outcome {
    bool ok = false;
    QString result;
    vbs::ScriptControlError error;
};

// Runs the code in an engine of its own, so no variable or procedure carries over between runs.
// The caller keeps its reference to tn and can read the counters afterwards.
Outcome run(const QString& code, const vbs::ObjRef<vbs::Object>& tn)
{
    vbs::ScriptControl engine;
    Outcome out;
    engine.addFunction(QStringLiteral("report"), [&](const vbs::Args& a) {
        out.result += a[0].toString() + QLatin1Char(';');
        return vbs::Variant();
    });
    // TN and report must be known before addCode, which already executes the script's top-level
    // statements.
    engine.addObject(QStringLiteral("TN"), tn);
    out.ok = engine.addCode(code);
    // Copied here because the engine ends with this function.
    out.error = engine.error();
    return out;
}

// Builds a preprocessor that finds included files from the given folder. Any status but Ok counts
// as an unreadable file. An error message from the preprocessor fails the running test at once,
// even where the test looks only at the generated text.
ScriptPreprocessor makePreprocessor(const QString& folder)
{
    ScriptPreprocessor::Services services;
    services.readScriptFile = [](const QString& path, QString& text) {
        return readScriptFileText(path, text) == ScriptFileStatus::Ok;
    };
    services.showError = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
    return ScriptPreprocessor(ScriptPathResolver(folder), QString(), services);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct SameResultCase {
    const char* name;
    const char* script;
};

class SameResultTest : public ::testing::TestWithParam<SameResultCase> {};

TEST_P(SameResultTest, GeneratedRunsLikeTheScript)
{
    QTemporaryDir dir;
    const QString script = QString::fromUtf8(GetParam().script);
    // The untouched script runs first. This shows that the engine itself accepts it and gives the
    // result that the generated text is measured against, so no case needs an expected value.
    const Outcome plain = run(script, vbs::makeObject<HookCounter>());
    ASSERT_TRUE(plain.ok) << plain.error.description.toStdString() << " line " << plain.error.line;

    ScriptPreprocessor p = makePreprocessor(dir.path());
    ASSERT_TRUE(p.prepare(script));
    auto tn = vbs::makeObject<HookCounter>();
    const Outcome generated = run(p.generatedScript(), tn);
    ASSERT_TRUE(generated.ok) << generated.error.description.toStdString() << " line " << generated.error.line << "\n"
                              << p.generatedScript().toStdString();
    EXPECT_EQ(generated.result.toStdString(), plain.result.toStdString());
    // Equal results alone would also come from a text without any hooks. The lines checked next
    // may go one past the last generated line, because a hook announces the line that comes next.
    EXPECT_GT(tn->hooks, 0);
    // Every hook announces a line of the generated text.
    for (int line : tn->lines)
        EXPECT_TRUE(line >= 1 && line <= p.generatedLineCount() + 1) << line;
    // Bound early or not, the same hooks see the same lines.
    auto late = vbs::makeObject<HookCounter>(false);
    // A new counter is needed here, as the counts of the first run would otherwise add up with
    // these.
    EXPECT_EQ(run(p.generatedScript(), late).result, generated.result);
    EXPECT_EQ(late->lines, tn->lines);
    EXPECT_EQ(late->receivePolls, tn->receivePolls);
    EXPECT_EQ(late->leaves, tn->leaves);
}

// Several cases aim at what inserted lines could disturb. In Continuation a comment ending in an
// underscore must not take in the next line, or the "d" of "abcd" would be lost. In ErrorsResumed
// a hook between the division and the report must leave Err.Number alone. In Callbacks, Option
// Explicit must stay ahead of other statements, and an Exit Sub may stand behind a colon. Loops
// goes through 5, 7, 9, then 5, 1, -3, and adds 1 and 2 to report 0.
INSTANTIATE_TEST_SUITE_P(
    Constructs, SameResultTest,
    ::testing::Values(
        SameResultCase{"Blocks", "Dim a, r\r\na = 2\r\nIf a = 1 Then\r\n r = \"one\"\r\nElseIf a = 2 Then\r\n"
                                 " r = \"two\"\r\nElse\r\n r = \"many\"\r\nEnd If\r\nIf a > 1 Then r = r & \"!\" "
                                 "Else r = \"?\"\r\nreport r\r\n"},
        SameResultCase{"SelectCase", "Dim i, s\r\nFor i = 1 To 4\r\nSelect Case i\r\n  Case 1, 2\r\n    s = s & \"a\"\r\n"
                                     "  Case 3\r\n    s = s & \"b\"\r\n  Case Else\r\n    s = s & \"c\"\r\nEnd Select\r\n"
                                     "Next\r\nreport s\r\n"},
        SameResultCase{"Loops", "Dim i, n\r\nn = 0\r\nDo\r\n  n = n + 1\r\nLoop Until n >= 5\r\nWhile n < 9\r\n"
                                "  n = n + 2\r\nWend\r\nDo While n > 0 : n = n - 4 : Loop\r\nFor Each i In Array(1, 2)\r\n"
                                "  n = n + i\r\nNext\r\nreport n\r\n"},
        SameResultCase{"Continuation", "Dim s\r\ns = \"a\" & _\r\n    \"b\" &\t_\r\n    \"c\"\r\n' just a note _\r\n"
                                       "s = s & \"d\" ' trailing note _\r\nreport s\r\n"},
        SameResultCase{"ClassesAndProperties",
                       "Class Counter\r\n  Private m\r\n  Public Property Get Value\r\n    Value = m\r\n  End Property\r\n"
                       "  Public Property Let Value(v)\r\n    m = v\r\n  End Property\r\n  Public Sub Bump()\r\n"
                       "    m = m + 1\r\n    If m > 10 Then Exit Sub\r\n  End Sub\r\nEnd Class\r\n"
                       "Dim c\r\nSet c = New Counter\r\nc.Value = 4\r\nc.Bump\r\nWith c\r\n  .Bump\r\nEnd With\r\n"
                       "report c.Value\r\n"},
        SameResultCase{"FunctionsAndExits",
                       "Function F(n)\r\n  If n < 0 Then\r\n    F = -1\r\n    Exit Function\r\n  End If\r\n  F = n * 2\r\n"
                       "End Function\r\nreport F(-3)\r\nreport F(4)\r\nCall report(F(1))\r\n"},
        SameResultCase{"ErrorsResumed", "On Error Resume Next\r\nDim x\r\nx = 1 / 0\r\nreport Err.Number\r\n"
                                        "Err.Clear\r\nOn Error GoTo 0\r\nreport \"on\"\r\n"},
        SameResultCase{"Callbacks",
                       "Option Explicit\r\nDim got\r\ngot = 0\r\nreport \"start\"\r\nSub TN_OnReceive()\r\n"
                       "  got = got + 1\r\n  If got > 3 Then Exit Sub\r\n  got = got : Exit Sub\r\nEnd Sub\r\n"
                       "Function TN_OnSend()\r\n  Exit Function\r\nEnd Function\r\nTN_OnReceive\r\nreport got\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fixes how often the generated text polls, which the comparison of results cannot show.
// Declarations such as Dim and the Sub lines add no polls, so the count comes from the executed
// statements alone.
TEST(GeneratedRun, PollsAfterStatementsAndLeaveLinesInCallbacks)
{
    QTemporaryDir dir;
    ScriptPreprocessor p = makePreprocessor(dir.path());
    ASSERT_TRUE(p.prepare(QStringLiteral("Dim i\r\nFor i = 1 To 3\r\n  x = i\r\nNext\r\n"
                                         "Sub TN_OnReceive()\r\nEnd Sub\r\nSub TN_OnSend()\r\nEnd Sub\r\n"
                                         "TN_OnSend\r\n")));
    // The counts must be the same for both ways of binding, each with a counter that starts at
    // zero.
    for (bool early : {true, false}) {
        auto tn = vbs::makeObject<HookCounter>(early);
        const Outcome o = run(p.generatedScript(), tn);
        ASSERT_TRUE(o.ok) << o.error.description.toStdString();
        // For, then three times x = i and Next, then the call of TN_OnSend.
        EXPECT_EQ(tn->receivePolls, 1 + 3 * 2 + 1);
        // The script has a callback for each direction, so neither may be polled more often than
        // the other; here both come to 8.
        EXPECT_EQ(tn->sendPolls, tn->receivePolls);
        // Only TN_OnSend is called, and its end counts once. TN_OnReceive is defined but never
        // runs, so it adds nothing.
        EXPECT_EQ(tn->leaves, 1);
    }
}

// Follows an engine error back through the line matrix, once to a statement of the main script and
// once to a line inside an included file.
TEST(GeneratedRun, EngineErrorLinesLeadToFileAndLine)
{
    QTemporaryDir dir;
    // The file must be there before prepare, which reads it for the #include. The script names it
    // without its extension.
    ASSERT_TRUE(writeScriptFile(dir.path() + "/lib.pts",
                                QStringLiteral("' helpers\r\nSub Fail()\r\n  Dim z\r\n  z = 1 / 0\r\nEnd Sub\r\n")));
    const QString main = QStringLiteral("Dim a\r\n#include lib\r\na = %1\r\nIf a = 1 Then\r\n  a = a + _\r\n"
                                        "    CInt(\"x\")\r\nEnd If\r\n");
    for (int variant = 0; variant < 2; ++variant) {
        ScriptPreprocessor p = makePreprocessor(dir.path());
        // With a = 1 the If block runs and CInt("x") fails. With a = 0 the block is skipped and
        // the added eighth line calls Fail, which divides by zero in the included file.
        ASSERT_TRUE(p.prepare(variant == 0 ? main.arg(1) : main.arg(0) + QStringLiteral("Fail\r\n")));
        const Outcome o = run(p.generatedScript(), vbs::makeObject<HookCounter>());
        const Outcome late = run(p.generatedScript(), vbs::makeObject<HookCounter>(false));
        // The way TN is bound must not shift the line at which the engine reports the error.
        EXPECT_EQ(late.error.line, o.error.line);
        EXPECT_EQ(late.error.number, o.error.number);
        ASSERT_FALSE(o.ok);
        // The lookup below needs a real line of the generated text, so the test stops here if the
        // engine gave none.
        ASSERT_GT(o.error.line, 0);
        // Turns the generated line into a place in the sources. An includeIndex of 0 means the
        // main script, and 1 the first included file.
        const ScriptPosition at = p.lineMatrix().lookup(o.error.line);
        if (variant == 0) {
            // The type mismatch of the continued statement: its first or last line.
            EXPECT_EQ(o.error.number, 13);
            EXPECT_GE(at.sourceLine, 5);
            EXPECT_LE(at.sourceLine, 6);
            EXPECT_EQ(at.includeIndex, 0);
        } else {
            EXPECT_EQ(o.error.number, 11);
            EXPECT_EQ(at.sourceLine, 2);
            EXPECT_EQ(at.includeIndex, 1);
            EXPECT_EQ(at.includeLine, 4);
            EXPECT_TRUE(p.includeFile(1).endsWith(QStringLiteral("/lib.pts")));
        }
    }
}

} // namespace
