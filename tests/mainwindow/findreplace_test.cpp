// Find and replace in the script editor: a table of searches and replacements on the
// real editor of the window, and the refusal to replace while the editor is locked.
#include "core/desktopservices.h"
#include "mainwindow/frmfindinscripteditor.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scripteditorpane.h"
#include "windowrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Checks the search function findInText() by itself, then drives the find dialog on the editor of
// a whole window. The dialog tests look controls up by name, click them as a user would, and read
// the outcome from the editor's text, its selection and the script's modified state. A run sets
// the text, resets the modified state, places the selection, opens the dialog and only then fills
// it in, because opening it copies a selection into the search field. Closing the dialog ends a
// run, since an open one would be used again with its old contents.
TEST(FindInText, PositionsUpAndDown)
{
    struct Case {
        const char* text;
        const char* searched;
        bool matchCase;
        int start;
        bool down;
        // Position of the match counted from 1, with 0 for no match.
        int found;
    };
    // Down, start is the first character a match may begin at: "bc" in "abcabc" is at 2 and 5, so
    // start 3 gives 5, start 6 gives 0, and -4 searches from the beginning. Up, start 5 gives 2
    // because the match at 5 also needs character 6. Starts of 0 and 99 both search the whole text
    // upwards and give 5. An empty text or an empty search finds nothing.
    const Case cases[] = {
        {"abcabc", "bc", true, 1, true, 2},   {"abcabc", "bc", true, 3, true, 5},
        {"abcabc", "bc", true, 6, true, 0},   {"abcabc", "BC", false, 1, true, 2},
        {"abcabc", "BC", true, 1, true, 0},   {"abcabc", "bc", true, -4, true, 2},
        // Upwards: wholly within the first start characters.
        {"abcabc", "bc", true, 6, false, 5},  {"abcabc", "bc", true, 5, false, 2},
        {"abcabc", "bc", true, 2, false, 0},  {"abcabc", "bc", true, 0, false, 5},
        {"abcabc", "bc", true, 99, false, 5}, {"", "a", true, 1, true, 0},
        {"abc", "", true, 1, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findInText(QString::fromLatin1(c.text), QString::fromLatin1(c.searched),
                             c.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive, c.start, c.down),
                  c.found)
            << c.text << " / " << c.searched << " from " << c.start << (c.down ? " down" : " up");
}

class FindReplaceTest : public ::testing::Test {
protected:
    ScriptEditorPane& pane() { return rig.window.scriptPane(); }
    QPlainTextEdit& editor() { return *rig.child<QPlainTextEdit>("rtfScript"); }
    void select(int start, int length)
    {
        // textCursor() returns a copy, so the change shows only after setTextCursor(). The first
        // setPosition() places the anchor and the second extends from it; a length of 0 leaves a
        // bare caret. Positions here count from 0, unlike those of findInText().
        QTextCursor c = editor().textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        editor().setTextCursor(c);
    }
    // Cancel unloads the dialog.
    static void closeDialog(FrmFindInScriptEditor* dialog)
    {
        findControl<QPushButton>(*dialog, "cmdCancel")->click();
        // Deferred deletion normally waits for the event loop, which does not run here. Sending
        // these events at once lets findDialog() be null right after closing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::pair<int, int> selection()
    {
        // Start and length, whichever end of the selection the caret is at.
        const QTextCursor c = editor().textCursor();
        return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
    }

    WindowRig rig;
};

TEST_F(FindReplaceTest, SearchesAndReplacements)
{
    struct Case {
        const char* what;
        const char* text;
        int caret;
        int selected;
        const char* find;
        const char* replace;
        bool matchCase;
        bool up;
        const char* clicks; // F find next, R replace, A replace all
        const char* textAfter;
        // Counted from 0, as the editor's cursor does. Rows that replace all carry zeros here,
        // which are not compared.
        int selStart;
        int selLength;
        bool modified;
    };
    // In "xaaa" the first click selects "aa" at 1 and the second the one at 2, so a search goes on
    // one character after the last match's start, not after its end. In "x = 1: x = 2" the first
    // Replace only selects the x at 0; the second turns it into y and selects the x at 7.
    // Replacing "a" by "aa" in "a-a-A" gives "aa-aa-aa", so inserted text is not searched again.
    const Case cases[] = {
        {"two equal letters in three find the overlapping second", "xaaa", 0, 0, "aa", "", false, false, "FF", "xaaa",
         2, 2, false},
        {"after the last one the caret goes to the end", "a b a", 0, 0, "a", "", false, false, "FFF", "a b a", 5, 0,
         false},
        {"and a further click finds nothing again", "a b a", 0, 0, "a", "", false, false, "FFFF", "a b a", 5, 0,
         false},
        {"up finds what ends by the character right of the caret", "abcabc", 4, 0, "abc", "", false, true, "F",
         "abcabc", 0, 3, false},
        {"up to the start when nothing is left", "abcabc", 4, 0, "abc", "", false, true, "FF", "abcabc", 0, 0, false},
        {"without match case any case is found", "Dim DIM dim", 1, 0, "dim", "", false, false, "F", "Dim DIM dim",
         4, 3, false},
        {"match case finds only the same case", "Dim DIM dim", 1, 0, "dim", "", true, false, "F", "Dim DIM dim", 8, 3,
         false},
        {"replace: a first click finds, a second replaces and finds on", "x = 1: x = 2", 0, 0, "x", "y", false, false,
         "RR", "y = 1: x = 2", 7, 1, true},
        {"replace on a selection that differs only selects the next", "ab ab", 1, 1, "ab", "Z", false, false, "R",
         "ab ab", 3, 2, false},
        {"replace ignores the case of the selection", "AB ab", 0, 2, "ab", "Z", false, false, "R", "Z ab", 2, 2, true},
        {"replace all of a letter by itself twice doubles each once", "a-a-A", 0, 0, "a", "aa", false, false, "A",
         "aa-aa-aa", 0, 0, true},
        {"replace all with match case", "a-a-A", 0, 0, "a", "b", true, false, "A", "b-b-A", 0, 0, true},
        {"replace all that finds nothing still counts as a change", "abc", 0, 0, "z", "y", false, false, "A", "abc",
         0, 0, true},
    };
    for (const Case& c : cases) {
        rig.window.projectHost().setScriptEditorText(QString::fromLatin1(c.text));
        // Comes after setting the text, so that the modified state checked at the end of the row
        // stems from the clicks alone and not from an earlier row.
        pane().files().DisableScriptSave();
        select(c.caret, c.selected);
        pane().showScriptFindReplace(true);
        FrmFindInScriptEditor* dialog = pane().findDialog();
        ASSERT_NE(dialog, nullptr);
        // Overwrites what the dialog took from the selection; in the row with "ab ab" that would
        // be just "b".
        findControl<QLineEdit>(*dialog, "txtFind")->setText(QString::fromLatin1(c.find));
        findControl<QLineEdit>(*dialog, "txtReplace")->setText(QString::fromLatin1(c.replace));
        findControl<QCheckBox>(*dialog, "chkMatchCase")->setChecked(c.matchCase);
        findControl<QRadioButton>(*dialog, c.up ? "optUp" : "optDown")->setChecked(true);
        for (const char* click = c.clicks; *click; ++click) {
            const char* name = *click == 'F' ? "cmdFindNext" : *click == 'R' ? "cmdReplace" : "cmdReplaceAll";
            QPushButton* button = findControl<QPushButton>(*dialog, name);
            // A click on a disabled button does nothing, so without this stop a row could go on
            // and fail later for a misleading reason.
            ASSERT_TRUE(button->isEnabled()) << c.what;
            button->click();
        }
        EXPECT_EQ(editor().toPlainText(), QString::fromLatin1(c.textAfter)) << c.what;
        if (*c.clicks != 'A') {
            EXPECT_EQ(selection(), std::make_pair(c.selStart, c.selLength)) << c.what;
        }
        EXPECT_EQ(pane().files().scriptModified(), c.modified) << c.what;
        closeDialog(dialog);
        EXPECT_EQ(pane().findDialog(), nullptr) << c.what;
    }
}

TEST_F(FindReplaceTest, TheDialogTakesTheSelectionAndShowsItsReplaceRowForReplace)
{
    rig.window.projectHost().setScriptEditorText(QStringLiteral("Pause 100"));
    select(0, 5);
    pane().showScriptFindReplace(false);
    FrmFindInScriptEditor* dialog = pane().findDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find In Script Editor"));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), &rig.window);
    EXPECT_EQ(findControl<QLineEdit>(*dialog, "txtFind")->text(), QStringLiteral("Pause"));
    // isVisibleTo() asks whether the field would show if the dialog did, so the answer does not
    // depend on the dialog being on screen.
    EXPECT_FALSE(findControl<QLineEdit>(*dialog, "txtReplace")->isVisibleTo(dialog));
    EXPECT_FALSE(findControl<QPushButton>(*dialog, "cmdReplaceAll")->isEnabled());
    EXPECT_TRUE(findControl<QRadioButton>(*dialog, "optDown")->isChecked());
    // Without a selection the search text stays; Replace shows the replace row.
    select(3, 0);
    pane().showScriptFindReplace(true);
    // The second call switches the open dialog to replacing instead of making another one.
    EXPECT_EQ(pane().findDialog(), dialog);
    EXPECT_EQ(findControl<QLineEdit>(*dialog, "txtFind")->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(findControl<QLineEdit>(*dialog, "txtReplace")->isVisibleTo(dialog));
    EXPECT_TRUE(findControl<QPushButton>(*dialog, "cmdReplaceAll")->isEnabled());
    // Ctrl+F and Ctrl+H in the editor open it too.
    closeDialog(dialog);
    editor().setFocus();
    rig.press(Qt::Key_H, Qt::ControlModifier);
    // The former dialog was deleted above, so this one was opened by the key press.
    ASSERT_NE(pane().findDialog(), nullptr);
    EXPECT_TRUE(findControl(*pane().findDialog(), "txtReplace")->isVisibleTo(pane().findDialog()));
}

TEST_F(FindReplaceTest, NothingIsReplacedWhileTheEditorIsLocked)
{
    // Each pass uses one cause of the lock alone: first a running script without the external
    // editor, then the external editor with an idle script.
    for (bool running : {true, false}) {
        rig.window.projectHost().setScriptEditorText(QStringLiteral("x = 1"));
        pane().files().DisableScriptSave();
        pane().showScriptFindReplace(true);
        FrmFindInScriptEditor* dialog = pane().findDialog();
        findControl<QLineEdit>(*dialog, "txtFind")->setText(QStringLiteral("x"));
        findControl<QLineEdit>(*dialog, "txtReplace")->setText(QStringLiteral("y"));
        // A running script, or the external editor holding the script.
        rig.scripting.state = running ? SCRIPT_RUNNING : SCRIPT_IDLE;
        rig.options.values.scripting.externalEditorInUse = !running;
        // The dialog is already open at this point, so the lock has to reach its buttons and not
        // just apply to dialogs opened later.
        pane().setScriptEditorLock();
        EXPECT_FALSE(findControl<QPushButton>(*dialog, "cmdReplace")->isEnabled());
        EXPECT_FALSE(findControl<QPushButton>(*dialog, "cmdReplaceAll")->isEnabled());
        // Selects the "x" that is searched for, so a replacement would have something to act on
        // and the refusal must come from the lock.
        select(0, 1);
        // The counter keeps its value from one pass to the next, so only the difference counts:
        // one beep for each of the two refused calls.
        const int beeps = headlessDesktopServices().beeps;
        // Called directly because the disabled buttons would swallow a click; the methods have to
        // refuse by themselves.
        EXPECT_FALSE(dialog->replaceClick());
        EXPECT_FALSE(dialog->replaceAllClick());
        EXPECT_EQ(headlessDesktopServices().beeps, beeps + 2);
        EXPECT_EQ(editor().toPlainText(), QStringLiteral("x = 1"));
        EXPECT_FALSE(pane().files().scriptModified());
        // Finding still works.
        dialog->findNextInScript();
        EXPECT_EQ(dialog->lastFoundPosition(), 0);
        // Unlocked again, replacing works.
        rig.scripting.state = SCRIPT_IDLE;
        // Both causes are cleared whichever one this pass had set, and the lock is then worked out
        // anew.
        rig.options.values.scripting.externalEditorInUse = false;
        pane().setScriptEditorLock();
        EXPECT_TRUE(findControl<QPushButton>(*dialog, "cmdReplaceAll")->isEnabled());
        EXPECT_TRUE(dialog->replaceAllClick());
        EXPECT_EQ(editor().toPlainText(), QStringLiteral("y = 1"));
        closeDialog(dialog);
    }
}

} // namespace
