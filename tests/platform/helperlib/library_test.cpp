// Version, clock, error texts, and the devices that need hardware (HID, taps).
#include "libtestsupport.h"

#include "platform/helperlib/helperlibrary.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Converts a clock reading through QueuedRecord, so that two readings can be compared and
// subtracted as one number, even across midnight.
std::int64_t stampOf(const LibSystemTime& t)
{
    QueuedRecord r;
    r.time = t;
    return r.stampMs();
}

} // namespace

TEST(HelperLibrary, VersionIsInTheAcceptedRange)
{
    const std::int32_t v = HelperLibrary::instance().libInit();
    // The bits above the low byte must match exactly, while the low byte may be higher: 0x020404
    // gives 0x0204 and 4, and 0x020405 would pass as well.
    EXPECT_EQ((v >> 8) & 0xFFFF, 0x0204);
    EXPECT_GE(v & 0xFF, 4);
}

TEST(HelperLibrary, ClockGivesLocalWallTimeAndNeverGoesBack)
{
    HelperLibrary::instance().libInitHiresTime(0);
    LibSystemTime t;
    ASSERT_NE(HelperLibrary::instance().libGetHiresTime(&t), 0);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime read(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, t.milliseconds));
    // The library was read just before Qt's clock, so a small difference is normal; a reading in
    // UTC would be off by whole hours in most time zones.
    EXPECT_LT(std::abs(read.msecsTo(now)), 1000);
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves the other
    // days as they are.
    EXPECT_EQ(t.dayOfWeek, now.date().dayOfWeek() % 7);
    EXPECT_GE(t.milliseconds, 0);
    EXPECT_LE(t.milliseconds, 999);

    std::int64_t last = stampOf(t);
    const auto until = std::chrono::steady_clock::now() + 300ms;
    std::int64_t first = last;
    while (std::chrono::steady_clock::now() < until) {
        HelperLibrary::instance().libGetHiresTime(&t);
        // Equal stamps are allowed, because the loop reads the clock many times within one
        // millisecond.
        ASSERT_GE(stampOf(t), last);
        last = stampOf(t);
    }
    // 300 ms passed: the clock moved about as much (wide margin for a loaded machine).
    EXPECT_GE(last - first, 250);
    EXPECT_LT(last - first, 5000);
    EXPECT_EQ(HelperLibrary::instance().libGetHiresTime(nullptr), 0);
}

TEST(HelperLibrary, SioSystemErrorGivesTheErrnoAndItsText)
{
    // The library call takes a port index, one less than the COM number, so COM240 is opened as
    // 239.
    HelperLibrary::instance().comPortMap().setOverrides({{240, "/nonexistent/dev"}});
    ASSERT_EQ(HelperLibrary::instance().SioResetExt(239, 4096, 4096, 9600, 0, 0, 8, 63, 0), LIB_SYSTEMERROR);
    char text[120];
    // Filling the buffer first means the terminator that the comparison relies on must come from
    // the call.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(HelperLibrary::instance().SioSystemError(text, sizeof text), ENOENT);
    EXPECT_STREQ(text, std::strerror(ENOENT));
    // A short buffer gets a cut, terminated text.
    char shortText[5];
    EXPECT_EQ(HelperLibrary::instance().SioSystemError(shortText, sizeof shortText), ENOENT);
    // Five bytes leave room for four characters and the terminator.
    EXPECT_EQ(std::strlen(shortText), 4u);
    HelperLibrary::instance().comPortMap().setOverrides({});
}

TEST(HelperLibrary, MissingHidDevicesAndProfessionalTapsAreNotFound)
{
    std::string path;
    // With ids given and no path, the search finds no match and must leave the path empty.
    EXPECT_NE(HelperLibrary::instance().libInitHidDevice(7, 14, 0, 0, 0, 0xFFFE, 0xFFFD, path), 0);
    EXPECT_EQ(path, "");
    path = "/nonexistent/hidraw9";
    EXPECT_NE(HelperLibrary::instance().libInitHidDevice(7, 14, 0, 0, 0, 0, 0, path), 0);
    path.clear();
    EXPECT_EQ(HelperLibrary::instance().libInitHidDevice(7, 14, 0, 0, 0, 0, 0, path), LIB_RANGE) << "neither ids nor a path";
    // None of the attempts above left a device open under queue 7, so closing it is an error. The
    // professional tap below differs: closing one that never opened is accepted.
    EXPECT_LT(HelperLibrary::instance().libCloseHidDevice(7), 0);

    EXPECT_EQ(HelperLibrary::instance().libInitProMonitor(0, 1, 2, 14, 9600, 0, 0, 8, 63, 0, 1), TAP_NOTFOUND);
    EXPECT_GE(HelperLibrary::instance().libCloseProMonitor(0), 0);
}

namespace {

// A fake FTDI bus: two entries; the port of entry 1 delivers the given pieces.
class FakePort : public FtdiPort {
public:
    // Each read hands out the next scripted piece. Once the script is used up the port reports "no
    // data" for good, like an idle line.
    explicit FakePort(std::deque<std::string> pieces) : m_pieces(std::move(pieces)) {}
    int read(std::uint8_t* buffer, int size) override
    {
        std::unique_lock lock(m_mutex);
        if (m_pieces.empty()) {
            // The lock is released before the sleep so that it is not held while idle; the pause
            // keeps a polling reader from spinning.
            lock.unlock();
            std::this_thread::sleep_for(1ms);
            return 0;
        }
        std::string piece = m_pieces.front();
        m_pieces.pop_front();
        // This piece is a marker and not data: it makes the read fail.
        if (piece == "FAIL")
            return -1;
        // The piece has already left the queue, so whatever exceeds the caller's buffer is
        // dropped. Scripts should keep their pieces short.
        const int n = std::min(size, static_cast<int>(piece.size()));
        std::memcpy(buffer, piece.data(), static_cast<std::size_t>(n));
        return n;
    }

private:
    std::mutex m_mutex;
    std::deque<std::string> m_pieces;
};

// The index selects the outcome of an open: 1 succeeds, 0 is refused with a driver error, and
// anything else is not found. Each opened port gets its own copy of the script and starts from its
// beginning.
class FakeFtdi : public FtdiBackend {
public:
    explicit FakeFtdi(std::deque<std::string> pieces) : m_pieces(std::move(pieces)) {}
    std::int32_t list(std::vector<FtdiDeviceInfo>& devices) override
    {
        devices = {{"Dual RS232 A", "FT1A", 1, 2, 0}, {"Dual RS232 B", "FT1B", 1, 2, 1}};
        return FT_OK;
    }
    std::int32_t open(int index, const FtdiLineSettings& s, std::unique_ptr<FtdiPort>& port) override
    {
        // Stored before the index is checked, so the settings of refused opens are recorded too.
        lastSettings = s;
        if (index < 0 || index > 1)
            return TAP_NOTFOUND;
        if (index == 0)
            return FT_INVALID_BAUD_RATE;
        port = std::make_unique<FakePort>(m_pieces);
        return TAP_OK;
    }
    FtdiLineSettings lastSettings;

private:
    std::deque<std::string> m_pieces;
};

// The library is one shared instance, so each test starts with an empty receive queue and leaves
// no tap, fake bus or record behind for the next.
class FtdiTapTest : public ::testing::Test {
protected:
    void SetUp() override { HelperLibrary::instance().libRXQueueErase(); }
    void TearDown() override
    {
        // Taps are closed before the bus is replaced, and the queue is erased last, because a tap
        // can add records until it is closed.
        HelperLibrary::instance().closeAll();
        HelperLibrary::instance().setFtdiBackend(nullptr);
        HelperLibrary::instance().libRXQueueErase();
    }
    FakeFtdi* install(std::deque<std::string> pieces)
    {
        auto fake = std::make_unique<FakeFtdi>(std::move(pieces));
        // The pointer is taken before the move, which leaves `fake` empty. The backend belongs to
        // the library from then on, so a test may use the result only until TearDown replaces it.
        FakeFtdi* raw = fake.get();
        HelperLibrary::instance().setFtdiBackend(std::move(fake));
        return raw;
    }
};

} // namespace

TEST_F(FtdiTapTest, TapReadsItsPortIntoTheQueueUnderItsQueueNumber)
{
    FakeFtdi* fake = install({"abc", "de", "f"});
    std::vector<FtdiDeviceInfo> devices;
    EXPECT_EQ(HelperLibrary::instance().libListFtdiDevices(devices), FT_OK);
    ASSERT_EQ(devices.size(), 2u);

    ASSERT_EQ(HelperLibrary::instance().libInitFTDIMonitor(1, 2, 14, 19200, 2, 1, 7, 63), TAP_OK);
    EXPECT_EQ(fake->lastSettings.baud, 19200);
    EXPECT_EQ(fake->lastSettings.parity, 2);
    EXPECT_EQ(fake->lastSettings.stopBits, 1);
    EXPECT_EQ(fake->lastSettings.dataBits, 7);
    // Three pieces give three records, one for each successful read; the idle reads that follow
    // add none.
    const auto records = collectRecords([](const auto& r) { return r.size() >= 3; }, 5s);
    ASSERT_EQ(records.size(), 3u);
    std::string all;
    for (const auto& r : records) {
        EXPECT_EQ(r.source, 2);
        EXPECT_EQ(r.lineStatus, 0);
        all.append(r.data.begin(), r.data.end());
    }
    EXPECT_EQ(all, "abcdef");
    const std::int16_t code = 1;
    EXPECT_LT(HelperLibrary::instance().libTXQueueWrite(-1, &code, 1, 2), 0) << "a tap only listens";
    // The settings are valid and the device can be opened, so the refusal comes from queue 2,
    // which the first tap still holds.
    EXPECT_EQ(HelperLibrary::instance().libInitFTDIMonitor(1, 2, 14, 19200, 0, 0, 8, 63), TAP_BUSY) << "queue in use";
    EXPECT_EQ(HelperLibrary::instance().libCloseFTDIMonitor(2), 0);
    EXPECT_LT(HelperLibrary::instance().libCloseFTDIMonitor(2), 0);
}

TEST_F(FtdiTapTest, OpeningResultsOfTheBus)
{
    install({});
    // Index 5 is not on the bus. The next call gets past that check and shows that the driver's
    // own error code reaches the caller unchanged.
    EXPECT_EQ(HelperLibrary::instance().libInitFTDIMonitor(5, 1, 14, 9600, 0, 0, 8, 63), TAP_NOTFOUND);
    EXPECT_EQ(HelperLibrary::instance().libInitFTDIMonitor(0, 1, 14, 9600, 0, 0, 8, 63), FT_INVALID_BAUD_RATE);
    // Device 1 would open, so the range error is due to queue number 0.
    EXPECT_EQ(HelperLibrary::instance().libInitFTDIMonitor(1, 0, 14, 9600, 0, 0, 8, 63), LIB_RANGE);
}

TEST_F(FtdiTapTest, AFailingTapGivesTheIoErrorStatus)
{
    install({"x", "FAIL"});
    ASSERT_EQ(HelperLibrary::instance().libInitFTDIMonitor(1, 1, 14, 9600, 0, 0, 8, 63), TAP_OK);
    // The data read before the failure arrives as its own record, and the failure follows as a
    // second one under the same queue number.
    const auto records = collectRecords([](const auto& r) { return r.size() >= 2; }, 5s);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].lineStatus, RXLS_IO_ERROR);
    EXPECT_EQ(records[1].source, 1);
}

TEST(HelperLibrary, CrcCallUsesTheParametrisedModel)
{
    // The 'x' and 'y' at indexes 0 and 10 lie outside the range; including either would change the
    // check values.
    const std::int16_t codes[] = {'x', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'y'};
    // CRC-32 and CRC-16/MODBUS check values over "123456789", indexes 1..9 of the array.
    EXPECT_EQ(static_cast<std::uint32_t>(HelperLibrary::instance().libCalcCRC(32, 0x04C11DB7, -1, -1, 1, 1, codes, 1, 9)), 0xCBF43926u);
    EXPECT_EQ(HelperLibrary::instance().libCalcCRC(16, 0x8005, 0xFFFF, 0, 1, 1, codes, 1, 9), 0x4B37);
    EXPECT_EQ(HelperLibrary::instance().libCalcCRC(8, 0x07, 0, 0, 0, 0, codes, 1, 9), 0xF4);
}
