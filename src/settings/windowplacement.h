#pragma once
// The main window's placement keys of section Settings. The window decides
// with the monitors present whether a stored placement is usable; this only
// reads and writes the values. Positions and sizes are in twips.
class SettingsStore;

struct WindowPlacementValues {
    bool MainMaximized = false;
    float MainLeft = 0;
    float MainTop = 0;
    float MainWidth = 0;
    float MainHeight = 0;
    bool dSplittVisible = true; // documentation and script area shown
    float vSplitt = 0;          // left of the vertical splitter
    float hSplitt = 0;          // top of the splitter between the sequence lists
    float dSplitt = 0;          // top of the splitter above the documentation area
    bool ShowScript = true;     // script tab selected

    bool operator==(const WindowPlacementValues&) const = default;
};

// MainMaximized, the position and size (a value that cannot be read stays 0)
// and dSplittVisible.
void readWindowPlacement(const SettingsStore& store, WindowPlacementValues& values);
// vSplitt, hSplitt, dSplitt with the given defaults, and ShowScript; read only
// when the stored placement is used.
void readSplitterPositions(const SettingsStore& store, WindowPlacementValues& values, float vDefault, float hDefault,
                           float dDefault);
void saveWindowPlacement(SettingsStore& store, const WindowPlacementValues& values);
