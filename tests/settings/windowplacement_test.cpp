/*
 * Checks that window geometry survives the store as text, with floats written using a decimal
 * point. Reading takes two calls on the same value: readWindowPlacement() for the window itself,
 * then readSplitterPositions(), which gets its fallbacks from the caller.
 */
#include "settings/settingsstore.h"
#include "settings/windowplacement.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

namespace {

TEST(WindowPlacement, ValuesRoundTripThroughTheIniStore)
{
    WindowPlacementValues v;
    v.MainMaximized = true;
    // The fractions used here are halves and quarters, which a float holds exactly, so the values
    // can be compared for equality afterwards.
    v.MainLeft = -14400.5f;
    v.MainTop = 300;
    v.MainWidth = 19200;
    v.MainHeight = 10800.25f;
    v.dSplittVisible = false;
    v.vSplitt = 5760;
    v.hSplitt = 4320.75f;
    v.dSplitt = 7560;
    v.ShowScript = false;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.ini"));
    {
        IniSettingsStore store(path);
        saveWindowPlacement(store, v);
    }
    IniSettingsStore store(path);
    EXPECT_EQ(store.read(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QString()), QStringLiteral("-14400.5"));
    WindowPlacementValues back;
    readWindowPlacement(store, back);
    // The fallbacks 1, 2 and 3 differ from the stored positions, so using one by mistake would
    // fail the comparison.
    readSplitterPositions(store, back, 1, 2, 3);
    EXPECT_EQ(back, v);
}

TEST(WindowPlacement, MissingOrUnreadableValuesGiveZeroOrTheirDefaults)
{
    MemorySettingsStore store;
    store.write(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("wide"));
    store.write(QStringLiteral("Settings"), QStringLiteral("hSplitt"), QStringLiteral("high"));
    WindowPlacementValues v;
    // A value set beforehand must not survive: the unreadable "wide" resets it to that of a new
    // object.
    v.MainWidth = 99;
    readWindowPlacement(store, v);
    readSplitterPositions(store, v, 100.5f, 200, 300);
    WindowPlacementValues expected;
    expected.vSplitt = 100.5f;
    expected.hSplitt = 200;
    expected.dSplitt = 300;
    EXPECT_EQ(v, expected);
}

TEST(WindowPlacement, ValuesWrittenUnderAnotherLocaleStillRead)
{
    MemorySettingsStore store;
    store.write(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("1234,5"));
    store.write(QStringLiteral("Settings"), QStringLiteral("MainTop"), QStringLiteral("1234.5"));
    const QLocale saved;
    // French uses a decimal comma, so "1234,5" reads under this locale, and "1234.5" must still
    // read too.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    WindowPlacementValues v;
    readWindowPlacement(store, v);
    // The default locale belongs to the whole process, so it is put back for later tests.
    QLocale::setDefault(saved);
    EXPECT_FLOAT_EQ(v.MainLeft, 1234.5f);
    EXPECT_FLOAT_EQ(v.MainTop, 1234.5f);
}

} // namespace
