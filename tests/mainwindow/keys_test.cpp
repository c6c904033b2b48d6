// The window's key handler as one table, and how keys reach it.
#include "windowrig.h"

#include "comm/commchannel.h"
#include "core/keycodes.h"
#include "mainwindow/commwindowpane.h"

#include "core/desktopservices.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Checks what the window's key handler does with a key in each run state, and whether a real key
// press goes to a menu item or to that handler. The table test calls Form_KeyDown itself, which
// either stores a command name for later or acts at once, and returns 0 for a swallowed key. The
// other tests press keys or store commands and then let executeToolbarCommand, the rig's steps or
// the main loop carry them out. Channel 1 leads to a loopback peer, so bytes the keyboard console
// sends can be compared.
constexpr int kF2 = vk::F1 + 1;
// Function key codes follow each other, so key n is F1 + (n - 1): F3 is F1 + 2, and the table
// writes F12 as F1 + 11.
constexpr int kF3 = vk::F1 + 2;
constexpr int kF5 = vk::F1 + 4;
constexpr int kF6 = vk::F1 + 5;
constexpr int kF7 = vk::F1 + 6;
constexpr int kF8 = vk::F1 + 7;
// Shift and Ctrl are bits of one mask, so Ctrl+Shift is passed as 3.
constexpr int kShift = 1;
constexpr int kCtrl = 2;

// The fields up to consoleOn are the state and key given to the handler; command and swallowed are
// what it must answer.
struct KeyCase {
    const char* what;
    int keyCode;
    int shift;
    int scriptState;
    bool commRunning;
    bool consoleOn;
    const char* command; // "" for none
    // Independent of command: F2 and F3 store one and still hand the key code back, while Ctrl+Tab
    // stores none and is swallowed.
    bool swallowed;
};

// The rows share one window and one peer, so their order counts. The bytes of the console rows
// pile up in table order and are compared once after the last row; a new row that sends something
// changes that expected string.
const KeyCase kKeyTable[] = {
    {"Ctrl+Break, idle", vk::Cancel, kCtrl, SCRIPT_IDLE, false, false, "ScriptStop", true},
    {"Ctrl+Break, running script", vk::Cancel, kCtrl, SCRIPT_RUNNING, true, false, "ScriptStop", true},
    {"Shift+F6", kF6, kShift, SCRIPT_RUNNING, false, false, "ScriptStop", true},
    {"Shift+F5, idle", kF5, kShift, SCRIPT_IDLE, false, false, "ScriptRun", true},
    {"Shift+F5, paused", kF5, kShift, SCRIPT_PAUSED, false, false, "ScriptRun", true},
    {"Shift+F8, paused", kF8, kShift, SCRIPT_PAUSED, false, false, "ScriptRun", true},
    {"Shift+F8, running script", kF8, kShift, SCRIPT_RUNNING, false, false, "", false},
    {"Shift+F7", kF7, kShift, SCRIPT_RUNNING, false, false, "ScriptBreak", true},
    {"F6, idle, running", kF6, 0, SCRIPT_IDLE, true, false, "Stop", true},
    {"F6, running script", kF6, 0, SCRIPT_RUNNING, true, false, "", false},
    {"F5, idle", kF5, 0, SCRIPT_IDLE, false, false, "Start", true},
    {"F5, running script", kF5, 0, SCRIPT_RUNNING, false, false, "", false},
    {"F5, paused script", kF5, 0, SCRIPT_PAUSED, false, false, "", false},
    {"Ctrl+F5, idle", kF5, kCtrl, SCRIPT_IDLE, false, false, "ConsoleOn", true},
    {"Ctrl+Shift+F5: exact state", kF5, kCtrl | kShift, SCRIPT_IDLE, false, false, "", false},
    {"Ctrl+F6, idle", kF6, kCtrl, SCRIPT_IDLE, true, true, "ConsoleOff", true},
    {"Ctrl+F6, running script", kF6, kCtrl, SCRIPT_RUNNING, true, false, "", false},
    {"F2, idle: stored, not swallowed", kF2, 0, SCRIPT_IDLE, false, false, "LogStart", false},
    {"F3, idle: stored, not swallowed", kF3, 0, SCRIPT_IDLE, true, false, "LogStop", false},
    {"F2, running script", kF2, 0, SCRIPT_RUNNING, false, false, "", false},
    {"Ctrl+W", 'W', kCtrl, SCRIPT_IDLE, false, false, "Clean", true},
    {"Ctrl+Shift+W: Ctrl held", 'W', kCtrl | kShift, SCRIPT_RUNNING, true, false, "Clean", true},
    {"Ctrl+Tab: next window at once", vk::Tab, kCtrl, SCRIPT_IDLE, true, false, "", true},
    {"F12: the documentation area at once", vk::F1 + 11, 0, SCRIPT_IDLE, false, false, "", true},
    {"F1: the help at once", vk::F1, 0, SCRIPT_RUNNING, true, false, "", true},
    {"A, console on and running: the character part sends", 'A', 0, SCRIPT_IDLE, true, true, "", false},
    {"Enter, console on and running", vk::Return, 0, SCRIPT_IDLE, true, true, "", true},
    {"Esc, console on and running", vk::Escape, 0, SCRIPT_IDLE, true, true, "", true},
    {"Ctrl+Enter, console on: the shortcut table", vk::Return, kCtrl, SCRIPT_IDLE, true, true, "", true},
    {"Enter, console on but stopped", vk::Return, 0, SCRIPT_IDLE, false, true, "", false},
    {"Esc, console off and running", vk::Escape, 0, SCRIPT_IDLE, true, false, "", false},
    {"an unbound key", 'Q', 0, SCRIPT_IDLE, true, true, "", false},
};

class Keys : public ::testing::Test {
protected:
    // The peer is constructed with the fixture and listens by then, so its port is known when the
    // channel text is built.
    void SetUp() override
    {
        rig.enableAllWindows();
        rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    }
    // Does nothing when communication is already in the wanted state, so neighbouring rows with
    // the same commRunning keep their connection.
    void setCommunication(bool running)
    {
        if (running && rig.engine->runFlags().commStopped == 1) {
            rig.engine->startCommunication(true);
            // Starting does not mean connected: the steps go on until the channel can transmit,
            // for 3000 ms at most. The pointer is tested first, as there may be no channel 1.
            rig.steps(3000, [&] {
                ClCommChannel* c = rig.engine->access().getCommChannel(1);
                return c && c->readyForTransmission();
            });
        } else if (!running && rig.engine->runFlags().commStopped == 0) {
            rig.steps(100); // what was sent reaches the peer
            rig.engine->stopCommunication();
        }
        ASSERT_EQ(rig.engine->runFlags().commStopped, running ? 0 : 1)
            << rig.engine->runFlags().lastCommErrorText.toStdString() << (rig.messages.isEmpty() ? std::string() : rig.messages.last().text.toStdString());
    }

    // Declared before the rig, so it is destroyed after it and the window never outlives the peer
    // it is connected to.
    TcpPeer peer;
    WindowRig rig;
};

TEST_F(Keys, KeyTable)
{
    for (const KeyCase& k : kKeyTable) {
        SCOPED_TRACE(k.what);
        rig.window.storeCommand(QString()); // the last row's key is not to run
        // Communication is switched with an idle script, whatever the row before left behind; the
        // row's own script state is set only afterwards.
        rig.scripting.state = SCRIPT_IDLE;
        setCommunication(k.commRunning);
        rig.scripting.state = k.scriptState;
        rig.engine->setKeyboardConsole(k.consoleOn);
        // Earlier rows may have moved the area or the window tab, so the checks compare with the
        // state just before the key and not with a fixed value.
        const bool docArea = rig.window.docAreaVisible();
        const int tab = rig.window.currentCommWindow();
        // No main-loop step lies between this call and the checks, so a stored command is still
        // pending when it is read.
        const int left = rig.window.Form_KeyDown(k.keyCode, k.shift);
        EXPECT_EQ(rig.window.pendingCommand(), QString::fromLatin1(k.command));
        EXPECT_EQ(left, k.swallowed ? 0 : k.keyCode);
        // The two keys that act at once, and only they.
        EXPECT_EQ(rig.window.docAreaVisible() != docArea, k.keyCode == vk::F1 + 11);
        EXPECT_EQ(rig.window.currentCommWindow() != tab, k.keyCode == vk::Tab);
    }
    rig.scripting.state = SCRIPT_IDLE;
    rig.window.storeCommand(QString());
    // Gives the last console bytes time to reach the peer; with no command pending and the script
    // idle, the steps start nothing new.
    rig.steps(300);
    // The console rows sent Enter, Esc and the shortcut table's CR, nothing else.
    EXPECT_EQ(peer.received.toHex(' '), QByteArray("0d 0a 1b 0d"));
}

TEST_F(Keys, AKeyRunsItsEnabledMenuItemOrTheHandlerNeverBoth)
{
    // Stopped and idle: the Run menu is enabled and F5 is its item's shortcut.
    rig.press(Qt::Key_F5);
    // No step has run yet, so only the menu item's shortcut can have started communication; the
    // handler would have left a pending command instead.
    EXPECT_EQ(rig.engine->runFlags().commStopped, 0) << "started inside the key event";
    EXPECT_TRUE(rig.window.pendingCommand().isEmpty());
    rig.steps(2000, [&] { return peer.connected(); });
    // Running: the menus are disabled and the handler stores the key for the step.
    rig.press(Qt::Key_F6);
    EXPECT_EQ(rig.window.pendingCommand(), QStringLiteral("Stop"));
    EXPECT_EQ(rig.engine->runFlags().commStopped, 0);
    // The stored "Stop" takes effect in a step, which is why communication was still running one
    // line earlier.
    rig.steps(100, [&] { return rig.engine->runFlags().commStopped == 1; });
    EXPECT_EQ(rig.engine->runFlags().commStopped, 1);
}

TEST_F(Keys, OnlyTheLastOfTwoStoredKeysRuns)
{
    // There is room for one pending command: Ctrl+W replaces "Options" with "Clean", and the empty
    // dialog list below shows that the first one was dropped.
    rig.window.storeCommand(QStringLiteral("Options"));
    rig.press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(rig.window.pendingCommand(), QStringLiteral("Clean"));
    // Puts text into the window, so that "Clean" has something to remove.
    rig.engine->printSystemMessage(QStringLiteral("before"), false);
    rig.window.executeToolbarCommand();
    EXPECT_TRUE(rig.window.pendingCommand().isEmpty());
    EXPECT_TRUE(rig.dialogs.calls.isEmpty()) << rig.dialogs.calls.join(QLatin1Char(',')).toStdString();
    // Text left in a buffer would appear during these steps, so the window is read only after
    // them.
    rig.steps(20);
    EXPECT_TRUE(rig.windowText(0).isEmpty()) << "the buffers were emptied too";
}

TEST_F(Keys, ACommandStoredWhileACommandRunsWaitsForTheNextStep)
{
    int runsBefore = rig.scripting.runs;
    // "ScriptRun" asks for a run; the run starts at the next pass of the main loop.
    rig.window.storeCommand(QStringLiteral("ScriptRun"));
    rig.window.executeToolbarCommand();
    EXPECT_TRUE(rig.engine->runFlags().runScriptRequest);
    EXPECT_EQ(rig.scripting.runs, runsBefore);
    // The script itself asks for the end; without that MainLoop would not return.
    rig.scripting.run = [&] { rig.engine->requestQuit(); };
    rig.window.MainLoop();
    EXPECT_EQ(rig.scripting.runs, runsBefore + 1);
    EXPECT_FALSE(rig.engine->runFlags().runScriptRequest);
}

TEST_F(Keys, CtrlBreakStopsCommunicationAndAsksTheScriptToStop)
{
    setCommunication(true);
    rig.scripting.state = SCRIPT_RUNNING;
    // One key has two effects here: the stored command ends communication and also asks the
    // running script to stop, exactly once.
    EXPECT_EQ(rig.window.Form_KeyDown(vk::Cancel, kCtrl), 0);
    rig.window.executeToolbarCommand();
    EXPECT_EQ(rig.engine->runFlags().commStopped, 1);
    EXPECT_EQ(rig.scripting.stopRequests, 1);
}

// F1 opens the window's help topic and Help > Travinel Help... the contents, both from
// the pages beside the program, through the desktop, without a message.
TEST_F(Keys, F1AndTheHelpMenuOpenTheirPages)
{
    // The list of opened addresses belongs to a shared object and may hold entries of earlier
    // tests.
    headlessDesktopServices().openedUrls.clear();
    rig.press(Qt::Key_F1);
    rig.child<QMenu>("mnuHelp")->actions().value(0)->trigger();
    const QStringList opened = headlessDesktopServices().openedUrls;
    ASSERT_EQ(opened.size(), 2) << (rig.messages.isEmpty() ? std::string() : rig.messages[0].text.toStdString());
    const QStringList pages{QStringLiteral("31.html"), QStringLiteral("101.html")};
    for (int i = 0; i < 2; ++i) {
        const QFileInfo page(QUrl(opened[i]).toLocalFile());
        EXPECT_EQ(page.fileName(), pages[i]);
        // Both sides go through QDir, so they are compared in the same path form.
        EXPECT_EQ(page.dir().path(), QDir(getDefaultHelpFile()).path());
        EXPECT_TRUE(page.isFile()) << page.filePath().toStdString();
    }
    EXPECT_TRUE(rig.messages.isEmpty());
}

} // namespace
