#pragma once
// EditSequence: edits one sequence as a grid of small cells, one per code, in ASCII,
// HEX, Decimal or Binary. The host hands a sequence in as a -1 terminated array,
// reads it back the same way and learns of every change through Modify and of every
// cursor movement through CursorMove. Special characters (wildcards, function
// characters) can be inserted only when the host allows them.
//
// The cells are painted, not child widgets: each cell keeps what a small text box
// would (text, tag, colours, caret, maximum length; the tooltip follows from the
// code), and the keyboard, mouse and focus events of the one grid widget are
// dispatched to the cell they concern.
// Positions and sizes are kept in twips (15 per pixel), as the stored layouts are.
#include "core/listservices.h"
#include "core/sequence.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QScrollBar;
class EditSequencePicture;
class EditSequenceMessages;

// What happens when the length limit cuts codes; any other value behaves as MAX_SILENT.
enum MaxSeqNotifyType : int {
    MAX_SILENT = 0,
    MAX_BEEP = 1,
    MAX_MSGBOX = 2,
};

class EditSequence : public QWidget, public EditSequenceClipboard {
    Q_OBJECT
    Q_PROPERTY(int CharacterColorMode READ CharacterColorMode WRITE setCharacterColorMode)
    Q_PROPERTY(int EditMode READ EditMode WRITE setEditMode)
    Q_PROPERTY(int MaxSequenceLen READ MaxSequenceLen WRITE setMaxSequenceLen)
    Q_PROPERTY(int MaxSequenceNotify READ MaxSequenceNotify WRITE setMaxSequenceNotify)
    Q_PROPERTY(QString specialCharactersAllowed READ specialCharactersAllowed WRITE setSpecialCharactersAllowed)

public:
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kMaxSequenceLenLimit = 32000;
    // Default size of the control in twips.
    static constexpr int kDefaultWidthTwips = 2835;
    static constexpr int kDefaultHeightTwips = 1635;

    explicit EditSequence(QWidget* parent = nullptr);
    ~EditSequence() override;

    // --- the host's interface ----------------------------------------------------
    // 0: control characters highlighted in every edit mode; 1: only in ASCII mode.
    // Takes effect when cells are next drawn. Other values: internal error 1002.
    int CharacterColorMode() const { return m_characterColorMode; }
    void setCharacterColorMode(int value);
    // 0 ASCII, 1 HEX, 2 Decimal, 3 Binary; rebuilds the grid, keeps the codes.
    int EditMode() const { return m_editMode; }
    void setEditMode(int value);
    // 1..32000; lowering it cuts the content (with notification) and raises Modify.
    int MaxSequenceLen() const { return m_maxSequenceLen; }
    void setMaxSequenceLen(int value);
    int MaxSequenceNotify() const { return m_maxSequenceNotify; }
    void setMaxSequenceNotify(int value) { m_maxSequenceNotify = value; }
    // Number of cells holding a code (QWidget::size() gives the widget's size).
    int size() const { return static_cast<int>(m_content.size()); }
    // Symbols of the special characters the user may insert; the letter R selects the
    // receive wording of the popup. A change removes special codes no longer allowed.
    QString specialCharactersAllowed() const { return m_specialCharactersAllowed; }
    void setSpecialCharactersAllowed(const QString& text);

    // Loads the control-character shortcut table shared by every editor of the
    // process and redraws them all.
    void SetUserShortcuts(const QString& ShortCutString);
    void clear();
    // Codes up to the first -1, cut at MaxSequenceLen; raises Modify.
    void SetIntegerSequence(const SequenceArray& newSequence);
    // Commits every cell, then the codes followed by -1. A cell still being typed
    // without a code yet is left out.
    void GetIntegerSequence(SequenceArray& GetSequence);
    SequenceArray GetIntegerSequence();
    void SetSequenceClipboard(const SequenceArray& seqClip, const QString& sequComparison) override;
    void GetSequenceClipboard(SequenceArray& seqClip, QString& sequComparison) override;
    // Cursor and focus on cell Index (0..size); the caret at the end of its text or at
    // its start. Another index: internal error 1003.
    void SetCursor(int Index = 0, bool endOfText = true);
    int GetCursor() const { return m_cursorIndex; }
    bool labelIsSpecialCharacter(int Index) const;
    bool labelIsControlCharacter(int Index) const;

    // Message boxes (length limit, unreadable clipboard text) go through this; the
    // default shows a modal QMessageBox. The caller keeps ownership; nullptr restores
    // the default.
    void setMessages(EditSequenceMessages* messages);
    // Runs the popup menu; the default executes it modally at the position. A test
    // replaces it to inspect the menu and trigger an entry.
    using PopupRunner = std::function<void(QMenu& menu, const QPoint& globalPos)>;
    void setPopupRunner(PopupRunner runner);

    // --- pure helpers ---------------------------------------------------------------
    static QString makeAscTag(int code);
    // The code of a tag, -1 when it is none.
    static int readAscTag(const QString& tag);
    // True for every code of -1 or more, and for a special code whose symbol is listed.
    static bool isSpecialCharacterAllowed(int code, const QString& allowed);
    // The description part of a cell's tooltip.
    static QString getCharacterDescription(int code, bool restrictToAscii);

    // --- inspection (dialogs' tests and the control's own tests) -------------------
    int cellCount() const { return m_cellCount; }
    QString cellText(int index) const;
    QString cellTag(int index) const;
    QString cellToolTip(int index) const;
    QColor cellBackColor(int index) const;
    QColor cellForeColor(int index) const;
    bool cellVisible(int index) const;
    int cellMaxLength(int index) const;
    // Left, top, width, height in twips inside the picture.
    QRect cellGeometryTwips(int index) const;
    // The cell's rectangle in pixels of picture().
    QRect cellRect(int index) const;
    int caretPosition() const { return m_caretPosition; }
    // The caret shown in a cell (its own insertion point).
    int cellCaret(int index) const;
    // The cell that has the focus, -1 when none.
    int focusCell() const { return m_focusCell; }
    int markStart() const { return m_markStart; }
    int markEnd() const { return m_markEnd; }
    int cellsPerRow() const { return m_cellsPerRow; }
    int rowsPerPage() const { return m_rowsPerPage; }
    int charsPerCell() const { return m_charsPerCell; }
    QScrollBar* verticalScrollBar() const { return m_vscroll; }
    bool scrollBarShown() const { return m_scrollShown; }
    QWidget* picture() const;
    QMenu* popupMenu() const { return m_popup; }
    // The popup entry of that name (mnuPopupCut ... mnuFunctionBitmask), or nullptr.
    QAction* popupEntry(const QString& name) const;
    QString popupTag() const { return m_popupTag; }

    QSize sizeHint() const override;

signals:
    // The content may have changed.
    void Modify();
    // The cursor cell may have changed.
    void CursorMove(int cursorPosition);
    // The keyboard focus left the control for another widget of the window.
    void LostFocus();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class EditSequencePicture;

    struct Cell {
        QString text;
        QString tag;
        QColor fore;
        QColor back;
        bool marked = false;
        int maxLength = 1;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        bool visible = true;
        int selStart = 0;
    };
    struct SeparatorShape {
        int left = 0;
        int top = 0;
        bool visible = false;
    };
    struct KeyRow {
        int keyCode;
        int shift;
        int action;
        int parameter;
    };

    // Control (editsequence.cpp)
    void buildPopup();
    void updatePopupWording(bool receive);
    void runPopupEntry(int action, int parameter);
    void showPopup(const QPoint& globalPos);
    void layoutParts();
    void notifyModify();
    void notifyCursorMove(int position);
    SequenceArray contentArray() const;
    void showMessage(const QString& text);

    // Keyboard, mouse and focus of the cells (editsequencekeys.cpp)
    void buildKeyMap();
    bool cellKeyDown(int index, int keyCode, int shift, bool& shortcutUsed);
    void cellKeyPress(int index, int keyAscii);
    bool handleMappedKey(int cursor, int keyCode, int shift);
    bool executeEditAction(int cursor, int action, int parameter);
    void moveCursorOrSelection(int cursor, int action, int target);
    void deleteAtCursor(int index, int direction);
    void typeCharacter(int index, int keyAscii);
    void cellMouseDown(int index, Qt::MouseButtons buttons, int caret, const QPoint& globalPos);
    void cellMouseMove(int index, Qt::MouseButtons buttons, int x, int y);
    void cellDblClick(int index);
    void cellGotFocus(int index);
    void cellLostFocus(int index);
    void focusCell(int index);
    bool keyIsHandled(int keyCode, int shift) const;

    // Picture events (editsequencekeys.cpp)
    void pictureKeyPress(QKeyEvent* event);
    void pictureMousePress(QMouseEvent* event);
    void pictureMouseMove(QMouseEvent* event);
    void pictureDoubleClick(QMouseEvent* event);
    void pictureFocusIn(Qt::FocusReason reason);
    void pictureFocusOut(Qt::FocusReason reason);
    int cellAtPixel(const QPoint& pos) const;
    int caretFromPixel(int index, int xPixel) const;

    // Grid (editsequencegrid.cpp)
    void addCell();
    void removeLastCell();
    void commitCellText(int index);
    void showCellValue(int index);
    void initCell(int index);
    void colorCell(int index, bool marked);
    bool isCellMarked(int index) const;
    void repositionAllCells();
    void refreshAllCells();
    void positionCell(int index);
    void positionSeparator(int index);
    void positionScrollBar();
    void computeGridMetrics();
    void updateScrollRange();
    void setCellText(int index, const QString& text);
    QColor windowBackground() const;
    QColor buttonFace() const;
    static QColor controlCharColor() { return QColor(188, 202, 216); }
    void paintPicture(QPainter& painter);
    int scrollValue() const;

    // Selection, cursor, insertion, clipboard (editsequenceediting.cpp)
    void markOneCharacter(int index);
    void setMarkStart(int index);
    void dragMark(int index, int x, int y);
    void setMarkRange(int start, int end);
    bool hasSelection() const { return m_markStart >= 0 && m_markEnd >= 0; }
    void extendMark(int index, int direction);
    void paintMarks();
    void clearMark();
    int deleteSelection(bool leavePlaceholder);
    void cellRowColumn(int index, int& column, int& row) const;
    void cellPosition(int index, bool scrolled, int& x, int& y) const;
    int cellIndexFromPoint(int x, int y, bool addScroll) const;
    void SaveCursorPosition(int index, int caret);
    void placeCursor();
    void stepCursor(int direction, bool farSide);
    bool insertCellAt(int index, int code);
    bool insertSequence(int index, const ClSequence& sequence);
    void removeCellAt(int index);
    void moveCellContents(int destination, int source);
    void copySelectionToClipboard();
    void insertClipboardContents(int index);
    bool isCellEmpty(int index) const;
    int limitToMaxSequenceLen(int wanted);
    void removeDisallowedSpecials(QList<qint16>& sequence) const;

    // State
    QList<qint16> m_content; // one code per character cell; -1 while a cell is typed
    int m_cellCount = 0;
    int m_cursorIndex = -1;
    int m_caretPosition = 0;
    int m_markStart = -1;
    int m_markEnd = -1;
    ClSequence m_seqClip;
    QString m_sequComparison;
    int m_editMode = 0;
    int m_maxSequenceLen = 1024;
    int m_maxSequenceNotify = MAX_BEEP;
    int m_characterColorMode = 0;
    QString m_specialCharactersAllowed;
    std::vector<KeyRow> m_keyTable;

    // Grid
    std::vector<Cell> m_cells;            // cellCount + 1; the last is the end cell
    std::vector<SeparatorShape> m_separators;
    int m_charsPerCell = 1;
    int m_cellWidth = 270;
    int m_cellHeight = 315;
    int m_cellPitchX = 300;
    int m_cellPitchY = 315;
    int m_cellsPerRow = 1;
    int m_rowsPerPage = 1;
    int m_cellsPerPage = 1;
    bool m_layoutBusy = false;
    int m_pictureWidthTw = 0;
    int m_pictureHeightTw = 0;
    bool m_scrollShown = false;

    // Focus: the cell that has it (-1 none) and whether the picture holds the
    // keyboard focus of the window.
    int m_focusCell = -1;
    bool m_hasQtFocus = false;
    bool m_leaving = false;
    bool m_destroying = false;
    int m_pressCell = -1;

    // Parts
    EditSequencePicture* m_picture = nullptr;
    QScrollBar* m_vscroll = nullptr;
    QMenu* m_popup = nullptr;
    QAction* mnuPopupCut = nullptr;
    QAction* mnuPopUpCopy = nullptr;
    QAction* mnuPopupPaste = nullptr;
    QAction* mnuPopUpDelete = nullptr;
    QAction* mnuSeparator1 = nullptr;
    QAction* mnuMarkAll = nullptr;
    QAction* mnuSeparator2 = nullptr;
    QAction* mnuWildcardSingle = nullptr;
    QAction* mnuWildcardZeroSingle = nullptr;
    QAction* mnuSeparator3 = nullptr;
    QAction* mnuFunctionDelay = nullptr;
    QAction* mnuFunctionBreak = nullptr;
    QAction* mnuFunctionSignals = nullptr;
    QAction* mnuFunctionBitmask = nullptr;
    QString m_popupTag;
    PopupRunner m_popupRunner;
    EditSequenceMessages* m_messages = nullptr;
};
