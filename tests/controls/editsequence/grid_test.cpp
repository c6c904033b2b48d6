// The cell grid: metrics per edit mode, placement and scrolling, the text of a code in
// each mode, reading typed text back, colours, tooltips and the cell tags.
#include "editorrig.h"

#include "core/keycodes.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// The background expected for control codes and special characters where the colour mode sets them
// apart.
const QColor kControlChar(188, 202, 216);
// What ASCII mode shows for a code it has no visible character for, such as 0, 13 or 0x81, as well
// as for 127 itself.
const QString kDel(QChar(127));

} // namespace

using Grid = EditorRig;

TEST_F(Grid, EachEditModeHasItsCellSizeAndCellsPerRow)
{
    struct Case {
        int mode;
        int perRow;
        int maxLength;
        int widthTwips;
    };
    // The cells per row agree with a picture 2440 twips wide and a gap of 30 after each cell: 2440
    // / 300 gives 8, 2440 / 420 gives 5, 2440 / 540 gives 4 and 2440 / 1140 gives 2. The five rows
    // are 1635 / 315, rounded down.
    const Case cases[] = {{0, 8, 1, 270}, {1, 5, 2, 390}, {2, 4, 3, 510}, {3, 2, 8, 1110}};
    load(letters(12));
    for (const Case& c : cases) {
        editor->setEditMode(c.mode);
        EXPECT_EQ(editor->cellsPerRow(), c.perRow) << c.mode;
        EXPECT_EQ(editor->rowsPerPage(), 5) << c.mode;
        EXPECT_EQ(editor->charsPerCell(), c.maxLength) << c.mode;
        EXPECT_EQ(editor->cellMaxLength(0), c.maxLength) << c.mode;
        EXPECT_EQ(editor->cellMaxLength(12), c.maxLength) << "the end cell too";
        // Cell 9 sits in column 9 mod n of row 9 / n.
        const int pitch = c.widthTwips + 30;
        // In mode 2 the pitch is 540 and a row holds 4, so cell 9 is in column 1 of row 2, at left
        // 540 and top 630.
        EXPECT_EQ(editor->cellGeometryTwips(9),
                  QRect((9 % c.perRow) * pitch, (9 / c.perRow) * 315, c.widthTwips, 315))
            << c.mode;
        EXPECT_EQ(codes(), letters(12)) << "the mode changes only the display";
    }
}

TEST_F(Grid, TheScrollBarShowsWhenTheEndCellLeavesThePage)
{
    struct Case {
        int codes;
        bool shown;
        int maximum;
    };
    // A page holds 5 rows of 8, which is 40 places, and the end cell needs one of them. With 39
    // codes it takes the last place; with 40 it starts a sixth row, so one row of scrolling is
    // needed. With 47 it is still in that row, and with 48 it starts a seventh. The closing 0
    // checks that the bar goes away again after it was shown.
    const Case cases[] = {{39, false, 0}, {40, true, 1}, {47, true, 1}, {48, true, 2}, {0, false, 0}};
    for (const Case& c : cases) {
        load(letters(c.codes));
        EXPECT_EQ(editor->scrollBarShown(), c.shown) << c.codes;
        EXPECT_EQ(editor->verticalScrollBar()->isVisible(), c.shown) << c.codes;
        // The maximum is compared just for a visible bar; for a hidden one the table's 0 is not
        // checked.
        if (c.shown) {
            EXPECT_EQ(editor->verticalScrollBar()->maximum(), c.maximum) << c.codes;
        }
        EXPECT_EQ(editor->verticalScrollBar()->value(), 0) << c.codes;
    }
}

TEST_F(Grid, ScrollingMovesEveryCellByRows)
{
    load(letters(48));
    // One row down puts row 0 just above the page. Cell 48 is in row 6 and so lands at row 5, the
    // first place below the visible rows 0 to 4.
    editor->verticalScrollBar()->setValue(1);
    EXPECT_EQ(editor->cellGeometryTwips(0).top(), -315);
    EXPECT_EQ(editor->cellGeometryTwips(8).top(), 0);
    EXPECT_EQ(editor->cellGeometryTwips(48).top(), 5 * 315);
    // The cursor brought into view scrolls back.
    editor->SetCursor(2);
    EXPECT_EQ(editor->verticalScrollBar()->value(), 0);
    editor->SetCursor(48);
    // Row 6 has to be the last of five visible rows, so the first visible row is 2.
    EXPECT_EQ(editor->verticalScrollBar()->value(), 2);
}

TEST_F(Grid, TheEndCellOfAFullSequenceIsHidden)
{
    // With ten codes and a limit of ten there is no place for an eleventh, so the end cell
    // disappears. Asking for position 10 then lands behind the character of cell 9, which is the
    // same place in the text.
    editor->setMaxSequenceLen(10);
    load(letters(10));
    EXPECT_FALSE(editor->cellVisible(10));
    EXPECT_TRUE(editor->cellVisible(9));
    editor->SetCursor(10, false);
    EXPECT_EQ(editor->GetCursor(), 9);
    EXPECT_EQ(editor->caretPosition(), 1);
    // Typing at the end of the last cell finds no room.
    resetCounts();
    type(QStringLiteral("K"));
    EXPECT_EQ(codes(), letters(10));
    EXPECT_EQ(desktop.beeps, 1);
}

TEST_F(Grid, CodesShowInTheEditMode)
{
    struct Case {
        int mode;
        int code;
        QString text;
    };
    // Numbers are padded with zeros to the full cell length, while a special character is centred
    // with blanks. When the blanks cannot be split evenly the extra one goes behind: HEX has none
    // in front and one behind, Binary has three in front and four behind.
    const Case cases[] = {
        {0, 65, QStringLiteral("A")},
        {0, 32, QStringLiteral(" ")},
        {0, 200, QString(QChar(0xC8))},
        {0, 13, kDel},
        {0, 0, kDel},
        {0, 0x81, kDel},
        {0, 127, kDel},
        {0, SEQ_WILDCARD, QStringLiteral("?")},
        {1, 10, QStringLiteral("0A")},
        {1, 255, QStringLiteral("FF")},
        {1, SEQ_OPTIONAL, QStringLiteral("# ")},
        {2, 7, QStringLiteral("007")},
        {2, 255, QStringLiteral("255")},
        {2, SEQ_PAUSE, QStringLiteral(" & ")},
        {3, 5, QStringLiteral("00000101")},
        {3, SEQ_WILDCARD, QStringLiteral("   ?    ")},
        {3, SEQ_EXCEPT, QStringLiteral("   ~    ")},
    };
    for (const Case& c : cases) {
        editor->setEditMode(c.mode);
        load({c.code});
        EXPECT_EQ(editor->cellText(0), c.text) << c.mode << " " << c.code;
        // The text cannot identify the code, since 0, 13, 0x81 and 127 look alike in ASCII mode.
        // The tag keeps them apart, and the round trip through codes() below checks that none is
        // turned into 127.
        EXPECT_EQ(editor->cellTag(0), QStringLiteral("ASC:%1").arg(c.code)) << c.code;
        EXPECT_EQ(editor->cellText(1), QString()) << "end cell";
        EXPECT_EQ(editor->cellTag(1), QString()) << "end cell";
        EXPECT_EQ(codes(), QList<int>({c.code})) << "a commit gives the code back " << c.code;
    }
}

TEST_F(Grid, ACellBeingTypedShowsNothing)
{
    editor->setEditMode(1);
    load({1, 2, 3, 4});
    // The two Shift+Right presses mark cells 1 and 2, holding the codes 2 and 3. The typed letter
    // removes both and leaves one cell without a code in their place, so four cells become three.
    editor->SetCursor(1, false);
    key(vk::Right, kShift);
    key(vk::Right, kShift);
    type(QStringLiteral("G")); // replaces the selection, but is no HEX digit
    EXPECT_EQ(editor->cellCount(), 3);
    EXPECT_EQ(editor->cellText(1), QString());
    EXPECT_EQ(editor->cellTag(1), QStringLiteral("ASC:-1"));
    EXPECT_EQ(editor->cellBackColor(1), editor->palette().color(QPalette::Button));
    // size() counts the cell without a code, while the array read next leaves it out. The array
    // comes last because reading it may commit cells and so disturb the state checked above.
    EXPECT_EQ(editor->size(), 3);
    EXPECT_EQ(editor->GetIntegerSequence(), SequenceArray({1, 4, -1})) << "no code yet, so not in the array";
}

TEST_F(Grid, TypedTextIsReadBackAsACode)
{
    struct Case {
        int mode;
        const char* typed;
        int leave; // key that leaves the cell, 0 when typing fills it
        int code;
        const char* shown;
    };
    // A cell that reaches its full length is committed by the last digit; a shorter entry needs a
    // key that moves away. Decimal entries above 255 end up as 255, so 256 and 300 give the same
    // code.
    const Case cases[] = {
        {1, "4", vk::End, 4, "04"},
        {1, "f", vk::End, 15, "0F"},
        {1, "41", 0, 0x41, "41"},
        {2, "300", 0, 255, "255"},
        {2, "256", 0, 255, "255"},
        {2, "7", vk::End, 7, "007"},
        {2, "42", vk::Home, 42, "042"},
        {3, "01000001", 0, 65, "01000001"},
        {3, "101", vk::End, 5, "00000101"},
        {0, "q", 0, 'q', "q"},
    };
    for (const Case& c : cases) {
        editor->setEditMode(c.mode);
        // Each case starts from an empty sequence with the cursor on the end cell, so the first
        // character has to open a new cell. The counts are reset after this, which keeps the
        // clearing out of them.
        editor->clear();
        editor->SetCursor(0);
        resetCounts();
        type(QString::fromLatin1(c.typed));
        if (c.leave != 0)
            key(c.leave);
        EXPECT_EQ(codes(), QList<int>({c.code})) << c.typed;
        EXPECT_EQ(editor->cellText(0), QString::fromLatin1(c.shown)) << c.typed;
        // The number does not depend on the digits typed: eight Binary digits and one ASCII letter
        // both give two. It is read after codes(), so that read must not add a Modify for a cell
        // already committed.
        EXPECT_EQ(modifies, 2) << "placeholder inserted, then its code " << c.typed;
    }
}

TEST_F(Grid, ColoursFollowTheCodeAndTheColourMode)
{
    struct Case {
        int mode;
        int colourMode;
        int code;
        bool controlColour; // else the window background
    };
    // Special characters keep the control colour in colour mode 1 too. For control codes that mode
    // takes the colour away in HEX and Binary, while ASCII keeps it: code 9 is coloured in 0/1 but
    // not in 1/1.
    const Case cases[] = {
        {0, 0, 9, true},  {1, 0, 9, true},     {1, 1, 9, false},         {0, 1, 9, true},
        {3, 1, 31, false}, {0, 0, 65, false},  {2, 1, SEQ_WILDCARD, true}, {0, 0, SEQ_BITMASK, true},
    };
    const QColor window = editor->palette().color(QPalette::Base);
    for (const Case& c : cases) {
        // The colour mode has to come first, because it becomes visible with a later redraw, which
        // the calls below bring about.
        editor->setCharacterColorMode(c.colourMode);
        editor->setEditMode(c.mode);
        load({c.code});
        EXPECT_EQ(editor->cellBackColor(0), c.controlColour ? kControlChar : window)
            << c.mode << "/" << c.colourMode << "/" << c.code;
        EXPECT_EQ(editor->cellForeColor(0), QColor(Qt::black));
        EXPECT_EQ(editor->cellBackColor(1), editor->palette().color(QPalette::Button)) << "end cell";
    }
}

TEST_F(Grid, AColourModeChangeShowsAtTheNextRedraw)
{
    editor->setEditMode(1);
    load({9});
    editor->setCharacterColorMode(1);
    EXPECT_EQ(editor->cellBackColor(0), kControlChar);
    // Setting the mode already in use still redraws the cells, and that makes the new colour mode
    // visible.
    editor->setEditMode(1);
    EXPECT_EQ(editor->cellBackColor(0), editor->palette().color(QPalette::Base));
}

TEST_F(Grid, MarkedCellsShowTheHighlight)
{
    // Code 9 comes first because its cell has a colour of its own: the highlight must cover it
    // while marked and give it back afterwards.
    load({9, 65, 66});
    editor->SetCursor(0, false);
    key(vk::Right, kShift);
    key(vk::Right, kShift);
    EXPECT_EQ(markedCells(), QList<int>({0, 1}));
    EXPECT_EQ(editor->cellForeColor(0), editor->palette().color(QPalette::HighlightedText));
    key(vk::Left);
    EXPECT_EQ(markedCells(), QList<int>());
    EXPECT_EQ(editor->cellBackColor(0), kControlChar);
}

TEST_F(Grid, TooltipsNameTheCharacter)
{
    editor->setSpecialCharactersAllowed(QStringLiteral("?"));
    // The codes cover a printable character, a named control code, a code shown as 127, a special
    // character and one above 127. For plain codes the parts after the name are HEX, Decimal and
    // Binary.
    load({65, 13, 0x81, SEQ_WILDCARD, 200});
    EXPECT_EQ(editor->cellToolTip(0), QStringLiteral("Char No. 1 : 'A' | 41 | 065 | 01000001"));
    EXPECT_EQ(editor->cellToolTip(1), QStringLiteral("Char No. 2 : <CR> | 0D | 013 | 00001101"));
    EXPECT_EQ(editor->cellToolTip(2),
              QStringLiteral("Char No. 3 : '") + kDel + QStringLiteral("' | 81 | 129 | 10000001"));
    EXPECT_EQ(editor->cellToolTip(3), QStringLiteral("Char No. 4 : Wildcard '?' (matches one character)"));
    EXPECT_EQ(editor->cellToolTip(4),
              QStringLiteral("Char No. 5 : '") + QChar(0xC8) + QStringLiteral("' | C8 | 200 | 11001000"));
    EXPECT_EQ(editor->cellToolTip(5), QString()) << "the end cell has none";
    // Inserting in front renumbers the cells behind.
    editor->SetCursor(0, false);
    // The new cell takes place 0, so 'A' moves to cell 1 and its tooltip must change from No. 1 to
    // No. 2, as places count from 1.
    type(QStringLiteral("Z"));
    EXPECT_EQ(editor->cellToolTip(1), QStringLiteral("Char No. 2 : 'A' | 41 | 065 | 01000001"));
}

TEST(EditSequenceHelpers, CharacterDescriptions)
{
    struct Case {
        int code;
        bool restrict;
        QString text;
    };
    // The restrict flag replaces the character of code 200 by the one for 127 but leaves its
    // numbers alone; 65 is unaffected. Codes outside 0 to 255 that are no special character, here
    // -1, -2 and 256, have no description.
    const Case cases[] = {
        {200, true, QStringLiteral("'") + kDel + QStringLiteral("' | C8 | 200 | 11001000")},
        {200, false, QStringLiteral("'") + QChar(0xC8) + QStringLiteral("' | C8 | 200 | 11001000")},
        {65, true, QStringLiteral("'A' | 41 | 065 | 01000001")},
        {0, false, QStringLiteral("<NUL> | 00 | 000 | 00000000")},
        {31, false, QStringLiteral("<US> | 1F | 031 | 00011111")},
        {-1, false, QString()},
        {256, false, QString()},
        {-2, false, QString()},
        {SEQ_WILDCARD, false, QStringLiteral("Wildcard '?' (matches one character)")},
        {SEQ_OPTIONAL, false, QStringLiteral("Wildcard '#' (matches one or zero characters)")},
        {SEQ_PAUSE, false, QStringLiteral("Function Character '&' (delay for <x> * 0.01 sec)")},
        {SEQ_BREAK, false, QStringLiteral("Function Character '%' (Break state)")},
        {SEQ_MODEMLINE, false, QStringLiteral("Function Character '!' (set RTS and DTR signals)")},
        {SEQ_BITMASK, false, QStringLiteral("Function Character '^' (bitwise compare - mask <x>, value <y>)")},
        {SEQ_EXCEPT, false, QStringLiteral("Function Character '~' (anything but the following char.)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditSequence::getCharacterDescription(c.code, c.restrict), c.text) << c.code;
}

TEST(EditSequenceHelpers, CellTags)
{
    EXPECT_EQ(EditSequence::makeAscTag(-63), QStringLiteral("ASC:-63"));
    EXPECT_EQ(EditSequence::makeAscTag(65), QStringLiteral("ASC:65"));
    struct Case {
        const char* tag;
        int code;
    };
    // The prefix must match in case and the whole rest must be a number, so "ASC:1x" fails.
    // Failure is reported as -1, the same value "ASC:-1" gives, so a caller cannot tell the two
    // apart. 32767 is still read but 99999 is not, in keeping with 16-bit codes.
    const Case cases[] = {{"ASC:65", 65},    {"ASC:-63", -63},  {"ASC:0", 0},        {"ASC:x1", -1},
                          {"ASC:1x", -1},    {"", -1},          {"ASC:", -1},        {"asc:5", -1},
                          {"ASC:99999", -1}, {"ASC:-1", -1},    {"ASC:32767", 32767}};
    for (const Case& c : cases)
        EXPECT_EQ(EditSequence::readAscTag(QString::fromLatin1(c.tag)), c.code) << c.tag;
}

TEST(EditSequenceHelpers, AllowedSpecialCharacters)
{
    struct Case {
        int code;
        const char* allowed;
        bool result;
    };
    // Codes from -1 upwards pass even with an empty list. A special code passes when its character
    // is listed, and case counts: -82 belongs to 'R', whose code is 82, and not to 'r'. -256 and
    // -300 fail although every special character is listed.
    const Case cases[] = {
        {SEQ_WILDCARD, "?#", true},  {SEQ_PAUSE, "?#", false}, {-1, "", true},         {255, "", true},
        {0, "", true},               {-300, "?#&%!^~", false}, {-256, "?#&%!^~", false}, {SEQ_BITMASK, "^", true},
        {SEQ_EXCEPT, "~", true},     {SEQ_EXCEPT, "", false},  {-82, "R", true},        {-82, "r", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditSequence::isSpecialCharacterAllowed(c.code, QString::fromLatin1(c.allowed)), c.result)
            << c.code << " in " << c.allowed;
}

TEST_F(Grid, TheWheelScrollsOneRowPerMessage)
{
    load(letters(60));
    struct Step {
        int delta;
        int value;
    };
    // The end cell, 60, is in row 7, so with five visible rows the bar stops at 3 and the fourth
    // step changes nothing. The size of the delta does not matter, just its sign: -30 moves a full
    // row and 240 moves no more than one.
    const Step steps[] = {{-120, 1}, {-30, 2}, {-120, 3}, {-120, 3}, {120, 2}, {240, 1}};
    for (const Step& s : steps) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(editor->picture()->mapToGlobal(QPoint(10, 10))), QPoint(),
                          QPoint(0, s.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor->picture(), &wheel);
        EXPECT_EQ(editor->verticalScrollBar()->value(), s.value) << s.delta;
    }
    // The last step left the bar at 1, so row 1, which begins with cell 8, is at the top.
    EXPECT_EQ(editor->cellGeometryTwips(8).top(), 0);
}

TEST_F(Grid, TheTooltipOfTheCellUnderTheMouseShows)
{
    load({65, 66});
    QHelpEvent help(QEvent::ToolTip, centre(1), editor->picture()->mapToGlobal(centre(1)));
    // Sent directly, so the test need not wait for the hover delay.
    QApplication::sendEvent(editor->picture(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Char No. 2 : 'B' | 42 | 066 | 01000010"));
    // The tooltip belongs to the whole application and would otherwise stay up for the next test.
    QToolTip::hideText();
}
