// Script commands against a loopback TCP peer: sequences with wildcard values, waits
// for answers, the callbacks and what they may change, counters, channels.
#include "scriptrig.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {


// Joins the rig's messages into one line, so that a run with an unexpected exit code shows its
// script error in the test output.
QString failure(const ScriptRig& rig)
{
    return rig.messages().join(QLatin1Char('|'));
}

// Answers 06 and the byte before the last of every request that ends with 04.
void answerRequests(TcpPeer& peer)
{
    // One read may hold several requests or only part of one. The loop answers each complete
    // request and moves `handled` past its end byte; an unfinished one stays for a later call.
    while (true) {
        const qsizetype end = peer.received.indexOf('\x04', peer.handled);
        if (end < 0)
            return;
        // For 02 41 42 04 this sends 06 42, so the answer shows which request it belongs to.
        peer.send(QByteArray("\x06", 1) + peer.received.mid(end - 1, 1));
        peer.handled = end + 1;
    }
}

// Follows two requests from the script through TN_OnSend to the peer and back through
// TN_OnReceive. The callback replaces the end byte 03 with 04, and the peer answers only requests
// ending in 04, so an answer arrives only if the change reached the wire.
TEST(Commands, WildcardsCallbacksAndTheAnswer)
{
    ScriptRig rig;
    rig.addSend(QStringLiteral("Req"), QStringLiteral("02 ?? ?? 03"));
    rig.addReceive(QStringLiteral("Answer"), QStringLiteral("06 ??"));
    rig.peer.respond = answerRequests;
    const int rc = rig.run(scriptLines({
        "Dim received : received = 0",
        "Sub TN_OnReceive()",
        "  received = received + 1",
        "  If TN.OnReceive_GetName() <> \"Answer\" Then Exit Sub",
        "  MsgBox \"rx \" & TN.OnReceive_GetData(\"H\") & \" ch\" & TN.OnReceive_GetChannel() & \" idx\" & "
        "TN.OnReceive_GetIndex() & \" size\" & TN.OnReceive_GetSize() & \" last\" & TN.OnReceive_Peek(-1, \"H\")",
        "End Sub",
        "Sub TN_OnSend()",
        "  MsgBox \"tx \" & TN.OnSend_GetName() & \" \" & TN.OnSend_GetData(\"H\") & \" n\" & TN.OnSend_GetSize()",
        "  ' the end byte becomes 04, which the peer answers",
        "  If TN.OnSend_GetIndex() = 0 Then TN.OnSend_Poke -1, 4 : Exit Sub",
        "End Sub",
        "TN.StartCommunication",
        "TN.SendSequence \"Req\", \"41 42\", \"H\"",
        "n = TN.WaitForSequence(\"Answer\", 1, 3000)",
        "MsgBox \"wait \" & n & \" counter \" & TN.GetReceiveCounter(\"Answer\")",
        "TN.SendSequence \"0\", \"x\"",
        "n = TN.WaitForSequence(\"Answer\", 2, 3000)",
        "MsgBox \"count \" & received",
    }));
    EXPECT_EQ(rc, ProgramMain::kExitNormal) << failure(rig).toStdString();
    // The second request gives "x" for two wildcards: the first becomes 78 and the one without a
    // value becomes a space, 20. It also names the sequence by its index, "0", instead of "Req".
    EXPECT_EQ(rig.peer.received.toHex(' '), QByteArray("02 41 42 04 02 78 20 04"));
    // The tx lines still end with 03 because the message box comes before the poke. Position -1 is
    // the last byte, so "last42" and "last20" repeat the byte the peer copied from each request.
    EXPECT_EQ(rig.reports(), (QStringList{"tx Req 02 41 42 03 n4", "rx 06 42 ch2 idx0 size2 last42",
                                          "wait 1 counter 1", "tx Req 02 78 20 03 n4", "rx 06 20 ch2 idx0 size2 last20",
                                          "count 2"}));
    // The script started communication; the end of the run stopped it.
    EXPECT_EQ(rig.program->engine()->runFlags().commStopped, 1);
}

// The peer answers only after B has arrived, and the script goes straight from sending B into the
// wait. A result of 1 therefore needs B to pass through the empty callback and leave while the
// wait is running; otherwise the wait would run out after 3 s and give 0.
TEST(Commands, WhatTheSendCallbackFinishedGoesOutWhileAWaitRuns)
{
    ScriptRig rig;
    rig.addSend(QStringLiteral("A"), QStringLiteral("41"));
    rig.addSend(QStringLiteral("B"), QStringLiteral("42"));
    rig.addReceive(QStringLiteral("AnsB"), QStringLiteral("62"));
    rig.peer.respond = [](TcpPeer& peer) {
        if (peer.received.endsWith('B'))
            peer.send("b");
    };
    EXPECT_EQ(rig.run(scriptLines({"Sub TN_OnSend()", "End Sub", "TN.StartCommunication", "TN.SendSequence \"A\"",
                             "TN.SendSequence \"B\"", "MsgBox TN.WaitForSequence(\"AnsB\", 1, 3000)"})),
              ProgramMain::kExitNormal)
        << failure(rig).toStdString();
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(rig.peer.received, QByteArray("AB"));
}

TEST(Commands, LeavingACallbackByAnyPathLetsTheNextEventsIn)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("X"), QStringLiteral("58"));
    // One send of five bytes produces five matches close together, so later events are already due
    // while the callback is being left for an earlier one.
    rig.peer.respond = [](TcpPeer& peer) {
        if (peer.received.endsWith("go"))
            peer.send("XXXXX");
    };
    // One event leaves by a one-line If ... Exit Sub, one by "x : Exit Sub", one by an
    // error that the main script's On Error Resume Next takes, the rest at End Sub.
    EXPECT_EQ(rig.run(scriptLines({"Dim n : n = 0",
                             "Sub TN_OnReceive()",
                             "  n = n + 1",
                             "  If n = 1 Then Exit Sub",
                             "  If n = 2 Then x = 1 : Exit Sub",
                             "  If n = 3 Then y = 1 / 0",
                             "End Sub",
                             "On Error Resume Next",
                             "TN.StartCommunication",
                             "TN.DirectSend 1, \"go\"",
                             "c = TN.WaitForSequence(\"X\", 5, 3000)",
                             "TN.Pause 1",
                             "MsgBox n & \" \" & c"})),
              ProgramMain::kExitNormal)
        << failure(rig).toStdString();
    // The first number counts entries into the callback, the second the matches. If one way of
    // leaving kept the callback marked as running, the later events could not enter and the first
    // number would stay below 5.
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("5 5")});
}

struct EventErrorCase {
    const char* name;
    const char* body; // the callback's body
    const char* report;
    int help;
};

class EventErrorTest : public ::testing::TestWithParam<EventErrorCase> {};

TEST_P(EventErrorTest, CommandErrorInsideTheSendCallback)
{
    ScriptRig rig;
    // Three codes, which is where the "Valid range: 1 - 3" of the position error comes from.
    rig.addSend(QStringLiteral("Abc"), QStringLiteral("41 42 43"));
    rig.run(QStringLiteral("Sub TN_OnSend()\r\n") + QString::fromUtf8(GetParam().body) +
            QStringLiteral("\r\nEnd Sub\r\nTN.SendSequence \"Abc\"\r\nTN.Pause 100\r\nMsgBox \"after\"\r\n"));
    // Ends the test here if no message came, since the next checks dereference the pointer.
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text.toStdString(), std::string("Error in line 2\r\n") + GetParam().report);
    EXPECT_EQ(rig.lastMessage()->helpContext, GetParam().help);
    EXPECT_TRUE(rig.reports().isEmpty());
}

// The first three cases pass bad values to commands that are allowed in TN_OnSend; the last three
// use commands that are refused there whatever their values. Position 0 is illegal because
// counting starts at 1 from the front and at -1 from the end. The case names become part of the
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EventErrorTest,
    ::testing::Values(
        EventErrorCase{"PeekZero", "x = TN.OnSend_Peek(0)",
                       "TN.OnSend_Peek: Illegal character position '0'. Valid range: 1 - 3.\r\n", 66},
        EventErrorCase{"PokeValue", "TN.OnSend_Poke 1, 256",
                       "TN.OnSend_Poke: Illegal character value '256'. Valid range: 0 - 255.\r\n", 66},
        EventErrorCase{"SetDataRepresentation", "TN.OnSend_SetData \"41\", \"Q\"",
                       "TN.OnSend_SetData: Illegal value for <representation>: \"Q\" is not a valid parameter format\r\n",
                       66},
        EventErrorCase{"ReceiveMemberInSend", "x = TN.OnReceive_GetSize()",
                       "TN.OnReceive_GetSize: Only allowed inside the TN_OnReceive() subroutine\r\n", 67},
        EventErrorCase{"StartInsideSend", "TN.StartCommunication",
                       "TN.StartCommunication: Not allowed inside the TN_OnSend() subroutine\r\n", 58},
        EventErrorCase{"WaitInsideEvent", "x = TN.WaitForSequence(\"0\")",
                       "TN.WaitForSequence: Not allowed inside the TN_OnSend() or TN_OnReceive() subroutine\r\n", 53}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends three sequences through a callback that changes their data. "Drop" gets empty data and
// leaves the callback before the message box, so it produces neither bytes nor a report. The
// others have their last two codes put between 3C and 3E.
TEST(Commands, SendCallbackRewritesAndDropsData)
{
    ScriptRig rig;
    rig.addSend(QStringLiteral("Abc"), QStringLiteral("41 42 43"));
    rig.addSend(QStringLiteral("Drop"), QStringLiteral("44"));
    EXPECT_EQ(rig.run(scriptLines({"Sub TN_OnSend()",
                             "  If TN.OnSend_GetName() = \"Drop\" Then TN.OnSend_SetData \"\" : Exit Sub",
                             "  d = TN.OnSend_GetData(\"H\", -2, -1)",
                             "  TN.OnSend_SetData \"3C \" & d & \" 3E\", \"h\"",
                             "  MsgBox TN.OnSend_Peek(1) & \" \" & TN.OnSend_Peek(-1, \"D\") & \" \" & TN.OnSend_GetData()",
                             "End Sub",
                             "TN.SendSequence \"Drop\"",
                             "TN.SendSequence \"Abc\"",
                             "TN.SendSequence \"\", \"7A\", \"H\"",
                             "TN.Pause 50"})),
              ProgramMain::kExitNormal)
        << failure(rig).toStdString();
    // For 41 42 43, positions -2 to -1 give "42 43", which becomes <BC>. The last send has an
    // empty name and brings its own single code 7A; the same range then gives just that code, and
    // the result is <z>.
    EXPECT_EQ(rig.peer.received, QByteArray("<BC><z>"));
    // Peek without a representation returns the number 60, while "D" returns decimal text with
    // three digits, "062". Both read the data after SetData, so the callback sees its own changes.
    EXPECT_EQ(rig.reports(), (QStringList{"60 062 <BC>", "60 062 <z>"}));
}

TEST(Commands, ReceiveCountersAndTheirResets)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("Ping"), QStringLiteral("50"));
    // Added as inactive. It still counts in NoOfReceiveSequences, but waiting for it is an error.
    rig.addReceive(QStringLiteral("Off"), QStringLiteral("4F"), -1, false);
    rig.peer.respond = [](TcpPeer& peer) {
        if (peer.received.endsWith("?"))
            peer.send("PPP");
    };
    EXPECT_EQ(rig.run(scriptLines({"TN.StartCommunication", "TN.DirectSend 1, \"?\"",
                             "MsgBox TN.WaitForSequence(\"ping\", 3, 3000) & \" \" & TN.GetReceiveCounter(\"0\")",
                             "TN.ResetReceiveCounter \"Ping\"", "MsgBox TN.GetReceiveCounter(\"Ping\")",
                             "MsgBox TN.WaitForSequence(\"Ping\", -1, 30)",
                             "MsgBox TN.NoOfSendSequences & \" \" & TN.NoOfReceiveSequences",
                             "x = TN.WaitForSequence(\"Off\")", "MsgBox \"after\""})),
              ProgramMain::kExitScriptFailed);
    // Three matches are found under the lower-case name "ping" and under index "0" alike. After
    // the reset the counter is 0, and the wait of 30 ms runs out and gives 0 as well. The last
    // report shows no send sequences and two receive sequences.
    EXPECT_EQ(rig.reports(), (QStringList{"3 3", "0", "0", "0 2"}));
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text,
              QStringLiteral("Error in line 8\r\nTN.WaitForSequence: Receive Sequence \"Off\" is not active\r\n"));
}

// Neither wait can end by a match, as the peer sends nothing. The first has no time-out and the
// second has one of 60 s, so only a stop of communication can end them in time.
TEST(Commands, WaitEndsWhenCommunicationStops)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("Never"), QStringLiteral("4E"));
    QElapsedTimer timer;
    timer.start();
    qint64 lastStop = 0;
    rig.duringRun = [&](ProgramMain& program) {
        // Stops again and again, more than 300 ms apart, rather than once, so that a stop also
        // comes while the second wait is running, whenever that one begins.
        if (timer.elapsed() - lastStop > 300) {
            lastStop = timer.elapsed();
            program.engine()->stopCommunication(); // as a stop action or a lost channel would
        }
    };
    EXPECT_EQ(rig.run(scriptLines({"TN.StartCommunication", "MsgBox TN.WaitForSequence(\"Never\")",
                             "MsgBox TN.WaitForSequence(\"Never\", -1, 60000)"})),
              ProgramMain::kExitNormal)
        << failure(rig).toStdString();
    // Far below the 60 s of the second wait, which shows that it did not simply run out.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(rig.reports(), (QStringList{"0", "0"}));
}

// A month beyond the range is brought back to it, but a day that the month does not have is an
// error. The first call passes month 13 and is reported as December; the second passes 29 February
// 2023 and ends the script.
TEST(Commands, SimulatedReceiveDataIsMatchedAndDatesAreChecked)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("Sim"), QStringLiteral("53 49"));
    EXPECT_EQ(rig.run(scriptLines({"Sub TN_OnReceive()",
                             "  MsgBox TN.OnReceive_GetDateTime() & \".\" & TN.OnReceive_GetMilliseconds()",
                             "End Sub",
                             "TN.SimulateReceiveData 1, 2024, 13, 31, 0, 5, 6, 7, \"SI\"",
                             "TN.Pause 30",
                             "MsgBox TN.GetReceiveCounter(\"Sim\")",
                             "TN.SimulateReceiveData 1, 2023, 2, 29, 0, 0, 0, 0, \"SI\"",
                             "MsgBox \"after\""})),
              ProgramMain::kExitScriptFailed);
    // Hour 0 shows as 12 AM, and the milliseconds come from a separate call. The counter of 1
    // shows that simulated data goes through the matching of receive sequences like data from a
    // channel.
    EXPECT_EQ(rig.reports(), (QStringList{"12/31/2024 12:05:06 AM.7", "1"}));
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text, QStringLiteral("Error in line 7\r\nTN.SimulateReceiveData: Illegal date: day 29 "
                                                      "does not exist in month 2 of 2023\r\n"));
}

struct CommandErrorCase {
    const char* name;
    const char* statement;
    const char* report;
};

class CommandErrorTest : public ::testing::TestWithParam<CommandErrorCase> {};

TEST_P(CommandErrorTest, ReportedWithTheCommandsLine)
{
    ScriptRig rig;
    // Lets the case with a bad representation for TN.SendSequence name a sequence that exists, so
    // the error is about the representation and not about the name.
    rig.addSend(QStringLiteral("S"), QStringLiteral("53"));
    rig.run(QStringLiteral("x = 1\r\n") + QString::fromUtf8(GetParam().statement) + QStringLiteral("\r\nMsgBox 1\r\n"));
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text.toStdString(), std::string("Error in line 2\r\n") + GetParam().report);
    // The script's last line would report 1; no report means the run ended at the error.
    EXPECT_TRUE(rig.reports().isEmpty());
}

// Some cases start communication first to get to the check they are about: on a stopped channel,
// TN.DirectSend to channel 11 would fail with the message of the first case instead. In
// "SimulateNoData" the text is not empty, but "zz" holds no hex digits and so leaves no data.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandErrorTest,
    ::testing::Values(
        CommandErrorCase{"DirectSendStopped", "x = TN.DirectSend(1, \"a\")",
                         "TN.DirectSend: Cannot use this when communication is stopped.\r\n"},
        CommandErrorCase{"DirectSendChannel", "TN.StartCommunication : x = TN.DirectSend(11, \"a\")",
                         "TN.DirectSend: Cannot use <channelNo> = 11\r\n"},
        CommandErrorCase{"ChannelTwo", "x = TN.GetChannelSettings(2)",
                         "TN.GetChannelSettings: Communication Channel 2 is only available in Travinel Monitoring "
                         "Mode. See the Travinel Project Settings\r\n"},
        CommandErrorCase{"ChannelNumber", "x = TN.SetChannelSettings(\"COM3\", 0)",
                         "TN.SetChannelSettings: Illegal <channelNo> value \"0\". Must be 1 or 2.\r\n"},
        CommandErrorCase{"NotOnTheFly", "TN.StartCommunication : x = TN.SetChannelSettings(\"127.0.0.1:9\")",
                         "TN.SetChannelSettings: Cannot apply new settings while communication is started, use "
                         "TN.StopCommunication() first. Only serial settings (baud rate, ..) can be changed on the "
                         "fly.\r\n"},
        CommandErrorCase{"StatusChannel", "x = TN.GetChannelStatus(2)", "TN.GetChannelStatus: Cannot use <channelNo> = 2\r\n"},
        CommandErrorCase{"SideChannelNumber", "x = TN.OpenSideChannel(\"127.0.0.1:9\", 2)",
                         "TN.OpenSideChannel: <channelNo> must be 3-10, default is 3\r\n"},
        CommandErrorCase{"Handshake", "TN.SetHandshakeSignals True, False",
                         "TN.SetHandshakeSignals: Only allowed in Send/Receive and Flow Control = Manual mode.\r\n"},
        CommandErrorCase{"SendRepresentation", "TN.SendSequence \"S\", \"1\", \"X\"",
                         "TN.SendSequence: Illegal value for <representation>: \"X\" is not a valid parameter "
                         "format\r\n"},
        CommandErrorCase{"SimulateNoData", "TN.SimulateReceiveData 1, 2024, 1, 1, 0, 0, 0, 0, \"zz\", \"H\"",
                         "TN.SimulateReceiveData: <dataStr> does not contain any valid data characters\r\n"},
        CommandErrorCase{"SimulateRepresentation", "TN.SimulateReceiveData 1, 2024, 1, 1, 0, 0, 0, 0, \"1\", \"Z\"",
                         "TN.SimulateReceiveData: Illegal value for <representation>: \"Z\" is not a valid parameter "
                         "format\r\n"},
        CommandErrorCase{"CounterName", "x = TN.GetReceiveCounter(\"none\")",
                         "TN.GetReceiveCounter: Undefined Receive Sequence \"none\"\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets a pipe as channel 1, reads it back, then returns to the project's settings with an empty
// string before starting, so that the later data goes to the rig's peer.
TEST(Commands, ChannelSettingsKeepPathsAndChannelStatus)
{
    ScriptRig rig;
    EXPECT_EQ(rig.run(scriptLines({"MsgBox TN.SetChannelSettings(\"pipe:/run/User/Some.Pipe\", 1, True)",
                             "MsgBox TN.GetChannelSettings()",
                             "MsgBox TN.SetChannelSettings(\"\")",
                             "MsgBox TN.GetChannelStatus(1) & \" \" & TN.GetChannelStatus(7)",
                             "TN.StartCommunication",
                             "MsgBox TN.GetChannelStatus(1)",
                             "MsgBox TN.DirectSend(1, \"hi\") & \" \" & TN.DirectSend(1, \"hi\", \"Q\")",
                             "TN.Pause 30"})),
              ProgramMain::kExitNormal)
        << failure(rig).toStdString();
    const QStringList r = rig.reports();
    // Guards the indexing below: a script that ended early would leave fewer reports.
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[0], QStringLiteral("True"));
    // The prefix comes back in capitals, but the path must keep its letter case, since file names
    // on Linux depend on it.
    EXPECT_EQ(r[1], QStringLiteral("PIPE:/run/User/Some.Pipe"));
    EXPECT_EQ(r[2], QStringLiteral("True")); // the project's settings, test-opened
    EXPECT_EQ(r[3], QStringLiteral("0 0"));
    EXPECT_EQ(r[4], QStringLiteral("1"));
    // A bad representation makes TN.DirectSend return False and send nothing, where
    // TN.SendSequence would end the script with an error. That is why the peer gets "hi" once.
    EXPECT_EQ(r[5], QStringLiteral("True False"));
    EXPECT_EQ(rig.peer.received, QByteArray("hi"));
}

// The script never starts communication, yet the side channel sends and receives: it works from
// its opening to its closing, independently of channel 1.
TEST(Commands, SideChannelWithItsTag)
{
    ScriptRig rig;
    // A second listener beside the rig's own peer; its port is put into the script text below.
    TcpPeer side;
    side.respond = [](TcpPeer& p) {
        if (p.received.endsWith("?"))
            p.send("side!");
    };
    EXPECT_EQ(rig.run(QStringLiteral("MsgBox TN.OpenSideChannel(\"127.0.0.1:%1\", 7)\r\n"
                                     "MsgBox TN.GetChannelStatus(7)\r\n"
                                     "x = TN.DirectSend(7, \"?\")\r\n"
                                     "TN.Pause 100\r\n"
                                     "TN.CloseSideChannel 7\r\n"
                                     "MsgBox TN.GetChannelStatus(7)\r\n")
                          .arg(side.port())),
              ProgramMain::kExitNormal)
        << failure(rig).toStdString();
    EXPECT_EQ(rig.reports(), (QStringList{"True", "1", "0"}));
    EXPECT_EQ(side.received, QByteArray("?"));
    // Data from a side channel appears in the window between tags with the channel's number, which
    // keeps it apart from the main channels' data.
    EXPECT_TRUE(rig.windowText(0).contains(QStringLiteral("<Channel7>side!</Channel7>"))) << rig.windowText(0).toStdString();
}

TEST(Commands, QueuedSendsGoOutBeforeTheScriptsCommunicationStops)
{
    ScriptRig rig;
    rig.addSend(QStringLiteral("Block"), QStringLiteral("30 31 32 33 34 35 36 37 38 39"));
    QString script;
    // The script has no wait and no TN.StartCommunication. Its code can finish while sends are
    // still queued, so the end of the run has to empty the queue before it stops communication:
    // 200 blocks of 10 bytes make the 2000 expected.
    for (int i = 0; i < 200; ++i)
        script += QStringLiteral("TN.SendSequence \"Block\"\r\n");
    EXPECT_EQ(rig.run(script), ProgramMain::kExitNormal) << failure(rig).toStdString();
    EXPECT_EQ(rig.peer.received.size(), 2000);
    EXPECT_EQ(rig.program->engine()->runFlags().commStopped, 1);
}

} // namespace

TEST(Commands, NoCallbackAfterAStop)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("Sim"), QStringLiteral("53"));
    // The event waits when the failing command stops the run: the poll after the line
    // must not enter the callback.
    rig.run(scriptLines({"Sub TN_OnReceive()", "  MsgBox \"entered\"", "End Sub",
                   "TN.SimulateReceiveData 1, 2024, 1, 1, 0, 0, 0, 0, \"S\" : TN.Pause 30 : x = TN.GetReceiveCounter(\"no\")",
                   "MsgBox \"after\""}));
    EXPECT_TRUE(rig.reports().isEmpty()) << rig.reports().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_TRUE(rig.lastMessage()->text.startsWith(QStringLiteral("Error in line 4\r\nTN.GetReceiveCounter:")));
}

// Five entries of 2.55 s would keep the run busy for more than 12 s after the script's code has
// ended. Stopping communication during that time must end the run without sending the rest.
TEST(Commands, DrainOfTheScriptsQueueEndsWhenCommunicationStops)
{
    ScriptRig rig;
    // Each entry holds the queue for 2.55 s with its pause.
    ProjectSendEntry slow;
    slow.name = QStringLiteral("Slow");
    // SEQ_PAUSE takes the code after it as its length in units of 10 ms, so 255 makes 2.55 s.
    slow.sequence = ClSequence::fromCodes({0x41, SEQ_PAUSE, 255, 0x42});
    rig.project.sendSequences.append(slow);
    int afterCode = 0;
    rig.duringRun = [&](ProgramMain& program) {
        // The count starts once "queued" is reported, which is the script's last line. Comparing
        // with == makes the stop happen once, on the 20th call after that.
        if (!rig.reports().isEmpty() && ++afterCode == 20)
            program.engine()->stopCommunication(); // a stop action, a full snapshot, a lost channel
    };
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(rig.run(scriptLines({"For i = 1 To 5", "  TN.SendSequence \"Slow\"", "Next", "MsgBox \"queued\""})),
              ProgramMain::kExitNormal);
    EXPECT_LT(timer.elapsed(), 4000);
    // Shows that the run was still going after the script's code had ended. Without this check, a
    // run that dropped its queue at once would also pass the time limit above.
    EXPECT_GE(afterCode, 20);
}
