/*
 * Shows the character codes 0 to 31 and 127 upwards in a table and lets the user give each a key
 * combination, and the control characters an editor letter. load copies the shortcuts into
 * m_workingShortcuts and builds the cells. A double click marks a cell in m_editRow and m_editCol;
 * the next key presses go from eventFilter to gridKeyDown, which changes the working copy and
 * redraws the cells from it. Rows count from 1 here, with 0 for the header, so the table's own row
 * is one less.
 */
#include "settings/dialogs/shortcutgridpage.h"

#include "core/ansi.h"
#include "core/internalerror.h"
#include "core/keycodes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column widths from the twips of the design.
constexpr int kTwipsPerPixel = 15;
// At 15 twips per pixel the entries give 30, 30, 40, 0 and 46 pixels (700 / 15 rounded down). The
// sixth column has no entry because the header stretches it over the remaining width.
constexpr std::array<int, 5> kColumnTwips{450, 450, 600, 0, 700};

QString hexCode(int code) { return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper(); }

bool isCharacterRow(int row) { return ShortcutGridPage::gridRowToCharCode(row) >= 0; }

} // namespace

ShortcutGridPage::ShortcutGridPage(QWidget* parent) : QWidget(parent)
{
    m_grid = new QTableWidget(kRows - 1, 6, this);
    m_grid->setObjectName(QStringLiteral("gridCtrlCharacters"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_grid->setMinimumHeight(260);
    // The table opens no editor of its own, so the keys for a cell being edited are caught here,
    // before the table can use them for navigation.
    m_grid->installEventFilter(this);
    m_hint = new QLabel(QStringLiteral("Use combinations of Ctrl/Alt/Shift plus a regular key to define a new shortcut"),
                        this);
    m_hint->setObjectName(QStringLiteral("Label3"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_hint);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int tableRow, int column) { gridDblClick(tableRow + 1, column); });
}

// Edits go to the copy, not to the caller's table. fillShortcutGrid must create the cells first,
// since refreshShortcutGrid uses them without a null check.
void ShortcutGridPage::load(const ControlCharShortcutTable& table)
{
    copyUserShortcuts(m_workingShortcuts, table);
    m_editRow = -1;
    m_editCol = -1;
    fillShortcutGrid();
    refreshShortcutGrid();
}

// Row 1 is code 0 and row 32 is code 31; row 34 is 34 + 93 = 127. The header row 0 and the blank
// row 33 between the two ranges have no code and give -1.
int ShortcutGridPage::gridRowToCharCode(int row)
{
    if (row >= 1 && row <= 32)
        return row - 1;
    if (row >= 34 && row < kRows)
        return row + 93;
    return -1;
}

// Inverse of gridRowToCharCode: 31 gives row 32, 127 gives row 34 and 255 gives row 162. Codes 32
// to 126 have no row and raise an error; no value follows, so this counts on raiseInternalError
// not returning.
int ShortcutGridPage::charCodeToGridRow(int code)
{
    if (code >= 0 && code <= 31)
        return code + 1;
    if (code >= 127 && code <= 255)
        return code - 93;
    raiseInternalError(INTERR_OUT_OF_RANGE, QStringLiteral("illegal CharInteger"), QStringLiteral("frmOptions"));
}

// A letter's key code equals its upper-case character code, so without Shift 65 becomes 65 + 32 =
// 97, 'a'. Other keys, and combinations with Ctrl, give -1.
int ShortcutGridPage::keyCodeToEditorChar(int keyCode, int shift)
{
    if (shift & SHORTCUT_CTRL)
        return -1;
    if (keyCode >= 'A' && keyCode <= 'Z')
        return (shift & SHORTCUT_SHIFT) ? keyCode : keyCode + ('a' - 'A');
    return -1;
}

// The second column is not open to editing, so its first cell still has the normal font, which
// refreshShortcutGrid puts back into edited cells.
QFont ShortcutGridPage::cellFont() const
{
    const QTableWidgetItem* item = m_grid->item(0, 1);
    return item ? item->font() : m_grid->font();
}

void ShortcutGridPage::fillShortcutGrid()
{
    QTableWidget* g = m_grid;
    g->setHorizontalHeaderLabels(
        {QStringLiteral("Dec"), QStringLiteral("Hex "), QStringLiteral("Char."), QString(), QStringLiteral("Editor"),
         QStringLiteral(" Shortcut")});
    g->horizontalHeader()->setFont(font());
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    g->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics(g->horizontalHeader()->font());
    for (int c = 0; c < 5; ++c) {
        const int designWidth = kColumnTwips[static_cast<size_t>(c)] / kTwipsPerPixel;
        const int textWidth = metrics.horizontalAdvance(g->horizontalHeaderItem(c)->text()) + 12;
        g->setColumnWidth(c, std::max(designWidth, textWidth));
    }
    // Hidden but in use: column 3 holds the description from which toolTipText builds the tips.
    g->setColumnHidden(3, true);
    for (int row = 1; row < kRows; ++row) {
        const int code = gridRowToCharCode(row);
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            g->setItem(row - 1, c, item);
        }
        if (code < 0)
            continue;
        const ControlCharShortcut& e = m_workingShortcuts[static_cast<size_t>(code)];
        g->item(row - 1, 0)->setText(QString::number(code));
        g->item(row - 1, 1)->setText(hexCode(code));
        if (code < 32) {
            g->item(row - 1, 2)->setText(e.shortName);
            g->item(row - 1, 3)->setText(e.shortName + QStringLiteral(" (") + e.description + u')');
        } else {
            g->item(row - 1, 2)->setText(ansi::toChar(static_cast<unsigned char>(code)));
            g->item(row - 1, 3)->setText(QStringLiteral("ASCII code ") + QString::number(code) +
                                         QStringLiteral(" (HEX ") + hexCode(code) + u')');
        }
        // Runs after the texts are set, because toolTipText reads column 3 back from the table.
        for (int c = 0; c < 6; ++c)
            if (c != 3)
                g->item(row - 1, c)->setToolTip(toolTipText(row, c));
    }
}

// Rewrites text, colours and font of the two editable columns from m_workingShortcuts, which also
// removes the highlight and prompt that beginGridCellEdit put into a cell.
void ShortcutGridPage::refreshShortcutGrid()
{
    QTableWidget* g = m_grid;
    const int currentRow = g->currentRow();
    const int currentColumn = g->currentColumn();
    const QFont f = cellFont();
    const QPalette& p = palette();
    const QColor text = p.color(QPalette::Active, QPalette::WindowText);
    const QColor grey = p.color(QPalette::Disabled, QPalette::WindowText);
    const QColor back = p.color(QPalette::Active, QPalette::Base);
    for (int row = 1; row < kRows; ++row) {
        const int code = gridRowToCharCode(row);
        if (code < 0)
            continue;
        const ControlCharShortcut& e = m_workingShortcuts[static_cast<size_t>(code)];
        QTableWidgetItem* editor = g->item(row - 1, kEditorColumn);
        editor->setForeground(code < 127 ? text : grey);
        editor->setBackground(back);
        editor->setFont(f);
        editor->setText(code < 32 ? e.editorText : QString(ansi::toChar(static_cast<unsigned char>(code))));
        QTableWidgetItem* shortcut = g->item(row - 1, kShortcutColumn);
        shortcut->setForeground(text);
        shortcut->setBackground(back);
        shortcut->setFont(f);
        shortcut->setText(getShortcutKeyText(e.keyCode, e.shift));
    }
    if (currentRow >= 0 && currentColumn >= 0)
        g->setCurrentCell(currentRow, currentColumn);
}

// From here on eventFilter sends key presses to gridKeyDown. Rows count from 1, which leaves -1
// free to say that no cell is being edited.
void ShortcutGridPage::beginGridCellEdit(int row, int column)
{
    m_editRow = row;
    m_editCol = column;
    QTableWidgetItem* item = m_grid->item(row - 1, column);
    if (!item)
        return;
    item->setBackground(palette().color(QPalette::Active, QPalette::Highlight));
    item->setForeground(palette().color(QPalette::Active, QPalette::HighlightedText));
    QFont f = font();
    f.setUnderline(false);
    item->setFont(f);
    item->setText(column == kShortcutColumn ? QStringLiteral("Press new key combination...") : QStringLiteral("Char?"));
}

void ShortcutGridPage::gridDblClick(int row, int column)
{
    refreshShortcutGrid();
    if ((column != kEditorColumn && column != kShortcutColumn) || !isCharacterRow(row))
        return;
    if (column == kEditorColumn && gridRowToCharCode(row) >= 127) {
        emit warning(QStringLiteral("The editor character can only be set for control characters (ASCII code < 32)"));
        return;
    }
    beginGridCellEdit(row, column);
}

// False means that no cell is being edited; true covers both a key that was used and one that was
// ignored while the cell waits.
bool ShortcutGridPage::gridKeyDown(int keyCode, int shift)
{
    if (m_editRow <= 0 || m_editCol <= 0)
        return false;
    const bool plainDelete = (keyCode == vk::Delete || keyCode == vk::Back) && shift == 0;
    if (m_editCol == kShortcutColumn) {
        if (plainDelete) {
            assignShortcut(m_editRow, 0, 0);
        } else if (shift > 1 && keyCode < vk::F1 && keyCode != vk::Shift && keyCode != vk::Control &&
                   keyCode != vk::Menu && keyCode != 0) {
            // The test above refuses a modifier mask of 0 or 1, codes from vk::F1 up and the
            // modifier keys themselves, so pressing Ctrl on the way to Ctrl+K does not end the
            // wait.
            assignShortcut(m_editRow, keyCode, shift);
            m_editRow = -1;
            m_editCol = -1;
        } else {
            return true; // ignored, still waiting
        }
    } else {
        if (plainDelete) {
            assignEditorChar(m_editRow, QString(), true);
        } else {
            const int letter = keyCodeToEditorChar(keyCode, shift);
            if (letter < 0)
                return true;
            assignEditorChar(m_editRow, QString(QChar(letter)), true);
        }
        m_editRow = -1;
        m_editCol = -1;
    }
    refreshShortcutGrid();
    return true;
}

// A combination belongs to at most one character, so it is first taken from whichever entry has
// it. For a control character without an editor character a letter key also proposes one: Ctrl+K
// (75) proposes 'k' (107), which assignEditorChar accepts only if no entry uses it yet.
void ShortcutGridPage::assignShortcut(int row, int keyCode, int shift)
{
    for (ControlCharShortcut& e : m_workingShortcuts)
        if (e.keyCode == keyCode && e.shift == shift) {
            e.keyCode = 0;
            e.shift = 0;
        }
    const int code = gridRowToCharCode(row);
    if (code >= 0) {
        ControlCharShortcut& e = m_workingShortcuts[static_cast<size_t>(code)];
        e.keyCode = static_cast<qint16>(keyCode);
        e.shift = static_cast<qint16>(shift);
        if (code < 32 && e.editorText.isEmpty() && keyCode >= 'A' && keyCode <= 'Z') {
            const QChar letter(shift & SHORTCUT_SHIFT ? keyCode : keyCode + ('a' - 'A'));
            assignEditorChar(row, QString(letter), false);
        }
    }
    refreshShortcutGrid();
}

// With takeFromOthers the letter moves here from its present owner; without it, a letter in use
// stays where it is. The comparison is case-sensitive, so 'k' and 'K' are two letters. An empty
// letter clears just this row, as the loop then matches only entries that are already empty.
void ShortcutGridPage::assignEditorChar(int row, const QString& letter, bool takeFromOthers)
{
    bool taken = false;
    for (ControlCharShortcut& e : m_workingShortcuts)
        if (e.editorText == letter) {
            taken = true;
            if (takeFromOthers)
                e.editorText.clear();
        }
    if (!takeFromOthers && taken)
        return;
    const int code = gridRowToCharCode(row);
    if (code >= 0)
        m_workingShortcuts[static_cast<size_t>(code)].editorText = letter;
    refreshShortcutGrid();
}

QString ShortcutGridPage::cellText(int row, int column) const
{
    if (row == 0) {
        const QTableWidgetItem* head = m_grid->horizontalHeaderItem(column);
        return head ? head->text() : QString();
    }
    const QTableWidgetItem* item = m_grid->item(row - 1, column);
    return item ? item->text() : QString();
}

QString ShortcutGridPage::toolTipText(int row, int column) const
{
    if (!isCharacterRow(row))
        return QString();
    QString tip = cellText(row, 3);
    if (column == kEditorColumn)
        tip += row <= 32 ? QStringLiteral(" - Double click to enter new editor character (A - z)")
                         : QStringLiteral("- Editor character not to define");
    else if (column == kShortcutColumn)
        tip += QStringLiteral(" - Double click to enter new keyboard shortcut");
    return tip;
}

bool ShortcutGridPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress && m_editRow > 0 && m_editCol > 0) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int keyCode = virtualKeyFromQt(key->key(), key->modifiers());
        const int shift = shiftMaskFromQt(key->modifiers());
        const bool taken = gridKeyDown(keyCode, shift);
        // Keys of the dialog itself (Esc, Enter, Tab) go on when the cell did not take them.
        const bool dialogKey = shift <= SHORTCUT_SHIFT && (keyCode == vk::Escape || keyCode == vk::Return || keyCode == vk::Tab);
        const bool stillWaiting = m_editRow > 0;
        // gridKeyDown reports ignored keys as taken too. While the cell still waits, Esc, Enter
        // and Tab go on and keep their usual effect in the dialog; other taken keys stop here and
        // do not move the table's current cell.
        if (taken && !(dialogKey && stillWaiting))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
