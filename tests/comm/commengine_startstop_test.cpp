#include "enginetestutil.h"
#include "support/commengineprobe.h"

#include "core/internalerror_capture.h"
#include "core/timing.h"
#include "model/productinfo.h"
#include "platform/helperlib/rxrecord.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

TEST(CommStart, OpensChannelOneWithTheProjectSettings)
{
    EngineFixture f;
    EXPECT_EQ(f.engine->runFlags().commStopped, 1);
    f.engine->startCommunication(true);
    EXPECT_EQ(f.engine->runFlags().commStopped, 0);
    EXPECT_TRUE(f.window.messages.isEmpty());
    RecordingChannel& ch1 = f.channel(1);
    EXPECT_TRUE(ch1.IsOpen());
    EXPECT_EQ(ch1.channelSettings(), QStringLiteral("127.0.0.1:5000"));
    EXPECT_EQ(ch1.queueID(), 2); // the receive side in Send/Receive
    EXPECT_EQ(f.channel(2).opens, 0);
    EXPECT_EQ(f.engine->renderer().directionLabels()[0], QStringLiteral("[TX] - "));
    EXPECT_EQ(f.engine->renderer().directionLabels()[1], QStringLiteral("[RX] - "));
    EXPECT_GT(f.window.displayRefreshes, 0);

    // Starting again only refreshes.
    const int refreshes = f.window.displayRefreshes;
    f.engine->startCommunication(true);
    EXPECT_EQ(ch1.opens, 1);
    EXPECT_EQ(f.window.displayRefreshes, refreshes + 1);
}

TEST(CommStart, ChannelThatCannotOpenGivesTheErrorAndStaysStopped)
{
    for (bool showMessages : {true, false}) {
        EngineFixture f;
        RecordingChannel& ch1 = f.channel(1);
        ch1.openResult = false;
        ch1.openErrorText = QStringLiteral("Connection refused");
        ch1.openErrorNumber = ECONNREFUSED;
        f.engine->startCommunication(showMessages);
        EXPECT_EQ(f.engine->runFlags().commStopped, 1);
        const QString text =
            QStringLiteral("The communication port 127.0.0.1:5000 could not be opened. Connection refused");
        EXPECT_EQ(f.engine->runFlags().lastCommErrorText, text);
        if (showMessages) {
            ASSERT_EQ(f.window.messages.size(), 1);
            EXPECT_EQ(f.window.messages[0].text, text);
            EXPECT_EQ(f.window.messages[0].icon, MessageIcon::Critical);
            EXPECT_EQ(f.window.messages[0].title, getApplicationTitle());
            EXPECT_EQ(f.window.messages[0].helpContext, 0);
        } else {
            EXPECT_TRUE(f.window.messages.isEmpty());
        }
        // Nothing is sent while stopped.
        f.addSendSequence(QStringLiteral("A"), QStringLiteral("41"));
        f.engine->queueSendSequence(0);
        f.runSteps(5);
        EXPECT_TRUE(ch1.sent.isEmpty());
    }
}

TEST(CommStart, AddressInUseOffersItsHelpTopic)
{
    EngineFixture f;
    f.channel(1).openResult = false;
    f.channel(1).openErrorText = QStringLiteral("Address already in use");
    f.channel(1).openErrorNumber = EADDRINUSE;
    f.engine->startCommunication(true);
    ASSERT_EQ(f.window.messages.size(), 1);
    EXPECT_EQ(f.window.messages[0].helpContext, 24);
}

TEST(CommStart, RejectedSettingsAreNeverOpened)
{
    EngineFixture f;
    f.options.comm.CommChannelA = QStringLiteral("COM0");
    f.engine->startCommunication(false);
    EXPECT_EQ(f.engine->runFlags().commStopped, 1);
    EXPECT_EQ(f.channel(1).opens, 0);
    EXPECT_EQ(f.channel(1).channelStatus(), COMSTAT_SETTINGSERROR);
    EXPECT_TRUE(f.engine->runFlags().lastCommErrorText.startsWith(QStringLiteral("The communication port ")));
    EXPECT_TRUE(f.engine->runFlags().lastCommErrorText.endsWith(f.channel(1).channelLastError()));
}

TEST(CommStart, MonitoringOpensBothAndClosesTheFirstWhenTheSecondFails)
{
    EngineFixture f;
    f.options.comm.CommType = 1;
    f.applySettings();
    f.engine->startCommunication(false);
    ASSERT_EQ(f.engine->runFlags().commStopped, 0);
    EXPECT_EQ(f.channel(1).queueID(), 1);
    EXPECT_EQ(f.channel(2).queueID(), 2);
    EXPECT_TRUE(f.channel(1).IsOpen());
    EXPECT_TRUE(f.channel(2).IsOpen());
    // Empty aliases show the channel names.
    EXPECT_EQ(f.engine->renderer().channelDisplayNames()[1], QStringLiteral("127.0.0.1:5001"));
    f.engine->stopCommunication();
    EXPECT_FALSE(f.channel(1).IsOpen());
    EXPECT_FALSE(f.channel(2).IsOpen());

    f.channel(2).openResult = false;
    f.engine->startCommunication(false);
    EXPECT_EQ(f.engine->runFlags().commStopped, 1);
    EXPECT_FALSE(f.channel(1).IsOpen());
    EXPECT_EQ(f.channel(1).opens, 2);
    EXPECT_TRUE(f.engine->runFlags().lastCommErrorText.contains(QStringLiteral("127.0.0.1:5001")));
}

TEST(CommStart, BitTimeOfChannelOne)
{
    struct Case {
        const char* channel;
        int speed;
        double bitTime;
    };
    for (const Case& c : {Case{"COM3", 9600, 0.1042}, Case{"COM3", 115200, 0.0087}, Case{"COM3", 0, 0},
                          Case{"127.0.0.1:5000", 9600, 0}}) {
        EngineFixture f;
        f.options.comm.CommChannelA = QLatin1String(c.channel);
        f.options.comm.CommSpeed = c.speed;
        f.applySettings();
        f.engine->startCommunication(false);
        ASSERT_EQ(f.engine->runFlags().commStopped, 0) << c.channel;
        EXPECT_DOUBLE_EQ(f.engine->sendPath().bitTimeMs, c.bitTime) << c.channel << " " << c.speed;
    }
}

TEST(CommStart, SerialPortSettlesAndDropsWhatItsOpeningCollected)
{
    // Channel 2 counts for the wait although Send/Receive never opens it; only the
    // records of an opened port are its noise, those of a network channel are data.
    struct Case {
        const char* channelA;
        const char* channelB;
        int commType;
        double waitMs;
        bool queue1Kept;
        bool queue2Kept;
    };
    const Case cases[] = {
        {"COM1", "COM2", 0, 24.0, true, false},
        {"127.0.0.1:5000", "COM2", 0, 24.0, true, true},
        {"COM1", "127.0.0.1:5001", 1, 24.0, false, true},
        {"127.0.0.1:5000", "COM2", 1, 24.0, true, false},
        {"127.0.0.1:5000", "127.0.0.1:5001", 1, 0.0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channelA) + " " + c.channelB + " mode " + std::to_string(c.commType));
        EngineFixture f;
        f.options.comm.CommChannelA = QLatin1String(c.channelA);
        f.options.comm.CommChannelB = QLatin1String(c.channelB);
        f.options.comm.CommType = c.commType;
        f.applySettings();
        // What waits in the queue when the opening is over, as a port's reader thread or
        // a peer's greeting would have put it there.
        const std::uint8_t one[] = {1};
        const std::uint8_t two[] = {2, 2};
        f.helperLibrary.libRXQueueWriteBytes(one, 1, 1);
        f.helperLibrary.libRXQueueWriteBytes(two, 2, 2);
        const double before = steadyMilliseconds();
        f.engine->startCommunication(false);
        ASSERT_EQ(f.engine->runFlags().commStopped, 0);
        EXPECT_GE(steadyMilliseconds() - before, c.waitMs);
        std::vector<std::int16_t> record(kRxRecordMaxWords);
        std::vector<std::int16_t> sources;
        while (f.helperLibrary.libRXQueueRead(record.data()) >= 0)
            sources.push_back(record[RXW_SOURCE]);
        std::vector<std::int16_t> expected;
        if (c.queue1Kept)
            expected.push_back(1);
        if (c.queue2Kept)
            expected.push_back(2);
        EXPECT_EQ(sources, expected);
    }
}

TEST(CommStart, DirectionLabelsFromAliases)
{
    EngineFixture f;
    f.options.comm.ChannelAliasA = QStringLiteral("Master");
    f.options.comm.ChannelAliasB = QStringLiteral("Slave device number 1");
    f.engine->startCommunication(false);
    EXPECT_EQ(f.engine->renderer().directionLabels()[0], QString(15, QLatin1Char(' ')) + QStringLiteral("[Master] - "));
    EXPECT_EQ(f.engine->renderer().directionLabels()[1], QStringLiteral("[Slave device number 1] - "));
    f.engine->stopCommunication();
    f.options.comm.ChannelAliasA = QString(45, QLatin1Char('x'));
    f.engine->startCommunication(false);
    EXPECT_EQ(f.engine->renderer().channelDisplayNames()[0], QString(38, QLatin1Char('x')) + QStringLiteral(".."));
}

TEST(CommStart, AutoScriptOfTheProjectIsRequested)
{
    struct Case {
        const char* project;
        const char* script;
        int state;
        bool requested;
    };
    for (const Case& c : {Case{"Demo", "demo_AUTO", SCRIPT_IDLE, true}, Case{"Demo", "Demo_auto2", SCRIPT_IDLE, false},
                          Case{"Demo", "Demo_auto", SCRIPT_RUNNING, false}, Case{"", "", SCRIPT_IDLE, false}}) {
        EngineFixture f;
        f.options.paths.projectName = QLatin1String(c.project);
        f.options.paths.scriptName = QLatin1String(c.script);
        f.scripting.state = c.state;
        f.engine->startCommunication(false);
        ASSERT_EQ(f.engine->runFlags().commStopped, 0);
        EXPECT_EQ(f.engine->runFlags().runScriptRequest, c.requested) << c.project << " " << c.script;
    }
}

TEST(CommStop, ClosesRemembersTheConsoleAndReleasesPeriodicButtons)
{
    EngineFixture f;
    const int a = f.addSendSequence(QStringLiteral("Poll"), QStringLiteral("41"));
    f.addSendSequence(QStringLiteral("Idle"), QStringLiteral("42"));
    f.lists.sendSequence(a).repeat = 1;
    f.engine->startCommunication(false);
    f.engine->setKeyboardConsole(true);
    CommEngineProbe::run(*f.engine).snapshotArmed = true;
    f.engine->sendSequenceFromList(a, SENDBUTTON_PERIODIC_PRESSED);
    ASSERT_EQ(f.lists.sendSequence(a).periodicActive, 1);

    f.engine->stopCommunication();
    EXPECT_EQ(f.engine->runFlags().commStopped, 1);
    EXPECT_FALSE(f.channel(1).IsOpen());
    EXPECT_FALSE(f.engine->runFlags().keyboardConsoleOn);
    EXPECT_TRUE(f.engine->runFlags().keyboardConsoleResume);
    EXPECT_FALSE(f.engine->runFlags().snapshotArmed);
    EXPECT_EQ(f.lists.sendSequence(a).periodicActive, 0);
    ASSERT_EQ(f.window.rowUpdates.size(), 1);
    EXPECT_EQ(f.window.rowUpdates[0].index, a);
    EXPECT_EQ(f.window.rowUpdates[0].name, QStringLiteral("Poll"));
    EXPECT_EQ(f.window.rowUpdates[0].attribute, QStringLiteral("R"));

    // Stopping again does nothing; the next start brings the console back.
    f.engine->stopCommunication();
    EXPECT_EQ(f.channel(1).closes, 1);
    f.engine->startCommunication(false);
    EXPECT_TRUE(f.engine->runFlags().keyboardConsoleOn);
}

TEST(CommStop, DuringShutdownNoRowsAreRewritten)
{
    EngineFixture f;
    const int a = f.addSendSequence(QStringLiteral("Poll"), QStringLiteral("41"));
    f.engine->startCommunication(false);
    f.engine->sendSequenceFromList(a, SENDBUTTON_PERIODIC_PRESSED);
    f.engine->requestQuit();
    f.engine->stopCommunication();
    EXPECT_EQ(f.engine->runFlags().commStopped, 1);
    EXPECT_TRUE(f.window.rowUpdates.isEmpty());
}

TEST(CommStart, ConsoleIsNotResumedInMonitoring)
{
    EngineFixture f;
    CommEngineProbe::run(*f.engine).keyboardConsoleResume = true;
    f.options.comm.CommType = 1;
    f.engine->startCommunication(false);
    EXPECT_FALSE(f.engine->runFlags().keyboardConsoleOn);
}

TEST(CommStart, HighPriorityModeWithoutAChannelHostFails)
{
    EngineFixture f;
    f.options.expert.ExpertExternalProcessMode = true;
    f.engine->startCommunication(true);
    EXPECT_EQ(f.engine->runFlags().commStopped, 1);
    const QString text = QStringLiteral("Could not start external high priority process. Please contact our support (") +
                         getSupportAddress() + QStringLiteral("), or change Communication Driver Mode back to 'internal'");
    EXPECT_EQ(f.engine->runFlags().lastCommErrorText, text);
    ASSERT_EQ(f.window.messages.size(), 1);
    EXPECT_EQ(f.window.messages[0].title, QStringLiteral("Expert Options: High Priority Mode"));
    EXPECT_EQ(f.window.messages[0].helpContext, 80);
    EXPECT_EQ(f.channel(1).opens, 0);
    EXPECT_FALSE(f.engine->access().externalHostMode());
}

TEST(CommStart, ProfessionalTapAsksToLeaveHighPriorityMode)
{
    for (MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Ok}) {
        EngineFixture f;
        f.options.comm.CommType = 1;
        f.options.comm.CommChannelA = QStringLiteral("QRL1");
        f.options.comm.CommChannelB = QStringLiteral("QRL2");
        f.options.expert.ExpertExternalProcessMode = true;
        f.applySettings();
        f.window.answers.push_back(answer);
        f.engine->startCommunication(true);
        ASSERT_GE(f.window.messages.size(), 1);
        const MessageBoxRequest& question = f.window.messages[0];
        EXPECT_EQ(question.buttons, MessageButtons::OkCancel);
        EXPECT_TRUE(question.cancelIsDefault);
        EXPECT_EQ(question.helpContext, 80);
        EXPECT_TRUE(question.text.startsWith(QStringLiteral("You cannot use external process / high priority mode")));
        if (answer == MessageAnswer::Cancel) {
            EXPECT_EQ(f.engine->runFlags().commStopped, 1);
            EXPECT_TRUE(f.options.expert.ExpertExternalProcessMode);
            EXPECT_EQ(f.channel(1).opens, 0);
            EXPECT_TRUE(f.engine->runFlags().lastCommErrorText.isEmpty());
        } else {
            EXPECT_EQ(f.engine->runFlags().commStopped, 0);
            EXPECT_FALSE(f.options.expert.ExpertExternalProcessMode);
        }
    }
}

TEST(CommStart, IllegalChannelIndexIsAnInternalError)
{
    EngineFixture f;
    EXPECT_TRUE(raisesInternalError([&] { f.engine->CommunicationPortInit(2, false, false); }, 1002,
                                    QStringLiteral("CommunicationPortInit: Illegal channel no."),
                                    QStringLiteral("MdCommunication")));
    EXPECT_TRUE(raisesInternalError([&] { f.engine->CommunicationPortClose(-1); }, 1002,
                                    QStringLiteral("CommunicationPortClose: Illegal channel no."),
                                    QStringLiteral("MdCommunication")));
}

TEST(CommStart, ManualFlowControlReadsTheInputLines)
{
    EngineFixture f;
    f.options.comm.CommChannelA = QStringLiteral("COM4");
    f.options.comm.CommFlowControl = 1;
    f.applySettings();
    f.engine->startCommunication(false);
    ASSERT_EQ(f.engine->runFlags().commStopped, 0);
    EXPECT_TRUE(f.channel(1).rs232_watchModemSignals());
    EXPECT_TRUE(f.channel(1).events.contains(QStringLiteral("rts=0 dtr=0")));
    f.engine->stopCommunication();
    // Any other flow control but RTS/CTS raises both lines.
    f.options.comm.CommFlowControl = 0;
    f.channel(1).events.clear();
    f.engine->startCommunication(false);
    EXPECT_TRUE(f.channel(1).events.contains(QStringLiteral("rts=1 dtr=1")));
    f.engine->stopCommunication();
    f.options.comm.CommFlowControl = 2;
    f.channel(1).events.clear();
    f.engine->startCommunication(false);
    EXPECT_FALSE(f.channel(1).events.filter(QStringLiteral("rts")).size());
}

} // namespace
