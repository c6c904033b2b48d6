/*
 * Provides the widgets that the status display and link rows are built from; they hold no program
 * state beyond what they show. Double clicks on a status panel or a modem-line label, and clicks
 * on a link, leave as signals that carry at most an index. Panels are numbered from 1 and modem
 * lines from 0, and the caption and tooltip tables follow the same order.
 */
#include "mainwindow/statuswidgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
// The position in this table is the line index used for labels, indicators and lineDoubleClicked,
// so a new order here must be matched in StatusDisplay.
const char* const kLineCaptions[6] = {"RTS", "DTR", "CTS", "DSR", "DCD", "  RI"};
const char* const kLineTooltips[6] = {
    "Request To Send - Double click to change",
    "Data Terminal Ready - Double click to change",
    "Clear To Send",
    "Data Set Ready",
    "Data Carrier Detect",
    "Ring Indicator",
};
const char* const kPanelTooltips[5] = {
    "Communication Status",
    "Communication Window Display Mode",
    "Communication Channel(s)",
    "Baud Rate, Parity, Data Bits, Stop Bits",
    "Flow Control",
};
// Share of the bar's width per panel.
constexpr int kPanelStretch[5] = {5, 2, 4, 3, 3};
} // namespace

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::Link));
    setPalette(p);
    // Plain text shows characters such as "<" as they are instead of reading them as markup.
    setTextFormat(Qt::PlainText);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, even if the pointer has left it. The
    // test of the rectangle lets the user cancel a click by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

PictureLink::PictureLink(const QPixmap& picture, const QString& text, QWidget* parent)
    : QWidget(parent), m_picture(new QLabel(this)), m_label(new LinkLabel(text, this))
{
    m_picture->setPixmap(picture);
    m_picture->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_picture);
    layout->addWidget(m_label);
    layout->addStretch();
    connect(m_label, &LinkLabel::clicked, this, &PictureLink::clicked);
}

void PictureLink::mouseReleaseEvent(QMouseEvent* event)
{
    // The test against the picture's area leaves out the empty stretch at the end. It also keeps a
    // click on the label from counting twice, since the label has already emitted and its ignored
    // release travels up to this widget.
    if (event->button() == Qt::LeftButton && m_picture->geometry().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Only the width is replaced, by that of the ellipsis plus the margins; the height stays that
    // of a normal label, so the row keeps its height.
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + m.left() + m.right(),
            QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    // Draws the shortened text itself, because QLabel's own painting would cut text() off at the
    // edge without an ellipsis.
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), shownText(), foregroundRole());
}

StatusPanel::StatusPanel(QWidget* parent) : QFrame(parent), m_picture(new QLabel(this)), m_text(new QLabel(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 1, 3, 1);
    layout->setSpacing(3);
    m_picture->setFixedSize(16, 16);
    m_picture->hide();
    m_text->setTextFormat(Qt::PlainText);
    // An explicit minimum width takes the place of the label's own minimum size hint, so the
    // layout may shrink a panel below the width of its text.
    m_text->setMinimumWidth(10);
    // As high with a picture as without: the bar must not grow when the first comes.
    m_text->setMinimumHeight(m_picture->height());
    layout->addWidget(m_picture);
    layout->addWidget(m_text, 1);
}

void StatusPanel::setText(const QString& text)
{
    if (m_text->text() != text)
        m_text->setText(text);
}

// A minimum of 0 counts as not set, so the label's size hint, which follows the text, applies
// again.
void StatusPanel::keepTextWhole() { m_text->setMinimumWidth(0); }

void StatusPanel::setPicture(const QPixmap& picture)
{
    m_picture->setPixmap(picture);
    m_picture->show();
    m_hasPicture = true;
    // The key changes with the picture's content, so a caller can compare it without comparing
    // pixels.
    m_pictureKey = picture.cacheKey();
}

void StatusPanel::clearPicture()
{
    m_picture->clear();
    // A hidden picture takes no room in the layout, and the text gets its width back.
    m_picture->hide();
    m_hasPicture = false;
    m_pictureKey = 0;
}

void StatusPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QFrame::mouseDoubleClickEvent(event);
}

StatusPanelBar::StatusPanelBar(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        auto* panel = new StatusPanel(this);
        panel->setToolTip(QString::fromLatin1(kPanelTooltips[i]));
        // The display mode is a short fixed text; long channel or status texts may be cut.
        if (i == 1)
            panel->keepTextWhole();
        layout->addWidget(panel, kPanelStretch[i]);
        m_panels[static_cast<size_t>(i)] = panel;
        // The lambda copies i, since the loop variable is gone when the signal comes. Adding 1
        // gives the number that panel() expects: the first panel is stored at 0 and reported as 1.
        connect(panel, &StatusPanel::doubleClicked, this, [this, i] { emit panelDoubleClicked(i + 1); });
    }
}

LineIndicator::LineIndicator(QWidget* parent) : QWidget(parent)
{
    setFixedSize(10, 10);
    m_fill = palette().color(QPalette::Button);
}

void LineIndicator::setFillColor(const QColor& color)
{
    if (m_fill == color)
        return;
    m_fill = color;
    update();
}

void LineIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(m_fill);
    // The inset of half a pixel keeps the one-pixel outline inside the widget: at 10 by 10 the
    // ellipse runs from 0.5 to 9.5 and its pen covers 0 to 10.
    p.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}

ModemLinePanel::ModemLinePanel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 1, 6, 2);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(1);
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kLineCaptions[i]), this);
        label->setToolTip(QString::fromLatin1(kLineTooltips[i]));
        // QLabel has no double-click signal, so the panel watches its labels. The indicators are
        // not watched, and a double click on one emits nothing.
        label->installEventFilter(this);
        auto* indicator = new LineIndicator(this);
        indicator->setToolTip(label->toolTip());
        grid->addWidget(label, 0, i, Qt::AlignHCenter);
        grid->addWidget(indicator, 1, i, Qt::AlignHCenter);
        m_labels[static_cast<size_t>(i)] = label;
        m_indicators[static_cast<size_t>(i)] = indicator;
    }
}

bool ModemLinePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 6; ++i) {
            if (watched == m_labels[static_cast<size_t>(i)]) {
                emit lineDoubleClicked(i);
                // Returning true ends the handling of this double click; all other events go on to
                // the label as usual.
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}
