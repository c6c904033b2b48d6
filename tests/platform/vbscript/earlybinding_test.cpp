// Members bound early: the compiler calls the host's function directly, and every
// call behaves as the same member declared the usual way (late-bound) does: the
// arguments it receives, the values it gives, the errors with their lines, the host's
// stop past On Error Resume Next.
#include "scripthelper.h"

#include "platform/vbscript/compiler.h"
#include "platform/vbscript/disassembler.h"
#include "platform/vbscript/hostobject.h"
#include "platform/vbscript/parser.h"

#include <gtest/gtest.h>

using vbs::Variant;

namespace {

constexpr std::int32_t kStopNumber = static_cast<std::int32_t>(0x8004044Cu);

// The same members twice: bound early, or declared with addMethod as members always
// were. Hook(n) is True for odd n, raises a script error for 99 and stops the run
// for 77; Pair(a, b) takes a Long and an Integer; Poll and Leave take nothing, Leave
// gives Empty.
class Probe : public vbs::HostObject {
public:
    explicit Probe(bool early) : HostObject(QStringLiteral("clProbe"))
    {
        using P = vbs::HostParam;
        using T = vbs::ParamType;
        const std::vector<P> hookParams{P::required(QStringLiteral("nextLineNo"), T::Long)};
        const std::vector<P> pairParams{P::required(QStringLiteral("a"), T::Long),
                                        P::required(QStringLiteral("b"), T::Integer)};
        if (early) {
            addEarlyMethod(
                QStringLiteral("Hook"), hookParams,
                [](void* self, const std::int32_t* a) { return static_cast<Probe*>(self)->hook(a[0]); }, this);
            addEarlyMethod(
                QStringLiteral("Pair"), pairParams,
                [](void* self, const std::int32_t* a) { return static_cast<Probe*>(self)->pair(a[0], a[1]); }, this);
            addEarlyMethod(
                QStringLiteral("Poll"), {}, [](void* self, const std::int32_t*) { return static_cast<Probe*>(self)->poll(); },
                this);
            addEarlyMethod(
                QStringLiteral("Leave"), {},
                [](void* self, const std::int32_t*) { return static_cast<Probe*>(self)->poll(); }, this, true);
        } else {
            addMethod(QStringLiteral("Hook"), hookParams, [this](vbs::HostCall& c) { return Variant(hook(c.longValue(0))); });
            addMethod(QStringLiteral("Pair"), pairParams,
                      [this](vbs::HostCall& c) { return Variant(pair(c.longValue(0), c.integer(1))); });
            addMethod(QStringLiteral("Poll"), {}, [this](vbs::HostCall&) { return Variant(poll()); });
            addMethod(QStringLiteral("Leave"), {}, [this](vbs::HostCall&) {
                poll();
                return Variant();
            });
        }
    }

    bool hook(std::int32_t n)
    {
        calls.append(QStringLiteral("Hook(%1)").arg(n));
        if (n == 99)
            throw vbs::ScriptError(5, QStringLiteral("hook refused"), QStringLiteral("Probe"));
        if (n == 77 && control)
            control->interrupt(kStopNumber, QStringLiteral("stopped"), QStringLiteral("TN"));
        return n % 2 != 0;
    }
    bool pair(std::int32_t a, std::int32_t b)
    {
        calls.append(QStringLiteral("Pair(%1,%2)").arg(a).arg(b));
        return a > b;
    }
    bool poll()
    {
        calls.append(QStringLiteral("Poll"));
        return false;
    }

    QStringList calls;
    vbs::ScriptControl* control = nullptr;
};

struct ProbeRun : ScriptRun {
    explicit ProbeRun(bool early)
    {
        probe = vbs::makeObject<Probe>(early);
        probe->control = &control;
        EXPECT_TRUE(control.addObject(QStringLiteral("TN"), probe));
    }
    // Everything a script can see of a run, in one text.
    QString outcome(const QString& code)
    {
        const bool ok = run(code);
        const vbs::ScriptControlError& e = control.error();
        return QStringLiteral("ok=%1 printed=[%2] calls=[%3] error=%4 '%5' '%6' line %7 col %8")
            .arg(ok)
            .arg(printed.join(QLatin1Char('|')), probe->calls.join(QLatin1Char(' ')))
            .arg(e.number)
            .arg(e.description, e.source)
            .arg(e.line)
            .arg(e.column);
    }
    vbs::ObjRef<Probe> probe;
};

QString listing(vbs::ScriptControl& control, const QString& code)
{
    vbs::ast::Program program = vbs::parseProgram(code);
    const auto unit = vbs::compileProgram(control.interpreter(), program, vbs::CompileMode::Global, nullptr);
    return vbs::disassemble(*unit);
}

struct Case {
    const char* name;
    const char* code;
};

class EarlyLikeLate : public ::testing::TestWithParam<Case> {};

TEST_P(EarlyLikeLate, SameOutcome)
{
    const QString code = QString::fromUtf8(GetParam().code);
    ProbeRun early(true);
    ProbeRun late(false);
    const QString earlyOutcome = early.outcome(code);
    const QString lateOutcome = late.outcome(code);
    EXPECT_EQ(earlyOutcome.toStdString(), lateOutcome.toStdString()) << code.toStdString();
    EXPECT_FALSE(early.probe->calls.isEmpty() && early.printed.isEmpty() && early.control.error().number == 0)
        << "the case shows nothing: " << code.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Calls, EarlyLikeLate,
    ::testing::Values(
        // The generated hook line, its Then part taken or not.
        Case{"HookFalse", "If TN.Hook(2) Then Err.Raise 1100 + vbObjectError\nprint \"after\""},
        Case{"HookTrueRaises", "print 1\nIf TN.Hook(3) Then Err.Raise 1100 + vbObjectError\nprint 2"},
        Case{"HookTrueResumed", "On Error Resume Next\nIf TN.Hook(3) Then Err.Raise 1100 + vbObjectError\n"
                                "print Err.Number, Err.Source"},
        Case{"PollStatements", "TN.Poll\nTN.Poll()\nCall TN.Poll\nprint TN.Poll, TypeName(TN.Leave)\nTN.Leave"},
        // Arguments: constants of every kind, variables, parameters, fields.
        Case{"Constants", "Const C = 9\nTN.Hook \"12\"\nTN.Hook 2.5\nTN.Hook 3.5\nTN.Hook True\nTN.Hook C\n"
                          "TN.Hook vbLong\nTN.Hook -4\nTN.Hook (5)\nTN.Hook #1/2/1900#\nTN.Pair 70000, \"-3\""},
        Case{"Variables", "Dim x, y\nx = 7\ny = \"8\"\nTN.Hook x\nTN.Hook y\nTN.Pair y, x\nx = Empty\nTN.Hook x\n"
                          "Dim a(1)\na(1) = 6\nTN.Hook a(1)\nprint TN.Hook(x), TN.Hook(a(1) + 1)"},
        Case{"InProcedures", "Sub S(n, ByVal m)\n  Dim k\n  k = n + m\n  TN.Hook n\n  TN.Hook m\n  TN.Hook k\nEnd Sub\n"
                             "Function F()\n  F = TN.Hook(11)\nEnd Function\nDim v\nv = 1\nS v, 2\nprint F()\n"
                             "Class K\n  Private f\n  Sub Go()\n    f = 13\n    TN.Hook f\n  End Sub\nEnd Class\n"
                             "Dim o\nSet o = New K\no.Go"},
        Case{"ConditionsOfLoops", "Dim n\nn = 0\nDo Until TN.Hook(n)\n  n = n + 1\nLoop\nDo While TN.Hook(n)\n"
                                  "  n = n + 1\nLoop\nWhile TN.Hook(n) : n = n + 2 : Wend\nprint n\n"
                                  "If TN.Pair(n, 1) Then print \"greater\" Else print \"not\""},
        Case{"ValuesAndTypes", "x = TN.Hook(1)\nprint TypeName(x), x, TN.Hook(2), Not TN.Hook(4)\n"
                               "Set d = CreateObject(\"Scripting.Dictionary\")\nd(TN.Hook(3)) = 1\nprint d.Exists(True)"},
        Case{"WithAndEval", "With TN\n  .Hook 21\n  print .Hook(22)\nEnd With\nExecute \"TN.Hook 23\"\n"
                            "print Eval(\"TN.Hook(24)\")\nSet t = TN\nt.Hook 25"},
        // Errors: conversions, argument counts, the member's own, with their lines.
        Case{"TextNoNumber", "x = 1\nTN.Hook \"abc\""},
        Case{"TooLargeForLong", "x = 1\nx = 2\nTN.Hook 3000000000"},
        Case{"TooLargeForInteger", "TN.Pair 1, 40000"},
        Case{"VariableTooLargeForInteger", "x = 40000\nTN.Pair 1, x"},
        Case{"NullArgument", "x = Null\nTN.Hook x"},
        Case{"NullConstant", "TN.Hook Null"},
        Case{"ObjectArgument", "Set x = CreateObject(\"Scripting.Dictionary\")\nTN.Hook x"},
        Case{"LeftOut", "\nTN.Hook"},
        Case{"LeftOutInList", "TN.Pair , 2"},
        Case{"TooMany", "TN.Hook 1, 2"},
        Case{"MemberRaises", "print 1\n\nTN.Hook 99\nprint 2"},
        Case{"MemberRaisesInCondition", "If TN.Hook(99) Then print \"then\"\nprint 2"},
        Case{"ErrorsResumed", "On Error Resume Next\nTN.Hook \"abc\"\nprint Err.Number\nErr.Clear\n"
                              "If TN.Hook(99) Then print \"then\", Err.Number\nprint \"next\"\n"
                              "Do While TN.Hook(\"x\")\n  print \"body\", Err.Number\n  Exit Do\nLoop"},
        Case{"NameCannotBeAssigned", "TN.Hook = 5"},
        // The host's stop: past On Error Resume Next, at the calling line.
        Case{"StopInHook", "On Error Resume Next\nprint 1\nIf TN.Hook(77) Then Err.Raise 1100 + vbObjectError\nprint 2"},
        Case{"StopInStatement", "Sub S()\n  On Error Resume Next\n  TN.Hook 77\n  print \"inner\"\nEnd Sub\n"
                                "On Error Resume Next\nS\nprint \"outer\""},
        Case{"StopInCondition", "On Error Resume Next\nx = 77\nDo While Not TN.Hook(x)\nLoop\nprint 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EarlyBinding, HookLinesAndPollsCompileToDirectCalls)
{
    ProbeRun run(true);
    const QString code = listing(run.control, QStringLiteral("If TN.Hook(2) Then Err.Raise 1100 + vbObjectError\n"
                                                             "TN.Poll\n"
                                                             "x = TN.Pair(x, 3)\n"
                                                             "TN.Hook \"abc\"\n"
                                                             "With TN : .Poll : End With\n"));
    EXPECT_EQ(code.count(QStringLiteral("JmpEarly")), 1) << code.toStdString();
    EXPECT_EQ(code.count(QStringLiteral("CallEarly")), 2) << code.toStdString();
    // Err.Raise, and the calls with a constant that does not convert and with With go by name.
    EXPECT_EQ(code.count(QStringLiteral("CallMember")), 3) << code.toStdString();

    ProbeRun late(false);
    const QString lateCode = listing(late.control, QStringLiteral("If TN.Hook(2) Then Err.Raise 1100 + vbObjectError\n"));
    EXPECT_FALSE(lateCode.contains(QStringLiteral("Early"))) << lateCode.toStdString();
}

TEST(EarlyBinding, AnotherObjectUnderTheNameIsCalledByName)
{
    // The engine's teardown empties the names before the code goes; a call compiled
    // for one object then meets another value there.
    for (bool early : {true, false}) {
        ProbeRun run(early);
        ASSERT_TRUE(run.run(QStringLiteral("Function CallHook(n)\n  CallHook = TN.Hook(n)\nEnd Function\n"
                                           "Sub Check(n)\n  If TN.Hook(n) Then print \"odd\" & n\nEnd Sub\n")))
            << run.problems().toStdString();
        vbs::Interpreter& vm = run.control.interpreter();
        Variant& slot = vm.global(vm.findGlobal(u"TN")->index);
        auto other = vbs::makeObject<Probe>(false);
        slot = Variant(static_cast<vbs::Object*>(other.get()));
        std::vector<Variant> args{Variant::longValue(5)};
        Variant result;
        ASSERT_TRUE(run.control.run(QStringLiteral("CallHook"), args, &result)) << run.problems().toStdString();
        EXPECT_EQ(result.tag(), Variant::TBool);
        EXPECT_TRUE(result.boolValue());
        args = {Variant::longValue(7)};
        ASSERT_TRUE(run.control.run(QStringLiteral("Check"), args)) << run.problems().toStdString();
        EXPECT_EQ(other->calls, (QStringList{QStringLiteral("Hook(5)"), QStringLiteral("Hook(7)")}));
        EXPECT_TRUE(run.probe->calls.isEmpty());
        EXPECT_EQ(run.printed, QStringList{QStringLiteral("odd7")});

        slot = Variant();
        args = {Variant::longValue(1)};
        ASSERT_FALSE(run.control.run(QStringLiteral("Check"), args));
        EXPECT_EQ(run.control.error().number, 424);
        EXPECT_EQ(run.control.error().description, QStringLiteral("Object required: 'TN'"));
        EXPECT_EQ(run.control.error().line, 5);
    }
}

} // namespace
