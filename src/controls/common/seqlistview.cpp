/*
 * A table view with its own selection, editing, tab navigation and dragging switched off; mouse,
 * key, wheel and drop events go to the owning control, which decides what they do. Both scroll
 * bars are hidden, and setFirstVisibleRow sets the position.
 */
#include "seqlistview.h"

#include "seqlistcontrol.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

SeqListView::SeqListView(SeqListControl& control) : QTableView(&control), m_control(control)
{
    setObjectName(QStringLiteral("rows"));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setAutoScroll(false);
    setDragEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves with no button down would not arrive, and the control could not
    // change the cursor over a splitter strip.
    setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    verticalHeader()->hide();
    // A style's larger minimum could keep rows above kRowHeightPx, and the control divides by that
    // height to find the row under a drag.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(SeqListControl::kRowHeightPx);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void SeqListView::setFirstVisibleRow(int v)
{
    // The scroll bar's range may still be that of the earlier row count, and setValue would clamp
    // to it. Scrolling per item makes the value a row number.
    updateGeometries();
    verticalScrollBar()->setValue(v);
}

void SeqListView::mousePressEvent(QMouseEvent* event) { m_control.viewMousePress(event); }

void SeqListView::mouseMoveEvent(QMouseEvent* event) { m_control.viewMouseMove(event); }

void SeqListView::mouseReleaseEvent(QMouseEvent* event) { m_control.viewMouseRelease(event); }

void SeqListView::mouseDoubleClickEvent(QMouseEvent* event) { m_control.viewMouseDoubleClick(event); }

void SeqListView::keyPressEvent(QKeyEvent* event)
{
    if (m_control.viewKeyPress(event))
        event->accept();
    else
        event->ignore(); // on to the host's window
}

void SeqListView::wheelEvent(QWheelEvent* event) { m_control.wheelScroll(event); }

void SeqListView::focusInEvent(QFocusEvent* event)
{
    // The item view would pick a current item and scroll to it; the list keeps its place.
    QWidget::focusInEvent(event);
    viewport()->update();
}

// Losing the focus also cancels a row drag in progress, through viewFocusLost.
void SeqListView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_control.viewFocusLost();
}

void SeqListView::dragEnterEvent(QDragEnterEvent* event) { m_control.forwardDrag(event); }

void SeqListView::dragMoveEvent(QDragMoveEvent* event) { m_control.forwardDrag(event); }

void SeqListView::dragLeaveEvent(QDragLeaveEvent* event) { m_control.forwardDrag(event); }

void SeqListView::dropEvent(QDropEvent* event) { m_control.forwardDrag(event); }
