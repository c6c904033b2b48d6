// Selection, cursor placement, insertion and removal of codes with the cells kept in
// step, the length limit, the filter of special characters, and the clipboard.
#include "editsequence.h"
#include "editsequencepicture.h"

#include "core/ansi.h"
#include "core/desktopservices.h"
#include "core/internalerror.h"
#include "core/representation.h"

#include <QAction>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {
const QString kModule = QStringLiteral("EditSequence");
} // namespace

// --- tags and descriptions ---------------------------------------------------------------

QString EditSequence::makeAscTag(int code) { return QStringLiteral("ASC:") + QString::number(code); }

// Reverses makeAscTag: "ASC:-63" gives -63. A missing prefix, text that is no number, or a value
// outside the 16-bit range of m_content gives -1, so callers cannot tell an unreadable tag from
// the end marker.
int EditSequence::readAscTag(const QString& tag)
{
    if (!tag.startsWith(QLatin1String("ASC:")))
        return -1;
    bool ok = false;
    const int value = tag.mid(4).toInt(&ok);
    if (!ok || value < -32768 || value > 32767)
        return -1;
    return value;
}

bool EditSequence::isSpecialCharacterAllowed(int code, const QString& allowed)
{
    // Data bytes and the end marker need no permission.
    if (code >= -1)
        return true;
    // A special code is the negated byte of its symbol, so -63 stands for '?'. From -256 down the
    // negated value no longer fits a byte and would wrap round to another symbol.
    if (code <= -256)
        return false;
    return allowed.contains(ansi::toChar(static_cast<unsigned char>(-code)), Qt::CaseSensitive);
}

QString EditSequence::getCharacterDescription(int code, bool restrictToAscii)
{
    switch (code) {
    case SEQ_WILDCARD:
        return QStringLiteral("Wildcard '?' (matches one character)");
    case SEQ_OPTIONAL:
        return QStringLiteral("Wildcard '#' (matches one or zero characters)");
    case SEQ_PAUSE:
        return QStringLiteral("Function Character '&' (delay for <x> * 0.01 sec)");
    case SEQ_BREAK:
        return QStringLiteral("Function Character '%' (Break state)");
    case SEQ_MODEMLINE:
        return QStringLiteral("Function Character '!' (set RTS and DTR signals)");
    case SEQ_BITMASK:
        return QStringLiteral("Function Character '^' (bitwise compare - mask <x>, value <y>)");
    case SEQ_EXCEPT:
        return QStringLiteral("Function Character '~' (anything but the following char.)");
    default:
        break;
    }
    // Special codes without a text above, and values beyond a byte, get an empty description.
    if (code < 0 || code > 255)
        return {};
    QString character;
    if (code < 32) {
        character = getControlCharName(code, true);
    } else {
        // When restricted to ASCII, every code from 128 up shows character 127 in place of its
        // own; the numbers that follow still give the real code.
        const QChar ch = (code >= 128 && restrictToAscii) ? QChar(127) : ansi::toChar(static_cast<unsigned char>(code));
        character = QLatin1Char('\'') + QString(ch) + QLatin1Char('\'');
    }
    const QString sep = QStringLiteral(" | ");
    // Hex has two capital digits and decimal three, so 65 reads 'A' | 41 | 065, followed by the
    // binary text. toUpper() applies to the hex part alone.
    return character + sep + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper() + sep +
           QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')) + sep + byteToBinaryText(code);
}

bool EditSequence::isCellEmpty(int index) const
{
    const Cell& c = m_cells[static_cast<size_t>(index)];
    // Code 0 counts as content even when its cell shows no text; the tag tells it apart from a
    // cell that holds nothing.
    return c.text.isEmpty() && c.tag != makeAscTag(0);
}

// --- geometry --------------------------------------------------------------------------------

void EditSequence::cellRowColumn(int index, int& column, int& row) const
{
    // With 10 cells per row, index 23 is column 3 of row 2. The divisor must be at least 1.
    column = index % m_cellsPerRow;
    row = index / m_cellsPerRow;
}

void EditSequence::cellPosition(int index, bool scrolled, int& x, int& y) const
{
    int column = 0;
    int row = 0;
    cellRowColumn(index, column, row);
    x = column * m_cellPitchX;
    // In scrolled form, rows above the page get negative values: row 1 at scroll value 3 and a
    // pitch of 315 gives -630.
    y = (scrolled ? row - scrollValue() : row) * m_cellPitchY;
}

int EditSequence::cellIndexFromPoint(int x, int y, bool addScroll) const
{
    // Division truncating towards zero; negative rows and columns count as 0.
    int row = y / m_cellPitchY;
    // The scroll value is added before negative rows are raised to 0, so a point above the picture
    // can still reach a row scrolled out of view: row -2 at scroll value 3 is row 1.
    int column = x / m_cellPitchX;
    if (addScroll)
        row += scrollValue();
    row = std::max(row, 0);
    column = std::max(column, 0);
    column = std::min(column, m_cellsPerRow - 1);
    // Computed in 64 bits so that a far away point cannot overflow the product. Points behind the
    // content give the end cell: with 10 per row and 23 codes, row 4, column 2 is 42 and becomes
    // 23.
    const long long index = static_cast<long long>(row) * m_cellsPerRow + column;
    return static_cast<int>(std::min<long long>(index, m_cellCount));
}

// --- marking ---------------------------------------------------------------------------------

void EditSequence::setMarkRange(int start, int end)
{
    // An end that arrives without any start marks that one cell. The end cell holds no code, so
    // either border on it moves to the last code. Other indexes out of range leave the old mark as
    // it is, without an error. Colours do not change here; paintMarks does that.
    if (end >= 0 && start == -1 && m_markStart == -1)
        start = end;
    if (m_cellCount > 0) {
        if (start == m_cellCount)
            start = m_cellCount - 1;
        if (end == m_cellCount)
            end = m_cellCount - 1;
    }
    if (start < -1 || start >= m_cellCount || end < -1 || end >= m_cellCount)
        return;
    m_markStart = start;
    m_markEnd = end;
    // A start without an end is an anchor, not a selection, and leaves these entries disabled.
    const bool selected = hasSelection();
    mnuPopUpCopy->setEnabled(selected);
    mnuPopupCut->setEnabled(selected);
    mnuPopUpDelete->setEnabled(selected);
}

void EditSequence::markOneCharacter(int index)
{
    if (index < 0 || index >= m_cellCount)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal index for marking one character"), kModule);
    setMarkRange(index, index);
    paintMarks();
}

void EditSequence::setMarkStart(int index)
{
    if (index < 0 || index > m_cellCount)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal index for setting mark start"), kModule);
    // The previous mark is taken off the screen first. The end stays -1, so a plain click selects
    // nothing until a drag supplies the end.
    clearMark();
    if (m_cellCount == 0)
        return;
    if (index == m_cellCount)
        index = m_cellCount - 1;
    setMarkRange(index, -1);
}

void EditSequence::dragMark(int index, int x, int y)
{
    int cx = 0;
    int cy = 0;
    cellPosition(index, true, cx, cy);
    // x and y are relative to the given cell and may lie outside it. Adding the cell's scrolled
    // position gives a point in the picture, and cellIndexFromPoint then adds the scroll value to
    // find the row in the content.
    const int px = cx + x;
    const int py = cy + y;
    const int target = cellIndexFromPoint(px, py, true);
    // Behind the last code nothing happens, neither marking nor scrolling.
    if (target == m_cellCount)
        return;
    setMarkRange(m_markStart, target);
    // The caret goes to the outer side of the mark: behind the cell when dragging forward, before
    // it when dragging backward.
    if (m_markEnd >= 0)
        SetCursor(m_markEnd, m_markEnd >= m_markStart);
    // One row per mouse move at the edges, no timer.
    if (py > m_pictureHeightTw && m_vscroll->value() < m_vscroll->maximum())
        m_vscroll->setValue(m_vscroll->value() + 1);
    else if (py < 0 && m_vscroll->value() > m_vscroll->minimum())
        m_vscroll->setValue(m_vscroll->value() - 1);
}

void EditSequence::extendMark(int index, int direction)
{
    // The mark grows or shrinks only if its end is at index or one step before it. With 2 to 4
    // marked, index 5 in direction 0 gives 2 to 5, and index 3 in direction 1 gives 2 to 3. Any
    // other index, such as 8, starts a new mark there.
    const int step = direction == 0 ? 1 : direction == 1 ? -1 : 0;
    if (m_markStart == -1 || m_markEnd == -1)
        setMarkRange(index, index);
    else if (m_markEnd == index || m_markEnd + step == index)
        setMarkRange(m_markStart, index);
    else
        setMarkRange(index, index);
}

void EditSequence::paintMarks()
{
    const bool selected = hasSelection();
    // The end lies before the start after marking backward, so the borders are sorted first.
    const int lo = std::min(m_markStart, m_markEnd);
    const int hi = std::max(m_markStart, m_markEnd);
    for (int i = 0; i < m_cellCount; ++i) {
        const bool marked = selected && lo <= i && i <= hi;
        // Only cells whose state differs are recoloured, which keeps a drag over a long sequence
        // cheap.
        if (marked != isCellMarked(i))
            colorCell(i, marked);
    }
}

void EditSequence::clearMark()
{
    if (m_markStart != -1 || m_markEnd != -1) {
        setMarkRange(-1, -1);
        paintMarks();
    }
}

int EditSequence::deleteSelection(bool leavePlaceholder)
{
    // The result is the index where a following insertion belongs: the first deleted cell, or the
    // cursor cell when nothing was marked.
    if (!hasSelection())
        return m_cursorIndex;
    const int lo = std::min(m_markStart, m_markEnd);
    const int hi = std::max(m_markStart, m_markEnd);
    // Unmarks while cells and codes still match; the borders were read before because this resets
    // them.
    clearMark();
    m_content.remove(lo, hi - lo + 1);
    // The placeholder keeps a cell open for the character about to be typed over the selection.
    // contentArray skips it, so it does not end the sequence for the host.
    if (leavePlaceholder)
        m_content.insert(lo, SEQ_END);
    // The cells must follow the shortened content before SetCursor checks the index against them.
    refreshAllCells();
    SetCursor(lo, false);
    notifyModify();
    return lo;
}

// --- cursor ------------------------------------------------------------------------------------

void EditSequence::SaveCursorPosition(int index, int caret)
{
    if (index < 0 || index > m_cellCount)
        raiseInternalError(INTERR_OUT_OF_RANGE, QStringLiteral("Illegal label index for SaveCursorPosition"), kModule);
    if (caret < -1)
        raiseInternalError(INTERR_OUT_OF_RANGE, QStringLiteral("Illegal cursor position for SaveCursorPosition"),
                           kModule);
    // A caret beyond the text is pulled back to its end. This only stores the place; scrolling and
    // focus are left to placeCursor.
    const int length = static_cast<int>(m_cells[static_cast<size_t>(index)].text.size());
    if (caret == -1 || caret > length)
        caret = length;
    m_cursorIndex = index;
    m_caretPosition = caret;
    notifyCursorMove(m_cursorIndex);
}

void EditSequence::placeCursor()
{
    if (m_cursorIndex < 0) {
        notifyCursorMove(m_cursorIndex);
        return;
    }
    // The content may have become shorter since the cursor was stored.
    if (m_cursorIndex > m_cellCount)
        m_cursorIndex = m_cellCount;
    if (m_content.isEmpty())
        m_caretPosition = 0;
    // Scrolls just far enough. With 10 cells per row and 3 rows per page, cell 57 is in row 5;
    // from scroll value 0 the new value is 3, so rows 3 to 5 show. Changing the value runs
    // repositionAllCells at once, before the visibility test below.
    if (m_scrollShown) {
        const int row = m_cursorIndex / m_cellsPerRow;
        if (row < m_vscroll->value())
            m_vscroll->setValue(row);
        else if (row - m_rowsPerPage >= m_vscroll->value())
            m_vscroll->setValue(row - m_rowsPerPage + 1);
    }
    // A hidden cell cannot take the cursor, so it goes behind the text of the cell before. From
    // cell 0 this leaves -1, no cursor at all.
    if (!m_cells[static_cast<size_t>(m_cursorIndex)].visible) {
        --m_cursorIndex;
        if (m_cursorIndex >= 0)
            m_caretPosition = static_cast<int>(m_cells[static_cast<size_t>(m_cursorIndex)].text.size());
    }
    if (m_cursorIndex >= 0) {
        const int target = m_cursorIndex;
        focusCell(target);
        // The focus change may have moved the cursor itself (a cell being left
        // that was empty disappears); then that placement stands.
        if (m_cursorIndex == target && target <= m_cellCount) {
            Cell& c = m_cells[static_cast<size_t>(target)];
            // Limited again because the focus change may have altered the text.
            m_caretPosition = std::min(m_caretPosition, static_cast<int>(c.text.size()));
            c.selStart = m_caretPosition;
            m_picture->update();
        }
    }
    notifyCursorMove(m_cursorIndex);
}

void EditSequence::stepCursor(int direction, bool farSide)
{
    // Without farSide the caret stops at the border just crossed: at the start of the next cell
    // going right, at the end of the previous one going left. At either end of the sequence the
    // cursor stays put.
    if (direction == 0) {
        if (m_cursorIndex < m_cellCount)
            SetCursor(m_cursorIndex + 1, farSide);
    } else if (direction == 1) {
        if (m_cursorIndex > 0)
            SetCursor(m_cursorIndex - 1, !farSide);
    }
}

// --- inserting and removing codes -----------------------------------------------------------

int EditSequence::limitToMaxSequenceLen(int wanted)
{
    // Returns how many of the wanted codes fit, and the caller must do the cutting. With 1020
    // stored and a limit of 1024, asking for 10 notifies the user and returns 4.
    const int room = std::max(0, m_maxSequenceLen - static_cast<int>(m_content.size()));
    if (room >= wanted)
        return wanted;
    switch (m_maxSequenceNotify) {
    case MAX_BEEP:
        desktopServices().beep();
        break;
    case MAX_MSGBOX:
        showMessage(QStringLiteral("Maximum sequence length reached"));
        break;
    default:
        break;
    }
    return room;
}

void EditSequence::removeDisallowedSpecials(QList<qint16>& sequence) const
{
    // A removed special character takes its parameter codes with it: left behind they
    // would read as data bytes and be sent or searched for.
    qsizetype i = 0;
    while (i < sequence.size()) {
        if (isSpecialCharacterAllowed(sequence[i], m_specialCharactersAllowed)) {
            ++i;
            continue;
        }
        // At least one code goes, so the loop moves on, and no more than are left, so parameters
        // cut off at the end do no harm. i stays, because the next code has slid into its place.
        const qsizetype count = checkSpecialCharAllowed(sequence[i], m_specialCharactersAllowed);
        sequence.remove(i, std::min(std::max<qsizetype>(count, 1), sequence.size() - i));
    }
}

bool EditSequence::insertCellAt(int index, int code)
{
    // False means nothing was changed. The limit is asked first, so a full sequence notifies the
    // user even for a code that is not allowed.
    const int n = limitToMaxSequenceLen(1);
    const bool allowed = isSpecialCharacterAllowed(code, m_specialCharactersAllowed);
    if (n != 1 || !allowed)
        return false;
    if (index < 0 || index > m_content.size())
        raiseInternalError(INTERR_OUT_OF_RANGE, QStringLiteral("Illegal insert position"), kModule);
    m_content.insert(index, static_cast<qint16>(code));
    // The new end cell is set up first, then contents move from right to left so that none is
    // overwritten before it is copied. Inserting at 1 into 3 codes moves cell 2 to 3 and 1 to 2,
    // then cell 1 shows the new code.
    addCell();
    initCell(m_cellCount);
    // Shift the display one cell to the right instead of redrawing every cell.
    for (int d = m_cellCount - 1; d >= index + 1; --d)
        moveCellContents(d, d - 1);
    showCellValue(index);
    notifyModify();
    return true;
}

bool EditSequence::insertSequence(int index, const ClSequence& sequence)
{
    if (index < 0 || index > m_cellCount)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("insertSequence: illegal insert index"), kModule);
    QList<qint16> copy(sequence.codes().begin(), sequence.codes().end());
    // Filtering a copy leaves the kept clipboard whole, and doing it before the limit check keeps
    // dropped codes from using up room.
    removeDisallowedSpecials(copy);
    const int n = limitToMaxSequenceLen(static_cast<int>(copy.size()));
    if (n <= 0)
        return false;
    copy.resize(n);
    for (int i = 0; i < n; ++i)
        m_content.insert(index + i, copy[i]);
    refreshAllCells();
    // The cursor goes behind the inserted codes: 3 codes at index 2 put it on cell 5.
    SetCursor(index + n, false);
    notifyModify();
    return true;
}

void EditSequence::removeCellAt(int index)
{
    if (index < 0 || index >= m_content.size())
        raiseInternalError(INTERR_OUT_OF_RANGE, QStringLiteral("Illegal sequence index for remove"), kModule);
    // Here contents move from left to right, the reverse of insertCellAt. The surplus cell then
    // goes and the last one left becomes the end cell. The cursor is not adjusted; that is up to
    // the caller.
    m_content.removeAt(index);
    for (int i = index + 1; i <= m_cellCount - 1; ++i)
        moveCellContents(i - 1, i);
    removeLastCell();
    initCell(m_cellCount);
    notifyModify();
}

void EditSequence::moveCellContents(int destination, int source)
{
    if (destination == source)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("source and destination index must be different"),
                           kModule);
    if (source < 0 || source > m_cellCount)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("illegal source index"), kModule);
    if (destination < 0 || destination > m_cellCount)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("illegal destination index"), kModule);
    const Cell& s = m_cells[static_cast<size_t>(source)];
    Cell& d = m_cells[static_cast<size_t>(destination)];
    // Text, tag, colours and mark travel; position, size, visibility and caret belong to the place
    // and stay. The source keeps its contents, so callers overwrite or drop it afterwards.
    const QString text = s.text;
    d.tag = s.tag;
    d.fore = s.fore;
    d.back = s.back;
    d.marked = s.marked;
    setCellText(destination, text);
}

// --- clipboard --------------------------------------------------------------------------------

void EditSequence::copySelectionToClipboard()
{
    if (!hasSelection())
        return;
    // The cursor cell may hold text not yet committed; a cell still being typed
    // without any code is no part of the copy.
    if (m_cursorIndex >= 0 && m_cursorIndex < m_cellCount) {
        commitCellText(m_cursorIndex);
        if (m_cursorIndex < m_content.size() && m_content[m_cursorIndex] == SEQ_END)
            removeCellAt(m_cursorIndex);
    }
    // Removing the placeholder may have left the mark one cell too long. If no cell remains, both
    // borders become -1 and there is nothing to copy.
    if (m_markStart >= m_cellCount)
        m_markStart = m_cellCount - 1;
    if (m_markEnd >= m_cellCount)
        m_markEnd = m_cellCount - 1;
    if (!hasSelection())
        return;
    const int lo = std::min(m_markStart, m_markEnd);
    const int hi = std::max(m_markStart, m_markEnd);
    ClSequence part;
    for (int i = lo; i <= hi; ++i)
        if (m_content[i] != SEQ_END)
            part.appendCharacter(m_content[i]);
    m_seqClip = part;
    // The text is written in the current edit mode, and the same string is kept so that a later
    // paste recognises this copy.
    m_sequComparison = m_seqClip.getClipboardText(m_editMode);
    clearClipboard();
    setClipboardText(m_sequComparison, CF_PLAINTEXT);
}

void EditSequence::insertClipboardContents(int index)
{
    if (index < 0 || index > m_cellCount)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("insertClipboardContents: illegal insert index"),
                           kModule);
    const QString text = getClipboardText(CF_PLAINTEXT);
    if (text == m_sequComparison) {
        // Still what was copied here (or handed in by the host): the kept codes carry
        // special characters that the text cannot.
        insertSequence(index, m_seqClip);
        return;
    }
    // Text shorter than the cell's maximum length is passed over without a message.
    if (text.size() < m_cells[static_cast<size_t>(index)].maxLength)
        return;
    ClSequence parsed;
    // Foreign text is read in the current edit mode. The limit given here is the total one;
    // insertSequence then cuts to the room that is left.
    parsed.parseText(m_editMode, text, m_maxSequenceLen);
    if (parsed.size() == 0) {
        showMessage(QStringLiteral("Clipboard text format does not match current edit mode (") +
                    getRepresentationName(m_editMode) +
                    QStringLiteral("). Check data format of clipboard contents and try again."));
        return;
    }
    insertSequence(index, parsed);
}
