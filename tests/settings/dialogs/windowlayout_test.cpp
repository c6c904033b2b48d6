/*
 * Checks how the main window's position, size, splitters and tab are worked out from stored values
 * and a given set of monitors. Each test fills a memory store, has computeMainWindowLayout()
 * evaluate it against a fixed monitor list, and compares the result in twips. A stored placement
 * that is usable is taken over as it stands, and otherwise everything is derived from the primary
 * screen and the current window size. No real window or screen is involved.
 */
#include "settings/dialogs/monitors.h"
#include "settings/dialogs/windowlayout.h"
#include "settings/settingsstore.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTpp = 15; // twips per pixel
const QRect kPrimary(0, 0, 1920, 1080);
const QRect kLeftOfPrimary(-1920, 0, 1920, 1080);
// The window's size at the time of the load (before the stored one is applied).
constexpr float kWindowWidth = 9000;
constexpr float kWindowHeight = 6000;

// The splitter values differ from the defaults the same window would get (2700, 2400 and 11340 on
// the primary screen), so a mix-up of stored and default values shows. Both flags are false for
// the same reason: with nothing stored, the document area is visible and the tab is 2.
WindowPlacementValues stored(float left, float top, float width, float height)
{
    WindowPlacementValues v;
    v.MainLeft = left;
    v.MainTop = top;
    v.MainWidth = width;
    v.MainHeight = height;
    v.vSplitt = 4000;
    v.hSplitt = 3000;
    v.dSplitt = 7000;
    v.ShowScript = false;
    v.dSplittVisible = false;
    return v;
}

MainWindowLayout layoutFor(MemorySettingsStore& store, QList<FixedMonitorPlatform::Monitor> monitors,
                           bool failCalls = false)
{
    FixedMonitorPlatform platform(std::move(monitors));
    // With failCalls set the platform behaves as if the monitor functions were not available,
    // although the list is still there.
    platform.failCalls = failCalls;
    return computeMainWindowLayout(store, platform, kTpp, kTpp, kWindowWidth, kWindowHeight);
}

// The placement used when nothing usable is stored. On a 1920 x 1080 screen, left is 1920 * 15 / 6
// = 4800 twips, or 320 pixels, and the width is about two thirds of the screen. Two splitters are
// shares of the window size at load time, but dSplitt is a share of the screen height.
void expectDefaultPlacement(const MainWindowLayout& l, const QRect& screen)
{
    EXPECT_FALSE(l.placementValid);
    EXPECT_FLOAT_EQ(l.left, screen.width() * 15.0f / 6);
    EXPECT_FLOAT_EQ(l.top, screen.height() * 15.0f / 6);
    EXPECT_FLOAT_EQ(l.width, screen.width() * 15.0f * 0.667f);
    EXPECT_FLOAT_EQ(l.height, screen.height() * 15.0f * 0.667f);
    EXPECT_FLOAT_EQ(l.vSplitt, kWindowWidth * 0.3f);
    EXPECT_FLOAT_EQ(l.hSplitt, kWindowHeight * 0.4f);
    EXPECT_FLOAT_EQ(l.dSplitt, screen.height() * 15.0f * 0.7f);
    // No tab is chosen here, so l.tab has no meaning in this case and is not checked.
    EXPECT_FALSE(l.selectTab);
}

TEST(WindowLayout, FirstStartUsesTheDefaultPlacementWithoutTabAndNotMaximized)
{
    MemorySettingsStore store;
    const MainWindowLayout l = layoutFor(store, {{kPrimary, {}}});
    expectDefaultPlacement(l, kPrimary);
    EXPECT_FALSE(l.maximized);
    EXPECT_TRUE(l.docAreaVisible);
}

TEST(WindowLayout, StoredPlacementIsUsedOnlyWhileItsCornerProbesHitAMonitor)
{
    struct Case {
        const char* name;
        WindowPlacementValues values;
        QList<FixedMonitorPlatform::Monitor> monitors;
        bool failCalls;
        bool valid;
    };
    // Window on the monitor left of the primary (negative left), 1200 x 800 pixels.
    const WindowPlacementValues onLeftMonitor = stored(-1800 * 15, 100 * 15, 1200 * 15, 800 * 15);
    // Top-left corner 10 pixels inside the desktop's right edge: 5 % further lies off it.
    const WindowPlacementValues atRightEdge = stored(1910 * 15, 100 * 15, 1200 * 15, 800 * 15);
    // The left monitor spans x from -1920 to -1, so a window at -1800 is valid with that monitor
    // and lost without it. At x = 1910 just 10 of the window's 1200 pixel columns are on the
    // screen. When the monitor functions fail, position no longer counts, but a zero width or
    // height still rules the placement out.
    const QList<Case> cases{
        {"on the left monitor, still present", onLeftMonitor, {{kPrimary, {}}, {kLeftOfPrimary, {}}}, false, true},
        {"on the left monitor, since removed", onLeftMonitor, {{kPrimary, {}}}, false, false},
        {"corner inside, 5 % point outside", atRightEdge, {{kPrimary, {}}}, false, false},
        {"whole window on the primary", stored(100 * 15, 100 * 15, 800 * 15, 600 * 15), {{kPrimary, {}}}, false,
         true},
        {"no monitor functions: any non-zero size is used", onLeftMonitor, {{kPrimary, {}}}, true, true},
        {"zero width is never used", stored(100 * 15, 100 * 15, 0, 600 * 15), {{kPrimary, {}}}, true, false},
        {"zero height is never used", stored(100 * 15, 100 * 15, 800 * 15, 0), {{kPrimary, {}}}, false, false},
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        // Goes through the real save function, so the keys it writes must match those read back
        // below.
        saveWindowPlacement(store, c.values);
        const MainWindowLayout l = layoutFor(store, c.monitors, c.failCalls);
        // Names the case in the messages of the checks below, including those made inside
        // expectDefaultPlacement().
        SCOPED_TRACE(c.name);
        EXPECT_EQ(l.placementValid, c.valid);
        EXPECT_FALSE(l.docAreaVisible); // read in either case
        if (c.valid) {
            EXPECT_FLOAT_EQ(l.left, c.values.MainLeft);
            EXPECT_FLOAT_EQ(l.top, c.values.MainTop);
            EXPECT_FLOAT_EQ(l.width, c.values.MainWidth);
            EXPECT_FLOAT_EQ(l.height, c.values.MainHeight);
            EXPECT_FLOAT_EQ(l.vSplitt, 4000);
            EXPECT_FLOAT_EQ(l.hSplitt, 3000);
            EXPECT_FLOAT_EQ(l.dSplitt, 7000);
            EXPECT_TRUE(l.selectTab);
            // Tab 1 follows from ShowScript being stored as false.
            EXPECT_EQ(l.tab, 1);
        } else {
            // The stored splitters and tab are ignored.
            expectDefaultPlacement(l, kPrimary);
        }
    }
}

TEST(WindowLayout, MissingSplittersOfAUsablePlacementTakeTheirDefaultsAndTheScriptTab)
{
    MemorySettingsStore store;
    // Written key by key, because saveWindowPlacement() would store the splitters as well. The
    // values give a window of 800 x 600 pixels at (100, 100), fully on the primary screen.
    store.write(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("1500"));
    store.write(QStringLiteral("Settings"), QStringLiteral("MainTop"), QStringLiteral("1500"));
    store.write(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("12000"));
    store.write(QStringLiteral("Settings"), QStringLiteral("MainHeight"), QStringLiteral("9000"));
    const MainWindowLayout l = layoutFor(store, {{kPrimary, {}}});
    EXPECT_TRUE(l.placementValid);
    EXPECT_FLOAT_EQ(l.vSplitt, kWindowWidth * 0.3f);
    EXPECT_FLOAT_EQ(l.hSplitt, kWindowHeight * 0.4f);
    EXPECT_FLOAT_EQ(l.dSplitt, 1080 * 15 * 0.7f);
    // Unlike a rejected placement, a usable one selects a tab even if none was stored.
    EXPECT_TRUE(l.selectTab);
    EXPECT_EQ(l.tab, 2);
}

TEST(WindowLayout, AMaximizedWindowComesBackAtItsNormalPlaceAndIsMaximizedAgain)
{
    MemorySettingsStore store;
    WindowPlacementValues v = stored(300 * 15, 200 * 15, 1000 * 15, 700 * 15);
    // The rectangle and the maximized flag are independent: the normal size must survive, so that
    // the user gets it back when restoring the window.
    v.MainMaximized = true;
    saveWindowPlacement(store, v);
    const MainWindowLayout l = layoutFor(store, {{kPrimary, {}}});
    EXPECT_TRUE(l.placementValid);
    EXPECT_TRUE(l.maximized);
    EXPECT_FLOAT_EQ(l.left, 300 * 15);
    EXPECT_FLOAT_EQ(l.width, 1000 * 15);
}

TEST(WindowLayout, DefaultPlacementLandsOnThePrimaryScreenWhereverItLies)
{
    MemorySettingsStore store;
    // The primary screen is the one at the origin, and it is deliberately second in the list.
    // Taking the first entry instead would give a left of 1280 * 15 / 6 = 3200 rather than 6400.
    FixedMonitorPlatform platform({{QRect(-1280, 0, 1280, 1024), {}}, {QRect(0, 0, 2560, 1440), {}}});
    const MainWindowLayout l = computeMainWindowLayout(store, platform, kTpp, kTpp, kWindowWidth, kWindowHeight);
    EXPECT_FLOAT_EQ(l.left, 2560 * 15.0f / 6);
    EXPECT_FLOAT_EQ(l.height, 1440 * 15.0f * 0.667f);
}

} // namespace
