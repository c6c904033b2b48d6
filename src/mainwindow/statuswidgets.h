#pragma once
// Small widgets of the main window's status display: the five-panel status bar that
// lies below the toolbar, the modem-line panel with its six indicators, the underlined
// link labels and the titles that shorten themselves.
#include <QFrame>
#include <QLabel>

#include <array>

class QMouseEvent;

// A label drawn as a link (underlined, pointing hand); clicked on a left-button release.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text = QString(), QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A one-line label that gives way to its neighbours: with less room than its text
// needs it shows the start of the text and "...", and it never asks for more than the
// width of "..." (the rest of its row keeps its size).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    // The text as it is drawn at the present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A link label with its picture in front; both click alike.
class PictureLink : public QWidget {
    Q_OBJECT
public:
    PictureLink(const QPixmap& picture, const QString& text, QWidget* parent = nullptr);
    LinkLabel* label() const { return m_label; }
    QLabel* picture() const { return m_picture; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_picture;
    LinkLabel* m_label;
};

// One panel of the status bar: an optional picture and a text.
class StatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);
    QString text() const { return m_text->text(); }
    void setText(const QString& text);
    // The panel is never narrower than its text (other panels cut theirs).
    void keepTextWhole();
    void setPicture(const QPixmap& picture);
    void clearPicture();
    bool hasPicture() const { return m_hasPicture; }
    // The picture's cache key, for tests and for writing a picture only when it changes.
    qint64 pictureKey() const { return m_pictureKey; }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* m_picture;
    QLabel* m_text;
    bool m_hasPicture = false;
    qint64 m_pictureKey = 0;
};

// The status bar `sbStatusBar`: panels 1 to 5.
class StatusPanelBar : public QFrame {
    Q_OBJECT
public:
    explicit StatusPanelBar(QWidget* parent = nullptr);
    // index 1..5
    StatusPanel* panel(int index) const { return m_panels.at(static_cast<size_t>(index - 1)); }

signals:
    void panelDoubleClicked(int index);

private:
    std::array<StatusPanel*, 5> m_panels{};
};

// A round indicator of one modem line; its tag is "ON" while it shows the line on.
class LineIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LineIndicator(QWidget* parent = nullptr);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    QString tag;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};

// The modem-line panel `picFlowControl`: labels "RTS", "DTR", "CTS", "DSR", "DCD",
// "  RI" with an indicator below each.
class ModemLinePanel : public QFrame {
    Q_OBJECT
public:
    explicit ModemLinePanel(QWidget* parent = nullptr);
    QLabel* label(int index) const { return m_labels.at(static_cast<size_t>(index)); }
    LineIndicator* indicator(int index) const { return m_indicators.at(static_cast<size_t>(index)); }

signals:
    void lineDoubleClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLabel*, 6> m_labels{};
    std::array<LineIndicator*, 6> m_indicators{};
};
