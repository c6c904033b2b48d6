/*
 * Holds the rows of a sequence list and answers the view's queries about them. The add-new row has
 * no entry in m_rows; it exists only as the extra index sequenceRows(). Outside a bulk append, row
 * changes go out as Qt's begin/end pairs or as dataChanged, so the view stays in step; between
 * beginBulkAppend and endBulkAppend these notices are held back and one model reset covers them
 * all. The selected and held rows are plain indexes beside the list, and inserting, removing or
 * moving rows does not shift them.
 */
#include "seqlistmodel.h"

#include <QApplication>
#include <QPalette>

namespace {
const QString kAddNewTip = QStringLiteral("Double click to add new sequence");
}

SeqListModel::SeqListModel(SeqListKind kind, QObject* parent)
    : QAbstractTableModel(parent), m_kind(kind), m_rowColour(188, 202, 216)
{
}

void SeqListModel::clearRows()
{
    // During a bulk append the reset is already open, so only the data is emptied here and
    // endBulkAppend announces it.
    if (m_bulk) {
        m_rows.clear();
        m_selected = -1;
        m_heldButton = -1;
        return;
    }
    beginResetModel();
    m_rows.clear();
    m_selected = -1;
    m_heldButton = -1;
    endResetModel();
}

void SeqListModel::insertSequenceRow(int index, const SeqListRow& row)
{
    if (m_bulk) {
        m_rows.insert(index, row);
        return;
    }
    // With three sequences, index 3 puts the new one in front of the add-new row, which then
    // becomes row 4.
    beginInsertRows({}, index, index);
    m_rows.insert(index, row);
    endInsertRows();
}

void SeqListModel::replaceRow(int index, const SeqListRow& row)
{
    m_rows[index] = row;
    rowChanged(index);
}

void SeqListModel::removeSequenceRow(int index)
{
    if (m_bulk) {
        m_rows.removeAt(index);
        return;
    }
    beginRemoveRows({}, index, index);
    m_rows.removeAt(index);
    endRemoveRows();
}

// The target is the index the row has afterwards: moving 0 to 2 turns A B C D into B C A D, while
// Qt is told destination 3. Equal indexes return early because Qt refuses a move onto itself, and
// endMoveRows must not follow a refused beginMoveRows.
void SeqListModel::moveSequenceRow(int from, int to)
{
    if (from == to)
        return;
    if (m_bulk) {
        m_rows.move(from, to);
        return;
    }
    // Qt counts the destination in the list before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_rows.move(from, to);
    endMoveRows();
}

void SeqListModel::setRowState(int index, int state)
{
    m_rows[index].state = state;
    rowChanged(index);
}

void SeqListModel::beginBulkAppend()
{
    if (m_bulk)
        return;
    // This reset stays open until endBulkAppend, so both calls must come as a pair.
    beginResetModel();
    m_bulk = true;
}

void SeqListModel::endBulkAppend()
{
    if (!m_bulk)
        return;
    // Cleared before the reset ends, so that changes made by a slot connected to modelReset are
    // announced normally.
    m_bulk = false;
    // The add-new row can be selected but has no button to hold. With five sequences, a selected
    // row 5 is kept, while a held row 5 is dropped.
    if (m_selected > sequenceRows())
        m_selected = -1;
    if (m_heldButton >= sequenceRows())
        m_heldButton = -1;
    endResetModel();
}

void SeqListModel::setSelectedRow(int row)
{
    // The new index is stored before either row is announced, because the view asks data() again
    // and must find the old row already unselected. The old index is checked too, as the list may
    // have shrunk since.
    const int old = m_selected;
    m_selected = row;
    if (old >= 0 && old <= sequenceRows())
        rowChanged(old);
    if (row >= 0 && row <= sequenceRows() && row != old)
        rowChanged(row);
}

void SeqListModel::setHeldButtonRow(int row)
{
    const int old = m_heldButton;
    // Mouse moves during a press pass the same row again and again; returning here saves a repaint
    // for each.
    if (old == row)
        return;
    m_heldButton = row;
    if (old >= 0 && old < sequenceRows())
        rowChanged(old);
    if (row >= 0 && row < sequenceRows())
        rowChanged(row);
}

void SeqListModel::rowChanged(int index)
{
    // All columns are announced, since the selection colours the whole row. In a bulk append the
    // closing reset makes the view read everything afresh.
    if (!m_bulk)
        emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

QString SeqListModel::toolTipOf(int index, int column) const
{
    if (index < 0 || index > sequenceRows())
        return {};
    // The number shown is the zero-based index, so the first row's name tip begins with "0:".
    const QString prefix = QString::number(index) + QStringLiteral(":  ");
    if (index == sequenceRows())
        return column == ColState ? QString() : kAddNewTip;
    const SeqListRow& r = m_rows[index];
    switch (column) {
    case ColState:
        if (m_kind == SeqListKind::Send)
            return prefix + (isPeriodic(r.third) ? QStringLiteral("Send this sequence periodically")
                                                 : QStringLiteral("Send this sequence"));
        // The inactive text starts with a blank of its own.
        return prefix + (r.state > 0 ? QStringLiteral("Active") : QStringLiteral(" Inactive, will be ignored"));
    case ColName:
        return prefix + r.name;
    default:
        return prefix + QStringLiteral("Double click to edit sequence");
    }
}

int SeqListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : sequenceRows() + 1;
}

int SeqListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SeqListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row();
    const int c = index.column();
    // The add-new row lies one past the end of m_rows, so each branch below must rule it out
    // before it reads m_rows[r].
    const bool addNew = r == sequenceRows();
    switch (role) {
    case Qt::DisplayRole:
        if (addNew || c == ColState)
            return {};
        if (c == ColName)
            return m_rows[r].name;
        return c == ColSequence ? m_rows[r].sequence : m_rows[r].third;
    case Qt::ToolTipRole:
        return toolTipOf(r, c);
    case Qt::BackgroundRole: {
        const QPalette pal = QApplication::palette();
        // The Send buttons keep their own colours; behind them lies the control.
        if (c == ColState && (m_kind == SeqListKind::Send || addNew))
            return m_rowColour;
        // A selected row of the Receive list is highlighted in the first column too; the Send list
        // has already returned its row colour there.
        if (r == m_selected)
            return pal.color(QPalette::Highlight);
        return addNew ? pal.color(QPalette::Base) : m_rowColour;
    }
    case Qt::ForegroundRole: {
        const QPalette pal = QApplication::palette();
        return r == m_selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText);
    }
    case ButtonCaptionRole:
        if (m_kind != SeqListKind::Send || addNew || c != ColState)
            return QString();
        return isPeriodic(m_rows[r].third) ? QStringLiteral(">..>") : QStringLiteral("--->");
    case StatePressedRole:
        if (addNew)
            return false;
        // Holding the mouse down presses only a Send button; a Receive box keeps showing its
        // stored state until that changes.
        return m_rows[r].state != 0 || (m_kind == SeqListKind::Send && r == m_heldButton);
    case AddNewRole:
        return addNew;
    default:
        return {};
    }
}

QVariant SeqListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const bool send = m_kind == SeqListKind::Send;
    switch (section) {
    case ColState:
        return send ? QStringLiteral("Send") : QStringLiteral("Active");
    case ColName:
        return QStringLiteral("Name");
    case ColSequence:
        return QStringLiteral("Sequence");
    case ColThird:
        return send ? QStringLiteral("Attribute") : QStringLiteral("Answer");
    default:
        return {};
    }
}

Qt::ItemFlags SeqListModel::flags(const QModelIndex& index) const
{
    // The control handles every click itself; the view selects nothing.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
