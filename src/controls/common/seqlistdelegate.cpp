/*
 * Paints one cell of the list: the first column as a push button or a check box, the other columns
 * as a single line of text over the row's background. The paint method keeps nothing between
 * calls; it reads colours, captions and the pressed state from the model through roles. It gets
 * its geometry and shortened names from static helpers, which need no delegate object.
 */
#include "seqlistdelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

const QString kEllipsis = QStringLiteral("...");

// Send button as designed: 492 x 285 twips.
constexpr int kButtonWidthPx = 33;
// At 15 twips per pixel, 492 / 15 = 32.8 rounds to 33 and 285 / 15 is exactly 19.
constexpr int kButtonHeightPx = 19;

// Long sequences give texts of thousands of characters; only what can show in the
// column is handed to the text engine.
QString visiblePart(const QString& text, const QFontMetrics& metrics, int width)
{
    int narrowest = metrics.horizontalAdvance(QLatin1Char(' '));
    for (QChar c : {QLatin1Char('i'), QLatin1Char('l'), QLatin1Char('.'), QLatin1Char('|'), QLatin1Char('1')})
        narrowest = std::min(narrowest, metrics.horizontalAdvance(c));
    // Dividing by the narrowest sampled width estimates high: 90 px at 3 px each gives 90 / 3 + 2
    // = 32 characters. The excess is clipped when drawn, and max keeps a zero width from dividing.
    const qsizetype most = width / std::max(1, narrowest) + 2;
    return text.size() > most ? text.left(most) : text;
}

} // namespace

SeqListDelegate::SeqListDelegate(SeqListKind kind, QObject* parent) : QStyledItemDelegate(parent), m_kind(kind) {}

QString SeqListDelegate::fitNameCaption(const QString& name, const QFontMetrics& metrics, int labelWidth)
{
    const int room = labelWidth - kNameMarginPx;
    if (metrics.horizontalAdvance(name) <= room)
        return name;
    // In a very narrow column this can be negative; the search then ends at one character.
    const int limit = room - metrics.horizontalAdvance(kEllipsis);
    // The longest start that fits; a name keeps at least one character.
    qsizetype lo = 1;
    qsizetype hi = name.size();
    while (lo < hi) {
        // Rounds up so that the range always shrinks: with lo 1 and hi 2, rounding down would give
        // mid 1 and lo would never move.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (metrics.horizontalAdvance(name.left(mid)) <= limit)
            lo = mid;
        else
            hi = mid - 1;
    }
    return name.left(lo) + kEllipsis;
}

QRect SeqListDelegate::textArea(const QRect& cell, int column)
{
    QRect area = cell.adjusted(2, 0, -2, 0);
    // Replaces the 2 px right inset, so text ends before the splitter's strip; the third column
    // has no splitter on its right.
    if (column != SeqListModel::ColThird)
        area.setRight(cell.right() - kSplitterStripPx);
    return area;
}

QRect SeqListDelegate::stateControlRect(SeqListKind kind, const QRect& cell, const QWidget* widget)
{
    QSize size(kButtonWidthPx, kButtonHeightPx);
    if (kind == SeqListKind::Receive) {
        const QStyle* style = widget ? widget->style() : QApplication::style();
        size = QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
    }
    size = size.boundedTo(cell.size());
    // Centred with integer division: a 33 x 19 button in a 50 x 20 cell sits 8 px in and 0 px
    // down, the spare pixels falling right and below.
    return QRect(cell.left() + (cell.width() - size.width()) / 2, cell.top() + (cell.height() - size.height()) / 2,
                 size.width(), size.height());
}

void SeqListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
    const bool addNew = index.data(SeqListModel::AddNewRole).toBool();

    if (index.column() == SeqListModel::ColState) {
        if (!addNew) {
            QStyleOptionButton button;
            button.initFrom(widget);
            button.rect = stateControlRect(m_kind, option.rect, widget);
            const bool pressed = index.data(SeqListModel::StatePressedRole).toBool();
            // Overwrites the state taken from the widget, so its focus and hover don't show on
            // every row's control.
            button.state = QStyle::State_Enabled | (pressed ? QStyle::State_On : QStyle::State_Off);
            if (m_kind == SeqListKind::Send) {
                button.text = index.data(SeqListModel::ButtonCaptionRole).toString();
                button.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
                style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
            } else {
                style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &button, painter, widget);
            }
        }
        painter->restore();
        return;
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const QFontMetrics metrics(option.font);
        const QRect area = textArea(option.rect, index.column());
        const QString shown = index.column() == SeqListModel::ColName
                                  ? fitNameCaption(text, metrics, area.width())
                                  : visiblePart(text, metrics, area.width());
        // Still needed after shortening, since one character plus the dots may be wider than the
        // area. The restore below removes the clip before the next cell.
        painter->setClipRect(area);
        painter->setFont(option.font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    painter->restore();
}

QSize SeqListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    (void)index;
    return {option.rect.width(), 20};
}
