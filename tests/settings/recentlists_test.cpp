/*
 * Runs the recent lists for projects, scripts and networks against a settings store, and then the
 * map from COM port numbers to device paths. The list tests write numbered keys directly, call the
 * code under test and read the positions back, so they check the stored layout as well as the
 * result. Menu updates go to a recording host, whose calls are compared as strings in order.
 * Stores in memory serve most tests; INI files are used where values have to survive reopening.
 */
#include "settings/comports.h"
#include "settings/programoptions.h"
#include "settings/recentlists.h"
#include "settings/settingsstore.h"

#include "settingstestutil.h"

#include "core/pathutil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

const QString kRecent = QStringLiteral("Recent");

// Positions 1..4 of a list, "-" for a missing key.
QStringList positions(const SettingsStore& store, RecentListKind kind)
{
    QString section, prefix;
    // Section and prefix depend on the kind: position 2 of the scripts is key "RecentScript2" in
    // section "RecentScripts".
    recentListKeys(kind, section, prefix);
    QStringList result;
    for (int i = 1; i <= 4; ++i)
        result << store.read(section, prefix + QString::number(i), QStringLiteral("-"));
    return result;
}

// Writes the positions directly instead of adding entries, so a test can start from states such as
// an empty position in the middle. Positions past the end of values are not written.
void fill(SettingsStore& store, RecentListKind kind, const QStringList& values)
{
    QString section, prefix;
    recentListKeys(kind, section, prefix);
    for (int i = 0; i < values.size(); ++i)
        store.write(section, prefix + QString::number(i + 1), values[i]);
}

QStringList list(std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* s : items)
        l << QLatin1String(s);
    return l;
}

TEST(RecentLists, KindsHaveTheirSectionsAndPrefixes)
{
    const std::tuple<RecentListKind, const char*, const char*> cases[] = {
        {RecentProjects, "Recent", "RecentProject"},
        {RecentScripts, "RecentScripts", "RecentScript"},
        {RecentNetworks, "RecentNetworks", "RecentNetwork"},
    };
    for (const auto& [kind, section, prefix] : cases) {
        QString s, p;
        recentListKeys(kind, s, p);
        EXPECT_EQ(s, QLatin1String(section));
        EXPECT_EQ(p, QLatin1String(prefix));
    }
}

TEST(RecentLists, AddingMovesEntriesDown)
{
    struct Case {
        const char* what;
        RecentListKind kind;
        QStringList before;
        const char* added;
        QStringList after;
    };
    // An entry already in the list moves to the top and only those above it move down: with
    // "TCP:X:1" at 3, A and B move and D stays at 4. Networks compare without regard to case and
    // take the new spelling. In the gap case /c is copied from 3 to 4, the empty 2 is skipped so 3
    // keeps /c, and /a moves to 2.
    const Case cases[] = {
        {"new entry to a full list", RecentProjects, list({"/a", "/b", "/c", "/d"}), "/e", list({"/e", "/a", "/b", "/c"})},
        {"entry at 3 in another case", RecentNetworks, list({"A", "B", "TCP:X:1", "D"}), "tcp:x:1",
         list({"tcp:x:1", "A", "B", "D"})},
        {"entry at 4", RecentScripts, list({"/a", "/b", "/c", "/d"}), "/d", list({"/d", "/a", "/b", "/c"})},
        {"entry at 2", RecentProjects, list({"/a", "/b", "/c"}), "/b", list({"/b", "/a", "/c", "-"})},
        {"entry at 1", RecentProjects, list({"/a", "/b"}), "/a", list({"/a", "/b", "-", "-"})},
        {"empty list", RecentProjects, {}, "/a", list({"/a", "-", "-", "-"})},
        {"file names keep their case", RecentProjects, list({"/a/Demo", "/b"}), "/a/demo",
         list({"/a/demo", "/a/Demo", "/b", "-"})},
        // An empty position is not copied down, so the one below it stays.
        {"gap in the list", RecentProjects, list({"/a", "", "/c"}), "/n", list({"/n", "/a", "/c", "/c"})},
    };
    for (const Case& c : cases) {
        // A new store for each case, as keys left by a longer list would show up in a shorter one.
        MemorySettingsStore store;
        fill(store, c.kind, c.before);
        addToRecentList(store, c.kind, QLatin1String(c.added));
        EXPECT_EQ(positions(store, c.kind), c.after) << c.what;
    }
}

TEST(RecentLists, SixAddsLeaveTheLastFourNewestFirst)
{
    MemorySettingsStore store;
    // Adding "5" pushes "1" off the end, and adding "6" pushes off "2".
    for (const char* e : {"1", "2", "3", "4", "5", "6"})
        addToRecentList(store, RecentNetworks, QLatin1String(e));
    EXPECT_EQ(positions(store, RecentNetworks), list({"6", "5", "4", "3"}));
}

TEST(RecentLists, FindGivesTheHighestEqualPosition)
{
    MemorySettingsStore store;
    // For networks X and x are equal, so both 1 and 3 match and the higher one is returned.
    // Positions count from 1, which leaves 0 free to mean not found.
    fill(store, RecentNetworks, list({"X", "Y", "x", "Z"}));
    EXPECT_EQ(findInRecentList(store, RecentNetworks, QStringLiteral("X")), 3);
    EXPECT_EQ(findInRecentList(store, RecentNetworks, QStringLiteral("W")), 0);
    // Project paths compare exactly, so "/p/x" at 2 is no match and the result is 1.
    fill(store, RecentProjects, list({"/p/X", "/p/x"}));
    EXPECT_EQ(findInRecentList(store, RecentProjects, QStringLiteral("/p/X")), 1);
}

TEST(RecentLists, AListWithoutPosition1IsEmptyForTheMenuAndTheReader)
{
    MemorySettingsStore store;
    fill(store, RecentProjects, list({"", "/b", "/c"}));
    // A value set beforehand shows that the reader leaves the caller's list alone when it returns
    // false. The entries at 2 and 3 do not count while position 1 is empty.
    QStringList entries = list({"untouched"});
    EXPECT_FALSE(getRecentList(store, RecentProjects, entries));
    EXPECT_EQ(entries, list({"untouched"}));
    RecordingHost host;
    refreshRecentMenu(store, RecentProjects, host);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(RecentLists, MenuShowsTheValuesInStoreOrderAtMostFour)
{
    MemorySettingsStore store;
    fill(store, RecentScripts, list({"/s1", "/s2", "/s3", "/s4"}));
    // The reader returns the values of the whole section, whatever their keys, so this one comes
    // back as a fifth entry. The limit of four is applied by the menu.
    store.write(QStringLiteral("RecentScripts"), QStringLiteral("Extra"), QStringLiteral("/x"));
    QStringList entries;
    ASSERT_TRUE(getRecentList(store, RecentScripts, entries));
    EXPECT_EQ(entries, list({"/s1", "/s2", "/s3", "/s4", "/x"}));
    RecordingHost host;
    refreshRecentMenu(store, RecentScripts, host);
    // The first number is the menu, 1 for scripts and 0 for projects; the second is the item's
    // index, counted from 0. The separator comes before the items.
    EXPECT_EQ(host.calls, list({"separator 1", "item 1 0 /s1", "item 1 1 /s2", "item 1 2 /s3", "item 1 3 /s4"}));

    // Networks have no menu of their own: the list is filled, yet the host gets no call.
    host.calls.clear();
    fill(store, RecentNetworks, list({"TCP:A:1"}));
    refreshRecentMenu(store, RecentNetworks, host);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(RecentLists, SetCurrentFileRecordsTheFileAndPutsItOnTop)
{
    MemorySettingsStore store;
    RecordingHost host;
    ProgramOptions options(store, &host);
    // Folder and name are stored apart in the options but joined for the recent list. The folder
    // therefore has to end in its separator.
    options.setCurrentFile(RecentProjects, QStringLiteral("/data/"), QStringLiteral("Demo"));
    EXPECT_EQ(options.values.paths.projectDirectory, QStringLiteral("/data/"));
    EXPECT_EQ(options.values.paths.projectName, QStringLiteral("Demo"));
    EXPECT_EQ(host.calls, list({"caption", "separator 0", "item 0 0 /data/Demo"}));

    // An empty folder stays empty in the options, while the list gets the current directory in
    // front, so the entry does not depend on where the program runs later.
    options.setCurrentFile(RecentScripts, QString(), QStringLiteral("Test"));
    EXPECT_EQ(options.values.paths.scriptDirectory, QString());
    EXPECT_EQ(options.values.paths.scriptName, QStringLiteral("Test"));
    EXPECT_EQ(positions(store, RecentScripts)[0], getCurrentDir() + QStringLiteral("Test"));

    host.calls.clear();
    // An empty name means no current file: the caption is updated, but the list and its menu stay
    // as they were.
    options.setCurrentFile(RecentProjects, QString(), QString());
    EXPECT_EQ(host.calls, list({"caption"}));
    EXPECT_EQ(positions(store, RecentProjects), list({"/data/Demo", "-", "-", "-"}));
}

TEST(RecentLists, PersistInTheIniStore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.ini"));
    {
        // The block ends this store before the second one opens the same path, so the values must
        // come from the file. The comma and the outer blanks are there because an INI format could
        // split or trim them.
        IniSettingsStore store(path);
        for (const char* e : {"/a, b", " /c ", "/d"})
            addToRecentList(store, RecentProjects, QLatin1String(e));
    }
    IniSettingsStore store(path);
    QStringList entries;
    ASSERT_TRUE(getRecentList(store, RecentProjects, entries));
    EXPECT_EQ(entries, list({"/d", " /c ", "/a, b"}));
}

TEST(ComPorts, MapReadsValidEntriesAndWritesOne)
{
    MemorySettingsStore store;
    store.write(QStringLiteral("ComPorts"), QStringLiteral("COM161"), QStringLiteral("/dev/serial/by-id/usb-x"));
    // The key is accepted in lower case, and the blanks around the path are removed.
    store.write(QStringLiteral("ComPorts"), QStringLiteral("com3"), QStringLiteral(" /dev/pts/4 "));
    // Each of these breaks a rule for the key: 0 and 257 are out of range, two have no valid
    // number, and one has another prefix. They are skipped without spoiling the valid entries.
    for (const char* bad : {"COM0", "COM257", "COMX", "PORT5", "COM"})
        store.write(QStringLiteral("ComPorts"), QLatin1String(bad), QStringLiteral("/dev/null"));
    // A valid port with an empty path gives no entry in the map.
    store.write(QStringLiteral("ComPorts"), QStringLiteral("COM9"), QString());
    QMap<int, QString> expected{{3, QStringLiteral("/dev/pts/4")}, {161, QStringLiteral("/dev/serial/by-id/usb-x")}};
    EXPECT_EQ(readComPortMap(store), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.ini"));
    {
        IniSettingsStore ini(path);
        ProgramOptions options(ini);
        // The second write for port 162 replaces the first, and port 300, being out of range, must
        // not appear when the map is read back.
        options.writeComPortEntry(162, QStringLiteral("/dev/ttyACM0"));
        options.writeComPortEntry(162, QStringLiteral("/dev/ttyACM1"));
        options.writeComPortEntry(300, QStringLiteral("/dev/ttyACM2"));
    }
    IniSettingsStore ini(path);
    EXPECT_EQ(readComPortMap(ini), (QMap<int, QString>{{162, QStringLiteral("/dev/ttyACM1")}}));
}

} // namespace
