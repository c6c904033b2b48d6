/*
 * Provides the small clickable widgets the settings dialogs are built from. wrappedButtonRow ties
 * a button to a ClickLabel in both directions: a click on the text clicks the button, and the
 * label watches the button's events to copy its enabled state. ColorSwatch keeps its colour apart
 * from what it paints, and the two conversion functions turn colours into option integers and
 * back.
 */
#include "settings/dialogs/dialogwidgets.h"

#include "core/textutil.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickLabel::makeLink()
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setForegroundRole(QPalette::Link);
}

bool ClickLabel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it still goes on to the base class and the watched button.
    if (event->type() == QEvent::EnabledChange && watched->isWidgetType())
        setEnabled(static_cast<QWidget*>(watched)->isEnabled());
    return QLabel::eventFilter(watched, event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label does not count, so dragging off the text cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

QWidget* wrappedButtonRow(QAbstractButton* button, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    button->setParent(row);
    // The button gives up its own text, and buttonCaption then falls back to the accessible name
    // set here.
    button->setText(QString());
    button->setAccessibleName(text);
    auto* label = new ClickLabel(text, row);
    label->setWordWrap(true);
    label->setBuddy(button);
    QObject::connect(label, &ClickLabel::clicked, button, [button] {
        if (button->isEnabled()) {
            button->setFocus(Qt::MouseFocusReason);
            button->click();
        }
    });
    // The text looks disabled with its button.
    button->installEventFilter(label);
    // The filter reports changes only, so the starting state is copied once.
    label->setEnabled(button->isEnabled());
    layout->addWidget(button, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

QString buttonCaption(const QAbstractButton* button)
{
    if (!button->text().isEmpty())
        return button->text();
    return button->accessibleName();
}

ColorSwatch::ColorSwatch(QWidget* parent) : QLabel(parent)
{
    setFrameShape(QFrame::Box);
    setFixedSize(48, 20);
    setToolTip(QStringLiteral("Click to open color picker"));
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    updateLook();
}

void ColorSwatch::setColor(const QColor& color)
{
    m_color = color;
    updateLook();
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ColorSwatch::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // updateLook sets the palette, which itself sends a change event; reacting to EnabledChange
    // alone avoids a loop.
    if (event->type() == QEvent::EnabledChange)
        updateLook();
}

void ColorSwatch::updateLook()
{
    QPalette p = palette();
    // A disabled swatch keeps its colour visible, dimmed.
    QColor shown = m_color;
    // Only the painted copy is dimmed; color() still returns the full colour.
    if (!isEnabled())
        shown.setAlpha(110);
    p.setColor(QPalette::Window, shown);
    setPalette(p);
}

// For example 0xFF8000 gives red 0, green 128, blue 255.
QColor colorFromOption(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

int colorToOption(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

bool NumericKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Ctrl and Alt combinations pass unfiltered, so shortcuts keep working in the box.
        if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            int code = text[0].unicode();
            if (!filterNumericKey(code))
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
