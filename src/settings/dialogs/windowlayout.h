#pragma once
// Where the main window opens: the stored placement of section Settings when its
// top-left corner and the point 5 % of its size inside lie on a monitor present now,
// else a default placement on the primary screen. Positions and sizes in twips.
#include "settings/windowplacement.h"

class MonitorPlatform;
class SettingsStore;
class clsMonitors;

struct MainWindowLayout {
    bool placementValid = false;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    float vSplitt = 0; // left of the splitter between the sequence lists and the windows
    float hSplitt = 0; // top of the splitter between the two sequence lists
    float dSplitt = 0; // top of the splitter above the documentation area
    // Only with a valid placement the stored tab is selected: 1 documentation, 2 script.
    bool selectTab = false;
    int tab = 1;
    bool docAreaVisible = true;
    bool maximized = false;
};

// True when the stored placement may be used: non-zero size and, unless the platform
// cannot tell its monitors (-1), both probe points on a monitor.
bool isStoredPlacementUsable(const WindowPlacementValues& values, clsMonitors& monitors, double twipsPerPixelX,
                             double twipsPerPixelY);

// The whole decision of the main window's load. windowWidth and windowHeight: the
// window's size before the stored one is applied (the splitter defaults use it).
MainWindowLayout computeMainWindowLayout(const SettingsStore& store, MonitorPlatform& platform,
                                         double twipsPerPixelX, double twipsPerPixelY, float windowWidth,
                                         float windowHeight);
