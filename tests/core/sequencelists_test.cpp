/*
 * Tests the Send and Receive Sequence lists: adding, inserting, deleting, moving and swapping
 * records, and the answers that link a Receive Sequence to a Send Sequence by index. Since the
 * link is an index, each change to the Send list has to correct the indexes in the Receive list
 * and in the clipboard copy. Behind the last sequence each list keeps a blank record, which counts
 * as a valid position but not as a sequence. The tests run from single operations to a scripted
 * walk and then to random changes checked against a model that stores names instead of indexes.
 */
#include "core/representation.h"
#include "core/sequencelimits.h"
#include "core/sequencelists.h"
#include "internalerror_capture.h"
#include "sequence_testutil.h"
#include "sequencelists_testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Module name expected with the internal errors checked here, next to their number and text.
const QString kModule = QStringLiteral("modSequenceManagement");

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

// Returns the indexes exactly as stored, including those that name no Send Sequence. Comparing
// names alone would not tell -1 from an index beyond the list.
std::vector<int> storedAnswers(const SequenceLists& lists)
{
    std::vector<int> out;
    for (const ReceiveSequenceRecord& r : lists.receiveSequences())
        out.push_back(r.answerIndex);
    return out;
}

// Holds lists with room for fifteen sequences and a host that records messages and pane refreshes.
// The desktop text and the length limit are shared between tests, so SetUp restores them.
class SequenceListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lists.setHost(&host);
        headlessDesktopServices().plainText.clear();
        SequenceLimits::setMaximumSequenceLen(SequenceLimits::kDefaultMaximumSequenceLen);
    }

    // Send Sequences S0.. and one Receive Sequence R<i> per answer index given.
    void build(int sendCount, const std::vector<int>& answers)
    {
        // The Send Sequences go in first, so that the answers given with the Receive Sequences
        // already have something to name.
        for (int i = 0; i < sendCount; ++i)
            lists.InsertAction(sendRecord(QStringLiteral("S%1").arg(i)), i, false);
        for (size_t i = 0; i < answers.size(); ++i)
            lists.InsertEvent(receiveRecord(QStringLiteral("R%1").arg(i), answers[i]), static_cast<int>(i), false);
        // Forgets what building caused, so that a test sees the refreshes of its own operations
        // alone.
        host.calls.clear();
    }

    void expectBlankRecords() const
    {
        // Reading at the index equal to the count is allowed and gives the blank record. It has to
        // carry the defaults, because the next added sequence starts from it.
        const SendSequenceRecord& s = lists.sendSequence(lists.sendSeqCount());
        EXPECT_TRUE(s.name.isEmpty());
        EXPECT_EQ(s.sequence.size(), 0);
        EXPECT_EQ(s.repeatIntervalMs, 5000);
        const ReceiveSequenceRecord& r = lists.receiveSequence(lists.receiveSeqCount());
        EXPECT_TRUE(r.name.isEmpty());
        EXPECT_EQ(r.sequence.size(), 0);
        EXPECT_EQ(r.answerIndex, -1);
        EXPECT_EQ(r.active, 1);
    }

    SequenceLists lists{16};
    RecordingListHost host;
};

} // namespace

// --- list building blocks ------------------------------------------------------------------

TEST_F(SequenceListsTest, FreshAndInitialisedListsHoldOnlyTheBlankRecord)
{
    EXPECT_EQ(lists.sendSeqCount(), 0);
    EXPECT_EQ(lists.receiveSeqCount(), 0);
    expectBlankRecords();
    // Removing from an empty list returns false and leaves the blank record in place, since the
    // list cannot do without it.
    EXPECT_FALSE(lists.sendSeq_removeLastElement());
    EXPECT_FALSE(lists.receiveSeq_removeLastElement());

    build(3, {0, 1});
    lists.currentSendSeqIndex = 2;
    lists.currentReceiveSeqIndex = 1;
    lists.sendSeq_initList();
    lists.receiveSeq_initList();
    EXPECT_EQ(lists.sendSeqCount(), 0);
    EXPECT_EQ(lists.receiveSeqCount(), 0);
    // Initialising also puts the current index back to 0; the old 2 would lie beyond the emptied
    // list.
    EXPECT_EQ(lists.currentSendSeqIndex, 0);
    EXPECT_EQ(lists.currentReceiveSeqIndex, 0);
    expectBlankRecords();
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(SequenceListsTest, AddAndRemoveMoveTheBlankRecord)
{
    // The dialogs fill the blank record, then add a new one behind it.
    lists.sendSequence(0).name = QStringLiteral("typed");
    // The filled blank record becomes sequence 0 as it is, and a fresh blank record is set up
    // behind it. Nothing is copied in from outside.
    lists.sendSeq_addNewElement();
    EXPECT_EQ(lists.sendSeqCount(), 1);
    EXPECT_EQ(lists.sendSequence(0).name, QStringLiteral("typed"));
    expectBlankRecords();

    EXPECT_TRUE(lists.sendSeq_removeLastElement());
    EXPECT_EQ(lists.sendSeqCount(), 0);
    EXPECT_TRUE(lists.sendSequence(0).name.isEmpty()); // the sequence became the blank record

    lists.receiveSequence(0).active = 0;
    lists.receiveSeq_addNewElement();
    // The value set in the blank record stays with the new sequence, while the new blank record
    // behind it starts with the default 1.
    EXPECT_EQ(lists.receiveSequence(0).active, 0);
    EXPECT_EQ(lists.receiveSequence(1).active, 1);
}

TEST_F(SequenceListsTest, EnsureIndexAddsBlankRecordsUpToTheIndex)
{
    // Index 3 in an empty list needs the sequences 0 to 3, so the count becomes 4. An index that
    // is already in use adds nothing.
    lists.sendSeq_ensureIndex(3);
    EXPECT_EQ(lists.sendSeqCount(), 4);
    lists.sendSeq_ensureIndex(1); // already a sequence
    EXPECT_EQ(lists.sendSeqCount(), 4);
    lists.receiveSeq_ensureIndex(0);
    EXPECT_EQ(lists.receiveSeqCount(), 1);
    lists.sendSeq_ensureIndex(14); // the last index that can hold a sequence
    EXPECT_EQ(lists.sendSeqCount(), 15);
    expectBlankRecords();

    // With sixteen records, index 15 is the last one and is reserved for the blank record, so it
    // cannot become a sequence.
    EXPECT_TRUE(raisesInternalError([&] { lists.sendSeq_ensureIndex(15); }, 1003,
                                    QStringLiteral("illegal send sequence index"), kModule));
    EXPECT_TRUE(raisesInternalError([&] { lists.receiveSeq_ensureIndex(15); }, 1003,
                                    QStringLiteral("illegal receive sequence index"), kModule));
    // The refused call has added nothing; the list still has the one sequence from above.
    EXPECT_EQ(lists.receiveSeqCount(), 1);
}

TEST_F(SequenceListsTest, ClampIndexKeepsIndexesBetweenZeroAndTheCount)
{
    build(3, {-1, -1});
    struct Case { int in, send, receive; };
    // The upper bound is the count itself, because the blank record is a valid position. With
    // three Send and two Receive Sequences, 3 stays 3 for Send but becomes 2 for Receive, and 40
    // becomes 3 and 2.
    const Case cases[] = {{-5, 0, 0}, {0, 0, 0}, {2, 2, 2}, {3, 3, 2}, {40, 3, 2}};
    for (const Case& c : cases) {
        int s = c.in, r = c.in;
        // The index is corrected in place through the argument, and the Send version also returns
        // it.
        EXPECT_EQ(lists.sendSeq_clampIndex(s), c.send);
        EXPECT_EQ(s, c.send);
        lists.receiveSeq_clampIndex(r);
        EXPECT_EQ(r, c.receive) << c.in;
    }
}

TEST_F(SequenceListsTest, RecordAccessStopsAtTheBlankRecord)
{
    build(2, {-1});
    // With two sequences, index 2 is the blank record and can be read. Index 3 lies behind it and
    // raises the error.
    EXPECT_NO_THROW(lists.sendSequence(2));
    EXPECT_TRUE(raisesInternalError([&] { lists.sendSequence(3); }, 1003,
                                    QStringLiteral("illegal send sequence index"), kModule));
    EXPECT_TRUE(raisesInternalError([&] { lists.sendSequence(-1); }, 1003,
                                    QStringLiteral("illegal send sequence index"), kModule));
    EXPECT_TRUE(raisesInternalError([&] { lists.receiveSequence(2); }, 1003,
                                    QStringLiteral("illegal receive sequence index"), kModule));
    // The ranges leave out the blank record, so loops over them see real sequences alone.
    EXPECT_EQ(lists.sendSequences().size(), 2u);
    EXPECT_EQ(lists.receiveSequences().size(), 1u);
}

// --- a full list ---------------------------------------------------------------------------

TEST(SequenceListsFull, TheDefaultSizeTakes1023SequencesAndThenSaysSo)
{
    SequenceLists lists;
    RecordingListHost host;
    lists.setHost(&host);
    // Adds 1022 sequences, which leaves room for exactly one more in front of the blank record.
    for (int i = 0; i < 1022; ++i)
        lists.sendSeq_addNewElement();
    ASSERT_TRUE(lists.sendSeq_canAddNew());
    lists.InsertAction(sendRecord(QStringLiteral("last")), 0, false); // the 1023rd
    EXPECT_EQ(lists.sendSeqCount(), 1023);
    EXPECT_TRUE(host.messages.empty());

    // canAddNew() shows the message itself when it refuses, so a caller needs no message of its
    // own. The successful call above has shown none.
    EXPECT_FALSE(lists.sendSeq_canAddNew());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, QStringLiteral("Maximum number of Send Sequences reached"));
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Send Sequence List"));
    EXPECT_EQ(host.messages[0].icon, ListMessageIcon::Critical);

    // InsertAction raises an internal error on a full list instead of showing a message, so a
    // caller has to ask canAddNew() first. A refresh is requested here, and the empty host.calls
    // below show that the error comes before any pane is touched.
    EXPECT_TRUE(raisesInternalError([&] { lists.InsertAction(sendRecord(QStringLiteral("more")), 0, true); },
                                    1003, QStringLiteral("InsertAction: Maximum sequence size reached"), kModule));
    EXPECT_TRUE(raisesInternalError([&] { lists.sendSeq_addNewElement(); }, 1003,
                                    QStringLiteral("sendSeq_addNewElement: Maximum sequence size exceeded"),
                                    kModule));
    EXPECT_EQ(lists.sendSeqCount(), 1023);
    EXPECT_EQ(lists.sendSequence(0).name, QStringLiteral("last"));
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(SequenceListsFull, TheReceiveListSaysSoInItsOwnWords)
{
    // Three records give room for two sequences. Both are inserted at 0, so the later one stands
    // first and the order is b, a.
    SequenceLists lists(3);
    RecordingListHost host;
    lists.setHost(&host);
    lists.InsertEvent(receiveRecord(QStringLiteral("a")), 0, false);
    lists.InsertEvent(receiveRecord(QStringLiteral("b")), 0, false);
    EXPECT_FALSE(lists.receiveSeq_canAddNew());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, QStringLiteral("Maximum number of Receive Sequences reached"));
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Receive Sequence List"));
    EXPECT_TRUE(raisesInternalError([&] { lists.InsertEvent(receiveRecord(QStringLiteral("c")), 1, false); },
                                    1003, QStringLiteral("InsertEvent: Maximum sequence size reached"), kModule));
    EXPECT_TRUE(raisesInternalError([&] { lists.receiveSeq_addNewElement(); }, 1003,
                                    QStringLiteral("receiveSeq_addNewElement: Maximum sequence size exceeded"),
                                    kModule));
    EXPECT_EQ(receiveNames(lists), names({"b", "a"}));

    // Moving inside a full list needs no free record.
    lists.MoveEvent(0, 1);
    EXPECT_EQ(receiveNames(lists), names({"a", "b"}));
}

// --- insert, delete, move with answers --------------------------------------------------------

TEST_F(SequenceListsTest, InsertClampsTheIndexAndShiftsAnswersFromIt)
{
    // One Receive Sequence for each Send Sequence and one without an answer, so that every index
    // and the -1 are covered by a single insertion.
    build(5, {0, 1, 2, 3, 4, -1});
    lists.InsertAction(sendRecord(QStringLiteral("X")), 2, true);
    EXPECT_EQ(sendNames(lists), names({"S0", "S1", "X", "S2", "S3", "S4"}));
    // Answers from the insertion index upwards move by one: 2, 3 and 4 become 3, 4 and 5. Those
    // below it and the -1 stay.
    EXPECT_EQ(storedAnswers(lists), (std::vector<int>{0, 1, 3, 4, 5, -1}));

    // An index below 0 inserts at the front and one beyond the count at the end, in front of the
    // blank record.
    lists.InsertAction(sendRecord(QStringLiteral("first")), -5, false);
    lists.InsertAction(sendRecord(QStringLiteral("last")), 99, false);
    EXPECT_EQ(sendNames(lists), names({"first", "S0", "S1", "X", "S2", "S3", "S4", "last"}));
    // Inserting at the front has shifted all indexes once more, yet each answer still names the
    // same sequence as before.
    EXPECT_EQ(answerTargets(lists), names({"S0", "S1", "S2", "S3", "S4", "-"}));
    expectBlankRecords();
}

TEST_F(SequenceListsTest, DeleteClearsAnswersToTheSequenceAndShiftsThoseAbove)
{
    // R2 and R6 both answer S2, so the deletion has to clear every answer to it and not just the
    // first.
    build(5, {0, 1, 2, 3, 4, -1, 2});
    // The answer name is filled on request. Without this call it would be empty from the start,
    // and the check after the deletion would prove nothing.
    lists.refreshAnswerName(2);
    ASSERT_EQ(lists.receiveSequence(2).answerName, QStringLiteral("S2"));

    lists.DeleteAction(2, true);
    EXPECT_EQ(sendNames(lists), names({"S0", "S1", "S3", "S4"}));
    // The two answers to 2 become -1, while 3 and 4 drop to 2 and 3 to follow S3 and S4 down.
    EXPECT_EQ(storedAnswers(lists), (std::vector<int>{0, 1, -1, 2, 3, -1, -1}));
    EXPECT_TRUE(lists.receiveSequence(2).answerName.isEmpty());
    expectBlankRecords();

    // After the deletion four sequences are left, so 4 is the blank record. It can be read but not
    // deleted.
    for (int bad : {-1, 4, 5}) {
        EXPECT_TRUE(raisesInternalError([&] { lists.DeleteAction(bad, true); }, 1003,
                                        QStringLiteral("illegal delete index"), kModule))
            << bad;
    }
    EXPECT_TRUE(raisesInternalError([&] { lists.DeleteEvent(7, true); }, 1003,
                                    QStringLiteral("illegal delete index"), kModule));
    EXPECT_EQ(sendNames(lists), names({"S0", "S1", "S3", "S4"}));
}

TEST_F(SequenceListsTest, MoveTakesTheAnswersAlong)
{
    // Every case starts from S0 to S4 with the answers 0, 1, 2, 3, 4 and -1. The target is the
    // final position of the moved sequence. For 3 to -4, the target becomes 0, the answers 0, 1
    // and 2 rise by one, and 3 becomes 0.
    struct Case {
        int from, to;
        QStringList order;
        std::vector<int> answers; // before: 0, 1, 2, 3, 4, -1
    };
    const Case cases[] = {
        // 1 and 2 move up; answers to the moved one follow it to 2.
        {0, 2, names({"S1", "S2", "S0", "S3", "S4"}), {2, 0, 1, 3, 4, -1}},
        {4, 0, names({"S4", "S0", "S1", "S2", "S3"}), {1, 2, 3, 4, 0, -1}},
        // The position of the blank record places it last.
        {1, 5, names({"S0", "S2", "S3", "S4", "S1"}), {0, 4, 1, 2, 3, -1}},
        {1, 99, names({"S0", "S2", "S3", "S4", "S1"}), {0, 4, 1, 2, 3, -1}},
        {3, -4, names({"S3", "S0", "S1", "S2", "S4"}), {1, 2, 3, 0, 4, -1}},
        {2, 2, names({"S0", "S1", "S2", "S3", "S4"}), {0, 1, 2, 3, 4, -1}},
    };
    for (const Case& c : cases) {
        // The cases are independent, so each gets new lists instead of continuing with the order
        // the previous one left.
        SequenceLists fresh(16);
        for (int i = 0; i < 5; ++i)
            fresh.InsertAction(sendRecord(QStringLiteral("S%1").arg(i)), i, false);
        int r = 0;
        // Inserting at 99 appends, which keeps the Receive Sequences in the order of their
        // answers.
        for (int a : {0, 1, 2, 3, 4, -1})
            fresh.InsertEvent(receiveRecord(QStringLiteral("R%1").arg(r++), a), 99, false);
        fresh.MoveAction(c.from, c.to);
        EXPECT_EQ(sendNames(fresh), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(storedAnswers(fresh), c.answers) << c.from << "->" << c.to;
    }
}

TEST_F(SequenceListsTest, MoveFromOutsideTheListChangesNothing)
{
    build(3, {0, 1, 2, 3});
    // Stored directly into the record after building, so that the 3 is there whatever the
    // insertion made of it.
    lists.receiveSequence(3).answerIndex = 3; // names no Send Sequence
    // 3 is the index of the blank record, and -1 is also the value that stands for no answer. Both
    // have to be refused before any answer is rewritten, or records that answer nothing could be
    // taken for answers to the moved sequence.
    for (int bad : {3, -1}) {
        EXPECT_TRUE(raisesInternalError([&] { lists.MoveAction(bad, 0); }, 1003,
                                        QStringLiteral("illegal delete index"), kModule));
    }
    for (int bad : {4, -1}) {
        EXPECT_TRUE(raisesInternalError([&] { lists.MoveEvent(bad, 0); }, 1003,
                                        QStringLiteral("illegal delete index"), kModule));
    }
    EXPECT_EQ(sendNames(lists), names({"S0", "S1", "S2"}));
    EXPECT_EQ(storedAnswers(lists), (std::vector<int>{0, 1, 2, 3})); // nothing parked on the way
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(SequenceListsTest, InsertingARecordOfTheListItselfInsertsItsContent)
{
    build(3, {});
    // The argument refers to a record inside the list. Shifting the records for position 0 puts S0
    // into slot 1, so the content has to be saved first; otherwise S0 would be inserted instead of
    // S1.
    lists.InsertAction(lists.sendSequence(1), 0, false);
    EXPECT_EQ(sendNames(lists), names({"S1", "S0", "S1", "S2"}));
    lists.InsertEvent(receiveRecord(QStringLiteral("R")), 0, false);
    // The same for the Receive list, here with the source directly in front of the insertion
    // position.
    lists.InsertEvent(lists.receiveSequence(0), 1, false);
    EXPECT_EQ(receiveNames(lists), names({"R", "R"}));
}

TEST_F(SequenceListsTest, ReceiveMovesLeaveCountersAndChannelStateAtTheirPosition)
{
    build(0, {-1, -1, -1, -1, -1});
    // The counter, the channel data and the times encode the position they start at, while the
    // name and the comment identify the sequence. After a move the two groups can be told apart.
    for (int i = 0; i < 5; ++i) {
        ReceiveSequenceRecord& r = lists.receiveSequence(i);
        r.matchCount = 100 + i;
        r.receivedData[1] = ClSequence::fromCodes({i});
        r.lastCharTime = {i, 1000 + i};
        r.comment = QStringLiteral("c%1").arg(i);
    }
    lists.MoveEvent(0, 3);
    EXPECT_EQ(receiveNames(lists), names({"R1", "R2", "R3", "R0", "R4"}));
    for (int i = 0; i < 5; ++i) {
        const ReceiveSequenceRecord& r = lists.receiveSequence(i);
        // Position 0 now holds R1 but still counts 100, the value it had with R0. The state
        // belongs to the position and does not travel with the sequence.
        EXPECT_EQ(r.matchCount, 100 + i);
        EXPECT_EQ(codesOf(r.receivedData[1]), std::vector<int>{i});
        EXPECT_EQ(r.lastCharTime[1], 1000 + i);
    }
    EXPECT_EQ(lists.receiveSequence(3).comment, QStringLiteral("c0")); // stored fields moved

    // Deleting pulls the stored fields down; the emptied last position starts afresh.
    lists.DeleteEvent(1, false);
    EXPECT_EQ(receiveNames(lists), names({"R1", "R3", "R0", "R4"}));
    // R3 has moved down to position 1, which keeps the 101 it had before the deletion.
    EXPECT_EQ(lists.receiveSequence(1).matchCount, 101);
    // Position 4 held the last sequence and is now the blank record, so its counter and times are
    // reset rather than kept at 104 and 1004.
    EXPECT_EQ(lists.receiveSequence(4).matchCount, 0);
    EXPECT_EQ(lists.receiveSequence(4).lastCharTime[1], kNoLastCharTime);
}

TEST_F(SequenceListsTest, EachOperationRefreshesThePanesInItsOrder)
{
    // Runs each operation on the same small lists and compares the recorded refreshes including
    // their order. The quiet variants pass false and expect none.
    struct Case {
        const char* what;
        std::function<void(SequenceLists&)> op;
        QStringList calls;
    };
    // Changes to the Send list also refresh the Receive pane, because they can alter its answers.
    // Most of them do so first; a move refreshes the Send pane first.
    const QStringList rse = names({"Receive", "Send", "Save"});
    const QStringList re = names({"Receive", "Save"});
    const Case cases[] = {
        {"InsertAction", [](SequenceLists& l) { l.InsertAction(sendRecord(QStringLiteral("n")), 1, true); }, rse},
        {"InsertAction quiet", [](SequenceLists& l) { l.InsertAction(sendRecord(QStringLiteral("n")), 1, false); }, {}},
        {"DeleteAction", [](SequenceLists& l) { l.DeleteAction(1, true); }, rse},
        {"DeleteAction quiet", [](SequenceLists& l) { l.DeleteAction(1, false); }, {}},
        {"MoveAction", [](SequenceLists& l) { l.MoveAction(0, 2); }, names({"Send", "Receive", "Save"})},
        {"InsertEvent", [](SequenceLists& l) { l.InsertEvent(receiveRecord(QStringLiteral("n")), 0, true); }, re},
        {"DeleteEvent", [](SequenceLists& l) { l.DeleteEvent(0, true); }, re},
        {"DeleteEvent quiet", [](SequenceLists& l) { l.DeleteEvent(0, false); }, {}},
        {"MoveEvent", [](SequenceLists& l) { l.MoveEvent(0, 1); }, re},
        {"swap", [](SequenceLists& l) { l.swapSequenceLists(); }, rse},
        {"replaceAnswerIndex", [](SequenceLists& l) { l.replaceAnswerIndex(1, 2, true); }, re},
        {"replaceAnswerIndex unused", [](SequenceLists& l) { l.replaceAnswerIndex(2, 0, true); }, {}},
        {"replaceAnswerIndex quiet", [](SequenceLists& l) { l.replaceAnswerIndex(1, 2, false); }, {}},
        {"cut Send", [](SequenceLists& l) { l.cutSendSequence(0, REPR_HEX); }, rse},
        {"cut Receive", [](SequenceLists& l) { l.cutReceiveSequence(0, REPR_HEX); }, re},
    };
    for (const Case& c : cases) {
        SequenceLists l(16);
        RecordingListHost h;
        appendSend(l, names({"a", "b", "c"}));
        // Answers 1 and 0 are in use and 2 is not. That is why replacing 2 expects no refresh at
        // all, even though one is requested.
        l.InsertEvent(receiveRecord(QStringLiteral("r"), 1), 0, false);
        l.InsertEvent(receiveRecord(QStringLiteral("s"), 0), 1, false);
        // The host is attached after the lists are filled, so the recorded calls come from the
        // operation under test alone.
        l.setHost(&h);
        c.op(l);
        EXPECT_EQ(h.calls, c.calls) << c.what;
    }
}

// --- the walk ---------------------------------------------------------------------------------

// One list taken through a series of changes; after every step each Receive Sequence must
// still answer with the same Send Sequence (by name), or with none once it is gone.
TEST_F(SequenceListsTest, AnswersFollowTheirSendSequenceThroughAWalk)
{
    // R2 and R6 share the answer S2, which keeps a double answer in play until S2 is deleted.
    build(5, {0, 1, 2, 3, 4, -1, 2});
    struct Step {
        const char* what;
        std::function<void()> op;
        QStringList send;
        QStringList receive;
        QStringList answers;
    };
    // Pastes as the list commands do and then gives the record a name of its own, so that the
    // pasted sequence can be told from its source in the expected order.
    auto pasteSend = [&](int at, const QString& name) {
        SendSequenceRecord r;
        lists.sendSeq_pasteFromClipboard(r, REPR_HEX);
        r.name = name;
        lists.InsertAction(r, at, true);
    };
    // The answer is left as the paste delivers it. It has to be right for the Send list at this
    // moment, not for the one at the time of the copy.
    auto pasteReceive = [&](int at, const QString& name) {
        ReceiveSequenceRecord r;
        lists.receiveSeq_pasteFromClipboard(r, REPR_HEX);
        r.name = name;
        lists.InsertEvent(r, at, true);
    };
    // Each step builds on the result of the one before, so steps cannot be reordered or removed
    // without changing the rows behind them. Two copies stay in the clipboard across changes of
    // the Send list: R1 goes through a deletion and an insertion, and R3 through the move of S3
    // from 5 to 0. A sequence that is cut and pasted back under its old name does not regain its
    // answers, because the link is not made by name.
    const std::vector<Step> steps = {
        {"insert X at 2", [&] { lists.InsertAction(sendRecord(QStringLiteral("X")), 2, true); },
         names({"S0", "S1", "X", "S2", "S3", "S4"}), names({"R0", "R1", "R2", "R3", "R4", "R5", "R6"}),
         names({"S0", "S1", "S2", "S3", "S4", "-", "S2"})},
        {"delete S0", [&] { lists.DeleteAction(0, true); }, names({"S1", "X", "S2", "S3", "S4"}),
         names({"R0", "R1", "R2", "R3", "R4", "R5", "R6"}), names({"-", "S1", "S2", "S3", "S4", "-", "S2"})},
        {"move S4 to the top", [&] { lists.MoveAction(4, 0); }, names({"S4", "S1", "X", "S2", "S3"}),
         names({"R0", "R1", "R2", "R3", "R4", "R5", "R6"}), names({"-", "S1", "S2", "S3", "S4", "-", "S2"})},
        {"move S1 past the end", [&] { lists.MoveAction(1, 99); }, names({"S4", "X", "S2", "S3", "S1"}),
         names({"R0", "R1", "R2", "R3", "R4", "R5", "R6"}), names({"-", "S1", "S2", "S3", "S4", "-", "S2"})},
        {"move R2 to the end", [&] { lists.MoveEvent(2, 6); }, names({"S4", "X", "S2", "S3", "S1"}),
         names({"R0", "R1", "R3", "R4", "R5", "R6", "R2"}), names({"-", "S1", "S3", "S4", "-", "S2", "S2"})},
        {"copy S3, paste it as P at 0",
         [&] {
             // S3 stands at index 3 at this point. The paste at 0 then shifts all Send indexes by
             // one, while the answers still name the same sequences.
             lists.copySendSequence(3, REPR_HEX);
             pasteSend(0, QStringLiteral("P"));
         },
         names({"P", "S4", "X", "S2", "S3", "S1"}), names({"R0", "R1", "R3", "R4", "R5", "R6", "R2"}),
         names({"-", "S1", "S3", "S4", "-", "S2", "S2"})},
        {"copy R1 (answers S1)", [&] { lists.copyReceiveSequence(1, REPR_HEX); },
         names({"P", "S4", "X", "S2", "S3", "S1"}), names({"R0", "R1", "R3", "R4", "R5", "R6", "R2"}),
         names({"-", "S1", "S3", "S4", "-", "S2", "S2"})},
        {"delete S2", [&] { lists.DeleteAction(3, true); }, names({"P", "S4", "X", "S3", "S1"}),
         names({"R0", "R1", "R3", "R4", "R5", "R6", "R2"}), names({"-", "S1", "S3", "S4", "-", "-", "-"})},
        {"insert Y at 0", [&] { lists.InsertAction(sendRecord(QStringLiteral("Y")), 0, true); },
         names({"Y", "P", "S4", "X", "S3", "S1"}), names({"R0", "R1", "R3", "R4", "R5", "R6", "R2"}),
         names({"-", "S1", "S3", "S4", "-", "-", "-"})},
        {"paste the copy of R1 as Q at 0: it still answers S1", [&] { pasteReceive(0, QStringLiteral("Q")); },
         names({"Y", "P", "S4", "X", "S3", "S1"}), names({"Q", "R0", "R1", "R3", "R4", "R5", "R6", "R2"}),
         names({"S1", "-", "S1", "S3", "S4", "-", "-", "-"})},
        {"cut S1", [&] { lists.cutSendSequence(5, REPR_HEX); }, names({"Y", "P", "S4", "X", "S3"}),
         names({"Q", "R0", "R1", "R3", "R4", "R5", "R6", "R2"}), names({"-", "-", "-", "S3", "S4", "-", "-", "-"})},
        {"paste the cut S1 back at 1 as S1", [&] { pasteSend(1, QStringLiteral("S1")); },
         names({"Y", "S1", "P", "S4", "X", "S3"}), names({"Q", "R0", "R1", "R3", "R4", "R5", "R6", "R2"}),
         names({"-", "-", "-", "S3", "S4", "-", "-", "-"})},
        {"cut R3", [&] { lists.cutReceiveSequence(3, REPR_HEX); }, names({"Y", "S1", "P", "S4", "X", "S3"}),
         names({"Q", "R0", "R1", "R4", "R5", "R6", "R2"}), names({"-", "-", "-", "S4", "-", "-", "-"})},
        {"move S3 to 0", [&] { lists.MoveAction(5, 0); }, names({"S3", "Y", "S1", "P", "S4", "X"}),
         names({"Q", "R0", "R1", "R4", "R5", "R6", "R2"}), names({"-", "-", "-", "S4", "-", "-", "-"})},
        {"paste R3 back at the end: answers S3 wherever it went", [&] { pasteReceive(99, QStringLiteral("R3")); },
         names({"S3", "Y", "S1", "P", "S4", "X"}), names({"Q", "R0", "R1", "R4", "R5", "R6", "R2", "R3"}),
         names({"-", "-", "-", "S4", "-", "-", "-", "S3"})},
        {"swap the lists", [&] { lists.swapSequenceLists(); },
         names({"Q", "R0", "R1", "R4", "R5", "R6", "R2", "R3"}), names({"S3", "Y", "S1", "P", "S4", "X"}),
         names({"-", "-", "-", "-", "-", "-"})},
    };
    for (const Step& s : steps) {
        s.op();
        EXPECT_EQ(sendNames(lists), s.send) << s.what;
        EXPECT_EQ(receiveNames(lists), s.receive) << s.what;
        EXPECT_EQ(answerTargets(lists), s.answers) << s.what;
        // Checks the stored index itself, which the comparison by name does not show: it must be
        // -1 or name an existing Send Sequence, and must not point at the blank record.
        for (const ReceiveSequenceRecord& r : lists.receiveSequences())
            EXPECT_TRUE(r.answerIndex >= -1 && r.answerIndex < lists.sendSeqCount()) << s.what;
        expectBlankRecords();
    }
}

// Random changes against a plain model of names and answer targets.
TEST(SequenceListsModel, RandomChangesKeepEveryAnswerOnItsSendSequence)
{
    // Ten records mean at most nine sequences, small enough for the random operations to reach
    // both full and empty lists.
    constexpr int kSize = 10;
    SequenceLists lists(kSize);
    RecordingListHost host;
    lists.setHost(&host);
    headlessDesktopServices().plainText.clear();

    // The model: names of both lists in order, and for each Receive Sequence the name of its
    // answer at the same position in targets, or "-" for none. As it stores no indexes, moving or
    // inserting a Send Sequence needs no correction in targets.
    QStringList send, receive, targets;
    QString clipboardTarget; // empty: nothing copied
    // Makes every name unique, so that a name identifies one sequence and a deleted one cannot be
    // mistaken for a later one.
    int serial = 0;
    // The fixed seed repeats the same run each time, so the step number in a failure message can
    // be reproduced.
    std::mt19937 rng(20240521);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Limits a position to 0 up to the size, as the lists do: with three entries, -2 becomes 0 and
    // 5 becomes 3.
    auto modelInsertAt = [](QStringList& l, int at) { return std::clamp(at, 0, static_cast<int>(l.size())); };

    for (int step = 0; step < 4000; ++step) {
        const int op = pick(0, 9);
        const int ns = static_cast<int>(send.size());
        const int nr = static_cast<int>(receive.size());
        QString what = QStringLiteral("step %1 op %2").arg(step).arg(op);
        // When the condition does not hold, no other branch matches this operation either. The
        // step then changes nothing and just repeats the checks at the end.
        if (op == 0 && lists.sendSeq_canAddNew()) {
            const QString n = QStringLiteral("S%1").arg(serial++);
            // Positions reach two beyond either end, so that the clamping is exercised along with
            // the insertion.
            const int at = pick(-2, ns + 2);
            lists.InsertAction(sendRecord(n), at, pick(0, 1) == 1);
            send.insert(modelInsertAt(send, at), n);
        } else if (op == 1 && ns > 0) {
            const int at = pick(0, ns - 1);
            lists.DeleteAction(at, true);
            const QString gone = send.takeAt(at);
            // All answers to the deleted sequence are cleared, and the copied answer in the
            // clipboard below as well. A later paste must not bring it back.
            for (QString& t : targets) {
                if (t == gone)
                    t = QStringLiteral("-");
            }
            if (clipboardTarget == gone)
                clipboardTarget = QStringLiteral("-");
        } else if (op == 2 && ns > 0) {
            const int from = pick(0, ns - 1);
            const int to = pick(-2, ns + 2);
            lists.MoveAction(from, to);
            // Takes the entry out before the target is limited, so a target at the old end means
            // the last place of the shortened list.
            const QString moved = send.takeAt(from);
            send.insert(modelInsertAt(send, to), moved);
        } else if (op == 3 && lists.receiveSeq_canAddNew()) {
            const QString n = QStringLiteral("R%1").arg(serial++);
            // Now and then an answer that names no Send Sequence, as a file may hold.
            const int answer = pick(-1, ns + 1);
            const int at = pick(-2, nr + 2);
            lists.InsertEvent(receiveRecord(n, answer), at, false);
            const int mat = modelInsertAt(receive, at);
            receive.insert(mat, n);
            // An answer of ns or ns + 1 names nothing and counts as none for good. Later
            // insertions may make that index valid, but it must not start to name the sequence
            // that arrives there.
            targets.insert(mat, answer >= 0 && answer < ns ? send[answer] : QStringLiteral("-"));
        } else if (op == 4 && nr > 0) {
            const int at = pick(0, nr - 1);
            lists.DeleteEvent(at, true);
            receive.removeAt(at);
            targets.removeAt(at);
        } else if (op == 5 && nr > 0) {
            const int from = pick(0, nr - 1);
            const int to = pick(-2, nr + 2);
            lists.MoveEvent(from, to);
            // The answer moves together with its Receive Sequence, so both lists use the same
            // source and target positions.
            const QString n = receive.takeAt(from);
            const QString t = targets.takeAt(from);
            const int mat = modelInsertAt(receive, to);
            receive.insert(mat, n);
            targets.insert(mat, t);
        } else if (op == 6 && nr > 0) {
            const int at = pick(0, nr - 1);
            lists.copyReceiveSequence(at, REPR_HEX);
            // Remembers the answer by name. The lists keep an index in the clipboard, which they
            // have to correct on every later change for the two to agree.
            clipboardTarget = targets[at];
        } else if (op == 7 && !clipboardTarget.isEmpty() && lists.receiveSeq_canAddNew()) {
            ReceiveSequenceRecord r;
            // A target is set after a copy from the list, and nothing in the loop writes the
            // desktop text itself, so the paste must recognise its own copy.
            ASSERT_TRUE(lists.receiveSeq_pasteFromClipboard(r, REPR_HEX).ownCopy) << what.toStdString();
            r.name = QStringLiteral("R%1").arg(serial++);
            const int at = pick(-2, nr + 2);
            lists.InsertEvent(r, at, true);
            const int mat = modelInsertAt(receive, at);
            receive.insert(mat, r.name);
            targets.insert(mat, clipboardTarget);
        } else if (op == 8 && nr > 0 && ns > 0) {
            // The edit dialog sets an answer.
            const int at = pick(0, nr - 1);
            const int answer = pick(-1, ns - 1);
            // Written straight into the record, without a list operation. The value lies between
            // -1 and the last Send index, as the lists require.
            lists.receiveSequence(at).answerIndex = static_cast<qint16>(answer);
            targets[at] = answer < 0 ? QStringLiteral("-") : send[answer];
        } else if (op == 9 && pick(0, 30) == 0) {
            lists.swapSequenceLists();
            std::swap(send, receive);
            targets = QStringList();
            for (int i = 0; i < receive.size(); ++i)
                targets << QStringLiteral("-");
            // The copied answer is lost with the swap too. An empty target stays empty, since it
            // means that nothing has been copied yet.
            if (!clipboardTarget.isEmpty())
                clipboardTarget = QStringLiteral("-");
        }
        // Stops at the first difference. Once the lists and the model disagree, the following
        // steps would report the same problem again and hide where it began.
        ASSERT_EQ(sendNames(lists), send) << what.toStdString();
        ASSERT_EQ(receiveNames(lists), receive) << what.toStdString();
        ASSERT_EQ(answerTargets(lists), targets) << what.toStdString();
        // The blank record has to stay behind the last sequence after every step, with no name
        // left over from a record that was there before.
        ASSERT_TRUE(lists.sendSequence(lists.sendSeqCount()).name.isEmpty()) << what.toStdString();
        ASSERT_TRUE(lists.receiveSequence(lists.receiveSeqCount()).name.isEmpty()) << what.toStdString();
    }
}

// --- answers that name no Send Sequence ---------------------------------------------------------

TEST_F(SequenceListsTest, AnAnswerNamingNoSendSequenceReadsAsNoAnswer)
{
    build(3, {0, 1, 2});
    // As a project file or a script may leave them.
    lists.receiveSequence(0).answerIndex = 3;
    lists.receiveSequence(1).answerIndex = -7;
    lists.receiveSequence(1).answerName = QStringLiteral("stale");

    // answerIndexOf() checks the stored value against the Send list and returns -1 for 3 and -7
    // alike, without an error even for a Receive index outside the list.
    EXPECT_EQ(lists.answerIndexOf(0), -1);
    EXPECT_EQ(lists.answerIndexOf(1), -1);
    EXPECT_EQ(lists.answerIndexOf(2), 2);
    EXPECT_EQ(lists.answerIndexOf(3), -1); // the blank record answers nothing
    EXPECT_EQ(lists.answerIndexOf(-1), -1);
    // No name is found for -7, so the stale one is not handed out.
    EXPECT_TRUE(lists.refreshAnswerName(1).isEmpty());
    EXPECT_EQ(lists.refreshAnswerName(2), QStringLiteral("S2"));
    // A record does store 3, but with three Send Sequences this index names none, so it does not
    // count as used.
    EXPECT_FALSE(lists.isUsedAsAnswer(3));
    EXPECT_FALSE(lists.isUsedAsAnswer(-7));

    // Deleting the last Send Sequence must not bring answer 3 to life as 2, nor a
    // later insertion make it name the new sequence.
    lists.DeleteAction(2, false);
    lists.InsertAction(sendRecord(QStringLiteral("new")), 2, false);
    lists.InsertAction(sendRecord(QStringLiteral("newer")), 3, false);
    EXPECT_EQ(answerTargets(lists), names({"-", "-", "-"}));
    // The stored values are now -1 and not merely read as such. The third answer is gone because
    // it named the deleted S2.
    EXPECT_EQ(storedAnswers(lists), (std::vector<int>{-1, -1, -1}));

    lists.receiveSequence(0).answerIndex = 40;
    lists.receiveSequence(1).answerIndex = 1;
    // The return value counts the answers dropped. There are four Send Sequences now, so 40 is
    // dropped, 1 is kept, and the -1 does not count.
    EXPECT_EQ(lists.dropDanglingAnswers(), 1);
    EXPECT_EQ(storedAnswers(lists), (std::vector<int>{-1, 1, -1}));
    EXPECT_EQ(lists.dropDanglingAnswers(), 0);
}

TEST_F(SequenceListsTest, ReplaceAndUsedAsAnswer)
{
    build(3, {0, 2, 2, -1});
    // Besides answering the question, the call fills the answer name of the first Receive Sequence
    // it finds, which a caller can then show. The second one with the same answer is left alone.
    EXPECT_TRUE(lists.isUsedAsAnswer(2));
    EXPECT_EQ(lists.receiveSequence(1).answerName, QStringLiteral("S2")); // the first one found
    EXPECT_TRUE(lists.receiveSequence(2).answerName.isEmpty());
    EXPECT_FALSE(lists.isUsedAsAnswer(1));

    // Replaces every match, not just the first, and returns true when there was at least one.
    EXPECT_TRUE(lists.replaceAnswerIndex(2, -1, false)); // a sequence got wildcards
    EXPECT_EQ(storedAnswers(lists), (std::vector<int>{0, -1, -1, -1}));
    EXPECT_EQ(lists.receiveSequence(1).answerName, QStringLiteral("S2")); // left to the next refill
    EXPECT_TRUE(lists.replaceAnswerIndex(0, 9, false));                   // no such Send Sequence
    // The 9 was not stored as given: a new index that names no Send Sequence becomes -1.
    EXPECT_EQ(storedAnswers(lists), (std::vector<int>{-1, -1, -1, -1}));
    // No answer names 1, so the call returns false and changes nothing.
    EXPECT_FALSE(lists.replaceAnswerIndex(1, 0, true));
}

// --- swap -------------------------------------------------------------------------------------

TEST_F(SequenceListsTest, SwapTakesNamesSequencesChecksumsAndDocumentationAcrossAndResetsTheRest)
{
    using namespace sc;
    for (int i = 0; i < 3; ++i) {
        // The pause and its argument can be held by both kinds of sequence, so these four codes
        // have to come through both swaps unchanged.
        SendSequenceRecord r = sendRecord(QStringLiteral("S%1").arg(i), {A, AMP, 5, B});
        r.repeat = 1;
        r.repeatIntervalMs = 250;
        r.checksumSpec = QStringLiteral("MOD256");
        r.documentation = QStringLiteral("doc%1").arg(i);
        lists.InsertAction(r, i, false);
    }
    lists.currentSendSeqIndex = 2;
    lists.swapSequenceLists();

    // The Receive list was empty, so the Send list is empty after the swap and the three sequences
    // are on the other side.
    EXPECT_EQ(lists.sendSeqCount(), 0);
    ASSERT_EQ(lists.receiveSeqCount(), 3);
    EXPECT_EQ(lists.currentSendSeqIndex, 2); // the dialogs clamp it themselves
    for (int i = 0; i < 3; ++i) {
        // Fields that exist on the Receive side alone start with their defaults: no answer,
        // active, and the snapshot trigger set.
        const ReceiveSequenceRecord& r = lists.receiveSequence(i);
        EXPECT_EQ(r.name, QStringLiteral("S%1").arg(i));
        EXPECT_EQ(codesOf(r.sequence), (std::vector<int>{A, AMP, 5, B}));
        EXPECT_EQ(r.checksumSpec, QStringLiteral("MOD256"));
        EXPECT_EQ(r.answerIndex, -1);
        EXPECT_EQ(r.active, 1);
        EXPECT_EQ(r.snapshotTrigger, 1);
        EXPECT_EQ(r.documentation, QStringLiteral("doc%1").arg(i));
    }
    expectBlankRecords();

    // Back again, with more on the Receive side: each side keeps only its specials.
    lists.InsertEvent(receiveRecord(QStringLiteral("M"), -1, {MASK, 0xF0, 0x30, NOT, 13, Q, C}), 3, false);
    // A Send Sequence has no comment, so this one has nowhere to go in the second swap.
    lists.receiveSequence(0).comment = QStringLiteral("gone");
    lists.swapSequenceLists();
    ASSERT_EQ(lists.sendSeqCount(), 4);
    EXPECT_EQ(lists.receiveSeqCount(), 0);
    // MASK was removed with its two arguments and NOT with its one. The wildcard and C remain,
    // since a Send Sequence can hold both.
    EXPECT_EQ(codesOf(lists.sendSequence(3).sequence), (std::vector<int>{Q, C}));
    EXPECT_EQ(codesOf(lists.sendSequence(0).sequence), (std::vector<int>{A, AMP, 5, B}));
    // The first swap had already lost repeat 1 and 250 ms, because a Receive Sequence cannot carry
    // them. Swapping twice therefore does not restore the original list.
    EXPECT_EQ(lists.sendSequence(0).repeat, 0);
    EXPECT_EQ(lists.sendSequence(0).repeatIntervalMs, 5000);
    // Documentation exists on both sides and survives both swaps.
    EXPECT_EQ(lists.sendSequence(0).documentation, QStringLiteral("doc0"));
    EXPECT_TRUE(lists.sendSequence(3).documentation.isEmpty());
    expectBlankRecords();
}

// --- periodic-send buttons ----------------------------------------------------------------------

TEST_F(SequenceListsTest, ResetRepeatSendReleasesTheRunningButtonsOnly)
{
    struct Row { int n; QString name, text, attribute; };
    // Stands in for the list control and records each row update, so the test can tell which rows
    // were touched and with what content.
    class Rows : public SendSeqListRows {
    public:
        void ModifyAction(int ActionNumber, const QString& ActionName, const QString& ActionSequence,
                          const QString& ActionAttribute) override
        {
            rows.push_back({ActionNumber, ActionName, ActionSequence, ActionAttribute});
        }
        std::vector<Row> rows;
    } control;

    build(4, {});
    lists.sendSequence(0).sequence = ClSequence::fromCodes({0x41, 0x0D});
    lists.sendSequence(0).repeat = 1;
    lists.sendSequence(0).periodicActive = 1;
    // The four rows cover all combinations: repeat and running, neither, running alone, and repeat
    // alone.
    lists.sendSequence(2).periodicActive = 1; // running without a repeat setting
    lists.sendSequence(3).repeat = 1;
    // The attribute is put together from R for a repeat setting and A for running periodic
    // sending, in this order, and is empty when neither applies.
    EXPECT_EQ(sendSeqRowAttribute(lists.sendSequence(0)), QStringLiteral("RA"));
    EXPECT_EQ(sendSeqRowAttribute(lists.sendSequence(2)), QStringLiteral("A"));
    EXPECT_EQ(sendSeqRowAttribute(lists.sendSequence(3)), QStringLiteral("R"));
    EXPECT_EQ(sendSeqRowAttribute(lists.sendSequence(1)), QString());

    lists.resetRepeatSend(REPR_HEX, control);
    // Rows 0 and 2 were running and are updated. Row 3 has a repeat setting but was not running,
    // so its row is left alone.
    ASSERT_EQ(control.rows.size(), 2u);
    EXPECT_EQ(control.rows[0].n, 0);
    EXPECT_EQ(control.rows[0].name, QStringLiteral("S0"));
    EXPECT_EQ(control.rows[0].text, QStringLiteral("41 0D"));
    // The A is gone while the R stays: sending stops, but the repeat setting is kept for the next
    // start. The flag must be cleared before the attribute is formed.
    EXPECT_EQ(control.rows[0].attribute, QStringLiteral("R"));
    // Row 2 had no repeat setting, so nothing remains of its attribute.
    EXPECT_EQ(control.rows[1].n, 2);
    EXPECT_EQ(control.rows[1].attribute, QString());
    for (const SendSequenceRecord& r : lists.sendSequences())
        EXPECT_EQ(r.periodicActive, 0);
}
