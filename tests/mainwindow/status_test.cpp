// The state display: command states per run state, the status bar's panels, the
// modem-line indicators, the activity picture and the labels above the windows.
#include "windowrig.h"
#include "support/commengineprobe.h"

#include "mainwindow/commwindowpane.h"
#include "mainwindow/statuswidgets.h"
#include "settings/projectfile.h"
#include "support/linestate.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStackedWidget>
#include <QTest>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

namespace {

class Status : public ::testing::Test {
protected:
    QString panel(int i) const { return rig.child<StatusPanelBar>("sbStatusBar")->panel(i)->text(); }
    bool enabled(const QString& key) const { return rig.child<QAction>(key)->isEnabled(); }
    bool visible(const QString& key) const { return rig.child<QAction>(key)->isVisible(); }
    // Changes the options in place, hands them to the window and then refreshes the display, in
    // this order, since the refresh has to show the new settings. Changes add up within a test: an
    // alias set in one call is still there in the next.
    void settings(const std::function<void(CommSettings&)>& change)
    {
        change(rig.options.values.comm);
        rig.window.optionsHost().applyChannelSettings(rig.options.values.comm);
        rig.window.setMainScreenDisplayStatus();
    }

    // Declared before rig and so destroyed after it: the peer is still there while the engine
    // shuts down.
    TcpPeer peer;
    WindowRig rig;
};

TEST_F(Status, CommandStatesFollowTheRunState)
{
    // One row of the table: the state to set up and the display expected for it. The flag menus
    // covers six menus and the start command together.
    struct StateCase {
        const char* what;
        bool running;
        int script;
        const char* enabledButtons; // the toolbar buttons enabled, in toolbar order
        bool menus;
        const char* topLevel; // the visible top-level items: C(omm stop), S(top script), B(reak), R (continue)
    };
    const StateCase states[] = {
        {"stopped, idle", false, SCRIPT_IDLE,
         "New Open Print Start ProjectSettings Options Find Clean LogStart SnapStart ConsoleOn ScriptRun", true, ""},
        {"running, idle", true, SCRIPT_IDLE, "Stop ProjectSettings Options Clean LogStart SnapStart ConsoleOn ScriptRun",
         false, "C"},
        {"script running", true, SCRIPT_RUNNING, "Clean ScriptBreak ScriptStop", false, "SB"},
        {"script paused", false, SCRIPT_PAUSED, "Clean ScriptRun ScriptStop", false, "SR"},
    };
    // The peer's own port gives startCommunication something to connect to.
    rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    for (const StateCase& s : states) {
        SCOPED_TRACE(s.what);
        // The script is set idle before communication is started or stopped, so the previous row's
        // script state plays no part in that. The row's own script state follows once the engine
        // is where it should be.
        rig.scripting.state = SCRIPT_IDLE;
        // The engine keeps its state from row to row, so it is switched only on a difference: the
        // second row starts it, the third finds it running, the fourth stops it.
        if (s.running && rig.engine->runFlags().commStopped == 1)
            rig.engine->startCommunication(true);
        if (!s.running && rig.engine->runFlags().commStopped == 0)
            rig.engine->stopCommunication();
        // commStopped is the reverse of running: 0 while communication runs, 1 when it is stopped.
        ASSERT_EQ(rig.engine->runFlags().commStopped, s.running ? 0 : 1);
        rig.scripting.state = s.script;
        rig.window.setMainScreenDisplayStatus();
        QStringList on;
        // Actions without a name, such as separators, are passed over. Hidden ones are too,
        // because pairs like LogStart and LogStop share a place and one of them is hidden.
        for (QAction* a : rig.child<QToolBar>("tbToolBar")->actions())
            if (!a->objectName().isEmpty() && a->isVisible() &&
                a->isEnabled())
                on << a->objectName();
        EXPECT_EQ(on.join(QLatin1Char(' ')), QString::fromLatin1(s.enabledButtons));
        for (QMenu* m : {rig.child<QMenu>("mnuFile"), rig.child<QMenu>("mnuEdit"), rig.child<QMenu>("mnuRun"), rig.child<QMenu>("mnuTools"),
                         rig.child<QMenu>("mnuScripting"), rig.child<QMenu>("mnuHelp")})
            EXPECT_EQ(m->isEnabled(), s.menus) << m->title().toStdString();
        EXPECT_EQ(rig.child<QAction>("mnuRunStartCommunication")->isEnabled(), s.menus) << "its shortcut too";
        // The letters are added in the fixed order C, S, B, R, and the table has to keep to it: a
        // running script gives "SB". It gives no C although communication runs, since the script's
        // own stop takes over.
        QString top;
        if (rig.child<QAction>("mnuTopLevelStopCommunication")->isVisible())
            top += QLatin1Char('C');
        if (rig.child<QAction>("mnuTopLevelStopScript")->isVisible())
            top += QLatin1Char('S');
        if (rig.child<QAction>("mnuTopLevelBreakScript")->isVisible())
            top += QLatin1Char('B');
        if (rig.child<QAction>("mnuTopLevelContinueScript")->isVisible())
            top += QLatin1Char('R');
        EXPECT_EQ(top, QString::fromLatin1(s.topLevel));
    }
}

TEST_F(Status, LoggingSnapshotConsoleAndSaveSwapTheirButtons)
{
    // With logging on, LogStop takes the place of LogStart, and the snapshot cannot be started
    // meanwhile.
    rig.logging.state = LOGGING_ON;
    rig.window.setMainScreenDisplayStatus();
    EXPECT_FALSE(visible(QStringLiteral("LogStart")));
    EXPECT_TRUE(visible(QStringLiteral("LogStop")));
    EXPECT_FALSE(enabled(QStringLiteral("SnapStart")));
    EXPECT_TRUE(rig.child<QAction>("mnuToolsStopLogging")->isEnabled());
    EXPECT_FALSE(rig.child<QAction>("mnuToolsStartLogging")->isEnabled());
    rig.logging.state = LOGGING_OFF;

    // The flag is set straight in the engine's run state, so the display can be checked without
    // communication or a trigger sequence.
    CommEngineProbe::run(*rig.engine).snapshotArmed = true;
    rig.window.setMainScreenDisplayStatus();
    EXPECT_FALSE(visible(QStringLiteral("SnapStart")));
    EXPECT_TRUE(visible(QStringLiteral("SnapStop")));
    EXPECT_FALSE(enabled(QStringLiteral("ConsoleOn")));
    EXPECT_TRUE(rig.child<QAction>("mnuToolsStopSnapshotMode")->isEnabled());
    // Cleared again, like the logging state above, so that the next block starts from the plain
    // state.
    CommEngineProbe::run(*rig.engine).snapshotArmed = false;

    rig.window.setMainScreenDisplayStatus();
    EXPECT_FALSE(enabled(QStringLiteral("Save")));
    // EnableSave and DisableSave update the button themselves; no refresh is needed in between.
    rig.window.EnableSave();
    EXPECT_TRUE(enabled(QStringLiteral("Save")));
    rig.window.projectHost().DisableSave();
    EXPECT_FALSE(enabled(QStringLiteral("Save")));
}

TEST_F(Status, MonitoringShowsBothChannelsAliasesAndTheReceiveOnlyPanel)
{
    // CommType 1 is monitoring: the panel names both channels, separated by a slash, and sending
    // is marked as deactivated.
    settings([](CommSettings& c) {
        c.CommType = 1;
        c.CommChannelA = QStringLiteral("127.0.0.1:4001");
        c.CommChannelB = QStringLiteral("SERVER:4002");
    });
    EXPECT_EQ(panel(3), QStringLiteral("  127.0.0.1:4001 / SERVER:4002  "));
    EXPECT_EQ(panel(1), QStringLiteral("Commmunication ports closed"));
    EXPECT_FALSE(rig.child<StatusPanelBar>("sbStatusBar")->panel(5)->isVisible());
    EXPECT_TRUE(rig.child("picSendSequenceDeactivated")->isVisible());
    EXPECT_FALSE(rig.child<QAction>(QStringLiteral("ConsoleOn"))->isEnabled());

    // In monitoring an alias follows its channel's address in brackets and does not replace it.
    settings([](CommSettings& c) { c.ChannelAliasB = QStringLiteral("Meter"); });
    EXPECT_EQ(panel(3), QStringLiteral("  127.0.0.1:4001 / SERVER:4002 [Meter]  "));
    // With CommType 0 there is one address and the brackets name the two directions. The empty
    // alias A falls back to TX, while Meter, kept from the call before, stands in for the
    // receiving side.
    settings([](CommSettings& c) {
        c.CommType = 0;
        c.ChannelAliasA.clear();
    });
    EXPECT_EQ(panel(3), QStringLiteral("  127.0.0.1:4001 [TX]/[Meter]  "));
    EXPECT_FALSE(rig.child("picSendSequenceDeactivated")->isVisible());
}

TEST_F(Status, ASerialPortWithManualLinesShowsTheIndicatorsAndSwitchesRts)
{
    // Flow control 1 is manual control of the lines, which brings up the indicators. COM7 is only
    // configured here and never opened.
    settings([](CommSettings& c) {
        c.CommChannelA = QStringLiteral("COM7");
        c.CommSpeed = 19200;
        c.CommFlowControl = 1;
    });
    EXPECT_EQ(panel(4), QStringLiteral("19200, None, 8, 1"));
    EXPECT_EQ(panel(5), QStringLiteral("Manual RTS/DTR Control"));
    ModemLinePanel* lines = rig.child<ModemLinePanel>("picFlowControl");
    ASSERT_TRUE(lines->isVisible());
    // The colour is stored with red in the lowest byte, then green, then blue: 0x0000FF would be
    // pure red. QColor wants the three parts separately.
    const int tx = rig.options.values.colors.CommTextColor[1];
    const QColor txColor(tx & 0xFF, (tx >> 8) & 0xFF, (tx >> 16) & 0xFF);

    // A double-click on the label toggles the line: the first sets the tag to ON and fills the
    // indicator with the transmit colour, the one further down empties the tag again. The
    // neighbouring indicator must stay untouched.
    QTest::mouseDClick(lines->label(0), Qt::LeftButton);
    EXPECT_EQ(lines->indicator(0)->tag, QStringLiteral("ON"));
    EXPECT_EQ(lines->indicator(0)->fillColor(), txColor);
    EXPECT_TRUE(lines->indicator(1)->tag.isEmpty());
    QTest::mouseDClick(lines->label(4), Qt::LeftButton); // DCD is an input
    EXPECT_TRUE(lines->indicator(4)->tag.isEmpty());
    QTest::mouseDClick(lines->label(0), Qt::LeftButton);
    EXPECT_TRUE(lines->indicator(0)->tag.isEmpty());

    // Without manual control both the indicators and the flow control panel disappear.
    settings([](CommSettings& c) { c.CommFlowControl = 0; });
    EXPECT_FALSE(lines->isVisible());
    EXPECT_FALSE(rig.child<StatusPanelBar>("sbStatusBar")->panel(5)->isVisible());
    // A speed of 0 means that no line settings apply, and the panel says so in words.
    settings([](CommSettings& c) { c.CommSpeed = 0; });
    EXPECT_EQ(panel(4), QStringLiteral("No Serial Settings"));
}

// Hand-written and generated projects name serial ports by device path: the port opens
// with the project's line settings, and the status bar and the channel say the same.
TEST_F(Status, APortNamedByItsDevicePathTakesTheProjectsLineSettings)
{
    int master = -1, slave = -1;
    char name[256] = {};
    // The slave end plays the serial port and its path goes into the project. The master end stays
    // with the test, which reads from it what the engine has set.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Closes both ends on every way out, including an ASSERT that leaves the test early.
    const auto closePty = qScopeGuard([&] {
        ::close(master);
        ::close(slave);
    });
    QTemporaryDir dir;
    ProjectFileContent project;
    // Starts from the current settings, so that only the fields under test differ from them.
    project.comm = rig.options.values.comm;
    project.comm.CommType = 0;
    project.comm.CommChannelA = QString::fromLocal8Bit(name);
    project.comm.CommSpeed = 19200;
    project.comm.CommParity = 0; // Even
    project.comm.CommFlowControl = 2; // RTS/CTS
    QFile file(dir.filePath(QStringLiteral("pty.ptp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(projectFileBytes(project, 8));
    // Closing writes out what is still buffered; the project is read back from disk right after.
    file.close();
    ASSERT_TRUE(rig.lifecycle->openProject(file.fileName(), false, false));

    rig.engine->startCommunication(true);
    ASSERT_EQ(rig.engine->runFlags().commStopped, 0) << rig.engine->runFlags().lastCommErrorText.toStdString();
    // Both ends of a pseudo terminal share one set of line settings, so the master shows what was
    // applied to the slave.
    const LineState line = readLineState(master);
    ASSERT_TRUE(line.ok);
    EXPECT_EQ(line.baud, 19200u);
    // Even parity shows as three facts: checking is on, and it is neither odd nor of the fixed
    // stick kind.
    EXPECT_TRUE(line.parityCheck);
    EXPECT_FALSE(line.parityOdd);
    EXPECT_FALSE(line.parityStick);
    EXPECT_TRUE(line.rtsCts);
    rig.window.setMainScreenDisplayStatus();
    EXPECT_EQ(panel(4), QStringLiteral("19200, Even, 8, 1"));
    EXPECT_EQ(panel(5), QStringLiteral("RTS/CTS Handshaking"));
    const ChannelView channel = rig.engine->localChannelView(0);
    // The channel goes by a COM name although the project gave a device path.
    EXPECT_TRUE(channel.settings.startsWith(QStringLiteral("COM"))) << channel.settings.toStdString();
    EXPECT_EQ(channel.rs232Settings, QStringLiteral("19200,EVEN,8,1,RTSCTS,63"));
    // The engine lets go of the port before the scope guard closes the terminal under it.
    rig.engine->stopCommunication();
}

TEST_F(Status, LabelsAboveTheWindows)
{
    // One row: the channel type, the content filter, the alias of channel A and the caption these
    // produce.
    struct FilterCase {
        int type;
        int filter;
        const char* aliasA;
        const char* caption; // "" hidden
    };
    // Filter 1 keeps the first side and 2 the second. Type 0 calls them TX and RX; type 1 uses the
    // channel names, so type 1 with filter 2 gives "[SERVER:4002] only". Filter 3 leaves just
    // comments. An alias adds its own part, after a comma if a filter part precedes it.
    const FilterCase filters[] = {
        {0, 0, "", ""},
        {0, 1, "", "[TX] only"},
        {0, 2, "", "[RX] only"},
        {1, 2, "", "[SERVER:4002] only"},
        {1, 1, "", "[127.0.0.1:4001] only"},
        {0, 3, "", "comments only"},
        {0, 3, "Pump", "comments only, Channel Alias"},
        {0, 0, "Pump", "Channel Alias"},
    };
    for (const FilterCase& f : filters) {
        SCOPED_TRACE(f.caption);
        rig.options.values.ContentFilter = f.filter;
        settings([&f](CommSettings& c) {
            c.CommType = f.type;
            c.CommChannelA = QStringLiteral("127.0.0.1:4001");
            c.CommChannelB = QStringLiteral("SERVER:4002");
            c.ChannelAliasA = QString::fromLatin1(f.aliasA);
        });
        // An empty caption has its end mark as the first character, so the same string tells both
        // whether the label shows and what it says.
        EXPECT_EQ(rig.child<LinkLabel>("lblClickContentsFilter")->isVisible(), f.caption[0] != 0);
        EXPECT_EQ(rig.child<LinkLabel>("lblClickContentsFilter")->text(), QString::fromLatin1(f.caption));
    }
    // The signal is raised directly in place of a mouse click. The command is only noted as
    // pending, with the tab number at its end.
    rig.child<LinkLabel>("lblClickContentsFilter")->clicked();
    EXPECT_EQ(rig.window.pendingCommand(), QStringLiteral("ProjectSettings3"));

    // A reference, so the changes below act on the window's options themselves.
    auto& expert = rig.options.values.expert;
    expert.ExpertExternalProcessMode = true;
    expert.ExpertNoDataForwarding = true;
    // Both expert options are on, yet only high priority is named: data forwarding is mentioned
    // for the two channels of type 1 only, as the next step shows.
    settings([](CommSettings& c) { c.CommType = 0; });
    EXPECT_EQ(rig.child<LinkLabel>("lblClickExpertSettings")->text(), QStringLiteral("Expert option: high priority mode"));
    settings([](CommSettings& c) { c.CommType = 1; });
    EXPECT_EQ(rig.child<LinkLabel>("lblClickExpertSettings")->text(),
              QStringLiteral("Expert option: high priority mode / no data forwarding"));
    expert.ExpertExternalProcessMode = false;
    rig.window.setMainScreenDisplayStatus();
    EXPECT_EQ(rig.child<LinkLabel>("lblClickExpertSettings")->text(), QStringLiteral("Expert option: no data forwarding"));
    rig.child<LinkLabel>("lblClickExpertSettings")->clicked();
    EXPECT_EQ(rig.window.pendingCommand(), QStringLiteral("ExpOptions"));
    // With neither option on there is nothing to tell, and the label goes.
    expert.ExpertNoDataForwarding = false;
    rig.window.setMainScreenDisplayStatus();
    EXPECT_FALSE(rig.child<LinkLabel>("lblClickExpertSettings")->isVisible());
}

TEST_F(Status, TheActivityPictureBlinksWithTrafficAndShowsTheMode)
{
    // The timer's handler is called by hand, so each call is one step of the animation. Picture 5
    // stands for stopped and 4 for running without traffic.
    rig.window.TimerAnimation_Timer();
    EXPECT_EQ(rig.window.activityPicture(), 5) << "stopped";
    rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    rig.engine->startCommunication(true);
    ASSERT_EQ(rig.engine->runFlags().commStopped, 0);
    rig.window.TimerAnimation_Timer();
    EXPECT_EQ(rig.window.activityPicture(), 4);
    // Traffic on both channels gives picture 1, channel index 1 alone gives 3 and index 0 alone
    // gives 2. Showing it uses up the flags, so one burst blinks once.
    CommEngineProbe::run(*rig.engine).commActivity = {true, true};
    rig.window.TimerAnimation_Timer();
    EXPECT_EQ(rig.window.activityPicture(), 1);
    EXPECT_FALSE(rig.engine->runFlags().commActivity[0]);
    // Traffic arriving while an activity picture is up must not get lost: the next step shows 4
    // and leaves the flags alone, and the step after that shows 3.
    CommEngineProbe::run(*rig.engine).commActivity = {false, true};
    rig.window.TimerAnimation_Timer();
    EXPECT_EQ(rig.window.activityPicture(), 4) << "an activity picture is always followed by 4";
    rig.window.TimerAnimation_Timer();
    EXPECT_EQ(rig.window.activityPicture(), 3);
    CommEngineProbe::run(*rig.engine).commActivity = {true, false};
    // Picture 3 is still up, so the first call goes back to 4 and only the second shows the new
    // traffic.
    rig.window.TimerAnimation_Timer();
    rig.window.TimerAnimation_Timer();
    EXPECT_EQ(rig.window.activityPicture(), 2);
    EXPECT_TRUE(rig.child<StatusPanelBar>("sbStatusBar")->panel(1)->hasPicture());
}

// The first activity picture does not make the bar higher (the panes below would move).
TEST(StatusBar, APictureKeepsThePanelsHeight)
{
    StatusPanelBar bar;
    bar.show();
    // The height is taken while no panel has a picture yet; afterwards the hint must be the same
    // number.
    const int before = bar.sizeHint().height();
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    bar.panel(1)->setPicture(picture);
    EXPECT_EQ(bar.sizeHint().height(), before);
}

// The display mode is a short fixed text: at the window's first-start size it shows
// whole, however the panels share the rest.
TEST_F(Status, TheDisplayModeShowsWholeInASmallWindow)
{
    rig.window.resize(854, 683);
    rig.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    StatusPanel* mode = rig.child<StatusPanelBar>("sbStatusBar")->panel(2);
    for (const QString& text : {QStringLiteral("Colors&Fonts Mode"), QStringLiteral("Plain Text Mode")}) {
        mode->setText(text);
        // Lets the bar share out its width anew for the changed text before it is measured.
        QApplication::processEvents();
        QLabel* label = nullptr;
        // The label is looked up by its text, as the panel may hold other labels too.
        for (QLabel* l : mode->findChildren<QLabel*>())
            if (l->text() == text)
                label = l;
        ASSERT_NE(label, nullptr);
        // A label narrower than the text's advance width would cut it off.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
}

TEST_F(Status, DoubleClicksOnThePanelsAndTheCaption)
{
    rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    StatusPanelBar* bar = rig.child<StatusPanelBar>("sbStatusBar");
    // The panel's signal is raised directly. Panel 1 acts on the engine at once, unlike the panels
    // in the table below, which leave a pending command.
    bar->panel(1)->doubleClicked();
    EXPECT_EQ(rig.engine->runFlags().commStopped, 0) << "panel 1 starts at once";
    bar->panel(1)->doubleClicked();
    EXPECT_EQ(rig.engine->runFlags().commStopped, 1) << "and stops";
    // Panels 3 and 4 both lead to the project settings; panel 5 adds the number of the tab.
    const std::pair<int, const char*> keys[] = {
        {2, "Options"}, {3, "ProjectSettings"}, {4, "ProjectSettings"}, {5, "ProjectSettings2"}};
    for (const auto& [index, key] : keys) {
        emit bar->panelDoubleClicked(index);
        EXPECT_EQ(rig.window.pendingCommand(), QString::fromLatin1(key)) << index;
    }
    // Runs the last command noted, the one from panel 5. The digit at the end of ProjectSettings2
    // becomes the tab number passed to the dialog.
    rig.window.executeToolbarCommand();
    EXPECT_EQ(rig.dialogs.calls.last(), QStringLiteral("ProjectSettings 2"));

    rig.options.values.paths.projectName = QStringLiteral("pump");
    rig.options.values.paths.scriptName = QStringLiteral("pump_auto");
    rig.window.optionsHost().setWindowCaption();
    EXPECT_EQ(rig.window.windowTitle(), rig.product.appTitle() + QStringLiteral(" - Project: pump - Script: pump_auto"));
}

TEST_F(Status, SnapshotModeNeedsAnActiveTriggerSequence)
{
    // A receive sequence of the single byte 0x41 with its trigger off: a sequence exists, but it
    // cannot set off a snapshot.
    ReceiveSequenceRecord record;
    record.name = QStringLiteral("no trigger");
    record.sequence.appendCharacter(0x41);
    record.snapshotTrigger = 0;
    rig.lists.InsertEvent(record, 0, false);
    rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    rig.window.startSnapshotMode();
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_EQ(rig.messages[0].text, QStringLiteral("You must define and activate at least one Receive Sequence with the "
                                                   "\"Trigger\" option enabled"));
    EXPECT_EQ(rig.messages[0].helpContext, 8);
    // The refusal comes before anything is started, so communication stays stopped.
    EXPECT_EQ(rig.engine->runFlags().commStopped, 1);

    // The same sequence now has its trigger on, which removes the only obstacle. The console is
    // switched on as well, to see that starting snapshot mode ends it.
    rig.lists.receiveSequence(0).snapshotTrigger = 1;
    rig.engine->setKeyboardConsole(true);
    rig.window.startSnapshotMode();
    // Snapshot mode starts communication by itself; the test never asks for it.
    EXPECT_EQ(rig.engine->runFlags().commStopped, 0);
    EXPECT_TRUE(rig.engine->runFlags().snapshotArmed);
    EXPECT_FALSE(rig.engine->runFlags().keyboardConsoleOn) << "the console and snapshot mode exclude each other";
    EXPECT_EQ(rig.shownInCommPane(), rig.child("picSnapshotMode"));
    rig.window.stopSnapshotMode();
    EXPECT_FALSE(rig.engine->runFlags().snapshotArmed);
}

// A part the window has no dialogs for: printing.
class NoPrinting : public TestDialogs {
public:
    // False tells the window that nobody took care of the request, and this is what brings up the
    // notice.
    bool printCommWindow() override { return false; }
};

TEST_F(Status, TheNoticeOfAMissingPartGoesAgain)
{
    NoPrinting dialogs;
    rig.window.setDialogs(&dialogs);
    // Declared after dialogs, so it runs first on leaving: the window gets its usual dialogs back
    // before the local ones are gone.
    const auto restore = qScopeGuard([&] { rig.window.setDialogs(&rig.dialogs); });
    rig.window.show();
    // Wide enough for the notice beside the buttons (narrower, it waits in the toolbar's overflow).
    rig.window.resize(1100, 700);
    auto* notice = rig.child<QLabel>("notice");
    auto* timer = rig.child<QTimer>("noticeTimer");
    ASSERT_TRUE(notice && timer);
    EXPECT_FALSE(notice->isVisible());
    // Shortens the wait until the notice goes to 30 ms, well inside the 2000 ms allowed below.
    timer->setInterval(30);
    // The second round shows that the notice comes back, and goes away, after it has run out once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        rig.child<QAction>("Print")->trigger();
        ASSERT_TRUE(rig.steps(2000, [&] { return notice->isVisible(); }));
        EXPECT_EQ(rig.window.noticeText(), QStringLiteral("Printing is not available in this version."));
        EXPECT_TRUE(rig.steps(2000, [&] { return !notice->isVisible(); })) << "the notice stays";
        EXPECT_TRUE(rig.window.noticeText().isEmpty());
    }
}

} // namespace
