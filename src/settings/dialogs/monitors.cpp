/*
 * Finds which monitor a point lies on and lists the monitors of the desktop with their full and
 * work rectangles. Two platforms answer the same questions, one from the application's Qt screens
 * and one from a given list of rectangles. The monitor list asks its platform only through that
 * common interface: it probes a grid of points, turns each new handle into a rectangle and stores
 * the result. A handle is the index in the platform's list plus 1, which leaves 0 for "no monitor
 * there" and -1 for a failed lookup.
 */
#include "settings/dialogs/monitors.h"

#include "core/failurelog.h"

#include <QGuiApplication>
#include <QScreen>

#include <limits>

namespace {

// Handle of the monitor nearest to a point, by the distance to its rectangle.
template <typename RectOf>
std::int32_t nearestMonitor(int count, const RectOf& rectOf, const QPoint& p)
{
    // Stays 0, the handle for "no monitor", when count is 0.
    std::int32_t best = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < count; ++i) {
        const QRect r = rectOf(i);
        // 0 while the point is within the rectangle's horizontal span. QRect::right() is the last
        // column inside: for a rectangle from 0 with width 1920 it is 1919, so x = 2000 gives 81.
        const qint64 dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
        const qint64 dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
        // The squared distance is enough for comparing, and 64 bits hold squares that would
        // overflow an int.
        const qint64 d = dx * dx + dy * dy;
        // The strict comparison lets the earlier monitor win when two are equally near.
        if (d < bestDistance) {
            bestDistance = d;
            best = i + 1;
        }
    }
    return best;
}

} // namespace

// ---- the application's screens ------------------------------------------------------

int QtMonitorPlatform::monitorCount() { return static_cast<int>(QGuiApplication::screens().size()); }

QRect QtMonitorPlatform::virtualScreen()
{
    // Starts as a null rectangle, which united() ignores, so the origin is not drawn into the
    // result when no screen covers it.
    QRect all;
    for (QScreen* s : QGuiApplication::screens())
        all = all.united(s->geometry());
    return all;
}

QRect QtMonitorPlatform::primaryScreen()
{
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen the result is a null rectangle of width and height 0.
    return s ? s->geometry() : QRect();
}

// A screen that contains the point wins whatever the flags say; they only decide the answer for a
// point outside all screens. Where screens overlap, the first in the list is taken.
std::int32_t QtMonitorPlatform::monitorFromPoint(int x, int y, std::int32_t flags)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return -1;
    const QPoint p(x, y);
    for (qsizetype i = 0; i < screens.size(); ++i)
        if (screens[i]->geometry().contains(p))
            return static_cast<std::int32_t>(i + 1);
    // indexOf() gives -1 for a screen that is not in the list, and adding 1 turns that into 0, "no
    // monitor".
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return static_cast<std::int32_t>(screens.indexOf(QGuiApplication::primaryScreen()) + 1);
    if (flags == MONITOR_DEFAULTTONEAREST)
        return nearestMonitor(
            static_cast<int>(screens.size()), [&](int i) { return screens[i]->geometry(); }, p);
    return 0;
}

bool QtMonitorPlatform::monitorInfo(std::int32_t handle, QRect& rect, QRect& workArea)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Handles run from 1 to the number of screens. For others rect and workArea are left
    // untouched.
    if (handle < 1 || handle > screens.size())
        return false;
    rect = screens[handle - 1]->geometry();
    workArea = screens[handle - 1]->availableGeometry();
    return true;
}

MonitorPlatform& qtMonitorPlatform()
{
    // Created on the first call and shared by all callers from then on.
    static QtMonitorPlatform platform;
    return platform;
}

// ---- monitors given as rectangles -----------------------------------------------------

FixedMonitorPlatform::FixedMonitorPlatform(QList<Monitor> monitors, QSize screen)
    : m_monitors(std::move(monitors)), m_screen(screen)
{
    // A monitor given without a work area gets its whole rectangle as one.
    for (Monitor& m : m_monitors)
        if (m.workArea.isNull())
            m.workArea = m.rect;
}

QRect FixedMonitorPlatform::virtualScreen()
{
    QRect all;
    for (const Monitor& m : m_monitors)
        all = all.united(m.rect);
    return all;
}

QRect FixedMonitorPlatform::primaryScreen()
{
    // The primary monitor is the one at the origin, as on every desktop that has one.
    for (const Monitor& m : m_monitors)
        if (m.rect.topLeft() == QPoint(0, 0))
            return m.rect;
    // With no monitor at the origin the first in the list stands in; with an empty list, the
    // screen size given to the constructor, placed at the origin.
    return m_monitors.isEmpty() ? QRect(QPoint(0, 0), m_screen) : m_monitors.first().rect;
}

std::int32_t FixedMonitorPlatform::monitorFromPoint(int x, int y, std::int32_t flags)
{
    // Counted before the failure check, so failed lookups are included.
    ++probes;
    if (failCalls || m_monitors.isEmpty())
        return -1;
    const QPoint p(x, y);
    for (qsizetype i = 0; i < m_monitors.size(); ++i)
        if (m_monitors[i].rect.contains(p))
            return static_cast<std::int32_t>(i + 1);
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return 1;
    if (flags == MONITOR_DEFAULTTONEAREST)
        return nearestMonitor(
            static_cast<int>(m_monitors.size()), [&](int i) { return m_monitors[i].rect; }, p);
    return 0;
}

bool FixedMonitorPlatform::monitorInfo(std::int32_t handle, QRect& rect, QRect& workArea)
{
    if (handle < 1 || handle > m_monitors.size())
        return false;
    rect = m_monitors[handle - 1].rect;
    workArea = m_monitors[handle - 1].workArea;
    return true;
}

// ---- the monitor list -------------------------------------------------------------------

clsMonitors::clsMonitors(MonitorPlatform& platform) : m_platform(platform) { Refresh(); }

// The key is the handle in decimal, "2" for handle 2. The pointer leads into the list itself, so
// it must not be kept across Refresh(), which clears that list.
const clsMonitor* clsMonitors::monitor(const QString& key) const
{
    for (const clsMonitor& m : m_monitors)
        if (QString::number(m.Handle) == key)
            return &m;
    return nullptr;
}

std::int32_t clsMonitors::DesktopLeft() const
{
    return m_platform.monitorCount() != 0 ? m_platform.virtualScreen().left() : 0;
}

std::int32_t clsMonitors::DesktopTop() const
{
    return m_platform.monitorCount() != 0 ? m_platform.virtualScreen().top() : 0;
}

std::int32_t clsMonitors::DesktopWidth() const
{
    // Without monitors the size comes from the primary screen, while the left and top edges are
    // then 0.
    return m_platform.monitorCount() != 0 ? m_platform.virtualScreen().width() : m_platform.primaryScreen().width();
}

std::int32_t clsMonitors::DesktopHeight() const
{
    return m_platform.monitorCount() != 0 ? m_platform.virtualScreen().height()
                                          : m_platform.primaryScreen().height();
}

std::int32_t clsMonitors::GetMonitorFromXYPoint(std::int32_t x, std::int32_t y, std::int32_t dwFlags)
{
    try {
        return m_platform.monitorFromPoint(x, y, dwFlags);
    } catch (const std::exception& error) {
        // The failure is logged and becomes -1, the value the platforms themselves return for a
        // failed lookup, so callers have one case to handle.
        logPassedOverFailure(QStringLiteral("Finding the monitor of a point"), error);
        return -1;
    }
}

void clsMonitors::Refresh()
{
    m_monitors.clear();
    try {
        // Without monitors the list still gets one entry, sized like the primary screen; its right
        // and bottom edges equal its width and height because it is taken to begin at 0. Its
        // handle keeps the default value.
        if (m_platform.monitorCount() == 0) {
            const QRect screen = m_platform.primaryScreen();
            clsMonitor m;
            m.Right = m.Width = m.WorkRight = screen.width();
            m.Bottom = m.Height = m.WorkBottom = screen.height();
            m_monitors.append(m);
            return;
        }
        // The grid runs over the whole virtual desktop, wherever it begins: a desktop
        // whose left or top edge lies beyond the origin is covered as well.
        const qint64 left = DesktopLeft();
        const qint64 top = DesktopTop();
        // Added in 64 bits, like the loop counters, so that an edge near the 32-bit limit cannot
        // wrap.
        const qint64 right = left + DesktopWidth();
        const qint64 bottom = top + DesktopHeight();
        for (qint64 y = top; y <= bottom; y += kProbeStepY) {
            for (qint64 x = left; x <= right; x += kProbeStepX) {
                // Probes the middle of each grid cell. The flag makes a point in a gap between
                // monitors, or past the desktop's edge, give 0 instead of a substitute monitor.
                const std::int32_t handle = GetMonitorFromXYPoint(static_cast<std::int32_t>(x + kProbeStepX / 2),
                                                                  static_cast<std::int32_t>(y + kProbeStepY / 2),
                                                                  MonitorPlatform::MONITOR_DEFAULTTONULL);
                if (handle == 0)
                    continue;
                // A failed lookup ends the scan, but the monitors already found stay listed.
                if (handle < 0)
                    return;
                // A monitor larger than a grid cell is hit by several probes; only the first hit
                // adds it.
                if (monitor(QString::number(handle)))
                    continue;
                QRect rect, work;
                if (!m_platform.monitorInfo(handle, rect, work))
                    return;
                clsMonitor m;
                m.Handle = handle;
                m.Left = rect.left();
                m.Top = rect.top();
                // Right and Bottom lie one past the last pixel, unlike QRect::right(): left 0 and
                // width 1920 give 1920, not 1919. Width and Height below rely on this, and the
                // work area follows the same rule.
                m.Right = rect.left() + rect.width();
                m.Bottom = rect.top() + rect.height();
                m.Width = m.Right - m.Left;
                m.Height = m.Bottom - m.Top;
                m.WorkLeft = work.left();
                m.WorkTop = work.top();
                m.WorkRight = work.left() + work.width();
                m.WorkBottom = work.top() + work.height();
                m_monitors.append(m);
            }
        }
    } catch (const std::exception& error) {
        // What was found so far stays: a window is placed on the monitors known.
        logPassedOverFailure(QStringLiteral("Listing the monitors"), error);
    }
}
