// The script editor pane in the window: its lock and title, the keys and clipboard
// operations, the popup, the line marks of the script host, and the output pane that
// TN.SetUserOutput fills.
#include "core/desktopservices.h"
#include "core/rtftext.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scripteditorpane.h"
#include "mainwindow/scriptoutputpane.h"
#include "mainwindow/statuswidgets.h"
#include "windowrig.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the script pane through a complete window. The helpers look the controls up by object
// name at each call, and the setters that change an option or the script state also make the pane
// recompute its lock, so a test can check the result straight away. Each test has its own fixture
// object and with it its own rig.
class ScriptPaneTest : public ::testing::Test {
protected:
    // The clipboard is reached through a free function and not through the rig, so text that an
    // earlier test copied could still be there. It is emptied before each test body runs.
    ScriptPaneTest() { headlessDesktopServices().clearClipboard(); }

    ScriptEditorPane& pane() { return rig.window.scriptPane(); }
    QPlainTextEdit& editor() const { return *rig.child<QPlainTextEdit>("rtfScript"); }
    QTextEdit& output() const { return *rig.child<QTextEdit>("rtfScrOutput"); }
    QTabBar& tabs() { return *rig.child<QTabBar>("tsTabDocAndScript"); }
    // This is the flag kept by the pane's file commands, not the modified state of the text
    // document.
    bool modified() { return pane().files().scriptModified(); }
    QAction* saveItem() { return rig.child<QAction>("mnuScriptingSaveScript"); }
    // A widget on a hidden page cannot take the keyboard focus, so the script is brought to the
    // front first. The pending events are then worked off, so that keys sent next find the focus
    // in place.
    void focusEditor()
    {
        rig.window.projectHost().showScript();
        editor().setFocus();
        QApplication::processEvents();
    }
    // The option is written straight into the values, which tells the pane nothing. The call of
    // setScriptEditorLock() makes it read the option again.
    void useExternalEditor(bool on)
    {
        rig.options.values.scripting.externalEditorInUse = on;
        pane().setScriptEditorLock();
    }
    // As with the option, the state is set behind the pane's back and the lock has to be
    // recomputed by hand. Lock, title and link panel are all checked after this one call.
    void setScriptState(int state)
    {
        rig.scripting.state = state;
        pane().setScriptEditorLock();
    }
    // The anchor goes to from and the caret to to. Positions count a line end as one character,
    // whatever the clipboard makes of it, and equal values give a bare caret with no selection.
    void select(int from, int to)
    {
        QTextCursor c = editor().textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor().setTextCursor(c);
    }
    // Compares the colour in the editor's Active group with the application's Disabled text
    // colour. A locked editor is read-only but still looks disabled, so the grey has to be in the
    // palette group used while the window is active.
    bool grey() const
    {
        return editor().palette().color(QPalette::Active, QPalette::Text) ==
               QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }

    WindowRig rig;
};

// The editor is locked when the external editor is in use or the script is not idle. The link
// panel needs the external editor and a script that is not running, while the hint in the title
// needs the external editor and an idle script: a paused script therefore has the panel without
// the hint.
TEST_F(ScriptPaneTest, TitleLockAndPanelFollowTheScriptStateAndTheExternalEditor)
{
    struct Case {
        int state;
        bool external;
        const char* name;
        const char* title;
        bool locked;
        bool panel;
    };
    // An empty script name drops the "for ... .pts" part but keeps the blank before it. That is
    // why the first title ends in a blank and the last idle one has two blanks before the dash.
    const Case cases[] = {
        {SCRIPT_IDLE, false, "", "Script Editor ", false, false},
        {SCRIPT_IDLE, false, "Demo", "Script Editor for Demo.pts", false, false},
        {SCRIPT_RUNNING, false, "Demo", "Script Editor for Demo.pts", true, false},
        {SCRIPT_PAUSED, false, "Demo", "Script Editor for Demo.pts", true, false},
        {SCRIPT_IDLE, true, "Demo", "Script Viewer for Demo.pts - Use link below to edit", true, true},
        {SCRIPT_IDLE, true, "", "Script Viewer  - Use link below to edit", true, true},
        {SCRIPT_RUNNING, true, "Demo", "Script Viewer for Demo.pts", true, false},
        {SCRIPT_PAUSED, true, "Demo", "Script Viewer for Demo.pts", true, true},
    };
    // isVisible() is true only if all parents are shown too, so the panel column can be checked
    // only with the script page in front.
    focusEditor();
    for (const Case& c : cases) {
        rig.options.values.paths.scriptName = QString::fromLatin1(c.name);
        rig.options.values.scripting.externalEditorInUse = c.external;
        // Comes last because it recomputes the lock: name and option must already be those of this
        // row, or the title would be made from the row before.
        setScriptState(c.state);
        // Names the row in a failure message, as all rows share the same four checks.
        const std::string what = std::string(c.title) + " state " + std::to_string(c.state);
        EXPECT_EQ(pane().title(), QString::fromLatin1(c.title)) << what;
        EXPECT_EQ(editor().isReadOnly(), c.locked) << what;
        EXPECT_EQ(grey(), c.locked) << what;
        EXPECT_EQ(rig.child("picExtEditor")->isVisible(), c.panel) << what;
    }
}

TEST_F(ScriptPaneTest, TextGoesInAndOutWithCrLfLineEnds)
{
    // Holds the three kinds of line end: CR LF, a lone LF and a lone CR. Each becomes one line end
    // in the editor and comes out again as CR LF, so the text read back is not the text put in.
    rig.window.projectHost().setScriptEditorText(QStringLiteral("a\r\nb\nc\r"));
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("a\nb\nc\n"));
    EXPECT_EQ(rig.window.projectHost().scriptEditorText(), QStringLiteral("a\r\nb\r\nc\r\n"));
}

TEST_F(ScriptPaneTest, TypingMarksTheScriptModifiedAndEnablesSaveScript)
{
    focusEditor();
    EXPECT_FALSE(modified());
    // The state of the menu item is read from its "itemEnabled" property, whereas the popup's own
    // save item below is asked with isEnabled().
    EXPECT_FALSE(saveItem()->property("itemEnabled").toBool());
    rig.type(QStringLiteral("Dim x"));
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Dim x"));
    EXPECT_TRUE(modified());
    EXPECT_TRUE(saveItem()->property("itemEnabled").toBool());
    EXPECT_TRUE(rig.child<QAction>("mnuScriptPopSave")->isEnabled());
    // Saved or replaced, it is not modified any more.
    rig.lifecycle->newScript();
    EXPECT_FALSE(modified());
    EXPECT_FALSE(saveItem()->property("itemEnabled").toBool());
    // Keys that type nothing leave it.
    rig.press(Qt::Key_Right);
    EXPECT_FALSE(modified());
}

// Dead keys, compose and the input methods of other scripts give text without a key
// press: the script is changed all the same.
TEST_F(ScriptPaneTest, TextOfAnInputMethodMarksTheScriptModified)
{
    focusEditor();
    // The first argument is the preedit text, which the editor shows but does not put into its
    // document. The script must therefore stay unmodified.
    QInputMethodEvent composing(QStringLiteral("e"), {});
    QApplication::sendEvent(&editor(), &composing);
    EXPECT_FALSE(modified()) << "nothing is committed while composing";
    QInputMethodEvent committed;
    // One event can commit several characters, here three at once. Code that looked at key presses
    // would see none of them.
    committed.setCommitString(QStringLiteral("' é"));
    QApplication::sendEvent(&editor(), &committed);
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("' é"));
    EXPECT_TRUE(modified());
    EXPECT_TRUE(saveItem()->property("itemEnabled").toBool());
}

// The lock must stop cut and paste on every key used here and still allow a copy. The modified
// flag follows a rule of its own: some keys set it although the text stays as it was.
TEST_F(ScriptPaneTest, EditingKeysWithTheExternalEditorInUseChangeNothingButCopy)
{
    rig.window.projectHost().setScriptEditorText(QStringLiteral("Hello World"));
    useExternalEditor(true);
    focusEditor();
    setClipboardText(QStringLiteral("pasted"));
    // Cut and the two paste keys. The selection is made anew for each key, because with "Hello"
    // selected a cut would remove it and a paste would replace it, and either would show in the
    // text.
    for (auto [key, modifiers] : {std::pair{Qt::Key_X, Qt::ControlModifier}, std::pair{Qt::Key_V, Qt::ControlModifier},
                                  std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
        select(0, 5);
        rig.press(key, modifiers);
        EXPECT_EQ(editor().toPlainText(), QStringLiteral("Hello World")) << key;
    }
    select(6, 11);
    rig.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(getClipboardText(), QStringLiteral("World"));
    // Up to here neither loading the text nor the cut, paste and copy keys have set the flag.
    EXPECT_FALSE(modified());
    select(0, 5);
    // Shift+Delete is a cut key too. If it cut or copied, the clipboard would now hold "Hello" and
    // no longer the "World" of the copy before.
    rig.press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(getClipboardText(), QStringLiteral("World"));
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Hello World"));
    // Delete (with any modifier) and a typed character count as changes even so.
    EXPECT_TRUE(modified());
    // Clears the flag that the Delete key has set; otherwise the check after the typed character
    // would pass without that character doing anything.
    rig.lifecycle->newScript();
    rig.window.projectHost().setScriptEditorText(QStringLiteral("Hello World"));
    focusEditor();
    rig.type(QStringLiteral("x"));
    EXPECT_TRUE(modified());
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Hello World"));
}

TEST_F(ScriptPaneTest, CutCopyPasteAndSelectAllOnTheKeys)
{
    rig.window.projectHost().setScriptEditorText(QStringLiteral("one two\r\nthree"));
    focusEditor();
    // Takes the blank along: four characters are cut from "one two", which leaves "two" at the
    // start of the line.
    select(0, 4);
    rig.press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(getClipboardText(), QStringLiteral("one "));
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("two\nthree"));
    EXPECT_TRUE(modified());
    // A copy across a line end puts CR LF on the clipboard.
    select(0, 9);
    rig.press(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(getClipboardText(), QStringLiteral("two\r\nthree"));
    // The copy is also the sequence clipboard's text.
    EXPECT_EQ(rig.lists.sequenceClipboard().clipboardCopyText, QStringLiteral("two\r\nthree"));
    // Collapses the selection as well as moving the caret. With the nine characters still
    // selected, the paste would replace the text and not append a second copy to it.
    editor().moveCursor(QTextCursor::End);
    rig.press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("two\nthreetwo\nthree"));
    rig.press(Qt::Key_A, Qt::ControlModifier);
    // Only the lengths are compared, since selectedText() gives a paragraph separator where
    // toPlainText() gives a line feed. Both count as one character.
    EXPECT_EQ(editor().textCursor().selectedText().size(), editor().toPlainText().size());
}

// The limit holds for loading, typing, Return and paste alike, and a text that does not fit is cut
// to the room left rather than refused as a whole.
TEST_F(ScriptPaneTest, AFullEditorTakesNoMoreTextButLetsDelete)
{
    const int limit = ScriptEditorPane::kMaxLength;
    QString full;
    // Each line is 99 letters and a line end, so 100 characters. The check after the loop fails if
    // the limit is not a multiple of 100, in which case the text would not fill the editor
    // exactly.
    for (int i = 0; i < limit / 100; ++i)
        full += QString(99, u'a') + u'\n';
    ASSERT_EQ(full.size(), limit);
    // Seven characters too many: the text is cut at the limit.
    rig.window.projectHost().setScriptEditorText(full + QStringLiteral("cut off"));
    // characterCount() includes the paragraph separator that a document has at its end, even an
    // empty one, so one is taken off to get the length of the text.
    EXPECT_EQ(editor().document()->characterCount() - 1, limit);
    focusEditor();
    editor().moveCursor(QTextCursor::End);
    rig.type(QStringLiteral("b"));
    rig.press(Qt::Key_Return);
    EXPECT_EQ(editor().document()->characterCount() - 1, limit);
    setClipboardText(QStringLiteral("pasted"));
    rig.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor().document()->characterCount() - 1, limit);
    // The full text ends in a line end, and that is what the Backspace removes. The caret then
    // stands behind the 99 letters of the last line.
    rig.press(Qt::Key_Backspace);
    EXPECT_EQ(editor().document()->characterCount() - 1, limit - 1);
    // Room for one: a paste brings its first character.
    rig.press(Qt::Key_V, Qt::ControlModifier);
    // Of "pasted" just the "p" has gone in, on the same line as the letters because the line end
    // before it was deleted.
    EXPECT_TRUE(editor().toPlainText().endsWith(QStringLiteral("aaap")));
}

// With a Send Sequence copied from the list, a paste into the script inserts its name, so that it
// can be used as an argument of a script command.
TEST_F(ScriptPaneTest, PastingACopiedListRowInsertsTheSequenceName)
{
    rig.lists.sendSeq_addNewElement();
    SendSequenceRecord& record = rig.lists.sendSequence(0);
    // Name and content differ in the case of the first letter, so the check at the end can tell
    // which of the two was pasted.
    record.name = QStringLiteral("Ping");
    record.sequence.parseText(0, QStringLiteral("ping"), 1024);
    rig.lists.sequenceClipboard().copySendRecord(record, 0);
    focusEditor();
    rig.type(QStringLiteral("SendSequence \""));
    rig.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("SendSequence \"Ping"));
}

TEST_F(ScriptPaneTest, ThePopupOnlyWhileTheScriptIsIdle)
{
    rig.window.projectHost().setScriptEditorText(QStringLiteral("abc"));
    focusEditor();
    select(0, 3);
    // The popup shown (its name), with item picked in it (nullptr: it is closed).
    QString shown;
    // The timer is started before the popup is asked for, so it fires in the next event loop to
    // run: that of the open popup, or processEvents() when none has come up. In the second case
    // shown stays empty. The popup is closed at the end, so that a call waiting for it can return.
    auto rightClick = [&](const char* item = nullptr) {
        shown.clear();
        QTimer::singleShot(0, [&shown, item] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = popup->objectName();
                // The item is triggered while its popup is still open, as a click would do it. The
                // last part of the test shows that the same kind of item has no effect otherwise.
                if (item)
                    findControl<QAction>(*popup, item)->trigger();
                popup->close();
            }
        });
        emit editor().customContextMenuRequested(QPoint(5, 5));
        QApplication::processEvents();
    };
    rightClick("mnuScriptPopCopy");
    EXPECT_EQ(shown, QStringLiteral("mnuScriptPopup"));
    EXPECT_TRUE(rig.child<QAction>("mnuScriptPopCut")->isEnabled());
    EXPECT_EQ(getClipboardText(), QStringLiteral("abc")) << "the items act in the open popup";
    useExternalEditor(true);
    rightClick();
    // With the external editor in use a different popup comes up, not the usual one with its items
    // disabled.
    EXPECT_EQ(shown, QStringLiteral("mnuScriptPopExtEdit"));
    useExternalEditor(false);
    setScriptState(SCRIPT_RUNNING);
    rightClick();
    EXPECT_TRUE(shown.isEmpty());
    // Outside the popup its editing items do nothing.
    setScriptState(SCRIPT_IDLE);
    select(0, 3);
    rig.child<QAction>("mnuScriptPopDelete")->trigger();
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("abc"));
}

TEST_F(ScriptPaneTest, SelectingAndMarkingScriptLines)
{
    rig.window.projectHost().setScriptEditorText(QStringLiteral("Dim a\r\nPause 100\r\n\r\nQuit\r\n"));
    // Starts on the other tab, so that the change to the script tab can be seen as the work of the
    // call.
    rig.child<QTabBar>("tsTabDocAndScript")->setCurrentIndex(0);
    // The failing line: shown, selected and bold.
    pane().SelectLineInScriptEditor(2, true);
    EXPECT_EQ(tabs().currentIndex(), 1);
    EXPECT_EQ(editor().textCursor().selectedText(), QStringLiteral("Pause 100"));
    EXPECT_EQ(pane().markedLine(), 2);
    // Stops the test here if there is no mark, because the next lines index the first entry.
    ASSERT_EQ(editor().extraSelections().size(), 1);
    EXPECT_EQ(editor().extraSelections()[0].format.fontWeight(), QFont::Bold);
    // The bold mark has a cursor of its own. It is independent of the user's selection and has to
    // be checked separately.
    EXPECT_EQ(editor().extraSelections()[0].cursor.selectedText(), QStringLiteral("Pause 100"));
    EXPECT_EQ(pane().calcLineNoFromSelection(), 2);
    // Unmarked: the caret at the end of the line, nothing selected, no mark.
    pane().SelectLineInScriptEditor(2, false);
    EXPECT_FALSE(editor().textCursor().hasSelection());
    EXPECT_EQ(editor().textCursor().position(), 15);
    EXPECT_EQ(pane().markedLine(), 0);
    EXPECT_TRUE(editor().extraSelections().isEmpty());
    // Line 0 only collapses the selection; a line beyond the last selects nothing at
    // the end of the text.
    select(0, 3);
    pane().SelectLineInScriptEditor(0, true);
    EXPECT_FALSE(editor().textCursor().hasSelection());
    // The caret stays at the end of the old selection, which ran from 0 to 3.
    EXPECT_EQ(editor().textCursor().position(), 3);
    pane().SelectLineInScriptEditor(99, true);
    EXPECT_FALSE(editor().textCursor().hasSelection());
    EXPECT_EQ(editor().textCursor().position(), editor().document()->characterCount() - 1);
    EXPECT_EQ(pane().markedLine(), 0);
}

TEST_F(ScriptPaneTest, TheCaretsLine)
{
    struct Case {
        const char* text;
        int position;
        int line;
    };
    const Case cases[] = {
        {"\nsecond", 1, 2}, {"\nsecond", 0, 1}, {"a\nb\nc", 5, 3}, {"a\nb\nc", 2, 2}, {"", 0, 1},
    };
    for (const Case& c : cases) {
        rig.window.projectHost().setScriptEditorText(QString::fromLatin1(c.text));
        // Both ends equal: a caret without a selection.
        select(c.position, c.position);
        EXPECT_EQ(pane().calcLineNoFromSelection(), c.line) << c.text << " at " << c.position;
    }
}

// The Output tab exists only while there is something to show. Its coming and going also changes
// the text of the first tab, which is shortened while there are three.
TEST_F(ScriptPaneTest, UserOutputAddsItsTabAndEmptyOutputTakesItAway)
{
    // The arguments after the text say, in this order, whether it is RTF, whether it is appended,
    // whether it is the name of a file to read, and the font size in points.
    ScriptOutputPane& out = pane().output();
    // Nothing to remove yet.
    out.SetUserOutput(QString(), false, false, false, 10);
    EXPECT_EQ(tabs().count(), 2);
    EXPECT_EQ(tabs().tabText(0), QStringLiteral("Documentation"));

    out.SetUserOutput(QStringLiteral("first"), false, false, false, 10);
    ASSERT_EQ(tabs().count(), 3);
    EXPECT_EQ(tabs().tabText(0), QStringLiteral("Doc."));
    EXPECT_EQ(tabs().tabText(2), QStringLiteral("Output"));
    EXPECT_EQ(tabs().currentIndex(), 2);
    EXPECT_TRUE(output().isVisible());
    EXPECT_EQ(out.text(), QStringLiteral("first"));
    out.SetUserOutput(QStringLiteral(" second"), false, true, false, 10);
    out.SetUserOutput(QStringLiteral("\r\nthird"), false, true, false, 10);
    EXPECT_EQ(out.text(), QStringLiteral("first second\nthird"));
    // Appending leaves the caret at the end, so the newest output is in view.
    EXPECT_EQ(output().textCursor().position(), out.text().size());
    // Replacing starts at the top.
    out.SetUserOutput(QStringLiteral("new"), false, false, false, 10);
    EXPECT_EQ(out.text(), QStringLiteral("new"));
    EXPECT_EQ(output().textCursor().position(), 0);

    out.SetUserOutput(QString(), false, false, false, 10);
    EXPECT_EQ(tabs().count(), 2);
    EXPECT_EQ(tabs().tabText(0), QStringLiteral("Documentation"));
    // The removed tab was the one in front; the documentation takes its place.
    EXPECT_EQ(tabs().currentIndex(), 0);
    EXPECT_TRUE(out.text().isEmpty());
}

TEST_F(ScriptPaneTest, AppendingBeyondTheLimitDropsTheOldestWithHeadroom)
{
    ScriptOutputPane& out = pane().output();
    // The sizes below are derived from this constant, so the test follows a change of the limit as
    // long as it stays a multiple of 100.
    const int limit = ScriptOutputPane::kMaxLength;
    // The box and the piece together come 1100 characters beyond the limit; lines of
    // 100 characters (the line end counts as one).
    auto lines = [](int count, QChar c) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QString(99, c) + u'\n';
        return text;
    };
    // This start is 1100 characters short of the limit and consists of whole lines.
    const QString start = lines((limit - 100 - 1000) / 100, u'a');
    out.SetUserOutput(start, false, false, false, 10);
    // Twenty whole lines and one of 99 letters closed by "c" in place of a line end: 2100
    // characters. The "c" shows later that the end of the piece was kept.
    const QString piece = lines(20, u'b') + QString(99, u'b') + u'c';
    ASSERT_EQ(start.size() + piece.size() + 100 - limit, 1100);
    out.SetUserOutput(piece, false, true, false, 10);
    const QString text = out.text();
    // 11100 characters go: the 1100 too many and 10000 more as headroom, so that the next small
    // pieces need no cutting. The text ends up 10100 characters below the limit.
    EXPECT_EQ(text.size(), start.size() - 11100 + piece.size());
    EXPECT_TRUE(text.endsWith(u'c'));
    // The cut is 111 whole lines of the old text with 99 letters each. The line ends are not
    // counted here, hence the factor 99 on both sides.
    EXPECT_EQ(text.count(u'a'), start.size() / 100 * 99 - 11100 / 100 * 99);
}

TEST_F(ScriptPaneTest, OutputFromPlainAndRtfTextsAndFiles)
{
    ScriptOutputPane& out = pane().output();
    RtfText rich;
    // The colour has red in its lowest byte: 0x0000FF comes out as QColor(255, 0, 0) below.
    rich.append({QStringLiteral("bold"), 0x0000FF, true});
    rich.append({QStringLiteral(" plain"), -1});
    out.SetUserOutput(rtfFromText(rich), true, false, false, 10);
    EXPECT_EQ(out.text(), QStringLiteral("bold plain"));
    QTextCursor c(output().document());
    // charFormat() describes the character before the position, so 2 asks about the "o" of "bold".
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
    // Plain text is in the communication windows' size.
    out.SetUserOutput(QStringLiteral("sized"), false, false, false, 17);
    c = QTextCursor(output().document());
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().font().pointSize(), 17);

    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("out.txt"));
    const QString rtf = dir.filePath(QStringLiteral("out.rtf"));
    {
        // The files are closed at the end of this block, which writes out their buffered content.
        // Without that the pane could read them empty.
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A single byte above 127, which is not valid UTF-8 on its own. The check expects it as
        // the Latin-1 character.
        f.write("from a file \xe4\r\n");
        QFile r(rtf);
        ASSERT_TRUE(r.open(QIODevice::WriteOnly));
        r.write(rtfFromText(rich).toLatin1());
    }
    out.SetUserOutput(plain, false, false, true, 10);
    EXPECT_EQ(out.text(), QStringLiteral("from a file \u00e4\n"));
    // RTF, appending and a file name combined: the formatted text follows the plain text already
    // in the box.
    out.SetUserOutput(rtf, true, true, true, 10);
    EXPECT_EQ(out.text(), QStringLiteral("from a file \u00e4\nbold plain"));
    // A file that cannot be read leaves the output emptied when not appending.
    out.SetUserOutput(dir.filePath(QStringLiteral("missing.txt")), false, false, true, 10);
    EXPECT_TRUE(out.text().isEmpty());
    // Unlike an empty text, an unreadable file does not take the tab away.
    EXPECT_EQ(tabs().count(), 3);
}

TEST_F(ScriptPaneTest, TheLinksStoreTheirCommandKeys)
{
    useExternalEditor(true);
    // The signal is emitted directly, so this checks what the window stores for the link and not
    // the mouse handling of the label. A later command replaces the one stored before.
    emit rig.child<PictureLink>("lblClickOpenExtEditor")->clicked();
    EXPECT_EQ(rig.window.pendingCommand(), QStringLiteral("ScriptOpenExtEditor"));
    emit rig.child<PictureLink>("labClickConfigExtEditor")->clicked();
    EXPECT_EQ(rig.window.pendingCommand(), QStringLiteral("ScriptEditCfg"));
    // A double click in the idle editor asks for the external editor as well.
    rig.window.storeCommand(QString());
    // Sent to the viewport, as that is the widget of a scroll area that gets the mouse events.
    QTest::mouseDClick(editor().viewport(), Qt::LeftButton);
    EXPECT_EQ(rig.window.pendingCommand(), QStringLiteral("ScriptOpenExtEditor"));
}

} // namespace
