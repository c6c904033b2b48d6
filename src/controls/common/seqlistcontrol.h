#pragma once
// What the Send and the Receive Sequence list controls share: the rows (one per
// sequence of the host's list, then the add-new row), the scroll bar, the column
// splitters kept in the user's settings, the selection, the keyboard, the popup menu,
// the mouse wheel, reordering rows by dragging with its lock, and the pass-through of
// drops. The control holds no sequence of its own: it shows what the host gives it and
// reports every user request as a signal, raised synchronously; the host may call any
// method from inside its handler (and refills the whole list after a change).
//
// A row drag runs on the view's own mouse events: nothing waits or loops while it
// lasts, so the host's main loop keeps serving traffic.
#include "seqlistmodel.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QAction;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QScrollBar;
class QTimer;
class QWheelEvent;
class SeqListDelegate;
class SeqListSettings;
class SeqListView;

class SeqListControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kRowHeightPx = 20;
    static constexpr int kHeaderHeightPx = 26;
    static constexpr int kScrollWidthPx = 17;
    // The lock's blink and the check for a drag whose button release went elsewhere.
    static constexpr int kLockTimerMs = 250;
    // While a dragged row is held past the first or last row in view, the list scrolls
    // one row per tick.
    static constexpr int kDragScrollMs = 200;
    static constexpr int kWheelNotch = 120;

    // Row mouse pointers: I-beam, vertical double arrow (row can be dragged or dropped
    // here), no-drop.
    enum Pointer { PointerIBeam = 3, PointerDrag = 7, PointerNoDrop = 12 };

    ~SeqListControl() override;

    // The store of the column splitter positions: they are read from it when it is set
    // (and at creation) and written back when the control leaves it (another store is
    // set, or the control ends). nullptr: positions are neither read nor written.
    void setColumnStore(SeqListSettings* store);
    SeqListSettings* columnStore() const { return m_columnStore; }

    // True (the default) lets the user reorder rows and enables Cut, Copy, Delete and
    // the pastes of the popup menu.
    bool allowManipulation() const { return m_allowManipulation; }
    void setAllowManipulation(bool allow);
    // True (the default) enables Space, Delete and Ctrl+E; the arrow keys work always.
    bool allowKeyboardControl() const { return m_allowKeyboardControl; }
    void setAllowKeyboardControl(bool allow) { m_allowKeyboardControl = allow; }

    // Removes every sequence row (a drag in progress is cancelled first).
    void ClearAll();
    // Shows row value first (clamped to the scroll range).
    void SetScrollPosition(int value);
    int GetScrollPosition() const;

    // --- inspection (the host's tests and the control's own) --------------------------
    // Number of sequence rows; the add-new row has this index.
    int rowCount() const { return m_model->sequenceRows(); }
    int selectedRow() const { return m_model->selectedRow(); }
    const SeqListRow& row(int index) const { return m_model->row(index); }
    // The name as the row shows it (shortened with "..." when it does not fit).
    QString nameCaption(int index) const;
    QString toolTipOf(int index, int column) const { return m_model->toolTipOf(index, column); }
    // Rows that fit below the first row in view (at most rowCount()).
    int visibleRows() const;
    bool rowInView(int index) const;
    // The cell's rectangle in view()->viewport() coordinates.
    QRect cellRect(int index, int column) const;
    // The first-column control's rectangle in viewport coordinates.
    QRect stateControlRect(int index) const;
    bool rowDragging() const { return m_dragging; }
    bool reorderAllowed() const { return m_reorderAllowed; }
    bool lockBlinkPending() const { return m_lockBlinkPending; }
    int mousePointer() const { return m_pointer; }
    // Splitter 1 (between name and sequence) or 2 (between sequence and third column), twips.
    int splitterPosition(int which) const { return which == 1 ? m_split1 : m_split2; }
    bool layoutSuspended() const { return m_layoutSuspended; }
    SeqListView* view() const { return m_view; }
    SeqListModel* model() const { return m_model; }
    QScrollBar* scrollBar() const { return m_scroll; }
    QLabel* lockIcon(int index) const { return m_lockIcons[index]; }
    QMenu* popupMenu() const { return m_popup; }
    QAction* popupEntry(const QString& objectName) const;
    QString popupTag() const { return m_popupTag; }

    // --- seams for tests ----------------------------------------------------------------
    // Shows the popup menu; the default pops it up without waiting. A test inspects the
    // menu and triggers an entry.
    using PopupRunner = std::function<void(QMenu& menu, const QPoint& globalPos)>;
    void setPopupRunner(PopupRunner runner);
    // The mouse buttons held now; the lock timer cancels a drag once the left one is up.
    using ButtonProbe = std::function<Qt::MouseButtons()>;
    void setButtonProbe(ButtonProbe probe);

    QSize sizeHint() const override;

signals:
    // Double click on a row, Ctrl+E, popup Edit; rowCount() asks for a new sequence.
    void Edit(int index);
    // A dragged row was dropped on another row.
    void ReOrder(int OldPosition, int NewPosition);
    void DeleteElement(int DeleteIndex);
    void CopyElement(int CopyIndex);
    void CutElement(int CopyIndex);
    void PasteAtIndex(int Index);
    // Something is dragged over the control (State 0 enter, 1 leave with no data,
    // 2 over) or dropped on it. The event starts refused; the host accepts it when it
    // takes the data. Its position is that of the part under the mouse.
    void OLEDragOver(QDropEvent* Data, int State);
    void OLEDragDrop(QDropEvent* Data);
    // The selected row after every selection request (-1 none), changed or not.
    void SelectIndex(int Index);

protected:
    SeqListControl(SeqListKind kind, const QString& settingsSection, const QString& splitterKey1,
                   const QString& splitterKey2, SeqListSettings* columnStore, QWidget* parent);

    // The public methods of the two controls.
    void addRow(const SeqListRow& row);
    // Index 0..rowCount()-1; others are ignored.
    void modifyRow(int index, const SeqListRow& row);
    void deleteRow(int index);
    void selectRowAndFocus(int index);
    // Ends a bulk refill the view was not told of row by row.
    void flushBulk();

    // The first-column control of sequence row index was clicked or Space was pressed.
    virtual void firstColumnClicked(int index) = 0;

    // Moves the selection (-1 or out of range: none) and raises SelectIndex.
    void selectRow(int index);
    // Drops (row >= 0) or cancels (-1) a row drag in progress.
    void endRowDrag(int index);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SeqListView;

    // Row engine.
    void refreshVisibleRows();
    void syncViewToScroll();
    void moveSelection(bool forward);
    void scrollToward(int index);
    void placeParts();
    void layoutColumns(int s1, int s2);
    void applyColumnWidths();
    void columnResizedByUser(int column, int newSize);
    void readColumnPositions();
    void writeColumnPositions();
    int nameHeaderLeft() const;

    // Popup menu.
    void buildPopup();
    void enablePopupEntries(int index);
    void popupEntryChosen(int entry);
    void openPopup(int index, const QPoint& globalPos);

    // Events of the view.
    // The column splitter (1 or 2) whose strip lies at x of the rows, 0 for none: the
    // splitters run the whole height of the list, not only through the header.
    int splitterStripAt(int x) const;
    // The right edge of a splitter's strip, in the rows' viewport.
    int splitterStripEnd(int splitter) const;
    // Puts the splitter line on the middle of the splitter's strip, as high as the list.
    void showSplitterLine(int splitter);
    void viewMousePress(QMouseEvent* event);
    void viewMouseMove(QMouseEvent* event);
    void viewMouseRelease(QMouseEvent* event);
    void viewMouseDoubleClick(QMouseEvent* event);
    bool viewKeyPress(QKeyEvent* event);
    void wheelScroll(QWheelEvent* event);
    void viewFocusLost();
    void forwardDrag(QEvent* event);

    // Row drag and lock.
    void rowMouseDown(int index, Qt::MouseButton button);
    void rowMouseMove(int index, const QPoint& pos);
    void rowMouseUp(int index, Qt::MouseButton button, const QPoint& globalPos);
    void dragStep(const QPoint& pos, bool fromTimer);
    int rowIndexFromPoint(const QPoint& pos);
    int dragScrollDirection(int target) const;
    void moveDraggedRow(int target);
    void setRowMousePointer(int pointer);
    void setLockState(int state);
    void startLockBlink();
    void lockTimerTick();
    void dragScrollTick();
    void clickFirstColumn(int index);
    // Selection without telling the host (the steps of a drag).
    void setSelection(int index);

    SeqListKind m_kind;
    QString m_settingsSection;
    QString m_splitterKey1;
    QString m_splitterKey2;
    SeqListSettings* m_columnStore = nullptr;

    SeqListModel* m_model = nullptr;
    SeqListDelegate* m_delegate = nullptr;
    SeqListView* m_view = nullptr;
    QScrollBar* m_scroll = nullptr;
    QLabel* m_lockIcons[2] = {nullptr, nullptr};
    QTimer* m_lockTimer = nullptr;
    QTimer* m_dragScrollTimer = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_popupEntries[6] = {};
    QString m_popupTag;
    PopupRunner m_popupRunner;
    ButtonProbe m_buttonProbe;

    bool m_allowManipulation = true;
    bool m_allowKeyboardControl = true;
    bool m_layoutSuspended = false;
    bool m_syncing = false;
    bool m_applyingColumns = false;
    bool m_splitterDragging = false;
    // A left press on the header is held: its section resizes are splitter drags.
    bool m_headerPressed = false;
    // The grey line that shows where a dragged splitter is, hidden when none is.
    QWidget* m_splitterLine = nullptr;
    // The splitter dragged in the rows (0 none), and where in its strip it was taken
    // (twips from its left).
    int m_rowSplitter = 0;
    int m_rowSplitterGrip = 0;
    int m_split1 = 2000;
    int m_split2 = 3000;
    int m_wheelRest = 0;

    // Mouse press in progress: the row pressed (-1 none), its button, where.
    int m_pressRow = -1;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    QPoint m_pressPos;
    // Row whose first-column control is held down (-1 none).
    int m_firstColumnPress = -1;

    // Row drag.
    bool m_dragging = false;
    int m_dragStartRow = -1;
    int m_dragCurrentRow = -1;
    int m_dragTargetRow = -1;
    int m_dragStartScroll = 0;
    QPoint m_dragLastPos;
    int m_pointer = PointerIBeam;
    bool m_reorderAllowed = false;
    bool m_lockBlinkPending = false;
};
