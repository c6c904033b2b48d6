#pragma once
// Small widgets of the settings dialogs: labels that act on a click, option buttons and
// check boxes whose long texts wrap (the text stands in a label beside the button and is
// the button's accessible name), and colour swatches.
#include <QColor>
#include <QLabel>

class QAbstractButton;
class QCheckBox;
class QRadioButton;

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text = QString(), QWidget* parent = nullptr);
    // Underlined with a hand pointer.
    void makeLink();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Follows the enabled state of the button it stands for.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Gives a control its object name, by which the focus checks and tests find it.
template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// The button with its wrapping text in one row; a click on the text clicks the button.
QWidget* wrappedButtonRow(QAbstractButton* button, const QString& text, QWidget* parent);
// The text a button shows (its own or the wrapping label's).
QString buttonCaption(const QAbstractButton* button);

// A rectangle showing a colour; a click asks for another.
class ColorSwatch : public QLabel {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateLook();
    QColor m_color;
};

// The key filter of numeric boxes: digits, blank, minus, the decimal separator and
// control keys pass; any other typed character is dropped with a beep.
class NumericKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Colours of the options (red in bits 0..7, green 8..15, blue 16..23) and back.
QColor colorFromOption(int value);
int colorToOption(const QColor& color);
