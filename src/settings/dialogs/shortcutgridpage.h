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

#include <functional>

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

    // Shows the warning of a double click that starts no edit (title "Options").
    std::function<void(const QString& text)> warn;

    ControlCharShortcutTable workingShortcuts;
    int editRow = -1;
    int editCol = -1;
    QTableWidget* gridCtrlCharacters = nullptr;
    QLabel* Label3 = nullptr;

    // Takes a copy of the table, editing off, and draws the grid.
    void load(const ControlCharShortcutTable& table);

    void fillShortcutGrid();
    void refreshShortcutGrid();
    void beginGridCellEdit(int row, int column);
    void assignShortcut(int row, int keyCode, int shift);
    void assignEditorChar(int row, const QString& letter, bool takeFromOthers);
    // A key while a cell waits; true when the key was taken or ignored by the rules
    // (so the grid does nothing else with it).
    bool gridKeyDown(int keyCode, int shift);
    // A double click on a cell (grid row and column).
    void gridDblClick(int row, int column);

    static int keyCodeToEditorChar(int keyCode, int shift);
    static int gridRowToCharCode(int row);
    // An illegal code is a programming error (internal error 1003).
    static int charCodeToGridRow(int code);
    // The text of a cell of the grid (rows from 1; the head row 0 is the column head).
    QString cellText(int row, int column) const;
    QString toolTipText(int row, int column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFont cellFont() const;
};
