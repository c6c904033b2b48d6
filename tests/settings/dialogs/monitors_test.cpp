/*
 * Checks how clsMonitors lists the monitors of a desktop and finds the one at a point.
 * FixedMonitorPlatform describes an arrangement as plain rectangles, and the constructor fills the
 * list from it. The list comes from probing points on a grid over the desktop, which explains both
 * its order and why a small monitor can be missed. Refresh() repeats the probing, and the last
 * test uses the application's real screens instead of fixed ones.
 */
#include "settings/dialogs/monitors.h"

#include <gtest/gtest.h>

namespace {

using Monitor = FixedMonitorPlatform::Monitor;

// Reduces the records to rectangles in list order, so one comparison covers positions, sizes and
// sequence.
QList<QRect> listed(const clsMonitors& monitors)
{
    QList<QRect> out;
    for (const clsMonitor& m : monitors.Monitors())
        out.append(QRect(m.Left, m.Top, m.Width, m.Height));
    return out;
}

TEST(Monitors, ArrangementsAreListedRowByRowFromTheTopLeft)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1920, 1080);
    const QRect upper(0, -1080, 1920, 1080);
    // Stands level with the primary monitor, with the same top of 0. Its negative left makes the
    // desktop begin at -1920.
    const QRect lowerLeft(-1920, 0, 1920, 1080);
    struct Case {
        const char* name;
        QList<Monitor> given;
        QList<QRect> expected;
    };
    // Three cases give the monitors in another order than expected, so a list that just copied the
    // platform's order would fail.
    const QList<Case> cases{
        {"one monitor", {{left, {}}}, {left}},
        {"side by side, given right first", {{right, {}}, {left, {}}}, {left, right}},
        {"stacked, given lower first", {{left, {}}, {upper, {}}}, {upper, left}},
        {"second monitor left of the primary", {{left, {}}, {lowerLeft, {}}}, {lowerLeft, left}},
        // The desktop begins right of the origin: the grid still covers all of it.
        {"desktop right of the origin", {{QRect(1920, 0, 1920, 1080), {}}, {QRect(3840, 0, 1920, 1080), {}}},
         {QRect(1920, 0, 1920, 1080), QRect(3840, 0, 1920, 1080)}},
    };
    for (const Case& c : cases) {
        FixedMonitorPlatform platform(c.given);
        clsMonitors monitors(platform);
        EXPECT_EQ(listed(monitors), c.expected) << c.name;
    }
}

TEST(Monitors, RecordsCarryRectangleWorkAreaAndHandleKeys)
{
    // The work area of the second monitor starts 30 lower and is 994 high, so its bottom is 30 +
    // 994 = 1024, the same as the monitor's.
    FixedMonitorPlatform platform({{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                   {QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994)}});
    clsMonitors monitors(platform);
    ASSERT_EQ(monitors.Monitors().size(), 2);
    const clsMonitor& m = monitors.Monitors()[1];
    EXPECT_EQ(m.Handle, 2);
    EXPECT_EQ(m.Left, 1920);
    // Right and Bottom lie one past the last pixel: 1920 + 1280 = 3200, where QRect::right() would
    // give 3199.
    EXPECT_EQ(m.Right, 3200);
    EXPECT_EQ(m.Top, 0);
    EXPECT_EQ(m.Bottom, 1024);
    EXPECT_EQ(m.Width, 1280);
    EXPECT_EQ(m.Height, 1024);
    EXPECT_EQ(m.WorkTop, 30);
    EXPECT_EQ(m.WorkBottom, 1024);
    EXPECT_EQ(m.WorkLeft, 1920);
    EXPECT_EQ(m.WorkRight, 3200);
    // The key is the handle written as text. The result points into the list itself, so it must
    // not be kept across a Refresh().
    EXPECT_EQ(monitors.monitor(QStringLiteral("2")), &monitors.Monitors()[1]);
    EXPECT_EQ(monitors.monitor(QStringLiteral("3")), nullptr);
    EXPECT_EQ(monitors.DesktopLeft(), 0);
    // The desktop encloses both monitors: 1920 + 1280 wide, and as high as the taller one.
    EXPECT_EQ(monitors.DesktopWidth(), 3200);
    EXPECT_EQ(monitors.DesktopHeight(), 1080);
}

TEST(Monitors, AMonitorOfAtLeast640By480IsAlwaysFoundASmallerOneMayBeMissed)
{
    // Probe columns are 640 apart, so a monitor 640 wide holds one wherever it begins. Starting at
    // 2233 it reaches to 2872 and holds column 2240; starting at 2559 it misses that one but holds
    // 2880.
    for (const QPoint at : {QPoint(1920, 0), QPoint(2233, 517), QPoint(1920 + 639, 1080 - 480), QPoint(3000, 77)}) {
        FixedMonitorPlatform platform({{QRect(0, 0, 1920, 1080), {}}, {QRect(at, QSize(640, 480)), {}}});
        clsMonitors monitors(platform);
        EXPECT_EQ(monitors.Monitors().size(), 2) << at.x() << "," << at.y();
    }
    // 300 x 200 between the probe columns 2240 and 2880 and above the first probe row.
    FixedMonitorPlatform platform({{QRect(0, 0, 1920, 1080), {}}, {QRect(2300, 0, 300, 200), {}}});
    clsMonitors monitors(platform);
    // The small monitor covers x from 2300 to 2599, so no probe hits it and the large one alone is
    // listed.
    EXPECT_EQ(monitors.Monitors().size(), 1);
}

TEST(Monitors, WithoutMonitorSupportOneEntryCoversTheScreenAndProbesFail)
{
    // No monitors but a screen size: this makes the class fall back to a single entry built from
    // that size.
    FixedMonitorPlatform platform({}, QSize(1280, 1024));
    clsMonitors monitors(platform);
    ASSERT_EQ(monitors.Monitors().size(), 1);
    const clsMonitor& m = monitors.Monitors()[0];
    EXPECT_EQ(m.Handle, 0);
    EXPECT_EQ(QRect(m.Left, m.Top, m.Width, m.Height), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(m.WorkRight, 1280);
    EXPECT_EQ(m.WorkBottom, 1024);
    EXPECT_NE(monitors.monitor(QStringLiteral("0")), nullptr);
    // -1 says that the question cannot be answered here, unlike 0, which means that no monitor
    // lies at the point.
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(10, 10, 0), -1);
    EXPECT_EQ(monitors.DesktopLeft(), 0);
    EXPECT_EQ(monitors.DesktopWidth(), 1280);
    EXPECT_EQ(monitors.DesktopHeight(), 1024);
}

TEST(Monitors, RefreshStartsFromEmptyAndStopsAtAFailure)
{
    FixedMonitorPlatform platform({{QRect(0, 0, 1920, 1080), {}}, {QRect(1920, 0, 1920, 1080), {}}});
    clsMonitors monitors(platform);
    // The constructor has already filled the list, so a refresh that did not empty it first would
    // end with 4 entries.
    monitors.Refresh();
    EXPECT_EQ(monitors.Monitors().size(), 2);
    platform.failCalls = true;
    monitors.Refresh();
    // After a failure the list is empty and does not keep the old monitors.
    EXPECT_TRUE(monitors.Monitors().isEmpty());
}

TEST(Monitors, PointLookupFollowsTheFlags)
{
    FixedMonitorPlatform platform({{QRect(0, 0, 1920, 1080), {}}, {QRect(1920, 0, 1920, 1080), {}}});
    clsMonitors monitors(platform);
    // Neighbouring pixels fall to different monitors: 1919 is the last column of the first and
    // 1920 the first of the second. A point at 5000 is past the desktop's end at 3840, so there
    // the flag decides the answer.
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(1919, 1079, MonitorPlatform::MONITOR_DEFAULTTONULL), 1);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(1920, 0, MonitorPlatform::MONITOR_DEFAULTTONULL), 2);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(5000, 0, MonitorPlatform::MONITOR_DEFAULTTONULL), 0);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(5000, 0, MonitorPlatform::MONITOR_DEFAULTTOPRIMARY), 1);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(5000, 0, MonitorPlatform::MONITOR_DEFAULTTONEAREST), 2);
}

TEST(Monitors, TheApplicationsScreensAnswerThroughTheSameInterface)
{
    // Number and size of the real screens differ between machines, so the checks are ones that
    // hold on any of them: the primary screen's centre has a monitor, and a point 100000 beyond
    // its right edge has none.
    MonitorPlatform& platform = qtMonitorPlatform();
    ASSERT_GE(platform.monitorCount(), 1);
    const QRect primary = platform.primaryScreen();
    clsMonitors monitors(platform);
    ASSERT_FALSE(monitors.Monitors().isEmpty());
    EXPECT_GT(monitors.GetMonitorFromXYPoint(primary.center().x(), primary.center().y(), 0), 0);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(primary.right() + 100000, 0, 0), 0);
}

} // namespace
