/*
 * Checks a fixed-capacity queue of sequences whose accessors take a bool: true addresses the entry
 * being filled, false the oldest stored one. A producer writes fields on the true side and commits
 * them with addToQueue; a consumer reads the false side and then calls removeFromQueue. The tests
 * cover capacity, order across wraps, reset, the size range and the date fields.
 */
#include "comm/sequencequeue.h"
#include "core/internalerror_capture.h"

#include <gtest/gtest.h>

namespace {

// Index and tag derive from value, so one number checks the whole entry: 7 gives index 7 and tag
// 14. A failing ASSERT leaves only this helper, not the calling test.
void push(ClSequenceQueue& queue, int value)
{
    queue.seqData(true).copyFrom(ClSequence::fromCodes({value}));
    queue.setSeqIndex(true, static_cast<qint16>(value));
    queue.setSeqTag(true, static_cast<qint16>(value * 2));
    ASSERT_TRUE(queue.addToQueue());
}

TEST(SequenceQueue, HoldsExactlyItsSizeAndRefusesTheNext)
{
    for (int size : {2, 5, 1030}) {
        ClSequenceQueue queue;
        queue.init(size);
        for (int i = 0; i < size; ++i)
            push(queue, i % 200);
        EXPECT_TRUE(queue.queueFull()) << size;
        EXPECT_EQ(queue.count(), size);
        queue.seqData(true).copyFrom(ClSequence::fromCodes({1}));
        EXPECT_FALSE(queue.addToQueue()) << size;
        EXPECT_EQ(queue.count(), size);
    }
}

TEST(SequenceQueue, NewQueueHoldsTwo)
{
    ClSequenceQueue queue;
    EXPECT_EQ(queue.maxQueueSize(), 2);
    EXPECT_TRUE(queue.queueEmpty());
}

TEST(SequenceQueue, KeepsOrderAndFieldsAcrossTheWrap)
{
    ClSequenceQueue queue;
    queue.init(3);
    int next = 0;
    int expected = 0;
    // Fill and drain in uneven steps so that both positions wrap several times.
    for (int round = 0; round < 10; ++round) {
        // The full check cuts bursts short: round 1 leaves one entry behind, so round 2 adds two
        // instead of three.
        for (int i = 0; i < (round % 3) + 1 && !queue.queueFull(); ++i)
            push(queue, next++);
        while (!queue.queueEmpty()) {
            EXPECT_EQ(queue.seqData(false).getCharacter(0), expected);
            EXPECT_EQ(queue.seqIndex(false), expected);
            EXPECT_EQ(queue.seqTag(false), expected * 2);
            // The result tells whether entries remain, not whether one was removed.
            const bool more = queue.removeFromQueue();
            EXPECT_EQ(more, !queue.queueEmpty());
            ++expected;
            if (round % 2)
                break;
        }
    }
    // Guards against loops that check nothing; the rounds above end at 17.
    EXPECT_GT(expected, 10);
}

TEST(SequenceQueue, ResetDropsEverythingAndRemoveOnEmptyIsHarmless)
{
    ClSequenceQueue queue;
    queue.init(4);
    push(queue, 7);
    push(queue, 8);
    queue.reset();
    EXPECT_TRUE(queue.queueEmpty());
    EXPECT_FALSE(queue.removeFromQueue());
    EXPECT_TRUE(queue.queueEmpty());
    push(queue, 9);
    EXPECT_EQ(queue.seqData(false).getCharacter(0), 9);
}

TEST(SequenceQueue, SizeOutsideTheRangeIsAnInternalError)
{
    for (int size : {1, 32761, -5}) {
        ClSequenceQueue queue;
        EXPECT_TRUE(raisesInternalError([&] { queue.init(size); }, 1002,
                                        QStringLiteral("Illegal sequence queue size. Must be between 2 and 32760."),
                                        QStringLiteral("ClSequenceQueue")))
            << size;
    }
    ClSequenceQueue queue;
    // The upper limit itself is accepted.
    queue.init(32760);
    EXPECT_EQ(queue.maxQueueSize(), 32760);
}

TEST(SequenceQueue, DateAndMillisecondsTravelWithTheEntry)
{
    ClSequenceQueue queue;
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    queue.setSeqDateTime(true, when);
    queue.setSeqMilliSeconds(true, 999);
    queue.addToQueue();
    EXPECT_EQ(queue.seqDateTime(false), when);
    EXPECT_EQ(queue.seqMilliSeconds(false), 999);
}

} // namespace
