// The main window on a TCP client channel against a loopback peer: starting and
// stopping with the function keys, the traffic in the four communication windows,
// and the keyboard console.
#include "windowrig.h"

#include "comm/commchannel.h"
#include "core/desktopservices.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/statuswidgets.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Runs the main window as a user would, with key presses, against a TCP peer in the same process,
// and compares both ends: what the windows and status panels show and which bytes the peer
// received. SetUp points the channel at the peer's port, and startWithF5 must come before any
// traffic. Keys often only store a command or queue data, so the tests let the rig step until a
// condition holds before they check the result. The windows are indexed 0 to 3 for ASCII,
// hexadecimal, decimal and binary.
class CommWindows : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs without a listening
    // peer.
    void SetUp() override
    {
        ASSERT_TRUE(peer.server.isListening());
        rig.enableAllWindows();
        rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    }
    // F5 and the wait for the peer to have the connection.
    void startWithF5()
    {
        rig.press(Qt::Key_F5);
        rig.steps(5000, [&] {
            // The channel may not exist yet during the first steps, hence the null check. Both
            // ends are awaited: the peer must have the connection and the channel must be ready to
            // send.
            ClCommChannel* c = rig.engine->access().getCommChannel(1);
            return peer.connected() && c && c->readyForTransmission();
        });
        // A start that failed is reported with the engine's last error text.
        ASSERT_EQ(rig.engine->runFlags().commStopped, 0) << rig.engine->runFlags().lastCommErrorText.toStdString();
        ASSERT_TRUE(peer.connected());
    }
    QString panel(int i) const { return rig.child<StatusPanelBar>("sbStatusBar")->panel(i)->text(); }
    bool enabled(const char* button) const
    {
        return rig.child<QAction>(QString::fromLatin1(button))->isEnabled();
    }

    TcpPeer peer;
    WindowRig rig;
};

TEST_F(CommWindows, F5OpensTheChannelAndF6StopsItWithTheDisplayFollowing)
{
    EXPECT_EQ(panel(1), QStringLiteral("Commmunication port closed"));
    EXPECT_EQ(panel(3), QStringLiteral("  127.0.0.1:%1  ").arg(peer.port()));
    EXPECT_EQ(panel(4), QStringLiteral("Network comm."));
    EXPECT_TRUE(enabled("Start"));
    EXPECT_FALSE(enabled("Stop"));
    EXPECT_TRUE(rig.child<QMenu>("mnuRun")->isEnabled());
    EXPECT_FALSE(rig.child<QAction>("mnuTopLevelStopCommunication")->isVisible());

    startWithF5();
    // The panel follows the connection some steps later, so the wait looks for a part of the text
    // and the exact text is compared afterwards.
    rig.steps(300, [&] { return panel(1).contains(QStringLiteral("(connected)")); });
    EXPECT_EQ(panel(1), QStringLiteral("Commmunication port open (connected) "));
    EXPECT_FALSE(enabled("Start"));
    EXPECT_TRUE(enabled("Stop"));
    EXPECT_TRUE(enabled("Options"));
    EXPECT_FALSE(enabled("New"));
    for (QMenu* menu : {rig.child<QMenu>("mnuFile"), rig.child<QMenu>("mnuEdit"), rig.child<QMenu>("mnuRun"), rig.child<QMenu>("mnuTools"),
                        rig.child<QMenu>("mnuScripting"), rig.child<QMenu>("mnuHelp")})
        EXPECT_FALSE(menu->isEnabled()) << menu->title().toStdString();
    EXPECT_TRUE(rig.child<QAction>("mnuTopLevelStopCommunication")->isVisible());
    // The Run menu is disabled now, so F6 reaches the key handler, which leaves the
    // command for the end of the step.
    EXPECT_FALSE(rig.child<QAction>("mnuRunStopCommunication")->isEnabled());

    rig.press(Qt::Key_F6);
    EXPECT_EQ(rig.window.pendingCommand(), QStringLiteral("Stop"));
    EXPECT_EQ(rig.engine->runFlags().commStopped, 0);
    // The stored command is carried out during these steps, which then also clear it.
    rig.steps(100, [&] { return rig.engine->runFlags().commStopped == 1; });
    EXPECT_EQ(rig.engine->runFlags().commStopped, 1);
    EXPECT_TRUE(rig.window.pendingCommand().isEmpty());
    EXPECT_EQ(panel(1), QStringLiteral("Commmunication port closed"));
    EXPECT_TRUE(enabled("Start"));
    EXPECT_TRUE(rig.child<QMenu>("mnuRun")->isEnabled());
    EXPECT_FALSE(rig.child<QAction>("mnuTopLevelStopCommunication")->isVisible());
    // waitForDisconnected returns false for a socket that has already disconnected, so the state
    // is looked at as well.
    EXPECT_EQ(peer.socket->waitForDisconnected(2000) || peer.socket->state() != QAbstractSocket::ConnectedState, true);
}

TEST_F(CommWindows, BytesFromThePeerAppearInAllFourWindowsWithStampAndDirection)
{
    rig.options.values.textSetup.plainTextDisplay = 0; // colours and fonts
    rig.window.updateAfterOptionsChanged();
    startWithF5();
    // The third byte is a control character, which the number windows must show like any other:
    // 01, 001 and 00000001.
    peer.send(QByteArray("Hi\x01", 3));
    // While communication runs only the shown (ASCII) window is filled.
    ASSERT_TRUE(rig.steps(3000, [&] { return rig.windowText(0).contains(QStringLiteral("Hi")); }));
    EXPECT_TRUE(rig.windowText(1).isEmpty());
    rig.press(Qt::Key_F6);
    // The other windows are filled only after the stop, so the wait also asks for text in the
    // binary one.
    rig.steps(500, [&] { return rig.engine->runFlags().commStopped == 1 && !rig.windowText(3).isEmpty(); });
    const QString ascii = rig.windowText(0);
    EXPECT_TRUE(ascii.contains(QStringLiteral("[RX] - "))) << ascii.toStdString();
    EXPECT_TRUE(ascii.contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d"))))
        << ascii.toStdString();
    EXPECT_TRUE(rig.windowText(1).contains(QStringLiteral("48 69 01"))) << rig.windowText(1).toStdString();
    EXPECT_TRUE(rig.windowText(2).contains(QStringLiteral("072 105 001"))) << rig.windowText(2).toStdString();
    EXPECT_TRUE(rig.windowText(3).contains(QStringLiteral("01001000 01101001 00000001")))
        << rig.windowText(3).toStdString();
    // The data are in the colour of channel 2 (RX), the header in the comment colour.
    CommTextBox* box = rig.commWindow(1);
    // A cursor's charFormat describes the character before it, so the position is one past the
    // start of the text found.
    auto colorAt = [box](const QString& text) {
        QTextCursor c(box->document());
        c.setPosition(static_cast<int>(box->toPlainText().indexOf(text)) + 1);
        return c.charFormat().foreground().color();
    };
    // Option colours hold red in the lowest byte, then green, then blue.
    auto option = [](int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); };
    EXPECT_EQ(colorAt(QStringLiteral("48 69")), option(rig.options.values.colors.CommTextColor[2]));
    EXPECT_EQ(colorAt(QStringLiteral("[RX]")), option(rig.options.values.colors.CommTextColor[0]));
}

TEST_F(CommWindows, KeyboardConsoleSendsTypedCharactersEnterAndEscape)
{
    startWithF5();
    rig.press(Qt::Key_F5, Qt::ControlModifier); // Run menu disabled: the key handler's "ConsoleOn"
    rig.steps(50, [&] { return rig.engine->runFlags().keyboardConsoleOn; });
    ASSERT_TRUE(rig.engine->runFlags().keyboardConsoleOn);
    EXPECT_TRUE(rig.child<LinkLabel>("lblClickKeyboardConsole")->isVisible());
    CommTextBox* box = rig.commWindow(0);
    EXPECT_TRUE(box->hasFocus());

    rig.type(QStringLiteral("A"));
    rig.press(Qt::Key_Return);
    rig.press(Qt::Key_Escape);
    // Three keys make four bytes, because Enter is sent as CR LF: 41, 0d 0a and 1b.
    rig.steps(2000, [&] { return peer.received.size() >= 4; });
    EXPECT_EQ(peer.received.toHex(' '), QByteArray("41 0d 0a 1b"));
    // The console never types into the window itself.
    EXPECT_FALSE(rig.windowText(0).contains(QStringLiteral("\x1b")));

    // The user's shortcut table: Ctrl+Enter is CR, Shift+Ctrl+Enter LF.
    peer.received.clear();
    rig.press(Qt::Key_Return, Qt::ControlModifier);
    rig.press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    rig.steps(2000, [&] { return peer.received.size() >= 2; });
    EXPECT_EQ(peer.received.toHex(' '), QByteArray("0d 0a"));

    // A paste sends the clipboard parsed in the shown window's representation.
    peer.received.clear();
    // Hexadecimal must be the shown window before the paste: "30 31 FF" is then three bytes and
    // not eight characters.
    rig.child<QTabBar>("tsTabCommunication")->setCurrentIndex(1);
    setClipboardText(QStringLiteral("30 31 FF"));
    rig.commPane().commWindowPaste();
    rig.steps(2000, [&] { return peer.received.size() >= 3; });
    EXPECT_EQ(peer.received.toHex(' '), QByteArray("30 31 ff"));

    // The link that showed the console as active also ends it, at once and without a step.
    rig.child<LinkLabel>("lblClickKeyboardConsole")->clicked();
    EXPECT_FALSE(rig.engine->runFlags().keyboardConsoleOn);
    peer.received.clear();
    rig.type(QStringLiteral("B"));
    // Nothing is expected, so there is no condition to wait for; the steps give a byte sent by
    // mistake time to arrive.
    rig.steps(200);
    EXPECT_TRUE(peer.received.isEmpty());
}

} // namespace
