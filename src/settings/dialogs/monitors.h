#pragma once
// The display monitors of the desktop, found by probing the virtual desktop on a grid,
// and the monitor that holds a point. The platform's geometry comes through
// MonitorPlatform, so the placement rules can be tried on any arrangement of monitors.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

// What the platform tells of its monitors, in pixels of the virtual desktop.
class MonitorPlatform {
public:
    // What monitorFromPoint does when no monitor holds the point.
    static constexpr std::int32_t MONITOR_DEFAULTTONULL = 0;
    static constexpr std::int32_t MONITOR_DEFAULTTOPRIMARY = 1;
    static constexpr std::int32_t MONITOR_DEFAULTTONEAREST = 2;

    virtual ~MonitorPlatform() = default;
    // 0 when the platform cannot tell its monitors apart.
    virtual int monitorCount() = 0;
    // The rectangle that holds every monitor.
    virtual QRect virtualScreen() = 0;
    // The primary screen.
    virtual QRect primaryScreen() = 0;
    // Handle (above 0) of the monitor holding the one-pixel rectangle at (x, y); when
    // none does, as flags says (0 for MONITOR_DEFAULTTONULL). -1 when the call fails.
    virtual std::int32_t monitorFromPoint(int x, int y, std::int32_t flags) = 0;
    // Rectangle and work area (without panels) of a monitor; false for an unknown handle.
    virtual bool monitorInfo(std::int32_t handle, QRect& rect, QRect& workArea) = 0;
};

// The screens of the running application (QGuiApplication::screens); handle n is the
// n-th screen.
class QtMonitorPlatform : public MonitorPlatform {
public:
    int monitorCount() override;
    QRect virtualScreen() override;
    QRect primaryScreen() override;
    std::int32_t monitorFromPoint(int x, int y, std::int32_t flags) override;
    bool monitorInfo(std::int32_t handle, QRect& rect, QRect& workArea) override;
};
MonitorPlatform& qtMonitorPlatform();

// Monitors given as rectangles (tests, and the layout rules' own checks). Handles are
// positions from 1; an empty list is a platform without monitor support.
class FixedMonitorPlatform : public MonitorPlatform {
public:
    struct Monitor {
        QRect rect;
        QRect workArea;
    };
    explicit FixedMonitorPlatform(QList<Monitor> monitors = {}, QSize screen = QSize(1024, 768));
    int monitorCount() override { return static_cast<int>(m_monitors.size()); }
    QRect virtualScreen() override;
    QRect primaryScreen() override;
    std::int32_t monitorFromPoint(int x, int y, std::int32_t flags) override;
    bool monitorInfo(std::int32_t handle, QRect& rect, QRect& workArea) override;

    // monitorFromPoint answers -1 (the platform's monitor calls are missing).
    bool failCalls = false;
    int probes = 0;

private:
    QList<Monitor> m_monitors;
    QSize m_screen;
};

// One monitor. Right and Bottom lie just outside it (Width = Right - Left).
class clsMonitor {
public:
    std::int32_t Handle = 0;
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    std::int32_t Top = 0;
    std::int32_t Bottom = 0;
    std::int32_t WorkLeft = 0;
    std::int32_t WorkRight = 0;
    std::int32_t WorkTop = 0;
    std::int32_t WorkBottom = 0;
};

class clsMonitors {
public:
    // Lists the monitors at once (Refresh).
    explicit clsMonitors(MonitorPlatform& platform);

    // In the order the probes found them: rows from the top, within a row from the
    // left. Keyed by the handle in decimal.
    const QList<clsMonitor>& Monitors() const { return m_monitors; }
    const clsMonitor* monitor(const QString& key) const;

    std::int32_t DesktopLeft() const;
    std::int32_t DesktopTop() const;
    std::int32_t DesktopWidth() const;
    std::int32_t DesktopHeight() const;

    // The monitor of the one-pixel rectangle at (x, y); dwFlags as the platform's.
    // -1 when the platform's monitor calls fail.
    std::int32_t GetMonitorFromXYPoint(std::int32_t x, std::int32_t y, std::int32_t dwFlags);

    // Lists the monitors again from empty.
    void Refresh();

    // Steps of the probe grid; a monitor at least this big always holds a probe.
    static constexpr int kProbeStepX = 640;
    static constexpr int kProbeStepY = 480;

private:
    MonitorPlatform& m_platform;
    QList<clsMonitor> m_monitors;
};
