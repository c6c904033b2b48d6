/*
 * Checks the memory store and the INI file store against the same promises: names match in any
 * case, a missing key gives the caller's default, and texts come back unchanged. The INI tests
 * mostly write with one store and read with a second one on the same path, or prepare the file by
 * hand, so that the file format is tested and not just the values held in memory. The two stores
 * differ in listing order and in which spelling of a name survives, and the tests pin down both.
 */
#include "settings/settingsstore.h"

#include "settingstestutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Texts that INI files are known to mangle: list commas, outer blanks, quotes,
// comment and escape characters, QSettings' own "@" marker, line breaks.
const QStringList kAwkwardTexts = {
    QStringLiteral("10,3,13,n,13,2,13,r,"),
    QStringLiteral("  leading and trailing  "),
    QStringLiteral(" , "),
    QStringLiteral("a;b#c=d"),
    QStringLiteral("\"quoted\" \\back\\slash"),
    QStringLiteral("@Variant(0)"),
    QStringLiteral("line1\r\nline2\n"),
    QStringLiteral("\u00e4\u20ac\u4e2d"),
    QString(),
};

TEST(MemorySettingsStore, NamesIgnoreCaseAndSectionsListInCreationOrder)
{
    MemorySettingsStore store;
    store.write(QStringLiteral("Recent"), QStringLiteral("Zeta"), QStringLiteral("1"));
    store.write(QStringLiteral("recent"), QStringLiteral("Alpha"), QStringLiteral("2"));
    // This hits the entry made as "Zeta": the value becomes 3, while the first spelling and the
    // first position stay.
    store.write(QStringLiteral("RECENT"), QStringLiteral("zeta"), QStringLiteral("3"));

    EXPECT_EQ(store.read(QStringLiteral("Recent"), QStringLiteral("ZETA"), QStringLiteral("d")), QStringLiteral("3"));
    EXPECT_EQ(store.read(QStringLiteral("Recent"), QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    const QList<SettingsPair> pairs = store.list(QStringLiteral("Recent"));
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[0], SettingsPair(QStringLiteral("Zeta"), QStringLiteral("3")));
    // Alpha stays second, so the list follows creation and not the alphabet.
    EXPECT_EQ(pairs[1], SettingsPair(QStringLiteral("Alpha"), QStringLiteral("2")));

    store.remove(QStringLiteral("Recent"), QStringLiteral("zeta"));
    EXPECT_EQ(store.list(QStringLiteral("Recent")).size(), 1);
}

TEST(IniSettingsStore, AwkwardTextsReadBackExactlyInANewInstance)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    {
        // The block destroys the first store before the second one opens the file. No flush() is
        // called, so ending the store has to be enough to keep the values.
        IniSettingsStore store(path);
        for (int i = 0; i < kAwkwardTexts.size(); ++i)
            store.write(QStringLiteral("Edit"), QStringLiteral("Key %1").arg(i), kAwkwardTexts[i]);
    }
    IniSettingsStore again(path);
    // The default "absent" separates a stored empty text, the last entry of the list, from a key
    // that was lost.
    for (int i = 0; i < kAwkwardTexts.size(); ++i)
        EXPECT_EQ(again.read(QStringLiteral("Edit"), QStringLiteral("Key %1").arg(i), QStringLiteral("absent")),
                  kAwkwardTexts[i])
            << i;
}

TEST(IniSettingsStore, HandTypedValuesWithCommasAreJoinedAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    // QSettings reads an unquoted value with commas as a list, so the store has to join the parts
    // again. The closing comma matters too: it stands for an empty last part that must not be
    // dropped. The blanks around 2000 are not part of the value.
    writeFileBytes(path, "[Edit]\nUsershortcuts=10,3,13,n,13,2,13,r,\n[Tweaks]\nMaximumSequenceLen= 2000 \n");
    IniSettingsStore store(path);
    EXPECT_EQ(store.read(QStringLiteral("Edit"), QStringLiteral("Usershortcuts"), QString()),
              QStringLiteral("10,3,13,n,13,2,13,r,"));
    EXPECT_EQ(store.read(QStringLiteral("Tweaks"), QStringLiteral("MaximumSequenceLen"), QString()),
              QStringLiteral("2000"));
}

TEST(IniSettingsStore, NamesOfAnotherCaseAreFoundAndReplacedNotDoubled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    // The first section holds its key in lower case only. The second holds two keys that differ
    // only in case, which a search ignoring case alone could not tell apart.
    writeFileBytes(path, "[tweaks]\nmaximumsequencelen=2000\n[Exact]\nKey=exact\nkey=other\n");
    IniSettingsStore store(path);
    EXPECT_EQ(store.read(QStringLiteral("Tweaks"), QStringLiteral("MaximumSequenceLen"), QString()),
              QStringLiteral("2000"));
    // An exact match wins over one of another case.
    EXPECT_EQ(store.read(QStringLiteral("Exact"), QStringLiteral("key"), QString()), QStringLiteral("other"));

    // The old lower-case entry must give way to this one. Otherwise the file would hold two values
    // for one name, and a reader could pick the old one.
    store.write(QStringLiteral("Tweaks"), QStringLiteral("MaximumSequenceLen"), QStringLiteral("3000"));
    store.flush();
    // A new store lists the file after the flush. Here the spelling of the last write wins, while
    // the memory store keeps the first.
    const QList<SettingsPair> pairs = IniSettingsStore(path).list(QStringLiteral("tweaks"));
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs[0], SettingsPair(QStringLiteral("MaximumSequenceLen"), QStringLiteral("3000")));
}

TEST(IniSettingsStore, ListsRecentPositionsInOrderAndRemoves)
{
    QTemporaryDir dir;
    IniSettingsStore store(dir.filePath(QStringLiteral("t.ini")));
    // Written as 3, 1, 4, 2 and listed as 1, 2, 3 once 4 is removed: the list follows the numbered
    // names and not the order of writing. The removal also uses another case than the write.
    for (int i : {3, 1, 4, 2})
        store.write(QStringLiteral("Recent"), QStringLiteral("RecentProject%1").arg(i), QString::number(i));
    store.remove(QStringLiteral("Recent"), QStringLiteral("recentproject4"));
    QStringList values;
    for (const SettingsPair& p : store.list(QStringLiteral("Recent")))
        values << p.second;
    EXPECT_EQ(values, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST(IniSettingsStore, UserStoreLivesUnderTravinel)
{
    // The test environment points the user scope at a temporary folder.
    IniSettingsStore store;
    store.write(QStringLiteral("Settings"), QStringLiteral("ProjectPath"), QStringLiteral("/p/"));
    // The raw file is read below, so the value must be on disk by now.
    store.flush();
    EXPECT_TRUE(store.fileName().endsWith(QStringLiteral("/Travinel/Travinel.ini"))) << store.fileName().toStdString();
    // Proves that the redirection is in force; without it the test would write into the real
    // configuration folder.
    EXPECT_FALSE(store.fileName().startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    EXPECT_TRUE(readFileBytes(store.fileName()).contains("[Settings]\nProjectPath=/p/"));
}

} // namespace

// A flush that cannot write says so, keeps every value and the file as it was, and
// the next flush tries again with its own result.
TEST(IniSettingsStore, AFailedFlushIsToldAndTheNextOneTriesAgain)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("conf"));
    const QString path = folder + QStringLiteral("/t.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        IniSettingsStore first(path);
        first.write(QStringLiteral("Colors"), QStringLiteral("Kept"), QStringLiteral("1"));
        first.write(QStringLiteral("Colors"), QStringLiteral("Gone"), QStringLiteral("2"));
        ASSERT_TRUE(first.flush());
    }
    // This store opens the file while it is still intact, so it knows "Kept" and "Gone" before the
    // file disappears. The write and the removal that follow are its unsaved changes.
    IniSettingsStore store(path);
    store.write(QStringLiteral("Colors"), QStringLiteral("New"), QStringLiteral("3"));
    store.remove(QStringLiteral("Colors"), QStringLiteral("Gone"));
    // The folder cannot take the file for a while: a file stands in its place.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A plain file under the folder's name blocks the path even for a user who may write anywhere,
    // which removing permissions would not do.
    writeFileBytes(folder, "not a folder");
    EXPECT_FALSE(store.flush());
    // The failed flush must drop neither the new value nor the removal, since the next flush still
    // has to write both.
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("New"), QString()), QStringLiteral("3"));
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("Gone"), QStringLiteral("none")),
              QStringLiteral("none"));
    // A second try with nothing changed in between must not report success merely because there
    // was no new write.
    EXPECT_FALSE(store.flush());

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The earlier errors must not stick to the store once the folder is back.
    EXPECT_TRUE(store.flush());
    IniSettingsStore again(path);
    // The old file was deleted with its folder, so "Kept" can only have come from what the store
    // still held. "Gone" must not return.
    const QList<SettingsPair> expected{{QStringLiteral("Kept"), QStringLiteral("1")},
                                       {QStringLiteral("New"), QStringLiteral("3")}};
    EXPECT_EQ(again.list(QStringLiteral("Colors")), expected);
}
