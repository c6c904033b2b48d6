/*
 * A list of sequences built from a table, a scroll bar of its own at the left, lock icons, two
 * column splitters and a popup menu. The scroll bar owns the position: refreshVisibleRows fits its
 * range to the row count and pushes its value into the table. Splitter positions are kept in
 * twips, clamped by layoutColumns and turned into pixel widths by applyColumnWidths. Cut, delete,
 * paste and edit only go out as signals with a row index; rows change through addRow, modifyRow
 * and deleteRow. Refills of a hidden list are gathered in bulk and shown later by flushBulk.
 */
#include "seqlistcontrol.h"

#include "seqlistdelegate.h"
#include "seqlistpictures.h"
#include "seqlistsettings.h"
#include "seqlistview.h"

#include "core/desktopservices.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Left of the Name header as designed (twips from the control's left).
constexpr int kNameLeftReceive = 900;
constexpr int kNameLeftSend = 932;
constexpr int kSplitterWidth = 80;
// Least distance, in twips, that layoutColumns keeps between the Name header's left, the splitters
// and, during a drag, the right edge.
constexpr int kLeastGap = 1000;
constexpr int kLeastWidth = 80;
constexpr int kDefaultSplitter1 = 2000;
constexpr int kDefaultSplitter2 = 3000;

// The values also index m_popupEntries.
enum PopupEntry { EntryCut, EntryCopy, EntryPasteBefore, EntryPasteAfter, EntryDelete, EntryEdit };

// Blanks around the number are accepted. The fallback serves twice: as the store's default text
// and for text that does not convert.
int readSplitter(const SeqListSettings& store, const QString& section, const QString& key, int fallback)
{
    bool ok = false;
    const int value = store.read(section, key, QString::number(fallback)).trimmed().toInt(&ok);
    // A stored text that is no number is taken as absent.
    return ok ? value : fallback;
}

} // namespace

SeqListControl::SeqListControl(SeqListKind kind, const QString& settingsSection, const QString& splitterKey1,
                               const QString& splitterKey2, SeqListSettings* columnStore, QWidget* parent)
    : QWidget(parent),
      m_kind(kind),
      m_settingsSection(settingsSection),
      m_splitterKey1(splitterKey1),
      m_splitterKey2(splitterKey2)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(188, 202, 216));
    setPalette(pal);
    setAcceptDrops(true);

    m_model = new SeqListModel(kind, this);
    m_delegate = new SeqListDelegate(kind, this);
    m_view = new SeqListView(*this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    QPalette viewPal = m_view->palette();
    viewPal.setColor(QPalette::Base, QColor(188, 202, 216));
    m_view->setPalette(viewPal);
    setFocusProxy(m_view);

    QHeaderView* header = m_view->horizontalHeader();
    header->setFixedHeight(kHeaderHeightPx);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // With so low a minimum the header does not override the widths that applyColumnWidths sets;
    // the limits are kept in layoutColumns alone.
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(SeqListModel::ColState, QHeaderView::Fixed);
    header->setSectionResizeMode(SeqListModel::ColName, QHeaderView::Interactive);
    header->setSectionResizeMode(SeqListModel::ColSequence,
                                 kind == SeqListKind::Receive ? QHeaderView::Interactive : QHeaderView::Fixed);
    header->setSectionResizeMode(SeqListModel::ColThird, QHeaderView::Fixed);
    header->viewport()->setAcceptDrops(true);
    header->viewport()->installEventFilter(this);
    // The header reports widths set by code as well as by the mouse; columnResizedByUser tells
    // them apart by m_applyingColumns.
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { columnResizedByUser(column, newSize); });
    // The Send list keeps its attribute column out of sight.
    m_view->setColumnHidden(SeqListModel::ColThird, kind == SeqListKind::Send);

    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("VScroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setRange(0, 0);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(1);
    m_scroll->hide();
    m_scroll->installEventFilter(this);
    // Each change of the value, by mouse, wheel or code, reaches the table through this one
    // connection.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { refreshVisibleRows(); });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The table moved by itself (it never should); the scroll bar follows.
        if (!m_syncing && value != m_scroll->value())
            m_scroll->setValue(value);
    });

    m_lockTimer = new QTimer(this);
    m_lockTimer->setInterval(kLockTimerMs);
    connect(m_lockTimer, &QTimer::timeout, this, [this] { lockTimerTick(); });
    m_dragScrollTimer = new QTimer(this);
    m_dragScrollTimer->setInterval(kDragScrollMs);
    connect(m_dragScrollTimer, &QTimer::timeout, this, [this] { dragScrollTick(); });

    // Index 0 is the locked picture and index 1 the unlocked one; eventFilter relies on this
    // order.
    for (int i = 0; i < 2; ++i) {
        m_lockIcons[i] = new QLabel(this);
        m_lockIcons[i]->setObjectName(QStringLiteral("imgLock%1").arg(i));
        m_lockIcons[i]->setScaledContents(true);
        m_lockIcons[i]->installEventFilter(this);
    }
    m_lockIcons[0]->setToolTip(QStringLiteral("Sequence order is locked. Click to unlock and allow dragging."));
    m_lockIcons[1]->setToolTip(QStringLiteral("Sequence reordering by dragging allowed. Click to lock."));
    m_lockIcons[0]->setPixmap(seqListLockPicture(true));
    m_lockIcons[1]->setPixmap(seqListLockPicture(false));

    m_splitterLine = new QWidget(this);
    m_splitterLine->setObjectName(QStringLiteral("VpicSplitter"));
    m_splitterLine->setAutoFillBackground(true);
    QPalette linePal = m_splitterLine->palette();
    linePal.setColor(QPalette::Window, QColor(128, 128, 128));
    m_splitterLine->setPalette(linePal);
    // The drag goes on under it.
    m_splitterLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_splitterLine->hide();

    buildPopup();
    // Both are replaceable through setPopupRunner and setButtonProbe. By default popup() returns
    // at once, and the chosen entry arrives later through its action.
    m_popupRunner = [](QMenu& menu, const QPoint& globalPos) { menu.popup(globalPos); };
    m_buttonProbe = [] { return QGuiApplication::mouseButtons(); };

    setLockState(0);
    // The defaults go in before the read, so that a control without a store still has usable
    // positions.
    m_columnStore = columnStore;
    m_split1 = kDefaultSplitter1;
    m_split2 = kDefaultSplitter2;
    readColumnPositions();
    // The size has to be set before the columns are laid out, because layoutColumns works from the
    // current width.
    resize(sizeHint());
    placeParts();
    layoutColumns(-1, -1);
    setRowMousePointer(PointerIBeam);
}

SeqListControl::~SeqListControl() { writeColumnPositions(); }

void SeqListControl::setColumnStore(SeqListSettings* store)
{
    if (store == m_columnStore)
        return;
    // The old store gets the current positions before the switch. A null store leaves them as they
    // are, and layoutColumns then only clamps them again.
    writeColumnPositions();
    m_columnStore = store;
    readColumnPositions();
    layoutColumns(-1, -1);
}

void SeqListControl::readColumnPositions()
{
    if (!m_columnStore)
        return;
    m_split1 = readSplitter(*m_columnStore, m_settingsSection, m_splitterKey1, kDefaultSplitter1);
    m_split2 = readSplitter(*m_columnStore, m_settingsSection, m_splitterKey2, kDefaultSplitter2);
}

void SeqListControl::writeColumnPositions()
{
    // Each position is written on its own; the store drops what it cannot write.
    if (!m_columnStore)
        return;
    m_columnStore->write(m_settingsSection, m_splitterKey1, QString::number(m_split1));
    m_columnStore->write(m_settingsSection, m_splitterKey2, QString::number(m_split2));
}

QSize SeqListControl::sizeHint() const
{
    // As designed: 8190 x 5040 and 6885 x 5070 twips.
    return m_kind == SeqListKind::Receive ? QSize(546, 336) : QSize(459, 338);
}

// --- properties and public methods ------------------------------------------------------

void SeqListControl::setAllowManipulation(bool allow)
{
    m_allowManipulation = allow;
    // The -1 keeps the row the popup was last opened for and only sets the entries anew.
    enablePopupEntries(-1);
}

void SeqListControl::ClearAll()
{
    endRowDrag(-1);
    // A refill while hidden tells the view once, when the control shows again.
    if (m_layoutSuspended)
        m_model->beginBulkAppend();
    m_model->clearRows();
    // The zero timer fires once control is back in the event loop, so rows added in the same go as
    // the clearing are all gathered before the bulk ends. As the timer is bound to this object, it
    // does not fire after the control is gone.
    if (m_model->inBulkAppend())
        QTimer::singleShot(0, this, [this] { flushBulk(); });
    refreshVisibleRows();
}

void SeqListControl::SetScrollPosition(int value)
{
    // The refresh inside flushBulk does nothing while the layout is suspended; that is why the
    // suspension is lifted next and the refresh made again.
    flushBulk();
    m_layoutSuspended = false;
    // The range first, so that a refilled list keeps its place.
    refreshVisibleRows();
    m_scroll->setValue(std::clamp(value, m_scroll->minimum(), m_scroll->maximum()));
    refreshVisibleRows();
}

int SeqListControl::GetScrollPosition() const { return m_scroll->value(); }

void SeqListControl::addRow(const SeqListRow& row)
{
    endRowDrag(-1);
    // In a bulk the model only gathers the row; range and table are brought up to date once, by
    // flushBulk.
    if (m_model->inBulkAppend()) {
        m_model->appendRowInBulk(row);
        return;
    }
    m_model->insertSequenceRow(rowCount(), row);
    refreshVisibleRows();
}

void SeqListControl::modifyRow(int index, const SeqListRow& row)
{
    endRowDrag(-1);
    // Ends a bulk first, so that the index check and the change work on the finished list. The row
    // count stays the same, so the scroll range needs no refresh.
    flushBulk();
    if (index < 0 || index >= rowCount())
        return;
    m_model->replaceRow(index, row);
}

void SeqListControl::deleteRow(int index)
{
    endRowDrag(-1);
    flushBulk();
    if (index < 0 || index >= rowCount())
        return;
    // The range is refreshed after the removal, because it is worked out from the new row count.
    m_model->removeSequenceRow(index);
    refreshVisibleRows();
}

// An index outside the list clears the selection. The index just behind the last sequence may be
// selected but does not get the focus here.
void SeqListControl::selectRowAndFocus(int index)
{
    flushBulk();
    selectRow(index);
    // Focus only goes to a first-column control that shows; a failure is no error.
    if (index >= 0 && index < rowCount() && rowInView(index) && isVisible())
        m_view->setFocus(Qt::OtherFocusReason);
}

void SeqListControl::flushBulk()
{
    // Callers need not know whether a bulk is running; without one this does nothing.
    if (!m_model->inBulkAppend())
        return;
    m_model->endBulkAppend();
    refreshVisibleRows();
}

// --- inspection ---------------------------------------------------------------------------

QString SeqListControl::nameCaption(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    // Takes area and shortening from the delegate, so that the caption follows the current column
    // width and font.
    const QRect area = SeqListDelegate::textArea(cellRect(index, SeqListModel::ColName), SeqListModel::ColName);
    return SeqListDelegate::fitNameCaption(row(index).name, m_view->fontMetrics(), area.width());
}

int SeqListControl::visibleRows() const
{
    // One less than the rows that fit, because the ranges built on it include both ends. With room
    // for 10 rows this gives 9, and rows v to v + 9 are in view. A list shorter than that gives
    // its own row count.
    const int fit = m_view->viewport()->height() / kRowHeightPx - 1;
    return std::clamp(fit, 0, rowCount());
}

bool SeqListControl::rowInView(int index) const
{
    const int v = m_scroll->value();
    return index >= v && index <= v + visibleRows();
}

QRect SeqListControl::cellRect(int index, int column) const
{
    // In the coordinates of the table's viewport, so it moves as the table scrolls.
    return QRect(m_view->columnViewportPosition(column), m_view->rowViewportPosition(index),
                 m_view->columnWidth(column), kRowHeightPx);
}

QRect SeqListControl::stateControlRect(int index) const
{
    return SeqListDelegate::stateControlRect(m_kind, cellRect(index, SeqListModel::ColState), m_view);
}

QAction* SeqListControl::popupEntry(const QString& objectName) const
{
    for (QAction* a : m_popupEntries)
        if (a && a->objectName() == objectName)
            return a;
    return nullptr;
}

void SeqListControl::setPopupRunner(PopupRunner runner) { m_popupRunner = std::move(runner); }

void SeqListControl::setButtonProbe(ButtonProbe probe) { m_buttonProbe = std::move(probe); }

// --- row engine ---------------------------------------------------------------------------

void SeqListControl::refreshVisibleRows()
{
    if (m_layoutSuspended || m_model->inBulkAppend())
        return;
    const int visible = visibleRows();
    // Not negative, since visibleRows is at most the row count. With 30 rows and 9 from
    // visibleRows the last position is 21, which shows rows 21 to 30; 30 is the place behind the
    // last sequence. Lowering the value below calls this method again through valueChanged; the
    // inner run finds the value in range and completes, and the outer one then sets the same range
    // again.
    const int most = rowCount() - visible;
    // Lower the value before the range, so that a shorter list keeps its end in view.
    if (m_scroll->value() > most)
        m_scroll->setValue(most);
    m_scroll->setMaximum(most);
    m_scroll->setPageStep(visible > 0 ? visible : 1);
    // A list that fits gives a range of 0 and needs no bar.
    m_scroll->setVisible(most != 0);
    syncViewToScroll();
}

void SeqListControl::syncViewToScroll()
{
    // While the flag is set, the table's own scroll bar may report its new value without writing
    // it back to m_scroll.
    m_syncing = true;
    m_view->setFirstVisibleRow(m_scroll->value());
    m_syncing = false;
}

void SeqListControl::selectRow(int index)
{
    setSelection(index);
    // Sends what the model holds after the range check, which may be -1, and sends it even when
    // the selection did not change.
    emit SelectIndex(m_model->selectedRow());
}

void SeqListControl::setSelection(int index)
{
    // The row count itself is a valid index: the place behind the last sequence can be selected,
    // for pasting or editing there.
    m_model->setSelectedRow(index >= 0 && index <= rowCount() ? index : -1);
}

void SeqListControl::moveSelection(bool forward)
{
    const int selected = selectedRow();
    // With nothing selected (-1) a step forward selects row 0, and a step back does nothing.
    // Forward ends at the place behind the last sequence.
    if (forward && selected < rowCount())
        selectRow(selected + 1);
    else if (!forward && selected > 0)
        selectRow(selected - 1);
    if (selectedRow() >= 0)
        scrollToward(selectedRow());
}

void SeqListControl::scrollToward(int index)
{
    // One row toward a row beyond the ones in view, at once: the key's repeat paces it.
    const int direction = dragScrollDirection(index);
    if (direction != 0)
        m_scroll->setValue(m_scroll->value() + direction);
}

int SeqListControl::dragScrollDirection(int target) const
{
    const int value = m_scroll->value();
    // Unlike visibleRows this is not limited by the row count, since a target may lie beyond the
    // rows.
    const int visible = std::max(0, m_view->viewport()->height() / kRowHeightPx - 1);
    // With more than three rows the scrolling starts one row early, so the next row shows before
    // the target reaches it. For 9 visible rows and value 0, row 9 already scrolls down and row 8
    // does not.
    const int margin = visible > 3 ? 1 : 0;
    if (target < value && value > 0)
        return -1;
    if (target > value + visible - margin && value < m_scroll->maximum())
        return 1;
    return 0;
}

void SeqListControl::placeParts()
{
    const int w = width();
    const int h = height();
    m_view->setGeometry(kScrollWidthPx, 0, std::max(0, w - kScrollWidthPx), h);
    // The bar begins below the header, and the least height of 5 keeps the geometry valid in a
    // very low control.
    m_scroll->setGeometry(0, kHeaderHeightPx, kScrollWidthPx, std::max(5, h - kHeaderHeightPx - 3));
    for (QLabel* icon : m_lockIcons)
        icon->setGeometry(1, 3, 16, 16);
}

int SeqListControl::nameHeaderLeft() const
{
    return m_kind == SeqListKind::Receive ? kNameLeftReceive : kNameLeftSend;
}

// Both positions are twips from the control's left, and a negative one means the current position.
// Ranges are settled in a fixed order, and the outcome is stored even when nothing was given, so a
// call with -1, -1 fits the current positions to a new width.
void SeqListControl::layoutColumns(int s1, int s2)
{
    const int width = this->width() * kTwipsPerPixel;
    const int n = nameHeaderLeft();
    if (m_kind == SeqListKind::Receive) {
        // Has to be noted before the stored position fills in for a missing one, since it decides
        // later which splitter gives way.
        const bool s1Given = s1 >= 0;
        if (s1 < 0)
            s1 = m_split1;
        if (s2 < 0)
            s2 = m_split2;
        // The right edge binds only during a drag. A control made narrower otherwise leaves the
        // second splitter where it was, so the position returns when the control widens again.
        if (m_splitterDragging && s2 > width - kLeastGap)
            s2 = width - kLeastGap;
        if (s1 < n + kLeastGap)
            s1 = n + kLeastGap;
        if (s1 + kLeastGap > s2) {
            // Three gaps do not fit behind the Name header's left: both splitters take their least
            // positions, even if the last one lies past the edge. For a left of 900 these are 1900
            // and 2900.
            if (n + 3 * kLeastGap >= width) {
                s1 = n + kLeastGap;
                s2 = s1 + kLeastGap;
            } else if (s1Given) {
                // The first splitter pushes the second ahead of it.
                s2 = s1 + kLeastGap;
                // At the right edge the push turns back. With a width of 8190, a first splitter
                // dragged to 7000 would put the second at 8000; that is cut to 7190, and the first
                // ends at 6190.
                if (s2 > width - kLeastGap) {
                    s2 = width - kLeastGap;
                    s1 = s2 - kLeastGap;
                }
            } else {
                // Here the second splitter pushes the first back. Dragged to 2500 with the Name
                // header at 900, it would move the first to 1500, below its least 1900, so the
                // pair ends at 1900 and 2900.
                s1 = s2 - kLeastGap;
                if (s1 < n + kLeastGap) {
                    s1 = n + kLeastGap;
                    s2 = s1 + kLeastGap;
                }
            }
        }
    } else {
        // The attribute column lies at the right edge, out of sight.
        s2 = width - kSplitterWidth;
        if (s1 < 0)
            s1 = m_split1;
        if (s2 < 0)
            s2 = m_split2;
        if (m_splitterDragging && s1 > s2 - kLeastGap)
            s1 = s2 - kLeastGap;
        if (s1 < n + kLeastGap)
            s1 = n + kLeastGap;
        // In a narrow control the first splitter keeps its least position and the second is moved
        // out past the right edge.
        if (s1 + kLeastGap > s2)
            s2 = s1 + kLeastGap;
    }
    m_split1 = s1;
    m_split2 = s2;
    applyColumnWidths();
}

void SeqListControl::applyColumnWidths()
{
    const int width = this->width() * kTwipsPerPixel;
    const int n = nameHeaderLeft();
    const int viewLeft = kScrollWidthPx * kTwipsPerPixel;
    // Rounds to the nearest pixel by adding half a pixel before the division.
    const auto px = [](int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; };
    // Each width set here makes the header report a resize; without the flag that would come back
    // as a drag by the user and start the layout again.
    m_applyingColumns = true;
    m_view->setColumnWidth(SeqListModel::ColState, px(n - viewLeft));
    // The splitter strip belongs to the column on its left.
    m_view->setColumnWidth(SeqListModel::ColName, px(m_split1 + kSplitterWidth - n));
    // Positions 2000 and 3000 give 920 plus the 80 of the strip, so 1000 twips. The limit keeps a
    // visible remainder should the two lie too close.
    const int sequenceWidth = std::max(m_split2 - m_split1 - kSplitterWidth, kLeastWidth) + kSplitterWidth;
    m_view->setColumnWidth(SeqListModel::ColSequence, px(sequenceWidth));
    const int thirdLeft = m_split2 + kSplitterWidth;
    // The last column takes what is left. In a control of 8190 twips with the second splitter at
    // 3000 that is 5030.
    m_view->setColumnWidth(SeqListModel::ColThird, px(std::max(width - thirdLeft - kSplitterWidth, kLeastWidth)));
    m_applyingColumns = false;
}

void SeqListControl::columnResizedByUser(int column, int newSize)
{
    if (m_applyingColumns)
        return;
    // A section border of the header is the splitter: the columns follow it, clamped.
    m_splitterDragging = true;
    // The header reports a width, while layoutColumns wants a position. The two calls below undo
    // the sums of applyColumnWidths: a Name column of 1180 with its left at 900 gives 900 + 1180 -
    // 80 = 2000.
    const int twips = newSize * kTwipsPerPixel;
    int splitter = 0;
    if (column == SeqListModel::ColName) {
        splitter = 1;
        layoutColumns(nameHeaderLeft() + twips - kSplitterWidth, -1);
    } else if (column == SeqListModel::ColSequence && m_kind == SeqListKind::Receive) {
        splitter = 2;
        // The Sequence column runs from one splitter strip to the next, so its width is the
        // distance between the positions and the strip cancels out.
        layoutColumns(-1, m_split1 + twips);
    } else {
        // Other columns have no splitter; their widths are put back.
        applyColumnWidths();
    }
    // Only with the button held down in the header, because the release is what hides the line
    // again.
    if (splitter != 0 && m_headerPressed)
        showSplitterLine(splitter);
}

void SeqListControl::showSplitterLine(int splitter)
{
    // 40 twips wide, centred on the 80-twip strip.
    constexpr int kLineWidthPx = (40 + kTwipsPerPixel / 2) / kTwipsPerPixel;
    // The strip's end is a viewport position and is mapped to the control, which is the line's
    // parent.
    const int stripLeft = m_view->viewport()->mapTo(this, QPoint(splitterStripEnd(splitter), 0)).x() -
                          SeqListDelegate::kSplitterStripPx;
    m_splitterLine->setGeometry(stripLeft + (SeqListDelegate::kSplitterStripPx - kLineWidthPx) / 2, m_view->y(),
                                kLineWidthPx, m_view->height());
    m_splitterLine->raise();
    m_splitterLine->show();
}

// --- keyboard and wheel ----------------------------------------------------------------------

bool SeqListControl::viewKeyPress(QKeyEvent* event)
{
    // A key during a drag ends it first, so nothing acts on a row the host's list
    // does not have in that order; Esc does nothing more.
    if (m_dragging) {
        // Keys other than Esc go on below and act after the drag has ended.
        endRowDrag(-1);
        if (event->key() == Qt::Key_Escape)
            return true;
    }
    const int key = event->key();
    const int selected = selectedRow();
    // Space and Delete need a sequence that is selected and in view. In other cases they are
    // swallowed further down, so the table does not act on them either.
    if (m_allowKeyboardControl && selected >= 0 && selected < rowCount() && rowInView(selected)) {
        if (key == Qt::Key_Space) {
            clickFirstColumn(selected);
            return true;
        }
        if (key == Qt::Key_Delete) {
            // Listeners get the selection first and the request second. The row stays in the list
            // until deleteRow is called.
            selectRow(selected);
            emit DeleteElement(selected);
            return true;
        }
    }
    // Editing is also offered for the place behind the last sequence and for a row scrolled out of
    // view. The key counts as handled even with nothing selected.
    if (key == Qt::Key_E && (event->modifiers() & Qt::ControlModifier) && m_allowKeyboardControl) {
        if (selected >= 0 && selected <= rowCount()) {
            selectRow(selected);
            emit Edit(selected);
        }
        return true;
    }
    // The popup from the keyboard: Cut, Copy and Paste have no other way.
    const bool menuKey = key == Qt::Key_Menu || (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey && m_allowKeyboardControl && selected >= 0 && selected <= rowCount()) {
        const QRect cell = cellRect(selected, SeqListModel::ColName);
        // The menu opens at the lower left corner of the name cell, as there is no mouse position
        // to take.
        openPopup(selected, m_view->viewport()->mapToGlobal(cell.bottomLeft()));
        return true;
    }
    // A first-column control never toggles by itself.
    if (key == Qt::Key_Space || key == Qt::Key_Delete)
        return true;
    // The arrows work even when keyboard control is switched off; left and right do the same as up
    // and down.
    if (key == Qt::Key_Down || key == Qt::Key_Right) {
        moveSelection(true);
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Left) {
        moveSelection(false);
        return true;
    }
    // Other keys are reported as not handled.
    return false;
}

void SeqListControl::wheelScroll(QWheelEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    int delta = event->angleDelta().y();
    // Some window systems turn the wheel sideways while Alt is held.
    if (delta == 0 && (mods & Qt::AltModifier))
        delta = event->angleDelta().x();
    // Accepted before the early returns, so that small steps and a wheel at the end of the list do
    // not scroll a parent.
    event->accept();
    if (delta == 0)
        return;
    // Small steps (touchpads, fine wheels) add up to a notch; a turn back starts afresh.
    if (m_wheelRest != 0 && (delta > 0) != (m_wheelRest > 0))
        m_wheelRest = 0;
    m_wheelRest += delta;
    // The division drops the fraction toward zero, so the rest keeps its sign in both directions.
    // Two steps of half a notch scroll once, on the second.
    const int notches = m_wheelRest / kWheelNotch;
    m_wheelRest -= notches * kWheelNotch;
    if (notches == 0)
        return;
    // Shift pages only when no other modifier is held; Ctrl with Shift moves by single rows.
    const bool shiftAlone =
        (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::ShiftModifier;
    const int step = shiftAlone ? m_scroll->pageStep() : 1;
    // Away from the user shows earlier rows; a page near an end stops at the end.
    const qint64 target = qint64(m_scroll->value()) - qint64(notches) * step;
    m_scroll->setValue(static_cast<int>(std::clamp<qint64>(target, m_scroll->minimum(), m_scroll->maximum())));
}

void SeqListControl::wheelEvent(QWheelEvent* event) { wheelScroll(event); }

// --- popup menu ---------------------------------------------------------------------------------

void SeqListControl::buildPopup()
{
    const bool send = m_kind == SeqListKind::Send;
    m_popup = new QMenu(this);
    m_popup->setObjectName(send ? QStringLiteral("mnuSendSeqListPopUp") : QStringLiteral("mnuReceiveSeqListPopUp"));
    const struct {
        PopupEntry entry;
        const char* name;
        const char* caption;
    } entries[] = {
        {EntryCut, "mnuPopUpCut", "Cut"},
        {EntryCopy, "mnuPopUpCopy", "Copy"},
        {EntryPasteBefore, "mnuPopUpPasteBefore", "Paste Before"},
        {EntryPasteAfter, "mnuPopUpPasteAfter", "Paste After"},
        {EntryDelete, "mnuPopUpDelete", "Delete"},
        {EntryEdit, send ? "mnuPopEdit" : "mnuPopUpEdit", "Edit\tCtrl+E"},
    };
    for (const auto& e : entries) {
        if (e.entry == EntryEdit)
            m_popup->addSeparator();
        QAction* a = m_popup->addAction(QString::fromLatin1(e.caption));
        a->setObjectName(QString::fromLatin1(e.name));
        // Copied for the connection, which outlives the local table.
        const int entry = e.entry;
        connect(a, &QAction::triggered, this, [this, entry] { popupEntryChosen(entry); });
        m_popupEntries[e.entry] = a;
    }
}

void SeqListControl::enablePopupEntries(int index)
{
    // The row is remembered as text for popupEntryChosen, which runs after the menu has opened.
    if (index != -1)
        m_popupTag = QString::number(index);
    // Called for a property change (-1) the entries are set as for a sequence row.
    const bool sequenceRow = index == -1 || index < rowCount();
    // Asked each time the popup opens, so the Paste entries follow the clipboard's present
    // content.
    const bool text = clipboardHasText(CF_PLAINTEXT);
    m_popupEntries[EntryCut]->setEnabled(m_allowManipulation && sequenceRow);
    m_popupEntries[EntryCopy]->setEnabled(m_allowManipulation && sequenceRow);
    m_popupEntries[EntryDelete]->setEnabled(m_allowManipulation && sequenceRow);
    m_popupEntries[EntryPasteAfter]->setEnabled(sequenceRow && text && m_allowManipulation);
    // The only manipulation left for the place behind the last sequence: pasting before it appends
    // to the list, and an empty list can be filled this way.
    m_popupEntries[EntryPasteBefore]->setEnabled(text && m_allowManipulation);
}

void SeqListControl::popupEntryChosen(int entry)
{
    bool numeric = false;
    // A tag that holds no number names no row, and nothing is sent.
    const int r = m_popupTag.toInt(&numeric);
    if (!numeric)
        return;
    switch (entry) {
    case EntryCut:
        emit CutElement(r);
        break;
    case EntryCopy:
        emit CopyElement(r);
        break;
    case EntryPasteBefore:
        emit PasteAtIndex(r);
        break;
    case EntryPasteAfter:
        // Pasting after row 2 is the same as pasting at index 3, so listeners need just one paste
        // signal.
        emit PasteAtIndex(r + 1);
        break;
    case EntryDelete:
        emit DeleteElement(r);
        break;
    case EntryEdit:
        emit Edit(r);
        break;
    default:
        break;
    }
}

void SeqListControl::openPopup(int index, const QPoint& globalPos)
{
    // The entries are set before the menu shows, and the row is stored before one of them can be
    // chosen.
    enablePopupEntries(index);
    m_popupRunner(*m_popup, globalPos);
}

// --- control events ----------------------------------------------------------------------------

void SeqListControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Lifted before the flush, as the refresh inside would otherwise return at once. The refresh
    // after it covers the case without a bulk.
    m_layoutSuspended = false;
    flushBulk();
    refreshVisibleRows();
}

void SeqListControl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // From now on refreshes are skipped, and ClearAll starts a bulk.
    m_layoutSuspended = true;
}

void SeqListControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layoutSuspended = false;
    flushBulk();
    // The parts are placed first, because the refresh reads the row count that fits from the
    // table's new height.
    placeParts();
    refreshVisibleRows();
    layoutColumns(-1, -1);
}

bool SeqListControl::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_lockIcons[0] || watched == m_lockIcons[1]) {
        // Icon 0 shows the locked state, so a click on it asks for state 1, and a click on icon 1
        // for state 0.
        if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A click on the shown icon turns the lock over.
            setLockState(watched == m_lockIcons[0] ? 1 : 0);
            return true;
        }
        return false;
    }
    // The bar's own wheel handling is bypassed, so the wheel moves the list by the same steps over
    // the bar as wheelScroll gives elsewhere.
    if (watched == m_scroll && type == QEvent::Wheel) {
        wheelScroll(static_cast<QWheelEvent*>(event));
        return true;
    }
    if (watched == m_view->horizontalHeader()->viewport()) {
        // Only noted, not consumed: the header needs the press itself to start resizing a section.
        if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_headerPressed = true;
        if (type == QEvent::MouseButtonRelease) {
            // The release ends the drag, and with it the right-edge limits in layoutColumns.
            m_splitterDragging = false;
            m_headerPressed = false;
            m_splitterLine->hide();
        }
        if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
            type == QEvent::Drop) {
            forwardDrag(event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SeqListControl::forwardDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // An enter event is a kind of move event in Qt, so one cast serves both.
        auto* move = static_cast<QDragMoveEvent*>(event);
        // Refused in advance: the drag is taken only if a handler of the signal accepts the event.
        // The second argument is 0 for enter, 1 for leave and 2 for a move.
        move->ignore();
        emit OLEDragOver(move, event->type() == QEvent::DragEnter ? 0 : 2);
        break;
    }
    case QEvent::DragLeave:
        // A leave carries no event, so handlers have to expect a null pointer with state 1.
        emit OLEDragOver(nullptr, 1);
        break;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // As with a move, the drop counts as refused unless a handler accepts it.
        drop->ignore();
        emit OLEDragDrop(drop);
        break;
    }
    default:
        break;
    }
}

// The table's drag events that the host left refused come on to the control; they
// have been reported already.
void SeqListControl::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the area outside the table, such as the scroll bar's strip, is reported here; otherwise
    // one movement would be signalled twice.
    if (!m_view->geometry().contains(event->position().toPoint()))
        forwardDrag(event);
}

void SeqListControl::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_view->geometry().contains(event->position().toPoint()))
        forwardDrag(event);
}

void SeqListControl::dragLeaveEvent(QDragLeaveEvent* event) { forwardDrag(event); }

void SeqListControl::dropEvent(QDropEvent* event)
{
    if (!m_view->geometry().contains(event->position().toPoint()))
        forwardDrag(event);
}
