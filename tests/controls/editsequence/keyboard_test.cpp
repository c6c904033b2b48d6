// The keyboard: the built-in key table (movement, selection, deleting, special
// characters), typing in each edit mode, and the user's control-character shortcuts.
#include "editorrig.h"

#include "core/keycodes.h"

#include <QApplication>
#include <QKeyEvent>

#include <cctype>
#include <ostream>

namespace {

// One key press as EditorRig::key takes it: a virtual-key code and a shift mask.
struct Key {
    int code;
    int shift;
};

constexpr Key R{vk::Right, kNone};
constexpr Key L{vk::Left, kNone};
constexpr Key SR{vk::Right, kShift};
constexpr Key SL{vk::Left, kShift};
constexpr Key BS{vk::Back, kNone};
constexpr Key DEL{vk::Delete, kNone};
constexpr int kF7 = vk::F1 + 6;

// One row of the key table. The first fields set up the editor, then keys are pressed, then typed
// is entered, and the rest is the state expected afterwards. Both the keys and the text may be
// empty.
struct KeyCase {
    const char* what;
    int mode;
    // The special characters the editor may insert, each given by its own character.
    const char* allowed;
    QList<int> codes;
    int cursor;
    // Which side of the cell's text the caret starts on: false for the start, true for the end.
    bool endOfText;
    QList<Key> keys;
    const char* typed;
    QList<int> expected;
    int cursorAfter;
    // The caret is a character position inside the cell cursorAfter: behind the text of a full HEX
    // cell it would be 2.
    int caretAfter;
    // Both ends belong to the selection, so one marked cell has lo equal to hi.
    int lo; // selection after, -1 for none
    int hi;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. A failing case is then reported by its description instead of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

QList<int> L_(int n) { return letters(n); }

const int A = 'A', B = 'B', C = 'C', D = 'D', E = 'E';
const int Q = SEQ_WILDCARD;

// Right enters the next cell in front of its text, while Left, Up, Down, Home and the page keys
// arrive behind the text of the cell they reach. The end cell has no text, so its caret is 0.
// Targets outside the sequence are cut off: Down from 17 would be 25 and stops at the end cell 20,
// Page Down from 10 would be 50 and stops at 48, and Page Up from 30 goes to 0. After two
// Shift+Rights from 1 the caret is behind cell 2, so Left stays in that cell.
const KeyCase kMovement[] = {
    {"Right inside a HEX cell", 1, "", {0x41, 0x42}, 0, false, {R}, "", {0x41, 0x42}, 0, 1, -1, -1},
    {"Right at the end of a cell", 1, "", {0x41, 0x42}, 0, true, {R}, "", {0x41, 0x42}, 1, 0, -1, -1},
    {"Ctrl+Right inside a cell steps one character", 1, "", {0x41, 0x42}, 0, false, {{vk::Right, kCtrl}}, "",
     {0x41, 0x42}, 0, 1, -1, -1},
    {"Ctrl+Right across cells steps five", 0, "", L_(10), 1, true, {{vk::Right, kCtrl}}, "", L_(10), 6, 0, -1, -1},
    {"Right on the end cell stays", 0, "", L_(3), 3, false, {R}, "", L_(3), 3, 0, -1, -1},
    {"Left at a cell's start", 0, "", L_(3), 2, false, {L}, "", L_(3), 1, 1, -1, -1},
    {"Ctrl+Left across cells steps five", 0, "", L_(10), 8, false, {{vk::Left, kCtrl}}, "", L_(10), 3, 1, -1, -1},
    {"Left at the start of cell 0 stays", 0, "", L_(3), 0, false, {L}, "", L_(3), 0, 0, -1, -1},
    {"Left inside a Binary cell", 3, "", {5}, 0, true, {L}, "", {5}, 0, 7, -1, -1},
    {"Up on the first row", 0, "", L_(20), 3, false, {{vk::Up, kNone}}, "", L_(20), 0, 1, -1, -1},
    {"Up one row", 0, "", L_(20), 10, false, {{vk::Up, kNone}}, "", L_(20), 2, 1, -1, -1},
    {"Down on the last row", 0, "", L_(20), 17, false, {{vk::Down, kNone}}, "", L_(20), 20, 0, -1, -1},
    {"Down one row", 0, "", L_(20), 3, false, {{vk::Down, kNone}}, "", L_(20), 11, 1, -1, -1},
    {"Home", 0, "", L_(20), 13, false, {{vk::Home, kNone}}, "", L_(20), 0, 1, -1, -1},
    {"Ctrl+Home", 0, "", L_(20), 13, false, {{vk::Home, kCtrl}}, "", L_(20), 0, 1, -1, -1},
    {"End", 0, "", L_(20), 3, false, {{vk::End, kNone}}, "", L_(20), 20, 0, -1, -1},
    {"Ctrl+End", 0, "", L_(20), 3, false, {{vk::End, kCtrl}}, "", L_(20), 20, 0, -1, -1},
    {"Page Down", 0, "", L_(48), 0, false, {{vk::Next, kNone}}, "", L_(48), 40, 1, -1, -1},
    {"Page Down near the end", 0, "", L_(48), 10, false, {{vk::Next, kCtrl}}, "", L_(48), 48, 0, -1, -1},
    {"Page Up", 0, "", L_(48), 45, false, {{vk::Prior, kNone}}, "", L_(48), 5, 1, -1, -1},
    {"Page Up near the start", 0, "", L_(48), 30, false, {{vk::Prior, kNone}}, "", L_(48), 0, 1, -1, -1},
    {"Alt+Left does nothing", 0, "", L_(5), 2, false, {{vk::Left, kAlt}}, "", L_(5), 2, 0, -1, -1},
    {"Alt+Home does nothing", 0, "", L_(5), 2, false, {{vk::Home, kAlt}}, "", L_(5), 2, 0, -1, -1},
    {"Left ends a selection", 0, "", L_(5), 1, false, {SR, SR, L}, "", L_(5), 2, 0, -1, -1},
    {"End ends a selection", 0, "", L_(5), 1, false, {SR, SR, {vk::End, kNone}}, "", L_(5), 5, 0, -1, -1},
};

// The end cell is never marked: Shift+End from 2 in six codes puts the cursor on 6 but marks 2 to
// 5. A row or five-cell step counts the cell it starts from, so Shift+Down from 1 marks the eight
// cells 1 to 8, whereas Shift+Page Down from 2 reaches 42 and marks 41 cells. The anchor stays put
// when the direction turns: Shift+End and then Shift+Home from 2 leave 0 to 2. Ctrl+A marks
// everything without moving the cursor.
const KeyCase kSelection[] = {
    {"Shift+End", 0, "", L_(6), 2, false, {{vk::End, kShift}}, "", L_(6), 6, 0, 2, 5},
    {"Shift+End then Shift+Home keeps the anchor", 0, "", L_(6), 2, false, {{vk::End, kShift}, {vk::Home, kShift}},
     "", L_(6), 0, 0, 0, 2},
    {"Shift+Left on the end cell", 0, "", L_(3), 3, false, {SL}, "", L_(3), 2, 0, 2, 2},
    {"Shift+Right three times", 0, "", L_(8), 4, false, {SR, SR, SR}, "", L_(8), 6, 1, 4, 6},
    {"Shift+Right three times, Shift+Left once", 0, "", L_(8), 4, false, {SR, SR, SR, SL}, "", L_(8), 5, 0, 4, 5},
    {"Shift+Right on the end cell takes the last character", 0, "", L_(3), 3, false, {SR}, "", L_(3), 3, 0, 2, 2},
    {"Shift+Down takes a row's worth", 0, "", L_(20), 1, false, {{vk::Down, kShift}}, "", L_(20), 8, 1, 1, 8},
    {"Shift+Up takes a row's worth back", 0, "", L_(20), 12, false, {{vk::Up, kShift}}, "", L_(20), 5, 0, 5, 12},
    {"Ctrl+Shift+Right extends by five", 0, "", L_(10), 0, false, {{vk::Right, kShiftCtrl}}, "", L_(10), 4, 1, 0, 4},
    {"Shift+Page Down", 0, "", L_(48), 2, false, {{vk::Next, kShift}}, "", L_(48), 42, 1, 2, 42},
    {"Ctrl+Shift+Home", 0, "", L_(10), 6, false, {{vk::Home, kShiftCtrl}}, "", L_(10), 0, 0, 0, 6},
    {"Ctrl+A", 0, "", L_(5), 2, false, {{'A', kCtrl}}, "", L_(5), 2, 0, 0, 4},
    {"Ctrl+A on an empty sequence", 0, "", {}, 0, false, {{'A', kCtrl}}, "", {}, 0, 0, -1, -1},
};

// An emptied cell stays under the cursor until it is left or read, which is why Backspace from the
// end cell of {A, B} needs three presses: the first steps behind B, the second empties its cell,
// the third moves back behind A. Number cells lose one digit and the rest is read anew, so 0x41
// becomes 0x04 with Backspace at its end and 0x01 with Delete at its start. A special character
// goes as a whole. With a selection, Backspace also steps back one place, while Delete stays.
const KeyCase kDeleting[] = {
    {"Delete before a character empties its cell", 0, "", {A, B, C}, 1, false, {DEL}, "", {A, C}, 1, 0, -1, -1},
    {"Backspace at the start of cell 0", 0, "", {A, B}, 0, false, {BS}, "", {A, B}, 0, 0, -1, -1},
    {"Delete at the end of the last character", 0, "", {A, B}, 1, true, {DEL}, "", {A, B}, 1, 1, -1, -1},
    {"Backspace on the end cell steps back", 0, "", {A, B}, 2, false, {BS}, "", {A, B}, 1, 1, -1, -1},
    {"Backspace twice empties the last character", 0, "", {A, B}, 2, false, {BS, BS}, "", {A}, 1, 0, -1, -1},
    {"A third Backspace closes the gap", 0, "", {A, B}, 2, false, {BS, BS, BS}, "", {A}, 0, 1, -1, -1},
    {"Backspace behind a special character", 0, "?", {A, Q, B}, 1, true, {BS}, "", {A, B}, 1, 0, -1, -1},
    {"Delete before a special character", 0, "?", {A, Q, B}, 1, false, {DEL}, "", {A, B}, 1, 0, -1, -1},
    {"Backspace before a special character steps back", 0, "?", {A, Q, B}, 1, false, {BS}, "", {A, Q, B}, 0, 1, -1,
     -1},
    {"Delete at a cell's end deletes at the next start", 0, "", {A, B, C}, 0, true, {DEL}, "", {A, C}, 1, 0, -1, -1},
    {"Delete behind a special character", 0, "?", {Q, B, C}, 0, true, {DEL}, "", {Q, C}, 1, 0, -1, -1},
    {"HEX Backspace takes one digit", 1, "", {0x41}, 0, true, {BS}, "", {0x04}, 0, 1, -1, -1},
    {"HEX Delete takes one digit", 1, "", {0x41}, 0, false, {DEL}, "", {0x01}, 0, 0, -1, -1},
    {"Decimal Backspace in the middle", 2, "", {123}, 0, false, {R, R, BS}, "", {13}, 0, 1, -1, -1},
    {"Delete removes a selection", 0, "", {A, B, C, D}, 1, false, {SR, SR, DEL}, "", {A, D}, 1, 0, -1, -1},
    {"Backspace removes a selection and steps back", 0, "", {A, B, C, D}, 1, false, {SR, SR, BS}, "", {A, D}, 0, 1,
     -1, -1},
    {"Ctrl+X without a selection is Backspace", 1, "", {0x41}, 0, true, {{'X', kCtrl}}, "", {0x04}, 0, 1, -1, -1},
    {"Shift+Delete without a selection is Backspace", 1, "", {0x41}, 0, true, {{vk::Delete, kShift}}, "", {0x04}, 0,
     1, -1, -1},
    {"Alt+Backspace is Backspace", 1, "", {0x41}, 0, true, {{vk::Back, kAlt}}, "", {0x04}, 0, 1, -1, -1},
    {"Ctrl+C without a selection", 0, "", {A, B}, 1, true, {{'C', kCtrl}}, "", {A, B}, 1, 1, -1, -1},
};

// A full cell takes no further character, so typing opens a new one: behind it when the caret is
// at its end, otherwise in front. That is why a 4 typed after the 1 of 123 gives {4, 123}, with
// the caret behind the new digit. A selection is replaced by one cell: marking C to F in eight
// letters and typing x leaves A, B, x, G, H. A refused first character leaves the sequence empty.
const KeyCase kTyping[] = {
    {"HEX digits fill a cell", 1, "", {}, 0, true, {}, "41", {0x41}, 1, 0, -1, -1},
    {"lower-case HEX digits", 1, "", {}, 0, true, {}, "ff", {0xFF}, 1, 0, -1, -1},
    {"no HEX digit", 1, "", {}, 0, true, {}, "G", {}, 0, 0, -1, -1},
    {"Decimal 2 5 6", 2, "", {}, 0, true, {}, "256", {255}, 1, 0, -1, -1},
    {"no Decimal digit", 2, "", {}, 0, true, {}, "a", {}, 0, 0, -1, -1},
    {"Binary", 3, "", {}, 0, true, {}, "01000001", {65}, 1, 0, -1, -1},
    {"no Binary digit", 3, "", {}, 0, true, {}, "2", {}, 0, 0, -1, -1},
    {"behind a full cell when the caret is at its end", 0, "", {A, B}, 0, true, {}, "C", {A, C, B}, 2, 0, -1, -1},
    {"in front of a full cell when the caret is at its start", 0, "", {A, B}, 0, false, {}, "C", {C, A, B}, 1, 0, -1,
     -1},
    {"appending at the end cell", 0, "", {A}, 1, false, {}, "BC", {A, B, C}, 3, 0, -1, -1},
    {"into a selection", 0, "", L_(8), 2, false, {SR, SR, SR, SR}, "x", {A, B, 'x', 'G', 'H'}, 3, 0, -1, -1},
    {"HEX into a selection", 1, "", {1, 2, 3, 4}, 1, false, {SR, SR}, "7f", {1, 0x7F, 4}, 2, 0, -1, -1},
    {"Decimal digit in the middle of a full cell", 2, "", {123}, 0, false, {R}, "4", {4, 123}, 0, 1, -1, -1},
    {"blank and punctuation in ASCII", 0, "", {}, 0, true, {}, " ?~", {' ', '?', '~'}, 3, 0, -1, -1},
};

// The side of the caret decides the place: with the cursor on C, F7 inserts behind C when the
// caret is after it and in front when it is before it. Either way the cursor ends up on the cell
// after the new one. A key whose character is not in the allowed list changes nothing. In the last
// case the single digit leaves its HEX cell unfinished, so the cursor stays in it with the caret
// at 1 until the final read makes it code 3.
const KeyCase kSpecials[] = {
    {"F7 behind the text goes behind the cell", 0, "?", L_(5), 2, true, {{kF7, kNone}}, "", {A, B, C, Q, D, E}, 4, 0,
     -1, -1},
    {"F7 at a cell's start goes in front", 0, "?", L_(5), 2, false, {{kF7, kNone}}, "", {A, B, Q, C, D, E}, 3, 0, -1,
     -1},
    {"F7 not allowed", 0, "", L_(5), 2, true, {{kF7, kNone}}, "", L_(5), 2, 1, -1, -1},
    {"F7 with only the receive letter", 0, "R", L_(2), 2, true, {{kF7, kNone}}, "", L_(2), 2, 0, -1, -1},
    {"F8", 0, "#", {A}, 1, false, {{vk::F1 + 7, kNone}}, "", {A, SEQ_OPTIONAL}, 2, 0, -1, -1},
    {"F9", 1, "&", {A}, 1, false, {{vk::F1 + 8, kNone}}, "", {A, SEQ_PAUSE}, 2, 0, -1, -1},
    {"F10", 2, "%", {A}, 1, false, {{vk::F1 + 9, kNone}}, "", {A, SEQ_BREAK}, 2, 0, -1, -1},
    {"F11", 3, "!", {A}, 1, false, {{vk::F1 + 10, kNone}}, "", {A, SEQ_MODEMLINE}, 2, 0, -1, -1},
    {"F12", 0, "^", {A}, 1, false, {{vk::F1 + 11, kNone}}, "", {A, SEQ_BITMASK}, 2, 0, -1, -1},
    {"Shift+F7 is no key", 0, "?", {A}, 1, false, {{kF7, kShift}}, "", {A}, 1, 0, -1, -1},
    {"F7 replaces a selection", 0, "?", L_(4), 1, false, {SR, SR, {kF7, kNone}}, "", {A, Q, D}, 2, 0, -1, -1},
    {"typing after a special character", 1, "?", {}, 0, false, {{kF7, kNone}}, "3", {Q, 3}, 1, 1, -1, -1},
};

// Each KeyCase runs as a test of its own, so it gets a new editor from SetUp and no case sees what
// another left behind.
class KeyTable : public EditorRig, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, Acts)
{
    const KeyCase& c = GetParam();
    // The allowed characters and the edit mode are set before loading, so the content arrives with
    // both in force.
    editor->setSpecialCharactersAllowed(QString::fromLatin1(c.allowed));
    editor->setEditMode(c.mode);
    load(c.codes);
    editor->SetCursor(c.cursor, c.endOfText);
    for (const Key& k : c.keys)
        key(k.code, k.shift);
    type(QString::fromLatin1(c.typed));
    // The cursor, caret and selection are compared before codes() is called, because that read
    // commits the cells: an emptied cell the cursor still stands on could be removed by it.
    EXPECT_EQ(editor->GetCursor(), c.cursorAfter);
    EXPECT_EQ(editor->caretPosition(), c.caretAfter);
    EXPECT_EQ(editor->cellCaret(editor->GetCursor()), c.caretAfter) << "the caret shown";
    // The cell with the focus has to follow the cursor, or later keys would go to a different cell
    // from the one reported.
    EXPECT_EQ(editor->focusCell(), editor->GetCursor());
    EXPECT_EQ(marksLo(), c.lo);
    EXPECT_EQ(marksHi(), c.hi);
    QList<int> marked;
    // With lo at -1 the first test fails at once and the list stays empty, which is what
    // markedCells() returns without a selection.
    for (int i = c.lo; i >= 0 && i <= c.hi; ++i)
        marked << i;
    EXPECT_EQ(markedCells(), marked);
    EXPECT_EQ(codes(), c.expected);
}

// GoogleTest accepts just letters, digits and underscores in a case name and requires the names in
// a suite to be unique. "Page Up" becomes PageUp, so two descriptions of one table must differ in
// more than blanks and punctuation.
std::string caseName(const ::testing::TestParamInfo<KeyCase>& info)
{
    std::string name;
    // The cast matters because isalnum is undefined for a negative char.
    for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

// The first argument becomes a prefix of the test names, so a description may appear in two tables
// without a clash.
INSTANTIATE_TEST_SUITE_P(Movement, KeyTable, ::testing::ValuesIn(kMovement), caseName);
INSTANTIATE_TEST_SUITE_P(Selection, KeyTable, ::testing::ValuesIn(kSelection), caseName);
INSTANTIATE_TEST_SUITE_P(Deleting, KeyTable, ::testing::ValuesIn(kDeleting), caseName);
INSTANTIATE_TEST_SUITE_P(Typing, KeyTable, ::testing::ValuesIn(kTyping), caseName);
INSTANTIATE_TEST_SUITE_P(Specials, KeyTable, ::testing::ValuesIn(kSpecials), caseName);

} // namespace

using Keyboard = EditorRig;

TEST_F(Keyboard, PagesFollowTheRowsPerPage)
{
    // A page is now 4 rows of 8, or 32 cells, instead of 40. From 3 in 20 codes the target 35 is
    // cut to the end cell 20, from 30 Page Up stops at 0, and from 1 in 40 codes Page Down reaches
    // 33, which 40 cells a page would not give.
    makeEditor(189, 90); // 4 rows of 8
    ASSERT_EQ(editor->rowsPerPage(), 4);
    ASSERT_EQ(editor->cellsPerRow(), 8);
    load(letters(20));
    editor->SetCursor(3);
    key(vk::Next);
    EXPECT_EQ(editor->GetCursor(), 20);
    load(letters(40));
    editor->SetCursor(30);
    key(vk::Prior);
    EXPECT_EQ(editor->GetCursor(), 0);
    editor->SetCursor(1);
    key(vk::Next);
    EXPECT_EQ(editor->GetCursor(), 33);
}

TEST_F(Keyboard, HexDigitsMakeOneCodeWithTwoModifies)
{
    editor->setEditMode(1);
    editor->SetCursor(0);
    resetCounts();
    type(QStringLiteral("4"));
    EXPECT_EQ(modifies, 1) << "the cell being typed";
    // While a cell is being typed it shows the bare digit, without the leading zero it would get
    // once committed as a code.
    EXPECT_EQ(editor->cellText(0), QStringLiteral("4"));
    EXPECT_EQ(editor->GetCursor(), 0);
    type(QStringLiteral("1"));
    EXPECT_EQ(modifies, 2) << "its code";
    EXPECT_EQ(editor->GetCursor(), 1);
    // The cursor is on cell 1 but the count is 1, as the end cell is not included.
    EXPECT_EQ(editor->cellCount(), 1);
    EXPECT_EQ(codes(), QList<int>({0x41}));
}

TEST_F(Keyboard, EveryKeyReportsTheCursorAndEveryDeleteAModify)
{
    load({65, 66});
    editor->SetCursor(0, false);
    struct Case {
        Key key;
        int modifies;
    };
    // Backspace and Delete each report a Modify even from the end cell, where Backspace merely
    // steps back and removes no code. F1 and Alt+Left do nothing, yet the cursor is still
    // reported.
    const Case cases[] = {{BS, 1}, {{vk::Delete, kNone}, 1}, {{vk::F1, kNone}, 0}, {{vk::Left, kAlt}, 0}};
    for (const Case& c : cases) {
        // Set anew for each case because Backspace moves the cursor off the end cell.
        editor->SetCursor(2, false);
        resetCounts();
        key(c.key.code, c.key.shift);
        EXPECT_EQ(modifies, c.modifies) << c.key.code;
        // Checks that there is a report without fixing how many, since a click with a modifier may
        // send more than one key event.
        EXPECT_FALSE(cursorMoves.isEmpty()) << c.key.code;
    }
}

TEST_F(Keyboard, SelectAllRunsOnceForItsTwoRows)
{
    load(letters(5));
    editor->SetCursor(2);
    // Drops the report made by placing the cursor, so the list below holds just what the key
    // caused.
    resetCounts();
    // The key alone, without the separate press of Ctrl before it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(editor->picture(), &press);
    // Select all places the cursor once (one report) before the key's own report.
    EXPECT_EQ(cursorMoves, QList<int>({2, 2}));
    EXPECT_EQ(markedCells(), QList<int>({0, 1, 2, 3, 4}));
}

TEST_F(Keyboard, UserShortcutsInsertTheirCodeBeforeAnyBuiltInKey)
{
    load({65});
    editor->SetCursor(1);
    // This relies on the shared table being empty, which TearDown sees to after every test.
    key(vk::Return, kCtrl);
    EXPECT_EQ(codes(), QList<int>({65})) << "no shortcut before the table is loaded";

    // Entries are groups of four: code, shift mask, key code and the text to show, which may be
    // left empty. The first reads as code 10 for Shift+Ctrl (3) with Enter (13), shown as n; the
    // second gives the same key with Ctrl (2) code 13, shown as r. The last gives code 200 to
    // Ctrl+Alt (2 + 4 = 6) with H (72) and has no text.
    editor->SetUserShortcuts(QStringLiteral("10,3,13,n,13,2,13,r,3,2,67,c,200,6,72,,"));
    editor->SetCursor(1);
    key(vk::Return, kCtrl);
    key(vk::Return, kShiftCtrl);
    key('C', kCtrl);
    key('H', kCtrl | kAlt);
    // The texts are checked before codes() is called, while the cells still show what the shortcut
    // gave them.
    EXPECT_EQ(editor->cellText(1), QStringLiteral("r"));
    EXPECT_EQ(editor->cellText(2), QStringLiteral("n"));
    EXPECT_EQ(editor->cellText(3), QStringLiteral("c"));
    EXPECT_EQ(desktop.plainText, QString()) << "Ctrl+C inserts its code instead of copying";
    EXPECT_EQ(codes(), QList<int>({65, 13, 10, 3, 200}));
    EXPECT_EQ(editor->GetCursor(), 5);
    // A plain Enter is no shortcut (a shift state of 0 never matches).
    key(vk::Return);
    // Still 65 and the four inserted codes, so Enter added nothing.
    EXPECT_EQ(editor->size(), 5);
}

TEST_F(Keyboard, LeavingACellBeingTypedWithoutACodeRemovesIt)
{
    editor->setEditMode(1);
    load({1, 2, 3, 4});
    // As the letter is no HEX digit, the marked codes 2 and 3 give way to one cell without a code,
    // between 1 and 4.
    editor->SetCursor(1, false);
    key(vk::Right, kShift);
    key(vk::Right, kShift);
    type(QStringLiteral("G"));
    ASSERT_EQ(editor->cellCount(), 3);
    resetCounts();
    // Right heads for cell 2, which holds code 4. Leaving the empty cell removes it, code 4 moves
    // down to cell 1, and the cursor has to move down with it or it would end up on the end cell.
    key(vk::Right);
    EXPECT_EQ(editor->cellCount(), 2);
    EXPECT_EQ(modifies, 1);
    EXPECT_EQ(editor->GetCursor(), 1) << "the cursor stays on the code it was moving to";
    EXPECT_EQ(editor->caretPosition(), 0);
    EXPECT_EQ(editor->cellText(1), QStringLiteral("04"));
    EXPECT_EQ(codes(), QList<int>({1, 4}));
}

TEST_F(Keyboard, LeavingAnEmptiedCellRemovesItsCode)
{
    load({65, 66, 67});
    editor->SetCursor(1, true);
    key(vk::Back);
    // Backspace took the character but not the cell; that goes when the cursor leaves it.
    EXPECT_EQ(editor->cellCount(), 3);
    key(vk::End);
    EXPECT_EQ(editor->cellCount(), 2);
    // End aims at cell 3, and removing the emptied cell in front of it turns that into 2.
    EXPECT_EQ(editor->GetCursor(), 2) << "the end cell, one place back";
    EXPECT_EQ(codes(), QList<int>({65, 67}));
}

TEST_F(Keyboard, TypingStopsAtTheLengthLimit)
{
    struct Case {
        int notify;
        int beeps;
        int boxes;
    };
    // The last value is none of the named settings and has to act like MAX_SILENT.
    const Case cases[] = {{MAX_BEEP, 1, 0}, {MAX_MSGBOX, 0, 1}, {MAX_SILENT, 0, 0}, {7, 0, 0}};
    for (const Case& c : cases) {
        // A new editor for each case, so neither the full sequence nor the limit of the previous
        // one is carried over.
        makeEditor();
        editor->setEditMode(1);
        editor->setMaxSequenceLen(2);
        editor->setMaxSequenceNotify(c.notify);
        load({1});
        editor->SetCursor(1);
        // Fills the second and last place, so the sequence is at its limit before anything is
        // counted.
        type(QStringLiteral("02"));
        resetCounts();
        type(QStringLiteral("03"));
        EXPECT_EQ(codes(), QList<int>({1, 2})) << c.notify;
        // Neither digit can open a cell, so each is refused on its own, and two digits give two
        // beeps or two boxes.
        EXPECT_EQ(desktop.beeps, c.beeps * 2) << "one per typed digit, notify " << c.notify;
        EXPECT_EQ(messages.shown.size(), c.boxes * 2) << c.notify;
        // With the sequence full there is no end cell to type into.
        EXPECT_FALSE(editor->cellVisible(2));
    }
}
