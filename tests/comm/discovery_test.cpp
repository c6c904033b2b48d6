/*
 * Checks how lists of serial ports and FTDI devices become the COM, TAP and QRL entries offered
 * for a channel, with fakes in place of the hardware. ClFtdiSupport sorts the FTDI devices by
 * description, and enumerateComPorts gives serial devices their numbers with the help of a
 * ComPortMap. ClDeviceDiscovery joins both and tells from rescan whether anything changed, which
 * ClDeviceWatcher passes on as a signal. The tests alter the fakes between scans, and an
 * alteration shows up only after the next scan or query.
 */
#include "comm/devicediscovery.h"
#include "comm/ftdisupport.h"
#include "comm/portenumeration.h"
#include "model/devicewatcher.h"

#include "platform/helperlib/comportmap.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests edit ports directly; the object under test sees the new list the next time it asks.
class FakeSerialPorts : public SerialPortEnumerator {
public:
    QList<SerialPortEntry> ports;
    QList<SerialPortEntry> presentPorts() override { return ports; }
};

// Answers from devices while status is kOk. With another status it returns that code and no
// entries, which plays a failing driver without touching the device list.
class FakeFtdi : public FtdiDeviceLister {
public:
    std::vector<FtdiListEntry> devices;
    std::int32_t status = ftdistatus::kOk;
    // Counts the calls, so that a test can tell how often one scan asks the driver.
    int listings = 0;
    std::int32_t listDevices(std::vector<FtdiListEntry>& entries) override
    {
        ++listings;
        // Cleared before the status is looked at, so a failed listing cannot leave entries of an
        // earlier one behind.
        entries.clear();
        if (status == ftdistatus::kOk)
            entries = devices;
        return status;
    }
    // Serial numbers follow the position: the first device is FT0, the next FT1. The same
    // description therefore gets another serial number when a device is put in front of it.
    void set(std::initializer_list<const char*> descriptions)
    {
        devices.clear();
        int serial = 0;
        for (const char* d : descriptions)
            devices.push_back({QString::fromLatin1(d), QStringLiteral("FT%1").arg(serial++)});
    }
};

// Lets a list of numbers stand inside EXPECT_EQ; the commas of a bare braced list would be taken
// as separators between macro arguments.
QList<std::int32_t> ints(std::initializer_list<std::int32_t> v) { return QList<std::int32_t>(v); }

// An empty file in dir, standing for a device that is present; "" when it cannot be made.
QString presentDevice(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    // Opening for writing creates the file, and it is closed on return. It exists only as long as
    // dir, which deletes its contents when destroyed.
    return f.open(QIODevice::WriteOnly) ? path : QString();
}

} // namespace

TEST(FtdiScan, SortsDevicesIntoTapPorts)
{
    FakeFtdi ftdi;
    ClFtdiSupport support(ftdi);
    ftdi.set({"Dual RS232 A", "Dual RS232 B", "FT245R USB FIFO", "Dual RS232 A", "dual rs232 a", "Dual RS232 A",
              "Other"});
    EXPECT_EQ(support.scanFtdiTapDevices(), 1);
    EXPECT_EQ(support.deviceCount(), 7);
    EXPECT_EQ(support.tapAList(), ints({0, 3, 5})); // a description differing in case does not count
    EXPECT_EQ(support.tapBList(), ints({1}));
    // Three A ports but only one B port make a single two-port tap.
    EXPECT_EQ(support.twoPortTapCount(), 1);
    // A professional tap takes two port numbers, twice its device index and the one after: index 2
    // gives 4 and 5.
    EXPECT_EQ(support.professionalPortList(), ints({4, 5}));
    EXPECT_EQ(support.serialNumbers().value(6), QStringLiteral("FT6"));
    EXPECT_EQ(support.lastDescription(), QStringLiteral("Other"));
    // The whole scan, descriptions and serial numbers included, needs just one listing.
    EXPECT_EQ(ftdi.listings, 1);

    // Nothing present: everything empty, also after a scan that had found taps.
    ftdi.devices.clear();
    EXPECT_EQ(support.scanFtdiTapDevices(), 0);
    EXPECT_EQ(support.deviceCount(), 0);
    EXPECT_TRUE(support.tapAList().isEmpty());
    EXPECT_TRUE(support.tapBList().isEmpty());
    EXPECT_TRUE(support.professionalPortList().isEmpty());
    EXPECT_TRUE(support.descriptions().isEmpty());
}

TEST(FtdiScan, DescriptionsAreReadAtEveryScan)
{
    FakeFtdi ftdi;
    TapDescriptionTexts texts;
    // The lambda returns the current content of texts, so changing texts is enough and no new
    // ClFtdiSupport is needed.
    ClFtdiSupport support(ftdi, [&] { return texts; });
    ftdi.set({"Probe A", "Probe B"});
    // The default descriptions do not match the probes, so the first scan finds no tap although
    // both devices are listed.
    EXPECT_EQ(support.scanFtdiTapDevices(), 0);
    texts.a = QStringLiteral("Probe A");
    texts.b = QStringLiteral("Probe B");
    EXPECT_EQ(support.scanFtdiTapDevices(), 1);
    EXPECT_EQ(support.tapAList(), ints({0}));
    EXPECT_EQ(support.tapBList(), ints({1}));
}

TEST(FtdiScan, FailuresAndStatusTexts)
{
    FakeFtdi ftdi;
    ClFtdiSupport support(ftdi);
    ftdi.set({"Dual RS232 A", "Dual RS232 B"});
    // A successful scan comes first, so that the failed one below has old results to clear.
    ASSERT_EQ(support.scanFtdiTapDevices(), 1);

    ftdi.status = ftdistatus::kNoDrivers;
    EXPECT_EQ(support.scanFtdiTapDevices(), 0);
    EXPECT_EQ(support.deviceCount(), 0);
    EXPECT_TRUE(support.tapAList().isEmpty());
    EXPECT_EQ(support.lastFtError(), QStringLiteral("GetFTDeviceCount no FTDI drivers installed"));
    EXPECT_EQ(support.GetFTDeviceCount(), 0);
    // With the listing itself failing, the description is empty; a wrong index with a working
    // driver gives the error text instead, as shown below.
    EXPECT_EQ(support.GetFTDeviceDescription(0), QString());
    EXPECT_EQ(support.GetFTDeviceSerialNo(0), QString());

    ftdi.status = ftdistatus::kOk;
    EXPECT_EQ(support.GetFTDeviceCount(), 2);
    // The error text is the method's name, a blank and the status text. For success the status
    // text is empty, so the blank remains at the end.
    EXPECT_EQ(support.lastFtError(), QStringLiteral("GetFTDeviceCount "));
    EXPECT_EQ(support.GetFTDeviceDescription(1), QStringLiteral("Dual RS232 B"));
    EXPECT_EQ(support.GetFTDeviceSerialNo(1), QStringLiteral("FT1"));
    EXPECT_EQ(support.lastSerialNumber(), QStringLiteral("FT1"));
    // A failed description reads as the error text; a failed serial number as "".
    EXPECT_EQ(support.GetFTDeviceDescription(2), QStringLiteral("GetFTDeviceDescription Device Not Found"));
    // The error text is only returned; it is not kept as the last description.
    EXPECT_EQ(support.lastDescription(), QString());
    // A negative index is handled like one beyond the end and gives Device Not Found.
    EXPECT_EQ(support.GetFTDeviceSerialNo(-1), QString());
    EXPECT_EQ(support.lastFtError(), QStringLiteral("GetFTDeviceSerialNo Device Not Found"));

    // Samples the codes at their edges: 18 is the last one of the row with a text, 19 and -1 give
    // an empty text, and 10001 stands apart with its own.
    const struct {
        std::int32_t code;
        const char* text;
    } texts[] = {{0, ""},
                 {1, "Invalid Handle"},
                 {4, "General IO Error"},
                 {8, "Device not opened for Erase"},
                 {15, "EEPROM not programmed"},
                 {17, "not supported"},
                 {18, "other error"},
                 {19, ""},
                 {-1, ""},
                 {10001, "no FTDI drivers installed"}};
    for (const auto& t : texts)
        EXPECT_EQ(ClFtdiSupport::getFtStatusText(t.code), QString::fromLatin1(t.text)) << t.code;
}

TEST(PortList, FilesLinesByNumber)
{
    const QString list = QStringLiteral("COM1  (Standard Serial over Bluetooth link)\r\n"
                                        "COM12  (USB Serial Port)\r\n"
                                        "LPT1  (Printer Port)\r\n"
                                        "COM3\r\n"
                                        "COM300  (Too High)\r\n"
                                        "COM12  (Later Wins)\r\n"
                                        "COMX  (No Number)\r\n");
    QStringList ports;
    parsePortListByNumber(list, ports);
    // 257 entries let the COM number serve directly as the index, from 0 to 256.
    ASSERT_EQ(ports.size(), 257);
    // The word "Standard" is dropped from this port's name.
    EXPECT_EQ(ports[1], QStringLiteral("COM1  (Serial over Bluetooth link)"));
    EXPECT_EQ(ports[12], QStringLiteral("COM12  (Later Wins)"));
    EXPECT_EQ(ports[3], QString()); // no blank behind the number
    int filled = 0;
    for (const QString& p : ports)
        filled += p.isEmpty() ? 0 : 1;
    // Only COM1 and COM12 are filed. LPT1 is no COM port, COM3 has no blank behind its number,
    // COM300 is too high and COMX has no number.
    EXPECT_EQ(filled, 2);

    // The list is rebuilt on each call, so an empty text also removes the entries found before.
    parsePortListByNumber(QString(), ports);
    EXPECT_EQ(ports, QStringList(257, QString()));
}

TEST(PortList, PresentPortsUnderTheirComNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mappedDevice = presentDevice(dir, "pty-stand-in");
    ASSERT_FALSE(mappedDevice.isEmpty());

    QList<std::pair<int, QString>> assigned;
    // Of the three mapped numbers only 200 may show up in the list: the file for 201 does not
    // exist and the path for 5 is empty.
    ComPortMap map({{200, mappedDevice}, {201, dir.filePath(QStringLiteral("absent"))}, {5, QString()}},
                   [&](int n, const QString& path) { assigned.append({n, path}); });
    FakeSerialPorts ports;
    ports.ports = {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART")},
                   {QStringLiteral("/dev/ttyACM1"), QString()},
                   {QStringLiteral("/dev/ttyAMA0"), QStringLiteral("ttyAMA0")}};
    const QString list = enumerateComPorts(ports, map);
    // Lines come in the order of their numbers. A description is followed by the device path;
    // without a description, or for a device known only from the map, the path stands alone.
    EXPECT_EQ(list, QStringLiteral("COM33  (FT232R USB UART - /dev/ttyUSB0)\r\n"
                                   "COM98  (/dev/ttyACM1)\r\n"
                                   "COM161  (ttyAMA0 - /dev/ttyAMA0)\r\n"
                                   "COM200  (%1)\r\n")
                        .arg(mappedDevice));
    // The device without a number got the first free one from COM161, to be stored.
    ASSERT_EQ(assigned.size(), 1);
    EXPECT_EQ(assigned[0].first, 161);
    EXPECT_EQ(assigned[0].second, QStringLiteral("/dev/ttyAMA0"));
    // It keeps it at the next scan.
    EXPECT_EQ(enumerateComPorts(ports, map), list);
    EXPECT_EQ(assigned.size(), 1);
}

// rescan compares its findings with those of the scan before and returns true only when they
// differ, so each change is followed by a second call that must return false.
TEST(Discovery, RescanReportsOnlyChanges)
{
    ComPortMap map;
    FakeSerialPorts ports;
    FakeFtdi ftdi;
    ClDeviceDiscovery discovery(ports, map, ftdi);

    EXPECT_FALSE(discovery.rescan()); // nothing before, nothing now
    ports.ports = {{QStringLiteral("/dev/ttyUSB1"), QStringLiteral("CP2102")}};
    EXPECT_TRUE(discovery.rescan());
    EXPECT_FALSE(discovery.rescan());

    // A second adapter plugged in between two scans.
    ports.ports.prepend({QStringLiteral("/dev/ttyS0"), QStringLiteral("16550A")});
    EXPECT_TRUE(discovery.rescan());
    // The lines are sorted by COM number, whatever order the devices were reported in.
    EXPECT_EQ(discovery.serialPortLines(), QStringList({QStringLiteral("COM1  (16550A - /dev/ttyS0)"),
                                                        QStringLiteral("COM34  (CP2102 - /dev/ttyUSB1)")}));
    EXPECT_FALSE(discovery.rescan());

    // A USB tap appears: its A port serves channel 1, its B port channel 2.
    ftdi.set({"Dual RS232 A", "Dual RS232 B"});
    EXPECT_TRUE(discovery.rescan());
    // The number in a TAP entry is the index of the device in the FTDI list: the A port at 0 gives
    // TAP0, the B port at 1 gives TAP1.
    EXPECT_EQ(discovery.tapEntries(1), QStringList({"TAP0"}));
    EXPECT_EQ(discovery.tapEntries(2), QStringList({"TAP1"}));
    EXPECT_FALSE(discovery.rescan());

    // Another device in front of it: same counts, other indexes, new entries.
    ftdi.set({"FT245R USB FIFO", "Dual RS232 A", "Dual RS232 B"});
    EXPECT_TRUE(discovery.rescan());
    // The dual tap moved to indexes 1 and 2. The new device at index 0 offers QRL0 to channel 1
    // and QRL1 to channel 2.
    EXPECT_EQ(discovery.tapEntries(1), QStringList({"TAP1", "QRL0"}));
    EXPECT_EQ(discovery.tapEntries(2), QStringList({"TAP2", "QRL1"}));

    // Unplugged again.
    ftdi.devices.clear();
    ports.ports.clear();
    // Devices that disappear count as a change too, and their entries must not linger.
    EXPECT_TRUE(discovery.rescan());
    EXPECT_TRUE(discovery.tapEntries(1).isEmpty());
    EXPECT_TRUE(discovery.serialPortLines().isEmpty());
    EXPECT_EQ(discovery.portListText(), QString());
}

// A typed device path: a mapped one keeps its number, a present device without one gets
// the next free number (reported for storing), and a path that names nothing takes none.
TEST(Discovery, ComNumbersOfDevicePaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString present = presentDevice(dir, "present");
    ASSERT_FALSE(present.isEmpty());
    // Only a path; no file is made for it, so the number can come from nowhere but the map.
    const QString mapped = dir.filePath(QStringLiteral("mapped"));
    QList<std::pair<int, QString>> assigned;
    ComPortMap map({{200, mapped}}, [&](int n, const QString& path) { assigned.append({n, path}); });
    FakeSerialPorts ports;
    FakeFtdi ftdi;
    ClDeviceDiscovery discovery(ports, map, ftdi);

    EXPECT_EQ(discovery.comNumberOfDevicePath(mapped), 200); // known, although absent now
    // 0 means that the path has no number.
    EXPECT_EQ(discovery.comNumberOfDevicePath(dir.filePath(QStringLiteral("absent"))), 0);
    EXPECT_TRUE(assigned.isEmpty());
    EXPECT_EQ(discovery.comNumberOfDevicePath(present), 161);
    EXPECT_EQ(assigned, (QList<std::pair<int, QString>>{{161, present}}));
    // Asking again finds the entry made by the first query, so the same number comes back and
    // nothing more is reported.
    EXPECT_EQ(discovery.comNumberOfDevicePath(present), 161);
    EXPECT_EQ(assigned.size(), 1);
}

TEST(Discovery, TapPairsAndProfessionalPorts)
{
    ComPortMap map;
    FakeSerialPorts ports;
    FakeFtdi ftdi;
    ClDeviceDiscovery discovery(ports, map, ftdi);
    // Two dual taps and a lone A port; a professional tap at index 2.
    ftdi.set({"Dual RS232 A", "Dual RS232 B", "FT245R USB FIFO", "Dual RS232 A", "Dual RS232 B", "Dual RS232 A"});
    ASSERT_TRUE(discovery.rescan());
    // The A port at index 5 has no B partner and gets no entry. The tap at index 2 becomes QRL4
    // and QRL5, listed behind the TAP entries.
    EXPECT_EQ(discovery.tapEntries(1), QStringList({"TAP0", "TAP3", "QRL4"}));
    EXPECT_EQ(discovery.tapEntries(2), QStringList({"TAP1", "TAP4", "QRL5"}));
}

TEST(Discovery, WatcherSignalsChanges)
{
    ComPortMap map;
    FakeSerialPorts ports;
    FakeFtdi ftdi;
    ClDeviceDiscovery discovery(ports, map, ftdi);
    ClDeviceWatcher watcher(discovery);
    // Connected before start, because the first signal is already sent from there.
    QSignalSpy spy(&watcher, &ClDeviceWatcher::devicesChanged);

    ports.ports = {{QStringLiteral("/dev/ttyUSB0"), QString()}};
    watcher.start();
    EXPECT_TRUE(watcher.isActive());
    // start scans at once instead of waiting for the first step, so a device that is already
    // present is reported immediately.
    EXPECT_EQ(spy.count(), 1);
    // Calling step by hand runs one scan without any waiting. Nothing has changed since start, so
    // the signal count stays at 1.
    watcher.step();
    EXPECT_EQ(spy.count(), 1);
    ftdi.set({"FT245R USB FIFO"});
    // A change among the FTDI devices raises the same signal as one among the serial ports.
    watcher.step();
    EXPECT_EQ(spy.count(), 2);
    watcher.stop();
    EXPECT_FALSE(watcher.isActive());
}
