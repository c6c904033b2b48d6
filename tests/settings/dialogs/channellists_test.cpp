/*
 * Checks the two channel boxes of the settings dialog: which entries their lists hold, what a pick
 * or a typed text does to them, and how a rescan changes them. Fake serial ports and taps feed the
 * discovery, the dialog builds its lists from it, and the fake user interface records the message
 * boxes. A test thus sets up devices, opens the dialog, acts on a box and reads texts, entries and
 * messages. The tests at the end call the check and the list functions directly, without a dialog.
 */
#include "dialogtestutil.h"

#include "platform/helperlib/comportmap.h"
#include "settings/dialogs/channellists.h"
#include "settings/dialogs/frmprojectsettings.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>

namespace {

const QString kSerial = QStringLiteral("--- Serial Ports ---");
const QString kTaps = QStringLiteral("--- USB Taps ---");
const QString kNetworks = QStringLiteral("--- Networks & Buses ---");
const QStringList kSeeded{QStringLiteral("10.0.0.1:4001"), QStringLiteral("WWW.EXAMPLE.COM:80"),
                          QStringLiteral("SERVER:504"), QStringLiteral("UDP:LOCALHOST:10001")};

// Gives each test its own options, devices and dialog doubles. The order of the members matters:
// options is built on store, and discovery on ports, map and ftdi, so those must be declared
// first.
class ChannelListsTest : public ::testing::Test {
protected:
    ChannelListsTest()
    {
        options.values.comm.CommChannelA = QStringLiteral("COM1");
        options.values.comm.CommChannelB = QStringLiteral("COM2");
    }
    // The mode goes into the options before the dialog is built from them. Devices that the first
    // lists should show must be set before this call; TimerPortList_Timer brings in later ones.
    std::unique_ptr<frmProjectSettings> open(int mode = 0)
    {
        options.values.comm.CommType = mode;
        return std::make_unique<frmProjectSettings>(options, host, ui, discovery);
    }
    // One two-port USB tap (devices 0 and 1) and one professional tap (device 2).
    void connectTaps()
    {
        // The position in this list decides the port names: the pair at 0 and 1 appears as TAP0
        // and TAP1, the single device at 2 as QRL4 and QRL5, that is 2 * 2 and 2 * 2 + 1.
        ftdi.descriptions = {QStringLiteral("Dual RS232 A"), QStringLiteral("Dual RS232 B"),
                             QStringLiteral("FT245R USB FIFO")};
    }
    // Does what a user's pick does: setCurrentIndex alone does not emit activated, so the signal
    // is sent by hand once the index is set. A failed assertion ends only this function, and the
    // calling test goes on.
    void pick(QComboBox* box, const QString& entry, int n)
    {
        const int index = box->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        (void)n;
    }

    MemorySettingsStore store;
    ProgramOptions options{store};
    RecordingDialogHost host;
    FakeDialogUi ui;
    FakeSerialPorts ports;
    ComPortMap map;
    FakeFtdi ftdi;
    ClDeviceDiscovery discovery{ports, map, ftdi};
};

TEST_F(ChannelListsTest, WithNothingFoundTheRecentListIsSeededAndListedAlone)
{
    auto d = open();
    const QStringList expected = QStringList{kNetworks} + kSeeded;
    EXPECT_EQ(comboItems(combo(*d, "comboChannel1")), expected);
    EXPECT_EQ(comboItems(combo(*d, "comboChannel2")), expected);
    QStringList recent;
    ASSERT_TRUE(options.getRecentList(RecentNetworks, recent));
    EXPECT_EQ(recent, kSeeded);
    // The texts of the boxes are those of the settings.
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("COM1"));
}

TEST_F(ChannelListsTest, AStoredRecentListIsNotSeeded)
{
    options.addToRecentList(RecentNetworks, QStringLiteral("LOCALHOST:502"));
    auto d = open();
    EXPECT_EQ(comboItems(combo(*d, "comboChannel1")), (QStringList{kNetworks, QStringLiteral("LOCALHOST:502")}));
}

TEST_F(ChannelListsTest, SerialPortsAreListedInComNumberOrderInBothBoxes)
{
    ports.ports = {{QStringLiteral("/dev/ttyUSB1"), QStringLiteral("FT232R USB UART")},
                   {QStringLiteral("/dev/ttyS2"), QString()},
                   {QStringLiteral("/dev/ttyS0"), QStringLiteral("16550A (Standard port)")}};
    auto d = open();
    // The numbers follow from the device names: ttyS0 is COM1, ttyS2 is COM3 and ttyUSB1 is COM34.
    // "(Standard port)" is shortened to "(port)", and a port without a description shows its path
    // alone.
    const QStringList serial{kSerial, QStringLiteral("COM1  (16550A (port) - /dev/ttyS0)"),
                             QStringLiteral("COM3  (/dev/ttyS2)"),
                             QStringLiteral("COM34  (FT232R USB UART - /dev/ttyUSB1)")};
    EXPECT_EQ(comboItems(combo(*d, "comboChannel1")), serial + QStringList{kNetworks} + kSeeded);
    EXPECT_EQ(comboItems(combo(*d, "comboChannel2")), comboItems(combo(*d, "comboChannel1")));
}

TEST_F(ChannelListsTest, TapsAreListedOnlyInMonitoringAsPartnersPositionByPosition)
{
    connectTaps();
    ports.ports = {{QStringLiteral("/dev/ttyS2"), QStringLiteral("Built-in")}};
    auto d = open(0);
    EXPECT_EQ(comboItems(combo(*d, "comboChannel1")).indexOf(kTaps), -1);
    option(*d, "PicOp0OptionType1")->click();
    const QStringList head{kSerial, QStringLiteral("COM3  (Built-in - /dev/ttyS2)"), kTaps};
    // The two lists differ at the tap entries only. Equal positions hold the two ends of one tap,
    // TAP0 beside TAP1 and QRL4 beside QRL5.
    EXPECT_EQ(comboItems(combo(*d, "comboChannel1")), (head + QStringList{"TAP0", "QRL4", kNetworks} + kSeeded));
    EXPECT_EQ(comboItems(combo(*d, "comboChannel2")), (head + QStringList{"TAP1", "QRL5", kNetworks} + kSeeded));
    option(*d, "PicOp0OptionType0")->click();
    EXPECT_EQ(comboItems(combo(*d, "comboChannel1")).indexOf(kTaps), -1);
}

TEST_F(ChannelListsTest, PickingATapPortPutsItsPartnerIntoTheOtherBox)
{
    connectTaps();
    auto d = open(1);
    pick(combo(*d, "comboChannel1"), QStringLiteral("TAP0"), 1);
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("TAP0"));
    EXPECT_EQ(combo(*d, "comboChannel2")->currentText(), QStringLiteral("TAP1"));
    // Now the pick is made in the second box, so the partner has to go the other way, replacing
    // the TAP0 left in the first.
    pick(combo(*d, "comboChannel2"), QStringLiteral("QRL5"), 2);
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("QRL4"));
    EXPECT_EQ(combo(*d, "comboChannel2")->currentText(), QStringLiteral("QRL5"));
    EXPECT_TRUE(d->kavrinPortSelected());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ChannelListsTest, PickingASeparatorSelectsTheEntryBelowIt)
{
    ports.ports = {{QStringLiteral("/dev/ttyS2"), QStringLiteral("Built-in")}};
    auto d = open();
    // A heading is an ordinary entry and can be picked, but it is no channel, so the box must end
    // up with the entry below it, cut down to the bare port name.
    pick(combo(*d, "comboChannel1"), kSerial, 1);
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("COM3"));
    pick(combo(*d, "comboChannel1"), kNetworks, 1);
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("10.0.0.1:4001"));
    pick(combo(*d, "comboChannel1"), QStringLiteral("COM3  (Built-in - /dev/ttyS2)"), 1);
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("COM3"));
    pick(combo(*d, "comboChannel1"), QStringLiteral("UDP:LOCALHOST:10001"), 1);
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("UDP:LOCALHOST:10001"));
}

TEST_F(ChannelListsTest, APickChecksTheSecondChannelOnlyWhileItIsShown)
{
    options.values.comm.CommChannelB = QStringLiteral("SERVER:0");
    auto d = open(0); // channel 2 hidden: its wrong text is checked at the mode switch only
    ui.messages.clear();
    pick(combo(*d, "comboChannel1"), QStringLiteral("SERVER:504"), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
    option(*d, "PicOp0OptionType1")->click();
    EXPECT_EQ(ui.texts(),
              QStringList{QStringLiteral("Illegal settings for a TCP server. Specify a valid port number, e.g. "
                                         "SERVER:3001")});
    pick(combo(*d, "comboChannel1"), QStringLiteral("10.0.0.1:4001"), 1);
    // The text picked for channel 1 is fine; the second message comes from channel 2, which is
    // shown now and checked along with it.
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(ChannelListsTest, TypedTextsAreCheckedAndShownInTheirCanonicalForm)
{
    auto d = open();
    struct Case {
        const char* typed;
        const char* shown;
        const char* message;
    };
    // Accepted texts are put in upper case, except for a pipe's own name, and a serial port loses
    // its parameters and description. Rejected texts stay in the box as typed.
    const QList<Case> cases{
        {"com3", "COM3", nullptr},
        {"com5:19200,even,7,1", "COM5", nullptr},
        {"COM7  (USB Serial)", "COM7", nullptr},
        {"localhost:502", "LOCALHOST:502", nullptr},
        {"pipe:MyPipe", "PIPE:MyPipe", nullptr},
        {"COM300", "COM300", "Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256."},
        {"SERVER:x", "SERVER:x", "Illegal settings for a TCP server. Specify a valid port number, e.g. SERVER:3001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.messages.clear();
        combo(*d, "comboChannel1")->setEditText(QString::fromLatin1(c.typed));
        EXPECT_EQ(d->validateField(combo(*d, "comboChannel1")), c.message == nullptr);
        EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(ui.texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
    }
}

TEST_F(ChannelListsTest, ADeviceAppearingBetweenTwoScansIsAddedWithoutTouchingTheTexts)
{
    auto d = open(1);
    EXPECT_TRUE(d->portListTimerRunning());
    combo(*d, "comboChannel1")->setEditText(QStringLiteral("typed, not yet checked"));
    // No change: the lists are not rebuilt (an entry put there stays).
    combo(*d, "comboChannel2")->addItem(QStringLiteral("marker"));
    // The timer handler is called directly, so the test need not wait for a tick. A rebuild would
    // drop the marker, which is not among the devices found.
    d->TimerPortList_Timer();
    EXPECT_EQ(combo(*d, "comboChannel2")->findText(QStringLiteral("marker")), combo(*d, "comboChannel2")->count() - 1);
    // An adapter is plugged in.
    ports.ports = {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB Serial")}};
    d->TimerPortList_Timer();
    const QStringList expected = QStringList{kSerial, QStringLiteral("COM33  (USB Serial - /dev/ttyUSB0)"), kNetworks} +
                                 kSeeded;
    EXPECT_EQ(comboItems(combo(*d, "comboChannel1")), expected);
    EXPECT_EQ(comboItems(combo(*d, "comboChannel2")), expected);
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("typed, not yet checked"));
    EXPECT_EQ(combo(*d, "comboChannel2")->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(d->portListText(), QStringLiteral("COM33  (USB Serial - /dev/ttyUSB0)\r\n"));
    // A tap plugged in later is found the same way.
    connectTaps();
    d->TimerPortList_Timer();
    EXPECT_NE(comboItems(combo(*d, "comboChannel1")).indexOf(QStringLiteral("TAP0")), -1);
    // And an unplugged one goes.
    ports.ports.clear();
    ftdi.descriptions.clear();
    d->TimerPortList_Timer();
    EXPECT_EQ(comboItems(combo(*d, "comboChannel1")), QStringList{kNetworks} + kSeeded);
}

// A device path typed into a box is named by the COM number the devices give it; a
// path that names nothing is no port.
TEST_F(ChannelListsTest, ATypedDevicePathShowsItsComName)
{
    const QString adapter = QStringLiteral("/dev/serial/by-id/usb-Test_Adapter-if00-port0");
    // The override is what ties this path to 200. The second path below has no override and no
    // device behind it, so it counts as no port and gets the COM message.
    map.setOverrides({{200, adapter}});
    auto d = open();
    combo(*d, "comboChannel1")->setEditText(adapter + QStringLiteral(":19200,even,7,1"));
    EXPECT_TRUE(d->validateField(combo(*d, "comboChannel1")));
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("COM200"));
    EXPECT_TRUE(ui.messages.isEmpty());
    combo(*d, "comboChannel1")->setEditText(QStringLiteral("/dev/serial/by-id/usb-Nothing-if00-port0"));
    EXPECT_FALSE(d->validateField(combo(*d, "comboChannel1")));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Illegal settings for a local serial port (COM). Valid ports are "
                                                     "COM1 to COM256.")});
}

// One check of a box through a run of texts: a rejected text keeps the kind and text of
// the last accepted one.
TEST(ChannelBoxCheck, KeepsTheLastAcceptedTextThroughARejection)
{
    // Stands in for the device lookup: a path gives its COM number, and 0 means that it names no
    // port.
    const DevicePathResolver resolver = [](const QString& path) { return path == QLatin1String("/dev/known") ? 7 : 0; };
    ChannelBoxCheck check;
    EXPECT_EQ(check.type(), CHNTP_COMPORT);
    EXPECT_EQ(check.settings(), QStringLiteral("COM1:9600,NONE,8,1"));
    // The steps run on one object, so their order is part of the test. For a rejected step, type
    // and settings are those of the last accepted one before it.
    struct Step {
        const char* text;
        bool rejected;
        ChannelTypeDef type;
        const char* settings;
        const char* message;
    };
    // COM300 leaves SERVER:3001 in force, and SERVER:x leaves COM7. The resolver turns /dev/known
    // into 7, and the parity letter e becomes EVEN. A tap typed without parameters gets
    // 9600,NONE,8,1, while servers and pipes get none.
    const Step steps[] = {
        {"server:3001", false, CHNTP_TCPSERVER, "SERVER:3001", ""},
        {"COM300", true, CHNTP_TCPSERVER, "SERVER:3001",
         "Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256."},
        {"SERVER:3001", false, CHNTP_TCPSERVER, "SERVER:3001", ""},
        {"tap0", false, CHNTP_FTDI, "TAP0:9600,NONE,8,1", ""},
        {"/dev/known:19200,e,7,1", false, CHNTP_COMPORT, "COM7:19200,EVEN,7,1", ""},
        {"SERVER:x", true, CHNTP_COMPORT, "COM7:19200,EVEN,7,1",
         "Illegal settings for a TCP server. Specify a valid port number, e.g. SERVER:3001"},
        {"pipe:Sniffer", false, CHNTP_NAMEDPIPE, "PIPE:Sniffer", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        check.check(QString::fromLatin1(s.text), resolver);
        EXPECT_EQ(check.rejected(), s.rejected);
        EXPECT_EQ(check.type(), s.type);
        EXPECT_EQ(check.settings(), QString::fromLatin1(s.settings));
        EXPECT_EQ(check.message(), QString::fromLatin1(s.message));
        // Follows the type kept, not the text typed: after the rejected SERVER:x it is still true
        // because COM7 stays in force.
        EXPECT_EQ(check.isDevicePort(), s.type == CHNTP_COMPORT || s.type == CHNTP_FTDI);
    }
}

TEST(ChannelListText, StripPortDescription)
{
    // The cut starts at the first opening bracket: from the last one, the entry with the nested
    // COM4 would keep part of its description. Without a closing bracket nothing is cut, and
    // blanks around the name go.
    const QList<std::pair<const char*, const char*>> cases{
        {"COM3  (USB Serial)", "COM3"},
        {"COM4  (Prolific (COM4) adapter)", "COM4"},
        {"  COM5  ", "COM5"},
        {"COM6 (open", "COM6 (open"},
        {"PIPE:x(y)", "PIPE:x"},
        {"", ""},
    };
    for (const auto& [text, stripped] : cases)
        EXPECT_EQ(stripPortDescription(QString::fromLatin1(text)), QString::fromLatin1(stripped)) << text;
}

TEST(ChannelListText, ListsKeepTheirSectionsAndPartners)
{
    const ChannelLists lists =
        buildChannelLists({QStringLiteral("COM1")}, true, {QStringLiteral("TAP0")}, {QStringLiteral("TAP1")},
                          {QStringLiteral("SERVER:1")});
    EXPECT_EQ(lists.channel1, (QStringList{"--- Serial Ports ---", "COM1", "--- USB Taps ---", "TAP0",
                                           "--- Networks & Buses ---", "SERVER:1"}));
    EXPECT_EQ(lists.channel2, (QStringList{"--- Serial Ports ---", "COM1", "--- USB Taps ---", "TAP1",
                                           "--- Networks & Buses ---", "SERVER:1"}));
    // A section without entries gets no heading, so with nothing to list there are no lines at
    // all, and with taps alone just their heading comes before them.
    const ChannelLists empty = buildChannelLists({}, true, {}, {}, {});
    EXPECT_TRUE(empty.channel1.isEmpty());
    const ChannelLists tapsOnly = buildChannelLists({}, true, {QStringLiteral("QRL0")}, {QStringLiteral("QRL1")}, {});
    EXPECT_EQ(tapsOnly.channel2, (QStringList{"--- USB Taps ---", "QRL1"}));
}

} // namespace
