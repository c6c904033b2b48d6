/*
 * Checks how ProgramOptions moves settings between an in-memory store and its public values, and
 * what it tells the host given at construction. Loading is judged by the host's ordered call list,
 * the closing savers by the number of entries in each group, and normalizing by the cleaned values
 * together with a store that stays empty. The savers' test passes no host.
 */
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

#include "settingstestutil.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramOptions, LoadingFromTheStoreStartsWithTheWindowAndHandsOverTheChannels)
{
    MemorySettingsStore store;
    store.write(QStringLiteral("Communication"), QStringLiteral("CommChannelA"), QStringLiteral("LOCALIP:7"));
    store.write(QStringLiteral("Communication"), QStringLiteral("ChannelAliasB"), QStringLiteral("  Bee  "));
    RecordingHost host;
    ProgramOptions options(store, &host);
    options.loadAllSettings(false);
    // The layout call comes before the channels. LOCALIP:7 arrives as LOCALHOST:7, and channel B,
    // absent from the store, as COM2.
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("layout"), QStringLiteral("channels LOCALHOST:7 COM2")}));
    EXPECT_EQ(options.values.comm.ChannelAliasB, QStringLiteral("Bee"));
}

TEST(ProgramOptions, TheClosingSaversWriteOnlyTheirGroups)
{
    MemorySettingsStore store;
    ProgramOptions options(store);
    options.values = sampleUserOptions();
    options.savePaths();
    options.saveTextSetup();
    EXPECT_EQ(store.list(QStringLiteral("Settings")).size(), 4);
    EXPECT_EQ(store.list(QStringLiteral("TextSetup")).size(), 19);
    // These groups belong to neither saver, so an entry here means one wrote too much.
    for (const char* other : {"Colors", "Communication", "Stamp", "LogFile", "Edit", "Expert", "Scripting"})
        EXPECT_TRUE(store.list(QLatin1String(other)).isEmpty()) << other;
}

TEST(ProgramOptions, NormalizingCleansAndHandsOver)
{
    MemorySettingsStore store;
    RecordingHost host;
    ProgramOptions options(store, &host);
    options.values.comm.CommChannelA = QStringLiteral("QRL0");
    options.values.comm.CommChannelB = QStringLiteral("QRL1");
    options.values.comm.CommSpeed = 1;
    options.values.comm.QuorrelSignalingLevel = 7;
    options.normalizeCommSettings();
    EXPECT_EQ(options.values.comm.CommSpeed, 0);
    EXPECT_EQ(options.values.comm.QuorrelSignalingLevel, 0);
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("channels QRL0 QRL1")}));
    // Normalizing changes the values in memory only.
    EXPECT_TRUE(store.list(QStringLiteral("Communication")).isEmpty());
}

} // namespace
