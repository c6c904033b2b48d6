// Serial ports on pseudo-terminals reached through the COM map: the test holds the
// master end, the library opens the slave as COMn.
#include "libtestsupport.h"
#include "support/linestate.h"

#include "platform/helperlib/helperlibrary.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Drives the library's serial calls against a pseudo-terminal. Bytes the test writes to the master
// pass through the port into the shared receive queue and come back as records; words given to the
// transmit queue leave through the port and are read at the master. A port must be mapped to a
// device before it is opened, and opened before queueing starts. The COM map and the receive queue
// belong to the shared HelperLibrary instance, so the tests put both back when they end.
constexpr int kCom = 201;
// The library counts ports from 0 and the COM map from 1, so COM201 is port 200.
constexpr int kPort = kCom - 1;
// Serves both ways: it names the transmit queue and appears as the source in the records received.
constexpr int kQueue = 2;

// The transmit queue takes 16-bit words. Widening from an unsigned byte keeps 0xFF as 255 and not
// as -1. The range from `from` to `from + count` must lie within the bytes, as nothing checks it
// here.
std::vector<std::int16_t> codesOf(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count)
{
    return std::vector<std::int16_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The port stays closed after SetUp, because the tests differ in line settings and in whether they
// queue at all. Those that need the usual state call openQueued first.
class SerialPortOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.slavePath().empty()) << "no pseudo-terminal";
        pty.mapTo(kCom);
        HelperLibrary::instance().libRXQueueErase();
    }
    void TearDown() override
    {
        // The port is closed before the queue is erased, so it can no longer add records behind
        // the erase. The result is ignored because several tests have closed the port themselves.
        HelperLibrary::instance().SioDone(kPort);
        HelperLibrary::instance().comPortMap().setOverrides({});
        HelperLibrary::instance().libRXQueueErase();
    }

    // Opens the port at 115200 baud with 8 data bits, no parity and one stop bit, then joins it to
    // the queues. The flags go to libInitQueueing unchanged.
    void openQueued(std::int32_t flags = 0)
    {
        ASSERT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 115200, 0, 0, 8, 63, 0), 0);
        ASSERT_EQ(HelperLibrary::instance().libInitQueueing(kPort, kQueue, flags, 14, 20), 0);
        // Comes only after the library has opened the device, so the terminal is never without an
        // open slave. From here on the library's descriptor decides whether the slave side is
        // open.
        pty.closeSlave();
    }

    // Data bytes of records (of the port's source) until `count` arrived.
    std::vector<std::uint8_t> receive(std::size_t count, std::chrono::milliseconds timeout,
                                      std::vector<QueuedRecord>* records = nullptr)
    {
        std::vector<std::uint8_t> bytes;
        // The condition sees the whole list on each call, so this index remembers which records
        // have already been added; without it their bytes would be appended again.
        std::size_t used = 0;
        auto recs = collectRecords(
            [&](const std::vector<QueuedRecord>& r) {
                for (; used < r.size(); ++used)
                    bytes.insert(bytes.end(), r[used].data.begin(), r[used].data.end());
                // Whole records are added, so the result can be longer than asked for. After a
                // timeout it is shorter, and callers therefore compare the size or the contents.
                return bytes.size() >= count;
            },
            timeout);
        if (records)
            *records = std::move(recs);
        return bytes;
    }

    PtyPair pty;
};

} // namespace

TEST_F(SerialPortOnPty, BytesBothWaysWithSourceAndTimeStamps)
{
    openQueued();
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // 0 and 0xFF are the values a terminal uses to mark receive errors in its input. They must
    // still arrive as ordinary data, without doubling and without a line status.
    const std::vector<std::uint8_t> in = {'h', 'e', 'l', 'l', 'o', 0, 0xFF, 0x7F};
    ASSERT_TRUE(pty.writeAll(in));
    std::vector<QueuedRecord> records;
    EXPECT_EQ(receive(in.size(), 5s, &records), in);
    ASSERT_FALSE(records.empty());
    // The bytes may be split over several records, so each one is checked instead of assuming a
    // single record.
    for (const auto& r : records) {
        EXPECT_EQ(r.source, kQueue);
        EXPECT_EQ(r.lineStatus, 0);
        EXPECT_EQ(r.closingWord, -1);
    }
    // The stamp is the local wall-clock time of arrival (a second of slack each way).
    const QDateTime stamp(QDate(records[0].time.year, records[0].time.month, records[0].time.day),
                          QTime(records[0].time.hour, records[0].time.minute, records[0].time.second,
                                records[0].time.milliseconds));
    EXPECT_GE(stamp.toMSecsSinceEpoch(), before - 1000);
    EXPECT_LE(stamp.toMSecsSinceEpoch(), QDateTime::currentMSecsSinceEpoch() + 1000);

    const std::vector<std::uint8_t> out = {'w', 'o', 'r', 'l', 'd', 0xFF, 0};
    const auto codes = codesOf(out, 0, out.size());
    // The count is in words, one for each byte sent, and a positive result means the words were
    // taken.
    EXPECT_GT(HelperLibrary::instance().libTXQueueWrite(kPort, codes.data(), static_cast<std::int32_t>(codes.size()), kQueue), 0);
    EXPECT_EQ(pty.readCount(out.size(), 5s), out);
}

TEST_F(SerialPortOnPty, OneMebibyteEachWayArrivesCompleteAndInOrder)
{
    openQueued();
    constexpr std::size_t kSize = 1 << 20;
    const auto toPort = testPattern(kSize, 1);
    const auto fromPort = testPattern(kSize, 2);

    // Both directions run at once, with a thread each at the far end. The terminal buffers far
    // less than a mebibyte, so a side that wrote everything before reading would block.
    std::thread farWriter([&] { pty.writeAll(toPort); });
    std::vector<std::uint8_t> farReceived;
    std::thread farReader([&] { farReceived = pty.readCount(kSize, 60s); });

    // Our side sends in pieces as the transmit queue takes them, while reading.
    std::vector<std::uint8_t> received;
    std::vector<QueuedRecord> records;
    std::size_t sent = 0;
    std::int64_t lastStamp = 0;
    bool ordered = true;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Goes on until both directions are complete; the deadline turns a stalled transfer into
    // failed size checks instead of a hang.
    while ((received.size() < kSize || sent < kSize) && std::chrono::steady_clock::now() < deadline) {
        if (sent < kSize) {
            const std::size_t n = std::min<std::size_t>(4096, kSize - sent);
            const auto codes = codesOf(fromPort, sent, n);
            const std::int32_t r = HelperLibrary::instance().libTXQueueWrite(kPort, codes.data(), static_cast<std::int32_t>(n), kQueue);
            ASSERT_GE(r, 0);
            // The transmit queue takes a piece as a whole or not at all. On 0 it is full, `sent`
            // stays where it is, and the same piece is offered again in the next pass.
            if (r > 0)
                sent += n;
        }
        bool any = false;
        // Empties the receive queue in each pass, so that it does not fill up and hold the port
        // back.
        while (auto rec = takeRecord()) {
            any = true;
            EXPECT_EQ(rec->source, kQueue);
            EXPECT_EQ(rec->lineStatus, 0);
            // Equal stamps are allowed, since several records can arrive within one millisecond.
            // The result is gathered in one flag and checked once after the loop.
            ordered = ordered && rec->stampMs() >= lastStamp;
            lastStamp = rec->stampMs();
            received.insert(received.end(), rec->data.begin(), rec->data.end());
        }
        if (!any) {
            // Waits on the receive queue's descriptor. Room in the transmit queue does not show
            // there, so the wait is only 1 ms while there is still something to send and 50 ms
            // afterwards.
            pollfd p{HelperLibrary::instance().libRXQueueWakeHandle(), POLLIN, 0};
            ::poll(&p, 1, sent < kSize ? 1 : 50);
        }
    }
    farWriter.join();
    farReader.join();
    EXPECT_TRUE(ordered) << "time stamps went back";
    ASSERT_EQ(received.size(), kSize);
    EXPECT_TRUE(received == toPort) << "bytes to the port lost or reordered";
    ASSERT_EQ(farReceived.size(), kSize);
    EXPECT_TRUE(farReceived == fromPort) << "bytes from the port lost or reordered";
    // Bytes move from the transmit queue into the driver, so the output has left only when both
    // counts are zero.
    EXPECT_TRUE(waitUntil([] { return HelperLibrary::instance().libTXQueueStatus(kQueue) == 0 && HelperLibrary::instance().libPortTXBytes(kPort) == 0; }, 5s));
}

TEST_F(SerialPortOnPty, AFullQueueHoldsThePortBackAndEverythingArrivesInOrderLater)
{
    openQueued();
    // Four times what the queue takes before it holds its sources back (a quarter of
    // its room).
    RxQueue& queue = HelperLibrary::instance().rxQueue();
    // As many bytes as the queue has words. Each byte takes a word and each record adds its own
    // extra ones, so the whole could not fit even without holding back.
    const std::size_t size = queue.capacityWords();
    const auto toPort = testPattern(size, 5);
    std::atomic<bool> written{false};
    std::thread farWriter([&] {
        pty.writeAll(toPort);
        written = true;
    });
    ASSERT_TRUE(waitUntil([&] { return queue.holding(); }, 20s)) << "the queue never reached its high-water mark";
    // Gives a port that kept reading the time to overrun the mark; the checks below would then see
    // too much data, a finished writer or a loss.
    std::this_thread::sleep_for(300ms);
    // The rest waits in the kernel and at the writer; the queue lost nothing.
    EXPECT_FALSE(written.load());
    // The mark lies at a quarter of the room. Half leaves space for a record that was still stored
    // after the mark was reached.
    EXPECT_LT(queue.dataWords(), size / 2);
    EXPECT_NE(HelperLibrary::instance().libRXQueueStatus(), 2);

    // Reading brings the queue down to its low-water mark, which lets the port read again and so
    // frees the blocked writer.
    const auto received = receive(size, 60s);
    farWriter.join();
    EXPECT_TRUE(written.load());
    ASSERT_EQ(received.size(), size);
    EXPECT_TRUE(received == toPort) << "bytes lost or reordered";
    EXPECT_NE(HelperLibrary::instance().libRXQueueStatus(), 2);
}

TEST_F(SerialPortOnPty, TransmitStatusFollowsTheBytesUntilTheyLeave)
{
    openQueued();
    EXPECT_EQ(HelperLibrary::instance().libTXQueueStatus(kQueue), 0);
    // The far end does not read: the driver and then the transmit queue fill up.
    const auto data = testPattern(4096, 3);
    const auto codes = codesOf(data, 0, data.size());
    std::size_t accepted = 0;
    bool full = false;
    // At most 1000 pieces, about 4 MB, so a queue that never reports full ends the loop and fails
    // the check after it.
    for (int i = 0; i < 1000 && !full; ++i) {
        const std::int32_t r = HelperLibrary::instance().libTXQueueWrite(kPort, codes.data(), 4096, kQueue);
        ASSERT_GE(r, 0);
        if (r == 0)
            full = true;
        else
            accepted += 4096;
        // A short pause in every 16th pass lets the port move words on into the driver, so that
        // both stages fill and not only the queue.
        if (i % 16 == 0)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(full) << "the transmit queue never reported full";
    // The two counts are added because the waiting bytes may sit in either place.
    EXPECT_GT(HelperLibrary::instance().libTXQueueStatus(kQueue) + HelperLibrary::instance().libPortTXBytes(kPort), 0);

    const auto arrived = pty.readCount(accepted, 30s);
    EXPECT_EQ(arrived.size(), accepted);
    EXPECT_TRUE(waitUntil([] { return HelperLibrary::instance().libTXQueueStatus(kQueue) == 0 && HelperLibrary::instance().libPortTXBytes(kPort) == 0; }, 5s));
    // Wrong queue or port: refused, nothing queued.
    EXPECT_LT(HelperLibrary::instance().libTXQueueWrite(kPort, codes.data(), 1, 9), 0);
    EXPECT_LT(HelperLibrary::instance().libTXQueueWrite(kPort + 1, codes.data(), 1, kQueue), 0);
    EXPECT_LT(HelperLibrary::instance().libTXQueueWrite(kPort, codes.data(), 4097, kQueue), 0);
    EXPECT_EQ(HelperLibrary::instance().libTXQueueStatus(9), 0);
}

TEST_F(SerialPortOnPty, ClosingWhileDataFlowsEndsEverythingAndThePortOpensAgain)
{
    openQueued(LIB_QUEUE_MODEM_RECORDS);
    std::atomic<bool> stop{false};
    std::thread farWriter([&] {
        const auto chunk = testPattern(1024, 4);
        while (!stop) {
            // Writing fails once the slave is closed, and the pause keeps the thread from spinning
            // until it is told to stop.
            if (::write(pty.master(), chunk.data(), chunk.size()) < 0)
                std::this_thread::sleep_for(1ms);
        }
    });
    std::thread farReader([&] {
        std::uint8_t buffer[4096];
        while (!stop) {
            pollfd p{pty.master(), POLLIN, 0};
            // A hang-up also makes poll return, and the read then fails, so this loop pauses in
            // the same way as the writer.
            if (::poll(&p, 1, 10) > 0 && ::read(pty.master(), buffer, sizeof buffer) < 0)
                std::this_thread::sleep_for(1ms);
        }
    });
    const auto codes = codesOf(testPattern(4096, 5), 0, 4096);
    const auto until = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < until) {
        // The result does not matter here: a full queue is expected, and the aim is only to have
        // output under way when the port closes.
        HelperLibrary::instance().libTXQueueWrite(kPort, codes.data(), 4096, kQueue);
        takeRecord();
    }
    const auto start = std::chrono::steady_clock::now();
    // The far-end threads are still running at this point, so the port is closed with traffic in
    // both directions.
    EXPECT_EQ(HelperLibrary::instance().SioDone(kPort), 0);
    // The close waits for no drain; a loaded machine gets a wide margin.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_LT(HelperLibrary::instance().SioDone(kPort), 0) << "already closed";
    EXPECT_LT(HelperLibrary::instance().libTXQueueWrite(kPort, codes.data(), 1, kQueue), 0);
    // The queue went with the port, so what it still held is no longer counted.
    EXPECT_EQ(HelperLibrary::instance().libTXQueueStatus(kQueue), 0);
    stop = true;
    farWriter.join();
    farReader.join();

    // The same device opens again and works.
    HelperLibrary::instance().libRXQueueErase();
    // Erasing first keeps records of the old session out of the comparison. The fixture's slave is
    // already closed, so the port has to open the device by its path again.
    ASSERT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 9600, 0, 0, 8, 63, 0), 0);
    ASSERT_EQ(HelperLibrary::instance().libInitQueueing(kPort, kQueue, 0, 14, 20), 0);
    ASSERT_TRUE(pty.writeAll({'o', 'k'}));
    EXPECT_EQ(receive(2, 5s), (std::vector<std::uint8_t>{'o', 'k'}));
}

// What the line has taken on when the port closes still reaches the far end: only
// output that cannot leave is dropped at the close.
TEST_F(SerialPortOnPty, AClosedPortStillDeliversWhatTheLineTookOn)
{
    openQueued();
    const auto data = testPattern(8000, 6);
    // Four pieces of 2000 bytes; the result of each write is the number of words taken, not just a
    // success mark.
    for (std::size_t at = 0; at < data.size(); at += 2000) {
        const auto codes = codesOf(data, at, 2000);
        ASSERT_EQ(HelperLibrary::instance().libTXQueueWrite(kPort, codes.data(), 2000, kQueue), 2000);
    }
    // The far end has not read yet: the line holds the bytes.
    ASSERT_TRUE(waitUntil([] { return HelperLibrary::instance().libTXQueueStatus(kQueue) == 0; }, 5s));
    EXPECT_EQ(HelperLibrary::instance().SioDone(kPort), 0);
    const auto arrived = pty.readCount(data.size(), 5s);
    EXPECT_EQ(arrived.size(), data.size());
    EXPECT_TRUE(arrived == data);
}

TEST_F(SerialPortOnPty, FarEndClosedGivesTheIoErrorStatus)
{
    openQueued();
    ASSERT_TRUE(pty.writeAll({'x'}));
    pty.closeMaster();
    // The byte sent just before the hang-up may arrive as a record of its own, so the wait ends at
    // a last record with the error status and not at the first record.
    const auto records = collectRecords(
        [](const std::vector<QueuedRecord>& r) { return !r.empty() && r.back().lineStatus == RXLS_IO_ERROR; }, 5s);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().lineStatus, RXLS_IO_ERROR);
    EXPECT_EQ(records.back().source, kQueue);
    EXPECT_TRUE(records.back().data.empty());
    // Reported once, and sending now fails.
    EXPECT_TRUE(collectRecords([](const auto&) { return false; }, 200ms).empty());
    const std::int16_t code = 'y';
    EXPECT_LT(HelperLibrary::instance().libTXQueueWrite(kPort, &code, 1, kQueue), 0);
    EXPECT_EQ(HelperLibrary::instance().SioDone(kPort), 0);
}

TEST_F(SerialPortOnPty, WithoutHotplugDetectionAFailedDeviceIsNotReported)
{
    openQueued(LIB_QUEUE_NO_HOTPLUG);
    // The same hang-up gives an error record when the port is queued without this flag, so the
    // silence below is due to the flag.
    pty.closeMaster();
    EXPECT_TRUE(collectRecords([](const auto&) { return false; }, 300ms).empty());
}

TEST_F(SerialPortOnPty, DirectReadingWithoutQueueing)
{
    // No queueing is started, so arriving bytes wait at the port, where SioRxQue counts them and
    // SioGets fetches them. The 7 data bits do not cut 0xFF, because a pseudo-terminal forces 8.
    ASSERT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 19200, 2, 2, 7, 63, 0), 0);
    pty.closeSlave();
    EXPECT_EQ(HelperLibrary::instance().SioRxQue(kPort), 0);
    ASSERT_TRUE(pty.writeAll({'a', 'b', 'c', 0xFF}));
    EXPECT_TRUE(waitUntil([] { return HelperLibrary::instance().SioRxQue(kPort) == 4; }, 5s));
    char buffer[8] = {};
    // Takes no more than asked for and leaves the 0xFF waiting.
    EXPECT_EQ(HelperLibrary::instance().SioGets(kPort, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(HelperLibrary::instance().SioRxQue(kPort), 1);
    // Asks for 8 with one byte waiting and gets that one; the call does not hold out for the rest.
    EXPECT_EQ(HelperLibrary::instance().SioGets(kPort, buffer, 8), 1);
    // Plain char may be signed, so the byte is cast before the comparison.
    EXPECT_EQ(static_cast<std::uint8_t>(buffer[0]), 0xFF);
    // Queueing takes over what is still waiting.
    ASSERT_TRUE(pty.writeAll({'d'}));
    // Makes sure the byte is at the port before queueing starts. Otherwise it could arrive
    // afterwards and the handover would not be tested.
    EXPECT_TRUE(waitUntil([] { return HelperLibrary::instance().SioRxQue(kPort) == 1; }, 5s));
    ASSERT_EQ(HelperLibrary::instance().libInitQueueing(kPort, 3, 0, 14, 20), 0);
    EXPECT_EQ(HelperLibrary::instance().SioRxQue(kPort), 0);
    EXPECT_EQ(receive(1, 5s), (std::vector<std::uint8_t>{'d'}));
}

TEST_F(SerialPortOnPty, LineSettingsAreCheckedAndChangeable)
{
    // Each case has one bad value among good ones, so the expected code belongs to that value.
    // Stop code 1 stands for 1.5 bits and is refused; codes 0 and 2 are one and two bits.
    const struct {
        const char* name;
        std::int32_t baud, parity, stop, data, errorChar, flow;
        std::int32_t expected;
    } cases[] = {
        {"1.5 stop bits", 9600, 0, 1, 8, 63, 0, LIB_RANGE},
        {"parity 5", 9600, 5, 0, 8, 63, 0, LIB_RANGE},
        {"9 data bits", 9600, 0, 0, 9, 63, 0, SIO_BADBYTESIZE},
        {"4 data bits", 9600, 0, 0, 4, 63, 0, SIO_BADBYTESIZE},
        {"negative baud rate", -1, 0, 0, 8, 63, 0, SIO_BADBAUD},
        {"flow control 4", 9600, 0, 0, 8, 63, 4, LIB_RANGE},
        {"error character 256", 9600, 0, 0, 8, 256, 0, LIB_RANGE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, c.baud, c.parity, c.stop, c.data, c.errorChar, c.flow), c.expected)
            << c.name;
        // Should a case open the port against expectation, closing it keeps the following cases
        // from failing with SIO_ALREADYOPEN.
        HelperLibrary::instance().SioDone(kPort);
    }
    // Any rate, mark and space parity, every flow control.
    ASSERT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 123457, 3, 2, 5, 0, 2), 0);
    EXPECT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 9600, 0, 0, 8, 63, 0), SIO_ALREADYOPEN);
    EXPECT_EQ(HelperLibrary::instance().SioParmsExt(kPort, 4, 0, 6, 63, 1), 0);
    EXPECT_EQ(HelperLibrary::instance().SioParmsExt(kPort, 0, 0, 8, 63, 3), 0);
    // The rule against 1.5 stop bits holds for a later change as well as for opening.
    EXPECT_EQ(HelperLibrary::instance().SioParmsExt(kPort, 0, 1, 8, 63, 0), LIB_RANGE);
    EXPECT_EQ(HelperLibrary::instance().SioBaud(kPort, 31250), 0);
    // A rate of 0 is refused here, whereas SioResetExt takes it as a request to keep the device's
    // own settings.
    EXPECT_EQ(HelperLibrary::instance().SioBaud(kPort, 0), SIO_BADBAUD);
    EXPECT_EQ(HelperLibrary::instance().SioRTS(kPort, 'X'), LIB_RANGE);
    EXPECT_EQ(HelperLibrary::instance().SioBrkSig(kPort, 'S'), LIB_RANGE);
    EXPECT_EQ(HelperLibrary::instance().SioDone(kPort), 0);
    // After the close the port number is still within range, but every call on it gives
    // SIO_BADPORT.
    EXPECT_EQ(HelperLibrary::instance().SioBaud(kPort, 9600), SIO_BADPORT);
    EXPECT_EQ(HelperLibrary::instance().SioCTS(kPort), SIO_BADPORT);
}

TEST_F(SerialPortOnPty, TheDeviceGetsTheRequestedLineSettings)
{
    // Data bits and parity generation cannot be seen on a pseudo-terminal (it forces
    // 8 bits without parity); the rest of the settings can.
    const struct {
        std::int32_t baud, parity, stop, data, flow;
        bool twoStop, odd, stick, check, rtsCts, xonXoff;
    } cases[] = {
        {123457, 3, 2, 5, 2, true, true, true, true, false, true},     // mark
        {300, 4, 0, 6, 1, false, false, true, true, true, false},      // space
        {921600, 1, 0, 7, 0, false, true, false, true, false, false},  // odd
        {9600, 2, 2, 8, 3, true, false, false, true, false, false},    // even
        {115200, 0, 0, 8, 0, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, c.baud, c.parity, c.stop, c.data, 63, c.flow), 0);
        // Settings belong to the terminal and not to one descriptor, so the slave the test keeps
        // open shows what the library has set. These tests therefore do not close it.
        const LineState s = readLineState(pty.slave());
        EXPECT_EQ(s.baud, static_cast<unsigned>(c.baud));
        EXPECT_EQ(s.twoStopBits, c.twoStop) << c.baud;
        EXPECT_EQ(s.parityOdd, c.odd) << c.baud;
        EXPECT_EQ(s.parityStick, c.stick) << c.baud;
        EXPECT_EQ(s.parityCheck, c.check) << c.baud;
        EXPECT_EQ(s.rtsCts, c.rtsCts) << c.baud;
        EXPECT_EQ(s.xonXoff, c.xonXoff) << c.baud;
        EXPECT_TRUE(s.raw);
        EXPECT_TRUE(s.marksErrors);
        // Without the close the next SioResetExt would answer SIO_ALREADYOPEN instead of applying
        // its row.
        HelperLibrary::instance().SioDone(kPort);
    }
}

TEST_F(SerialPortOnPty, WithoutLineSettingsTheDeviceKeepsItsOwn)
{
    // Gives the device a rate and format that differ from the arguments below, so that kept
    // settings can be told from applied ones.
    ASSERT_TRUE(setLineState(pty.slave(), 4800));
    // With rate 0 the parity and stop arguments, both 0, are not applied either: the two stop bits
    // and the odd parity remain.
    ASSERT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 0, 0, 0, 8, 63, 0), 0);
    LineState s = readLineState(pty.slave());
    EXPECT_EQ(s.baud, 4800u);
    EXPECT_TRUE(s.twoStopBits);
    EXPECT_TRUE(s.parityOdd);
    EXPECT_TRUE(s.raw) << "raw input all the same";
    EXPECT_TRUE(s.marksErrors);

    // A later format change applies the format and keeps the rate, and the other way round.
    EXPECT_EQ(HelperLibrary::instance().SioParmsExt(kPort, 0, 0, 8, 63, 0), 0);
    s = readLineState(pty.slave());
    EXPECT_EQ(s.baud, 4800u);
    EXPECT_FALSE(s.twoStopBits);
    EXPECT_FALSE(s.parityOdd);
    // The format set just before must survive the new rate, so the single stop bit is checked
    // again afterwards.
    EXPECT_EQ(HelperLibrary::instance().SioBaud(kPort, 57600), 0);
    s = readLineState(pty.slave());
    EXPECT_EQ(s.baud, 57600u);
    EXPECT_FALSE(s.twoStopBits);
}

TEST_F(SerialPortOnPty, RtsWhileSendingStillDeliversTheBytes)
{
    // Flow code 3 switches RTS around each transmission. A pseudo-terminal has no modem lines to
    // switch, and the bytes must go out all the same.
    ASSERT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 115200, 0, 0, 8, 63, 3), 0);
    ASSERT_EQ(HelperLibrary::instance().libInitQueueing(kPort, kQueue, 0, 14, 20), 0);
    const std::vector<std::uint8_t> out = {1, 2, 3};
    const auto codes = codesOf(out, 0, 3);
    EXPECT_EQ(HelperLibrary::instance().libTXQueueWrite(kPort, codes.data(), 3, kQueue), 3);
    EXPECT_EQ(pty.readCount(3, 5s), out);
}

// Two programs on one port would each get part of what arrives. While one has it,
// another one's opening fails as busy, also for root (whom the terminal's exclusive
// mode does not stop).
TEST_F(SerialPortOnPty, APortThatAnotherProgramHasOpenIsBusy)
{
    ASSERT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 9600, 0, 0, 8, 63, 0), 0);
    // A second library object stands in for the other program. It has its own COM map, so the same
    // number must be mapped to the same device again.
    HelperLibrary other;
    other.comPortMap().setOverrides({{kCom, QString::fromStdString(pty.slavePath())}});
    EXPECT_EQ(other.SioResetExt(kPort, 4096, 4096, 9600, 0, 0, 8, 63, 0), LIB_SYSTEMERROR);
    char text[120];
    // LIB_SYSTEMERROR alone does not tell the cause; the system's error number comes from the
    // object whose call failed.
    EXPECT_EQ(other.SioSystemError(text, sizeof text), EBUSY) << text;
    HelperLibrary::instance().SioDone(kPort);
    // Opening succeeds as soon as the first owner has closed, so the refused attempt left nothing
    // behind that blocks the port.
    EXPECT_EQ(other.SioResetExt(kPort, 4096, 4096, 9600, 0, 0, 8, 63, 0), 0);
    other.SioDone(kPort);
}

TEST(SerialPortErrors, OpeningFailuresNameTheirCause)
{
    // The keys are COM numbers and the calls below take port numbers, one lower: COM251 is port
    // 250.
    HelperLibrary::instance().comPortMap().setOverrides({{250, ""}, {251, "/nonexistent/ttyX"}, {252, "/dev/null"}});
    EXPECT_EQ(HelperLibrary::instance().SioResetExt(-1, 4096, 4096, 9600, 0, 0, 8, 63, 0), SIO_BADPORT);
    EXPECT_EQ(HelperLibrary::instance().SioResetExt(256, 4096, 4096, 9600, 0, 0, 8, 63, 0), SIO_BADPORT);
    EXPECT_EQ(HelperLibrary::instance().SioResetExt(249, 4096, 4096, 9600, 0, 0, 8, 63, 0), SIO_BADPORT) << "COM250 has no device";
    // The override list has no entry for 201, and this number has no device of its own to fall
    // back on.
    EXPECT_EQ(HelperLibrary::instance().SioResetExt(200, 4096, 4096, 9600, 0, 0, 8, 63, 0), SIO_BADPORT) << "COM201 has no default";

    // A mapped device that cannot be opened is a system error and not a bad port, so the caller
    // can ask for the reason.
    EXPECT_EQ(HelperLibrary::instance().SioResetExt(250, 4096, 4096, 9600, 0, 0, 8, 63, 0), LIB_SYSTEMERROR);
    char text[120];
    EXPECT_EQ(HelperLibrary::instance().SioSystemError(text, sizeof text), ENOENT);
    EXPECT_STRNE(text, "");

    // /dev/null opens without trouble but is no terminal, which only shows when it is treated as
    // one; hence ENOTTY and not ENOENT.
    EXPECT_EQ(HelperLibrary::instance().SioResetExt(251, 4096, 4096, 9600, 0, 0, 8, 63, 0), LIB_SYSTEMERROR) << "not a terminal";
    EXPECT_EQ(HelperLibrary::instance().SioSystemError(text, sizeof text), ENOTTY);
    HelperLibrary::instance().comPortMap().setOverrides({});
}

TEST(SerialHotplug, ADeviceThatComesBackIsOpenedAgain)
{
    // The COM number names a link, as /dev/serial/by-id names an adapter; the link
    // first leads to one terminal, and after that one is gone to another.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string link = dir.filePath("ttyLink").toStdString();
    // Held by pointer so that the terminal can be taken away in the middle of the test while the
    // port stays open.
    auto first = std::make_unique<PtyPair>();
    ASSERT_EQ(::symlink(first->slavePath().c_str(), link.c_str()), 0);
    HelperLibrary::instance().comPortMap().setOverrides({{kCom, QString::fromStdString(link)}});
    HelperLibrary::instance().libRXQueueErase();
    ASSERT_EQ(HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 9600, 0, 0, 8, 63, 0), 0);
    ASSERT_EQ(HelperLibrary::instance().libInitQueueing(kPort, kQueue, 0, 14, 20), 0);
    first.reset(); // unplugged

    auto records = collectRecords([](const auto& r) { return !r.empty(); }, 5s);
    // Exactly one record: the loss of the device is reported once, not again with each failed
    // attempt to reopen it.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].lineStatus, RXLS_IO_ERROR);

    PtyPair second;
    // symlink does not replace an existing name, so the old link has to go first. For a moment the
    // name leads nowhere, and the port must cope with that too.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink(second.slavePath().c_str(), link.c_str()), 0);
    // Knock until the port reads the new device.
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Nothing tells the test when the port has reopened, and a byte sent earlier may not be
    // received. It therefore sends one in each pass, listens for up to 200 ms and gives up after
    // 10 s.
    while (seen.empty() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(second.writeAll({'p'}));
        for (const auto& r : collectRecords([](const auto& r) { return !r.empty(); }, 200ms)) {
            EXPECT_EQ(r.lineStatus, 0);
            seen.append(r.data.begin(), r.data.end());
        }
    }
    EXPECT_FALSE(seen.empty()) << "the port did not come back";
    // How many of the knocks arrive is open, so only their value is checked.
    EXPECT_EQ(seen.find_first_not_of('p'), std::string::npos);

    const std::int16_t codes[] = {'o', 'k'};
    // Sending works without another SioResetExt or libInitQueueing, so the reopened port has kept
    // its transmit queue.
    EXPECT_EQ(HelperLibrary::instance().libTXQueueWrite(kPort, codes, 2, kQueue), 2);
    EXPECT_EQ(second.readCount(2, 5s), (std::vector<std::uint8_t>{'o', 'k'}));
    // This test has no fixture, so it closes the port, drops the mapping and erases the queue
    // itself, in the same order as SerialPortOnPty does.
    EXPECT_EQ(HelperLibrary::instance().SioDone(kPort), 0);
    HelperLibrary::instance().comPortMap().setOverrides({});
    HelperLibrary::instance().libRXQueueErase();
}
