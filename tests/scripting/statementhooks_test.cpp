// The stop hooks and polls between the statements with the program's own TN. The
// engine leaves their calls out while TN's words say there is nothing to do; these
// runs show that everything the calls did still happens at the statement where it
// did: the line a command runs on, a pause from the window or from Debug.Break, a
// stop inside a callback, and events handed to the callbacks by the next poll.
#include "scriptrig.h"

#include <QElapsedTimer>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// The peer answers "go" with `answer`; the project has the Receive Sequence "X".
void answerGoWithXs(ScriptRig& rig, const char* answer)
{
    rig.addReceive(QStringLiteral("X"), QStringLiteral("58"));
    rig.peer.respond = [answer](TcpPeer& peer) {
        if (peer.received.endsWith("go"))
            peer.send(answer);
    };
}

// The script line of the last statement the hooks announced.
int announcedLine(ScriptHost& host)
{
    host.setCurrentScriptLine(host.state().currentScriptPosition.generatedLine);
    return host.state().currentScriptPosition.sourceLine;
}

TEST(StatementHooks, CommandsRunOnTheLineOfTheirStatement)
{
    ScriptRig rig;
    QMap<int, int> stepsAt;
    rig.duringRun = [&](ProgramMain& program) {
        ScriptHost& host = program.scriptHost();
        if (host.scriptState() == SCRIPT_RUNNING)
            ++stepsAt[announcedLine(host)];
    };
    EXPECT_EQ(rig.run(scriptLines({"a = 1", "b = 2", "TN.Pause 20", "c = 3", "TN.Pause 20", "MsgBox a + b + c"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("6")});
    // The pauses step several times on their own lines. A hook between two statements
    // steps at most once when its time is due, and then shows the line just run.
    EXPECT_GE(stepsAt.value(3), 2);
    EXPECT_GE(stepsAt.value(5), 2);
    for (int line : {1, 2, 4, 6})
        EXPECT_LE(stepsAt.value(line), 1) << "line " << line;
}

TEST(StatementHooks, BreakDuringACommandHoldsTheNextStatement)
{
    ScriptRig rig;
    int pausedSteps = 0;
    int runningAgain = 0;
    int heldLine = -1;
    int movedWhilePaused = 0;
    rig.duringRun = [&](ProgramMain& program) {
        ScriptHost& host = program.scriptHost();
        const int line = host.state().currentScriptPosition.generatedLine;
        if (host.scriptState() == SCRIPT_PAUSED) {
            movedWhilePaused += line != heldLine ? 1 : 0;
            if (++pausedSteps == 10)
                host.pauseContinueScript(true);
        } else if (host.scriptState() == SCRIPT_RUNNING && heldLine < 0 && announcedLine(host) == 3) {
            heldLine = line;
            host.pauseContinueScript(false);
        } else if (host.scriptState() == SCRIPT_RUNNING && pausedSteps >= 10 && ++runningAgain == 5) {
            host.stopScriptOnUserStop();
        }
    };
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(rig.run(scriptLines({"n = 0", "Do", "  TN.Pause 2", "  n = n + 1", "Loop", "MsgBox \"after\""})),
              ProgramMain::kExitScriptFailed);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(pausedSteps, 10);
    EXPECT_EQ(movedWhilePaused, 0);
    EXPECT_EQ(rig.scriptWindow.marks, (QList<RecordingScriptWindow::Mark>{{3, true}, {3, false}}));
    EXPECT_TRUE(rig.reports().isEmpty());
}

TEST(StatementHooks, DebugBreakInATightLoopPausesBeforeTheNextStatement)
{
    ScriptRig rig;
    int pausedSteps = 0;
    int heldLine = -1;
    int movedWhilePaused = 0;
    qsizetype reportsAtPause = -1;
    rig.duringRun = [&](ProgramMain& program) {
        ScriptHost& host = program.scriptHost();
        if (host.scriptState() != SCRIPT_PAUSED)
            return;
        const int line = host.state().currentScriptPosition.generatedLine;
        if (pausedSteps == 0) {
            heldLine = line;
            reportsAtPause = rig.reports().size();
        }
        movedWhilePaused += line != heldLine ? 1 : 0;
        if (++pausedSteps == 5)
            host.pauseContinueScript(true);
    };
    EXPECT_EQ(rig.run(scriptLines({"Debug.mode = 1", "n = 0", "Do", "  n = n + 1", "  If n = 1000 Then Debug.Break",
                                   "Loop Until n = 2000", "MsgBox n"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(pausedSteps, 5);
    EXPECT_EQ(reportsAtPause, 0);
    EXPECT_EQ(movedWhilePaused, 0);
    EXPECT_EQ(rig.scriptWindow.marks, (QList<RecordingScriptWindow::Mark>{{5, true}, {5, false}}));
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("2000")});
}

TEST(StatementHooks, ASendIsHandedToTheCallbackAfterItsStatement)
{
    ScriptRig rig;
    rig.addSend(QStringLiteral("S"), QStringLiteral("53"));
    EXPECT_EQ(rig.run(scriptLines({"sent = 0", "Sub TN_OnSend()", "  sent = sent + 1", "End Sub", "TN.StartCommunication",
                                   "MsgBox sent", "TN.SendSequence \"S\"", "MsgBox sent", "TN.Pause 50"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.reports(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(rig.peer.received, QByteArray("S"));
}

TEST(StatementHooks, ReceivedEventsReachACallbackWhileALoopRunsNoCommand)
{
    ScriptRig rig;
    answerGoWithXs(rig, "XX");
    EXPECT_EQ(rig.run(scriptLines({"got = 0", "Sub TN_OnReceive()", "  got = got + 1", "End Sub",
                                   "TN.StartCommunication", "TN.DirectSend 1, \"go\"", "t = Timer",
                                   "Do While got < 2 And Timer - t < 5", "  n = n + 1", "Loop", "MsgBox got"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("2")});
}

TEST(StatementHooks, CommandErrorInACallbackEndsATightLoop)
{
    ScriptRig rig;
    answerGoWithXs(rig, "X");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(rig.run(scriptLines({"Sub TN_OnReceive()", "  TN.Pause -1", "End Sub", "On Error Resume Next",
                                   "TN.StartCommunication", "TN.DirectSend 1, \"go\"", "Do", "  n = n + 1", "Loop",
                                   "MsgBox \"after\""})),
              ProgramMain::kExitScriptFailed);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(rig.reports().isEmpty());
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_TRUE(rig.lastMessage()->text.startsWith(QStringLiteral("Error in line 2\r\nTN.Pause")))
        << rig.lastMessage()->text.toStdString();
}

} // namespace
