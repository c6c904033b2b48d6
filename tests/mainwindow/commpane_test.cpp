// The communication window pane: tabs and covers, editing while stopped, copy and
// paste, the size cap and the load monitor's reaction.
#include "windowrig.h"
#include "support/commengineprobe.h"

#include "comm/commchannel.h"
#include "core/desktopservices.h"
#include "core/keycodes.h"
#include "core/rtftext.h"
#include "mainwindow/commwindowpane.h"
#include "controls/sendlist/sendseqlist.h"
#include "mainwindow/statuswidgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTextBlock>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the communication pane inside a complete main window and reads the results from its
// widgets. Text enters through the engine, either as a system message, as rendered data or
// directly with outputToView, and waits in the engine's buffers until rig.steps moves it into the
// windows, so a check on window text needs steps first. Windows and tabs share one index: 0 is
// ASCII, 1 hexadecimal, 2 decimal and 3 binary. Communication is stopped until a test calls
// startConnected, and many of the rules tested here depend on that state.
class CommPane : public ::testing::Test {
protected:
    CommPane() { rig.enableAllWindows(); }
    CommWindowPane& pane() { return rig.commPane(); }
    CommTextBox* box(int i) { return rig.commWindow(i); }
    QTabBar* tabs() { return rig.child<QTabBar>("tsTabCommunication"); }
    void selectTab(int i) { tabs()->setCurrentIndex(i); }
    QWidget* shown() { return rig.shownInCommPane(); }
    // Right-clicks window i and picks the item of its popup (nullptr: closes it).
    void popupItem(int i, const char* item)
    {
        // Queued before the click, because the popup runs its own event loop inside mouseRelease;
        // the timer fires in that loop, when the menu is the active popup.
        QTimer::singleShot(0, [item] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->objectName(), QStringLiteral("mnuRTFPopup"));
            if (item)
                findControl<QAction>(*popup, item)->trigger();
            // Triggering an action from code does not close its menu, so it is closed here to let
            // the click return.
            popup->close();
        });
        // Sent to the viewport, since that is the child widget through which a text edit gets its
        // mouse events.
        QTest::mouseRelease(box(i)->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    }
    // Text rendered into every view, moved into the windows by one step.
    void show(const QString& text)
    {
        rig.engine->printSystemMessage(text, false);
        rig.steps(10);
    }
    // Leaves the anchor at start and the caret at start + length; a length of 0 just places the
    // caret and drops any selection.
    void select(int i, int start, int length)
    {
        QTextCursor c = box(i)->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        box(i)->setTextCursor(c);
    }
    // The ASSERT leaves only this helper, not the calling test. The wait ends when the peer has
    // the connection, and its result is not checked here.
    void startConnected()
    {
        rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
        rig.engine->startCommunication(true);
        ASSERT_EQ(rig.engine->runFlags().commStopped, 0);
        rig.steps(3000, [&] { return peer.connected(); });
    }
    HeadlessDesktopServices& clipboard() { return headlessDesktopServices(); }

    // Declared before the rig and so destroyed after it: the peer outlives the engine that is
    // connected to it.
    TcpPeer peer;
    WindowRig rig;
};

TEST_F(CommPane, ASwitchedOffRepresentationIsCoveredAndItsWaitingTextDropped)
{
    // No step follows, so the text is still in the buffers of the views when window 1 is switched
    // off.
    rig.engine->printSystemMessage(QStringLiteral("waiting"), false);
    rig.options.values.textSetup.CommDisplayModeEnabled[1] = false;
    selectTab(1);
    EXPECT_EQ(shown(), rig.child("PicCommModeDisabled"));
    // Selecting the covered tab has already emptied its buffer; the steps below then show that
    // nothing arrives late, while window 0 still gets its text.
    EXPECT_EQ(rig.engine->views().screenBufferLength(1), 0);
    rig.steps(10);
    EXPECT_TRUE(rig.windowText(1).isEmpty());
    EXPECT_TRUE(rig.windowText(0).contains(QStringLiteral("waiting")));
    selectTab(0);
    EXPECT_EQ(shown(), box(0));
    EXPECT_FALSE(box(1)->isVisible());
}

TEST_F(CommPane, CoversOfLoggingAndSnapshotAndTheirLinks)
{
    rig.logging.state = LOGGING_ON;
    rig.logging.disablesWindows = true;
    // Writing the state fields changes nothing on screen; this call chooses the cover or the text
    // box anew.
    rig.window.setMainScreenDisplayStatus();
    EXPECT_EQ(shown(), rig.child("picHighspeedLogging"));
    shown()->findChild<PictureLink*>()->clicked();
    EXPECT_TRUE(rig.dialogs.calls.contains(QStringLiteral("stopLogging 0")));
    // The rig's dialogs only note the call, so the end of logging is set by hand.
    rig.logging.state = LOGGING_OFF;
    rig.window.setMainScreenDisplayStatus();
    EXPECT_EQ(shown(), box(0));

    CommEngineProbe::run(*rig.engine).snapshotArmed = true;
    rig.window.setMainScreenDisplayStatus();
    EXPECT_EQ(shown(), rig.child("picSnapshotMode"));
    // Unlike the logging link, this one disarms and uncovers the window by itself, with no refresh
    // from the test.
    shown()->findChild<PictureLink*>()->clicked();
    EXPECT_FALSE(rig.engine->runFlags().snapshotArmed);
    EXPECT_EQ(shown(), box(0));
}

TEST_F(CommPane, NextWindowSkipsSwitchedOffOnesAndEndsWhenNoneIsOn)
{
    // A reference to the live options: each assignment to it counts for the next key press.
    auto& enabled = rig.options.values.textSetup.CommDisplayModeEnabled;
    enabled = {true, false, true, false};
    selectTab(2);
    rig.window.Form_KeyDown(vk::Tab, 2);
    EXPECT_EQ(rig.window.currentCommWindow(), 0) << "Binary is off, so Decimal is followed by ASCII";
    EXPECT_TRUE(tabs()->hasFocus());
    // From 0 the search passes the switched-off 1 and stops at 2.
    rig.window.Form_KeyDown(vk::Tab, 2);
    EXPECT_EQ(rig.window.currentCommWindow(), 2);
    // Only reachable through an imported options file: the search ends, the tab stays.
    enabled = {false, false, false, false};
    EXPECT_EQ(rig.window.Form_KeyDown(vk::Tab, 2), 0);
    EXPECT_EQ(rig.window.currentCommWindow(), 2);
}

TEST_F(CommPane, TheSelectedTabIsTheListsRepresentation)
{
    SendSequenceRecord record;
    record.name = QStringLiteral("AB");
    // Parsed as hexadecimal, giving the codes 0x41 and 0x42. The list shows these codes anew for
    // each tab: 41 42 in hexadecimal, 065 066 in three-digit decimal.
    record.sequence.parseText(1, QStringLiteral("41 42"), 100);
    rig.lists.InsertAction(record, 0, true);
    selectTab(1);
    EXPECT_EQ(rig.options.values.textSetup.sequenceDisplayMode, 1);
    EXPECT_EQ(rig.child<SendSeqList>("SendSeqList1")->row(0).sequence, QStringLiteral("41 42"));
    selectTab(2);
    EXPECT_EQ(rig.child<SendSeqList>("SendSeqList1")->row(0).sequence, QStringLiteral("065 066"));
}

TEST_F(CommPane, TypingWhileStoppedIsACommentAndChangesNothingWhileRunning)
{
    show(QStringLiteral("data"));
    box(0)->setFocus();
    box(0)->moveCursor(QTextCursor::End);
    rig.type(QStringLiteral("note"));
    ASSERT_TRUE(rig.windowText(0).endsWith(QStringLiteral("note")));
    // A cursor's charFormat describes the character before it, so at the end of the document this
    // is the last typed letter.
    QTextCursor c(box(0)->document());
    c.movePosition(QTextCursor::End);
    // Option colours hold red in the lowest byte, then green, then blue, and are taken apart in
    // that order for QColor.
    const int comment = rig.options.values.colors.CommTextColor[0];
    EXPECT_EQ(c.charFormat().foreground().color(),
              QColor(comment & 0xFF, (comment >> 8) & 0xFF, (comment >> 16) & 0xFF));
    // Nothing typed in a window reaches the buffers or the other windows.
    EXPECT_FALSE(rig.windowText(1).contains(QStringLiteral("note")));

    startConnected();
    box(0)->setFocus();
    // Read after the start, so that only the key presses lie between the two readings.
    const QString before = rig.windowText(0);
    rig.type(QStringLiteral("xy"));
    rig.press(Qt::Key_Backspace);
    rig.press(Qt::Key_Delete);
    rig.press(Qt::Key_Return);
    EXPECT_EQ(rig.windowText(0), before);
}

TEST_F(CommPane, CopyPutsPlainAndRichTextAndTheSequenceOnTheClipboards)
{
    const QList<qint16> codes{0x41, 0x42, -1};
    rig.engine->renderer().printAndLogIntCommData(1, false, std::span<const qint16>(codes.data(), codes.size()), 0, 1);
    // Pushes the rendered codes on to the views; the steps then bring them into the windows.
    rig.engine->renderer().flushRenderBuffers(false);
    rig.steps(10);
    selectTab(1);
    const QString hex = box(1)->toPlainText();
    // The data need not begin the window's text, so the place is searched for; "41 42" is five
    // characters long.
    const int at = static_cast<int>(hex.indexOf(QStringLiteral("41 42")));
    ASSERT_GE(at, 0) << hex.toStdString();
    select(1, at, 5);
    box(1)->setFocus();
    rig.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard().plainText, QStringLiteral("41 42"));
    RtfText rich;
    ASSERT_TRUE(rtfToText(clipboard().richText, rich));
    EXPECT_EQ(rich.plainText(), QStringLiteral("41 42"));
    // Copying also fills the program's own sequence clipboard, with the codes themselves beside
    // the copied text.
    const SequenceClipboard& sequences = rig.lists.sequenceClipboard();
    ASSERT_EQ(sequences.clipboardSequence.size(), 2);
    EXPECT_EQ(sequences.clipboardSequence.getCharacter(0), 0x41);
    EXPECT_EQ(sequences.clipboardCopyText, QStringLiteral("41 42"));

    // Nothing selected: the clipboard keeps what it has.
    select(1, 0, 0);
    rig.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard().plainText, QStringLiteral("41 42"));

    // While communication runs Copy works, Cut does nothing at all.
    startConnected();
    box(1)->setFocus();
    // The first code takes the two characters at this place, the second begins three further on,
    // after the blank.
    select(1, at, 2);
    rig.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard().plainText, QStringLiteral("41"));
    // Selects the other code, so a Cut that copied would change the clipboard from 41 to 42.
    select(1, at + 3, 2);
    rig.press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard().plainText, QStringLiteral("41"));
    EXPECT_TRUE(box(1)->toPlainText().contains(QStringLiteral("41 42")));
    // The menu is not opened here, so its items are brought up to date by a direct call.
    pane().updateCommPopupMenu(1);
    EXPECT_FALSE(rig.child<QAction>("mnuRTFPopPaste")->isEnabled());
    EXPECT_FALSE(rig.child<QAction>("mnuRTFPopCut")->isEnabled());
    EXPECT_TRUE(rig.child<QAction>("mnuRTFPopCopy")->isEnabled());
}

TEST_F(CommPane, PasteWhileStoppedPrefersRichTextAndStylesPlainTextAsComment)
{
    box(0)->setFocus();
    RtfText rich;
    RtfTextRun run;
    run.text = QStringLiteral("bold red");
    run.bold = true;
    // Red is the lowest byte, so 0x0000FF must come back as QColor(255, 0, 0).
    run.color = 0x0000FF;
    rich.runs = {run};
    clearClipboard();
    // The two formats carry different words, so the window's text tells which one was pasted.
    setClipboardText(QStringLiteral("plain"), CF_PLAINTEXT);
    setClipboardText(rtfFromText(rich), CF_RICHTEXT);
    rig.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rig.windowText(0), QStringLiteral("bold red"));
    QTextCursor c(box(0)->document());
    // Position 2 lies inside the pasted run, so its format is that of the run and not of an edge.
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);

    // Without this the rich text would still be there and be preferred again.
    clearClipboard();
    setClipboardText(QStringLiteral(" and plain"), CF_PLAINTEXT);
    rig.press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(rig.windowText(0), QStringLiteral("bold red and plain"));
    c.movePosition(QTextCursor::End);
    const int comment = rig.options.values.colors.CommTextColor[0];
    EXPECT_EQ(c.charFormat().foreground().color(),
              QColor(comment & 0xFF, (comment >> 8) & 0xFF, (comment >> 16) & 0xFF));
}

TEST_F(CommPane, ClearEmptiesAllFourWindowsAndThePopupEditsOnlyWhileOpen)
{
    // With communication stopped the message reaches all four windows, not just the shown one.
    show(QStringLiteral("something"));
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE(rig.windowText(i).isEmpty()) << i;
    // The popup's Select All does nothing unless the popup is open...
    rig.child<QAction>("mnuRTFPopSelectAll")->trigger();
    EXPECT_EQ(box(0)->selLength(), 0);
    // The same action, now triggered while its menu is open, selects the whole text.
    popupItem(0, "mnuRTFPopSelectAll");
    EXPECT_EQ(box(0)->selLength(), box(0)->textLength());
    // ...while Clear always stores its key.
    rig.child<QAction>("mnuRTFPopClearComm")->trigger();
    EXPECT_EQ(rig.window.pendingCommand(), QStringLiteral("Clean"));
    // The trigger only stored the command; the windows are emptied when it is executed here.
    rig.window.executeToolbarCommand();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(rig.windowText(i).isEmpty()) << i;
    // The search start goes back to 0, since no text is left for an earlier position to refer to.
    EXPECT_EQ(rig.window.findStartPosition(), 0);
}

TEST_F(CommPane, AWindowKeepsAtMost128000CharactersCutInLargeSteps)
{
    // Lines as traffic has them: 1250 of 80 characters each.
    const QString first = (QString(79, QLatin1Char('a')) + QLatin1Char('\n')).repeated(1250);
    // Each block is 1250 * 80 = 100000 characters, so the first stays under the cap and the second
    // takes the total to 200000.
    const QString second = (QString(79, QLatin1Char('b')) + QLatin1Char('\n')).repeated(1250);
    rig.engine->views().outputToView(0, false, 0, first);
    rig.steps(5);
    EXPECT_EQ(box(0)->textLength(), 100000);
    rig.engine->views().outputToView(0, false, 0, second);
    rig.steps(5);
    // Cut so that 16000 characters stay free: 112000 remain, the newest.
    EXPECT_EQ(box(0)->textLength(), 112000);
    const QString text = box(0)->toPlainText();
    // All 100000 characters of the second block survive, and the other 12000 are the last 150
    // lines of the first.
    EXPECT_EQ(text.count(QLatin1Char('b')), 79 * 1250);
    EXPECT_TRUE(text.startsWith(QLatin1Char('a')));
}

// Traffic ends its lines with CR LF, which the engine counts as two characters and
// the window shows as one paragraph end: the cut still lands on the engine's count.
TEST_F(CommPane, CrLfLinesAreCutByTheEnginesCount)
{
    // A line is 78 letters plus CR LF: 80 characters for the engine, 79 in the window, whose
    // length is therefore 98750 after the first block.
    const QString first = (QString(78, QLatin1Char('a')) + QStringLiteral("\r\n")).repeated(1250);
    const QString second = (QString(78, QLatin1Char('b')) + QStringLiteral("\r\n")).repeated(1250);
    rig.engine->views().outputToView(0, false, 0, first);
    rig.steps(5);
    EXPECT_EQ(box(0)->textLength(), 1250 * 79);
    rig.engine->views().outputToView(0, false, 0, second);
    rig.steps(5);
    // 112000 engine characters remain: 1400 lines of 80, every b line and 150 a lines.
    const QString text = box(0)->toPlainText();
    EXPECT_EQ(text.count(QLatin1Char('b')), 78 * 1250);
    // 112000 less the 100000 of the b lines leaves 12000, which is 150 lines of 80.
    EXPECT_EQ(text.count(QLatin1Char('a')), 78 * 150);
    EXPECT_TRUE(text.startsWith(QString(78, QLatin1Char('a')) + QLatin1Char('\n')));
}

// A line without breaks (binary traffic) is shown in display lines of bounded length,
// so that appending to it does not lay out the whole line again; the breaks between
// them are no text: copying and the engine's count do not see them.
TEST_F(CommPane, AnEndlessLineIsShownInDisplayLinesThatAreNotPartOfTheText)
{
    // Running numbers instead of one repeated letter make a lost, doubled or shifted piece visible
    // in the comparison.
    QString line;
    for (int i = 0; line.size() < 150000; ++i)
        line += QString::number(i) + QLatin1Char(' ');
    rig.engine->views().outputToView(0, false, 1, line.left(5000));
    rig.steps(5);
    EXPECT_GE(box(0)->document()->blockCount(), 5000 / CommWindowPane::kDisplayLineChars);
    // A block's length includes its separator, which is not a shown character, hence the - 1.
    for (QTextBlock b = box(0)->document()->begin(); b.isValid(); b = b.next())
        EXPECT_LE(b.length() - 1, CommWindowPane::kDisplayLineChars);
    // The text is read by copying, because toPlainText would also return the breaks between
    // display lines.
    box(0)->setFocus();
    rig.press(Qt::Key_A, Qt::ControlModifier);
    rig.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard().plainText, line.left(5000));

    // Pieces that continue the line fill its last display line first; the cut keeps
    // the newest 112000 characters of the line, exactly.
    for (int at = 5000; at < line.size(); at += 7000) {
        // The length reaches 131000 with the eighteenth piece and is cut to 112000, grows to
        // 126000 two pieces later, and the shorter last piece passes the cap again, so the loop
        // ends right after a cut.
        rig.engine->views().outputToView(0, false, 1, line.mid(at, 7000));
        rig.steps(2);
    }
    rig.press(Qt::Key_A, Qt::ControlModifier);
    rig.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard().plainText.size(), 112000);
    // Compared as a bool, so a failure does not print two texts of 112000 characters.
    EXPECT_TRUE(clipboard().plainText == line.right(112000));
}

TEST_F(CommPane, SnapshotTriggerEmptiesTheWindows)
{
    rig.engine->views().outputToView(1, false, 0, QStringLiteral("41 42 \r\n"));
    rig.steps(2);
    // Makes sure there is something to empty, or the check at the end would prove nothing.
    ASSERT_FALSE(box(1)->toPlainText().isEmpty());
    CommEngineProbe::run(*rig.engine).snapshotArmed = true;
    // No step follows: the windows must be empty as soon as this call returns.
    rig.engine->triggerSnapshot();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(box(i)->toPlainText().isEmpty()) << i;
}

TEST_F(CommPane, AnOverloadSwitchesToPlainTextOnceThenPointsToLogging)
{
    // Starts in the coloured display, so the first overload has a mode to switch away from.
    rig.options.values.textSetup.plainTextDisplay = 0;
    rig.window.updateAfterOptionsChanged();
    StatusPanel* panel2 = rig.child<StatusPanelBar>("sbStatusBar")->panel(2);
    // Sets the overload directly instead of producing heavy traffic; the steps let the window
    // react to it.
    CommEngineProbe::loadMonitor(*rig.engine).setOverload();
    rig.steps(5);
    EXPECT_EQ(rig.options.values.textSetup.plainTextDisplay, 1);
    EXPECT_EQ(panel2->toolTip(), QStringLiteral("Switched to 'Plain Text' for Performance!"));
    EXPECT_EQ(panel2->text(), QStringLiteral("Plain Text Mode"));
    // The blinking picture comes from the animation timer, which is called by hand.
    rig.window.TimerAnimation_Timer();
    EXPECT_TRUE(panel2->hasPicture()) << "the overload blinks";

    rig.engine->clearDisplayOverload(); // the Options dialog's OK
    rig.steps(5);
    EXPECT_EQ(panel2->toolTip(), QStringLiteral("Communication Window Display Mode"));
    EXPECT_FALSE(panel2->hasPicture());

    // Plain text was already switched on by the first overload, so the only advice left is
    // logging.
    CommEngineProbe::loadMonitor(*rig.engine).setOverload();
    rig.steps(5);
    EXPECT_EQ(panel2->toolTip(), QStringLiteral("Display output too slow. Try High Speed Logging!"));
}

TEST_F(CommPane, FindStartsAtTheCaretAfterAKeyOrClick)
{
    show(QStringLiteral("0123456789"));
    box(0)->setFocus();
    select(0, 4, 0);
    // Moving the caret from code does not set the search start; the key release passes it on.
    QTest::keyRelease(box(0), Qt::Key_Right);
    EXPECT_EQ(rig.window.findStartPosition(), 4);
    select(0, 7, 0);
    QTest::mouseRelease(box(0)->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    // Compared with the caret's actual place instead of 7, so the check does not depend on whether
    // the click moved it.
    EXPECT_EQ(rig.window.findStartPosition(), box(0)->selStart());
    // Find opens only while communication is stopped.
    rig.window.storeCommand(QStringLiteral("Find"));
    rig.window.executeToolbarCommand();
    EXPECT_TRUE(rig.dialogs.calls.contains(QStringLiteral("Find")));
    // Forgets the first Find, which would otherwise still be in the list at the last check.
    rig.dialogs.calls.clear();
    startConnected();
    rig.window.storeCommand(QStringLiteral("Find"));
    rig.window.executeToolbarCommand();
    EXPECT_FALSE(rig.dialogs.calls.contains(QStringLiteral("Find")));
}

} // namespace
