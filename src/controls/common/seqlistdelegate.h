#pragma once
// Paints the cells of a sequence list: the Send button or the Active box in the first
// column, the name fitted into its column with "..." when it is too long, and the
// sequence and third texts cut at the column's edge.
#include "seqlistmodel.h"

#include <QStyledItemDelegate>

class QFontMetrics;

class SeqListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Strip at the right of the name and sequence columns that stands for the column
    // splitter (80 twips), and the room a fitted name keeps free (40 twips).
    static constexpr int kSplitterStripPx = 5;
    static constexpr int kNameMarginPx = 3;

    SeqListDelegate(SeqListKind kind, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The shown caption of a name in a label labelWidth pixels wide: the whole name
    // when it fits into the width less the margin, else as many of its first
    // characters as fit together with "..." (at least one).
    static QString fitNameCaption(const QString& name, const QFontMetrics& metrics, int labelWidth);
    // Where a text column draws its text inside its cell.
    static QRect textArea(const QRect& cell, int column);
    // Where the first-column control sits in its cell.
    static QRect stateControlRect(SeqListKind kind, const QRect& cell, const QWidget* widget);

private:
    SeqListKind m_kind;
};
