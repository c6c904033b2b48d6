#pragma once
// The rows of a sequence list control as an item model: one row per sequence the host
// gave, in the host's order, then the add-new row. The rows keep the texts as the host
// gave them (full names, single "&"), so whatever the view shows is drawn from them,
// never from a shortened caption.
//
// Columns: 0 the first-column control (Active box or Send button), 1 name,
// 2 sequence, 3 the third column (answer, or the Send list's hidden attribute).
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

enum class SeqListKind { Receive, Send };

// What one sequence row shows.
struct SeqListRow {
    QString name;
    QString sequence;
    // Receive: the answer's name. Send: the attribute letters ("R" periodic, "A" active).
    QString third;
    // Receive: the Active box (0 or 1). Send: the Send button is pressed (0 or 1).
    int state = 0;
};

class SeqListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColState = 0, ColName = 1, ColSequence = 2, ColThird = 3, ColumnCount = 4 };
    enum Role {
        // The Send button's caption ("--->" or ">..>"); empty where no button is drawn.
        ButtonCaptionRole = Qt::UserRole + 1,
        // The first-column control shows pressed (button) or ticked (box).
        StatePressedRole,
        // True for the add-new row.
        AddNewRole,
    };

    explicit SeqListModel(SeqListKind kind, QObject* parent = nullptr);

    SeqListKind kind() const { return m_kind; }
    // Number of sequence rows; the add-new row has this index.
    int sequenceRows() const { return static_cast<int>(m_rows.size()); }
    const SeqListRow& row(int index) const { return m_rows[index]; }

    // --- changes (indexes are checked by the callers) ---------------------------------
    void clearRows();
    // Inserts in front of row index (0..sequenceRows()).
    void insertSequenceRow(int index, const SeqListRow& row);
    void replaceRow(int index, const SeqListRow& row);
    void removeSequenceRow(int index);
    void moveSequenceRow(int from, int to);
    void setRowState(int index, int state);
    // Rows are appended without telling the view row by row; endBulkAppend tells it once.
    void beginBulkAppend();
    void appendRowInBulk(const SeqListRow& row) { m_rows.append(row); }
    void endBulkAppend();
    bool inBulkAppend() const { return m_bulk; }

    // The selected row (-1 none) and the row whose Send button is held down (-1 none);
    // both only change colours and pictures.
    int selectedRow() const { return m_selected; }
    void setSelectedRow(int row);
    int heldButtonRow() const { return m_heldButton; }
    void setHeldButtonRow(int row);

    // Send list: the row's attribute asks for the periodic toggle.
    static bool isPeriodic(const QString& attribute) { return attribute.contains(QLatin1Char('R')); }
    static bool isPeriodicActive(const QString& attribute)
    {
        return isPeriodic(attribute) && attribute.contains(QLatin1Char('A'));
    }

    // The texts of the tooltips, for row index.
    QString toolTipOf(int index, int column) const;
    QColor rowColour() const { return m_rowColour; }

    // --- QAbstractTableModel -------------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rowChanged(int index);

    SeqListKind m_kind;
    QList<SeqListRow> m_rows;
    int m_selected = -1;
    int m_heldButton = -1;
    bool m_bulk = false;
    QColor m_rowColour;
};
