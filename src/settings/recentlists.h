#pragma once
// The four most recent projects, scripts and network channels. The lists live
// only in the options store (never in the options XML text) and are read and
// written there at every use. Position 1 is the most recent entry.
#include <QString>
#include <QStringList>

class SettingsStore;

enum RecentListKind : int {
    RecentProjects = 0, // section Recent, keys RecentProject1..4: folder and base name
    RecentScripts = 1,  // section RecentScripts, keys RecentScript1..4
    RecentNetworks = 2, // section RecentNetworks, keys RecentNetwork1..4: channel settings texts
};

constexpr int kRecentListSize = 4;

// Where the main window shows a project or script list.
class RecentMenuView {
public:
    virtual ~RecentMenuView() = default;
    // Makes the separator above the list's items visible.
    virtual void showRecentSeparator(RecentListKind kind) = 0;
    // Sets item index's caption (0..3) and makes it visible.
    virtual void showRecentItem(RecentListKind kind, int index, const QString& caption) = 0;
};

void recentListKeys(RecentListKind kind, QString& section, QString& keyPrefix);

// File paths are compared with their letter case (on Linux two names that
// differ only in case are two files); channel texts without it.
Qt::CaseSensitivity recentListCaseSensitivity(RecentListKind kind);

// Position 1..4 of a stored entry equal to entry (the highest when several
// are); 0 when none is.
int findInRecentList(const SettingsStore& store, RecentListKind kind, const QString& entry);

// Makes entry the entry at position 1, moving the ones above its old place
// down (or all, dropping position 4, when it is new).
void addToRecentList(SettingsStore& store, RecentListKind kind, const QString& entry);

// False, entries untouched, when position 1 is missing or empty; otherwise
// the values of all keys of the section in the store's order.
bool getRecentList(const SettingsStore& store, RecentListKind kind, QStringList& entries);

// Fills the menu items of a project or script list; nothing for channels or
// when position 1 is empty. Items once shown stay shown.
void refreshRecentMenu(const SettingsStore& store, RecentListKind kind, RecentMenuView& view);
