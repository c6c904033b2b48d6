#pragma once
// The page "Control Characters Shortcuts" of the Options dialog: a grid of the control
// characters (codes 0 to 31) and the codes 127 to 255 in which each gets a key
// combination with Ctrl or Alt, and each control character an editor letter. It edits
// a working copy of the shortcut table; a combination or letter belongs to at most one
// character, so giving it to one takes it from any other.
//
// Grid rows as the user sees them: 1 to 32 codes 0 to 31, 33 a separator, 34 to 162
// codes 127 to 255 (row 0 is the column head). Columns: 0 Dec, 1 Hex, 2 Char., 3 the
// hidden description, 4 Editor, 5 Shortcut.
#include "core/shortcuts.h"

#include <QWidget>

class QLabel;
class QTableWidget;

class ShortcutGridPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 163; // with the head row
    static constexpr int kSeparatorRow = 33;
    static constexpr int kEditorColumn = 4;
    static constexpr int kShortcutColumn = 5;

    explicit ShortcutGridPage(QWidget* parent = nullptr);

    // Takes a copy of the table, editing off, and draws the grid.
    void load(const ControlCharShortcutTable& table);
    // The copy as edited.
    const ControlCharShortcutTable& workingShortcuts() const { return m_workingShortcuts; }
    // The cell that waits for a key (grid row and column), -1 when none.
    int editRow() const { return m_editRow; }
    int editCol() const { return m_editCol; }

    void assignShortcut(int row, int keyCode, int shift);
    // A double click on a cell (grid row and column).
    void gridDblClick(int row, int column);

    static int keyCodeToEditorChar(int keyCode, int shift);
    static int gridRowToCharCode(int row);
    // An illegal code is a programming error (internal error 1003).
    static int charCodeToGridRow(int code);
    // The text of a cell of the grid (rows from 1; the head row 0 is the column head).
    QString cellText(int row, int column) const;
    QString toolTipText(int row, int column) const;

signals:
    // The warning of a double click that starts no edit (the dialog shows it).
    void warning(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFont cellFont() const;
    void fillShortcutGrid();
    void refreshShortcutGrid();
    void beginGridCellEdit(int row, int column);
    void assignEditorChar(int row, const QString& letter, bool takeFromOthers);
    // A key while a cell waits; true when the key was taken or ignored by the rules
    // (so the grid does nothing else with it).
    bool gridKeyDown(int keyCode, int shift);

    ControlCharShortcutTable m_workingShortcuts;
    int m_editRow = -1;
    int m_editCol = -1;

    // ---- controls (object names as in the comments) ----------------------------------
    QTableWidget* m_grid = nullptr; // gridCtrlCharacters
    QLabel* m_hint = nullptr;       // Label3
};
