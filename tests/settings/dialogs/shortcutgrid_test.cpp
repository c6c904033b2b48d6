/*
 * Drives a ShortcutGridPage with simulated mouse and key events and checks what its cells show
 * against the working table behind them. A double click on an editor or shortcut cell makes that
 * cell wait, and the next fitting key fills it, which may take the value away from another
 * character. The page counts its header as row 0, so its row numbers are one higher than those of
 * the QTableWidget, and character codes are a third numbering that rowOf() translates. The last
 * test runs the page inside the options dialog, where changes reach the options and the store with
 * OK.
 */
#include "dialogtestutil.h"

#include "core/ansi.h"
#include "core/travinelerror.h"
#include "settings/dialogs/frmoptions.h"
#include "settings/dialogs/shortcutgridpage.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

constexpr int kEditor = ShortcutGridPage::kEditorColumn;
constexpr int kShortcut = ShortcutGridPage::kShortcutColumn;

// Codes 0 to 31 take rows 1 to 32, row 33 is a blank gap, and codes 127 to 255 follow from row 34.
// So code 10 is row 11, and code 200 is row 200 - 93 = 107.
int rowOf(int code) { return ShortcutGridPage::charCodeToGridRow(code); }

class ShortcutGridTest : public ::testing::Test {
protected:
    ShortcutGridTest()
    {
        ControlCharShortcutTable table;
        userShortcutsFromString(kDefaultUserShortcuts, table);
        // Connected before load(), so a warning raised while loading would be recorded too.
        QObject::connect(&page, &ShortcutGridPage::warning, [this](const QString& text) { warnings << text; });
        page.load(table);
        page.resize(520, 420);
        // The page has to be on screen with a real size, because doubleClick() works with the
        // cells' pixel positions.
        page.show();
        (void)QTest::qWaitForWindowExposed(&page);
    }
    // A double click and keys as the user gives them.
    void doubleClick(int row, int column)
    {
        QTableWidget* g = grid();
        // The page is too low for its 162 rows. Without scrolling, the rectangle of a far row
        // would lie outside the viewport and the click would miss it.
        g->scrollToItem(g->item(row - 1, column));
        const QRect cell = g->visualItemRect(g->item(row - 1, column));
        // Press and release, then the double click and its release, as the system sends them.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Keys go to the table itself, while mouse events go to its viewport. One call sends both the
    // press and the release.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(grid(), k, modifiers);
    }
    QTableWidget* grid() const { return findControl<QTableWidget>(page, "gridCtrlCharacters"); }
    // The working table is indexed by character code, not by grid row, so no rowOf() here.
    const ControlCharShortcut& entry(int code) const { return page.workingShortcuts()[static_cast<size_t>(code)]; }

    ShortcutGridPage page;
    QStringList warnings;
};

TEST_F(ShortcutGridTest, RowsAndColumnsShowEveryCharacterThatCanCarryAShortcut)
{
    EXPECT_EQ(page.cellText(0, 0), QStringLiteral("Dec"));
    // The blank after "Hex" and the one before "Shortcut" belong to the header texts, and the
    // comparison is exact.
    EXPECT_EQ(page.cellText(0, 1), QStringLiteral("Hex "));
    EXPECT_EQ(page.cellText(0, 2), QStringLiteral("Char."));
    EXPECT_EQ(page.cellText(0, kEditor), QStringLiteral("Editor"));
    EXPECT_EQ(page.cellText(0, kShortcut), QStringLiteral(" Shortcut"));
    // The description column is hidden from the user but stays filled: cellText() reads it and the
    // tool tips are built from it.
    EXPECT_TRUE(grid()->isColumnHidden(3));
    struct Row {
        int row;
        QStringList cells; // columns 0 to 5
    };
    // The rows cover the ends of both code ranges, the two characters with a default shortcut, and
    // the gap at row 33, whose cells are all empty. For 127 and 255 the editor column repeats the
    // character, as there is no editor letter to show.
    const QList<Row> rows{
        {1, {"0", "00", "NUL", "NUL (Null character)", "", ""}},
        {11, {"10", "0A", "LF", "LF (Line feed)", "n", "Shift+Ctrl+Enter"}},
        {14, {"13", "0D", "CR", "CR (Carriage return)", "r", "Ctrl+Enter"}},
        {33, {"", "", "", "", "", ""}},
        {34, {"127", "7F", QString(ansi::toChar(127)), "ASCII code 127 (HEX 7F)", QString(ansi::toChar(127)), ""}},
        {162, {"255", "FF", QStringLiteral("ÿ"), "ASCII code 255 (HEX FF)", QStringLiteral("ÿ"), ""}},
    };
    for (const Row& r : rows) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << page.cellText(r.row, c);
        // The descriptions come from the table; only their form is fixed here.
        if (r.row == 1 || r.row == 11 || r.row == 14) {
            // A control character's description must begin with its short name and an opening
            // bracket. The actual text is then replaced by the expected one, so that the list
            // comparison below still checks the other five columns.
            EXPECT_TRUE(cells[3].startsWith(r.cells[2] + QStringLiteral(" ("))) << r.row;
            cells[3] = r.cells[3];
        }
        EXPECT_EQ(cells, r.cells) << r.row;
    }
    // 32 control characters, one gap and the 129 codes from 127 to 255 make 162. The header is not
    // counted.
    EXPECT_EQ(grid()->rowCount(), 162);
    // The header, the gap and the row after the last one have no character and give -1.
    EXPECT_EQ(ShortcutGridPage::gridRowToCharCode(0), -1);
    EXPECT_EQ(ShortcutGridPage::gridRowToCharCode(33), -1);
    EXPECT_EQ(ShortcutGridPage::gridRowToCharCode(163), -1);
    EXPECT_EQ(ShortcutGridPage::gridRowToCharCode(107), 200);
    // In the other direction there is no such return value: a code without a row throws. 32 and
    // 126 are the two ends of the printable range that the grid leaves out.
    EXPECT_THROW(ShortcutGridPage::charCodeToGridRow(32), TravinelError);
    EXPECT_THROW(ShortcutGridPage::charCodeToGridRow(126), TravinelError);
}

TEST_F(ShortcutGridTest, ToolTipsDescribeTheRowAndWhatADoubleClickDoes)
{
    const QString lf = page.cellText(11, 3);
    EXPECT_EQ(page.toolTipText(11, 0), lf);
    EXPECT_EQ(page.toolTipText(11, kEditor), lf + QStringLiteral(" - Double click to enter new editor character (A - z)"));
    EXPECT_EQ(page.toolTipText(11, kShortcut), lf + QStringLiteral(" - Double click to enter new keyboard shortcut"));
    // Row 40 is code 133. Above the control characters the editor cell says that no letter can be
    // set, which matches the warning its double click gives.
    EXPECT_EQ(page.toolTipText(40, kEditor),
              QStringLiteral("ASCII code 133 (HEX 85)- Editor character not to define"));
    EXPECT_EQ(page.toolTipText(0, 1), QString());
    EXPECT_EQ(page.toolTipText(33, kShortcut), QString());
    // Item row 10 of the table is row 11 of the page. This proves that the computed text is really
    // set on the cell.
    EXPECT_EQ(grid()->item(10, kShortcut)->toolTip(), page.toolTipText(11, kShortcut));
}

TEST_F(ShortcutGridTest, AGivenCombinationIsTakenFromItsFormerCharacter)
{
    doubleClick(rowOf(2), kShortcut);
    EXPECT_EQ(page.editRow(), rowOf(2));
    EXPECT_EQ(page.cellText(rowOf(2), kShortcut), QStringLiteral("Press new key combination..."));
    // Ctrl+Enter belongs to CR in the default table, so giving it to STX must clear it there. Two
    // characters with the same combination would leave the key ambiguous.
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(page.cellText(rowOf(2), kShortcut), QStringLiteral("Ctrl+Enter"));
    EXPECT_EQ(page.cellText(rowOf(13), kShortcut), QString());
    // A shift value of 0 stands for "no combination".
    EXPECT_EQ(entry(13).shift, 0);
    // -1 means that no cell is waiting any more: an accepted combination ends the edit.
    EXPECT_EQ(page.editRow(), -1);
    // STX has no editor letter: Enter is no letter, so it gets none.
    EXPECT_EQ(entry(2).editorText, QString());
}

TEST_F(ShortcutGridTest, ALetterCombinationAlsoGivesAFreeEditorLetter)
{
    doubleClick(rowOf(2), kShortcut);
    // Without Shift the letter derived from the key is lower case, although the shortcut text
    // shows a capital B.
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(page.cellText(rowOf(2), kShortcut), QStringLiteral("Ctrl+B"));
    EXPECT_EQ(page.cellText(rowOf(2), kEditor), QStringLiteral("b"));
    // With Shift the letter is upper case; a letter another character has is not taken.
    doubleClick(rowOf(3), kShortcut);
    // "N" is free although LF holds "n": editor letters are compared with their case.
    key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page.cellText(rowOf(3), kShortcut), QStringLiteral("Shift+Ctrl+N"));
    EXPECT_EQ(entry(3).editorText, QStringLiteral("N"));
    doubleClick(rowOf(4), kShortcut);
    // The derived letter would be "n", which LF has. A letter that merely comes along with a
    // combination gives way, unlike one typed into the editor cell, which is taken from its former
    // owner.
    key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(entry(4).editorText, QString()); // n belongs to LF
    EXPECT_EQ(entry(10).editorText, QStringLiteral("n"));
}

TEST_F(ShortcutGridTest, KeysThatAreNoCombinationLeaveTheCellWaiting)
{
    doubleClick(rowOf(5), kShortcut);
    key(Qt::Key_X);                            // a plain letter
    key(Qt::Key_X, Qt::ShiftModifier);         // Shift alone
    key(Qt::Key_F5, Qt::ControlModifier);      // a function key
    key(Qt::Key_Control, Qt::ControlModifier); // Ctrl itself
    EXPECT_EQ(page.editRow(), rowOf(5));
    EXPECT_EQ(page.editCol(), kShortcut);
    EXPECT_EQ(entry(5).shift, 0);
    EXPECT_EQ(page.cellText(rowOf(5), kShortcut), QStringLiteral("Press new key combination..."));
    // A digit with Alt is accepted, and it shows that the rejected keys before it did not end the
    // edit.
    key(Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(page.cellText(rowOf(5), kShortcut), QStringLiteral("Alt+1"));
}

TEST_F(ShortcutGridTest, DeleteClearsTheCombinationAndTheCellKeepsWaiting)
{
    doubleClick(rowOf(13), kShortcut);
    // Delete acts at once on the stored combination, and the empty cell replaces the prompt. The
    // edit stays open, so the next combination goes to the same character without another double
    // click.
    key(Qt::Key_Delete);
    EXPECT_EQ(page.cellText(rowOf(13), kShortcut), QString());
    EXPECT_EQ(page.editRow(), rowOf(13));
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(page.cellText(rowOf(13), kShortcut), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(page.editRow(), -1);
}

TEST_F(ShortcutGridTest, EditorLettersAreTypedTakenFromOthersAndDeleted)
{
    doubleClick(rowOf(9), kEditor);
    EXPECT_EQ(page.cellText(rowOf(9), kEditor), QStringLiteral("Char?"));
    // The editor cell wants a plain letter, so a key with Ctrl is passed over, just as a plain
    // letter is in the shortcut cell.
    key(Qt::Key_X, Qt::ControlModifier); // ignored, still waiting
    EXPECT_EQ(page.editRow(), rowOf(9));
    // Here the user asks for the letter itself, so LF loses its "n" to the tab character.
    key(Qt::Key_N);
    EXPECT_EQ(entry(9).editorText, QStringLiteral("n"));
    EXPECT_EQ(entry(10).editorText, QString());
    EXPECT_EQ(page.editRow(), -1);
    doubleClick(rowOf(7), kEditor);
    key(Qt::Key_X, Qt::ShiftModifier);
    EXPECT_EQ(entry(7).editorText, QStringLiteral("X"));
    doubleClick(rowOf(7), kEditor);
    // In the editor column deleting also ends the edit, whereas Delete in the shortcut column
    // keeps it open.
    key(Qt::Key_Backspace);
    EXPECT_EQ(entry(7).editorText, QString());
    EXPECT_EQ(page.editRow(), -1);
}

TEST_F(ShortcutGridTest, DoubleClicksOutsideTheEditorAndShortcutCellsStartNothing)
{
    // These calls go straight to the handler, because rows 0 and 163 have no table item that
    // doubleClick() could aim at.
    for (int column : {0, 1, 2})
        page.gridDblClick(rowOf(10), column);
    page.gridDblClick(0, kShortcut);
    page.gridDblClick(33, kShortcut);
    page.gridDblClick(163, kEditor);
    EXPECT_EQ(page.editRow(), -1);
    EXPECT_TRUE(warnings.isEmpty());
    // Code 200 does have an editor cell, so the user is told why nothing starts. The ignored cells
    // above stay silent.
    doubleClick(rowOf(200), kEditor);
    EXPECT_EQ(page.editRow(), -1);
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("The editor character can only be set for control characters (ASCII code < 32)")});
}

TEST_F(ShortcutGridTest, HighCodesShowTheirCharacterInGreyAndTakeShortcuts)
{
    const QTableWidgetItem* editor = grid()->item(rowOf(200) - 1, kEditor);
    EXPECT_EQ(editor->text(), QString(ansi::toChar(200)));
    // The test requires just that the colour differs from that of a control character's letter, so
    // the shade of grey may change.
    EXPECT_NE(editor->foreground().color(), grid()->item(rowOf(10) - 1, kEditor)->foreground().color());
    doubleClick(rowOf(200), kShortcut);
    key(Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(page.cellText(rowOf(200), kShortcut), QStringLiteral("Alt+1"));
    // Each entry is written as code, shift, key and editor letter, with a comma after each. Shift
    // adds 1, Ctrl 2 and Alt 4, so "200,4,49,," is Alt+1 on code 200 without a letter. Entries
    // follow in code order.
    EXPECT_EQ(userShortcutsToString(page.workingShortcuts()), QStringLiteral("10,3,13,n,13,2,13,r,200,4,49,,"));
}

TEST_F(ShortcutGridTest, ADoubleClickElsewhereRemovesTheHighlightButTheEditWaits)
{
    doubleClick(rowOf(6), kShortcut);
    // The prompt gives way to the stored combination, here none, so the cell turns empty.
    // editRow() still names the row, and the next combination is accepted there.
    page.gridDblClick(rowOf(6), 0);
    EXPECT_EQ(page.cellText(rowOf(6), kShortcut), QString());
    EXPECT_EQ(page.editRow(), rowOf(6));
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(page.cellText(rowOf(6), kShortcut), QStringLiteral("Ctrl+F"));
}

TEST(ShortcutPageInTheOptionsDialog, WorksOnACopyAndWarnsWithTheDialogsTitle)
{
    MemorySettingsStore store;
    ProgramOptions options(store);
    options.loadAllSettings(false); // the defaults, which OK checks like every other value
    // Set after loading, which would overwrite it, and before the dialog is built, since the page
    // shows the text from then on. It puts Ctrl+A and the letter "a" on code 1.
    options.values.edit.userShortcuts = QStringLiteral("1,2,65,a,");
    RecordingDialogHost host;
    FakeDialogUi ui;
    frmOptions d(options, host, ui);
    ShortcutGridPage& page = *shortcutPage(d);
    EXPECT_EQ(page.cellText(rowOf(1), kShortcut), QStringLiteral("Ctrl+A"));
    page.gridDblClick(rowOf(130), kEditor);
    // An assertion that stops the test, because the next lines read the first message.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Options"));
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    // Assigns directly, without a double click or keys. Ctrl+A moves from code 1 to code 2 in the
    // page's copy, and the options below must still hold the old text.
    page.assignShortcut(rowOf(2), 'A', SHORTCUT_CTRL);
    EXPECT_EQ(options.values.edit.userShortcuts, QStringLiteral("1,2,65,a,"));
    button(d, "cmdOK")->click();
    // Code 1 lost its combination, hence the zeros, but keeps "a". That letter is therefore not
    // free for code 2, which ends with an empty field.
    EXPECT_EQ(options.values.edit.userShortcuts, QStringLiteral("1,0,0,a,2,2,65,,"));
    EXPECT_EQ(store.read(QStringLiteral("Edit"), QStringLiteral("Usershortcuts"), QString()),
              QStringLiteral("1,0,0,a,2,2,65,,"));
    // Puts the defaults back into the table from userShortcutTable(), so that the shortcuts
    // confirmed here do not reach later tests.
    userShortcutsFromString(kDefaultUserShortcuts, userShortcutTable());
}

} // namespace
