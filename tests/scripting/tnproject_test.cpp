// The TN members for the project, logging, comments, the windows, time stamps, the
// display filter, boxes, options files, the environment, key states, programs, the
// layout and Output tab, and the text of the windows and comments; run by the program
// without a window against a loopback peer.
#include "scriptrig.h"

#include "comm/commengine.h"
#include "core/keycodes.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "output/commlogfiles.h"
#include "scripting/scripthost.h"
#include "settings/programoptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one, and shows up in the output
    // of a failed check.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The report of a failed command, as the run's message box shows it.
std::string commandReport(int line, const char* source, const QString& message)
{
    return (QStringLiteral("Error in line %1\r\n").arg(line) + QString::fromUtf8(source) + QStringLiteral(": ") +
            message + kCrLf)
        .toStdString();
}

TEST(ProjectCommands, OpenProjectNamesTheFileRelativeToTheScript)
{
    ScriptRig rig;
    ProjectFileContent other;
    other.comm = rig.project.comm;
    other.contentFilter = 2;
    ProjectSendEntry entry;
    entry.name = QStringLiteral("Other");
    entry.sequence.parseText(REPR_HEX, QStringLiteral("4F"), 4096);
    // Two entries make the count differ from that of the rig's own project, which has no Send
    // Sequence. A report of "2" can thus only come from the project just opened.
    other.sendSequences = {entry, entry};
    ASSERT_TRUE(QDir().mkpath(rig.folder + QStringLiteral("sub")));
    QFile file(rig.folder + QStringLiteral("sub/other.ptp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(projectFileBytes(other, automaticProjectFileVersion(other)));
    file.close();

    // Another three-letter extension names the same project.
    const int rc = rig.run(scriptLines({"TN.OpenProject \"sub\\other.xyz\"", "MsgBox TN.NoOfSendSequences",
                                  "TN.OpenProject \"missing\"", "MsgBox \"after\""}));
    EXPECT_EQ(rc, ProgramMain::kExitScriptFailed);
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("2")});
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text.toStdString(),
              commandReport(3, "TN.OpenProject",
                            QStringLiteral("Failed to open the project file ") + rig.folder + "missing.ptp"));
    EXPECT_EQ(rig.lastMessage()->helpContext, 54);
    // This text comes from another message box than the last one. failure() joins all of them, so
    // the check does not depend on its place among them.
    EXPECT_TRUE(rig.failure().contains(QStringLiteral("Could not find project file ") + rig.folder + "missing"));
    // The display filter of the project opened stays after the run.
    EXPECT_EQ(rig.program->options().values.ContentFilter, 2);
}

// The extension of the name given is replaced by .ptp once: a project whose base name
// holds a dot of its own opens, not the project named by the part before that dot.
TEST(ProjectCommands, OpenProjectReplacesTheExtensionOnce)
{
    struct Case {
        const char* given;
        const char* opened;
    };
    // What follows the last dot counts as the extension, in either case. "data.v12.ptp" loses
    // ".ptp" and opens data.v12.ptp, whereas "data.v12" loses ".v12" and opens data.ptp.
    const Case cases[] = {{"data.v12.ptp", "data.v12"}, {"data.v12.PTP", "data.v12"}, {"data.v12", "data"},
                          {"data.ptp", "data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ScriptRig rig;
        // Both projects exist in each case, so a wrong choice opens the other file instead of
        // failing, and the names checked below reveal it.
        for (const char* base : {"data", "data.v12"}) {
            ProjectFileContent content;
            content.comm = rig.project.comm;
            ProjectSendEntry entry;
            // The sequence carries the base name of its file. The script's list of Send Sequences
            // then tells which project was loaded, independently of the project name kept in the
            // options.
            entry.name = QString::fromLatin1(base);
            entry.sequence.parseText(REPR_HEX, QStringLiteral("4F"), 4096);
            content.sendSequences = {entry};
            QFile file(rig.folder + QString::fromLatin1(base) + QStringLiteral(".ptp"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(projectFileBytes(content, automaticProjectFileVersion(content)));
        }
        const std::string open = "TN.OpenProject \"" + std::string(c.given) + "\"";
        const int rc = rig.run(scriptLines({open.c_str(), "MsgBox TN.GetEnvironment(\"TRAVINEL_SENDSEQ\")"}));
        EXPECT_EQ(rc, ProgramMain::kExitNormal) << rig.failure().toStdString();
        EXPECT_EQ(rig.reports(), QStringList{QString::fromLatin1(c.opened) + kCrLf});
        EXPECT_EQ(rig.program->options().values.paths.projectName, QString::fromLatin1(c.opened));
    }
}

TEST(ProjectCommands, OpenProjectIsRefusedInsideACallback)
{
    ScriptRig rig;
    rig.addSend(QStringLiteral("A"), QStringLiteral("41"));
    rig.run(scriptLines({"Sub TN_OnSend()", "  TN.OpenProject \"x\"", "End Sub", "TN.SendSequence \"A\"", "TN.Pause 100"}));
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text.toStdString(),
              commandReport(2, "TN.OpenProject",
                            QStringLiteral("Not allowed inside the TN_OnSend() or TN_OnReceive() subroutine")));
}

TEST(LoggingCommands, StartRestartStopAndTheirErrors)
{
    ScriptRig rig;
    ASSERT_TRUE(QDir().mkpath(rig.folder + QStringLiteral("logs")));
    // The first start writes a hex and an ASCII text log, asked for in lower case. The second
    // start, under the same base name, closes these and goes on with a hex log in HTML only. The
    // last one has format 3, one past the highest value allowed, and so ends the run with an
    // error.
    const int rc = rig.run(scriptLines({"TN.StartLogging \"logs/run\", False, \"ha\"",
                                  "TN.AddComment \"first\"",
                                  "TN.StartLogging \"logs/run\", False, \"H\", -1", // restarts, as HTML
                                  "TN.AddComment \"second <b>\"",
                                  "TN.StopLogging",
                                  "TN.StopLogging", // nothing logs: nothing happens
                                  "TN.StartLogging \"logs/run\", True, \"H\", 3"}));
    EXPECT_EQ(rc, ProgramMain::kExitScriptFailed);
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text.toStdString(),
              commandReport(7, "TN.StartLogging", QStringLiteral("format must be 0 (.txt), 1 (.htm) or 2 (.rtf).")));
    EXPECT_EQ(rig.lastMessage()->helpContext, 60);
    const QByteArray text = readFile(rig.folder + QStringLiteral("logs/run_hex.txt"));
    EXPECT_TRUE(text.startsWith("Travinel Log File (HEX) - Started ")) << text.constData();
    EXPECT_TRUE(text.contains(" first\r\n")) << text.constData();
    // The closing line belongs to the text log, so the restart has to finish the old file properly
    // before it opens the new one.
    EXPECT_TRUE(text.contains("Travinel Log File (HEX) - Stopped ")) << text.constData();
    EXPECT_TRUE(readFile(rig.folder + QStringLiteral("logs/run_asc.txt")).contains(" first\r\n"));
    const QByteArray html = readFile(rig.folder + QStringLiteral("logs/run_hex.htm"));
    EXPECT_TRUE(html.startsWith("<!DOCTYPE HTML")) << html.constData();
    EXPECT_TRUE(html.contains(" second &lt;b&gt;<br")) << html.constData();
    // The first comment was added before the restart and must stay in the text logs. The checks
    // above have already shown that the HTML file exists, so this one cannot pass on a missing
    // file.
    EXPECT_FALSE(html.contains("first"));
    EXPECT_FALSE(QFile::exists(rig.folder + QStringLiteral("logs/run_asc.htm")));
    EXPECT_EQ(rig.program->logging().loggingState(), LOGGING_OFF);
}

TEST(LoggingCommands, TheUsersLogIsNotTouched)
{
    ScriptRig rig;
    bool started = false;
    rig.duringRun = [&](ProgramMain& program) {
        // Despite its name, this call with these arguments counts as a manual start, as the error
        // reports below show. It is tried again at each step of the run until it succeeds, and
        // then left alone.
        if (!started)
            started = program.logging().startLoggingFromScript(rig.folder + QStringLiteral("user"), false,
                                                               QStringLiteral("A"), 0, false, false);
    };
    rig.run(scriptLines({"TN.Pause 20", "TN.StopLogging"}));
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text.toStdString(),
              commandReport(2, "TN.StopLogging",
                            QStringLiteral("Cannot stop Logging. Logging was started manually and must be stopped "
                                           "manually, using the 'Stop Communication Logging' menu or toolbar.")));

    // A refused command ends its script, so the refused start needs a rig and a run of its own.
    ScriptRig again;
    bool userLog = false;
    again.duringRun = [&](ProgramMain& program) {
        if (!userLog)
            userLog = program.logging().startLoggingFromScript(again.folder + QStringLiteral("user"), false,
                                                               QStringLiteral("A"), 0, false, false);
    };
    again.run(scriptLines({"TN.Pause 20", "TN.StartLogging \"mine\""}));
    ASSERT_NE(again.lastMessage(), nullptr);
    EXPECT_EQ(again.lastMessage()->text.toStdString(),
              commandReport(2, "TN.StartLogging",
                            QStringLiteral("Cannot close old log file. Logging was started manually and must be "
                                           "stopped manually, using the 'Stop Communication Logging' menu or "
                                           "toolbar.")));
    // The refusal has to come before the new log is created, so not even an empty file may be
    // left.
    EXPECT_FALSE(QFile::exists(again.folder + QStringLiteral("mine_asc.txt")));
}

TEST(WindowCommands, CommentsTimeStampsFilterAndTheWindowsText)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("Ack"), QStringLiteral("06"));
    rig.peer.respond = [](TcpPeer& peer) {
        if (peer.received.endsWith('?'))
            peer.send("\x06");
    };
    const int rc = rig.run(scriptLines({
        "TN.AddComment \"one%_Ltwo\"",
        "TN.AddComment \"raw\", False, False",
        "TN.AddComment",
        "MsgBox Replace(TN.GetCommWindowData(), vbCrLf, \"|\")",
        "MsgBox \"[\" & TN.GetCommWindowData(\"A\") & \"]\"",
        "MsgBox \"[\" & TN.GetCommWindowData(\"X\") & \"]\"",
        "MsgBox \"[\" & Right(TN.GetTravinelTimeStamp(#12/16/2026 20:42:09#, 999), 13) & \"]\"",
        "MsgBox \"[\" & Right(TN.GetTravinelTimeStamp(#12/16/2026 20:42:09#, 5, True), 12) & \"]\"",
        "MsgBox \"[\" & Right(TN.GetTravinelTimeStamp(#12/16/2026 20:42:09#, -2), 9) & \"]\"",
        "TN.SetContentsFilter 3",
        "TN.StartCommunication",
        "TN.DirectSend 1, \"?\"",
        "n = TN.WaitForSequence(\"Ack\", 1, 3000)",
        "TN.Pause 50",
        "MsgBox Replace(TN.GetCommWindowData(\"H\"), vbCrLf, \"|\")",
        "TN.ClearCommWindows",
        "x = TN.GetTravinelTimeStamp(0, 1000)",
    }));
    EXPECT_EQ(rc, ProgramMain::kExitScriptFailed);
    // The data of the answer are filtered out; the comments stay in every window.
    EXPECT_EQ(rig.reports(), (QStringList{" one|two|raw |", "[]", "[]", "[20:42:09.999 ]", "[20:42:09.005]",
                                          "[20:42:09 ]", " one|two|raw |"}));
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text.toStdString(),
              commandReport(17, "TN.GetTravinelTimeStamp", QStringLiteral("Illegal value: <milliSeconds> = 1000")));
    EXPECT_EQ(rig.windowText(0), QString());
    // The filter of the run's start is back.
    EXPECT_EQ(rig.program->options().values.ContentFilter, 0);
}

TEST(WindowCommands, IllegalContentsFilter)
{
    ScriptRig rig;
    // 4 is the first value above the valid range of 0 to 3.
    rig.run(scriptLines({"TN.SetContentsFilter 4"}));
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text.toStdString(),
              commandReport(1, "TN.SetContentsFilter",
                            QStringLiteral("Illegal value for <newContentsFilter>. Valid range is from 0 to 3.")));
    EXPECT_EQ(rig.lastMessage()->helpContext, 83);
}

TEST(WindowCommands, ReceiveCommentsComeOnceInOrder)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("A"), QStringLiteral("41"));
    rig.project.receiveSequences.back().comment = QStringLiteral("got A");
    rig.addReceive(QStringLiteral("B"), QStringLiteral("42"));
    rig.project.receiveSequences.back().comment = QStringLiteral("got B");
    rig.peer.respond = [](TcpPeer& peer) {
        if (peer.received.endsWith('?'))
            peer.send("ABA");
    };
    // The wait ends with the second "A", the last byte of "ABA", so "B" has been seen by then and
    // all three comments are due. Reading them also uses them up, which is why the second call
    // returns nothing.
    ASSERT_EQ(rig.run(scriptLines({"TN.StartCommunication", "TN.DirectSend 1, \"?\"",
                             "n = TN.WaitForSequence(\"A\", 2, 3000)",
                             "MsgBox Replace(TN.GetReceiveComments(), vbCrLf, \"|\")",
                             "MsgBox \"[\" & TN.GetReceiveComments() & \"]\""})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.reports(), (QStringList{"got A|got B|got A|", "[]"}));
}

TEST(WindowCommands, LayoutOutputAndBoxes)
{
    ScriptRig rig;
    // The first input box returns "typed". The second gets a null string, which reaches the script
    // as empty text and leaves nothing between the two bars of the final report.
    rig.scriptWindow.dialogs.inputBoxAnswers = {QStringLiteral("typed"), QString()};
    // 7 is VBScript's vbNo. It answers TN.MsgBox2, the first message box the script opens.
    rig.scriptWindow.dialogs.messageBoxAnswers = {7};
    ASSERT_EQ(rig.run(scriptLines({"TN.SetWindowLayout \"s\"", "TN.SetWindowLayout \"DS\"", "TN.SetWindowLayout \"\"",
                             "TN.SetUserOutput \"line\"", "TN.SetUserOutput \"\", True", "TN.SetUserOutput \"out.rtf\", "
                             "True, False, True",
                             "a = TN.InputBox2(\"Name?\", \"Ask\", \"def\")", "b = TN.InputBox2(\"Again?\", \"Ask\")",
                             "c = TN.MsgBox2(\"Sure?\", 4 + 256, \"Check\")",
                             "MsgBox a & \"|\" & b & \"|\" & c"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    // Of the three layouts only "DS" shows the document area; "s" and the empty text both hide it.
    EXPECT_EQ(rig.scriptWindow.docAreaShown, (QList<bool>{false, true, false}));
    using Out = RecordingScriptWindow::Output;
    // With the append argument left out, "line" is appended but the empty RTF text is not. A file
    // name is handed on with the script's folder in front of it.
    EXPECT_EQ(rig.scriptWindow.outputs, (QList<Out>{{"line", false, true, false},
                                                    {"", true, false, false},
                                                    {rig.folder + "out.rtf", true, false, true}}));
    ASSERT_EQ(rig.scriptWindow.dialogs.inputBoxes.size(), 2);
    EXPECT_EQ(rig.scriptWindow.dialogs.inputBoxes[0].title, QStringLiteral("Ask"));
    EXPECT_EQ(rig.scriptWindow.dialogs.inputBoxes[0].defaultText, QStringLiteral("def"));
    ASSERT_GE(rig.scriptWindow.dialogs.messageBoxes.size(), 1);
    // 4 + 256 are VBScript's vbYesNo and vbDefaultButton2; the sum must arrive unchanged.
    EXPECT_EQ(rig.scriptWindow.dialogs.messageBoxes[0].buttons, 4 + 256);
    EXPECT_EQ(rig.scriptWindow.dialogs.messageBoxes[0].title, QStringLiteral("Check"));
    EXPECT_EQ(rig.reports().back(), QStringLiteral("typed||7"));
}

TEST(OptionsCommands, SaveAndLoadBesideTheScript)
{
    ScriptRig rig;
    ASSERT_EQ(rig.run(scriptLines({"TN.SaveProgramOptions \"opts.txt\"", "TN.LoadProgramOptions \"opts\""})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    // Saving as "opts.txt" writes opts.xml, and loading plain "opts" finds that same file, so both
    // commands put .xml in place of whatever extension was given.
    EXPECT_TRUE(readFile(rig.folder + QStringLiteral("opts.xml")).contains("<Travinel")) ;
    // Saving and loading together may tell the window of changed options only once.
    EXPECT_EQ(rig.scriptWindow.optionsChanged, 1);

    const struct {
        const char* script;
        const char* source;
        const char* message; // %1: the script's folder
    } failures[] = {
        {"TN.LoadProgramOptions \"nothere\"", "TN.LoadProgramOptions", "Could not open file \"%1nothere.xml\""},
        {"TN.LoadProgramOptions \"\"", "TN.LoadProgramOptions", "User aborted"},
        {"TN.SaveProgramOptions \"\"", "TN.SaveProgramOptions", "User aborted"},
        {"TN.SaveProgramOptions \"no/such/dir/x\"", "TN.SaveProgramOptions",
         " Error while writing file \"%1no/such/dir/x.xml\""},
    };
    // Each command fails and ends its script, so each gets a new rig. The folder differs from rig
    // to rig, which is why inFolder() fills in %1 from the rig that ran. An empty name ends as
    // "User aborted", as no file is picked in a run without a window.
    for (const auto& f : failures) {
        ScriptRig r;
        r.run(QString::fromUtf8(f.script) + kCrLf);
        ASSERT_NE(r.lastMessage(), nullptr) << f.script;
        EXPECT_EQ(r.lastMessage()->text.toStdString(), commandReport(1, f.source, r.inFolder(f.message))) << f.script;
    }
    ScriptRig running;
    running.run(scriptLines({"TN.StartCommunication", "TN.SaveProgramOptions \"x\""}));
    ASSERT_NE(running.lastMessage(), nullptr);
    EXPECT_EQ(running.lastMessage()->text.toStdString(),
              commandReport(2, "TN.SaveProgramOptions",
                            QStringLiteral("Only allowed when the communication is stopped. Use the "
                                           "TN.StopCommunication() method before loading program options.")));
}

class FixedEnvironment : public EnvironmentSource {
public:
    // The script asks for "path" and "TEMP", so both look-ups succeed only if the case of a
    // variable's name is ignored.
    QStringList entries() const override { return {QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("Temp=/t")}; }
};

TEST(EnvironmentCommands, VariablesAndKeywords)
{
    ScriptRig rig;
    rig.addSend(QStringLiteral("Ping"), QStringLiteral("01 02"));
    rig.addReceive(QStringLiteral("Pong"), QStringLiteral("03"), -1, false);
    FixedEnvironment env;
    // The script host can be reached only once run() has created the program, so the source is set
    // from inside the run. The script's opening pause lets this happen before the first look-up.
    rig.duringRun = [&env](ProgramMain& program) {
        program.scriptHost().setEnvironment(&env);
    };
    ASSERT_EQ(rig.run(scriptLines({"TN.Pause 1",
                             "MsgBox TN.GetEnvironment(\"path\")",
                             "MsgBox TN.GetEnvironmentVariable(\"TEMP\")",
                             "MsgBox \"[\" & TN.GetEnvironment(\"NOSUCH\") & TN.GetEnvironment(\"\") & \"]\"",
                             "MsgBox TN.GetEnvironment(\"travinel_scriptdir\")",
                             "MsgBox Replace(TN.GetEnvironment(\"TRAVINEL_SENDSEQ DEF\"), vbCrLf, \"|\")",
                             "MsgBox Replace(TN.GetEnvironment(\"TRAVINEL_RECEIVESEQ DEF:P*\"), vbCrLf, \"|\")",
                             "MsgBox Left(TN.GetEnvironment(\"TRAVINEL_VERSION\"), 17)"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    // The unknown and the empty name both give empty text, hence "[]". The folder comes with its
    // closing slash. DEF adds the bytes to each name, and the 0 after Pong goes with its having
    // been added as inactive. "Travinel Studio V" is exactly 17 characters, so the version number
    // itself stays out of the comparison.
    EXPECT_EQ(rig.reports(), (QStringList{"/usr/bin:/bin", "/t", "[]", rig.folder, "Ping|01 02|", "Pong|03|0|",
                                          "Travinel Studio V"}));
}

class PressedKeys : public KeyStateSource {
public:
    // 'A' is 65, the first key the script asks for; its state must reach the script as a negative
    // number. Key 66 gets 0.
    qint16 keyState(int key) override { return key == 'A' ? kDown : 0; }
};

TEST(EnvironmentCommands, KeyState)
{
    ScriptRig rig;
    PressedKeys keys;
    rig.scriptWindow.keys = &keys;
    ASSERT_EQ(rig.run(scriptLines({"MsgBox (TN.GetKeyState(65) < 0) & \" \" & TN.GetKeyState(66)"})),
              ProgramMain::kExitNormal);
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("True 0")});
}

TEST(ShellRunCommand, WaitsWhileTheProgramRunsAndServesTheReceiveQueue)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("Ping"), QStringLiteral("50"));
    rig.peer.respond = [](TcpPeer& peer) {
        if (peer.received.endsWith('?'))
            peer.send("PPP");
    };
    // The program started in the script's folder finds its file there.
    QFile marker(rig.folder + QStringLiteral("marker.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // In VBScript a doubled quote stands for one quote, so sh gets the whole text after -c as a
    // single argument.
    ASSERT_EQ(rig.run(scriptLines({"TN.StartCommunication", "TN.DirectSend 1, \"?\"",
                             "r = TN.ShellRun(\"wait\", \"sh\", \"-c \"\"sleep 0.3; test -f marker.txt\"\"\")",
                             "MsgBox r & \" \" & TN.GetReceiveCounter(\"Ping\")",
                             "MsgBox TN.ShellRun(\"Wait 100\", \"sleep\", \"5\")",
                             "MsgBox TN.ShellRun(\"wait\", \"no-such-program-here\")",
                             "MsgBox TN.ShellRun(\"open\", \"sh\", \"-c true\") > 32"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    // "0" is the exit code of the test for marker.txt, and "3" counts the three "P" taken in while
    // the script did nothing but wait. -2 means that the limit of 100 ran out before the sleep
    // ended, and 2 that the program was not found. "open" does not wait for an exit code; a result
    // above 32 means success, as with ShellExecute.
    EXPECT_EQ(rig.reports(), (QStringList{"0 3", "-2", "2", "True"}));
}

TEST(ShellRunCommand, AStopEndsTheWait)
{
    ScriptRig rig;
    QElapsedTimer timer;
    rig.duringRun = [&](ProgramMain& program) {
        // 200 ms let the script get into the wait before the stop comes. The state check keeps the
        // stop from being asked for while the script is not running.
        if (timer.isValid() && timer.elapsed() > 200 && program.scriptHost().scriptState() == SCRIPT_RUNNING)
            program.scriptHost().stopScriptOnUserStop();
    };
    timer.start();
    const int rc = rig.run(scriptLines({"On Error Resume Next", "r = TN.ShellRun(\"wait\", \"sleep\", \"30\")",
                                  "MsgBox \"after\""}));
    EXPECT_NE(rc, ProgramMain::kExitNormal);
    // The sleep would take 30 seconds, so a run of under 5 shows that the stop cut the wait short.
    // The empty reports show that On Error Resume Next does not carry the script past a stop.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(rig.reports().isEmpty());
}

} // namespace
