// Selecting with the mouse, copy, cut and paste through the system clipboard and the
// editor's own sequence clipboard, and the length limit on pasting.
#include "editorrig.h"

#include "core/keycodes.h"
#include "core/representation.h"
#include "core/sequenceclipboard.h"

#include <QTest>
#include <QScrollBar>

namespace {
const int A = 'A', B = 'B', C = 'C', D = 'D';
} // namespace

using Selection = EditorRig;

// A press alone sets markStart and leaves markEnd at -1, so there is no selection until a move
// supplies the other end. The anchor then stays at 1 while the cursor follows the mouse to 3.
TEST_F(Selection, PressAndDragSelectCells)
{
    load(letters(8));
    press(1);
    EXPECT_EQ(editor->markStart(), 1);
    EXPECT_EQ(editor->markEnd(), -1) << "an anchor only";
    EXPECT_EQ(editor->GetCursor(), 1);
    moveToCell(2);
    moveToCell(3);
    EXPECT_EQ(markedCells(), QList<int>({1, 2, 3}));
    EXPECT_EQ(editor->GetCursor(), 3);
    EXPECT_EQ(editor->caretPosition(), 1) << "caret at the end when marking forwards";
    release(centre(3));
    key('C', kCtrl);
    EXPECT_EQ(desktop.plainText, QStringLiteral("BCD"));
}

TEST_F(Selection, DraggingPastTheLastCharacterDoesNotExtend)
{
    load(letters(5));
    press(3);
    moveToCell(4);
    EXPECT_EQ(markedCells(), QList<int>({3, 4}));
    moveToCell(5); // the end cell
    moveTo(QPoint(centre(2).x(), centre(2).y() + 21)); // blank area below the last row
    EXPECT_EQ(markedCells(), QList<int>({3, 4}));
    // The anchor is still 3, so crossing it turns the selection round: cell 4 drops out, 1 and 2
    // come in, and the caret changes to the front of the cursor's cell.
    moveToCell(1);
    EXPECT_EQ(markedCells(), QList<int>({1, 2, 3}));
    EXPECT_EQ(editor->GetCursor(), 1);
    EXPECT_EQ(editor->caretPosition(), 0) << "caret at the start when marking backwards";
}

// The end cell has no code to mark, so a press there anchors one cell back: five letters fill
// cells 0 to 4, and pressing 5 gives 4. An empty sequence has no such cell, so markStart stays -1.
TEST_F(Selection, PressingTheEndCellAnchorsAtTheLastCharacter)
{
    load(letters(5));
    press(5);
    EXPECT_EQ(editor->markStart(), 4);
    EXPECT_EQ(editor->markEnd(), -1);
    editor->clear();
    press(0);
    EXPECT_EQ(editor->markStart(), -1);
    moveTo(QPoint(1, 1));
    EXPECT_EQ(editor->markEnd(), -1) << "no selection can start on an empty sequence";
}

TEST_F(Selection, DoubleClickMarksOneCharacter)
{
    load(letters(5));
    doubleClick(2);
    EXPECT_EQ(markedCells(), QList<int>({2}));
    EXPECT_EQ(editor->GetCursor(), 2);
    EXPECT_EQ(editor->caretPosition(), 1);
    doubleClick(5);
    EXPECT_EQ(markedCells(), QList<int>());
    EXPECT_EQ(editor->markEnd(), -1);
    EXPECT_EQ(editor->GetCursor(), 5);
}

TEST_F(Selection, DraggingOutsideThePictureScrollsOneRowPerMove)
{
    load(letters(60)); // 8 per row, 5 rows: rows 0..7, scroll maximum 3
    ASSERT_EQ(editor->verticalScrollBar()->maximum(), 3);
    press(0);
    const QPoint below(centre(0).x(), editor->picture()->height() + 5);
    QList<int> values;
    for (int i = 0; i < 3; ++i) {
        moveTo(below);
        values << editor->verticalScrollBar()->value();
    }
    // The first move also brings the new cursor row into view.
    EXPECT_EQ(values, QList<int>({2, 3, 3}));
    EXPECT_EQ(marksLo(), 0);
    EXPECT_GE(marksHi(), 56);
    values.clear();
    const QPoint above(centre(0).x(), -1);
    // The bar falls from 3 by one row a move, and the fourth move has nothing left to scroll. By
    // then the cursor is back on the anchor in cell 0, so the mark shrinks to that single cell.
    for (int i = 0; i < 4; ++i) {
        moveTo(above);
        values << editor->verticalScrollBar()->value();
    }
    EXPECT_EQ(values, QList<int>({2, 1, 0, 0}));
    EXPECT_EQ(marksLo(), 0);
    EXPECT_EQ(marksHi(), 0);
}

// With 8 cells to a row, cell 10 lies in row 1, which spans 8 to 15. The anchor at 10 holds, so
// the mark runs from 8 to 10 first and then from 10 to 15.
TEST_F(Selection, PointsOutsideTheGridMapToTheNearestCell)
{
    load(letters(20));
    press(10);
    moveTo(QPoint(-30, centre(10).y())); // left of column 0, row 1
    EXPECT_EQ(marksLo(), 8);
    moveTo(QPoint(editor->picture()->width() + 30, centre(10).y())); // right of the last column
    EXPECT_EQ(marksHi(), 15);
    EXPECT_EQ(marksLo(), 10);
}

TEST_F(Selection, APressBesideThePictureEndsTheSelection)
{
    load(letters(5));
    editor->SetCursor(0, false);
    key(vk::End, kShift);
    ASSERT_EQ(markedCells().size(), 5);
    const QPoint strip(editor->picture()->width() + 1, 5);
    QTest::mouseClick(editor.get(), Qt::LeftButton, Qt::NoModifier, strip);
    EXPECT_EQ(markedCells(), QList<int>());
    EXPECT_EQ(editor->markStart(), -1);
}

// In mode 1 a cell shows two digits. The x of the press within the cell picks the caret position:
// just inside the left edge gives 0, just inside the right edge gives 2, behind the second digit.
TEST_F(Selection, AClickPlacesTheCaretInTheCell)
{
    editor->setEditMode(1);
    load({0x41, 0x42});
    const QRect r = editor->cellRect(1);
    pressAt(QPoint(r.left() + 1, r.center().y()));
    EXPECT_EQ(editor->GetCursor(), 1);
    EXPECT_EQ(editor->caretPosition(), 0);
    release(QPoint(r.left() + 1, r.center().y()));
    pressAt(QPoint(r.right() - 1, r.center().y()));
    EXPECT_EQ(editor->caretPosition(), 2);
}

TEST_F(Selection, PressingACellBehindAnEmptyCellLandsOnThePressedCode)
{
    editor->setEditMode(1);
    load({1, 2, 3, 4});
    editor->SetCursor(1, false);
    key(vk::Right, kShift);
    key(vk::Right, kShift);
    // The mark covers the codes 2 and 3, and typing replaces both. G is no hex digit, so the new
    // cell stays empty and the cells are 01, empty, 04.
    type(QStringLiteral("G")); // leaves an empty cell being typed at 1
    ASSERT_EQ(editor->cellCount(), 3);
    // Leaving the empty cell removes it, which shifts 04 from index 2 to 1. The cursor has to
    // follow the code that was pressed; keeping index 2 would put it on the end cell.
    press(2); // shows 04
    EXPECT_EQ(editor->cellCount(), 2);
    EXPECT_EQ(editor->GetCursor(), 1);
    EXPECT_EQ(editor->focusCell(), 1);
    EXPECT_EQ(editor->cellText(1), QStringLiteral("04"));
    EXPECT_EQ(codes(), QList<int>({1, 4}));
}

// --- clipboard -------------------------------------------------------------------------

TEST_F(Selection, CopyWritesTheTextOfTheEditMode)
{
    struct Case {
        int mode;
        QList<int> codes;
        const char* text;
        int copyKey;
    };
    // Codes are padded to the width of the mode, two hex digits, three decimal or eight binary,
    // with a space between them, while characters stand side by side. So 1 and 255 become "001
    // 255" in mode 2. Ctrl+Insert must copy just as Ctrl+C does.
    const Case cases[] = {
        {1, {0x41, 0x42, 0x43}, "41 42 43", 'C'},
        {0, {A, B, C}, "ABC", 'C'},
        {2, {1, 255}, "001 255", vk::Insert},
        {3, {5}, "00000101", vk::Insert},
    };
    for (const Case& c : cases) {
        editor->setEditMode(c.mode);
        load(c.codes);
        editor->SetCursor(0, false);
        key(vk::End, kShift);
        key(c.copyKey, kCtrl);
        EXPECT_EQ(desktop.plainText, QString::fromLatin1(c.text)) << c.text;
        SequenceArray clip;
        QString text;
        editor->GetSequenceClipboard(clip, text);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        QList<int> got;
        for (qsizetype i = 0; i + 1 < clip.size(); ++i)
            got << clip[i];
        EXPECT_EQ(got, c.codes);
        EXPECT_EQ(clip.last(), -1);
        EXPECT_EQ(codes(), c.codes) << "copy leaves the content";
    }
}

TEST_F(Selection, PastingTheOwnCopyKeepsSpecialCharacters)
{
    editor->setSpecialCharactersAllowed(QStringLiteral("?"));
    editor->setEditMode(1);
    load({0x41, SEQ_WILDCARD, 0x43});
    editor->SetCursor(0, false);
    // The copy puts the codes in the editor's own clipboard next to the desktop text. While the
    // two texts agree, a paste takes the stored codes, which is how the wildcard comes through.
    key('A', kCtrl);
    key('C', kCtrl);
    key(vk::End); // ends the selection, which a paste would replace
    resetCounts();
    key('V', kCtrl);
    EXPECT_EQ(codes(), QList<int>({0x41, SEQ_WILDCARD, 0x43, 0x41, SEQ_WILDCARD, 0x43}));
    EXPECT_EQ(editor->GetCursor(), 6);
    EXPECT_GE(modifies, 1);
    EXPECT_EQ(cursorMoves.last(), 6);

    // Text put there by another program is parsed instead.
    desktop.setClipboardText(QStringLiteral("41 42"), CF_PLAINTEXT);
    key(vk::Insert, kShift);
    EXPECT_EQ(codes(), QList<int>({0x41, SEQ_WILDCARD, 0x43, 0x41, SEQ_WILDCARD, 0x43, 0x41, 0x42}));
}

TEST_F(Selection, PasteGoesBehindAFullCellWhenTheCaretIsAtItsEnd)
{
    struct Case {
        bool endOfText;
        QList<int> codes;
        int cursor;
    };
    // The caret decides the side of cell 0. Behind A, the two letters go in at 1 and the cursor
    // ends at 1 + 2 = 3; in front of A, they go in at 0 and it ends at 2.
    const Case cases[] = {{true, {A, 'x', 'y', B}, 3}, {false, {'x', 'y', A, B}, 2}};
    for (const Case& c : cases) {
        load({A, B});
        desktop.setClipboardText(QStringLiteral("xy"), CF_PLAINTEXT);
        editor->SetCursor(0, c.endOfText);
        key('V', kCtrl);
        EXPECT_EQ(editor->GetCursor(), c.cursor);
        EXPECT_EQ(codes(), c.codes);
    }
}

TEST_F(Selection, PasteReplacesTheSelection)
{
    load({A, B, C, D});
    desktop.setClipboardText(QStringLiteral("xy"), CF_PLAINTEXT);
    editor->SetCursor(1, false);
    key(vk::Right, kShift);
    key(vk::Right, kShift);
    key('V', kCtrl);
    EXPECT_EQ(codes(), QList<int>({A, 'x', 'y', D}));
    EXPECT_EQ(editor->GetCursor(), 3);
    EXPECT_EQ(markedCells(), QList<int>());
}

TEST_F(Selection, CutCopiesThenDeletesAsBackspace)
{
    load({A, B, C, D});
    editor->SetCursor(1, false);
    key(vk::Right, kShift);
    key(vk::Right, kShift);
    key('X', kCtrl);
    EXPECT_EQ(desktop.plainText, QStringLiteral("BC"));
    // As after Backspace, the cursor goes to the cell before the gap with the caret behind its
    // text. The next key press depends on that place: it deletes A, not D.
    EXPECT_EQ(editor->GetCursor(), 0);
    EXPECT_EQ(codes(), QList<int>({A, D}));
    key(vk::Delete, kShift); // no selection: Backspace
    EXPECT_EQ(desktop.plainText, QStringLiteral("BC"));
    EXPECT_EQ(codes(), QList<int>({D})) << "the caret stood behind A";
}

TEST_F(Selection, CopyTakesTheCodeBeingTyped)
{
    editor->setEditMode(1);
    load({0x41, 0x42});
    editor->SetCursor(2);
    type(QStringLiteral("4")); // a cell being typed, one digit so far
    key('A', kCtrl);
    key('C', kCtrl);
    EXPECT_EQ(desktop.plainText, QStringLiteral("41 42 04"));
}

TEST_F(Selection, ClipboardTextThatDoesNotFitIsRefused)
{
    struct Case {
        int mode;
        const char* text;
        const char* message; // "" for none
    };
    // There are two kinds of refusal. Text shorter than one code of the mode, such as "12" where
    // three decimal digits are needed, is ignored silently; text long enough but with wrong digits
    // brings the message naming the mode.
    const Case cases[] = {
        {1, "1", ""},
        {1, "zz", "Clipboard text format does not match current edit mode (HEX). Check data format of clipboard "
                  "contents and try again."},
        {2, "12", ""},
        {2, "abc", "Clipboard text format does not match current edit mode (Decimal). Check data format of clipboard "
                   "contents and try again."},
        {3, "0101", ""},
        {3, "22222222", "Clipboard text format does not match current edit mode (Binary). Check data format of "
                        "clipboard contents and try again."},
    };
    for (const Case& c : cases) {
        editor->setEditMode(c.mode);
        load({7});
        editor->SetCursor(1);
        desktop.setClipboardText(QString::fromLatin1(c.text), CF_PLAINTEXT);
        resetCounts();
        key('V', kCtrl);
        EXPECT_EQ(codes(), QList<int>({7})) << c.text;
        EXPECT_EQ(messages.shown, *c.message ? QStringList({QString::fromLatin1(c.message)}) : QStringList()) << c.text;
        EXPECT_EQ(modifies, 0) << c.text;
    }
    // An empty clipboard: nothing at all.
    desktop.clearClipboard();
    key('V', kCtrl);
    EXPECT_EQ(codes(), QList<int>({7}));
}

TEST_F(Selection, PastingAtTheLimitInsertsWhatFitsAndNotifiesOnce)
{
    struct Case {
        int notify;
        int beeps;
        int boxes;
    };
    // A sequence holds at most 1024 codes here, so of ten letters only 1024 - 1020 = 4 go in. The
    // six left over must cause one notice together, not one each.
    const Case cases[] = {{MAX_BEEP, 1, 0}, {MAX_MSGBOX, 0, 1}, {MAX_SILENT, 0, 0}};
    for (const Case& c : cases) {
        editor->setMaxSequenceNotify(c.notify);
        load(letters(1020));
        editor->SetCursor(1020);
        desktop.setClipboardText(QStringLiteral("abcdefghij"), CF_PLAINTEXT);
        resetCounts();
        key('V', kCtrl);
        QList<int> expected = letters(1020);
        expected << 'a' << 'b' << 'c' << 'd';
        EXPECT_EQ(codes(), expected) << c.notify;
        EXPECT_EQ(desktop.beeps, c.beeps) << c.notify;
        EXPECT_EQ(messages.shown.size(), c.boxes) << c.notify;
        // The full sequence has no end cell to stand on, so the cursor stays on the last code,
        // index 1023, and does not reach 1024.
        EXPECT_EQ(editor->GetCursor(), 1023) << "the end cell is hidden";
    }
}

TEST_F(Selection, PastedSpecialsTheHostDoesNotAllowAreDropped)
{
    editor->setSpecialCharactersAllowed(QStringLiteral("?#"));
    // Giving both clipboards the text "kept" makes the editor take these codes and not parse the
    // text. The 7 belongs to the pause before it; left behind, it would become a code of its own.
    editor->SetSequenceClipboard(SequenceArray({SEQ_PAUSE, 7, 65, SEQ_OPTIONAL, -1}), QStringLiteral("kept"));
    desktop.setClipboardText(QStringLiteral("kept"), CF_PLAINTEXT);
    editor->SetCursor(0);
    key('V', kCtrl);
    EXPECT_EQ(codes(), QList<int>({65, SEQ_OPTIONAL})) << "the pause goes with its parameter";
}

TEST_F(Selection, TheProgramsSequenceClipboardTravelsThroughTheEditor)
{
    SequenceClipboard program;
    program.clipboardSequence = ClSequence::fromCodes({0x41, SEQ_WILDCARD});
    program.setSequenceClipboard(REPR_HEX);
    desktop.setClipboardText(program.clipboardCopyText, CF_PLAINTEXT);

    editor->setSpecialCharactersAllowed(QStringLiteral("?#R"));
    editor->setEditMode(REPR_HEX);
    program.putSequenceClipboardToEditor(*editor);
    editor->SetCursor(0);
    key('V', kCtrl);
    EXPECT_EQ(codes(), QList<int>({0x41, SEQ_WILDCARD}));

    load({0x10, SEQ_WILDCARD, 0x20});
    editor->SetCursor(0, false);
    key(vk::Right, kShift);
    key(vk::Right, kShift);
    key('C', kCtrl);
    // Now the way back: the program takes over codes and text from the editor. As the desktop
    // still holds that same text, the program can regard the copy as its own.
    program.getSequenceClipboardFromEditor(*editor, REPR_HEX);
    EXPECT_EQ(program.clipboardSequence, ClSequence::fromCodes({0x10, SEQ_WILDCARD}));
    EXPECT_EQ(program.clipboardCopyText, desktop.plainText);
    EXPECT_TRUE(program.holdsOwnCopy());
}
