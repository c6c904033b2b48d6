/*
 * Keeps each recent list as numbered keys in a settings store and reads them afresh at every
 * operation. A kind and a position are first turned into a section and a key. Adding an entry
 * depends on the search for an equal one, which decides how far the others move, and the menu
 * shows what reading the list returns.
 */
#include "recentlists.h"

#include "settings/settingsstore.h"

namespace {

struct ListKeys {
    QString section;
    QString prefix;
};

ListKeys keysOf(RecentListKind kind)
{
    ListKeys k;
    recentListKeys(kind, k.section, k.prefix);
    return k;
}

QString positionKey(const ListKeys& k, int position) { return k.prefix + QString::number(position); }

} // namespace

void recentListKeys(RecentListKind kind, QString& section, QString& keyPrefix)
{
    switch (kind) {
    case RecentProjects:
        section = QStringLiteral("Recent");
        keyPrefix = QStringLiteral("RecentProject");
        break;
    case RecentScripts:
        section = QStringLiteral("RecentScripts");
        keyPrefix = QStringLiteral("RecentScript");
        break;
    case RecentNetworks:
        section = QStringLiteral("RecentNetworks");
        keyPrefix = QStringLiteral("RecentNetwork");
        break;
    }
}

Qt::CaseSensitivity recentListCaseSensitivity(RecentListKind kind)
{
    return kind == RecentNetworks ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

int findInRecentList(const SettingsStore& store, RecentListKind kind, const QString& entry)
{
    const ListKeys k = keysOf(kind);
    int found = 0;
    // The loop goes on after a match, so a later equal position replaces an earlier one.
    for (int position = 1; position <= kRecentListSize; ++position)
        if (store.read(k.section, positionKey(k, position), QString()).compare(entry, recentListCaseSensitivity(kind))
            == 0)
            found = position;
    return found;
}

void addToRecentList(SettingsStore& store, RecentListKind kind, const QString& entry)
{
    const ListKeys k = keysOf(kind);
    const int position = findInRecentList(store, kind, entry);
    // Moves run from the higher position down, so each value is copied before its slot is
    // overwritten. With A, B, C, D stored and C added again, B goes to 3, A to 2 and C to 1, while
    // D stays. A match at position 1 moves nothing.
    if (position >= 2) {
        for (int i = position - 1; i >= 1; --i)
            store.write(k.section, positionKey(k, i + 1), store.read(k.section, positionKey(k, i), QString()));
    } else if (position == 0) {
        for (int i = kRecentListSize - 1; i >= 1; --i) {
            const QString value = store.read(k.section, positionKey(k, i), QString());
            // An empty slot is not copied here, since getRecentList takes every key of the section
            // and would return the empty value as an entry.
            if (!value.isEmpty())
                store.write(k.section, positionKey(k, i + 1), value);
        }
    }
    store.write(k.section, positionKey(k, 1), entry);
    store.flush();
}

bool getRecentList(const SettingsStore& store, RecentListKind kind, QStringList& entries)
{
    const ListKeys k = keysOf(kind);
    if (store.read(k.section, positionKey(k, 1), QString()).isEmpty())
        return false;
    entries.clear();
    for (const SettingsPair& p : store.list(k.section))
        entries.append(p.second);
    return true;
}

void refreshRecentMenu(const SettingsStore& store, RecentListKind kind, RecentMenuView& view)
{
    if (kind == RecentNetworks)
        return;
    QStringList entries;
    if (!getRecentList(store, kind, entries))
        return;
    view.showRecentSeparator(kind);
    // The section may hold more keys than the menu has items, hence the second bound.
    for (int index = 0; index < entries.size() && index < kRecentListSize; ++index)
        view.showRecentItem(kind, index, entries[index]);
}
