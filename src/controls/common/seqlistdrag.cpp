// Mouse handling of the rows: first-column clicks, selection, double clicks, the popup,
// and reordering rows by dragging, with its lock.
#include "seqlistcontrol.h"

#include "seqlistdelegate.h"
#include "seqlistpictures.h"
#include "seqlistview.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {

Qt::CursorShape cursorOf(int pointer)
{
    switch (pointer) {
    case SeqListControl::PointerDrag:
        return Qt::SizeVerCursor;
    case SeqListControl::PointerNoDrop:
        return Qt::ForbiddenCursor;
    default:
        return Qt::IBeamCursor;
    }
}

} // namespace

QPixmap seqListLockPicture(bool locked)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Shackle: closed it enters the body on both sides, open it is lifted out of it
    // on the left.
    QPen shackle(QColor(90, 90, 90), 3.5);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    const qreal lift = locked ? 0 : 5;
    arc.moveTo(9, locked ? 16 : 8);
    arc.lineTo(9, 10 - lift);
    arc.arcTo(QRectF(9, 3 - lift, 14, 14), 180, -180);
    arc.lineTo(23, 16);
    p.drawPath(arc);
    p.setPen(QPen(QColor(120, 80, 0), 1.5));
    p.setBrush(locked ? QColor(230, 170, 30) : QColor(120, 200, 90));
    p.drawRoundedRect(QRectF(5, 15, 22, 15), 2.5, 2.5);
    p.setBrush(QColor(60, 40, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(16, 21), 2.2, 2.2);
    p.drawRect(QRectF(15.2, 21, 1.6, 5));
    return picture;
}

// --- mouse events of the view ----------------------------------------------------------------

int SeqListControl::splitterStripEnd(int splitter) const
{
    // The strip is the right edge of the column left of the splitter, as the delegate
    // leaves it free of text.
    const int column = splitter == 1 ? SeqListModel::ColName : SeqListModel::ColSequence;
    return m_view->columnViewportPosition(column) + m_view->columnWidth(column);
}

int SeqListControl::splitterStripAt(int x) const
{
    // The Send list's second splitter cannot be moved.
    const int last = m_kind == SeqListKind::Receive ? 2 : 1;
    for (int splitter = 1; splitter <= last; ++splitter) {
        const int border = splitterStripEnd(splitter);
        if (x >= border - SeqListDelegate::kSplitterStripPx && x < border)
            return splitter;
    }
    return 0;
}

void SeqListControl::viewMousePress(QMouseEvent* event)
{
    // A press during a drag (its release went elsewhere) ends the drag first.
    if (m_dragging)
        endRowDrag(-1);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (const int splitter = splitterStripAt(pos.x())) {
            m_rowSplitter = splitter;
            m_splitterDragging = true;
            const int left = splitter == 1 ? m_split1 : m_split2;
            m_rowSplitterGrip = m_view->viewport()->mapTo(this, pos).x() * kTwipsPerPixel - left;
            return;
        }
    }
    m_view->setFocus(Qt::MouseFocusReason);
    const int index = m_view->rowAt(pos.y());
    const int column = m_view->columnAt(pos.x());
    m_pressRow = -1;
    m_firstColumnPress = -1;
    if (index < 0)
        return;
    if (column == SeqListModel::ColState) {
        // Beside the control, or on the add-new row that has none, nothing is hit.
        if (index < rowCount() && event->button() == Qt::LeftButton && stateControlRect(index).contains(pos)) {
            m_firstColumnPress = index;
            m_model->setHeldButtonRow(index);
        }
        return;
    }
    m_pressRow = index;
    m_pressButton = event->button();
    m_pressPos = pos;
    rowMouseDown(index, event->button());
}

void SeqListControl::viewMouseMove(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_rowSplitter != 0) {
        if (!(event->buttons() & Qt::LeftButton)) {
            // The release went to another window.
            m_rowSplitter = 0;
            m_splitterDragging = false;
            m_splitterLine->hide();
        } else {
            // The columns follow the mouse at once, clamped, and the line with them.
            const int left = m_view->viewport()->mapTo(this, pos).x() * kTwipsPerPixel - m_rowSplitterGrip;
            if (m_rowSplitter == 1)
                layoutColumns(left, -1);
            else
                layoutColumns(-1, left);
            showSplitterLine(m_rowSplitter);
            return;
        }
    }
    // The release of the pressed button went to another window: the press is over.
    if ((m_firstColumnPress >= 0 && !(event->buttons() & Qt::LeftButton)) ||
        (m_pressRow >= 0 && !(event->buttons() & m_pressButton))) {
        m_firstColumnPress = -1;
        m_model->setHeldButtonRow(-1);
        m_pressRow = -1;
        endRowDrag(-1);
        setRowMousePointer(PointerIBeam);
    }
    if (m_firstColumnPress >= 0) {
        // The button shows pressed while the pointer stays on it.
        m_model->setHeldButtonRow(stateControlRect(m_firstColumnPress).contains(pos) ? m_firstColumnPress : -1);
        return;
    }
    if (m_pressRow >= 0) {
        rowMouseMove(m_pressRow, pos);
        return;
    }
    if (event->buttons() == Qt::NoButton && !m_dragging)
        m_view->viewport()->setCursor(splitterStripAt(pos.x()) != 0                               ? Qt::SplitHCursor
                                      : m_view->columnAt(pos.x()) == SeqListModel::ColState ? Qt::ArrowCursor
                                                                                            : Qt::IBeamCursor);
}

void SeqListControl::viewMouseRelease(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_rowSplitter != 0 && event->button() == Qt::LeftButton) {
        m_rowSplitter = 0;
        m_splitterDragging = false;
        m_splitterLine->hide();
        return;
    }
    if (m_firstColumnPress >= 0 && event->button() == Qt::LeftButton) {
        const int index = m_firstColumnPress;
        m_firstColumnPress = -1;
        m_model->setHeldButtonRow(-1);
        if (stateControlRect(index).contains(pos))
            clickFirstColumn(index);
        return;
    }
    if (m_pressRow >= 0 && event->button() == m_pressButton) {
        const int index = m_pressRow;
        m_pressRow = -1;
        m_pressButton = Qt::NoButton;
        rowMouseUp(index, event->button(), event->globalPosition().toPoint());
    }
}

void SeqListControl::viewMouseDoubleClick(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int index = m_view->rowAt(pos.y());
    const int column = m_view->columnAt(pos.x());
    if (splitterStripAt(pos.x()) != 0) {
        // The second press of a double click on a splitter takes it again.
        viewMousePress(event);
        return;
    }
    if (column == SeqListModel::ColState) {
        // A second click on the first-column control.
        viewMousePress(event);
        return;
    }
    if (m_dragging)
        endRowDrag(-1);
    if (index < 0 || event->button() != Qt::LeftButton)
        return;
    m_pressRow = -1;
    emit Edit(index);
}

void SeqListControl::viewFocusLost()
{
    // Another window took the mouse or the keyboard: the drop will not come.
    if (m_dragging)
        endRowDrag(-1);
}

void SeqListControl::clickFirstColumn(int index)
{
    // A click during a drag ends it first, so the event names a row the host knows.
    endRowDrag(-1);
    if (index < 0 || index >= rowCount())
        return;
    firstColumnClicked(index);
}

// --- row drag ----------------------------------------------------------------------------------

void SeqListControl::rowMouseDown(int index, Qt::MouseButton button)
{
    selectRow(index);
    if (index < rowCount() && button == Qt::LeftButton && m_allowManipulation)
        setRowMousePointer(PointerDrag);
}

void SeqListControl::rowMouseMove(int index, const QPoint& pos)
{
    if (index >= rowCount() || m_pressButton != Qt::LeftButton)
        return;
    if (!m_dragging) {
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        if (!m_allowManipulation) {
            setRowMousePointer(PointerNoDrop);
            return;
        }
        if (!m_reorderAllowed) {
            startLockBlink();
            setRowMousePointer(PointerNoDrop);
            return;
        }
        m_dragging = true;
        m_dragStartRow = index;
        m_dragCurrentRow = index;
        m_dragTargetRow = index;
        m_dragStartScroll = m_scroll->value();
        // While the order is in flux the host is given no row: its indexes would name
        // other sequences than the rows show.
        emit SelectIndex(-1);
        if (!m_lockTimer->isActive())
            m_lockTimer->start();
    }
    dragStep(pos, false);
}

void SeqListControl::dragStep(const QPoint& pos, bool fromTimer)
{
    m_dragLastPos = pos;
    const int target = rowIndexFromPoint(pos);
    const int direction = dragScrollDirection(target);
    if (direction == 0) {
        m_dragScrollTimer->stop();
    } else if (fromTimer || !m_dragScrollTimer->isActive()) {
        // One row now, then one per tick while the pointer stays past the edge.
        m_scroll->setValue(m_scroll->value() + direction);
        if (!m_dragScrollTimer->isActive())
            m_dragScrollTimer->start();
    }
    m_dragTargetRow = target;
    if (target != m_dragCurrentRow)
        moveDraggedRow(target);
}

void SeqListControl::dragScrollTick()
{
    if (!m_dragging) {
        m_dragScrollTimer->stop();
        return;
    }
    dragStep(m_dragLastPos, true);
}

int SeqListControl::rowIndexFromPoint(const QPoint& pos)
{
    const int value = m_scroll->value();
    const int visible = std::max(0, m_view->viewport()->height() / kRowHeightPx - 1);
    const int offset = static_cast<int>(std::floor(double(pos.y()) / kRowHeightPx));
    int target = value + offset;
    if (target < 0)
        target = 0;
    if (target < value)
        target = value - 1;
    // The add-new row is never a place to drop on.
    if (target > rowCount() - 1)
        target = rowCount() - 1;
    if (target > value + visible)
        target = value + visible + 1;
    // Left of the names (first column, scroll bar) or right of the control: no drop.
    const bool inside =
        pos.x() >= m_view->columnViewportPosition(SeqListModel::ColName) && pos.x() <= m_view->viewport()->width();
    setRowMousePointer(inside ? PointerDrag : PointerNoDrop);
    return target;
}

void SeqListControl::moveDraggedRow(int target)
{
    const int value = m_scroll->value();
    m_model->moveSequenceRow(m_dragCurrentRow, target);
    m_scroll->setValue(value);
    refreshVisibleRows();
    setSelection(target);
    m_dragCurrentRow = target;
}

void SeqListControl::rowMouseUp(int index, Qt::MouseButton button, const QPoint& globalPos)
{
    const bool dragged = m_dragging;
    endRowDrag(index);
    if (button == Qt::RightButton && !dragged)
        openPopup(index, globalPos);
    setRowMousePointer(PointerIBeam);
}

void SeqListControl::endRowDrag(int index)
{
    if (!m_dragging)
        return;
    m_dragScrollTimer->stop();
    const bool valid = index >= 0 && m_dragTargetRow <= rowCount() - 1 && m_pointer == PointerDrag;
    // Over before the host hears of it: a refill from its handler finds no drag.
    m_dragging = false;
    if (valid) {
        if (m_dragStartRow != m_dragTargetRow)
            emit ReOrder(m_dragStartRow, m_dragTargetRow);
        selectRow(m_dragTargetRow);
        return;
    }
    // Cancelled: the rows, the scroll position and the selection as before the drag.
    m_model->moveSequenceRow(m_dragCurrentRow, m_dragStartRow);
    m_scroll->setValue(m_dragStartScroll);
    refreshVisibleRows();
    setRowMousePointer(PointerIBeam);
    selectRow(m_dragStartRow);
}

void SeqListControl::setRowMousePointer(int pointer)
{
    m_pointer = pointer;
    m_view->viewport()->setCursor(cursorOf(pointer));
}

// --- lock ----------------------------------------------------------------------------------------

void SeqListControl::setLockState(int state)
{
    m_lockIcons[state]->setVisible(true);
    m_lockIcons[1 - state]->setVisible(false);
    m_reorderAllowed = state == 1;
}

void SeqListControl::startLockBlink()
{
    if (m_lockBlinkPending)
        return;
    m_lockIcons[0]->setVisible(false);
    m_lockTimer->start(); // a full period from now
    m_lockBlinkPending = true;
}

void SeqListControl::lockTimerTick()
{
    if (m_lockBlinkPending) {
        m_lockBlinkPending = false;
        if (!m_reorderAllowed)
            m_lockIcons[0]->setVisible(true);
    }
    if (m_dragging && !(m_buttonProbe() & Qt::LeftButton))
        endRowDrag(-1);
    if (!m_dragging && !m_lockBlinkPending)
        m_lockTimer->stop();
}
