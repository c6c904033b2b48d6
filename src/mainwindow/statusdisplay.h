#pragma once
// The status display of the main window: the status bar below the toolbar with its five
// panels (communication status with the activity picture, display mode with the
// overload picture, channels, line settings, flow control), the modem-line panel in its
// own row, and their refreshes. A part of the main window; it reads the run through
// the window's PaneHost and gives its commands there.
#include <QObject>
#include <QString>

class ModemLinePanel;
class PaneHost;
class QTimer;
class QWidget;
class StatusPanelBar;

class StatusDisplay : public QObject {
    Q_OBJECT
public:
    static constexpr int kActivityTimerMs = 603;

    // The bar and the lines row go into parent (the window places them).
    StatusDisplay(PaneHost& host, QWidget* parent);

    QWidget* statusBar() const;
    QWidget* linesRow() const { return m_flowRow; }
    // The toolbar's picture set, which the overload picture follows.
    void setIconSet(int set) { m_iconSet = set; }

    // All five panels and the modem-line panel from the run state.
    void setStatusBar();
    // Panel 1: the communication status.
    void updateCommStatusPanel();
    // At most every 0.1 s: the modem lines and, while communication runs, panel 1.
    void updateAdditionalIndicators();
    // The modem-line panel's row is shown with the panel.
    void placeStatusLinesPanel();
    void updateStatusLinesIndicators(bool force);
    // The activity picture (traffic since the last tick) and the blinking overload picture.
    void TimerAnimation_Timer();
    // 1..10: the activity picture shown.
    int animationPicture() const { return m_animationPicture; }
    // Panel 2: a hint why the display changed (it cannot keep up); an empty hint
    // restores the panel.
    void showDisplayModeHint(const QString& hint);

private:
    void setStatusLineIndicator(int index, bool lineOn, bool force);
    void toggleStatusLine(int index);
    void statusPanelDoubleClick(int panel);

    PaneHost& m_host;
    StatusPanelBar* sbStatusBar = nullptr;
    ModemLinePanel* picFlowControl = nullptr;
    QWidget* m_flowRow = nullptr;
    QTimer* TimerAnimation = nullptr;
    double m_lastIndicatorUpdate = 0;
    int m_animationPicture = 0;
    bool m_overloadBlinkOn = false;
    int m_iconSet = 0;
};
