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

#include <atomic>
#include <chrono>
#include <thread>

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

    QString seen() const { return QStringLiteral("calls=[%1]").arg(calls.join(QLatin1Char(' '))); }

    QStringList calls;
    vbs::ScriptControl* control = nullptr;
};

// A run with T as TN; T(variant) makes the object, T::seen() tells what it saw.
template <typename T>
struct TnRun : ScriptRun {
    explicit TnRun(bool variant)
    {
        tn = vbs::makeObject<T>(variant);
        tn->control = &control;
        EXPECT_TRUE(control.addObject(QStringLiteral("TN"), tn));
    }
    // Everything a script can see of a run, and what TN saw, in one text.
    QString outcome(const QString& code)
    {
        const bool ok = run(code);
        const vbs::ScriptControlError& e = control.error();
        return QStringLiteral("ok=%1 printed=[%2] %3 error=%4 '%5' '%6' line %7 col %8")
            .arg(ok)
            .arg(printed.join(QLatin1Char('|')), tn->seen())
            .arg(e.number)
            .arg(e.description, e.source)
            .arg(e.line)
            .arg(e.column);
    }
    vbs::ObjRef<T> tn;
};

using ProbeRun = TnRun<Probe>;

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
    EXPECT_FALSE(early.tn->calls.isEmpty() && early.printed.isEmpty() && early.control.error().number == 0)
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

// A constant without a text form is listed, not raised.
TEST(EarlyBinding, TheListingShowsANullConstant)
{
    ProbeRun run(true);
    const QString code = listing(run.control, QStringLiteral("x = Null\nx = \"t\"\n"));
    EXPECT_TRUE(code.contains(QStringLiteral("(?)"))) << code.toStdString();
    EXPECT_TRUE(code.contains(QStringLiteral("(\"t\")"))) << code.toStdString();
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
        EXPECT_TRUE(run.tn->calls.isEmpty());
        EXPECT_EQ(run.printed, QStringList{QStringLiteral("odd7")});

        slot = Variant();
        args = {Variant::longValue(1)};
        ASSERT_FALSE(run.control.run(QStringLiteral("Check"), args));
        EXPECT_EQ(run.control.error().number, 424);
        EXPECT_EQ(run.control.error().description, QStringLiteral("Object required: 'TN'"));
        EXPECT_EQ(run.control.error().line, 5);
    }
}

// ---- Shortcuts: calls left out while the member has nothing to do -------------------------

// A stop hook and a poll as a host writes them, with their words: `busy` (any thread)
// and `pending` (the script's thread). Hook(n) stores n as the line; with kStep it
// records a step, with kStop it is True, with kInterrupt it stops the run. Poll
// records a delivery while kEvent is set and clears it. Raise sets bits of `pending`
// (a command that queues something), Line reads the stored line. With the shortcut
// the engine leaves the calls out while the words are zero; without, it calls every
// time; both must come out the same.
class Gate : public vbs::HostObject {
public:
    static constexpr std::uint32_t kStep = 1;
    static constexpr std::uint32_t kEvent = 2;
    static constexpr std::uint32_t kStop = 4;
    static constexpr std::uint32_t kInterrupt = 8;

    explicit Gate(bool shortcut) : HostObject(QStringLiteral("clGate"))
    {
        using P = vbs::HostParam;
        using T = vbs::ParamType;
        vbs::EarlyShortcut hookWords;
        vbs::EarlyShortcut pollWords;
        if (shortcut) {
            hookWords = {&busy, &pending, kStep | kStop | kInterrupt, &line};
            pollWords = {nullptr, &pending, kEvent, nullptr};
        }
        addEarlyMethod(
            QStringLiteral("Hook"), {P::required(QStringLiteral("nextLineNo"), T::Long)},
            [](void* self, const std::int32_t* a) { return static_cast<Gate*>(self)->hook(a[0]); }, this, false,
            hookWords);
        addEarlyMethod(
            QStringLiteral("Poll"), {}, [](void* self, const std::int32_t*) { return static_cast<Gate*>(self)->poll(); },
            this, false, pollWords);
        addEarlyMethod(
            QStringLiteral("Leave"), {}, [](void* self, const std::int32_t*) { return static_cast<Gate*>(self)->poll(); },
            this, true, pollWords);
        addMethod(QStringLiteral("Raise"), {P::required(QStringLiteral("bits"), T::Long)}, [this](vbs::HostCall& c) {
            pending |= std::uint32_t(c.longValue(0));
            return Variant();
        });
        addMethod(QStringLiteral("Line"), {}, [this](vbs::HostCall&) { return Variant::longValue(line); });
    }

    bool hook(std::int32_t n)
    {
        ++memberCalls;
        line = n;
        if (busy.exchange(0) != 0)
            calls.append(QStringLiteral("Step(%1)").arg(n));
        if (pending & kStep) {
            pending &= ~kStep;
            calls.append(QStringLiteral("Step(%1)").arg(n));
        }
        if ((pending & kInterrupt) && control)
            control->interrupt(kStopNumber, QStringLiteral("stopped"), QStringLiteral("TN"));
        return (pending & kStop) != 0;
    }
    bool poll()
    {
        ++memberCalls;
        if (pending & kEvent) {
            pending &= ~kEvent;
            calls.append(QStringLiteral("Event(%1)").arg(line));
        }
        return false;
    }

    QString seen() const
    {
        return QStringLiteral("calls=[%1] line=%2").arg(calls.join(QLatin1Char(' '))).arg(line);
    }

    std::atomic<std::uint32_t> busy{0};
    std::uint32_t pending = 0;
    std::int32_t line = 0;
    int memberCalls = 0;
    QStringList calls;
    vbs::ScriptControl* control = nullptr;
};

using GateRun = TnRun<Gate>;

class ShortcutLikeCall : public ::testing::TestWithParam<Case> {};

TEST_P(ShortcutLikeCall, SameOutcome)
{
    const QString code = QString::fromUtf8(GetParam().code);
    GateRun fast(true);
    GateRun slow(false);
    const QString fastOutcome = fast.outcome(code);
    EXPECT_EQ(fastOutcome.toStdString(), slow.outcome(code).toStdString()) << code.toStdString();
    // The case takes the shortcut at least once.
    EXPECT_LT(fast.tn->memberCalls, slow.tn->memberCalls) << code.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Shortcut, ShortcutLikeCall,
    ::testing::Values(
        Case{"Idle", "For i = 1 To 3\nIf TN.Hook(i + 0) Then Err.Raise 1100 + vbObjectError\nTN.Poll\n"
                     "If TN.Hook(20) Then Err.Raise 1100 + vbObjectError\nNext\nprint TN.Line"},
        Case{"LinesOfConstants", "If TN.Hook(3) Then Err.Raise 1100 + vbObjectError\nprint TN.Line\nTN.Hook 4\n"
                                 "print TN.Line\nTN.Hook \"5\"\nprint TN.Line"},
        // A command sets a word in the middle of a loop: the next call runs.
        Case{"WordSetMidLoop", "For i = 1 To 5\n  If TN.Hook(10 + i) Then Err.Raise 1100 + vbObjectError\n"
                               "  If i = 3 Then TN.Raise 2\n  TN.Poll\n  If i = 4 Then TN.Raise 1\nNext\nprint TN.Line"},
        Case{"StepDueAtOnce", "TN.Raise 1\nIf TN.Hook(7) Then Err.Raise 1100 + vbObjectError\n"
                              "If TN.Hook(8) Then Err.Raise 1100 + vbObjectError"},
        // A stop request: the hook is True from then on, resumed or not.
        Case{"StopRequested", "If TN.Hook(1) Then Err.Raise 1100 + vbObjectError\nTN.Raise 4\n"
                              "If TN.Hook(3) Then Err.Raise 1100 + vbObjectError\nprint \"after\""},
        Case{"StopRequestedResumed", "On Error Resume Next\nTN.Hook 1\nTN.Raise 4\nIf TN.Hook(3) Then Err.Raise 1100 + vbObjectError\n"
                                     "print Err.Number\nIf TN.Hook(5) Then Err.Raise 1100 + vbObjectError\n"
                                     "print TN.Line"},
        // The host's stop from the hook ends the run past On Error Resume Next, at the hook's line.
        Case{"InterruptFromHook", "On Error Resume Next\nFor i = 1 To 9\n  If i = 4 Then TN.Raise 8\n"
                                  "  If TN.Hook(i) Then Err.Raise 1100 + vbObjectError\nNext\nprint \"after\""},
        // Variables are converted, and fail, as in a call.
        Case{"VariableArguments", "x = 7\nTN.Hook x\nprint TN.Line\nx = \"abc\"\nTN.Hook x\nprint \"after\""},
        Case{"VariableTooLarge", "On Error Resume Next\nx = 3000000000\nIf TN.Hook(x) Then print \"then\"\n"
                                 "print Err.Number, TN.Line\nTN.Hook 6\nprint TN.Line"},
        Case{"Values", "x = TN.Hook(3)\nprint TypeName(x), x, TypeName(TN.Leave), TN.Poll()\nTN.Raise 2\n"
                       "print TypeName(TN.Leave)\nprint TypeName(TN.Leave)"},
        // Calls by name always reach the member.
        Case{"ByName", "TN.Hook 1\nWith TN\n  .Hook 2\n  print .Line\nEnd With\nSet t = TN\nt.Hook 3\nprint TN.Line\n"
                       "TN.Hook 4\nprint TN.Line"},
        Case{"InProcedures", "Sub S(n)\n  If TN.Hook(n) Then Err.Raise 1100 + vbObjectError\n  TN.Poll\nEnd Sub\n"
                             "For i = 1 To 3\n  S i * 100\n  If i = 2 Then TN.Raise 3\nNext\nprint TN.Line"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pairs: a poll and the next hook (or a hook and the poll its skip leads to) are
// checked at once; whichever word is set, the calls run as they would one by one.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ShortcutLikeCall,
    ::testing::Values(
        Case{"PollThenHook", "For i = 1 To 6\n  x = i\n  If i = 2 Then TN.Raise 2\n  If i = 3 Then TN.Raise 1\n"
                             "  If i = 4 Then TN.Raise 3\n  TN.Poll\n  If TN.Hook(30) Then Err.Raise 1100 + vbObjectError\n"
                             "Next\nprint TN.Line"},
        Case{"HookThenPoll", "For i = 1 To 6\n  If i = 2 Then TN.Raise 2\n  If i = 3 Then TN.Raise 1\n"
                             "  If TN.Hook(40) Then Err.Raise 1100 + vbObjectError\n  TN.Poll\n  x = TN.Line\nNext\n"
                             "print x"},
        Case{"Chain", "TN.Poll\nTN.Poll\nIf TN.Hook(3) Then Err.Raise 1100 + vbObjectError\nTN.Poll\n"
                      "If TN.Hook(5) Then Err.Raise 1100 + vbObjectError\nTN.Raise 2\nTN.Poll\nTN.Poll\n"
                      "If TN.Hook(9) Then Err.Raise 1100 + vbObjectError\nprint TN.Line"},
        // A jump to the second call of a pair runs it alone.
        Case{"JumpToSecond", "For i = 1 To 4\n  If i = 2 Then TN.Poll\n  If TN.Hook(50 + 0) Then print \"never\"\n"
                             "  If i = 3 Then TN.Raise 2 Else TN.Poll\n  If TN.Hook(60) Then Err.Raise 1100 + vbObjectError\n"
                             "Next\nprint TN.Line"},
        Case{"LoopCondition", "n = 0\nDo While Not TN.Hook(70)\n  TN.Poll\n  n = n + 1\n  If n = 3 Then TN.Raise 4\n"
                              "Loop\nprint n, TN.Line"},
        // A stop request ends the run at the hook of the pair, resumed or not.
        Case{"StopAtPair", "print 1\nTN.Raise 4\nTN.Poll\nIf TN.Hook(4) Then Err.Raise 1100 + vbObjectError\nprint 2"},
        Case{"StopAtPairResumed", "On Error Resume Next\nTN.Poll\nIf TN.Hook(3) Then Err.Raise 1100 + vbObjectError\n"
                                  "TN.Raise 4\nTN.Poll\nIf TN.Hook(6) Then Err.Raise 1100 + vbObjectError\n"
                                  "print Err.Number, TN.Line"},
        // The host's stop from the hook of a pair, past On Error Resume Next.
        Case{"InterruptAtPair", "On Error Resume Next\nFor i = 1 To 9\n  If i = 4 Then TN.Raise 8\n  TN.Poll\n"
                                "  If TN.Hook(80) Then Err.Raise 1100 + vbObjectError\nNext\nprint \"after\""},
        Case{"InProcedures", "Sub S()\n  TN.Poll\n  If TN.Hook(90) Then Err.Raise 1100 + vbObjectError\nEnd Sub\n"
                             "Function F()\n  If TN.Hook(91) Then Exit Function\n  TN.Poll\n  F = TN.Line\nEnd Function\n"
                             "For i = 1 To 3\n  S\n  print F()\n  If i = 2 Then TN.Raise 2\nNext"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EarlyShortcut, PollsAndHooksNextToEachOtherArePaired)
{
    const QString code = QStringLiteral("TN.Poll\nIf TN.Hook(2) Then Err.Raise 1100 + vbObjectError\nx = 1\n"
                                        "If TN.Hook(4) Then Err.Raise 1100 + vbObjectError\nTN.Poll\nx = 2\n"
                                        "TN.Poll\nTN.Hook x\nx = TN.Poll\nTN.Poll\n");
    GateRun fast(true);
    const QString listed = listing(fast.control, code);
    // Poll and hook, hook and poll; not a variable argument, nor a call whose value is kept.
    EXPECT_EQ(listed.count(QStringLiteral("EarlyPair")), 2) << listed.toStdString();
    GateRun slow(false);
    const QString slowListed = listing(slow.control, code);
    EXPECT_FALSE(slowListed.contains(QStringLiteral("EarlyPair"))) << slowListed.toStdString();
}

TEST(EarlyShortcut, PairWithAnotherObjectUnderTheNameCallsByName)
{
    GateRun run(true);
    ASSERT_TRUE(run.run(QStringLiteral("Sub Check(n)\n  TN.Poll\n  If TN.Hook(5) Then print \"stop\" & n\nEnd Sub\n")))
        << run.problems().toStdString();
    vbs::Interpreter& vm = run.control.interpreter();
    auto other = vbs::makeObject<Gate>(false);
    other->pending = Gate::kStop | Gate::kEvent;
    vm.global(vm.findGlobal(u"TN")->index) = Variant(static_cast<vbs::Object*>(other.get()));
    std::vector<Variant> args{Variant::longValue(6)};
    ASSERT_TRUE(run.control.run(QStringLiteral("Check"), args)) << run.problems().toStdString();
    EXPECT_EQ(other->calls, QStringList{QStringLiteral("Event(0)")});
    EXPECT_EQ(other->line, 5);
    EXPECT_EQ(run.tn->memberCalls, 0);
    EXPECT_EQ(run.tn->line, 0);
    EXPECT_EQ(run.printed, QStringList{QStringLiteral("stop6")});
}

TEST(EarlyShortcut, InterruptFromAnotherThreadEndsALoopOfPairs)
{
    GateRun run(true);
    std::thread stopper([&run] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        run.control.interrupt(kStopNumber, QStringLiteral("stopped"), QStringLiteral("TN"));
    });
    const bool ok = run.run(QStringLiteral("On Error Resume Next\nDo\n  TN.Poll\n"
                                           "  If TN.Hook(4) Then Err.Raise 1100 + vbObjectError\nLoop"));
    stopper.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(run.control.error().number, kStopNumber);
    EXPECT_GE(run.control.error().line, 2);
    EXPECT_LE(run.control.error().line, 5);
    EXPECT_EQ(run.tn->memberCalls, 0);
    EXPECT_EQ(run.tn->line, 4);
}

TEST(EarlyShortcut, LeftOutCallsOnlyStoreTheLine)
{
    GateRun run(true);
    ASSERT_TRUE(run.run(QStringLiteral("For i = 1 To 1000\n  If TN.Hook(42) Then Err.Raise 1100 + vbObjectError\n"
                                       "  TN.Poll\nNext\nx = TN.Hook(43)\nprint x")))
        << run.problems().toStdString();
    EXPECT_EQ(run.tn->memberCalls, 0);
    EXPECT_EQ(run.tn->line, 43);
    EXPECT_EQ(run.printed, QStringList{QStringLiteral("False")});
}

TEST(EarlyShortcut, WordSetOnAnotherThreadReachesTheMember)
{
    // A timer's flag: the loop ends when the hook has run a step.
    GateRun run(true);
    run.control.addFunction(QStringLiteral("steps"),
                            [&run](const vbs::Args&) { return Variant::longValue(int(run.tn->calls.size())); });
    std::atomic<bool> done{false};
    std::thread timer([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            run.tn->busy.store(1);
        }
    });
    const bool ok = run.run(QStringLiteral("Do\n  If TN.Hook(9) Then Err.Raise 1100 + vbObjectError\n"
                                           "  n = n + 1\nLoop Until steps() >= 3\nprint n > 3"));
    done = true;
    timer.join();
    ASSERT_TRUE(ok) << run.problems().toStdString();
    EXPECT_EQ(run.printed, QStringList{QStringLiteral("True")});
    EXPECT_EQ(run.tn->calls.first(), QStringLiteral("Step(9)"));
}

TEST(EarlyShortcut, AnotherObjectUnderTheNameIsCalledByName)
{
    GateRun run(true);
    ASSERT_TRUE(run.run(QStringLiteral("Sub Check(n)\n  If TN.Hook(n) Then print \"stop\" & n\nEnd Sub\n")))
        << run.problems().toStdString();
    vbs::Interpreter& vm = run.control.interpreter();
    auto other = vbs::makeObject<Gate>(false);
    other->pending = Gate::kStop;
    vm.global(vm.findGlobal(u"TN")->index) = Variant(static_cast<vbs::Object*>(other.get()));
    std::vector<Variant> args{Variant::longValue(5)};
    ASSERT_TRUE(run.control.run(QStringLiteral("Check"), args)) << run.problems().toStdString();
    EXPECT_EQ(other->line, 5);
    EXPECT_EQ(run.tn->line, 0);
    EXPECT_EQ(run.printed, QStringList{QStringLiteral("stop5")});
}

} // namespace
