// The cell grid: cells and separators, metrics per edit mode, placement for the
// scroll position, the text of a code in each mode and the reading back of a cell.
#include "editsequence.h"
#include "editsequencepicture.h"
#include "editsequenceshortcuts.h"

#include "core/ansi.h"
#include "core/representation.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Whole-number rounding of a tenth-based value, halves to the even neighbour.
int roundTenthsHalfEven(int tenths)
{
    // Negative input, which computeGridMetrics produces when the control is narrower or lower than
    // a tenth of a pitch, counts as 0. Otherwise 24 gives 2, 26 gives 3, and the halves go to the
    // even side: 25 gives 2 and 35 gives 4.
    if (tenths < 0)
        return 0;
    int q = tenths / 10;
    const int r = tenths % 10;
    if (r > 5 || (r == 5 && (q % 2) == 1))
        ++q;
    return q;
}

// A character a cell can show as itself.
bool displayable(QChar c) { return c.isPrint(); }

// The value of the leading digits of a text in a base, as the lenient number
// conversion of typed cell text reads it.
int leadingValue(const QString& text, int base)
{
    // The digits are folded in from the left until the first one that does not belong to the base,
    // so "1F" in base 16 gives 1 * 16 + 15 = 31 and "12x" in base 10 gives 12. A text that starts
    // with no digit gives 0.
    int value = 0;
    for (QChar c : text) {
        const int d = c.isDigit() ? c.digitValue()
                      : (base == 16 && c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))
                          ? c.toUpper().unicode() - 'A' + 10
                          : -1;
        if (d < 0 || d >= base)
            break;
        // The cap keeps a long run of digits from overflowing int. It lies far above 255, so the
        // caller's clamp still sees the value as too large.
        value = std::min(value * base + d, 100000);
    }
    return value;
}

// Adding half a pixel before the division rounds non-negative twips to the nearest pixel instead
// of cutting them off.
int px(int twips) { return (twips + EditSequence::kTwipsPerPixel / 2) / EditSequence::kTwipsPerPixel; }

} // namespace

// --- metrics and placement -------------------------------------------------------------

void EditSequence::computeGridMetrics()
{
    // Everything below follows from the characters per cell, so this has to run again when the
    // edit mode or the picture size changes. With two characters a cell is 2 * 120 + 150 = 390
    // twips wide and its pitch is 420; the 30 twips between are the gap that holds the separator.
    m_charsPerCell = getRepresentationCharWidth(m_editMode);
    m_cellWidth = m_charsPerCell * 120 + 150;
    m_cellPitchX = m_cellWidth + 30;
    m_cellHeight = 315;
    m_cellPitchY = 315;
    // A row holds n cells when n pitches and a tenth of one fit. The layout divides
    // by the cells per row, so a very small control still gets one cell and one row.
    m_cellsPerRow = std::max(1, roundTenthsHalfEven(m_pictureWidthTw * 10 - m_cellPitchX) / m_cellPitchX);
    m_rowsPerPage = std::max(1, roundTenthsHalfEven(m_pictureHeightTw * 10 - m_cellPitchY) / m_cellPitchY);
    m_cellsPerPage = m_rowsPerPage * m_cellsPerRow;
}

// The bar is 255 twips wide and leaves 70 twips free at the right edge and at the bottom. Its
// height stays at least one pixel in a very low control.
void EditSequence::positionScrollBar()
{
    const int widthTw = width() * kTwipsPerPixel;
    const int heightTw = height() * kTwipsPerPixel;
    const int leftTw = widthTw - 255 - 70;
    m_vscroll->setGeometry(px(leftTw), 0, px(255), std::max(1, px(heightTw - 70)));
}

void EditSequence::updateScrollRange()
{
    // The end cell needs a place as well, so the bar can go only while there are fewer codes than
    // places. Going back to 0 puts the first row on top again once there is no bar left to scroll
    // with.
    if (m_cellCount < m_cellsPerPage) {
        m_scrollShown = false;
        m_vscroll->hide();
        m_vscroll->setValue(0);
    } else {
        m_scrollShown = true;
        m_vscroll->setMinimum(0);
        // With 10 cells per row and 50 per page, 50 codes and the end cell take six rows, and the
        // maximum is 0 / 10 + 1 = 1. At 60 codes the end cell opens a seventh row and the maximum
        // becomes 10 / 10 + 1 = 2.
        m_vscroll->setMaximum((m_cellCount - m_cellsPerPage) / m_cellsPerRow + 1);
        m_vscroll->setPageStep(std::max(1, m_rowsPerPage));
        m_vscroll->show();
    }
}

int EditSequence::scrollValue() const { return m_vscroll->value(); }

void EditSequence::positionCell(int index)
{
    Cell& c = m_cells[static_cast<size_t>(index)];
    c.maxLength = m_charsPerCell;
    c.width = m_cellWidth;
    c.height = m_cellHeight;
    cellPosition(index, true, c.left, c.top);
    // The end cell of a full sequence is hidden, so nothing more can be typed.
    c.visible = index != m_maxSequenceLen;
}

// The position is taken from the cell with the same index, so that cell must be placed first. The
// 15 twips behind its right edge are the middle of the 30 twip gap. Indexes without a separator
// are ignored.
void EditSequence::positionSeparator(int index)
{
    if (index < 0 || index >= static_cast<int>(m_separators.size()))
        return;
    const Cell& c = m_cells[static_cast<size_t>(index)];
    SeparatorShape& s = m_separators[static_cast<size_t>(index)];
    s.left = c.left + m_cellWidth + 15;
    s.top = c.top;
}

// The old end cell becomes a character cell and a new end cell is appended, so m_cells holds one
// entry more than m_cellCount. m_separators keeps at least one entry: the first code reuses the
// entry that is already there, and later ones append their own. m_content is not touched; the
// caller keeps it in step.
void EditSequence::addCell()
{
    if (m_cellCount > 0)
        m_separators.emplace_back();
    positionSeparator(m_cellCount);
    m_separators[static_cast<size_t>(m_cellCount)].visible = true;
    ++m_cellCount;
    m_cells.emplace_back();
    m_cells.back().back = buttonFace();
    m_cells.back().fore = Qt::black;
    positionCell(m_cellCount);
    updateScrollRange();
}

// The entry dropped is the end cell, and the last character cell takes over its role with its old
// text and colours. refreshAllCells clears it afterwards through initCell. Without any codes
// nothing is removed, so the end cell survives.
void EditSequence::removeLastCell()
{
    if (m_cellCount > 0) {
        m_cells.pop_back();
        if (m_cellCount > 1)
            m_separators.pop_back();
        else
            m_separators.front().visible = false; // nothing left to separate
        --m_cellCount;
        // A focus on the removed cell moves to the new end cell, while a mouse press on it is
        // forgotten, which makes pictureMouseMove ignore the rest of the drag.
        if (m_focusCell > m_cellCount)
            m_focusCell = m_cellCount;
        if (m_pressCell > m_cellCount)
            m_pressCell = -1;
    }
    updateScrollRange();
}

void EditSequence::repositionAllCells()
{
    // A call that arrives while a layout is running returns at once. Changing the scroll range can
    // change the scroll value in the middle of this work, and the running loop places every cell
    // anyway.
    if (m_layoutBusy)
        return;
    m_layoutBusy = true;
    updateScrollRange();
    for (int i = 0; i <= m_cellCount; ++i) {
        positionCell(i);
        // The end cell has no separator of its own. In an empty sequence the one remaining entry
        // is still placed, so that it is in position when the first code makes it visible.
        if (i < m_cellCount || m_cellCount == 0)
            positionSeparator(i);
    }
    m_layoutBusy = false;
    m_picture->update();
}

void EditSequence::refreshAllCells()
{
    // The flag holds back repositionAllCells while the number of cells and m_content differ. It is
    // released before the loop, which places and fills each cell itself.
    m_layoutBusy = true;
    const int wanted = static_cast<int>(m_content.size());
    while (m_cellCount < wanted)
        addCell();
    while (m_cellCount > wanted)
        removeLastCell();
    updateScrollRange();
    m_layoutBusy = false;
    for (int i = 0; i <= m_cellCount; ++i) {
        positionCell(i);
        if (i < m_cellCount || m_cellCount == 0)
            positionSeparator(i);
        if (i < wanted)
            showCellValue(i);
        else
            initCell(m_cellCount);
    }
    m_picture->update();
    // showCellValue colours each cell as unmarked, so an existing selection has to be painted
    // again at the end.
    if (hasSelection())
        paintMarks();
}

// --- the text of a cell ------------------------------------------------------------------

void EditSequence::setCellText(int index, const QString& text)
{
    Cell& c = m_cells[static_cast<size_t>(index)];
    c.text = text;
    // A shorter text pulls the caret back to its end. A longer one leaves it where it was, and
    // callers that insert text move it themselves.
    c.selStart = std::min(c.selStart, static_cast<int>(text.size()));
    m_picture->update();
}

void EditSequence::showCellValue(int index)
{
    const int v = m_content[index];
    Cell& c = m_cells[static_cast<size_t>(index)];
    // The tag keeps the code beside the text, because some texts cannot be turned back into their
    // code. commitCellText reads it for special characters, for control characters and for the
    // character 127.
    c.tag = makeAscTag(v);
    QString text;
    // Codes from -255 to -32 stand for the character with the negated code, padded towards the
    // width of the cell. So -65 shows "A", as "A " in hex and with a blank on either side in
    // decimal.
    if (v >= -255 && v <= -32) {
        const QChar ch = ansi::toChar(static_cast<unsigned char>(-v));
        switch (m_editMode) {
        case REPR_HEX:
            text = QString(ch) + QLatin1Char(' ');
            break;
        case REPR_DECIMAL:
            text = QLatin1Char(' ') + QString(ch) + QLatin1Char(' ');
            break;
        case REPR_BINARY:
            text = QStringLiteral("   ") + ch + QStringLiteral("    ");
            break;
        default:
            text = ch;
            break;
        }
    } else if (v >= 0 && v <= 255) {
        // Numbers are padded with zeros to a fixed width: 10 becomes "0A" in hex and "010" in
        // decimal. A code outside both ranges leaves the text empty.
        switch (m_editMode) {
        case REPR_HEX:
            text = QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
            break;
        case REPR_DECIMAL:
            text = QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
            break;
        case REPR_BINARY:
            text = byteToBinaryText(v);
            break;
        default:
            if (v >= 32) {
                const QChar ch = ansi::toChar(static_cast<unsigned char>(v));
                text = displayable(ch) ? QString(ch) : QString(QChar(127));
            } else {
                // Codes below 32 index the shortcut table directly, so the table needs an entry
                // for each of them. One without an editor text shows as the character 127, and its
                // code can then be recovered from the tag alone.
                const QString& editorText = editorShortcutTable()[static_cast<size_t>(v)].editorText;
                text = editorText.isEmpty() ? QString(QChar(127)) : editorText;
            }
            break;
        }
    }
    setCellText(index, text);
    colorCell(index, false);
}

void EditSequence::commitCellText(int index)
{
    // Only character cells hold a code; the end cell has nothing to commit.
    if (index < 0 || index >= m_content.size() || index >= m_cellCount)
        return;
    // The old code is kept for the comparison at the end, so that leaving a cell unchanged reports
    // no modification.
    const int old = m_content[index];
    const Cell& c = m_cells[static_cast<size_t>(index)];
    int value = 0;
    if (isCellEmpty(index)) {
        value = SEQ_END;
    } else if (labelIsSpecialCharacter(index)) {
        value = readAscTag(c.tag);
    } else {
        const QString& t = c.text;
        switch (m_editMode) {
        case REPR_ASCII:
            if (t.isEmpty())
                value = 0;
            else if (t == QString(QChar(127)) || labelIsControlCharacter(index))
                value = readAscTag(c.tag);
            else
                value = ansi::fromChar(t[0]);
            break;
        case REPR_HEX:
            value = leadingValue(t, 16);
            // Incomplete hex text is accepted: "a" is read as 10, and showCellValue then rewrites
            // the cell as "0A".
            break;
        case REPR_DECIMAL:
            // Blanks are trimmed because leadingValue would stop at a leading one and return 0.
            value = leadingValue(t.trimmed(), 10);
            break;
        case REPR_BINARY:
            value = readCharacterValue(t, REPR_BINARY);
            break;
        default:
            value = 0;
            break;
        }
        // Three decimal digits can exceed a byte, so "999" is stored as 255. The clamp stays
        // inside this branch because SEQ_END and special codes are not byte values and must pass
        // unchanged.
        value = std::clamp(value, 0, 255);
    }
    m_content[index] = static_cast<qint16>(value);
    showCellValue(index);
    if (hasSelection())
        paintMarks();
    if (value != old)
        notifyModify();
}

void EditSequence::initCell(int index)
{
    Cell& c = m_cells[static_cast<size_t>(index)];
    setCellText(index, QString());
    c.tag.clear();
    c.back = buttonFace();
    c.fore = Qt::black;
    c.marked = false;
}

QColor EditSequence::windowBackground() const { return palette().color(QPalette::Base); }

QColor EditSequence::buttonFace() const { return palette().color(QPalette::Button); }

void EditSequence::colorCell(int index, bool marked)
{
    Cell& c = m_cells[static_cast<size_t>(index)];
    // The end cell has no entry in m_content and is coloured as SEQ_END. For codes 0 to 31 the
    // colour also depends on the mode: outside REPR_ASCII, a m_characterColorMode of 1 gives them
    // the normal background.
    const int v = index < m_content.size() ? int(m_content[index]) : int(SEQ_END);
    c.fore = Qt::black;
    if (v >= 0 && v <= 31)
        c.back = (m_editMode != REPR_ASCII && m_characterColorMode == 1) ? windowBackground() : controlCharColor();
    else if (v < SEQ_END)
        c.back = controlCharColor();
    else if (v == SEQ_END)
        c.back = buttonFace();
    else
        c.back = windowBackground();
    // Marking replaces both colours chosen above. Unmarking needs no saved colours, since a call
    // with false derives them from the code again.
    if (marked) {
        c.back = palette().color(QPalette::Highlight);
        c.fore = palette().color(QPalette::HighlightedText);
    }
    c.marked = marked;
    m_picture->update();
}

bool EditSequence::isCellMarked(int index) const { return m_cells[static_cast<size_t>(index)].marked; }

// --- inspection ------------------------------------------------------------------------------

QString EditSequence::cellText(int index) const
{
    // The end cell is a valid index here and in the accessors below, hence the comparison with <=.
    // Any other index gives an empty result instead of reading outside m_cells.
    return index >= 0 && index <= m_cellCount ? m_cells[static_cast<size_t>(index)].text : QString();
}

QString EditSequence::cellTag(int index) const
{
    return index >= 0 && index <= m_cellCount ? m_cells[static_cast<size_t>(index)].tag : QString();
}

QString EditSequence::cellToolTip(int index) const
{
    // Written when asked for: it follows from the cell's number and code alone. The
    // end cell has none.
    if (index < 0 || index >= m_cellCount || index >= m_content.size())
        return {};
    const int v = m_content[index];
    QString description = getCharacterDescription(v, false);
    // A character the tooltip cannot show as itself is shown as the character 127.
    if (std::any_of(description.begin(), description.end(), [](QChar ch) { return !displayable(ch); }))
        description = getCharacterDescription(v, true);
    return QStringLiteral("Char No. ") + QString::number(index + 1) + QStringLiteral(" : ") + description;
}

QColor EditSequence::cellBackColor(int index) const
{
    return index >= 0 && index <= m_cellCount ? m_cells[static_cast<size_t>(index)].back : QColor();
}

QColor EditSequence::cellForeColor(int index) const
{
    return index >= 0 && index <= m_cellCount ? m_cells[static_cast<size_t>(index)].fore : QColor();
}

bool EditSequence::cellVisible(int index) const
{
    return index >= 0 && index <= m_cellCount && m_cells[static_cast<size_t>(index)].visible;
}

int EditSequence::cellMaxLength(int index) const
{
    return index >= 0 && index <= m_cellCount ? m_cells[static_cast<size_t>(index)].maxLength : 0;
}

int EditSequence::cellCaret(int index) const
{
    return index >= 0 && index <= m_cellCount ? m_cells[static_cast<size_t>(index)].selStart : 0;
}

QRect EditSequence::cellGeometryTwips(int index) const
{
    if (index < 0 || index > m_cellCount)
        return {};
    const Cell& c = m_cells[static_cast<size_t>(index)];
    return {c.left, c.top, c.width, c.height};
}

QRect EditSequence::cellRect(int index) const
{
    if (index < 0 || index > m_cellCount)
        return {};
    const Cell& c = m_cells[static_cast<size_t>(index)];
    return {px(c.left), px(c.top), px(c.width), px(c.height)};
}

// --- painting ----------------------------------------------------------------------------------

void EditSequence::paintPicture(QPainter& painter)
{
    painter.fillRect(m_picture->rect(), windowBackground());
    const QRect area = m_picture->rect();
    const QFontMetrics metrics(m_picture->font());
    for (int i = 0; i <= m_cellCount; ++i) {
        const Cell& c = m_cells[static_cast<size_t>(i)];
        if (!c.visible)
            continue;
        // Cells scrolled out of the picture stay in m_cells with positions outside the area, so
        // they are skipped here and not by the visible flag.
        const QRect r = cellRect(i);
        if (!r.intersects(area))
            continue;
        painter.fillRect(r, c.back);
        // Characters without a glyph of their own show as a box.
        QString shown = c.text;
        for (QChar& ch : shown)
            if (!displayable(ch) && ch != QLatin1Char(' '))
                ch = QChar(0x25A1);
        painter.setPen(c.fore);
        painter.drawText(r, Qt::AlignCenter, shown);
        if (i == m_focusCell && m_picture->hasFocus()) {
            const int textWidth = metrics.horizontalAdvance(shown);
            const int caret = std::clamp(c.selStart, 0, static_cast<int>(shown.size()));
            // The text is centred, so it starts after half of the free width, and the part left of
            // the caret is added. In a 30 pixel cell with 14 pixels of text and the caret behind
            // the first 7, the line stands at 8 + 7 = 15 pixels from the left edge.
            const int x = r.left() + (r.width() - textWidth) / 2 + metrics.horizontalAdvance(shown.left(caret));
            painter.drawLine(x, r.top() + 3, x, r.bottom() - 3);
        }
    }
    for (int i = 0; i < static_cast<int>(m_separators.size()) && i < std::max(1, m_cellCount); ++i) {
        const SeparatorShape& s = m_separators[static_cast<size_t>(i)];
        if (!s.visible)
            continue;
        painter.fillRect(QRect(px(s.left) - 1, px(s.top), 1, px(m_cellHeight)), Qt::blue);
    }
}
