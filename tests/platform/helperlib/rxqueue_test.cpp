// The receive queue: record layout, order, overflow and the wake-up descriptor.
#include "libtestsupport.h"

#include "core/timing.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/helperlib/rxqueue.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <thread>

namespace {

// Checks the receive queue on two levels: through the calls of the one shared HelperLibrary
// instance, and directly on small RxQueue objects whose size makes wrapping and overflow easy to
// reach. A write stores a source, a time stamp, a line status and the data as one record; a read
// returns the number of data words, or -1 when nothing waits. The tests on the shared instance
// need its queue empty at the start, which their fixture provides. Two tests add writer threads,
// one to end a wait and one to check the order among several writers.
bool readable(int fd)
{
    // The zero timeout makes this a look at the present state: it does not block and takes nothing
    // from the descriptor, so a test may ask repeatedly without changing the answer.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// The date is fixed to a leap day and only the time of day varies. The int arguments are narrowed
// to 16 bits, the width of the record words.
LibSystemTime timeOf(int h, int m, int s, int ms)
{
    LibSystemTime t;
    t.year = 2024;
    t.month = 2;
    t.day = 29;
    t.hour = static_cast<std::int16_t>(h);
    t.minute = static_cast<std::int16_t>(m);
    t.second = static_cast<std::int16_t>(s);
    t.milliseconds = static_cast<std::int16_t>(ms);
    return t;
}

// The library's queue outlives a single test, so it is erased on both sides: before, against
// records left by other tests, and after, so that none of these records reach a later one. The
// tests written with plain TEST build their own RxQueue and need no such care.
class ReceiveQueueCalls : public ::testing::Test {
protected:
    void SetUp() override { HelperLibrary::instance().libRXQueueErase(); }
    void TearDown() override { HelperLibrary::instance().libRXQueueErase(); }
};

} // namespace

TEST_F(ReceiveQueueCalls, RecordsComeOutOldestFirstInTheEngineLayout)
{
    const std::uint8_t first[] = {'a', 0, 0xFF};
    // Seven words of time, the line status 0x10, then three data words. The count passed with them
    // is 3, so it covers the data only and not the eight words in front.
    const std::int16_t words[] = {2023, 12, 31, 23, 59, 58, 999, 0x10, 7, -33, 300};
    ASSERT_EQ(HelperLibrary::instance().libRXQueueWriteBytes(first, 3, 2), 1);
    ASSERT_EQ(HelperLibrary::instance().libRXQueueWriteWordsAndTime(words, 3, 5), 1);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 1);
    // Only data counts here: 3 words from each of the two records, without their headers and
    // closing words.
    EXPECT_EQ(HelperLibrary::instance().libRXQueueBytes(), 6);

    auto a = takeRecord();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->source, 2);
    // The byte call takes no line status and no time, so the record gets status 0 and the current
    // time.
    EXPECT_EQ(a->lineStatus, 0);
    EXPECT_EQ(a->data, (std::vector<std::uint8_t>{'a', 0, 0xFF}));
    EXPECT_EQ(a->closingWord, -1);
    LibSystemTime now;
    ASSERT_NE(HelperLibrary::instance().libGetHiresTime(&now), 0);
    // The clock runs on between the write and this call, so only coarse fields are compared.
    EXPECT_EQ(a->time.year, now.year);
    EXPECT_EQ(a->time.day, now.day);

    // A record with its own time keeps it, and its words are stored as given.
    std::vector<std::int16_t> buffer(kRxRecordMaxWords);
    // The result is the number of data words, 3, while 13 words are filled: source, seven of time,
    // line status, three of data and the closing -1. A buffer must therefore be larger than the
    // data count alone suggests.
    ASSERT_EQ(HelperLibrary::instance().libRXQueueRead(buffer.data()), 3);
    EXPECT_EQ(std::vector<std::int16_t>(buffer.begin(), buffer.begin() + 13),
              (std::vector<std::int16_t>{5, 2023, 12, 31, 23, 59, 58, 999, 0x10, 7, -33, 300, -1}));
    // An empty queue answers -1. Zero would not do, because a record holding just a line status
    // has no data words.
    EXPECT_EQ(HelperLibrary::instance().libRXQueueRead(buffer.data()), -1);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 0);
}

TEST_F(ReceiveQueueCalls, WritesOutsideTheLimitsAreRefused)
{
    std::vector<std::uint8_t> bytes(4097, 1);
    // Eight leading words plus the data, so the array really is as long as the refused count of
    // 4097 claims.
    std::vector<std::int16_t> words(8 + 4097, 1);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueWriteBytes(bytes.data(), 4097, 1), LIB_RANGE);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueWriteBytes(bytes.data(), 0, 1), LIB_RANGE);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueWriteBytes(nullptr, 1, 1), LIB_RANGE);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueWriteWordsAndTime(words.data(), 4097, 1), LIB_RANGE);
    // A refused write neither stores a record nor counts as a loss; otherwise the status would be
    // 1 or 2 here.
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 0);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueWriteBytes(bytes.data(), 4096, 1), 1);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueWriteWordsAndTime(words.data(), 0, 1), 1); // a line status alone
    // The full record accounts for all 4096 data words, and the record with a status alone adds
    // none.
    EXPECT_EQ(HelperLibrary::instance().libRXQueueBytes(), 4096);
}

TEST_F(ReceiveQueueCalls, OverflowKeepsEverythingQueuedAndCountsWhatWasLost)
{
    std::vector<std::uint8_t> piece(4096);
    int accepted = 0;
    for (;;) {
        // Each piece starts one value higher than the one before, so the contents identify the
        // record: in record 1, index 511 holds 512 modulo 256, which is 0.
        for (std::size_t i = 0; i < piece.size(); ++i)
            piece[i] = static_cast<std::uint8_t>(accepted + i);
        const std::int32_t r = HelperLibrary::instance().libRXQueueWriteBytes(piece.data(), 4096, 3);
        // A result of 0 means there was no room and the record was lost, unlike a negative range
        // error. This first refused piece already belongs to the loss counted below.
        if (r == 0)
            break;
        ASSERT_EQ(r, 1);
        ++accepted;
        // Bounds the loop, so a queue that accepts without end fails the test instead of hanging
        // it.
        ASSERT_LT(accepted, 100000) << "the queue never filled";
    }
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 2);
    const std::uint8_t small[] = {42};
    EXPECT_EQ(HelperLibrary::instance().libRXQueueWriteBytes(piece.data(), 4096, 3), 0) << "lost as well";
    // A smaller record that fits behind the loss is stored, the status stays.
    EXPECT_EQ(HelperLibrary::instance().libRXQueueWriteBytes(small, 1, 4), 1);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 2);

    for (int k = 0; k < accepted; ++k) {
        auto r = takeRecord();
        ASSERT_TRUE(r) << "record " << k;
        ASSERT_EQ(r->source, 3);
        ASSERT_EQ(r->data.size(), 4096u);
        // A stride of 511 reaches nine places in each record, from index 0 to 4088. It is one
        // short of twice 256, so neighbouring samples differ and a shifted record shows up.
        for (std::size_t i = 0; i < r->data.size(); i += 511)
            ASSERT_EQ(r->data[i], static_cast<std::uint8_t>(k + i)) << "record " << k;
    }
    // The loss in its place: the source of its first record and the bytes lost.
    auto loss = takeRecord();
    ASSERT_TRUE(loss);
    EXPECT_EQ(loss->source, 3);
    EXPECT_EQ(loss->lineStatus, RXLS_QUEUE_LOSS);
    ASSERT_EQ(loss->data.size(), 4u);
    // takeRecord hands the data out as bytes while lossCount reads queue words, so the four values
    // are widened first.
    std::vector<std::int16_t> words(loss->data.begin(), loss->data.end());
    // Two refused pieces of 4096 make one loss record of 8192; losses that follow each other are
    // added up and not reported singly.
    EXPECT_EQ(RxQueue::lossCount(words.data()), 2u * 4096u);
    // The status drops from 2 to 1 and not to 0, because the small record written after the loss
    // is still waiting.
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 1) << "the loss has been read";
    auto last = takeRecord();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->source, 4);
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 0);
}

TEST(ReceiveQueue, RecordsStayIntactWhereTheRingWrapsAround)
{
    // Each round empties the queue before the next push, so a record fits every time, but its
    // start moves on through the ring. The sizes vary from 1 to 2400, so the wrap falls at
    // different places within a record.
    RxQueue queue(5000); // little more than one full record
    std::vector<std::int16_t> out(kRxRecordMaxWords);
    const LibSystemTime t = timeOf(1, 2, 3, 4);
    std::size_t total = 0;
    for (unsigned round = 0; round < 200; ++round) {
        // Round 0 gives size 1, round 1 gives 978 and round 3 gives 532, since 2931 modulo 2400 is
        // 531. The added 1 avoids an empty record.
        const std::size_t size = 1 + (round * 977) % 2400;
        const auto data = testPattern(size, round);
        // The source, the status and the pattern all depend on the round, so words left from an
        // earlier pass through the ring would not match.
        ASSERT_TRUE(queue.pushBytes(static_cast<std::int16_t>(round), t, static_cast<std::uint16_t>(round & 0x7F),
                                    data.data(), size));
        ASSERT_EQ(queue.read(out.data()), static_cast<std::int32_t>(size));
        ASSERT_EQ(out[RXW_SOURCE], static_cast<std::int16_t>(round));
        ASSERT_EQ(out[RXW_MILLISECOND], 4);
        ASSERT_EQ(out[RXW_LINESTATUS], static_cast<std::int16_t>(round & 0x7F));
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(out[RXW_DATA + i], data[i]) << "round " << round << " index " << i;
        // The closing word must follow the data directly, also when the two lie on different sides
        // of the ring's end.
        ASSERT_EQ(out[RXW_DATA + size], -1);
        total += size;
    }
    // Proves that the rounds went through the ring at least ten times; with a larger capacity the
    // test might pass without ever wrapping.
    EXPECT_GT(total, 10 * queue.capacityWords());
    EXPECT_EQ(queue.status(), RxQueue::Empty);
}

TEST(ReceiveQueue, WakeDescriptorIsReadableWhileSomethingWaits)
{
    RxQueue queue(6000);
    std::vector<std::int16_t> out(kRxRecordMaxWords);
    const std::uint8_t b[] = {1, 2};
    const LibSystemTime t = timeOf(0, 0, 0, 0);
    EXPECT_FALSE(readable(queue.wakeDescriptor()));
    queue.pushBytes(1, t, 0, b, 2);
    queue.pushBytes(1, t, 0, b, 1);
    EXPECT_TRUE(readable(queue.wakeDescriptor()));
    queue.read(out.data());
    EXPECT_TRUE(readable(queue.wakeDescriptor())) << "one record still waits";
    queue.read(out.data());
    // The descriptor is checked only after a read that returned -1. That read, and not the one
    // taking the last record, is the point from which the test demands it to be quiet.
    EXPECT_EQ(queue.read(out.data()), -1);
    EXPECT_FALSE(readable(queue.wakeDescriptor())) << "a read found the queue empty";
    queue.pushBytes(1, t, 0, b, 1);
    EXPECT_TRUE(readable(queue.wakeDescriptor()));
    queue.read(out.data());
    // This second read finds the queue empty and so quiets the descriptor before the part about
    // losses.
    queue.read(out.data());

    // A loss wakes as well, until it has been read.
    std::vector<std::uint8_t> big(4096);
    queue.pushBytes(1, t, 0, big.data(), big.size());
    // A full piece occupies 4106 words with its ten extra ones, so a second one cannot fit into
    // 6000.
    EXPECT_FALSE(queue.pushBytes(1, t, 0, big.data(), big.size()));
    queue.read(out.data());
    EXPECT_EQ(queue.status(), RxQueue::Overflow);
    EXPECT_TRUE(readable(queue.wakeDescriptor())) << "the loss still waits";
    // The loss is read like a record, and the result is its fixed number of data words.
    EXPECT_EQ(queue.read(out.data()), RxQueue::kLossRecordData);
    EXPECT_EQ(queue.read(out.data()), -1);
    EXPECT_FALSE(readable(queue.wakeDescriptor()));
    EXPECT_EQ(queue.status(), RxQueue::Empty);
}

TEST(ReceiveQueue, HoldsItsSourcesBackBetweenTheWaterMarks)
{
    // Room for 20000 words, with holding from 2000 on and release at 1000. The distance between
    // the marks keeps sources from being stopped and started with every single record.
    RxQueue queue(20000, 2000, 1000);
    std::vector<std::int16_t> out(kRxRecordMaxWords);
    const std::vector<std::uint8_t> data(90, 7); // 100 words stored per record
    const LibSystemTime t = timeOf(0, 0, 0, 0);
    int queued = 0;
    while (!queue.holding()) {
        ASSERT_TRUE(queue.pushBytes(1, t, 0, data.data(), data.size()));
        ++queued;
    }
    // 20 records of 100 stored words reach 2000 exactly, so the mark itself already counts as
    // reached.
    EXPECT_EQ(queued, 20) << "held from the high-water mark on";
    EXPECT_FALSE(readable(queue.roomDescriptor()));
    // While the queue holds, the wait runs out its 10 ms and reports that there is no room.
    EXPECT_FALSE(queue.waitForRoom(-1, 10));
    // A record still fits above the mark: the mark holds sources back, it refuses nothing.
    EXPECT_TRUE(queue.pushBytes(1, t, 0, data.data(), data.size()));
    int taken = 0;
    while (queue.holding()) {
        ASSERT_EQ(queue.read(out.data()), 90);
        ++taken;
    }
    // The extra push made 21 records, or 2100 words. Taking 11 leaves 1000, so arriving at the low
    // mark is enough for the release.
    EXPECT_EQ(taken, 11) << "released at the low-water mark";
    EXPECT_TRUE(readable(queue.roomDescriptor()));
    EXPECT_TRUE(queue.waitForRoom(-1, 0));
    queue.erase();
    EXPECT_FALSE(queue.holding());
}

TEST(ReceiveQueue, ALossAfterTheLastRecordComesOutWhenTheQueueRanEmpty)
{
    RxQueue queue(4200);
    std::vector<std::int16_t> out(kRxRecordMaxWords);
    const LibSystemTime t = timeOf(0, 0, 0, 0);
    const auto data = testPattern(4000, 3);
    // 4000 bytes take 4010 words and leave 190 free, too few for either of the next two records.
    ASSERT_TRUE(queue.pushBytes(2, t, 0, data.data(), data.size()));
    EXPECT_FALSE(queue.pushBytes(5, t, 0, data.data(), 300));
    EXPECT_FALSE(queue.pushBytes(2, t, 0, data.data(), 200));
    ASSERT_EQ(queue.read(out.data()), 4000);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + RXW_DATA, out.begin() + RXW_DATA + 4000),
              std::vector<std::int16_t>(data.begin(), data.end()));
    // No write follows the loss, so the read itself has to deliver it once the stored record is
    // gone.
    ASSERT_EQ(queue.read(out.data()), RxQueue::kLossRecordData);
    EXPECT_EQ(out[RXW_SOURCE], 5);
    // The queue word is signed. The cast compares its bit pattern, so a set top bit is not
    // extended by the promotion to int.
    EXPECT_EQ(static_cast<std::uint16_t>(out[RXW_LINESTATUS]), RXLS_QUEUE_LOSS);
    // 300 and 200 bytes from two sources form one loss, which carries source 5 because that record
    // was lost first.
    EXPECT_EQ(RxQueue::lossCount(out.data() + RXW_DATA), 500u);
    EXPECT_EQ(queue.read(out.data()), -1);
    EXPECT_EQ(queue.dataWords(), 0u);
}

TEST_F(ReceiveQueueCalls, AWaitingStepEndsWhenAnotherThreadQueuesARecord)
{
    const int fd = HelperLibrary::instance().libRXQueueWakeHandle();
    std::thread writer([] {
        // The delay makes it likely that the main thread is already waiting when the record
        // arrives, so the test covers the wake-up itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::uint8_t b[] = {7};
        HelperLibrary::instance().libRXQueueWriteBytes(b, 1, 2);
    });
    const double start = steadyMilliseconds();
    const int result = waitForHandlesWithEvents(10000, std::span<const int>(&fd, 1));
    const double waited = steadyMilliseconds() - start;
    writer.join();
    EXPECT_EQ(result, 0);
    // Generous bound for a loaded machine; the point is that it does not wait 10 s.
    EXPECT_LT(waited, 3000.0);
    EXPECT_TRUE(takeRecord());
}

TEST_F(ReceiveQueueCalls, ConcurrentWritersLoseNothingAndKeepEachWritersOrder)
{
    constexpr int kWriters = 4;
    constexpr int kRecords = 2000;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w] {
            for (int k = 0; k < kRecords; ++k) {
                // The running number travels as low byte and high byte: 1999 is 0x07CF and goes
                // out as 0xCF, 0x07.
                const std::uint8_t b[2] = {static_cast<std::uint8_t>(k & 0xFF), static_cast<std::uint8_t>(k >> 8)};
                // Tries again until the record is stored, since a skipped number would break the
                // sequence the reader expects.
                while (HelperLibrary::instance().libRXQueueWriteBytes(b, 2, w + 1) != 1)
                    std::this_thread::yield();
            }
        });
    }
    // Indexed by source, which runs from 1 to 4, so slot 0 stays unused. The range checks below
    // must come before the indexing.
    std::vector<int> next(kWriters + 1, 0);
    int received = 0;
    while (received < kWriters * kRecords) {
        auto r = takeRecord();
        if (!r) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_GE(r->source, 1);
        ASSERT_LE(r->source, kWriters);
        // Only the order within one writer is fixed; records of different writers may interleave
        // freely.
        ASSERT_EQ(r->data[0] | (r->data[1] << 8), next[r->source]) << "writer " << r->source;
        ++next[r->source];
        ++received;
    }
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 0);
}

// The start drops what a serial port's opening collected; the records of the other
// sources (a pipe server's greeting) stay, in their order, also across the ring's end.
TEST(ReceiveQueue, ErasingOneSourceKeepsTheOthersInOrder)
{
    RxQueue queue(9000);
    std::vector<std::int16_t> out(kRxRecordMaxWords);
    const LibSystemTime t = timeOf(1, 2, 3, 4);
    struct Piece {
        std::int16_t source;
        std::size_t size;
    };
    const Piece pieces[] = {{2, 1500}, {1, 300}, {2, 2000}, {1, 40}, {2, 1800}};
    // The piece's index seeds its pattern, so the check further down can rebuild the expected data
    // without keeping a copy.
    auto push = [&](unsigned i) {
        const auto data = testPattern(pieces[i].size, i);
        ASSERT_TRUE(queue.pushBytes(pieces[i].source, t, 0, data.data(), data.size()));
    };
    // A record read first moves the head on, so the last piece wraps around the end.
    const auto filler = testPattern(4000, 9);
    ASSERT_TRUE(queue.pushBytes(7, t, 0, filler.data(), filler.size()));
    push(0);
    push(1);
    // Frees 4010 words at the start of the ring. The five pieces and the filler together need 9700
    // words, so the last piece fits only by running past word 9000 into the freed part.
    ASSERT_EQ(queue.read(out.data()), 4000);
    for (unsigned i = 2; i < std::size(pieces); ++i)
        push(i);
    // Both records of source 1 lie between records of source 2, so closing the gaps must not
    // disturb the neighbours, including the one that wraps.
    queue.eraseSource(1);
    EXPECT_EQ(queue.recordCount(), 3u);
    // The data count must shrink with the records: 300 and 40 words are gone, and 5300 remain.
    EXPECT_EQ(queue.dataWords(), 1500u + 2000u + 1800u);
    for (unsigned i = 0; i < std::size(pieces); ++i) {
        if (pieces[i].source == 1)
            continue;
        const auto data = testPattern(pieces[i].size, i);
        ASSERT_EQ(queue.read(out.data()), static_cast<std::int32_t>(data.size())) << "piece " << i;
        EXPECT_EQ(out[RXW_SOURCE], 2);
        for (std::size_t k = 0; k < data.size(); ++k)
            ASSERT_EQ(out[RXW_DATA + k], data[k]) << "piece " << i << " index " << k;
    }
    EXPECT_EQ(queue.read(out.data()), -1);
    EXPECT_EQ(queue.status(), RxQueue::Empty);
    EXPECT_FALSE(readable(queue.wakeDescriptor()));
}

TEST_F(ReceiveQueueCalls, ErasingASourceThroughTheLibrary)
{
    HelperLibrary& lib = HelperLibrary::instance();
    const std::uint8_t noise[] = {0xFF, 0x00};
    const std::uint8_t hello[] = {'H', 'i'};
    ASSERT_EQ(lib.libRXQueueWriteBytes(noise, 2, 2), 1);
    ASSERT_EQ(lib.libRXQueueWriteBytes(hello, 2, 3), 1);
    EXPECT_EQ(lib.libRXQueueEraseSource(2), 0);
    // A negative source is refused, and the record of source 3 is still there for the read below.
    EXPECT_EQ(lib.libRXQueueEraseSource(-1), LIB_RANGE);
    std::vector<std::int16_t> out(kRxRecordMaxWords);
    ASSERT_EQ(lib.libRXQueueRead(out.data()), 2);
    EXPECT_EQ(out[RXW_SOURCE], 3);
    EXPECT_EQ(out[RXW_DATA], 'H');
    EXPECT_EQ(lib.libRXQueueRead(out.data()), -1);
}
