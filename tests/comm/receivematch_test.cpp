// Receive Sequence matching: cursors per side, time gaps, broken-off partial matches,
// checksum validation, the actions of a match, the comment ring and the comment
// placeholders.
#include "enginetestutil.h"
#include "support/commengineprobe.h"

#include "core/desktopservices.h"
#include "core/representation.h"
#include "platform/helperlib/rxrecord.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Fed in place of a received character to say that a burst is over, which lets waiting time gaps
// complete.
constexpr qint16 kEndOfBurst = SEQ_PAUSE;

// An engine with running communication on a clock that stands at 12:00:00.000.
struct MatchFixture {
    // The clock's address goes to f, which is why the clock is the first of the two members. Type
    // 0 is send and receive; the tests of two-sided traffic use 1.
    explicit MatchFixture(int commType = 0) : f(&clock)
    {
        f.options.comm.CommType = commType;
        f.applySettings();
    }
    int add(const QString& name, const QString& hex)
    {
        const int index = f.addReceiveSequence(name, hex);
        return index;
    }
    ReceiveSequenceRecord& seq(int index) { return f.lists.receiveSequence(index); }
    void start()
    {
        f.engine->startCommunication(false);
        ASSERT_EQ(f.engine->runFlags().commStopped, 0);
    }
    // Feeds codes of one side as one record would, all at time t (hundredths of the
    // day); the positions at which a match was reported.
    QList<int> feed(int side, std::initializer_list<int> codes, std::int32_t t = 100000)
    {
        QList<int> matches;
        // -1 says that no character came before. A partial match from an earlier feed still goes
        // on, as it is kept per side in the sequence and doesn't depend on this value.
        qint16 previous = -1;
        int i = 0;
        for (int code : codes) {
            if (f.engine->matchReceivedCharacter(static_cast<qint16>(code), previous, side, t))
                matches.append(i);
            previous = static_cast<qint16>(code);
            ++i;
        }
        return matches;
    }
    // With t = -1 the engine takes the time from its clock.
    bool endOfBurst(int side, std::int32_t t) { return f.engine->matchReceivedCharacter(kEndOfBurst, -1, side, t); }

    SteppedClock clock;
    EngineFixture f;
};

// Each side has its own position in the sequence, so A on side 1 and B on side 0 never add up to
// AB.
TEST(Matching, SequenceMatchesOnItsLastCodeOnEachSideApart)
{
    MatchFixture m;
    const int ab = m.add(QStringLiteral("AB"), QStringLiteral("41 42"));
    m.start();
    EXPECT_EQ(m.feed(1, {0x41, 0x42, 0x43, 0x41, 0x42}), (QList<int>{1, 4}));
    EXPECT_EQ(m.seq(ab).matchCount, 2);
    // A partial match of one side is not continued by the other side.
    EXPECT_TRUE(m.feed(1, {0x41}).isEmpty());
    EXPECT_TRUE(m.feed(0, {0x42}).isEmpty());
    // The A fed to side 1 two calls earlier still counts; the B on the other side didn't disturb
    // it.
    EXPECT_EQ(m.feed(1, {0x42}), QList<int>{0});
    // An inactive sequence takes no part from the next receive pass on.
    m.seq(ab).active = 0;
    // The queue is empty here. The pass is run only so that the engine takes up the cleared flag.
    m.f.engine->processReceivedData();
    EXPECT_TRUE(m.feed(1, {0x41, 0x42}).isEmpty());
}

// When a code doesn't fit, the codes matched so far may hold the start of another match, so it is
// not enough to begin again at the next code.
TEST(Matching, BrokenOffPartialMatchIsFedAgain)
{
    struct Case {
        const char* pattern;
        std::initializer_list<int> data;
        QList<int> matches;
    };
    // Take 41 41 42 against 41 41 41 42: the third 41 breaks the match off, but the last two 41
    // are again a valid beginning, and 42 completes it at position 3. In the third case 41 42 is
    // kept in the same way when the second 42 arrives in place of 43.
    const Case cases[] = {
        {"41 42", {0x41, 0x41, 0x42}, {2}},
        {"41 41 42", {0x41, 0x41, 0x41, 0x42}, {3}},
        {"41 42 41 43", {0x41, 0x42, 0x41, 0x42, 0x41, 0x43}, {5}},
        {"41 ?? 43", {0x41, 0x41, 0x41, 0x43}, {3}},
        {"41 42", {0x41, 0x43, 0x42}, {}},
    };
    for (const Case& c : cases) {
        MatchFixture m;
        m.add(QStringLiteral("S"), QString::fromLatin1(c.pattern));
        m.start();
        EXPECT_EQ(m.feed(1, c.data), c.matches) << c.pattern;
    }
}

// A gap at the end of a sequence is measured from the side's last code and completes when an end
// of burst is fed late enough. The four rounds cover the exact limit, a disturbance on the same
// side, one on the other side, and the clock's time.
TEST(Matching, TimeGaps)
{
    MatchFixture m;
    // The number after && is hexadecimal: 32 is 50 hundredths, half a second.
    const int tail = m.add(QStringLiteral("Tail"), QStringLiteral("41 42 && 32"));
    m.start();
    // Completes at the first end of a burst 50 hundredths after B.
    m.feed(1, {0x41, 0x42}, 1000);
    // 49 hundredths are one too few, and the failed try must not use up the partial match, which
    // completes one hundredth later.
    EXPECT_FALSE(m.endOfBurst(1, 1049));
    EXPECT_TRUE(m.endOfBurst(1, 1050));
    EXPECT_EQ(m.seq(tail).matchCount, 1);
    // Another code of the side in between breaks it off.
    m.feed(1, {0x41, 0x42}, 2000);
    m.feed(1, {0x43}, 2020);
    // 80 hundredths after C the silence is long enough, but C has already thrown away the partial
    // match.
    EXPECT_FALSE(m.endOfBurst(1, 2100));
    // Data of the other side do not count as traffic of this side.
    m.feed(1, {0x41, 0x42}, 3000);
    m.feed(0, {0x43}, 3020);
    EXPECT_TRUE(m.endOfBurst(1, 3060));
    // Without time the clock's time is taken (12:00:00.000 is 4320000 hundredths).
    m.feed(1, {0x41, 0x42}, 4320000 - 60);
    EXPECT_TRUE(m.endOfBurst(1, -1));
    // Three of the four rounds matched; the one that C broke off is missing.
    EXPECT_EQ(m.seq(tail).matchCount, 3);
}

TEST(Matching, TimeGapAfterOptionalCharactersAndInTheMiddle)
{
    MatchFixture m;
    // Neither optional character arrives, so the gap of 0A, 10 hundredths, has to count directly
    // from the 41.
    const int optional = m.add(QStringLiteral("Optional"), QStringLiteral("41 ## ## && 0A"));
    const int middle = m.add(QStringLiteral("Middle"), QStringLiteral("51 && 14 52"));
    m.start();
    m.feed(1, {0x41}, 1000);
    EXPECT_TRUE(m.endOfBurst(1, 1010));
    EXPECT_EQ(m.seq(optional).matchCount, 1);

    // Both codes carry the same time, so the gap of 14, 20 hundredths, has not passed when 52
    // arrives.
    EXPECT_EQ(m.feed(1, {0x51, 0x52}, 2000).size(), 0); // no silence between
    m.feed(1, {0x51}, 3000);
    // Here the next code itself shows that 20 hundredths have gone by; a gap in the middle needs
    // no end of burst.
    EXPECT_EQ(m.feed(1, {0x52}, 3020), QList<int>{0});
    EXPECT_EQ(m.seq(middle).matchCount, 1);
}

// The time starts again at 0 after 8640000 hundredths. From 8639995 to 40 it is 5 + 40 = 45, so a
// gap of 45 is just reached and one of 46 is not.
TEST(Matching, TimeGapAcrossMidnight)
{
    for (const auto& [gap, matches] : {std::pair{45, true}, std::pair{46, false}}) {
        MatchFixture m;
        m.add(QStringLiteral("Gap"), QStringLiteral("41 && ") + QStringLiteral("%1").arg(gap, 2, 16, QLatin1Char('0')));
        m.start();
        m.feed(1, {0x41}, 8639995); // 23:59:59.95
        EXPECT_EQ(m.endOfBurst(1, 40), matches) << gap; // 00:00:00.40
    }
}

// Sequences are walked in list order for each code. With the tweak on, a match keeps the code from
// the sequences after it, so the order in the list decides who sees it.
TEST(Matching, NoParallelMatchingEndsTheWalkAtTheFirstMatch)
{
    for (bool noParallel : {false, true}) {
        MatchFixture m;
        m.f.tweaks.NoParallelMatching = noParallel;
        const int ab = m.add(QStringLiteral("AB"), QStringLiteral("41 42"));
        const int b = m.add(QStringLiteral("B"), QStringLiteral("42"));
        const int bc = m.add(QStringLiteral("BC"), QStringLiteral("42 43"));
        m.start();
        // Without the tweak, 42 completes AB and B and begins BC, which 43 then completes. With
        // it, 42 stops at AB.
        m.feed(1, {0x41, 0x42, 0x43});
        EXPECT_EQ(m.seq(ab).matchCount, 1);
        EXPECT_EQ(m.seq(b).matchCount, noParallel ? 0 : 1);
        // The later sequences did not see B, so BC cannot complete either.
        EXPECT_EQ(m.seq(bc).matchCount, noParallel ? 0 : 1);
    }
}

// A, then a code on the other side, then B: normally side 0 goes on where it was, but frame-based
// matching takes the change of side as the end of a frame.
TEST(Matching, FrameBasedMatchingDropsPartialMatchesWhenTheSideChanges)
{
    for (bool frameBased : {false, true}) {
        MatchFixture m(1);
        m.f.tweaks.FrameBasedMatching = frameBased;
        const int ab = m.add(QStringLiteral("AB"), QStringLiteral("41 42"));
        m.start();
        m.feed(0, {0x41});
        m.feed(1, {0x55});
        m.feed(0, {0x42});
        EXPECT_EQ(m.seq(ab).matchCount, frameBased ? 0 : 1);
    }
}

TEST(Matching, PseudoCharactersConcernOnlySequencesWithFunctionCharacters)
{
    MatchFixture m;
    const int plain = m.add(QStringLiteral("Plain"), QStringLiteral("41 42"));
    const int brk = m.add(QStringLiteral("Break"), QStringLiteral("%% 41"));
    const int modem = m.add(QStringLiteral("Modem"), QStringLiteral("!! 03 41"));
    m.start();
    // A break and a modem change between A and B do not disturb the plain sequence.
    m.feed(1, {0x41, SEQ_BREAK, SEQ_MODEMLINE, 0x03, 0x42});
    EXPECT_EQ(m.seq(plain).matchCount, 1);
    m.feed(1, {SEQ_BREAK, 0x41});
    EXPECT_EQ(m.seq(brk).matchCount, 1);
    m.feed(1, {SEQ_MODEMLINE, 0x03, 0x41});
    // State 01 is not the 03 the sequence asks for, so the count stays at 1.
    m.feed(1, {SEQ_MODEMLINE, 0x01, 0x41});
    EXPECT_EQ(m.seq(modem).matchCount, 1);
}

// The position of the checksum is judged by calculation: 01 + 02 + 03 gives 06, so a last code of
// 06 is right and 07 is wrong.
TEST(Matching, ChecksumValidation)
{
    struct Case {
        int validation;
        int lastCode;
        bool matches;
        qint16 checksumPosition; // in the capture handed to the script
    };
    // Validation 0 matches on a right checksum only and 1 on a wrong one only. With 2 both match,
    // and the capture tells the script the result as the character 1 or 0 in place of the
    // checksum.
    const Case cases[] = {
        {0, 0x06, true, 0x06}, {0, 0x07, false, 0},   {1, 0x06, false, 0},
        {1, 0x07, true, 0x07}, {2, 0x06, true, '1'}, {2, 0x07, true, '0'},
    };
    for (const Case& c : cases) {
        MatchFixture m;
        const int sum = m.add(QStringLiteral("Sum"), QStringLiteral("01 02 03 06"));
        m.seq(sum).checksumSpec = QStringLiteral("MOD256");
        m.seq(sum).checksumValidation = static_cast<qint16>(c.validation);
        // A match puts an event into the queue only while a script is running and handles received
        // data, so both are set up before the start.
        m.f.scripting.state = SCRIPT_RUNNING;
        m.f.scripting.onReceive = true;
        m.start();
        EXPECT_EQ(m.feed(1, {0x01, 0x02, 0x03, c.lastCode}).size(), c.matches ? 1 : 0) << c.validation;
        ClSequenceQueue& events = m.f.engine->receiveEventQueue();
        // A sequence turned down by its checksum must not raise an event either.
        ASSERT_EQ(events.queueEmpty(), !c.matches);
        if (c.matches) {
            ClSequence expected = hexSequence(QStringLiteral("01 02 03"));
            expected.appendCharacter(c.checksumPosition);
            EXPECT_EQ(events.seqData(false), expected);
            EXPECT_EQ(events.seqIndex(false), sum);
            EXPECT_EQ(events.seqTag(false), 1);
        }
        // A failed checksum leaves the sequence ready for the next frame.
        EXPECT_EQ(m.feed(1, {0x01, 0x02, 0x03, 0x06}).size(), c.validation != 1 ? 1 : 0) << c.validation;
    }
}

// Two sequences match the same code, so the actions of the first must not keep the second from
// running, and both comments end up in one pending text in list order.
TEST(MatchActions, EveryActionOfAMatch)
{
    MatchFixture m;
    const int reply = m.f.addSendSequence(QStringLiteral("Reply"), QStringLiteral("4F 4B"));
    const int all = m.add(QStringLiteral("All"), QStringLiteral("41"));
    const int second = m.add(QStringLiteral("Second"), QStringLiteral("41"));
    m.seq(second).comment = QStringLiteral("again");
    ReceiveSequenceRecord& r = m.seq(all);
    r.answerIndex = static_cast<qint16>(reply);
    r.comment = QStringLiteral("got A");
    r.lineBreakAfterComment = 1;
    r.timeStampAfterComment = 1;
    r.snapshotTrigger = 1;
    r.stopCommunication = 1;
    m.start();
    // Without an armed snapshot the trigger set above would have no effect.
    CommEngineProbe::run(*m.f.engine).snapshotArmed = true;
    EXPECT_EQ(m.feed(1, {0x41}), QList<int>{0});
    CommEngine& e = *m.f.engine;
    EXPECT_EQ(r.matchCount, 1);
    ASSERT_FALSE(e.sendQueue().queueEmpty());
    EXPECT_EQ(e.sendQueue().seqData(false), hexSequence(QStringLiteral("4F 4B")));
    EXPECT_EQ(e.sendQueue().seqIndex(false), reply);
    // After the first comment comes the line break it asked for, then the stop message on a new
    // line, then the second comment after a blank.
    EXPECT_EQ(e.receivePass().pendingComment, QStringLiteral("got A") + kCrLf + kCrLf +
                                    QStringLiteral("Communication stopped by receive sequence \"All\". again"));
    EXPECT_TRUE(e.receivePass().headerAfterComment);
    EXPECT_TRUE(e.receivePass().snapshotTriggerPending);
    EXPECT_TRUE(e.receivePass().stopRequest);
    // The ring holds the bare comments, one a line, without the stop message and the extra line
    // break.
    EXPECT_EQ(e.getReceiveComments(), QStringLiteral("got A\r\nagain\r\n"));
    // The next call starts without the time-stamp request.
    m.feed(1, {0x55});
    EXPECT_FALSE(e.receivePass().headerAfterComment);
}

// In monitoring mode a match queues no answer, but its comment is written all the same. An answer
// index beyond the Send Sequences is passed over in both modes.
TEST(MatchActions, AnswersOnlyInSendReceiveAndOnlyToExistingSendSequences)
{
    for (int commType : {0, 1}) {
        MatchFixture m(commType);
        const int reply = m.f.addSendSequence(QStringLiteral("Reply"), QStringLiteral("4F"));
        const int a = m.add(QStringLiteral("A"), QStringLiteral("41"));
        const int b = m.add(QStringLiteral("B"), QStringLiteral("42"));
        m.seq(a).answerIndex = static_cast<qint16>(reply);
        m.seq(a).comment = QStringLiteral("A seen");
        // Only one Send Sequence exists, so the count of 1 below comes from A alone.
        m.seq(b).answerIndex = 5; // names no Send Sequence
        m.start();
        m.feed(commType == 1 ? 0 : 1, {0x41, 0x42});
        EXPECT_EQ(m.f.engine->sendQueue().count(), commType == 0 ? 1 : 0) << commType;
        EXPECT_EQ(m.seq(a).matchCount, 1);
        EXPECT_EQ(m.f.engine->receivePass().pendingComment, QStringLiteral("A seen"));
    }
}

// Three matches start from 999999998. The first reaches the limit and the other two leave the
// counter there; it doesn't start again at 0.
TEST(MatchActions, CounterStopsAtItsLimit)
{
    MatchFixture m;
    const int a = m.add(QStringLiteral("A"), QStringLiteral("41"));
    m.start();
    m.seq(a).matchCount = 999999998;
    m.feed(1, {0x41, 0x41, 0x41});
    EXPECT_EQ(m.seq(a).matchCount, 999999999);
}

TEST(MatchActions, SnapshotTriggerOnlyWhileArmedAndNotTriggered)
{
    for (const auto& [armed, triggered, pending] :
         {std::tuple{false, false, false}, std::tuple{true, false, true}, std::tuple{true, true, false}}) {
        MatchFixture m;
        m.add(QStringLiteral("T"), QStringLiteral("41"));
        m.start();
        // Both flags are written straight into the run state, so the last case needs no earlier
        // trigger to have fired.
        CommEngineProbe::run(*m.f.engine).snapshotArmed = armed;
        CommEngineProbe::run(*m.f.engine).snapshotTriggered = triggered;
        m.feed(1, {0x41});
        EXPECT_EQ(m.f.engine->receivePass().snapshotTriggerPending, pending);
    }
}

// When no event fits any more, the whole queue is thrown away and the loss is reported, rather
// than only the newest event being left out. The match itself is still made.
TEST(MatchActions, FullReceiveEventQueueIsEmptiedAndReported)
{
    MatchFixture m;
    m.add(QStringLiteral("A"), QStringLiteral("41"));
    m.f.scripting.state = SCRIPT_RUNNING;
    m.f.scripting.onReceive = true;
    m.start();
    ClSequenceQueue& events = m.f.engine->receiveEventQueue();
    // Filled with empty entries until the next event finds no room.
    while (!events.queueFull())
        events.addToQueue();
    EXPECT_EQ(m.feed(1, {0x41}), QList<int>{0});
    // The event of this match isn't in the queue either.
    EXPECT_TRUE(events.queueEmpty());
    EXPECT_TRUE(m.f.windowText(0).contains(
        QStringLiteral("TRAVINEL reports: Receive sequence queue overflow. Cannot generate all TN_OnReceive() calls.") +
        kCrLf));
    // Paused scripts get no events.
    m.f.scripting.state = SCRIPT_PAUSED;
    m.feed(1, {0x41});
    EXPECT_TRUE(events.queueEmpty());
}

// 10001 comments go in, from c0 to c10000. The last one pushes out c0, so c1 is now the oldest.
TEST(CommentRing, HoldsTheNewest10000)
{
    MatchFixture m;
    const int a = m.add(QStringLiteral("A"), QStringLiteral("41"));
    m.start();
    for (int i = 0; i < 10001; ++i) {
        m.seq(a).comment = QStringLiteral("c%1").arg(i);
        m.feed(1, {0x41});
        // No receive pass writes the pending text here, so it would grow with every round.
        CommEngineProbe::receivePass(*m.f.engine).pendingComment.clear();
    }
    const QStringList comments = m.f.engine->getReceiveComments().split(kCrLf, Qt::SkipEmptyParts);
    ASSERT_EQ(comments.size(), 10000);
    EXPECT_EQ(comments.first(), QStringLiteral("c1"));
    EXPECT_EQ(comments.last(), QStringLiteral("c10000"));
    // Reading takes the comments out; a second read finds nothing.
    EXPECT_EQ(m.f.engine->getReceiveComments(), QString());
}

// The numbers in brackets pick part of the capture, start first. Positions count from 1, and
// negative ones from the end.
TEST(CommentPlaceholders, ExpandedForTheMatch)
{
    struct Case {
        const char* comment;
        QString expected;
    };
    const ClSequence capture = hexSequence(QStringLiteral("01 02 03 04"));
    // On 01 02 03 04, (2,3) gives three bytes from the second on, and (-2,1) gives one byte at the
    // second last, 03. In (1,-2) the negative number is an end, so 01 to 03 come out. A start that
    // is no number counts as 1, while two empty values give nothing.
    const Case cases[] = {
        {"%_N: %_H(2,3)", QStringLiteral("Temp: 02 03 04")},
        {"%_h %_D(-2,1) %_b(1,-2)", QStringLiteral("01 02 03 04 003 00000001 00000010 00000011")},
        {"%_A", capture.getClipboardText(REPR_ASCII)},
        {"%_H(x,2)|%_H(,)", QStringLiteral("01 02|")},
        {"a%_Lb", QStringLiteral("a\r\nb")},
        {"%_C %_X %_I", QStringLiteral("2 RX 1")},
        {"%_T", QStringLiteral("09:05:07.250 ")},
        // Left as they are: unknown letters, a "(" form without a comma.
        {"%_Q %_ %_H(2)x", QStringLiteral("%_Q %_ %_H(2)x")},
        {"100%_", QStringLiteral("100%_")},
    };
    for (const Case& c : cases) {
        MatchFixture m;
        m.add(QStringLiteral("Other"), QStringLiteral("55"));
        const int t = m.add(QStringLiteral("Temp"), QStringLiteral("01 02 03 04"));
        m.seq(t).comment = QString::fromLatin1(c.comment);
        m.start();
        // The capture is written directly, without feeding data, into the slot of side 1, the side
        // the expansion is asked for below.
        m.seq(t).receivedData[1] = capture;
        CommEngineProbe::receivePass(*m.f.engine).recordDateTime = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7));
        // The milliseconds are kept apart from the date and time, which hold whole seconds here;
        // %_T puts them together as 09:05:07.250.
        CommEngineProbe::receivePass(*m.f.engine).recordMilliseconds = 250;
        EXPECT_EQ(m.f.engine->expandReceiveComment(t, 1), c.expected) << c.comment;
    }
}

// The received bytes spell %_H themselves. If inserted text were scanned again, the result would
// be their hex codes and data from the line could act as placeholders.
TEST(CommentPlaceholders, InsertedTextIsNotExpandedAgain)
{
    MatchFixture m;
    const int t = m.add(QStringLiteral("Echo"), QStringLiteral("25 5F 48"));
    m.seq(t).comment = QStringLiteral("[%_A]");
    m.start();
    m.feed(1, {0x25, 0x5F, 0x48});
    EXPECT_EQ(m.f.engine->receivePass().pendingComment, QStringLiteral("[%_H]"));
}

// Text from a script has no record behind it, so %_T takes the current time of the clock.
TEST(CommentPlaceholders, BeepAndCurrentTimeForScriptComments)
{
    MatchFixture m;
    m.start();
    // The counter is compared with its value before the call, so beeps of earlier tests don't
    // matter.
    const int beeps = headlessDesktopServices().beeps;
    QString text = QStringLiteral("%_S%_Sdone at %_T%_L");
    m.clock.msOfDay = 8 * 3600000 + 30 * 60000 + 15 * 1000 + 5;
    m.f.engine->expandCommentPlaceholders(text);
    EXPECT_EQ(text, QStringLiteral("done at 08:30:15.005 \r\n"));
    // Two beep placeholders in one text are both removed but give a single beep.
    EXPECT_EQ(headlessDesktopServices().beeps, beeps + 1);
}

} // namespace

namespace {

// Feeding only the sequences a code can concern, and moving plain sequences by their
// borders, gives what feeding all of them the full way gives: random sequences with
// wildcards, optional characters, masks, breaks and time gaps against random data of
// both sides, fed code by code and as records of receive passes.
TEST(Matching, CandidateFilteringChangesNoResult)
{
    // A fixed seed and a plain remainder give the same rounds on each run, so a round named in a
    // failure can be repeated.
    std::mt19937 random(11);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The bits of the round number choose records or single codes, the communication type and
    // parallel matching: 8 combinations, each run twice.
    for (int round = 0; round < 16; ++round) {
        std::vector<QString> patterns;
        for (int s = 0; s < 25; ++s) {
            QStringList tokens;
            const int length = 1 + pick(4);
            for (int k = 0; k < length; ++k) {
                // Optional characters and gaps never stand first. Breaks are limited to every
                // fifth sequence and gaps to every seventh, so most sequences stay free of them.
                // The remaining tokens use only the codes 41 to 43, which makes partial matches
                // frequent.
                const int kind = pick(12);
                if (kind == 0)
                    tokens << QStringLiteral("??");
                else if (kind == 1 && k > 0)
                    tokens << QStringLiteral("##");
                else if (kind == 2)
                    tokens << QStringLiteral("^^ 01 01"); // odd codes
                else if (kind == 3 && s % 5 == 0)
                    tokens << QStringLiteral("%%");
                else if (kind == 4 && s % 7 == 0 && k > 0)
                    tokens << QStringLiteral("&& 02");
                else
                    tokens << QStringLiteral("%1").arg(0x41 + pick(3), 2, 16);
            }
            patterns.push_back(tokens.join(u' '));
        }
        // Chunks of one side: line status and data; a chunk of -1 ends a pass.
        struct Chunk {
            int side;
            std::uint16_t status;
            QByteArray data;
            std::int32_t time; // hundredths
        };
        std::vector<Chunk> chunks;
        std::int32_t time = 1000;
        for (int c = 0; c < 400; ++c) {
            // Steps of 0 to 3 hundredths lie on both sides of the 2 that the gaps ask for, so some
            // gaps complete and others don't.
            time += pick(4);
            if (pick(8) == 0) {
                chunks.push_back({-1, 0, {}, time});
                continue;
            }
            Chunk chunk{pick(5) == 0 ? 0 : 1, 0, {}, time};
            if (pick(10) == 0)
                chunk.status |= RXLS_BREAK;
            // Six random bits go to positions 9 to 14 of the status, where the line state is read
            // from.
            if (pick(10) == 0)
                chunk.status |= RXLS_MODEM_CHANGE | static_cast<std::uint16_t>(pick(64) << 9);
            const int n = 1 + pick(12);
            for (int k = 0; k < n; ++k)
                chunk.data.append(static_cast<char>(0x41 + pick(3)));
            chunks.push_back(chunk);
        }
        const bool byRecords = round % 2 == 1;
        struct Outcome {
            QList<int> counts;
            QStringList state;
            QString text;
        } outcome[2];
        // Both runs get the same sequences and chunks on a fresh engine: first with the filtering
        // off, then with it on.
        for (int filtering = 0; filtering < 2; ++filtering) {
            MatchFixture m(round % 4 >= 2 ? 1 : 0);
            m.f.tweaks.NoParallelMatching = round % 8 >= 4;
            for (size_t s = 0; s < patterns.size(); ++s) {
                const int index = m.add(QStringLiteral("S%1").arg(s), patterns[s]);
                m.seq(index).comment = QStringLiteral("%_I:%_H");
                // Sequences 10 and 21 are inactive, so the filtering also has to leave those out.
                m.seq(index).active = s % 11 == 10 ? 0 : 1;
            }
            m.start();
            m.f.engine->setCandidateFiltering(filtering == 1);
            CommEngine& e = *m.f.engine;
            for (const Chunk& chunk : chunks) {
                // Sides 0 and 1 are sources 1 and 2, and records are stamped in milliseconds, ten
                // to a hundredth.
                if (byRecords) {
                    if (chunk.side < 0)
                        e.processReceivedData();
                    else
                        m.f.queueRecord(chunk.side == 0 ? 1 : 2, chunk.status, chunk.data, chunk.time * 10);
                    continue;
                }
                if (chunk.side < 0) {
                    // Stands in for the end of a pass, which is told to both sides.
                    e.matchReceivedCharacter(SEQ_PAUSE, -1, 0, chunk.time);
                    e.matchReceivedCharacter(SEQ_PAUSE, -1, 1, chunk.time);
                    continue;
                }
                qint16 previous = -1;
                auto feed = [&](qint16 code) {
                    e.matchReceivedCharacter(code, previous, chunk.side, chunk.time);
                    previous = code;
                };
                // Follows a modem change with its line state, the six bits from bit 9 up, then the
                // break, and last the data.
                if (chunk.status & RXLS_MODEM_CHANGE) {
                    feed(SEQ_MODEMLINE);
                    feed(static_cast<qint16>((chunk.status >> 9) & 0x3F));
                }
                if (chunk.status & RXLS_BREAK)
                    feed(SEQ_BREAK);
                // The step through an unsigned byte keeps codes from 0 to 255 where char is
                // signed.
                for (char c : chunk.data)
                    feed(static_cast<qint16>(static_cast<std::uint8_t>(c)));
            }
            // Records after the last end of a pass are still queued and would otherwise be left
            // out of the comparison.
            if (byRecords)
                e.processReceivedData();
            Outcome& o = outcome[filtering];
            for (int s = 0; s < m.f.lists.receiveSeqCount(); ++s) {
                const ReceiveSequenceRecord& record = m.seq(s);
                o.counts.append(record.matchCount);
                // Cursors and captures are compared as well, so a difference shows even if it
                // hasn't yet changed a count.
                for (int side = 0; side < 2; ++side)
                    o.state << QStringLiteral("%1:%2").arg(record.matcher.Cursors(side)).arg(
                                   record.receivedData[size_t(side)].getClipboardText(REPR_HEX));
            }
            // Codes fed one by one are not displayed, so there the pending comments take the place
            // of the window text.
            o.text = byRecords ? m.f.windowText(0) : e.receivePass().pendingComment;
        }
        EXPECT_EQ(outcome[0].counts, outcome[1].counts) << round;
        EXPECT_EQ(outcome[0].state, outcome[1].state) << round;
        EXPECT_EQ(outcome[0].text, outcome[1].text) << round;
        // Guards against equal but empty results: a round must give more than 50 matches to mean
        // anything.
        EXPECT_GT(std::accumulate(outcome[1].counts.begin(), outcome[1].counts.end(), 0), 50) << round;
    }
}

} // namespace
