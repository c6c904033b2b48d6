/*
 * Moves the main window's geometry between a record and the options store. Reading comes in two
 * halves that fill different fields and leave the others as they are, so the splitter defaults can
 * be passed in after the window's size has been read. Saving writes the fields of both halves and
 * then flushes the store.
 */
#include "windowplacement.h"

#include "settings/optionconvert.h"

namespace {
const QString kSection = QStringLiteral("Settings");

void readFloat(const SettingsStore& store, const char* key, float& value)
{
    // Set before parsing, so a record that is used again does not keep an old number when the text
    // cannot be read.
    value = 0;
    parseFloatOption(getOption(store, kSection, QLatin1String(key), QString()), value);
}
} // namespace

void readWindowPlacement(const SettingsStore& store, WindowPlacementValues& v)
{
    v.MainMaximized = getBoolSetting(store, kSection, QStringLiteral("MainMaximized"), false);
    readFloat(store, "MainLeft", v.MainLeft);
    readFloat(store, "MainTop", v.MainTop);
    readFloat(store, "MainWidth", v.MainWidth);
    readFloat(store, "MainHeight", v.MainHeight);
    v.dSplittVisible = getBoolSetting(store, kSection, QStringLiteral("dSplittVisible"), true);
}

void readSplitterPositions(const SettingsStore& store, WindowPlacementValues& v, float vDefault, float hDefault,
                           float dDefault)
{
    v.vSplitt = getFloatOption(store, kSection, QStringLiteral("vSplitt"), vDefault);
    v.hSplitt = getFloatOption(store, kSection, QStringLiteral("hSplitt"), hDefault);
    v.dSplitt = getFloatOption(store, kSection, QStringLiteral("dSplitt"), dDefault);
    v.ShowScript = getBoolSetting(store, kSection, QStringLiteral("ShowScript"), true);
}

// Writes each field whatever it holds. A new record filled by readWindowPlacement alone would
// store 0 for the three splitters, so both halves need their values first.
void saveWindowPlacement(SettingsStore& store, const WindowPlacementValues& v)
{
    saveBoolSetting(store, kSection, QStringLiteral("MainMaximized"), v.MainMaximized);
    saveFloatOption(store, kSection, QStringLiteral("MainLeft"), v.MainLeft);
    saveFloatOption(store, kSection, QStringLiteral("MainTop"), v.MainTop);
    saveFloatOption(store, kSection, QStringLiteral("MainWidth"), v.MainWidth);
    saveFloatOption(store, kSection, QStringLiteral("MainHeight"), v.MainHeight);
    saveFloatOption(store, kSection, QStringLiteral("vSplitt"), v.vSplitt);
    saveFloatOption(store, kSection, QStringLiteral("hSplitt"), v.hSplitt);
    saveFloatOption(store, kSection, QStringLiteral("dSplitt"), v.dSplitt);
    saveBoolSetting(store, kSection, QStringLiteral("dSplittVisible"), v.dSplittVisible);
    saveBoolSetting(store, kSection, QStringLiteral("ShowScript"), v.ShowScript);
    // One flush after the last key covers the whole placement.
    store.flush();
}
