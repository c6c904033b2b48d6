/*
 * Chooses between the stored window placement and a default one and returns the result as a plain
 * struct, without touching a window. computeMainWindowLayout reads the stored values, has
 * isStoredPlacementUsable test them against the monitors, then fills position, size and splitters
 * from one source or the other. Placements are in twips while the monitor lookup takes pixels, so
 * toPixel converts in between.
 */
#include "settings/dialogs/windowlayout.h"

#include "settings/dialogs/monitors.h"

#include <cmath>

namespace {
std::int32_t toPixel(double twips, double twipsPerPixel)
{
    return static_cast<std::int32_t>(std::lround(twips / twipsPerPixel));
}
} // namespace

bool isStoredPlacementUsable(const WindowPlacementValues& v, clsMonitors& monitors, double tppX, double tppY)
{
    if (v.MainWidth == 0 || v.MainHeight == 0)
        return false;
    const std::int32_t h1 = monitors.GetMonitorFromXYPoint(toPixel(v.MainLeft, tppX), toPixel(v.MainTop, tppY),
                                                           MonitorPlatform::MONITOR_DEFAULTTONULL);
    if (h1 == 0)
        return false;
    if (h1 < 0)
        return true; // no monitor functions: nothing to test against
    // Worked out in twips before the conversion: left 1500 and width 9000 give 1950.
    const double insideX = v.MainLeft + v.MainWidth * 0.05;
    const double insideY = v.MainTop + v.MainHeight * 0.05;
    const std::int32_t h2 = monitors.GetMonitorFromXYPoint(toPixel(insideX, tppX), toPixel(insideY, tppY),
                                                           MonitorPlatform::MONITOR_DEFAULTTONULL);
    return h2 != 0;
}

MainWindowLayout computeMainWindowLayout(const SettingsStore& store, MonitorPlatform& platform, double tppX,
                                         double tppY, float windowWidth, float windowHeight)
{
    MainWindowLayout layout;
    WindowPlacementValues v;
    readWindowPlacement(store, v);
    bool valid = v.MainWidth != 0 && v.MainHeight != 0;
    if (valid) {
        clsMonitors monitors(platform);
        valid = isStoredPlacementUsable(v, monitors, tppX, tppY);
    }
    const QRect screen = platform.primaryScreen();
    const float screenWidth = static_cast<float>(screen.width() * tppX);
    const float screenHeight = static_cast<float>(screen.height() * tppY);
    if (valid) {
        layout.left = v.MainLeft;
        layout.top = v.MainTop;
        layout.width = v.MainWidth;
        layout.height = v.MainHeight;
    } else {
        // Leaves a sixth of the screen free at left and top: a width of 28800 twips gives left
        // 4800 and width about 19210.
        layout.left = static_cast<float>(screen.left() * tppX) + screenWidth / 6;
        layout.top = static_cast<float>(screen.top() * tppY) + screenHeight / 6;
        layout.width = screenWidth * 0.667f;
        layout.height = screenHeight * 0.667f;
    }
    layout.vSplitt = windowWidth * 0.3f;
    layout.hSplitt = windowHeight * 0.4f;
    layout.dSplitt = screenHeight * 0.7f;
    if (valid) {
        // The defaults computed above go in as arguments and the positions are taken from v
        // afterwards, so this call must stay between the two.
        readSplitterPositions(store, v, layout.vSplitt, layout.hSplitt, layout.dSplitt);
        layout.vSplitt = v.vSplitt;
        layout.hSplitt = v.hSplitt;
        layout.dSplitt = v.dSplitt;
        layout.selectTab = true;
        layout.tab = v.ShowScript ? 2 : 1;
    }
    layout.placementValid = valid;
    // Taken from v even when the placement itself was refused.
    layout.docAreaVisible = v.dSplittVisible;
    layout.maximized = v.MainMaximized;
    return layout;
}
