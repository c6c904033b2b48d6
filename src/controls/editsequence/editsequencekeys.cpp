// The input side: the key table and the user's control-character shortcuts, typing
// into cells, the edit actions, cursor movement, keyboard selection, Backspace and
// Delete, and the mouse and focus events of the cells.
#include "editsequence.h"
#include "editsequencepicture.h"
#include "editsequenceshortcuts.h"

#include "core/ansi.h"
#include "core/desktopservices.h"
#include "core/keycodes.h"
#include "core/representation.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

// The actions stored in the key table and carried out by executeEditAction. ACT_MOVE and
// ACT_EXTEND take a signed number of steps, ACT_JUMP and ACT_EXTEND_TO the index of a target cell,
// ACT_INSERT a code, and ACT_DELETE 0 for backwards or 1 for forwards.
enum EditAction : int {
    ACT_INSERT = 0,
    ACT_CUT = 1,
    ACT_COPY = 2,
    ACT_PASTE = 3,
    ACT_DELETE = 4,
    ACT_SELECT_ALL = 5,
    ACT_MOVE = 6,
    ACT_EXTEND = 7,
    ACT_JUMP = 8,
    ACT_EXTEND_TO = 9,
};

// Parameters standing for a target computed from the cursor and the grid.
enum JumpCode : int {
    // The negated value means the opposite direction, so -JUMP_END is the first cell.
    // JUMP_ROW_CHARS differs from the others: it turns into a number of steps, the cells of one
    // row, and not into a cell index.
    JUMP_ROW_DOWN = 10000,
    JUMP_PAGE_DOWN = 10001,
    JUMP_END = 10002,
    JUMP_ROW_CHARS = 10003,
};

// Bits of the modifier mask, which is compared as a whole: a row for kCtrl does not match when
// Shift is held too. kAny is no mask but a wildcard that matches every combination.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kShiftCtrl = 3;
constexpr int kAny = -1;

} // namespace

void EditSequence::buildKeyMap()
{
    // Each row gives key, modifiers, action and parameter. The rows are tried from the top, and
    // the first whose action reports the key as used ends the search, so order matters for rows
    // that share a key. The function keys are offsets from F1: vk::F1 + 6 is F7.
    m_keyTable = {
        {vk::Up, 0, ACT_JUMP, -JUMP_ROW_DOWN},
        {vk::Up, kShift, ACT_EXTEND, -JUMP_ROW_CHARS},
        {vk::Down, 0, ACT_JUMP, JUMP_ROW_DOWN},
        {vk::Down, kShift, ACT_EXTEND, JUMP_ROW_CHARS},
        {vk::Left, 0, ACT_MOVE, -1},
        {vk::Left, kCtrl, ACT_MOVE, -5},
        {vk::Left, kShift, ACT_EXTEND, -1},
        {vk::Left, kShiftCtrl, ACT_EXTEND, -5},
        {vk::Right, 0, ACT_MOVE, 1},
        {vk::Right, kCtrl, ACT_MOVE, 5},
        {vk::Right, kShift, ACT_EXTEND, 1},
        {vk::Right, kShiftCtrl, ACT_EXTEND, 5},
        {vk::Back, kAny, ACT_DELETE, 0},
        {vk::Delete, 0, ACT_DELETE, 1},
        {'X', kCtrl, ACT_CUT, 0},
        {vk::Delete, kShift, ACT_CUT, 0},
        {'C', kCtrl, ACT_COPY, 0},
        {vk::Insert, kCtrl, ACT_COPY, 0},
        {'V', kCtrl, ACT_PASTE, 0},
        {vk::Insert, kShift, ACT_PASTE, 0},
        {'A', kCtrl, ACT_SELECT_ALL, 0},
        {'A', kCtrl, ACT_SELECT_ALL, 0},
        {vk::F1 + 6, 0, ACT_INSERT, SEQ_WILDCARD},
        {vk::F1 + 11, 0, ACT_INSERT, SEQ_BITMASK},
        {vk::F1 + 7, 0, ACT_INSERT, SEQ_OPTIONAL},
        {vk::F1 + 8, 0, ACT_INSERT, SEQ_PAUSE},
        {vk::F1 + 9, 0, ACT_INSERT, SEQ_BREAK},
        {vk::F1 + 10, 0, ACT_INSERT, SEQ_MODEMLINE},
        {vk::Home, 0, ACT_JUMP, -JUMP_END},
        {vk::Home, kShift, ACT_EXTEND_TO, -JUMP_END},
        {vk::Home, kCtrl, ACT_JUMP, -JUMP_END},
        {vk::Home, kShiftCtrl, ACT_EXTEND_TO, -JUMP_END},
        {vk::End, 0, ACT_JUMP, JUMP_END},
        {vk::End, kShift, ACT_EXTEND_TO, JUMP_END},
        {vk::End, kCtrl, ACT_JUMP, JUMP_END},
        {vk::End, kShiftCtrl, ACT_EXTEND_TO, JUMP_END},
        {vk::Prior, 0, ACT_JUMP, -JUMP_PAGE_DOWN},
        {vk::Prior, kShift, ACT_EXTEND_TO, -JUMP_PAGE_DOWN},
        {vk::Prior, kCtrl, ACT_JUMP, -JUMP_PAGE_DOWN},
        {vk::Prior, kShiftCtrl, ACT_EXTEND_TO, -JUMP_PAGE_DOWN},
        {vk::Next, 0, ACT_JUMP, JUMP_PAGE_DOWN},
        {vk::Next, kShift, ACT_EXTEND_TO, JUMP_PAGE_DOWN},
        {vk::Next, kCtrl, ACT_JUMP, JUMP_PAGE_DOWN},
        {vk::Next, kShiftCtrl, ACT_EXTEND_TO, JUMP_PAGE_DOWN},
    };
}

// Answers whether a key belongs to the editor without carrying it out. Its test must match the one
// in handleMappedKey, because the picture widget uses the answer to claim keys before they arrive
// as key presses.
bool EditSequence::keyIsHandled(int keyCode, int shift) const
{
    if (findShortcutCharacter(editorShortcutTable(), keyCode, shift) != -1)
        return true;
    return std::any_of(m_keyTable.begin(), m_keyTable.end(), [&](const KeyRow& row) {
        return row.keyCode == keyCode && (row.shift == kAny || row.shift == shift);
    });
}

// --- keys ----------------------------------------------------------------------------------

bool EditSequence::cellKeyDown(int index, int keyCode, int shift, bool& shortcutUsed)
{
    // The actions work from m_cursorIndex, so it is brought to the focused cell before any of them
    // runs.
    m_cursorIndex = index;
    bool consumed = false;
    const int c = findShortcutCharacter(editorShortcutTable(), keyCode, shift);
    // This is set even if the insertion is then refused, and the result stays false for a
    // shortcut. The caller therefore has to look at both values to know whether the key may still
    // type a character.
    shortcutUsed = c != -1;
    if (shortcutUsed)
        executeEditAction(index, ACT_INSERT, c); // a user shortcut beats every built-in key
    else
        consumed = handleMappedKey(index, keyCode, shift);
    notifyCursorMove(m_cursorIndex);
    return consumed;
}

bool EditSequence::handleMappedKey(int cursor, int keyCode, int shift)
{
    for (const KeyRow& row : m_keyTable) {
        // Cursor and selection actions return false, so the search goes on after them and the key
        // counts as not consumed. pictureKeyPress still accepts such a key because keyIsHandled
        // knows it.
        if (row.keyCode != keyCode || (row.shift != kAny && row.shift != shift))
            continue;
        if (executeEditAction(cursor, row.action, row.parameter))
            return true; // the key is used up; no later row may act on it
    }
    return false;
}

bool EditSequence::executeEditAction(int cursor, int action, int parameter)
{
    int t = parameter;
    const int w = m_cellsPerRow;
    const int h = m_rowsPerPage;
    const int n = m_cellCount;
    // Symbolic parameters become real targets here, limited to the range from the first cell to
    // the end cell. With 10 cells per row and 25 codes, a row down from cell 3 gives 13, and from
    // cell 20 it gives min(30, 25) = 25, the end cell. Other parameters pass unchanged.
    switch (parameter) {
    case JUMP_ROW_DOWN:
        t = std::min(cursor + w, n);
        break;
    case -JUMP_ROW_DOWN:
        t = std::max(cursor - w, 0);
        break;
    case JUMP_PAGE_DOWN:
        t = std::min(cursor + h * w, n);
        break;
    case -JUMP_PAGE_DOWN:
        t = std::max(cursor - h * w, 0);
        break;
    case JUMP_END:
        t = n;
        break;
    case -JUMP_END:
        t = 0;
        break;
    case JUMP_ROW_CHARS:
        t = w;
        break;
    case -JUMP_ROW_CHARS:
        t = -w;
        break;
    default:
        break;
    }

    switch (action) {
    case ACT_MOVE:
    case ACT_EXTEND:
    case ACT_JUMP:
    case ACT_EXTEND_TO:
        moveCursorOrSelection(cursor, action, t);
        return false;
    case ACT_COPY:
        copySelectionToClipboard();
        return true;
    case ACT_CUT:
        copySelectionToClipboard();
        deleteAtCursor(cursor, t);
        return true;
    case ACT_DELETE:
        deleteAtCursor(cursor, t);
        return true;
    case ACT_PASTE:
        if (clipboardHasText(CF_PLAINTEXT)) {
            m_cursorIndex = deleteSelection(false);
            if (m_cursorIndex < 0)
                m_cursorIndex = 0;
            // With the caret behind the last character of the cell, the text goes after this code
            // and not before it. The end cell has nothing behind it, so the index stays there.
            if (m_cursorIndex < m_cellCount &&
                m_caretPosition == m_cells[static_cast<size_t>(m_cursorIndex)].maxLength)
                ++m_cursorIndex;
            insertClipboardContents(m_cursorIndex);
            notifyCursorMove(m_cursorIndex);
        }
        return true;
    case ACT_SELECT_ALL:
        if (m_cellCount > 0) {
            // The range ends at the last code; the end cell is not part of a selection.
            setMarkRange(0, m_cellCount - 1);
            paintMarks();
        }
        placeCursor();
        return true;
    case ACT_INSERT:
        // The check comes before deleteSelection, so a code that is not allowed leaves the
        // selection and the sequence as they were.
        if (!isSpecialCharacterAllowed(t, m_specialCharactersAllowed))
            return false;
        m_cursorIndex = deleteSelection(false);
        if (m_cursorIndex < 0)
            m_cursorIndex = 0;
        // The code goes behind the cell the caret is in.
        if (m_cells[static_cast<size_t>(m_cursorIndex)].selStart > 0)
            stepCursor(0, false);
        insertCellAt(m_cursorIndex, t);
        stepCursor(0, false);
        notifyCursorMove(m_cursorIndex);
        return true;
    default:
        return false;
    }
}

void EditSequence::moveCursorOrSelection(int cursor, int action, int target)
{
    // For ACT_MOVE and ACT_EXTEND this is the number of steps, and the sign of target carries the
    // direction. In stepCursor and extendMark 0 means forwards and 1 backwards.
    const int k = std::abs(target);
    const int a = cursor;
    switch (action) {
    case ACT_MOVE: {
        clearMark();
        paintMarks();
        Cell& c = m_cells[static_cast<size_t>(a)];
        const int caret = c.selStart;
        if (target > 0) {
            // In a cell showing "4F" with the caret at 1, a step to the right just moves the caret
            // to 2. From there the next one leaves the cell, and with Ctrl it passes five cells.
            if (caret < c.text.size()) {
                // Inside the cell the step is one character, whatever the count.
                SaveCursorPosition(a, caret + 1);
                c.selStart = caret + 1;
                m_picture->update();
            } else {
                for (int i = 0; i < k; ++i)
                    stepCursor(0, false);
            }
        } else if (target < 0) {
            if (caret > 0) {
                SaveCursorPosition(a, caret - 1);
                c.selStart = caret - 1;
                m_picture->update();
            } else {
                for (int i = 0; i < k; ++i)
                    stepCursor(1, false);
            }
        }
        return;
    }
    case ACT_JUMP:
        // A target outside the cells is dropped and leaves the selection alone. The end cell is a
        // valid target.
        if (target >= 0 && target <= m_cellCount) {
            clearMark();
            paintMarks();
            SaveCursorPosition(target, -1);
            placeCursor();
        }
        return;
    default:
        break;
    }

    // Extending backwards from the end cell starts on the last character.
    if (!hasSelection() && target < 0 && m_cursorIndex == m_cellCount && m_cellCount > 0)
        stepCursor(1, true);

    // Targets of ACT_EXTEND_TO are cell indexes and not negative, so the step back from the end
    // cell above serves ACT_EXTEND alone.
    if (action == ACT_EXTEND) {
        const int d = target < 0 ? 1 : 0;
        for (int i = 0; i < k; ++i) {
            // Without a selection the first pass marks the cell the cursor is in and does not
            // move. Once there is a selection, each pass steps first and marks then, so five steps
            // from cell 4 mark the cells 4 to 8.
            if (hasSelection())
                stepCursor(d, true);
            extendMark(m_cursorIndex, d);
        }
        paintMarks();
    } else if (action == ACT_EXTEND_TO) {
        SetCursor(target, a < target);
        // An existing selection keeps its start, so extending again to another target changes the
        // other end. Without one the range begins at the cell the cursor came from.
        const int anchor = hasSelection() ? m_markStart : a;
        setMarkRange(anchor, target);
        paintMarks();
    }
}

void EditSequence::deleteAtCursor(int index, int direction)
{
    const bool backspace = direction == 0;
    // Text and caret are copied because the calls below change or remove the cell they come from.
    const QString text = m_cells[static_cast<size_t>(index)].text;
    const int caret = m_cells[static_cast<size_t>(index)].selStart;
    const int length = static_cast<int>(text.size());

    // A selection is deleted as a whole, whatever the caret position. Backspace then also moves
    // the cursor one step back.
    if (hasSelection()) {
        m_cursorIndex = deleteSelection(false);
        if (backspace)
            stepCursor(1, false);
        notifyCursorMove(m_cursorIndex);
    } else if (labelIsSpecialCharacter(index)) {
        // A special character is one unit: its padding cannot be edited, so the whole cell goes at
        // once. Backspace does this when the caret is behind the start of the cell; at the start
        // it just moves to the cell before.
        if (backspace) {
            if (caret > 0) {
                removeCellAt(index);
                // The following cell has moved into this index, and the caret belongs in front of
                // it. m_caretPosition is kept equal so that placing the cursor later does not
                // bring back the old position.
                m_cells[static_cast<size_t>(index)].selStart = 0;
                if (m_cursorIndex == index)
                    m_caretPosition = 0;
                m_picture->update();
            } else {
                stepCursor(1, false);
            }
        } else if (caret < length) {
            // At the end of a cell, Delete acts on the next one: the cursor steps there and the
            // same method runs for that index. An empty neighbour, such as the end cell, stops
            // this.
            removeCellAt(index);
        } else if (index < m_cellCount && !isCellEmpty(index + 1)) {
            stepCursor(0, false);
            deleteAtCursor(index + 1, 1);
        }
    } else {
        Cell& c = m_cells[static_cast<size_t>(index)];
        if (!backspace) {
            if (caret < length) {
                // The edited text no longer stands for the stored code, so the tag must not give
                // it back on commit. m_content keeps the old code until the cell is committed:
                // Delete at caret 1 of "4F" leaves "4", which leaving the cell turns into "04".
                c.tag.clear();
                setCellText(index, text.left(caret) + text.mid(caret + 1));
                c.selStart = caret;
            } else if (index < m_cellCount) {
                // A character cell whose text is already used up is removed itself before Delete
                // reaches for the next code.
                if (isCellEmpty(index)) {
                    removeCellAt(index);
                } else if (!isCellEmpty(index + 1)) {
                    stepCursor(0, false);
                    deleteAtCursor(index + 1, 1);
                }
            }
        } else if (caret > 0) {
            c.tag.clear();
            setCellText(index, text.left(caret - 1) + text.mid(caret));
            c.selStart = caret - 1;
            SaveCursorPosition(index, caret - 1);
        } else {
            // An emptied cell disappears before the cursor steps back, so no cell without a code
            // is left behind.
            if (isCellEmpty(index) && index < m_cellCount)
                removeCellAt(index);
            stepCursor(1, false);
        }
    }
    notifyModify();
}

void EditSequence::cellKeyPress(int index, int keyAscii)
{
    if (keyAscii < 32 || keyAscii > 127)
        return;
    int target = index;
    bool ok = true;
    if (hasSelection()) {
        // The typed character replaces the selection, and deleteSelection says which cell it goes
        // into.
        target = deleteSelection(true);
    } else {
        const Cell& c = m_cells[static_cast<size_t>(index)];
        // Typing never overwrites a full cell: at its end the code goes behind it,
        // anywhere else in front of it.
        if (c.text.size() >= c.maxLength || c.tag == makeAscTag(0)) {
            // In a full cell "4F" with the caret at 2, the new cell is made at index + 1; with the
            // caret at 0 or 1 it is made at index and pushes "4F" back. A cell tagged with code 0
            // counts as full whatever the length of its text.
            if (c.selStart >= c.maxLength) {
                stepCursor(0, true);
                target = index + 1;
            }
            // SEQ_END makes a cell without a code that the typed digits then fill. If the
            // insertion fails, the key is dropped.
            ok = insertCellAt(target, SEQ_END);
        }
    }
    if (ok)
        typeCharacter(target, keyAscii);
}

void EditSequence::typeCharacter(int index, int keyAscii)
{
    const QChar ch = ansi::toChar(static_cast<unsigned char>(keyAscii));
    // Characters that mean nothing in the current mode are ignored before anything is changed, for
    // example a "G" in hex.
    if (readCharacterValue(QString(ch), m_editMode) == -1)
        return;
    // The end cell has no place in m_content, so a character cell has to be inserted in front of
    // it before text can be stored. If that fails, nothing is typed.
    if (index == m_cellCount && !insertCellAt(index, SEQ_END))
        return;
    Cell& c = m_cells[static_cast<size_t>(index)];
    const int at = std::clamp(c.selStart, 0, static_cast<int>(c.text.size()));
    setCellText(index, c.text.left(at) + ch + c.text.mid(at));
    c.selStart = at + 1;
    // The code is stored once the cell is full. In hex, typing "4" leaves the cell open with the
    // caret at 1, and the "1" that follows completes "41", stores 65 and moves on. An open cell is
    // committed when it loses the focus.
    if (c.text.size() >= c.maxLength) {
        commitCellText(index);
        stepCursor(0, false);
    } else {
        SetCursor(index, true);
    }
}

// --- mouse on cells -----------------------------------------------------------------------

void EditSequence::cellMouseDown(int index, Qt::MouseButtons buttons, int caret, const QPoint& globalPos)
{
    // The position is saved first, since both the selection and the popup menu work from the
    // cursor. The buttons are compared for equality, so pressing two at once starts neither.
    SaveCursorPosition(index, caret);
    if (buttons == Qt::LeftButton)
        setMarkStart(index);
    else if (buttons == Qt::RightButton)
        showPopup(globalPos);
}

void EditSequence::cellMouseMove(int index, Qt::MouseButtons buttons, int x, int y)
{
    // A drag extends the selection only after a left press has set its start. The coordinates are
    // twips relative to the pressed cell.
    if (buttons == Qt::LeftButton && m_markStart >= 0) {
        dragMark(index, x, y);
        if (hasSelection())
            paintMarks();
    }
}

void EditSequence::cellDblClick(int index)
{
    // The end cell holds no code and cannot be marked, but it still takes the cursor.
    if (index < m_cellCount)
        markOneCharacter(index);
    SetCursor(index, true);
}

// --- focus of cells -------------------------------------------------------------------------

void EditSequence::cellGotFocus(int index)
{
    // The clipboard is asked each time a cell takes the focus, so the menu entry reflects its
    // content at that moment.
    mnuPopupPaste->setEnabled(clipboardHasText(CF_PLAINTEXT));
    notifyCursorMove(index);
}

void EditSequence::cellLostFocus(int index)
{
    // pictureFocusOut and removed cells can lead to an index without a cell, -1 among them, and
    // then there is nothing to commit.
    if (index < 0 || index > m_cellCount)
        return;
    if (isCellEmpty(index)) {
        if (index < m_cellCount) {
            // A cell left without a code disappears; the cursor stays on its code.
            removeCellAt(index);
            if (index < m_cursorIndex) {
                SaveCursorPosition(m_cursorIndex - 1, m_caretPosition);
                placeCursor();
            }
            // The selection keeps to its codes.
            int start = m_markStart > index ? m_markStart - 1 : m_markStart;
            int end = m_markEnd > index ? m_markEnd - 1 : m_markEnd;
            start = std::min(start, m_cellCount - 1);
            end = std::min(end, m_cellCount - 1);
            m_markStart = -1;
            setMarkRange(start, end);
            paintMarks();
        } else {
            initCell(index);
        }
    } else {
        commitCellText(index);
    }
}

void EditSequence::focusCell(int index)
{
    // While the control loses the focus, the clean-up of the left cell may ask for the cursor to
    // be placed. Without this check it would pull the focus straight back.
    if (m_leaving)
        return;
    // A hidden control takes no focus; it would otherwise become the window's first
    // focus when the host shows it.
    if (m_picture->isVisible() && !m_picture->hasFocus())
        m_picture->setFocus(Qt::OtherFocusReason);
    // setFocus can already have come back into this method through pictureFocusIn and chosen a
    // cell, so the comparison must come after it.
    if (m_focusCell == index)
        return;
    const int previous = m_focusCell;
    // Nobody has the focus while the previous cell is left; what the leaving does
    // (an empty cell disappears) may place the focus itself.
    m_focusCell = -1;
    m_picture->update();
    if (previous >= 0)
        cellLostFocus(previous);
    if (m_focusCell >= 0)
        return;
    // Leaving the previous cell may have removed it, so the index is limited to the end cell as it
    // is now.
    m_focusCell = std::min(index, m_cellCount);
    cellGotFocus(m_focusCell);
}

// --- picture events -------------------------------------------------------------------------

int EditSequence::cellAtPixel(const QPoint& pos) const
{
    // The test runs in twips, the unit of the cell positions. Left and top edges belong to a cell,
    // right and bottom edges do not, so a point in the gap with the separator finds no cell and
    // gives -1.
    const int x = pos.x() * kTwipsPerPixel;
    const int y = pos.y() * kTwipsPerPixel;
    for (int i = 0; i <= m_cellCount; ++i) {
        const Cell& c = m_cells[static_cast<size_t>(i)];
        if (c.visible && x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height)
            return i;
    }
    return -1;
}

int EditSequence::caretFromPixel(int index, int xPixel) const
{
    const Cell& c = m_cells[static_cast<size_t>(index)];
    const QRect r = cellRect(index);
    const QFontMetrics metrics(m_picture->font());
    const int textLeft = r.left() + (r.width() - metrics.horizontalAdvance(c.text)) / 2;
    int best = 0;
    // The caret goes to the nearest boundary between characters. If the text starts at 10 and each
    // character is 8 pixels wide, the boundaries are 10, 18 and 26, and a click at 15 gives 1. At
    // 14 the first two are equally near and the strict comparison keeps 0.
    int bestDistance = std::abs(xPixel - textLeft);
    for (int i = 1; i <= c.text.size(); ++i) {
        const int distance = std::abs(xPixel - (textLeft + metrics.horizontalAdvance(c.text.left(i))));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void EditSequence::pictureKeyPress(QKeyEvent* event)
{
    const int keyCode = virtualKeyFromQt(event->key(), event->modifiers());
    const int shift = shiftMaskFromQt(event->modifiers());
    // Key events arrive accepted. Ignoring this one first lets keys that the editor does not use
    // go on to the base class in keyPressEvent.
    event->ignore();
    if (m_focusCell < 0 || m_focusCell > m_cellCount)
        focusCell(std::clamp(m_cursorIndex, 0, m_cellCount));
    bool shortcutUsed = false;
    // A key code of 0 has no entry to look up, but its text can still be typed below.
    const bool consumed = keyCode != 0 && cellKeyDown(m_focusCell, keyCode, shift, shortcutUsed);
    if (consumed || shortcutUsed || keyIsHandled(keyCode, shift))
        event->accept();
    if (consumed || shortcutUsed)
        return;
    // The character of the key, as typing gives it; Ctrl and Alt combinations and
    // control characters type nothing.
    if ((shift & (2 | 4)) != 0 || event->text().size() != 1)
        return;
    const int keyAscii = ansi::fromChar(event->text().at(0));
    // The upper limit leaves out 127, which is a control character.
    if (keyAscii < 32 || keyAscii > 126)
        return;
    event->accept();
    // The focus is checked again because the key actions above may have moved it or removed cells.
    if (m_focusCell >= 0 && m_focusCell <= m_cellCount)
        cellKeyPress(m_focusCell, keyAscii);
}

void EditSequence::pictureMousePress(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    int index = cellAtPixel(pos);
    m_pressCell = index;
    if (index < 0) {
        // Between cells: the focus goes to the cursor cell, nothing else happens.
        if (m_focusCell < 0)
            focusCell(std::clamp(m_cursorIndex, 0, m_cellCount));
        return;
    }
    // The caret is measured before the focus changes, while the cell still stands where it was
    // pressed.
    const int caret = caretFromPixel(index, pos.x());
    // Other buttons take the caret the cell already has and leave the focus cell alone, so opening
    // the menu commits nothing.
    if (event->buttons() != Qt::LeftButton) {
        cellMouseDown(index, event->buttons(), m_cells[static_cast<size_t>(index)].selStart,
                      event->globalPosition().toPoint());
        return;
    }
    // The pressed cell takes the focus first; an empty cell left before it
    // disappears and moves the pressed code one place back.
    const int previous = m_focusCell;
    const int before = m_cellCount;
    focusCell(index);
    // If the empty cell 2 had the focus and cell 5 is pressed, cell 2 disappears and the pressed
    // code now stands at 4. The focus follows it there.
    if (m_cellCount < before && previous >= 0 && previous < index) {
        --index;
        focusCell(index);
    }
    index = std::min(index, m_cellCount);
    m_pressCell = index;
    Cell& c = m_cells[static_cast<size_t>(index)];
    // Committing may have changed the text under the measured caret, so it is limited to the
    // present length.
    c.selStart = std::min(caret, static_cast<int>(c.text.size()));
    cellMouseDown(index, event->buttons(), c.selStart, event->globalPosition().toPoint());
}

void EditSequence::pictureMouseMove(QMouseEvent* event)
{
    // The moves belong to the cell where the press began, even when the pointer is over another
    // one. The relative coordinates can then be negative or larger than the cell.
    if (m_pressCell < 0 || m_pressCell > m_cellCount)
        return;
    const Cell& c = m_cells[static_cast<size_t>(m_pressCell)];
    const QPoint p = event->position().toPoint();
    cellMouseMove(m_pressCell, event->buttons(), p.x() * kTwipsPerPixel - c.left, p.y() * kTwipsPerPixel - c.top);
}

void EditSequence::pictureDoubleClick(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, and the release before it has reset
    // m_pressCell. Moving on with the button held therefore does not drag the marked character.
    const int index = cellAtPixel(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton)
        cellDblClick(index);
}

void EditSequence::pictureFocusIn(Qt::FocusReason reason)
{
    if (m_destroying)
        return;
    // m_hasQtFocus stays true while a popup or another window has the focus. Coming back from
    // there is no new entry and leaves cursor and selection alone.
    const bool wasFocused = m_hasQtFocus;
    m_hasQtFocus = true;
    m_picture->update();
    if (wasFocused || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    // The focus enters the control: with a selection the cursor goes to its start.
    if (hasSelection())
        SetCursor(m_markStart, false);
    else if (m_focusCell < 0 && reason != Qt::MouseFocusReason)
        focusCell(std::clamp(m_cursorIndex, 0, m_cellCount));
}

void EditSequence::pictureFocusOut(Qt::FocusReason reason)
{
    if (m_destroying)
        return;
    m_picture->update();
    // Opening the menu or switching windows is not leaving the control: the focus cell stays, and
    // a half-typed code is neither committed nor removed.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    m_hasQtFocus = false;
    const int previous = m_focusCell;
    m_focusCell = -1;
    m_leaving = true;
    // The destructor clears m_leaving on every way out. It runs after the signal, so receivers of
    // LostFocus see the committed content, and a focusCell call made from such a receiver still
    // has no effect.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    cellLostFocus(previous);
    emit LostFocus();
}

// --- the picture widget ------------------------------------------------------------------------

EditSequencePicture::EditSequencePicture(EditSequence& owner)
    : QWidget(&owner)
    , m_owner(owner)
{
    // The widget takes the focus by Tab and by click. Input methods are off, so characters come in
    // as ordinary key presses with their text.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // paintPicture and caretFromPixel both measure with this widget's font, so drawn text and
    // clicks follow a change made here together.
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(9.75);
    setFont(f);
    setCursor(Qt::IBeamCursor);
}

bool EditSequencePicture::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keys of the editor reach it even where the window binds them elsewhere.
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_owner.keyIsHandled(virtualKeyFromQt(key->key(), key->modifiers()), shiftMaskFromQt(key->modifiers()))) {
            // Accepting the override makes Qt deliver the key as a normal key press instead of
            // triggering the shortcut bound to it.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = m_owner.cellAtPixel(help->pos());
        const QString tip = index >= 0 ? m_owner.cellToolTip(index) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, m_owner.cellRect(index));
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void EditSequencePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_owner.paintPicture(painter);
}

void EditSequencePicture::keyPressEvent(QKeyEvent* event)
{
    m_owner.pictureKeyPress(event);
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}

void EditSequencePicture::mousePressEvent(QMouseEvent* event) { m_owner.pictureMousePress(event); }

void EditSequencePicture::mouseMoveEvent(QMouseEvent* event) { m_owner.pictureMouseMove(event); }

void EditSequencePicture::mouseReleaseEvent(QMouseEvent* event)
{
    // The drag ends when the last button is up; releasing one of two keeps the pressed cell.
    if (event->buttons() == Qt::NoButton)
        m_owner.m_pressCell = -1;
}

void EditSequencePicture::mouseDoubleClickEvent(QMouseEvent* event) { m_owner.pictureDoubleClick(event); }

void EditSequencePicture::focusInEvent(QFocusEvent* event) { m_owner.pictureFocusIn(event->reason()); }

void EditSequencePicture::focusOutEvent(QFocusEvent* event) { m_owner.pictureFocusOut(event->reason()); }

void EditSequencePicture::wheelEvent(QWheelEvent* event)
{
    // One row per wheel message: away from the user shows earlier rows.
    QScrollBar* bar = m_owner.m_vscroll;
    const int delta = event->angleDelta().y();
    // The size of delta is ignored and its sign alone counts. The scroll bar limits the value to
    // its range, so turning further at either end changes nothing.
    if (m_owner.m_scrollShown && delta != 0)
        bar->setValue(bar->value() - (delta > 0 ? 1 : -1));
    // The event is accepted even when nothing scrolls, so a surrounding scroll area does not move
    // instead.
    event->accept();
}
