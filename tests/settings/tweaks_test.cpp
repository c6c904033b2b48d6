/*
 * Checks how the "Tweaks" section becomes a Tweaks value: which defaults apply, how stored texts
 * are parsed and what happens to numbers outside their range. Tables pair a key and its stored
 * text with a pointer to the field it should set, so one loop covers many fields. loadTweaks()
 * gives a snapshot that later writes do not change, while the tap descriptions are read from the
 * store again at each call.
 */
#include "settings/settingsstore.h"
#include "settings/tweaks.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The member pointer ties the key in the store to the field it must reach, so a value that lands
// in the wrong field fails. It fits int fields; the booleans have a table of their own.
struct TweakCase {
    const char* key;
    const char* stored;
    int Tweaks::*field;
    int expected;
};

TEST(Tweaks, NoSectionGivesEveryDefault)
{
    MemorySettingsStore empty;
    const Tweaks t = loadTweaks(empty);
    // This comparison alone would still pass if a default were changed by mistake, as both sides
    // would change together. The lines below therefore pin the numbers themselves.
    EXPECT_EQ(t, Tweaks());
    EXPECT_TRUE(t.ScriptSafeSubset);
    EXPECT_EQ(t.MaximumSequenceLen, 1024);
    EXPECT_EQ(t.MaximumSequenceListSize, 1024);
    EXPECT_EQ(t.TimingTxFifoSize, 16);
    EXPECT_EQ(t.TimingBreakBitLength, 15);
    EXPECT_EQ(t.EditCharacterColorMode, 0);
    EXPECT_EQ(t.KavrinTimeMode, 1);
    EXPECT_EQ(t.RtfAnsiCodepage, 1252);
    EXPECT_FALSE(t.FrameBasedMatching);
    EXPECT_FALSE(t.NoParallelMatching);
    EXPECT_FALSE(t.ShowFrameErrors);
    EXPECT_EQ(t.ComWaitTimeout, 20);
}

// Out-of-range values are handled differently from key to key. Some are pulled to the nearest
// limit: 5000 becomes 4096, and a wait of 0 becomes 1. Modes and code pages fall back to their
// default instead: mode 3 gives 1, and page 436 gives 1252. Text that is no number gives the
// default, and so does a number that is far too large: 99999999999 gives 1024 and not the upper
// limit 4096. For the FIFO size, 300 gives 256 but 40000 gives the default 16.
TEST(Tweaks, EachNumberInsideBelowAndAboveItsRange)
{
    const TweakCase cases[] = {
        {"MaximumSequenceLen", "2000", &Tweaks::MaximumSequenceLen, 2000},
        {"MaximumSequenceLen", "5000", &Tweaks::MaximumSequenceLen, 4096},
        {"MaximumSequenceLen", "100", &Tweaks::MaximumSequenceLen, 1024},
        {"MaximumSequenceLen", "99999999999", &Tweaks::MaximumSequenceLen, 1024},
        {"MaximumSequenceLen", "many", &Tweaks::MaximumSequenceLen, 1024},
        {"MaximumSequenceListSize", "1500", &Tweaks::MaximumSequenceListSize, 1500},
        {"MaximumSequenceListSize", "3000", &Tweaks::MaximumSequenceListSize, 2048},
        {"MaximumSequenceListSize", "10", &Tweaks::MaximumSequenceListSize, 1024},
        {"TimingTxFifoSize", "64", &Tweaks::TimingTxFifoSize, 64},
        {"TimingTxFifoSize", "300", &Tweaks::TimingTxFifoSize, 256},
        {"TimingTxFifoSize", "40000", &Tweaks::TimingTxFifoSize, 16},
        {"TimingTxFifoSize", "-5", &Tweaks::TimingTxFifoSize, 0},
        {"TimingBreakBitLength", "30", &Tweaks::TimingBreakBitLength, 30},
        {"TimingBreakBitLength", "0", &Tweaks::TimingBreakBitLength, 1},
        {"TimingBreakBitLength", "-7", &Tweaks::TimingBreakBitLength, 1},
        {"TimingBreakBitLength", "257", &Tweaks::TimingBreakBitLength, 256},
        {"EditCharacterColorMode", "1", &Tweaks::EditCharacterColorMode, 1},
        {"EditCharacterColorMode", "2", &Tweaks::EditCharacterColorMode, 0},
        {"EditCharacterColorMode", "-1", &Tweaks::EditCharacterColorMode, 0},
        {"KavrinTimeMode", "0", &Tweaks::KavrinTimeMode, 0},
        {"KavrinTimeMode", "2", &Tweaks::KavrinTimeMode, 2},
        {"KavrinTimeMode", "3", &Tweaks::KavrinTimeMode, 1},
        {"KavrinTimeMode", "-1", &Tweaks::KavrinTimeMode, 1},
        {"RtfAnsiCodepage", "437", &Tweaks::RtfAnsiCodepage, 437},
        {"RtfAnsiCodepage", "1361", &Tweaks::RtfAnsiCodepage, 1361},
        {"RtfAnsiCodepage", "1250", &Tweaks::RtfAnsiCodepage, 1250},
        {"RtfAnsiCodepage", "436", &Tweaks::RtfAnsiCodepage, 1252},
        {"RtfAnsiCodepage", "1362", &Tweaks::RtfAnsiCodepage, 1252},
        {"RtfAnsiCodepage", "65001", &Tweaks::RtfAnsiCodepage, 1252},
        {"ComWaitTimeout", "50", &Tweaks::ComWaitTimeout, 50},
        {"ComWaitTimeout", "0", &Tweaks::ComWaitTimeout, 1},
        {"ComWaitTimeout", "5000", &Tweaks::ComWaitTimeout, 1000},
        {"ComWaitTimeout", "2.5", &Tweaks::ComWaitTimeout, 2},
    };
    for (const TweakCase& c : cases) {
        // A new store for each case keeps the key of the previous one from adding to the result.
        MemorySettingsStore store;
        store.write(QStringLiteral("Tweaks"), QLatin1String(c.key), QLatin1String(c.stored));
        const Tweaks t = loadTweaks(store);
        EXPECT_EQ(t.*c.field, c.expected) << c.key << "=" << c.stored;
        // Nothing else moves.
        Tweaks expected;
        // Starting from the defaults and changing one field gives the complete expected result, so
        // a key that also disturbs another field is caught.
        expected.*c.field = c.expected;
        EXPECT_EQ(t, expected) << c.key << "=" << c.stored;
    }
}

// Each readable text sets the opposite of the field's default, so a value that was ignored would
// show. "maybe" is not readable and leaves the default true. Case does not matter, digits count,
// and words of other languages are understood, such as "falsch" and "vrai".
TEST(Tweaks, BooleansAreReadLeniently)
{
    const std::tuple<const char*, const char*, bool Tweaks::*, bool> cases[] = {
        {"ScriptSafeSubset", "false", &Tweaks::ScriptSafeSubset, false},
        {"ScriptSafeSubset", "0", &Tweaks::ScriptSafeSubset, false},
        {"ScriptSafeSubset", "falsch", &Tweaks::ScriptSafeSubset, false},
        {"ScriptSafeSubset", "maybe", &Tweaks::ScriptSafeSubset, true},
        {"FrameBasedMatching", "TRUE", &Tweaks::FrameBasedMatching, true},
        {"NoParallelMatching", "1", &Tweaks::NoParallelMatching, true},
        {"ShowFrameErrors", "vrai", &Tweaks::ShowFrameErrors, true},
    };
    for (const auto& [key, stored, field, expected] : cases) {
        MemorySettingsStore store;
        store.write(QStringLiteral("Tweaks"), QLatin1String(key), QLatin1String(stored));
        EXPECT_EQ(loadTweaks(store).*field, expected) << key << "=" << stored;
    }
}

TEST(Tweaks, ReadOnceAndNeverWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    IniSettingsStore store(path);
    store.write(QStringLiteral("Tweaks"), QStringLiteral("MaximumSequenceLen"), QStringLiteral("2048"));
    const Tweaks t = loadTweaks(store);
    // Changes the store after loading; the value already loaded must stay at 2048.
    store.write(QStringLiteral("Tweaks"), QStringLiteral("MaximumSequenceLen"), QStringLiteral("3000"));
    EXPECT_EQ(t.MaximumSequenceLen, 2048);
    // One entry means that loading did not write the missing keys back with their defaults.
    EXPECT_EQ(store.list(QStringLiteral("Tweaks")).size(), 1);
}

TEST(Tweaks, TapDescriptionsAreReadAtEveryListing)
{
    MemorySettingsStore store;
    // With nothing stored, the three built-in descriptions are returned.
    FtdiTapDescriptions d = readFtdiTapDescriptions(store);
    EXPECT_EQ(d.A, QStringLiteral("Dual RS232 A"));
    EXPECT_EQ(d.B, QStringLiteral("Dual RS232 B"));
    EXPECT_EQ(d.Pro, QStringLiteral("FT245R USB FIFO"));
    store.write(QStringLiteral("Tweaks"), QStringLiteral("FTDITapDescriptionB"), QStringLiteral("My Tap B"));
    // The second call sees the value written since the first, so the descriptions are not kept
    // between calls.
    EXPECT_EQ(readFtdiTapDescriptions(store).B, QStringLiteral("My Tap B"));
}

} // namespace
