/*
 * Tests how sequence records are copied and reset, how the sequence clipboard is filled and how
 * its content is pasted. A copy from a list fills a Send record, a Receive record and a recorded
 * text, and puts the same text on the desktop clipboard. A paste compares the desktop text with
 * the recorded one: when they are equal it hands out the stored record, otherwise it parses the
 * text. The desktop text and the sequence length limit live outside the test objects, so the
 * fixture puts both back before each test.
 */
#include "core/representation.h"
#include "core/sequenceclipboard.h"
#include "core/sequencelimits.h"
#include "core/sequencelists.h"
#include "internalerror_capture.h"
#include "sequence_testutil.h"
#include "sequencelists_testutil.h"

#include <gtest/gtest.h>

using namespace sc;

namespace {

// Writes the desktop text alone and leaves the recorded clipboardCopyText as it is. A later paste
// therefore sees foreign text, unless the two texts happen to be equal.
void setForeignClipboardText(const QString& text) { headlessDesktopServices().plainText = text; }

// Gives each test its own lists, a recording host for the messages they show, an empty desktop
// clipboard and the default length limit.
class PasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lists.setHost(&host);
        setForeignClipboardText(QString());
        // The limit is set through a static call and outlives the fixture, so it is restored both
        // here and in TearDown.
        SequenceLimits::setMaximumSequenceLen(SequenceLimits::kDefaultMaximumSequenceLen);
    }
    void TearDown() override { SequenceLimits::setMaximumSequenceLen(SequenceLimits::kDefaultMaximumSequenceLen); }

    SequenceClipboard& clip() { return lists.sequenceClipboard(); }

    // Sixteen records hold at most fifteen sequences, because one is kept as the blank record
    // behind the last sequence.
    SequenceLists lists{16};
    RecordingListHost host;
};

} // namespace

// --- records -------------------------------------------------------------------------------

TEST(SequenceRecords, CopiesTakeTheStoredFieldsAndLeaveThePositionFields)
{
    // Every field gets a value that differs from its default, so that a field left out of the
    // copy, or copied by mistake, shows in the checks below.
    ReceiveSequenceRecord source = receiveRecord(QStringLiteral("r"), 3, {A, B});
    source.comment = QStringLiteral("c");
    source.active = 0;
    source.checksumValidation = 2;
    source.matchCount = 7;
    source.lastCharTime = {1, 2};
    source.matcher = ClSequence::fromCodes({Q});
    source.commentHasPlaceholders = true;

    // The target gets its own counter, channel data and flag first. These belong to the position
    // in the list and must survive the assignment: matchCount stays 99 and does not become 7.
    ReceiveSequenceRecord target;
    target.matchCount = 99;
    target.receivedData[0] = ClSequence::fromCodes({C});
    target.hasFunctionCharacters = true;
    target = source;
    EXPECT_EQ(target.name, QStringLiteral("r"));
    EXPECT_EQ(target.answerIndex, 3);
    EXPECT_EQ(target.comment, QStringLiteral("c"));
    EXPECT_EQ(target.active, 0);
    EXPECT_EQ(target.checksumValidation, 2);
    EXPECT_EQ(target.matchCount, 99);
    EXPECT_EQ(codesOf(target.receivedData[0]), std::vector<int>{C});
    EXPECT_TRUE(target.hasFunctionCharacters);
    // The matcher and the placeholder flag of the source are not taken over either; the target
    // keeps its own empty matcher and its false flag.
    EXPECT_EQ(target.matcher.size(), 0);
    EXPECT_FALSE(target.commentHasPlaceholders);

    // Each record owns its sequence.
    source.sequence.appendCharacter(C);
    EXPECT_EQ(codesOf(target.sequence), (std::vector<int>{A, B}));

    // A copy-constructed record has no earlier position state to keep, so the counter starts at 0
    // instead of 7 and the times at kNoLastCharTime. The sequence has three codes because C was
    // appended to the source above.
    const ReceiveSequenceRecord copied(source);
    EXPECT_EQ(copied.matchCount, 0);
    EXPECT_EQ(copied.lastCharTime[0], kNoLastCharTime);
    EXPECT_EQ(codesOf(copied.sequence), (std::vector<int>{A, B, C}));

    SendSequenceRecord send = sendRecord(QStringLiteral("s"), {A});
    send.preparedSequence = ClSequence::fromCodes({B});
    send.hasWildcards = true;
    send.periodicActive = 1;
    send.periodicStartTime = 1234;
    SendSequenceRecord sendTarget;
    sendTarget.hasFunctionCharacters = true;
    sendTarget = send;
    // Unlike the counters of a Receive record, the periodic state of a Send record travels with an
    // assignment. The prepared sequence and the function character flag stay with the target.
    EXPECT_EQ(sendTarget.periodicActive, 1);
    EXPECT_EQ(sendTarget.periodicStartTime, 1234);
    EXPECT_EQ(sendTarget.preparedSequence.size(), 0);
    EXPECT_FALSE(sendTarget.hasWildcards);
    EXPECT_TRUE(sendTarget.hasFunctionCharacters);
}

// A reset returns the stored fields to their defaults but leaves the derived ones alone: the
// prepared sequence, the wildcard flag and the checksum calculator on the Send side, the matcher
// and the placeholder flag on the Receive side.
TEST(SequenceRecords, ResetKeepsWhatIsRebuiltAtStart)
{
    SendSequenceRecord s = sendRecord(QStringLiteral("s"), {A});
    s.repeat = 1;
    s.repeatIntervalMs = 10;
    s.checksumSpec = QStringLiteral("XOR");
    s.documentation = QStringLiteral("d");
    s.periodicActive = 1;
    s.periodicStartTime = 5;
    s.preparedSequence = ClSequence::fromCodes({B});
    s.hasWildcards = true;
    QString spec = QStringLiteral("XOR");
    s.checksumCalc.setChecksumSpec(spec);
    sendSeq_resetElement(s);
    EXPECT_TRUE(s.name.isEmpty());
    EXPECT_EQ(s.sequence.size(), 0);
    EXPECT_EQ(s.repeat, 0);
    // The default interval is 5000 ms, not 0, so a reset has to write it explicitly over the 10
    // set above.
    EXPECT_EQ(s.repeatIntervalMs, 5000);
    EXPECT_TRUE(s.checksumSpec.isEmpty());
    EXPECT_TRUE(s.documentation.isEmpty());
    EXPECT_EQ(s.periodicActive, 0);
    EXPECT_EQ(s.periodicStartTime, 0);
    EXPECT_EQ(codesOf(s.preparedSequence), std::vector<int>{B});
    EXPECT_TRUE(s.hasWildcards);
    EXPECT_TRUE(s.checksumCalc.valid());

    ReceiveSequenceRecord r = receiveRecord(QStringLiteral("r"), 2);
    r.answerName = QStringLiteral("a");
    r.lineBreakAfterComment = r.timeStampAfterComment = r.stopCommunication = 1;
    // Both flags default to 1. They are cleared here so that the reset must really set them again.
    r.active = r.snapshotTrigger = 0;
    r.matchCount = 3;
    r.receivedData[1] = ClSequence::fromCodes({A});
    r.lastCharTime = {4, 5};
    r.matcher = ClSequence::fromCodes({B});
    r.commentHasPlaceholders = true;
    receiveSeq_resetElement(r);
    EXPECT_TRUE(r.answerName.isEmpty());
    EXPECT_EQ(r.answerIndex, -1);
    EXPECT_EQ(r.lineBreakAfterComment + r.timeStampAfterComment + r.stopCommunication, 0);
    EXPECT_EQ(r.active, 1);
    EXPECT_EQ(r.snapshotTrigger, 1);
    // A reset goes further than an assignment: it also clears the counter, the received data and
    // the last character times that an assignment leaves in place.
    EXPECT_EQ(r.matchCount, 0);
    EXPECT_EQ(r.receivedData[1].size(), 0);
    EXPECT_EQ(r.lastCharTime[0], kNoLastCharTime);
    EXPECT_EQ(r.lastCharTime[1], kNoLastCharTime);
    EXPECT_EQ(codesOf(r.matcher), std::vector<int>{B});
    EXPECT_TRUE(r.commentHasPlaceholders);
}

// The name ends before the first tab, carriage return or line feed, and a text that begins with
// one gives an empty name. DEL (0x7F) does not end it, nor do characters outside Latin-1.
TEST(SequenceClipboardName, NameFromTextTakesTheFirstLineUpTo255Characters)
{
    struct Case { QString text, name; };
    const QString long300 = QString(300, QLatin1Char('n'));
    // The emoji takes two UTF-16 units, at positions 254 and 255. A plain cut after 255 units
    // would keep half of the pair, so the expected name stops at 254 units.
    QString surrogateAtCut = QString(254, QLatin1Char('n')) + QString::fromUtf16(u"\U0001F600") + QStringLiteral("z");
    const Case cases[] = {
        {QStringLiteral("ABC\r\nmore"), QStringLiteral("ABC")},
        {QStringLiteral("tab\there"), QStringLiteral("tab")},
        {QStringLiteral("\nleading"), QString()},
        {QString(), QString()},
        {QStringLiteral("with \u4E2D and \u20AC"), QStringLiteral("with \u4E2D and \u20AC")},
        {QStringLiteral("del\x7Fkept"), QStringLiteral("del\x7Fkept")},
        {long300, QString(255, QLatin1Char('n'))},
        {QString(255, QLatin1Char('n')) + QStringLiteral("\r"), QString(255, QLatin1Char('n'))},
        {surrogateAtCut, QString(254, QLatin1Char('n'))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameFromText(c.text), c.name) << c.text.left(20).toStdString();
}

// --- filling the clipboard ------------------------------------------------------------------

TEST_F(PasteTest, SetSequenceClipboardRebuildsBothRecordsFromTheSequence)
{
    // Both records start with leftovers (a name, repeat 1, answer 4), which the rebuild has to
    // replace with defaults.
    clip().clipboardSendRecord = sendRecord(QStringLiteral("old"), {C});
    clip().clipboardSendRecord.repeat = 1;
    clip().clipboardReceiveRecord = receiveRecord(QStringLiteral("old"), 4, {C});
    clip().clipboardSequence = ClSequence::fromCodes({0x41, 0x42, Q});

    struct Case { int representation; QString text; };
    const Case cases[] = {{REPR_ASCII, QStringLiteral("AB<?>")}, {REPR_HEX, QStringLiteral("41 42 ??")},
                          {REPR_DECIMAL, QStringLiteral("065 066 ???")}};
    for (const Case& c : cases) {
        clip().setSequenceClipboard(c.representation);
        EXPECT_EQ(clip().clipboardCopyText, c.text);
    }
    EXPECT_TRUE(clip().clipboardSendRecord.name.isEmpty());
    EXPECT_EQ(clip().clipboardSendRecord.repeat, 0);
    EXPECT_EQ(codesOf(clip().clipboardSendRecord.sequence), (std::vector<int>{0x41, 0x42, Q}));
    EXPECT_EQ(clip().clipboardReceiveRecord.answerIndex, -1);
    EXPECT_EQ(codesOf(clip().clipboardReceiveRecord.sequence), (std::vector<int>{0x41, 0x42, Q}));
    EXPECT_TRUE(headlessDesktopServices().plainText.isEmpty()); // the system clipboard is the caller's
}

TEST_F(PasteTest, CopyingAListRecordFillsBothClipboardRecordsAndTheSystemClipboard)
{
    // The pause code is followed by its argument, here 3, which is formatted like a data byte: 01
    // && 03.
    SendSequenceRecord s = sendRecord(QStringLiteral("ping"), {0x01, AMP, 3});
    s.repeat = 1;
    s.repeatIntervalMs = 250;
    s.checksumSpec = QStringLiteral("LRC");
    s.documentation = QStringLiteral("{\\rtf1 doc}");
    lists.InsertAction(s, 0, false);
    lists.copySendSequence(0, REPR_HEX);

    // The desktop text and the recorded text must be identical after a copy, since their equality
    // is what marks the clipboard content as an own copy.
    EXPECT_EQ(headlessDesktopServices().plainText, QStringLiteral("01 && 03"));
    EXPECT_EQ(clip().clipboardCopyText, QStringLiteral("01 && 03"));
    EXPECT_EQ(codesOf(clip().clipboardSequence), (std::vector<int>{0x01, AMP, 3}));
    EXPECT_EQ(clip().clipboardSendRecord.repeatIntervalMs, 250);
    // The Receive record takes what both kinds of record share, namely name, sequence, checksum
    // and documentation. The rest has its defaults, so it answers nothing and is active.
    const ReceiveSequenceRecord& r = clip().clipboardReceiveRecord;
    EXPECT_EQ(r.name, QStringLiteral("ping"));
    EXPECT_EQ(r.checksumSpec, QStringLiteral("LRC"));
    EXPECT_EQ(r.documentation, QStringLiteral("{\\rtf1 doc}"));
    EXPECT_EQ(r.answerIndex, -1);
    EXPECT_EQ(r.active, 1);

    // The event answers Send Sequence 0, which exists since "ping" was inserted above, so the copy
    // can keep the index. The mask code takes two arguments, 0x0F and 0x01, which ASCII shows as
    // <SI> and <SOH>.
    ReceiveSequenceRecord e = receiveRecord(QStringLiteral("pong"), 0, {0x41, MASK, 0x0F, 0x01});
    e.comment = QStringLiteral("seen");
    e.checksumValidation = 1;
    e.checksumSpec = QStringLiteral("XOR");
    lists.InsertEvent(e, 0, false);
    lists.copyReceiveSequence(0, REPR_ASCII);
    EXPECT_EQ(headlessDesktopServices().plainText, QStringLiteral("A<^><SI><SOH>"));
    EXPECT_EQ(clip().clipboardReceiveRecord.comment, QStringLiteral("seen"));
    EXPECT_EQ(clip().clipboardReceiveRecord.checksumValidation, 1);
    EXPECT_EQ(clip().clipboardReceiveRecord.answerIndex, 0);
    const SendSequenceRecord& sr = clip().clipboardSendRecord;
    EXPECT_EQ(sr.name, QStringLiteral("pong"));
    EXPECT_EQ(sr.checksumSpec, QStringLiteral("XOR"));
    // The previous copy left repeat 1 and 250 ms in this record. The defaults show that a Receive
    // copy rebuilds the Send record instead of updating it in part.
    EXPECT_EQ(sr.repeat, 0);
    EXPECT_EQ(sr.repeatIntervalMs, 5000);
}

TEST_F(PasteTest, CopiedTextIsParsedAndRecordedAsItIs)
{
    // The double space and the line break matter: formatting the parsed codes again would give "41
    // 42 43", which no longer equals the desktop text, and holdsOwnCopy() would turn false.
    const QString text = QStringLiteral("41  42\r\n43");
    setForeignClipboardText(text);
    clip().takeCopiedText(text, REPR_HEX);
    EXPECT_EQ(codesOf(clip().clipboardSequence), (std::vector<int>{0x41, 0x42, 0x43}));
    EXPECT_EQ(clip().clipboardCopyText, text);
    EXPECT_TRUE(clip().holdsOwnCopy());
    EXPECT_EQ(codesOf(clip().clipboardSendRecord.sequence), (std::vector<int>{0x41, 0x42, 0x43}));
}

// The name comes from three places in turn: the copied record's name, the copied text when that
// record has no name, and the desktop text once it is no longer the own copy.
TEST_F(PasteTest, ClipboardSequenceNamePrefersTheCopiedName)
{
    lists.InsertAction(sendRecord(QStringLiteral("named"), {0x41}), 0, false);
    lists.InsertAction(sendRecord(QString(), {0x42}), 1, false);
    lists.copySendSequence(0, REPR_HEX);
    EXPECT_EQ(clip().getClipboardSequenceName(), QStringLiteral("named"));
    lists.copySendSequence(1, REPR_HEX);
    EXPECT_EQ(clip().getClipboardSequenceName(), QStringLiteral("42"));
    setForeignClipboardText(QStringLiteral("from elsewhere"));
    EXPECT_EQ(clip().getClipboardSequenceName(), QStringLiteral("from elsewhere"));
}

// --- the editor's private clipboard ------------------------------------------------------------

TEST_F(PasteTest, TheEditorClipboardGoesOutAndComesBack)
{
    FakeEditorClipboard editor;
    clip().clipboardSequence = ClSequence::fromCodes({0x41, H});
    clip().setSequenceClipboard(REPR_HEX);
    clip().putSequenceClipboardToEditor(editor);
    EXPECT_EQ(editor.setCalls, 1);
    EXPECT_EQ(editor.comparison, QStringLiteral("41 ##"));
    // Stops the test before the index accesses below. Two codes need at least three entries,
    // because -1 marks the end.
    ASSERT_GE(editor.codes.size(), 3);
    EXPECT_EQ(editor.codes[0], 0x41);
    EXPECT_EQ(editor.codes[1], H);
    EXPECT_EQ(editor.codes[2], -1);

    // Unchanged in the editor: the recorded text stays, even when the editor's differs.
    clip().clipboardCopyText = QStringLiteral("as copied");
    // The editor's codes are still 0x41, H, -1 and equal the clipboard sequence, so the differing
    // comparison text must not count as a change.
    editor.comparison = QStringLiteral("editor text");
    clip().clipboardSendRecord.name = QStringLiteral("kept");
    clip().getSequenceClipboardFromEditor(editor, REPR_HEX);
    EXPECT_EQ(clip().clipboardCopyText, QStringLiteral("as copied"));
    // Taking the editor's content would have rebuilt the records and emptied this name, so the
    // kept name proves that nothing was taken.
    EXPECT_EQ(clip().clipboardSendRecord.name, QStringLiteral("kept"));

    // Copied inside the editor: it becomes the clipboard, with the editor's text.
    editor.codes = {0x0D, 0x0A, -1};
    editor.comparison = QStringLiteral("<CR><LF>");
    clip().getSequenceClipboardFromEditor(editor, REPR_HEX);
    EXPECT_EQ(codesOf(clip().clipboardSequence), (std::vector<int>{0x0D, 0x0A}));
    EXPECT_EQ(codesOf(clip().clipboardReceiveRecord.sequence), (std::vector<int>{0x0D, 0x0A}));
    EXPECT_TRUE(clip().clipboardSendRecord.name.isEmpty());
    // The text comes from the editor although REPR_HEX was passed; formatting the codes again
    // would have given "0D 0A".
    EXPECT_EQ(clip().clipboardCopyText, QStringLiteral("<CR><LF>"));

    // A code no sequence can hold leaves the clipboard as it was.
    editor.codes = {0x41, 300, -1};
    editor.comparison = QStringLiteral("bad");
    {
        // The block limits the recorder to the one call that is expected to raise an internal
        // error.
        RecordedInternalErrors quiet;
        EXPECT_THROW(clip().getSequenceClipboardFromEditor(editor, REPR_HEX), TravinelError);
    }
    // The valid 0x41 stands before the 300, so a clipboard filled code by code would now hold
    // {0x41}. All codes have to be checked before any is taken.
    EXPECT_EQ(codesOf(clip().clipboardSequence), (std::vector<int>{0x0D, 0x0A}));
    EXPECT_EQ(clip().clipboardCopyText, QStringLiteral("<CR><LF>"));
}

// --- pasting --------------------------------------------------------------------------------------

TEST_F(PasteTest, PasteTakesTheOwnCopyWhileTheClipboardShowsItsText)
{
    SendSequenceRecord s = sendRecord(QStringLiteral("poll"), {0x10, Q, 0x20});
    s.repeat = 1;
    s.repeatIntervalMs = 1500;
    s.documentation = QStringLiteral("what poll does");
    s.checksumSpec = QStringLiteral("CRC-16");
    lists.InsertAction(s, 0, false);
    lists.copySendSequence(0, REPR_HEX);

    SendSequenceRecord pasted;
    // Pasted as ASCII although it was copied as HEX: an own copy is taken from the stored record
    // and not parsed, so the representation has no influence.
    PasteResult result = lists.sendSeq_pasteFromClipboard(pasted, REPR_ASCII);
    EXPECT_TRUE(result.ownCopy);
    EXPECT_FALSE(result.reported);
    EXPECT_EQ(pasted.name, QStringLiteral("poll"));
    EXPECT_EQ(codesOf(pasted.sequence), (std::vector<int>{0x10, Q, 0x20}));
    EXPECT_EQ(pasted.repeat, 1);
    EXPECT_EQ(pasted.repeatIntervalMs, 1500);
    EXPECT_EQ(pasted.documentation, QStringLiteral("what poll does"));
    EXPECT_EQ(pasted.checksumSpec, QStringLiteral("CRC-16"));

    // Another program putting an equal text there is not told apart: only text is compared.
    setForeignClipboardText(QStringLiteral("10 ?? 20"));
    SendSequenceRecord again;
    EXPECT_TRUE(lists.sendSeq_pasteFromClipboard(again, REPR_HEX).ownCopy);
    EXPECT_EQ(again.repeatIntervalMs, 1500);

    // Any other text is foreign and parsed in the representation given.
    setForeignClipboardText(QStringLiteral("10 ?? 21"));
    SendSequenceRecord parsed;
    // One differing digit is enough to make the text foreign. The parsed record then has the
    // default interval of 5000 ms, although the clipboard still stores 1500.
    result = lists.sendSeq_pasteFromClipboard(parsed, REPR_HEX);
    EXPECT_FALSE(result.ownCopy);
    EXPECT_TRUE(parsed.name.isEmpty()); // only ASCII text names the sequence
    EXPECT_EQ(codesOf(parsed.sequence), (std::vector<int>{0x10, Q, 0x21}));
    EXPECT_EQ(parsed.repeatIntervalMs, 5000);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PasteTest, ForeignAsciiTextNamesTheSequenceByItsFirstLine)
{
    setForeignClipboardText(QStringLiteral("ABC\r\nmore"));
    ReceiveSequenceRecord r;
    r.matchCount = 5;
    const PasteResult result = lists.receiveSeq_pasteFromClipboard(r, REPR_ASCII);
    EXPECT_FALSE(result.ownCopy);
    EXPECT_EQ(r.name, QStringLiteral("ABC"));
    // The first line gives the name, but the sequence takes the whole text, including the line
    // break as 13 and 10.
    EXPECT_EQ(codesOf(r.sequence), (std::vector<int>{'A', 'B', 'C', 13, 10, 'm', 'o', 'r', 'e'}));
    EXPECT_EQ(r.matchCount, 0); // a parsed paste starts from a reset record
    EXPECT_EQ(r.answerIndex, -1);
}

TEST_F(PasteTest, EmptyOrUnreadableClipboardGivesAnEmptySequenceWithoutANotice)
{
    // The caller then says that the text does not fit the representation.
    lists.sequenceClipboard().clipboardCopyText = QStringLiteral("own");
    // The recorded text "own" differs from both texts, so neither pass can count as an own copy.
    // An empty recorded text would equal the empty desktop text of the first pass.
    for (const QString& text : {QString(), QStringLiteral("zz yy")}) {
        setForeignClipboardText(text);
        SendSequenceRecord r;
        const PasteResult result = lists.sendSeq_pasteFromClipboard(r, REPR_HEX);
        EXPECT_EQ(r.sequence.size(), 0);
        EXPECT_FALSE(result.reported);
    }
    EXPECT_TRUE(host.messages.empty());
}

// Each case prepares the clipboard, pastes into one of the two lists and compares the codes, the
// result flags and the single notice shown. An empty text in the table means that no notice may
// appear.
TEST_F(PasteTest, APasteThatLeavesSomethingOutSaysSo)
{
    struct Case {
        const char* what;
        std::function<void(SequenceLists&)> prepare;
        bool receiveList;
        int representation;
        std::vector<int> codes;
        bool shortened, specialsRemoved;
        QString text;
    };
    const QString cut = QStringLiteral(
        "Not all of the clipboard text could be taken: a sequence holds at most 1024 characters. The pasted "
        "sequence was shortened.");
    const QString sendSpecials =
        QStringLiteral("Special characters that a Send Sequence cannot hold were removed from the pasted sequence.");
    const QString receiveSpecials = QStringLiteral(
        "Special characters that a Receive Sequence cannot hold were removed from the pasted sequence.");
    const QString nothing = QStringLiteral("Nothing is left to paste.");
    // The code of x is 0x78, so the ASCII case and the HEX case with its "78" tokens expect the
    // same shortened result.
    std::vector<int> x1024(1024, 'x');

    const Case cases[] = {
        {"long ASCII text", [](SequenceLists&) { setForeignClipboardText(QString(1030, QLatin1Char('x'))); }, false,
         REPR_ASCII, x1024, true, false, cut},
        {"a Receive copy with a mask into the Send list",
         [](SequenceLists& l) {
             // Special codes are removed together with their arguments: MASK takes 0xF0 and 0x30
             // along, NOT takes 7, and A and B remain. Dropping the special codes alone would
             // leave the arguments behind as data.
             l.InsertEvent(receiveRecord(QStringLiteral("m"), -1, {A, MASK, 0xF0, 0x30, NOT, 7, B}), 0, false);
             l.copyReceiveSequence(0, REPR_HEX);
         },
         false, REPR_HEX, {A, B}, false, true, sendSpecials},
        {"nothing but a mask",
         [](SequenceLists& l) {
             // Here the removal leaves no code at all. Both sentences then arrive in one message,
             // joined by a line feed.
             l.InsertEvent(receiveRecord(QStringLiteral("m"), -1, {MASK, 0xF0, 0x30}), 0, false);
             l.copyReceiveSequence(0, REPR_HEX);
         },
         false, REPR_HEX, {}, false, true, sendSpecials + QLatin1Char('\n') + nothing},
        {"an editor copy with a mask into the Receive list",
         [](SequenceLists& l) {
             // Fills the clipboard directly, without a list record, and then puts the formatted
             // text on the desktop so that the paste treats it as an own copy.
             l.sequenceClipboard().clipboardSequence = ClSequence::fromCodes({A, MASK, 1, 2});
             l.sequenceClipboard().setSequenceClipboard(REPR_HEX);
             setForeignClipboardText(l.sequenceClipboard().clipboardCopyText);
             // Taken as it is; Receive Sequences hold masks.
         },
         true, REPR_HEX, {A, MASK, 1, 2}, false, false, QString()},
        {"long HEX text into the Receive list",
         [](SequenceLists&) {
             // 1100 tokens exceed the limit of 1024 by 76. The limit counts codes, not the
             // characters of the text, which are about three times as many.
             QStringList tokens;
             for (int i = 0; i < 1100; ++i)
                 tokens << QStringLiteral("78");
             setForeignClipboardText(tokens.join(QLatin1Char(' ')));
         },
         true, REPR_HEX, x1024, true, false, cut},
    };
    for (const Case& c : cases) {
        // New lists and a new host for each case, because the clipboard belongs to the lists and
        // the messages are counted per case.
        SequenceLists l(16);
        RecordingListHost h;
        l.setHost(&h);
        setForeignClipboardText(QString());
        c.prepare(l);
        PasteResult result;
        // Takes the sequence out of either record type, so that the checks below can be shared by
        // both lists.
        ClSequence got;
        if (c.receiveList) {
            ReceiveSequenceRecord r;
            result = l.receiveSeq_pasteFromClipboard(r, c.representation);
            got = r.sequence;
        } else {
            SendSequenceRecord r;
            result = l.sendSeq_pasteFromClipboard(r, c.representation);
            got = r.sequence;
        }
        EXPECT_EQ(codesOf(got), c.codes) << c.what;
        EXPECT_EQ(result.shortened, c.shortened) << c.what;
        EXPECT_EQ(result.specialsRemoved, c.specialsRemoved) << c.what;
        if (c.text.isEmpty()) {
            EXPECT_TRUE(h.messages.empty()) << c.what;
            EXPECT_FALSE(result.reported) << c.what;
            continue;
        }
        EXPECT_TRUE(result.reported) << c.what;
        // Guards the access to messages[0]. A failure here ends the whole test, not just the
        // current case.
        ASSERT_EQ(h.messages.size(), 1u) << c.what;
        EXPECT_EQ(h.messages[0].text, c.text) << c.what;
        EXPECT_EQ(h.messages[0].icon, ListMessageIcon::Warning) << c.what;
        EXPECT_EQ(h.messages[0].title,
                  c.receiveList ? QStringLiteral("Receive Sequence List") : QStringLiteral("Send Sequence List"))
            << c.what;
    }
}

TEST_F(PasteTest, APastedCopyNeverStartsPeriodicSendingByItself)
{
    SendSequenceRecord s = sendRecord(QStringLiteral("beat"), {0x55});
    s.repeat = 1;
    // Assigning a Send record carries periodicActive along, so the copied record would start
    // sending once it is pasted unless the flag is cleared. The repeat setting itself stays.
    s.periodicActive = 1; // copied while it was sending
    lists.InsertAction(s, 0, false);
    lists.copySendSequence(0, REPR_HEX);
    SendSequenceRecord pasted;
    ASSERT_TRUE(lists.sendSeq_pasteFromClipboard(pasted, REPR_HEX).ownCopy);
    EXPECT_EQ(pasted.periodicActive, 0);
    EXPECT_EQ(pasted.repeat, 1);
}

TEST_F(PasteTest, APastedAnswerNamesTheSameSendSequenceOrNone)
{
    appendSend(lists, {QStringLiteral("S0"), QStringLiteral("S1"), QStringLiteral("S2")});
    lists.InsertEvent(receiveRecord(QStringLiteral("R"), 2), 0, false);
    lists.copyReceiveSequence(0, REPR_HEX);

    // Moving S2 from 2 to 0 happens after the copy, so the answer stored in the clipboard has to
    // be adjusted with the list. The old index 2 would now name S1.
    lists.MoveAction(2, 0);
    ReceiveSequenceRecord pasted;
    lists.receiveSeq_pasteFromClipboard(pasted, REPR_HEX);
    EXPECT_EQ(pasted.answerIndex, 0);

    // A new project: the Send Sequence it answered with is gone, whatever sits at its index now.
    lists.sendSeq_initList();
    lists.receiveSeq_initList();
    // Three new sequences make index 0 valid again. The answer must therefore have been dropped
    // when the lists were emptied, because a range check at paste time would accept it as T0.
    appendSend(lists, {QStringLiteral("T0"), QStringLiteral("T1"), QStringLiteral("T2")});
    ReceiveSequenceRecord later;
    // Emptying the lists does not touch the copy itself; the desktop text still matches, so the
    // paste uses the stored record.
    ASSERT_TRUE(lists.receiveSeq_pasteFromClipboard(later, REPR_HEX).ownCopy);
    EXPECT_EQ(later.answerIndex, -1);

    // An answer index beyond the list, put there by hand, is dropped too.
    lists.sequenceClipboard().clipboardReceiveRecord.answerIndex = 7;
    // The name is set as well, so that the paste has to clear both the index and the stale name
    // that goes with it.
    lists.sequenceClipboard().clipboardReceiveRecord.answerName = QStringLiteral("stale");
    ReceiveSequenceRecord dangling;
    lists.receiveSeq_pasteFromClipboard(dangling, REPR_HEX);
    EXPECT_EQ(dangling.answerIndex, -1);
    EXPECT_TRUE(dangling.answerName.isEmpty());
}
