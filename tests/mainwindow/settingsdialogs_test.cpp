// The main window with the settings dialogs the program installs: each command opens
// its dialog on the asked tab, and what the dialog applies reaches the window, the
// options and the channels. The window's placement is checked against the monitors.
#include "windowrig.h"
#include "support/commengineprobe.h"

#include "app/programdialogs.h"
#include "comm/commchannel.h"
#include "comm/devicediscovery.h"
#include "comm/ftdisupport.h"
#include "comm/portenumeration.h"
#include "platform/helperlib/comportmap.h"
#include "settings/dialogs/frmexpertoptions.h"
#include "settings/dialogs/frmoptions.h"
#include "settings/dialogs/frmprojectsettings.h"
#include "settings/dialogs/monitors.h"
#include "settings/dialogs/settingsdialogs.h"
#include "settings/windowplacement.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the main window against its settings dialogs with nobody at the screen and no devices
// attached. The fixture chains the dialogs to the window, and each dialog test puts a function
// into runDialog that plays the user: it gets the dialog, checks its type and tab, edits controls
// and clicks OK. Once the window's show call returns, the test compares options, store and engine
// with what was entered. The placement tests work without the fixture: they write a layout to the
// store, let the window load it, and check its geometry or the layout stored at closing.
class NoPorts : public SerialPortEnumerator {
public:
    QList<SerialPortEntry> presentPorts() override { return {}; }
};

class NoFtdi : public FtdiDeviceLister {
public:
    std::int32_t listDevices(std::vector<FtdiListEntry>& entries) override
    {
        // Empties the caller's vector before reporting success, so entries left from an earlier
        // call cannot pass for devices.
        entries.clear();
        return ftdistatus::kOk;
    }
};

class WindowWithSettingsDialogs : public ::testing::Test {
protected:
    WindowWithSettingsDialogs()
    {
        // The chain is built from the inside out: by the time the window gets programDialogs, the
        // settings dialogs are already in it.
        programDialogs.setSettingsDialogs(&settings);
        rig.window.setDialogs(&programDialogs);
    }
    // Members are destroyed in reverse order, so programDialogs goes before rig. The window must
    // let go of the pointer here, while both still exist.
    ~WindowWithSettingsDialogs() override { rig.window.setDialogs(nullptr); }

    // The declaration order matters: discovery is built from ports, map and ftdi, and settings
    // from rig and discovery, so each must follow what it uses.
    WindowRig rig;
    NoPorts ports;
    ComPortMap map;
    NoFtdi ftdi;
    ClDeviceDiscovery discovery{ports, map, ftdi};
    SettingsDialogs settings{rig.options, rig.window, discovery};
    ProgramDialogs programDialogs;
};

TEST_F(WindowWithSettingsDialogs, OptionsOpenOnTheirTabAndTheirOkReachesTheWindow)
{
    // The overload is set beforehand so that the check at the end shows that applying the options
    // cleared it.
    CommEngineProbe::loadMonitor(*rig.engine).setOverload();
    // No tab has index -1, so the comparison below also fails if the dialog was never run.
    int shownTab = -1;
    settings.runDialog = [&](SettingsDialog& d) {
        ASSERT_NE(dynamic_cast<frmOptions*>(&d), nullptr);
        shownTab = findControl<QTabWidget>(d, "tbsOptions")->currentIndex();
        findControl<QComboBox>(d, "ComboFontSize")->setEditText(QStringLiteral("14"));
        findControl<QPushButton>(d, "cmdOK")->click();
    };
    // The window counts tabs from 1 and the tab widget from 0, so 2 arrives as index 1.
    rig.window.showOptions(2);
    EXPECT_EQ(shownTab, 1);
    EXPECT_EQ(rig.options.values.textSetup.DispFontSize, 14);
    EXPECT_EQ(rig.store.read(QStringLiteral("TextSetup"), QStringLiteral("DispFontSize"), QString()),
              QStringLiteral("14"));
    EXPECT_FALSE(rig.engine->displayOverload());
    EXPECT_TRUE(rig.window.noticeText().isEmpty());
}

TEST_F(WindowWithSettingsDialogs, ProjectSettingsHandTheNewChannelToTheEngineAndMarkTheProject)
{
    // Save is switched off first, so that the modified mark at the end comes from the dialog's OK.
    rig.window.projectHost().DisableSave();
    settings.runDialog = [&](SettingsDialog& d) {
        ASSERT_NE(dynamic_cast<frmProjectSettings*>(&d), nullptr);
        EXPECT_EQ(findControl<QTabWidget>(d, "tbsOptions")->currentIndex(), 0);
        auto* channel = findControl<QComboBox>(d, "comboChannel1");
        channel->setEditText(QStringLiteral("server:4711"));
        // Setting the text from code does not move the focus, so the field's validation is called
        // directly. The typed server:4711 ends up as SERVER:4711 in the options and in the
        // channel.
        ASSERT_TRUE(d.validateField(channel));
        findControl<QPushButton>(d, "cmdOK")->click();
    };
    rig.window.showProjectSettings(1);
    EXPECT_EQ(rig.options.values.comm.CommChannelA, QStringLiteral("SERVER:4711"));
    EXPECT_EQ(rig.engine->access().localChannel(0)->channelSettings(), QStringLiteral("SERVER:4711"));
    EXPECT_TRUE(rig.window.projectModified());
}

TEST_F(WindowWithSettingsDialogs, ExpertOptionsOpenOnTheDevicesTabAndStoreOnOk)
{
    settings.runDialog = [&](SettingsDialog& d) {
        ASSERT_NE(dynamic_cast<frmExpertOptions*>(&d), nullptr);
        EXPECT_EQ(findControl<QTabWidget>(d, "tbsOptions")->currentIndex(), 1);
        // Checking this radio button stands for no data forwarding: the option becomes true and
        // the store holds the text "true".
        findControl<QRadioButton>(d, "optDataForwarding1")->setChecked(true);
        findControl<QPushButton>(d, "cmdOK")->click();
    };
    rig.window.showExpertOptions(2);
    EXPECT_TRUE(rig.options.values.expert.ExpertNoDataForwarding);
    EXPECT_EQ(rig.store.read(QStringLiteral("Expert"), QStringLiteral("ExpertNoDataForwarding"), QString()),
              QStringLiteral("true"));
}

TEST(WindowPlacementOnMonitors, TheWindowComesBackOnlyWhereAMonitorStillIs)
{
    WindowRig rig;
    // The second monitor lies left of the first, so its x coordinates run from -1920 to -1.
    FixedMonitorPlatform two({{QRect(0, 0, 1920, 1080), {}}, {QRect(-1920, 0, 1920, 1080), {}}});
    FixedMonitorPlatform one({{QRect(0, 0, 1920, 1080), {}}});
    WindowPlacementValues v;
    // Placement is stored in twips, 15 to the pixel: -1800 pixels become -27000. The window then
    // spans x from -1800 to -801, wholly on the left monitor.
    v.MainLeft = -1800 * 15;
    v.MainTop = 100 * 15;
    v.MainWidth = 1000 * 15;
    v.MainHeight = 700 * 15;
    saveWindowPlacement(rig.store, v);
    rig.window.setMonitorPlatform(&two);
    rig.window.optionsHost().loadWindowLayout(rig.store);
    EXPECT_EQ(rig.window.geometry(), QRect(-1800, 100, 1000, 700));
    rig.window.setMonitorPlatform(&one);
    rig.window.optionsHost().loadWindowLayout(rig.store);
    // With the left monitor gone, the stored place is dropped for a centred window of another
    // size: 1080 - 720 leaves 360 pixels, half of them above, hence y = 180.
    EXPECT_EQ(rig.window.geometry(), QRect(320, 180, 1281, 720));
    rig.window.setMonitorPlatform(nullptr);
}

// A stored layout of a 1000 x 700 window (positions in pixels; stored in twips).
WindowPlacementValues storedLayout(int docSplitter)
{
    WindowPlacementValues v;
    v.MainLeft = 100 * 15;
    v.MainTop = 80 * 15;
    v.MainWidth = 1000 * 15;
    v.MainHeight = 700 * 15;
    v.vSplitt = 310 * 15;
    v.hSplitt = 330 * 15;
    // The field is a float, but small whole numbers such as 520 * 15 = 7800 are exact in it, so
    // the tests can compare for equality.
    v.dSplitt = static_cast<float>(docSplitter * 15);
    v.dSplittVisible = true;
    return v;
}

// One run of the window: it starts with the layout, does what act does, closes, and
// gives back what it stored.
WindowPlacementValues runWithLayout(const WindowPlacementValues& layout, const std::function<void(WindowRig&)>& act)
{
    // Declared before rig so that it outlives the window that points to it.
    FixedMonitorPlatform screen({{QRect(0, 0, 1920, 1080), {}}});
    WindowRig rig;
    rig.window.setMonitorPlatform(&screen);
    saveWindowPlacement(rig.store, layout);
    rig.window.optionsHost().loadWindowLayout(rig.store);
    // Lets pending layout events finish, so act meets the window with its splitters in place.
    QCoreApplication::processEvents();
    act(rig);
    QCoreApplication::processEvents();
    // False means that nothing held up the closing.
    EXPECT_FALSE(rig.window.QueryUnload(frmMain::UnloadReason::User));
    WindowPlacementValues stored;
    readWindowPlacement(rig.store, stored);
    readSplitterPositions(rig.store, stored, 0, 0, 0);
    rig.window.setMonitorPlatform(nullptr);
    return stored;
}

// The window puts its splitters back where the last run left them: a run that
// changes nothing stores the very positions it was given, however often it starts.
TEST(WindowPlacementOnMonitors, SplittersComeBackWhereTheyWereLeft)
{
    const WindowPlacementValues v = storedLayout(520);
    WindowPlacementValues last = v;
    for (int run = 0; run < 3; ++run) {
        // Each run starts from what the last one stored, while the comparison is with the first
        // layout. A splitter that slipped by one pixel per start would be 15 twips off after the
        // first run and 45 after the third.
        last = runWithLayout(last, [](WindowRig&) {});
        EXPECT_EQ(last.MainWidth, v.MainWidth);
        EXPECT_EQ(last.vSplitt, v.vSplitt) << "run " << run;
        EXPECT_EQ(last.hSplitt, v.hSplitt) << "run " << run;
        EXPECT_EQ(last.dSplitt, v.dSplitt) << "run " << run;
    }
}

// A minimized documentation area keeps the place it is restored to, also across a
// restart in which it starts minimized.
TEST(WindowPlacementOnMonitors, AMinimizedDocumentationAreaComesBackToItsPlace)
{
    const WindowPlacementValues v = storedLayout(480);
    const QString minimize = QStringLiteral("Minimize Documentation/Script Area");
    const QString restore = QStringLiteral("Restore Documentation/Script Area");
    WindowPlacementValues last = v;
    // The first run ends minimized and its result feeds the second, which therefore starts
    // minimized and has to restore the area from the stored position alone.
    for (const QString& item : {minimize, restore}) {
        last = runWithLayout(last, [&item](WindowRig& rig) {
            QAction* action = menuItem(rig.window, item);
            ASSERT_NE(action, nullptr);
            action->trigger();
        });
        EXPECT_EQ(last.dSplittVisible, item == restore);
        // The position stays 480 * 15 = 7200 in both runs: minimizing changes the visible flag and
        // not the remembered place.
        EXPECT_EQ(last.dSplitt, v.dSplitt) << item.toStdString();
    }
}

} // namespace
