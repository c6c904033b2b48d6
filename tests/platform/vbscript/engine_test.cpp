// The engine as the scripting host uses it: errors with number, description and line,
// compilation before running, procedures called by name, reset, the safe subset,
// dialogs and the host's stop.
#include "scripthelper.h"

#include "platform/vbscript/hostobject.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using vbs::Variant;

namespace {

// Most cases start with a print statement, so empty output proves that the whole text is compiled
// before its first statement runs. A new ScriptRun per case keeps one case's error or output from
// reaching the next.
TEST(Compilation, SyntaxErrorsReportNumberAndLineAndNothingRuns)
{
    struct Case {
        const char* code;
        int number;
        int line;
    };
    const Case cases[] = {
        {"print 1\nx = (1 + 2\nprint 2\n", 1006, 2},
        {"print 1\nIf x Then\n  x = 2\n", 1014, 4},
        {"print 1\nx = \"abc\nprint 2\n", 1033, 2},
        {"print 1\nDim a(n)\n", 1026, 2},
        {"Sub A\nEnd Function\n", 1016, 2},
        {"print 1\nDim x, x\n", 1041, 2},
        {"print 1\n\nx = 1 +\n", 1023, 3},
        {"print 1\nLoop\n", 1038, 2},
        {"print 1\nExit Do\n", 1039, 2},
        {"print 1\nfoo(1, 2)\n", 1044, 2},
        {"print 1\nx = 1 $ 2\n", 1032, 2},
        {"print 1\nFor i = 1 To 2\nprint i\n", 1020, 4},
        {"print 1\nDo\nprint 2\nLoop While\n", 1023, 4},
        {"print 1\nSelect Case x\nCase 1\nprint 1\n", 1014, 5},
        {"print 1\nWhile x\nprint 2\n", 1018, 4},
        {"print 1\nClass A\nPublic Default Property Let X(v)\nEnd Property\nEnd Class\n", 1058, 3},
        {"print 1\nx = 1 _\n+ 2 )\n", 1025, 3},
        {"print 1\nWith x\nprint 2\n", 1014, 4},
        {"print 1\nPublic Default Sub A\nEnd Sub\n", 1048, 2},
        {"print 1\nSub A\nSub B\nEnd Sub\nEnd Sub\n", 1024, 3},
    };
    for (const auto& c : cases) {
        ScriptRun run;
        EXPECT_FALSE(run.run(QString::fromUtf8(c.code))) << c.code;
        const auto& e = run.control.error();
        EXPECT_EQ(e.number, c.number) << c.code << " -> " << describe(e).toStdString();
        EXPECT_EQ(e.line, c.line) << c.code;
        EXPECT_EQ(e.source, QStringLiteral("Microsoft VBScript compilation error"));
        // The description is compared with the engine's own table, so this list pins down the
        // numbers and not the wording.
        EXPECT_EQ(e.description, vbs::errorDescription(c.number));
        EXPECT_TRUE(run.printed.isEmpty()) << "code ran despite the syntax error: " << c.code;
    }
}

// The error keeps the source line without its line ending: with CRLF between the lines, the text
// must be "y = (2" with no trailing carriage return. The column is merely required to be positive,
// so its exact position may change without breaking this.
TEST(Compilation, ErrorCarriesTheLineText)
{
    ScriptRun run;
    ASSERT_FALSE(run.run(QStringLiteral("x = 1\r\ny = (2\r\nz = 3")));
    EXPECT_EQ(run.control.error().text, QStringLiteral("y = (2"));
    EXPECT_GT(run.control.error().column, 0);
}

// Unlike the compilation cases, these descriptions are spelled out, because many carry the name of
// the function, variable or member at fault, which the number alone would not show.
TEST(RuntimeErrors, NumberDescriptionAndLine)
{
    struct Case {
        const char* code;
        int number;
        const char* description;
        int line;
    };
    const Case cases[] = {
        {"x = 1\ny = 1 / 0\nprint 3", 11, "Division by zero", 2},
        {"StartCommunication", 13, "Type mismatch: 'StartCommunication'", 1},
        {"Option Explicit\nDim a\nx = 1", 500, "Variable is undefined: 'x'", 3},
        {"Set f = CreateObject(\"Scripting.FileSystemObject\")", 429,
         "ActiveX component can't create object: 'Scripting.FileSystemObject'", 1},
        {"Dim d\nSet d = CreateObject(\"Scripting.Dictionary\")\n\nd.Bogus 1", 438,
         "Object doesn't support this property or method: 'd.Bogus'", 4},
        {"x = CInt(\"40000\")", 6, "Overflow: 'CInt'", 1},
        {"Sub Inner()\n  x = Sqr(-1)\nEnd Sub\nInner", 5, "Invalid procedure call or argument: 'Sqr'", 2},
        {"Dim o\no.Go", 424, "Object required: 'o'", 2},
        {"x = Null\ny = Len(x) + CStr(x)", 94, "Invalid use of Null: 'CStr'", 2},
        {"Const C = 1\nC = 2", 501, "Illegal assignment: 'C'", 2},
    };
    for (const auto& c : cases) {
        ScriptRun run;
        EXPECT_FALSE(run.run(QString::fromUtf8(c.code))) << c.code;
        const auto& e = run.control.error();
        EXPECT_EQ(e.number, c.number) << c.code << " -> " << describe(e).toStdString();
        EXPECT_EQ(e.description, QString::fromUtf8(c.description)) << c.code;
        EXPECT_EQ(e.line, c.line) << c.code;
        EXPECT_EQ(e.source, QStringLiteral("Microsoft VBScript runtime error")) << c.code;
        EXPECT_TRUE(run.printed.isEmpty()) << c.code;
    }
}

// Values given to Err.Raise must reach the host unchanged, including a source that replaces the
// engine's own. vbObjectError is 0x80040000 and 1100 is 0x44C, which add up to 0x8004044C; the
// cast is needed because the error number is signed and this value is negative as 32 bits.
TEST(RuntimeErrors, RaisedErrorsKeepTheirValues)
{
    ScriptRun run;
    ASSERT_FALSE(run.run(QStringLiteral("x = 1\nErr.Raise vbObjectError + 1100, \"TN.Pause\", \"Bad value\"")));
    const auto& e = run.control.error();
    EXPECT_EQ(e.number, static_cast<std::int32_t>(0x8004044Cu));
    EXPECT_EQ(e.source, QStringLiteral("TN.Pause"));
    EXPECT_EQ(e.description, QStringLiteral("Bad value"));
    EXPECT_EQ(e.line, 2);
}

TEST(RuntimeErrors, LinesCountWithinEachAddedText)
{
    ScriptRun run;
    ASSERT_TRUE(run.run(QStringLiteral("Sub Fails()\n\n  x = 1 / 0\nEnd Sub")));
    ASSERT_FALSE(run.run(QStringLiteral("print 1\nFails")));
    EXPECT_EQ(run.control.error().line, 3) << "the line inside the procedure's own text";
    ASSERT_FALSE(run.run(QStringLiteral("print 1\n\nx = Eval(\"1 / 0\")")));
    EXPECT_EQ(run.control.error().line, 3) << "errors inside Eval report the calling line";
}

// Deep recursion has to end as VBScript error 28 and not as a crash of the process, however small
// the native stack is. The four scripts reach the engine's recursion by different routes, so a
// depth check missing from one of them shows up here.
TEST(RuntimeErrors, RunawayRecursionIsOutOfStackSpaceOnAnyStack)
{
    // Recursion by plain calls, by methods, by New in Class_Initialize and by Eval.
    const char* const recursions[] = {
        "Function F(n)\n  F = F(n + 1)\nEnd Function\nx = F(1)",
        "Class C\n  Function M(n)\n    M = Me.M(n + 1)\n  End Function\nEnd Class\nSet o = New C\nx = o.M(1)",
        "Class C\n  Public inner\n  Sub Class_Initialize()\n    Set inner = New C\n  End Sub\nEnd Class\nSet o = New C",
        "Function G(n)\n  G = Eval(\"H(n + 1)\")\nEnd Function\nFunction H(n)\n  H = G(n)\nEnd Function\nx = G(1)",
    };
    // Runs parallel to the recursions above: the line of the statement that recurses in each
    // script. An added script needs its entry here at the same index.
    const int lines[] = {2, 3, 4, 2};
    for (size_t stack : {size_t(0), size_t(256 * 1024), size_t(1024 * 1024)}) {
        for (size_t i = 0; i < std::size(recursions); ++i) {
            const QString code = QString::fromUtf8(recursions[i]);
            onStackOf(stack, [&] {
                // The engine is created inside the callback, so its construction, the run and its
                // destruction all take place on the stack under test.
                ScriptRun run;
                EXPECT_FALSE(run.run(code)) << code.toStdString();
                EXPECT_EQ(run.control.error().number, 28) << "stack " << stack << ": " << code.toStdString();
                EXPECT_EQ(run.control.error().line, lines[i]) << "stack " << stack << ": " << code.toStdString();
                // Catchable, and the engine is usable afterwards.
                ScriptRun caught;
                // The handler is set in the global code and the recursing procedures have none, so
                // the error has to unwind through all their calls before the script goes on after
                // the statement that started them. The sum afterwards shows that the engine still
                // evaluates normally once the stack is free again.
                EXPECT_TRUE(caught.run(QStringLiteral("On Error Resume Next\n") + code
                                       + QStringLiteral("\nok Err.Number = 28, \"caught: \" & Err.Number\n"
                                                        "On Error GoTo 0\nok 1 + 1 = 2, \"runs on\"")))
                    << "stack " << stack << ": " << caught.problems().toStdString();
                // Counting the checks proves that both ok lines were reached; a script that ended
                // early would otherwise have no failed check to show.
                EXPECT_EQ(caught.checks, 2) << "stack " << stack << ": " << code.toStdString();
            });
        }
    }
}

// Text the engine walks recursively when it compiles: chains of operators (as deep as
// they are long), parentheses, calls of calls, signs, member chains, nested blocks.
QString repeated(const char* piece, int count)
{
    return QString::fromUtf8(piece).repeated(count);
}

// The operator text includes its right-hand operand, and the first operand is already in the
// prefix, hence one repetition fewer than terms: chain(" + 1", 3) gives "x = 1 + 1 + 1" and a
// newline.
QString chain(const char* op, int terms)
{
    return QStringLiteral("x = 1") + repeated(op, terms - 1) + QStringLiteral("\n");
}

// Two separate bounds are tested: one for the size or depth of an expression, one for the nesting
// of blocks. Exceeding either must give an ordinary compilation error with a line, in place of
// exhausting the native stack while the compiler walks the text.
TEST(Compilation, OverDeepOrOverLongTextIsACompilationErrorOnAnyStack)
{
    constexpr int kTooLong = vbs::err::ExpressionTooComplex;
    constexpr int kTooDeep = vbs::err::NestingTooDeep;
    struct Case {
        const char* name;
        QString code;
        int number; // 0: runs
        int line;   // on the main thread's stack
    };
    // This text is long but not deep, so it has to compile. The length is inserted by arg(), which
    // applies to the last literal alone and not to the joined text, and the script then has to
    // find Len(x) = 10485752.
    const QString tenMegabytes(10 * 1024 * 1024 - 8, QLatin1Char('a'));
    const Case cases[] = {
        {"sum of 100,000 terms", chain(" + 1", 100000), kTooLong, 1},
        {"texts joined 100,000 times", chain(" & 1", 100000), kTooLong, 1},
        {"powers of 100,000 terms", chain(" ^ 1", 100000), kTooLong, 1},
        {"comparisons joined by Or", QStringLiteral("x = 1 = 1") + repeated(" Or 1 = 1", 50000), kTooLong, 1},
        // The line where the sum goes past the bound: term 4,000.
        {"sum continued over 5,000 lines", QStringLiteral("x = _\n") + repeated("1 + _\n", 5000) + QStringLiteral("1\n"),
         kTooLong, 4001},
        {"a 10 MB line of a sum", chain(" + 1", 10 * 1024 * 1024 / 4), kTooLong, 1},
        {"3,000 parentheses", QStringLiteral("x = ") + repeated("(", 3000) + QStringLiteral("1") + repeated(")", 3000),
         kTooLong, 1},
        {"3,000 calls of calls",
         QStringLiteral("Function f(a) : f = a : End Function\nx = ") + repeated("f(", 3000) + QStringLiteral("1") +
             repeated(")", 3000),
         kTooLong, 2},
        {"3,000 signs", QStringLiteral("x = ") + repeated("- ", 3000) + QStringLiteral("1"), kTooLong, 1},
        {"3,000 Not", QStringLiteral("x = ") + repeated("Not ", 3000) + QStringLiteral("True"), kTooLong, 1},
        {"10,000 members", QStringLiteral("x = a") + repeated(".b", 10000), kTooLong, 1},
        {"10,000 indexes", QStringLiteral("x = a") + repeated("(0)", 10000), kTooLong, 1},
        {"a constant in 3,000 parentheses",
         QStringLiteral("Const c = ") + repeated("(", 3000) + QStringLiteral("1") + repeated(")", 3000), kTooLong, 1},
        {"3,000 nested If blocks", repeated("If True Then\n", 3000) + repeated("End If\n", 3000), kTooDeep, 1001},
        {"3,000 nested For blocks", repeated("For i = 1 To 1\n", 3000) + repeated("Next\n", 3000), kTooDeep, 1001},
        {"3,000 nested Do blocks", repeated("Do\n", 3000) + repeated("Loop\n", 3000), kTooDeep, 1001},
        {"3,000 nested While blocks", repeated("While False\n", 3000) + repeated("Wend\n", 3000), kTooDeep, 1001},
        {"3,000 nested With blocks", repeated("With 1\n", 3000) + repeated("End With\n", 3000), kTooDeep, 1001},
        {"3,000 single-line Ifs", repeated("If True Then ", 3000) + QStringLiteral("x = 1"), kTooDeep, 1},
        // Within the bounds.
        {"sum of 3,999 terms", chain(" + 1", 3999) + QStringLiteral("ok x = 3999, \"sum\""), 0, 0},
        {"499 parentheses",
         QStringLiteral("x = ") + repeated("(", 499) + QStringLiteral("2") + repeated(")", 499) +
             QStringLiteral("\nok x = 2, \"parentheses\""),
         0, 0},
        {"999 nested If blocks",
         repeated("If True Then\n", 999) + QStringLiteral("x = 3\n") + repeated("End If\n", 999) +
             QStringLiteral("ok x = 3, \"blocks\""),
         0, 0},
        {"a 10 MB line of text", QStringLiteral("x = \"") + tenMegabytes + QStringLiteral("\" : ok Len(x) = %1, \"text\"")
                                                                              .arg(tenMegabytes.size()),
         0, 0},
    };
    for (size_t stack : {size_t(0), size_t(256 * 1024)}) {
        for (const Case& c : cases) {
            onStackOf(stack, [&] {
                ScriptRun run;
                const bool ran = run.run(c.code);
                const vbs::ScriptControlError& e = run.control.error();
                if (c.number == 0) {
                    // A small stack may not hold what the main thread's does: it says so.
                    const bool stackSaysSo = stack != 0 && (e.number == kTooLong || e.number == kTooDeep);
                    // If the text ran, its ok line must have held as well. If it did not, a small
                    // stack is the sole excuse, and just with one of the two limit errors; on the
                    // main stack a case meant to run has to run.
                    EXPECT_TRUE(ran ? run.problems().isEmpty() : stackSaysSo)
                        << c.name << ", stack " << stack << ": " << run.problems().toStdString();
                    return;
                }
                EXPECT_FALSE(ran) << c.name;
                EXPECT_EQ(e.number, c.number) << c.name << ", stack " << stack << ": " << describe(e).toStdString();
                EXPECT_EQ(e.source, QStringLiteral("Microsoft VBScript compilation error")) << c.name;
                // The exact line is that of the fixed bound, which the main stack has room to
                // reach. A smaller stack may run short sooner, so there any real line number is
                // accepted.
                if (stack == 0) {
                    EXPECT_EQ(e.line, c.line) << c.name;
                } else {
                    EXPECT_GT(e.line, 0) << c.name;
                }
            });
        }
    }
}

// An object of the host with typed members, as the scripting subsystem declares them.
class TestHostObject : public vbs::HostObject {
public:
    // The members are registered by name with typed parameters, and the engine converts the
    // arguments before it calls a handler. The handlers leave what arrived in public fields, so a
    // test runs a script and then compares those fields.
    TestHostObject() : HostObject(QStringLiteral("clScriptApp"))
    {
        using P = vbs::HostParam;
        using T = vbs::ParamType;
        // Without an argument the handler sees the default of 1, just as if the script had passed
        // it.
        addMethod(QStringLiteral("Pause"), {P::optionalParam(QStringLiteral("milliSeconds"), T::Long, Variant(1))},
                  [this](vbs::HostCall& c) {
                      pauses.append(c.longValue(0));
                      return Variant();
                  });
        // given() separates an omitted argument from one that equals the default. A call with 12,
        // nothing and True records "12|1|T|default": the middle value is 1 either way, but it did
        // not come from the script.
        addMethod(QStringLiteral("SetChannelSettings"),
                  {P::required(QStringLiteral("newSettings"), T::String),
                   P::optionalParam(QStringLiteral("channelNo"), T::Integer, Variant::integer(1)),
                   P::optionalParam(QStringLiteral("dontTest"), T::Boolean, Variant(false))},
                  [this](vbs::HostCall& c) {
                      lastSettings = QStringLiteral("%1|%2|%3|%4")
                                         .arg(c.string(0))
                                         .arg(c.integer(1))
                                         .arg(c.boolean(2) ? QStringLiteral("T") : QStringLiteral("F"))
                                         .arg(c.given(1) ? QStringLiteral("given") : QStringLiteral("default"));
                      return Variant(true);
                  });
        // Parameters declared by reference are not converted, and out() gives access to the
        // caller's own variable or array element. Exchanging the two Variants is therefore enough
        // for the script to see its arguments swapped.
        addMethod(QStringLiteral("Swap"), {P::reference(QStringLiteral("a")), P::reference(QStringLiteral("b"))},
                  [](vbs::HostCall& c) {
                      std::swap(c.out(0), c.out(1));
                      return Variant();
                  });
        // The getter comes first, then the type, then the setter. The setter reduces the assigned
        // value to a switch: 5 is stored as 1 and -1 as 0, so a script that reads the property
        // back can tell that its assignment went through the handler.
        addProperty(
            QStringLiteral("mode"), {}, [this](vbs::HostCall&) { return Variant::integer(mode); }, T::Integer,
            [this](vbs::HostCall& c) { mode = c.value().integerValue() > 0 ? 1 : 0; });
        // As the default member this also answers when the object itself is indexed: TN(3) and
        // TN.Item(3) both give "item3".
        addProperty(QStringLiteral("Item"), {P::required(QStringLiteral("index"), T::Long)},
                    [](vbs::HostCall& c) { return Variant(QStringLiteral("item%1").arg(c.longValue(0))); });
        setDefaultMember(QStringLiteral("Item"));
        // Reading and Set are registered separately under one name and have to work together as
        // one property. The Variant holds the assigned object, so a later read returns that same
        // object.
        addPropertySet(QStringLiteral("Target"), {}, [this](vbs::HostCall& c) { target = c.value(); });
        addProperty(QStringLiteral("Target"), {}, [this](vbs::HostCall&) { return target; });
        // Takes a number from the script, records it and answers with the stop flag. It does not
        // end the run itself; the script line that asks raises the error when the answer is True.
        addProperty(QStringLiteral("InternalTNF_Stop"), {P::required(QStringLiteral("nextLineNo"), T::Long)},
                    [this](vbs::HostCall& c) {
                        hookLines.append(c.longValue(0));
                        return Variant(stopRequest);
                    });
        // Interrupts the run that is calling this handler, then returns normally; the engine ends
        // the run once control is back with it. The number is vbObjectError + 1101. Where no
        // control was set, as for the objects added under the name App, the call does nothing.
        addMethod(QStringLiteral("Quit"), {}, [this](vbs::HostCall&) {
            if (control)
                control->interrupt(static_cast<std::int32_t>(0x8004044Du), QStringLiteral("quit"), QStringLiteral("TN"));
            return Variant();
        });
    }

    QList<int> pauses;
    QList<int> hookLines;
    QString lastSettings;
    std::int16_t mode = 0;
    Variant target;
    bool stopRequest = false;
    // Not owned. HostRun points it at its own control; it stays null in tests that add the object
    // by themselves.
    vbs::ScriptControl* control = nullptr;
};

// A ScriptRun whose script can reach the host object under the name TN. The base is constructed
// first, so the control already exists when its address is stored and the object is added.
struct HostRun : ScriptRun {
    HostRun()
    {
        tn = vbs::makeObject<TestHostObject>();
        tn->control = &control;
        EXPECT_TRUE(control.addObject(QStringLiteral("TN"), tn));
    }
    // A reference beside the one the control holds, so a test can read the recorded values after a
    // run.
    vbs::ObjRef<TestHostObject> tn;
};

// Member names match regardless of case, and each argument takes the type its parameter declares,
// whether the script passed a number or a text.
TEST(HostObjects, MembersByNameWithConversionsAndDefaults)
{
    HostRun run;
    ASSERT_TRUE(run.run(QStringLiteral(
        "TN.Pause 5\n"
        "tn.pause\n"
        "TN.PAUSE \"7\"\n"
        "TN.Pause 2.5\n"
        "ok TN.SetChannelSettings(\"COM1\"), \"result\"\n"
        "TN.SetChannelSettings 12, , True\n")))
        << run.problems().toStdString();
    // The text "7" becomes the number 7, the call without an argument adds the default 1, and 2.5
    // becomes 2 because VBScript rounds halves to the even neighbour.
    EXPECT_EQ(run.tn->pauses, (QList<int>{5, 1, 7, 2}));
    EXPECT_EQ(run.tn->lastSettings, QStringLiteral("12|1|T|default"));
    ASSERT_TRUE(run.run(QStringLiteral("TN.SetChannelSettings \"x\", 2")));
    EXPECT_EQ(run.tn->lastSettings, QStringLiteral("x|2|F|given"));
}

TEST(HostObjects, ArgumentsThatDoNotFitAreErrorsOfTheCallingLine)
{
    struct Case {
        const char* code;
        int number;
        int line;
    };
    const Case cases[] = {
        {"x = 1\nTN.SetChannelSettings \"a\", 40000", 6, 2},
        {"TN.SetChannelSettings \"a\", \"abc\"", 13, 1},
        {"\nTN.SetChannelSettings", 449, 2},
        {"TN.Pause 1, 2", 450, 1},
        {"x = 1\nx = 2\nTN.Bogus", 438, 3},
        {"TN.Pause Null", 94, 1},
    };
    for (const auto& c : cases) {
        HostRun run;
        EXPECT_FALSE(run.run(QString::fromUtf8(c.code))) << c.code;
        EXPECT_EQ(run.control.error().number, c.number) << c.code << " -> " << describe(run.control.error()).toStdString();
        EXPECT_EQ(run.control.error().line, c.line) << c.code;
    }
    HostRun run;
    ASSERT_FALSE(run.run(QStringLiteral("TN.StartCommunikation")));
    EXPECT_EQ(run.control.error().description,
              QStringLiteral("Object doesn't support this property or method: 'TN.StartCommunikation'"));
}

TEST(HostObjects, PropertiesDefaultMemberAndByRef)
{
    HostRun run;
    ASSERT_TRUE(run.run(QStringLiteral(
        "TN.mode = 5\n"
        "ok TN.Mode = 1, \"property read back: \" & TN.Mode\n"
        "TN.Mode = -1\n"
        "ok TN.Mode = 0, \"property switched off\"\n"
        "ok TN(3) = \"item3\", \"default member\"\n"
        "ok TN.Item(\"4\") = \"item4\", \"member converted to Long\"\n"
        "a = 1 : b = 2\n"
        "TN.Swap a, b\n"
        "ok a = 2 And b = 1, \"ByRef parameters write back\"\n"
        "Dim arr(1) : arr(0) = \"x\" : arr(1) = \"y\"\n"
        "TN.Swap arr(0), arr(1)\n"
        "ok arr(0) = \"y\", \"array elements by reference\"\n"
        "Set TN.Target = CreateObject(\"Scripting.Dictionary\")\n"
        "ok TypeName(TN.Target) = \"Dictionary\", \"Property Set\"\n"
        "ok TypeName(TN) = \"clScriptApp\", \"TypeName\"\n")))
        << run.problems().toStdString();
    EXPECT_TRUE(run.failures.isEmpty()) << run.problems().toStdString();
    // The name of an added object behaves like a constant: assigning to it gives the same number
    // 501 as assigning to a Const.
    ASSERT_FALSE(run.run(QStringLiteral("TN = 5")));
    EXPECT_EQ(run.control.error().number, 501) << "the object's name cannot be assigned";
}

TEST(HostObjects, MembersAsGlobalNames)
{
    ScriptRun run;
    auto app = vbs::makeObject<TestHostObject>();
    // The last argument makes the members of the object callable without its name and lets Me
    // refer to it outside classes. All three ways of calling have to reach the same object, which
    // the list of pauses confirms.
    ASSERT_TRUE(run.control.addObject(QStringLiteral("App"), app, true));
    ASSERT_TRUE(run.run(QStringLiteral("Pause 9\nok SetChannelSettings(\"s\"), \"function\"\nApp.Pause 10\n"
                                       "ok Me Is App, \"Me outside classes is that object\"\nMe.Pause 11")))
        << run.problems().toStdString();
    EXPECT_TRUE(run.failures.isEmpty()) << run.problems().toStdString();
    EXPECT_EQ(app->pauses, (QList<int>{9, 10, 11}));
    EXPECT_FALSE(run.control.addObject(QStringLiteral("app"), app)) << "names are unique regardless of case";
}

TEST(HostObjects, HostFunctionsAndTheirArguments)
{
    ScriptRun run;
    QStringList seen;
    // Functions added this way declare no parameters, so they receive the arguments as the script
    // wrote them. An omitted one keeps its place: for Collect(v, , 3) the count is 3 and
    // isMissing(1) is true. A write through ref(0) lands in the script's variable v.
    run.control.addFunction(QStringLiteral("Collect"), [&](const vbs::Args& a) {
        for (int i = 0; i < a.count(); ++i)
            seen << (a.isMissing(i) ? QStringLiteral("<missing>") : a[i].toString());
        if (a.count() > 0 && !a.isMissing(0))
            a.ref(0) = Variant(QStringLiteral("written"));
        return Variant::longValue(a.count());
    });
    ASSERT_TRUE(run.run(QStringLiteral("v = \"in\"\nn = Collect(v, , 3)\nok n = 3, \"count\"\nok v = \"written\", \"by reference\"")))
        << run.problems().toStdString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("in"), QStringLiteral("<missing>"), QStringLiteral("3")}));
}

TEST(StopHooks, GeneratedHookLinesCallTheHost)
{
    HostRun run;
    ASSERT_TRUE(run.run(QStringLiteral(
        "If TN.InternalTNF_Stop(2) Then Err.Raise 1100 + vbObjectError\n"
        "x = 1\n"
        "If TN.InternalTNF_Stop(4) Then Err.Raise 1100 + vbObjectError\n")))
        << run.problems().toStdString();
    EXPECT_EQ(run.tn->hookLines, (QList<int>{2, 4}));
    run.tn->stopRequest = true;
    ASSERT_FALSE(run.run(QStringLiteral("x = 1\nIf TN.InternalTNF_Stop(2) Then Err.Raise 1100 + vbObjectError\nprint 1")));
    EXPECT_EQ(run.control.error().number, static_cast<std::int32_t>(0x8004044Cu));
    EXPECT_EQ(run.control.error().line, 2);
    EXPECT_TRUE(run.printed.isEmpty());
}

// An interrupt is not an error that a script can handle: On Error Resume Next does not carry the
// run past it. The host still finds the number, description and source it passed, with the line of
// the statement that was running. The interrupt is used up by that run and does not affect the
// next one.
TEST(Interrupt, EndsTheRunPastOnErrorResumeNext)
{
    HostRun run;
    ASSERT_FALSE(run.run(QStringLiteral(
        "On Error Resume Next\n"
        "print \"before\"\n"
        "TN.Quit\n"
        "print \"after\"\n")));
    const auto& e = run.control.error();
    EXPECT_EQ(e.number, static_cast<std::int32_t>(0x8004044Du));
    EXPECT_EQ(e.description, QStringLiteral("quit"));
    EXPECT_EQ(e.source, QStringLiteral("TN"));
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(run.printed, QStringList{QStringLiteral("before")});
    // A later run starts afresh.
    EXPECT_TRUE(run.run(QStringLiteral("print \"again\""))) << run.problems().toStdString();
}

// Both the procedure and the global code have a handler active here. Had the interrupt been
// treated as an error at either level, one of the two prints would have appeared.
TEST(Interrupt, EndsARunFromInsideNestedCallsAndHandlers)
{
    HostRun run;
    ASSERT_FALSE(run.run(QStringLiteral(
        "Sub Inner()\n"
        "  On Error Resume Next\n"
        "  TN.Quit\n"
        "  print \"inner after\"\n"
        "End Sub\n"
        "On Error Resume Next\n"
        "Inner\n"
        "print \"outer after\"\n")));
    EXPECT_EQ(run.control.error().number, static_cast<std::int32_t>(0x8004044Du));
    EXPECT_TRUE(run.printed.isEmpty()) << run.printed.join(QLatin1Char(',')).toStdString();
}

TEST(Interrupt, StopsAnEndlessLoopFromAnotherThread)
{
    // Loops that never end by themselves, also those whose condition keeps failing
    // under On Error Resume Next (VBScript enters the body every time).
    const char* const loops[] = {
        "Do\n  x = x + 1\nLoop",
        "Do While 1 / 0 = 1\n  x = x + 1\nLoop",
        "Do While CInt(\"z\")\nLoop",
        "While 1 / 0\nWend",
        "Do Until x / 0 > 1\nLoop",
    };
    for (const char* loop : loops) {
        ScriptRun run;
        // An interrupt has no effect while nothing runs, so the other thread must not send it too
        // early, or the loop would go on forever. The script sets this flag itself by calling
        // Started, which proves that the run is under way; the flag is atomic because two threads
        // use it.
        std::atomic<bool> started{false};
        run.control.addFunction(QStringLiteral("Started"), [&](const vbs::Args&) {
            started = true;
            return Variant();
        });
        std::thread stopper([&] {
            while (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Gives the script time to get from the call of Started into the loop, so that the
            // interrupt meets the loop itself.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            run.control.interrupt(12345, QStringLiteral("stopped"));
        });
        QElapsedTimer timer;
        timer.start();
        const bool ok = run.run(QStringLiteral("On Error Resume Next\nStarted\n") + QString::fromUtf8(loop));
        // Joined before anything else, because the thread uses the flag and the control, both of
        // which end with this pass of the for loop.
        stopper.join();
        EXPECT_FALSE(ok) << loop;
        EXPECT_EQ(run.control.error().number, 12345) << loop;
        // Generous bound for a loaded machine: the loop checks at every iteration.
        EXPECT_LT(timer.elapsed(), 10000) << loop;
    }
}

// A request made before a run is dropped and not kept for later, so a host that stops too early
// does not end the next script.
TEST(Interrupt, HasNoEffectWhileNothingRuns)
{
    ScriptRun run;
    run.control.interrupt(1, QStringLiteral("early"));
    EXPECT_TRUE(run.run(QStringLiteral("print 1"))) << run.problems().toStdString();
    EXPECT_FALSE(run.control.isRunning());
}

// The host's poll: asked for by Ask, it is called at the next loop step or call of a
// script procedure, and stops the run there; Reached shows how far the script got.
struct PollRun : ScriptRun {
    PollRun()
    {
        // The callback captures nothing and receives its object through the void pointer. The cast
        // back has to name the type that was passed, which is PollRun and not its base.
        control.setPoll([](void* self) { static_cast<PollRun*>(self)->poll(); }, this);
        control.addFunction(QStringLiteral("Ask"), [this](const vbs::Args&) {
            // This merely leaves a request. The poll comes at the next check point, and the return
            // from this function is not one, so a script can ask and then carry on to the
            // statement under test.
            control.requestPoll();
            return Variant();
        });
        control.addFunction(QStringLiteral("Reached"), [this](const vbs::Args&) {
            reached = true;
            return Variant();
        });
    }
    // Runs while the script is in progress, so the interrupt takes effect on the current run. With
    // the initial stopAt of 1 the first poll ends it; with 5, four polls let the script continue
    // and the fifth ends it.
    void poll()
    {
        ++polls;
        if (polls >= stopAt)
            control.interrupt(4242, QStringLiteral("polled"));
    }
    int polls = 0;
    int stopAt = 1;
    bool reached = false;
};

// Where a check point lies between Ask and Reached, one poll ends the run and Reached is not
// called. In the last two cases there are just plain statements, If and Select Case, so no poll
// happens; this also shows that a call of a host function is not a check point.
TEST(Poll, ReachedAtEveryLoopStepAndEveryCallOfAScriptProcedure)
{
    struct Case {
        const char* code;
        bool stops; // false: no check point between Ask and Reached
    };
    // The For loops run up to a Double (1E9) and to a Long, and also downwards, so different kinds
    // of counting are covered. For Each and the procedure calls end by themselves, so a missed
    // poll shows as Reached being called; in the endless loops it would show as a run that does
    // not return.
    const Case cases[] = {
        {"Ask : Do : x = x + 1 : Loop : Reached", true},
        {"Ask : Do While True : Loop : Reached", true},
        {"Ask : Do : Loop Until False : Reached", true},
        {"Ask : While True : Wend : Reached", true},
        {"Ask : For i = 1 To 1E9 : Next : Reached", true},
        {"Ask : For i = 1 To 2000000000 : Next : Reached", true},
        {"Ask : For i = 2000000000 To 1 Step -1 : Next : Reached", true},
        {"Ask : For Each v In Array(1, 2, 3) : Next : Reached", true},
        {"Sub S : End Sub\nAsk : S : Reached", true},
        {"Function F(n) : F = n : End Function\nAsk : x = F(1) : Reached", true},
        {"Class C : Sub M : End Sub : End Class\nSet o = New C : Ask : o.M : Reached", true},
        {"On Error Resume Next\nAsk : Do : x = 1 / 0 : Loop : Reached", true},
        {"Ask : x = 1 : If x = 1 Then y = 2 Else y = 3\nReached", false},
        {"Ask : Select Case 1 : Case 1 : x = 1 : End Select : Reached", false},
    };
    for (const Case& c : cases) {
        PollRun run;
        const bool ok = run.run(QString::fromUtf8(c.code));
        EXPECT_EQ(ok, !c.stops) << c.code;
        EXPECT_EQ(run.reached, !c.stops) << c.code;
        EXPECT_EQ(run.polls, c.stops ? 1 : 0) << c.code;
        if (c.stops) {
            EXPECT_EQ(run.control.error().number, 4242) << c.code;
        }
    }
}

TEST(Poll, AskedFromAnotherThreadReachesALoopOnOneLine)
{
    // A timer thread asks about every millisecond, as the script host's pacer does;
    // the fifth poll stops the run.
    PollRun run;
    run.stopAt = 5;
    std::atomic<bool> done{false};
    // The thread does nothing but ask; poll() is called by the running script at its loop steps.
    // That is why the count of polls can be a plain int while the flag that ends this thread has
    // to be atomic.
    std::thread timer([&] {
        while (!done) {
            run.control.requestPoll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const bool ok = run.run(QStringLiteral("Do : x = x + 1 : Loop"));
    // Set once the run has returned, so requests keep coming until the fifth poll has ended the
    // loop. The join comes before the results are read and before the control goes out of scope.
    done = true;
    timer.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(run.control.error().number, 4242);
    EXPECT_EQ(run.polls, 5);
}

// The host finds procedures by name regardless of case, and a global variable does not count as
// one. For AddOne the argument 4 becomes 5 in the vector, because n is ByRef, and the result is 5
// * 10 = 50. An unknown name gives error 35, and too many arguments give 450, the same as a call
// from a script.
TEST(Procedures, CalledByNameFromTheHost)
{
    ScriptRun run;
    ASSERT_TRUE(run.run(QStringLiteral(
        "Dim received\n"
        "Sub TN_OnReceive()\n  received = received + 1\nEnd Sub\n"
        "Function AddOne(ByRef n)\n  n = n + 1\n  AddOne = n * 10\nEnd Function\n")));
    EXPECT_TRUE(run.control.hasProcedure(QStringLiteral("tn_onreceive")));
    EXPECT_FALSE(run.control.hasProcedure(QStringLiteral("TN_OnSend")));
    EXPECT_FALSE(run.control.hasProcedure(QStringLiteral("received")));
    EXPECT_TRUE(run.control.run(QStringLiteral("TN_OnReceive")));
    EXPECT_TRUE(run.control.run(QStringLiteral("TN_OnReceive")));
    Variant r;
    ASSERT_TRUE(run.control.eval(QStringLiteral("received"), r));
    EXPECT_EQ(r.toLong(), 2);
    std::vector<Variant> args{Variant::longValue(4)};
    ASSERT_TRUE(run.control.run(QStringLiteral("AddOne"), args, &r));
    EXPECT_EQ(r.toLong(), 50);
    EXPECT_EQ(args[0].toLong(), 5) << "ByRef parameters write back";
    EXPECT_FALSE(run.control.run(QStringLiteral("Missing")));
    EXPECT_EQ(run.control.error().number, 35);
    std::vector<Variant> tooMany{Variant(1), Variant(2)};
    EXPECT_FALSE(run.control.run(QStringLiteral("AddOne"), tooMany));
    EXPECT_EQ(run.control.error().number, 450);
}

// UseIt is compiled while Version still returns 1, but runs after the third text has replaced it.
// It must call the new function, so shared becomes 1 + 100 = 101; a call bound to the old function
// would give 2.
TEST(Procedures, LaterTextsSeeEarlierDefinitionsAndRedefine)
{
    ScriptRun run;
    ASSERT_TRUE(run.run(QStringLiteral("Dim shared\nshared = 1\nFunction Version()\n Version = 1\nEnd Function")));
    ASSERT_TRUE(run.run(QStringLiteral("Sub UseIt()\n shared = shared + Version()\nEnd Sub")));
    ASSERT_TRUE(run.run(QStringLiteral("Function Version()\n Version = 100\nEnd Function\nUseIt")));
    Variant r;
    ASSERT_TRUE(run.control.eval(QStringLiteral("shared"), r));
    EXPECT_EQ(r.toLong(), 101) << "the later definition replaces the earlier one";
    // A statement has its own entry point because the equals sign means assignment in a statement
    // and comparison in an expression, so eval() would not change the variable.
    ASSERT_TRUE(run.control.executeStatement(QStringLiteral("shared = shared * 2")));
    ASSERT_TRUE(run.control.eval(QStringLiteral("shared + 0"), r));
    EXPECT_EQ(r.toLong(), 202);
    EXPECT_FALSE(run.control.eval(QStringLiteral("shared +"), r));
    EXPECT_EQ(run.control.error().number, 1023);
}

TEST(Reset, DiscardsCodeVariablesAndObjects)
{
    ScriptRun run;
    auto app = vbs::makeObject<TestHostObject>();
    ASSERT_TRUE(run.control.addObject(QStringLiteral("App"), app));
    ASSERT_TRUE(run.run(QStringLiteral(
        "Class Noisy\n  Private Sub Class_Terminate()\n    print \"terminated\"\n  End Sub\nEnd Class\n"
        "Dim keep\nSet keep = New Noisy\nSub Proc()\nEnd Sub\n")));
    // One reference is held here and one by the control. After the reset the count must be back to
    // 1.
    EXPECT_EQ(app->refCount(), 2u);
    run.control.reset();
    EXPECT_EQ(run.printed, QStringList{QStringLiteral("terminated")}) << "objects end with the reset";
    EXPECT_EQ(app->refCount(), 1u) << "added objects are released";
    EXPECT_FALSE(run.control.hasProcedure(QStringLiteral("Proc")));
    // With the object gone, App is just an undeclared variable holding Empty, hence "object
    // required" and not an unknown member.
    EXPECT_FALSE(run.run(QStringLiteral("App.Pause 1")));
    EXPECT_EQ(run.control.error().number, 424);
    EXPECT_TRUE(run.control.addObject(QStringLiteral("App"), app)) << "the name is free again";
    // The script's global scope, kept by the host past a reset, knows nothing any more.
    Variant scope;
    ASSERT_TRUE(run.run(QStringLiteral("Dim v\nv = 1")));
    // App was added without making its members global, so Me is the script's own global scope
    // here. Holding it in a Variant keeps it alive past the reset, and a lookup must then answer
    // "unknown" and not return a member that no longer exists.
    ASSERT_TRUE(run.control.eval(QStringLiteral("Me"), scope));
    ASSERT_TRUE(scope.isObject());
    EXPECT_GT(scope.objectValue()->findMember(QStringLiteral("v")), 0);
    run.control.reset();
    EXPECT_EQ(scope.objectValue()->findMember(QStringLiteral("v")), vbs::Object::kUnknownMember);
    ScriptRun fresh;
    EXPECT_TRUE(fresh.run(QStringLiteral("Dim keep\nok IsEmpty(keep), \"new engine\"")));
}

TEST(Reset, ObjectsThatReferToEachOtherAreFreed)
{
    // Cycles keep each other alive while the script runs; the reset frees them (the
    // sanitizer build checks for leaks).
    ScriptRun run;
    // The two nodes refer to each other and the dictionary contains itself. With a, b and d set to
    // Nothing, no variable leads to them any more, so clearing the global variables would not be
    // enough to free them; the engine has to find such objects in another way.
    ASSERT_TRUE(run.run(QStringLiteral(
        "Class Node\n  Public Other\nEnd Class\n"
        "Dim a, b, d\nSet a = New Node : Set b = New Node\n"
        "Set a.Other = b : Set b.Other = a\n"
        "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"me\", d\n"
        "Set a = Nothing : Set b = Nothing : Set d = Nothing\n")))
        << run.problems().toStdString();
    run.control.reset();
}

TEST(SafeSubset, OnlySafeObjectsAreCreated)
{
    ScriptRun run;
    int made = 0;
    // The last argument marks the class as not safe for scripts. The factory counts its calls, so
    // the test can tell a refusal before creation from an object that was made and then withheld.
    run.control.registerProgId(
        QStringLiteral("Unsafe.Thing"),
        [&] {
            ++made;
            return vbs::ObjRef<vbs::Object>(vbs::makeObject<TestHostObject>());
        },
        false);
    EXPECT_TRUE(run.control.useSafeSubset());
    ASSERT_FALSE(run.run(QStringLiteral("Set x = CreateObject(\"Unsafe.Thing\")")));
    EXPECT_EQ(run.control.error().number, 429);
    EXPECT_EQ(made, 0);
    // With the subset off the same class can be created, and its name matches regardless of case.
    // An unknown name still gives 429, so a script cannot tell by the number whether a class was
    // refused or does not exist.
    run.control.setUseSafeSubset(false);
    ASSERT_TRUE(run.run(QStringLiteral("Set x = CreateObject(\"unsafe.thing\")\nx.Pause 3"))) << run.problems().toStdString();
    EXPECT_EQ(made, 1);
    ASSERT_FALSE(run.run(QStringLiteral("Set y = CreateObject(\"Other.Thing\")")));
    EXPECT_EQ(run.control.error().number, 429) << "unknown ProgIDs fail with the subset off as well";
    EXPECT_TRUE(run.run(QStringLiteral("Set y = CreateObject(\"Scripting.Dictionary\")")));
}

TEST(Dialogs, MessageAndInputBoxesGoToTheHost)
{
    ScriptRun run;
    // The answers are used in the order of the calls: 7 is vbNo and 2 is vbCancel. The third
    // message box has no answer prepared, and the script does not look at its result. A null
    // QString as the answer of an input box means that it was cancelled, which the script sees as
    // Empty.
    run.dialogs.messageBoxAnswers = {7, 2};
    run.dialogs.inputBoxAnswers = {QStringLiteral("typed"), QString()};
    ASSERT_TRUE(run.run(QStringLiteral(
        "ok MsgBox(\"Delete?\", vbYesNo + vbQuestion, \"Confirm\") = vbNo, \"answer No\"\n"
        "ok MsgBox(\"Go on?\", vbOKCancel) = vbCancel, \"answer Cancel\"\n"
        "ok InputBox(\"Name?\", \"Ask\", \"def\") = \"typed\", \"typed answer\"\n"
        "ok IsEmpty(InputBox(\"Again?\")), \"cancel gives Empty\"\n"
        "MsgBox 42\n")))
        << run.problems().toStdString();
    EXPECT_TRUE(run.failures.isEmpty()) << run.problems().toStdString();
    ASSERT_EQ(run.dialogs.messageBoxes.size(), 3);
    EXPECT_EQ(run.dialogs.messageBoxes[0].prompt, QStringLiteral("Delete?"));
    EXPECT_EQ(run.dialogs.messageBoxes[0].title, QStringLiteral("Confirm"));
    // The button and icon constants arrive added together as the script wrote them: vbYesNo is 4
    // and vbQuestion is 32.
    EXPECT_EQ(run.dialogs.messageBoxes[0].buttons, 4 + 32);
    EXPECT_EQ(run.dialogs.messageBoxes[2].prompt, QStringLiteral("42"));
    ASSERT_EQ(run.dialogs.inputBoxes.size(), 2);
    EXPECT_EQ(run.dialogs.inputBoxes[0].defaultText, QStringLiteral("def"));
}

} // namespace

namespace {

// Inside a call from the script, the host runs a procedure and adds more code on the same control.
// Both have to finish within the callback, and the outer loop then continues with its own state.
// Each event appends the 6 characters "event;", so the third result is 18, and the added statement
// has counted up to 3.
TEST(Reentrancy, HostCallbacksMayRunProceduresAndAddCode)
{
    ScriptRun run;
    int depth = 0;
    run.control.addFunction(QStringLiteral("Deliver"), [&](const vbs::Args&) {
        ++depth;
        std::vector<Variant> args{Variant(QStringLiteral("event"))};
        Variant result;
        const bool ok = run.control.run(QStringLiteral("OnEvent"), args, &result);
        EXPECT_TRUE(ok) << describe(run.control.error()).toStdString();
        EXPECT_TRUE(run.control.addCode(QStringLiteral("added = added + 1")));
        return result;
    });
    ASSERT_TRUE(run.run(QStringLiteral(
        "Dim log, added\n"
        "Function OnEvent(what)\n  log = log & what & \";\"\n  OnEvent = Len(log)\nEnd Function\n"
        "For i = 1 To 3\n  n = Deliver()\nNext\n"
        "ok log = \"event;event;event;\", \"callbacks ran: \" & log\n"
        "ok n = 18, \"their result\"\n"
        "ok added = 3, \"code added inside a callback ran\"\n")))
        << run.problems().toStdString();
    EXPECT_EQ(depth, 3);
    EXPECT_TRUE(run.failures.isEmpty()) << run.problems().toStdString();
}

// The failed inner run returns false and leaves its error for the callback to read, but the error
// does not travel on into the script that called Deliver. That script has no handler and must
// still reach its last print.
TEST(Reentrancy, AnErrorInANestedRunStaysThere)
{
    ScriptRun run;
    bool nestedFailed = false;
    run.control.addFunction(QStringLiteral("Deliver"), [&](const vbs::Args&) {
        nestedFailed = !run.control.run(QStringLiteral("Broken"));
        EXPECT_EQ(run.control.error().number, 11);
        return Variant();
    });
    ASSERT_TRUE(run.run(QStringLiteral("Sub Broken()\n  x = 1 / 0\nEnd Sub\nDeliver\nprint \"after\"")))
        << run.problems().toStdString();
    EXPECT_TRUE(nestedFailed);
    EXPECT_EQ(run.printed, QStringList{QStringLiteral("after")});
}

// The reset arrives while the engine is in the middle of calling the very function that asks for
// it. The engine ends the run, which therefore reports failure and does not print, and has
// discarded the code by the time the call returns to the host.
TEST(Reentrancy, ResetDuringARunTakesEffectAfterIt)
{
    ScriptRun run;
    run.control.addFunction(QStringLiteral("ResetNow"), [&](const vbs::Args&) {
        run.control.reset();
        return Variant();
    });
    EXPECT_FALSE(run.run(QStringLiteral("Sub Stays()\nEnd Sub\nResetNow\nprint \"not reached\"")));
    EXPECT_TRUE(run.printed.isEmpty());
    EXPECT_FALSE(run.control.hasProcedure(QStringLiteral("Stays")));
    // The reset also removed the host's functions; the engine runs fresh code.
    EXPECT_TRUE(run.run(QStringLiteral("x = 1"))) << run.problems().toStdString();
}

} // namespace
