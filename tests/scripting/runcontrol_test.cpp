// Running scripts with the program's own host: results, error reports with the line
// they name, stops that nothing in the script can hold up, and the callbacks' state.
#include "scriptrig.h"

#include "scripting/scripterrorreport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {


// Besides the exit code, the host has to be back in its idle state, ready for another run.
TEST(RunControl, EmptyScriptSucceeds)
{
    ScriptRig rig;
    EXPECT_EQ(rig.run(QString()), ProgramMain::kExitNormal);
    EXPECT_TRUE(rig.messages().isEmpty()) << rig.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rig.program->scriptHost().scriptState(), SCRIPT_IDLE);
}

// A script that must fail, together with what the user sees of it: the text of the error box, the
// marked line and the help topic.
struct ReportCase {
    const char* name;
    const char* script;
    const char* report; // the start of the error box
    int line;           // marked in the editor, 0: none
    int help;
};

class RunErrorTest : public ::testing::TestWithParam<ReportCase> {};

// Runs each script to its failure and checks the box, the editor marks and that no later statement
// ran. The text of a script's own MsgBox arrives in reports(), while error boxes arrive in
// messages(), so the two cannot be confused.
TEST_P(RunErrorTest, BoxNamesTheLine)
{
    ScriptRig rig;
    // The project holds one sequence of each kind, so that "Nothing" fails because that name is
    // undefined and not because there are no sequences.
    rig.addSend(QStringLiteral("Hello"), QStringLiteral("48 69"));
    rig.addReceive(QStringLiteral("Ack"), QStringLiteral("06"));
    EXPECT_EQ(rig.run(QString::fromUtf8(GetParam().script)), ProgramMain::kExitScriptFailed);
    ASSERT_NE(rig.lastMessage(), nullptr);
    const MessageBoxRequest& box = *rig.lastMessage();
    // Just the start is compared, as the box may go on after the part that the table lists.
    EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(GetParam().report))) << box.text.toStdString();
    EXPECT_EQ(box.title, QStringLiteral("Travinel Studio Error"));
    EXPECT_EQ(box.helpContext, GetParam().help);
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    if (GetParam().line > 0) {
        // The failing line is marked while the error is shown and the mark is removed afterwards,
        // which gives one pair of entries.
        const QList<RecordingScriptWindow::Mark> expected{{GetParam().line, true}, {GetParam().line, false}};
        EXPECT_EQ(rig.scriptWindow.marks, expected);
    } else {
        EXPECT_TRUE(rig.scriptWindow.marks.isEmpty());
    }
    // Nothing after the failing statement ran.
    EXPECT_FALSE(rig.reports().contains(QStringLiteral("after")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunErrorTest,
    ::testing::Values(
        ReportCase{"RuntimeError", "Dim a\r\n\r\na = 1 / 0\r\nMsgBox \"after\"\r\n",
                   "Error in line 3\r\nVBScript: Division by zero\r\n(Run-time error 11)", 3, 40},
        ReportCase{"UnknownMember", "TN.SendSequense \"Hello\"\r\nMsgBox \"after\"\r\n",
                   "Error in line 1\r\nVBScript: Unknown Travinel script command or property: 'TN.SendSequense'", 1,
                   50},
        ReportCase{"MissingObjectName", "' start\r\nStartCommunication\r\nMsgBox \"after\"\r\n",
                   "Error in line 2\r\nVBScript: ", 2, 40},
        ReportCase{"SafeSubset", "Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\nMsgBox \"after\"\r\n",
                   "Error in line 1\r\nVBScript: ActiveX component can't create object", 1, 40},
        ReportCase{"CommandError", "x = 1\r\nTN.SendSequence \"Nothing\"\r\nMsgBox \"after\"\r\n",
                   "Error in line 2\r\nTN.SendSequence: Undefined Send Sequence \"Nothing\"\r\n", 2, 57},
        // A stop cannot be swallowed, and the report names the command's own line.
        ReportCase{"CommandErrorUnderResumeNext",
                   "On Error Resume Next\r\nTN.WaitForSequence \"Nothing\", 1, 10\r\nMsgBox \"after\"\r\n",
                   "Error in line 2\r\nTN.WaitForSequence: Undefined Receive Sequence \"Nothing\"\r\n", 2, 53},
        ReportCase{"GuardOutsideCallback", "a = 1\r\nb = TN.OnSend_GetData()\r\nMsgBox \"after\"\r\n",
                   "Error in line 2\r\nTN.OnSend_GetData: Only allowed inside the TN_OnSend() subroutine\r\n", 2, 66},
        ReportCase{"SyntaxError", "a = 1\r\nIf a Then\r\nMsgBox \"after\"\r\n", "", 0, 40},
        ReportCase{"PauseNegative", "TN.Pause -1\r\nMsgBox \"after\"\r\n",
                   "Error in line 1\r\nTN.Pause: Pause time -1 is negative\r\n", 1, 55},
        ReportCase{"PauseTooLong", "TN.Pause 86000001\r\nMsgBox \"after\"\r\n",
                   "Error in line 1\r\nTN.Pause: Pause time 86000001 exceeds maximum possible value (86000000 "
                   "milliseconds)\r\n",
                   1, 55}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunControl, ContinuedStatementIsReportedWithinItsLines)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("Ack"), QStringLiteral("06"));
    rig.run(scriptLines({"a = 1", "TN.WaitForSequence _", "   \"Ack\", _", "   1, 86000000", "MsgBox \"after\""}));
    ASSERT_NE(rig.lastMessage(), nullptr);
    const QString text = rig.lastMessage()->text;
    EXPECT_TRUE(text.contains(QStringLiteral("Parameter 'timeout'=86000000 exceeds maximum possible value")));
    // "Error in line " has 14 characters, so the digit is at index 14. If something else stood
    // there, toInt() would give 0 and the lower bound would fail.
    const int line = text.mid(14, 1).toInt();
    EXPECT_GE(line, 2);
    EXPECT_LE(line, 4);
}

TEST(RunControl, ErrorInIncludedFileNamesFileAndLine)
{
    ScriptRig rig;
    rig.writeScript(QStringLiteral("helpers"), scriptLines({"' helpers", "Sub Divide(n)", "  x = n / 0", "End Sub"}));
    EXPECT_EQ(rig.run(scriptLines({"a = 1", "#include helpers", "Divide 4", "MsgBox \"after\""})),
              ProgramMain::kExitScriptFailed);
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_TRUE(rig.lastMessage()->text.startsWith(QStringLiteral("Error in line 3 of include file ") + rig.folder +
                                                   QStringLiteral("helpers.pts\r\nVBScript: Division by zero")))
        << rig.lastMessage()->text.toStdString();
    // The editor shows the directive.
    ASSERT_FALSE(rig.scriptWindow.marks.isEmpty());
    EXPECT_EQ(rig.scriptWindow.marks.front().line, 2);
    EXPECT_TRUE(rig.program->scriptHost().lastRunFailure().contains(QStringLiteral("helpers.pts")));
}

TEST(RunControl, IncludeErrorRunsNothing)
{
    ScriptRig rig;
    EXPECT_EQ(rig.run(scriptLines({"MsgBox \"before\"", "#include missing"})), ProgramMain::kExitScriptFailed);
    EXPECT_TRUE(rig.reports().isEmpty());
    ASSERT_EQ(rig.messages().size(), 1);
    EXPECT_EQ(rig.messages()[0],
              QStringLiteral("Script Preprocessor - Cannot find include file:\r\n") + rig.folder + "missing.pts");
}

// TN.Quit has to end the script even under On Error Resume Next, and unlike a user stop it leaves
// no failure text and gives the normal exit code.
TEST(RunControl, QuitEndsTheRunAsASuccess)
{
    ScriptRig rig;
    EXPECT_EQ(rig.run(scriptLines({"MsgBox \"one\"", "On Error Resume Next", "TN.Quit", "MsgBox \"after\""})),
              ProgramMain::kExitNormal);
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("one")});
    EXPECT_TRUE(rig.messages().isEmpty());
    EXPECT_TRUE(rig.program->scriptHost().lastRunFailure().isEmpty());
}

TEST(RunControl, UserStopEndsAPauseUnderResumeNextAtOnce)
{
    ScriptRig rig;
    QElapsedTimer timer;
    bool stopped = false;
    rig.duringRun = [&](ProgramMain& program) {
        // The flag makes sure the stop is requested once. The 100 ms count from timer.start(),
        // before the run begins, and give the script time to get into its pause.
        if (!stopped && program.scriptHost().scriptState() == SCRIPT_RUNNING && timer.isValid() &&
            timer.elapsed() > 100) {
            stopped = true;
            program.scriptHost().stopScriptOnUserStop();
        }
    };
    timer.start();
    // The second pause is there for the case that the stop ends just the first one and is then
    // swallowed by Resume Next: the script would wait another minute and break the limit of 5
    // seconds.
    const int rc = rig.run(scriptLines({"On Error Resume Next", "TN.Pause 60000", "MsgBox \"after\"", "TN.Pause 60000"}));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(rc, ProgramMain::kExitScriptFailed);
    EXPECT_TRUE(rig.reports().isEmpty());
    EXPECT_TRUE(rig.messages().isEmpty()); // a stop is reported by nobody
    EXPECT_EQ(rig.program->scriptHost().lastRunFailure(), QStringLiteral("The script was stopped before its end."));
}

// The loop has no end of its own and ignores errors, so a stop raised as an ordinary script error
// would be swallowed and the loop would go on.
TEST(RunControl, StopEndsALoopThatSwallowsErrors)
{
    ScriptRig rig;
    int steps = 0;
    rig.duringRun = [&](ProgramMain& program) {
        // Comparing with == requests the stop once, at step 50. Getting there also shows that
        // main-loop steps keep coming while the script is busy.
        if (++steps == 50)
            program.scriptHost().stopScriptOnUserStop();
    };
    QElapsedTimer timer;
    timer.start();
    rig.run(scriptLines({"On Error Resume Next", "Do", "  x = x + 1", "Loop", "MsgBox \"after\""}));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(rig.reports().isEmpty());
}

// A loop on one line meets no stop hook; the engine's polls hold it at a break and end
// it on a stop all the same, in a procedure and in a loop that swallows errors too.
TEST(RunControl, BreakAndStopReachALoopOnOneLine)
{
    // Besides plain endless loops there is a For that would merely take very long, a loop inside a
    // procedure, and one that raises and ignores an error on each pass.
    const char* const loops[] = {
        "Do : x = x + 1 : Loop",
        "While True : Wend",
        "For i = 1 To 1E9 : Next",
        "Sub Spin() : Do : Loop : End Sub : Spin",
        "On Error Resume Next : Do : x = 1 / 0 : Loop",
    };
    for (const char* loop : loops) {
        ScriptRig rig;
        int runningSteps = 0;
        int pausedSteps = 0;
        rig.duringRun = [&](ProgramMain& program) {
            ScriptHost& host = program.scriptHost();
            // Steps in the paused state are counted apart. The order is 20 running steps, a break,
            // 20 paused steps, continue, 20 more running steps, then the stop.
            if (host.scriptState() == SCRIPT_PAUSED) {
                if (++pausedSteps == 20)
                    host.pauseContinueScript(true);
                return;
            }
            ++runningSteps;
            if (runningSteps == 20)
                host.pauseContinueScript(false);
            else if (runningSteps == 40)
                host.stopScriptOnUserStop();
        };
        EXPECT_EQ(rig.run(scriptLines({"x = 0", loop, "MsgBox \"after\""})), ProgramMain::kExitScriptFailed) << loop;
        EXPECT_EQ(pausedSteps, 20) << loop;
        // Exactly 40 means that no step saw the script running after the stop was requested; a
        // slow stop would raise the count.
        EXPECT_EQ(runningSteps, 40) << loop;
        EXPECT_TRUE(rig.reports().isEmpty()) << loop;
        const QList<RecordingScriptWindow::Mark> marks{{2, true}, {2, false}};
        EXPECT_EQ(rig.scriptWindow.marks, marks) << loop;
        EXPECT_EQ(rig.program->scriptHost().lastRunFailure(), QStringLiteral("The script was stopped before its end."))
            << loop;
    }
}

TEST(RunControl, PausedScriptWaitsAndContinues)
{
    ScriptRig rig;
    int pausedSteps = 0;
    rig.duringRun = [&](ProgramMain& program) {
        ScriptHost& host = program.scriptHost();
        // The counter moves just while the script is paused, since && leaves out the increment
        // otherwise. A total of 20 shows that the script waited until it was told to continue and
        // did not pause again.
        if (host.scriptState() == SCRIPT_PAUSED && ++pausedSteps == 20)
            host.pauseContinueScript(true);
    };
    EXPECT_EQ(rig.run(scriptLines({"Debug.mode = 5", "MsgBox Debug.mode", "a = 1", "Debug.Break", "MsgBox \"after\"",
                             "Debug.Assert a = 1", "Debug.mode = -1", "Debug.Break", "MsgBox Debug.mode"})),
              ProgramMain::kExitNormal);
    EXPECT_EQ(pausedSteps, 20);
    EXPECT_EQ(rig.reports(), (QStringList{"1", "after", "0"}));
    const QList<RecordingScriptWindow::Mark> expected{{4, true}, {4, false}};
    EXPECT_EQ(rig.scriptWindow.marks, expected);
    EXPECT_TRUE(rig.windowText(0).contains(QStringLiteral(" line #4 Debug: Break reached")))
        << rig.windowText(0).toStdString();
}

// A false assertion pauses like a break when debugging is on. A stop must be able to wake the
// waiting script and end it, without the statement after the assertion being run.
TEST(RunControl, StopWhilePausedEndsTheRun)
{
    ScriptRig rig;
    rig.duringRun = [&](ProgramMain& program) {
        if (program.scriptHost().scriptState() == SCRIPT_PAUSED)
            program.scriptHost().stopScriptOnUserStop();
    };
    EXPECT_EQ(rig.run(scriptLines({"Debug.mode = 1", "Debug.Assert 1 = 2", "MsgBox \"after\""})),
              ProgramMain::kExitScriptFailed);
    EXPECT_TRUE(rig.reports().isEmpty());
    EXPECT_TRUE(rig.windowText(0).contains(QStringLiteral(" line #2 Debug: Assert is False")));
}

TEST(RunControl, DebugPrintMsgOnlyWhenOn)
{
    ScriptRig rig;
    // The pause lets the windows take the text.
    EXPECT_EQ(rig.run(scriptLines({"Debug.PrintMsg \"hidden\"", "Debug.mode = 1", "", "Debug.PrintMsg \"shown\"",
                             "TN.Pause 20"})),
              ProgramMain::kExitNormal);
    EXPECT_FALSE(rig.windowText(0).contains(QStringLiteral("hidden")));
    EXPECT_TRUE(rig.windowText(0).contains(QStringLiteral(" line #4 Debug: shown"))) << rig.windowText(0).toStdString();
    EXPECT_TRUE(rig.windowText(1).contains(QStringLiteral(" line #4 Debug: shown")));
}

} // namespace
