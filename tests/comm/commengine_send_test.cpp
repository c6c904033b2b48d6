/*
 * Runs the engine's send path from a click, a queued sequence or a direct send down to the bytes
 * on the recording channels and the text in the four views. The tests set options and list entries
 * first, then start communication, because starting prepares the sequences. They then queue data
 * and drive the engine, either by one call of processSendQueue or by runSteps, which takes a
 * condition for stopping early. Where exact times matter, a stepped clock replaces the real one.
 */
#include "enginetestutil.h"
#include "support/commengineprobe.h"

#include "core/timing.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kOverflow = QStringLiteral(
    "Send sequence queue overflow. Check communication settings and your receive sequence 'answer' definitions.");

// Channel 1 as a serial port at 9600 baud (bit time 0.1042 ms).
void useSerialPort(EngineFixture& f, int flowControl = 0)
{
    // Has to be called before communication starts. The options alone are not enough;
    // applySettings passes them on to the engine.
    f.options.comm.CommChannelA = QStringLiteral("COM1");
    f.options.comm.CommFlowControl = flowControl;
    f.applySettings();
}

TEST(SendPath, ClickStartsCommunicationAndSendsWithAForcedHeader)
{
    EngineFixture f;
    const int a = f.addSendSequence(QStringLiteral("AB"), QStringLiteral("41 42"));
    // The test does not start communication itself. The click has to do so, which the next check
    // of commStopped confirms.
    f.engine->sendSequenceFromList(a, SENDBUTTON_ONCE);
    ASSERT_EQ(f.engine->runFlags().commStopped, 0);
    // The limit of 200 only bounds a failing run; normally the condition ends the steps as soon as
    // something was sent.
    f.runSteps(200, [&] { return !f.channel(1).sent.isEmpty(); });
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("AB"));
    EXPECT_TRUE(f.engine->runFlags().commActivity[0]);
    // The new line, the time and the direction header must come before the first byte although
    // nothing was shown before. View 1 is hexadecimal; the others show the same two bytes as text,
    // decimal and binary, so 0x41 appears as A, 065 and 01000001.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\r\n\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d \\[TX\\] - 41 42 $"))
                    .match(f.windowText(1))
                    .hasMatch())
        << f.windowText(1).toStdString();
    EXPECT_TRUE(f.windowText(0).endsWith(QStringLiteral("[TX] - AB")));
    EXPECT_TRUE(f.windowText(2).endsWith(QStringLiteral("065 066 ")));
    EXPECT_TRUE(f.windowText(3).endsWith(QStringLiteral("01000001 01000010 ")));
}

TEST(SendPath, ChecksumIsWrittenIntoThePreparedSequence)
{
    EngineFixture f;
    // The last byte is the place for the checksum: 1 + 2 + 3 = 6 replaces the 00. The
    // specification has to be set before the start, since that is when preparedSequence is worked
    // out.
    const int a = f.addSendSequence(QStringLiteral("Sum"), QStringLiteral("01 02 03 00"));
    f.lists.sendSequence(a).checksumSpec = QStringLiteral("MOD256");
    f.engine->startCommunication(false);
    const SendSequenceRecord& record = f.lists.sendSequence(a);
    EXPECT_EQ(record.preparedSequence, hexSequence(QStringLiteral("01 02 03 06")));
    EXPECT_FALSE(record.hasFunctionCharacters);
    EXPECT_FALSE(record.hasWildcards);
    f.engine->sendSequenceFromList(a, SENDBUTTON_ONCE);
    f.runSteps(200, [&] { return !f.channel(1).sent.isEmpty(); });
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("\x01\x02\x03\x06", 4));
}

TEST(SendPath, ShortPauseIsWaitedInsideTheStep)
{
    EngineFixture f;
    f.engine->startCommunication(false);
    // The number after && counts units of 10 ms in hexadecimal, so 02 is 20 ms. The temporary
    // sequence ends with this statement while the sending happens in the next one, so the test
    // relies on the queue not needing the pointer any longer.
    f.engine->queueSendSequence(-1, &(const ClSequence&)hexSequence(QStringLiteral("41 && 02 42")));
    // One call sends both pieces and waits the pause in between, so no further step is needed to
    // empty the queue.
    f.engine->processSendQueue();
    const auto& sent = f.channel(1).sent;
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].bytes, QByteArray("A"));
    EXPECT_EQ(sent[1].bytes, QByteArray("B"));
    // 20 ms, measured on the steady clock; a loaded machine may add to it.
    EXPECT_GE(sent[1].atMs - sent[0].atMs, 19.5);
    EXPECT_LT(sent[1].atMs - sent[0].atMs, 80.0);
    EXPECT_TRUE(f.engine->sendQueue().queueEmpty());
}

TEST(SendPath, LongPauseSpansStepsAndKeepsItsLength)
{
    EngineFixture f;
    f.engine->startCommunication(false);
    // Hexadecimal 32 is 50 units of 10 ms, that is 500 ms. This is too long to be waited within
    // one step, so the first step sends A, notes the pause and returns.
    const ClSequence sequence = hexSequence(QStringLiteral("41 && 32 42"));
    f.engine->queueSendSequence(-1, &sequence);
    f.engine->processSendQueue();
    ASSERT_EQ(f.channel(1).sent.size(), 1);
    // A start below kNoPendingPause means that a pause is running. The length is kept beside it,
    // and later steps compare both with the clock.
    EXPECT_LT(f.engine->sendPath().pendingPauseStart, SendPathState::kNoPendingPause);
    EXPECT_EQ(f.engine->sendPath().pendingPauseLength, 500);
    f.runSteps(2000, [&] { return f.channel(1).sent.size() == 2; });
    const auto& sent = f.channel(1).sent;
    ASSERT_EQ(sent.size(), 2);
    // 500 ms on a clock of whole milliseconds; a loaded machine may add to it.
    const double gap = sent[1].atMs - sent[0].atMs;
    EXPECT_GE(gap, 498.0);
    EXPECT_LT(gap, 600.0);
    // The rest of the sequence continues the line: one header for both pieces.
    EXPECT_EQ(f.windowText(1).count(QStringLiteral("[TX]")), 1);
    EXPECT_TRUE(f.windowText(1).endsWith(QStringLiteral("41 42 ")));
}

TEST(SendPath, FunctionCharacterWaitsForAnEmptyTransmitBuffer)
{
    EngineFixture f;
    useSerialPort(f);
    f.engine->startCommunication(false);
    RecordingChannel& ch1 = f.channel(1);
    // With this the transmit buffer no longer counts as empty once A has been sent. The function
    // character behind it must then hold back both the break and B.
    ch1.fillsTransmitBuffer = true;
    // Drops what was logged while the channel was opened, so the list compared at the end holds
    // the break alone.
    ch1.events.clear();
    const ClSequence sequence = hexSequence(QStringLiteral("41 %% 42"));
    f.engine->queueSendSequence(-1, &sequence);
    const double start = steadyMilliseconds();
    f.engine->processSendQueue();
    // The step was given back: the flow control holds the data.
    EXPECT_LT(steadyMilliseconds() - start, 500.0);
    EXPECT_EQ(ch1.allSent(), QByteArray("A"));
    EXPECT_FALSE(ch1.events.contains(QStringLiteral("break on")));
    // A second attempt while the buffer is still full must neither send A again nor skip ahead to
    // B.
    f.engine->processSendQueue();
    EXPECT_EQ(ch1.allSent(), QByteArray("A"));
    // From here on the buffer is empty, and the next step goes on exactly behind A: first the
    // break, then B.
    ch1.fillsTransmitBuffer = false;
    ch1.txEmpty = true;
    f.engine->processSendQueue();
    EXPECT_EQ(ch1.allSent(), QByteArray("AB"));
    EXPECT_EQ(ch1.events, (QStringList{"break on", "break off"}));
    EXPECT_TRUE(f.engine->sendQueue().queueEmpty());
}

TEST(SendPath, BreakNeedsTheBitTimeOfASerialPort)
{
    EngineFixture f; // a TCP channel
    f.engine->startCommunication(false);
    // Without a bit time the length of a break cannot be worked out. The break is left out, but
    // the data on both sides of it still go out.
    const ClSequence sequence = hexSequence(QStringLiteral("41 %% 42"));
    f.engine->queueSendSequence(-1, &sequence);
    f.engine->processSendQueue();
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("AB"));
    EXPECT_FALSE(f.channel(1).events.contains(QStringLiteral("break on")));
}

TEST(SendPath, ModemLinesAndParity)
{
    struct Case {
        int flow;
        const char* parameter;
        QStringList events;
    };
    // The second digit sets the lines, bit 0 for RTS and bit 1 for DTR: 3 is both, 1 is RTS alone,
    // 2 is DTR alone. The first digit, less one, is the parity, so 2 gives parity 1 and 5 gives
    // parity 4, while 0 leaves it alone. Parity -1 is the later return to the configured one, and
    // it is expected only where the parity was changed.
    const QList<Case> cases{
        {0, "23", {"rts=1 dtr=1", "parity 1", "parity -1"}},
        {1, "21", {"rts=1 dtr=0", "parity 1", "parity -1"}},
        {3, "12", {"rts=0 dtr=1", "parity 0", "parity -1"}},
        {2, "23", {"parity 1", "parity -1"}},   // the lines belong to the handshake
        {5, "53", {"parity 4", "parity -1"}},
        {0, "60", {"rts=0 dtr=0"}},             // q = 6: no parity change
        {0, "00", {"rts=0 dtr=0"}},
    };
    // A new fixture for each row, so a parity or line state of one row cannot leak into the next.
    for (const Case& c : cases) {
        EngineFixture f;
        useSerialPort(f, c.flow);
        f.engine->startCommunication(false);
        f.channel(1).events.clear();
        const ClSequence first = hexSequence(QStringLiteral("41 !! ") + QLatin1String(c.parameter) + QStringLiteral(" 42"));
        const ClSequence second = hexSequence(QStringLiteral("43"));
        f.engine->queueSendSequence(-1, &first);
        f.engine->queueSendSequence(-1, &second);
        // The queue may be empty before the parity has been set back, so both conditions are
        // needed. Otherwise the final "parity -1" could be missing from the events.
        f.runSteps(1000, [&] { return f.engine->sendQueue().queueEmpty() && !f.engine->sendPath().parityRestorePending; });
        EXPECT_EQ(f.channel(1).allSent(), QByteArray("ABC")) << c.parameter;
        EXPECT_EQ(f.channel(1).events, c.events) << c.flow << " " << c.parameter;
    }
}

TEST(SendPath, PieceTheChannelRefusesIsOfferedAgain)
{
    EngineFixture f;
    useSerialPort(f);
    f.engine->startCommunication(false);
    RecordingChannel& ch1 = f.channel(1);
    // The channel turns the data down while communication stays up. Both entries have to remain in
    // the queue during the 30 steps, with nothing sent and nothing lost.
    ch1.queueResult = 1; // the transmit queue is full
    const ClSequence withPause = hexSequence(QStringLiteral("41 && 01 42"));
    const ClSequence plain = hexSequence(QStringLiteral("43"));
    f.engine->queueSendSequence(-1, &withPause);
    f.engine->queueSendSequence(-1, &plain);
    f.runSteps(30);
    EXPECT_TRUE(ch1.sent.isEmpty());
    EXPECT_EQ(f.engine->sendQueue().count(), 2);
    // Once the channel accepts again, the pieces go out in their old order and each of them once,
    // across the pause in the first sequence and on to the second: ABC.
    ch1.queueResult = 0;
    f.runSteps(500, [&] { return f.engine->sendQueue().queueEmpty(); });
    EXPECT_EQ(ch1.allSent(), QByteArray("ABC"));
}

TEST(SendPath, FullQueueIsEmptiedAndReported)
{
    EngineFixture f;
    useSerialPort(f);
    f.engine->startCommunication(false);
    // Keeps the send path from taking anything out, so the count grows by one with each call
    // below.
    f.channel(1).txEmpty = false; // nothing leaves
    const ClSequence sequence = hexSequence(QStringLiteral("41"));
    for (int i = 0; i < CommEngine::kSequenceQueueSize; ++i)
        f.engine->queueSendSequence(-1, &sequence);
    EXPECT_EQ(f.engine->sendQueue().count(), 1030);
    EXPECT_FALSE(f.windowText(0).contains(kOverflow));
    // The queue holds 1030 entries without complaint. This one more empties it completely, and the
    // entry that caused the overflow is not kept either.
    f.engine->queueSendSequence(-1, &sequence);
    EXPECT_TRUE(f.engine->sendQueue().queueEmpty());
    for (int view = 0; view < 4; ++view) {
        const QString text = f.windowText(view);
        // The report stands after a blank line with its own time and ends the text of the view.
        // The message is escaped because it contains full stops, which would otherwise match any
        // character.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(" \r\n\r\n\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  TRAVINEL reports: ") +
                                       QRegularExpression::escape(kOverflow) + QStringLiteral("\r\n$"))
                        .match(text)
                        .hasMatch())
            << view << ": " << text.toStdString();
    }
    f.channel(1).txEmpty = true;
    // The buffer is free again, yet nothing may appear: the discarded entries are gone and not
    // merely delayed.
    f.runSteps(20);
    EXPECT_TRUE(f.channel(1).sent.isEmpty());
}

class PeriodicSend : public ::testing::TestWithParam<bool> {};

// With the classic 1 ms steps and with the main loop's waits for what is due.
TEST_P(PeriodicSend, RepeatsAndStops)
{
    EngineFixture f;
    // Chooses how runSteps passes the time; the expectations below are the same for both ways.
    f.untilDue = GetParam();
    const int a = f.addSendSequence(QStringLiteral("Poll"), QStringLiteral("50"));
    f.lists.sendSequence(a).repeat = 1;
    f.lists.sendSequence(a).repeatIntervalMs = 100;
    f.engine->sendSequenceFromList(a, SENDBUTTON_PERIODIC_PRESSED);
    EXPECT_EQ(f.lists.sendSequence(a).periodicActive, 1);
    f.runSteps(1050);
    // A copy, so the checks below work on the sends up to this point.
    const auto sent = f.channel(1).sent;
    // The first at once, then one per 100 ms counted from when the previous one was
    // queued. A send leaves at the next step, so single intervals jitter by a step (a
    // few ms, more on a loaded machine); their mean does not drift below 100 ms.
    ASSERT_GE(sent.size(), 8);
    // In 1050 ms the sends are due at 0, 100 and so on up to 1000, which makes 11 at most. The
    // lower limit of 8 leaves room for a slow machine.
    ASSERT_LE(sent.size(), 11);
    for (qsizetype i = 1; i < sent.size(); ++i) {
        const double interval = sent[i].atMs - sent[i - 1].atMs;
        EXPECT_GE(interval, 80.0) << i;
        EXPECT_LT(interval, 180.0) << i;
    }
    // Taken from the first to the last send, divided by the number of intervals: 11 sends over
    // 1000 ms give 1000 / 10 = 100. The lateness of a single step hardly counts here, but an error
    // that adds up would show.
    const double mean = (sent.last().atMs - sent.first().atMs) / double(sent.size() - 1);
    EXPECT_GE(mean, 99.0);
    EXPECT_LT(mean, 125.0);
    f.engine->sendSequenceFromList(a, SENDBUTTON_PERIODIC_RELEASED);
    EXPECT_EQ(f.lists.sendSequence(a).periodicActive, 0);
    const qsizetype count = f.channel(1).sent.size();
    // Longer than two intervals, so a repetition that had survived the release would be caught.
    f.runSteps(250);
    EXPECT_EQ(f.channel(1).sent.size(), count);
}

INSTANTIATE_TEST_SUITE_P(SendPath, PeriodicSend, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WaitingForWhatIsDue" : "EveryMillisecond"; });

TEST(SendPath, MonitoringSendsNothingAndReleasesTheButton)
{
    EngineFixture f;
    f.options.comm.CommType = 1;
    f.applySettings();
    const int a = f.addSendSequence(QStringLiteral("Poll"), QStringLiteral("50"));
    f.lists.sendSequence(a).repeat = 1;
    // The click still starts communication, but while monitoring nothing may be sent on either
    // channel. The pressed button is released again, and the row is rewritten to show it.
    f.engine->sendSequenceFromList(a, SENDBUTTON_PERIODIC_PRESSED);
    EXPECT_EQ(f.engine->runFlags().commStopped, 0);
    f.runSteps(20);
    EXPECT_TRUE(f.channel(1).sent.isEmpty());
    EXPECT_TRUE(f.channel(2).sent.isEmpty());
    EXPECT_EQ(f.lists.sendSequence(a).periodicActive, 0);
    ASSERT_EQ(f.window.rowUpdates.size(), 1);
    EXPECT_EQ(f.window.rowUpdates[0].sequenceText, f.lists.sendSequence(a).sequence.getSeqRepresentation(0, true));
    // The row keeps its mark for repetition because repeat is 1. In the test of the failed start
    // repeat is not set, and the attribute is empty there.
    EXPECT_EQ(f.window.rowUpdates[0].attribute, QStringLiteral("R"));
}

TEST(SendPath, FailedStartReleasesTheButton)
{
    EngineFixture f;
    // Makes the start fail at opening channel 1. Only the start's own message may appear, and the
    // button must not stay pressed while nothing runs.
    f.channel(1).openResult = false;
    const int a = f.addSendSequence(QStringLiteral("Poll"), QStringLiteral("50"));
    f.engine->sendSequenceFromList(a, SENDBUTTON_PERIODIC_PRESSED);
    EXPECT_EQ(f.engine->runFlags().commStopped, 1);
    EXPECT_EQ(f.window.messages.size(), 1); // the start's own error
    EXPECT_EQ(f.lists.sendSequence(a).periodicActive, 0);
    ASSERT_EQ(f.window.rowUpdates.size(), 1);
    EXPECT_EQ(f.window.rowUpdates[0].attribute, QString());
}

TEST(SendPath, WildcardsAreAskedForOncePerPeriodicRun)
{
    EngineFixture f;
    const int a = f.addSendSequence(QStringLiteral("Set"), QStringLiteral("53 ?? 0D"));
    f.lists.sendSequence(a).repeatIntervalMs = 50;
    f.engine->startCommunication(false);
    EXPECT_TRUE(f.lists.sendSequence(a).hasWildcards);

    // Cancelled: nothing is sent and the row is rewritten.
    f.engine->sendSequenceFromList(a, SENDBUTTON_ONCE);
    EXPECT_EQ(f.wildcardDialog.timesAsked, 1);
    EXPECT_EQ(f.wildcardDialog.lastOriginal, f.lists.sendSequence(a).sequence);
    f.runSteps(20);
    EXPECT_TRUE(f.channel(1).sent.isEmpty());
    EXPECT_EQ(f.window.rowUpdates.size(), 1);

    // A single answer for the whole periodic run. The repetitions have to reuse it; a further
    // question would raise timesAsked above 2.
    f.wildcardDialog.answers.push_back(hexSequence(QStringLiteral("53 37 0D")));
    f.engine->sendSequenceFromList(a, SENDBUTTON_PERIODIC_PRESSED);
    f.runSteps(180);
    EXPECT_EQ(f.wildcardDialog.timesAsked, 2);
    const QByteArray all = f.channel(1).allSent();
    // At least two sends of three bytes, so the answer was used more than once. The comparison
    // after it divides by 3 in whole numbers, so an incomplete send would make the lengths differ.
    EXPECT_GE(all.size(), 6);
    EXPECT_EQ(all, QByteArray("S7\r").repeated(all.size() / 3));
}

TEST(SendPath, ScriptWithOnSendTakesTheQueue)
{
    EngineFixture f;
    f.engine->startCommunication(false);
    const ClSequence sequence = hexSequence(QStringLiteral("41"));
    // A running script with a send callback has the first right to the queue. The engine's steps
    // must leave the entry alone until the script asks for it.
    f.scripting.state = SCRIPT_RUNNING;
    f.scripting.onSend = true;
    f.engine->queueSendSequence(-1, &sequence);
    f.runSteps(10);
    EXPECT_TRUE(f.channel(1).sent.isEmpty());
    // The script's poll sends the head itself.
    EXPECT_TRUE(f.engine->sendNextQueuedSequence());
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("A"));
    // While its upload sends, the pump does.
    f.scripting.transfer = true;
    f.engine->queueSendSequence(-1, &sequence);
    f.runSteps(10);
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("AA"));
    // A script run about to begin holds the queue too.
    f.scripting = TestScripting{};
    f.engine->requestScriptRun();
    f.engine->queueSendSequence(-1, &sequence);
    f.runSteps(10);
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("AA"));
}

TEST(SendPath, WhatTheSendCallbackFinishedGoesOutAtOnce)
{
    EngineFixture f;
    f.engine->startCommunication(false);
    f.scripting.state = SCRIPT_RUNNING;
    f.scripting.onSend = true;
    ClSequenceQueue& queue = f.engine->sendQueue();
    const ClSequence a = hexSequence(QStringLiteral("41"));
    const ClSequence b = hexSequence(QStringLiteral("42"));
    f.engine->queueSendSequence(-1, &a);
    f.engine->queueSendSequence(-1, &b);
    // Handed to the callback, which has not returned yet: it may still change it.
    queue.setSeqTag(false, SENDTAG_HANDED_TO_ONSEND);
    f.runSteps(10);
    EXPECT_TRUE(f.channel(1).sent.isEmpty());
    // The callback is done with it: the pump sends it, and stops at the next entry,
    // which the callback has not seen.
    queue.setSeqTag(false, SENDTAG_HANDED_TO_ONSEND | SENDTAG_ONSEND_DONE);
    f.runSteps(10);
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("A"));
    EXPECT_EQ(queue.count(), 1);
}

TEST(SendPath, DirectSendsOnTheConsoleAndOtherChannels)
{
    EngineFixture f;
    f.engine->startCommunication(false);
    // Direct sends go past the queue, so the bytes are on the channel without a single step being
    // run.
    f.engine->transmitSequenceDirect(hexSequence(QStringLiteral("61")));
    f.engine->transmitSequenceDirect(hexSequence(QStringLiteral("62")));
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("ab"));
    // Typed characters continue the line.
    EXPECT_EQ(f.windowText(1).count(QStringLiteral("[TX]")), 1);
    EXPECT_TRUE(f.windowText(1).endsWith(QStringLiteral("61 62 ")));

    // The script's direct sends render nothing.
    RecordingChannel& side = f.channel(3);
    side.setChannelSettings(QStringLiteral("127.0.0.1:7000"));
    side.openChannel();
    // Clears the flags left by the console sends, so the checks below see only what the direct
    // sends change. The send on index 2, which is channel 3, changes neither flag; the one on
    // index 0 sets the second.
    CommEngineProbe::run(*f.engine).commActivity = {false, false};
    const QString shownBefore = f.windowText(1);
    EXPECT_TRUE(f.engine->directSendSequence(2, hexSequence(QStringLiteral("63"))));
    EXPECT_EQ(side.allSent(), QByteArray("c"));
    EXPECT_EQ(f.engine->runFlags().commActivity, (std::array<bool, 2>{false, false}));
    EXPECT_TRUE(f.engine->directSendSequence(0, hexSequence(QStringLiteral("64"))));
    EXPECT_EQ(f.engine->runFlags().commActivity, (std::array<bool, 2>{false, true}));
    // Index 10 is just behind the last channel. Both this and the negative index are turned down
    // with false, and nothing is sent.
    EXPECT_FALSE(f.engine->directSendSequence(10, hexSequence(QStringLiteral("65"))));
    EXPECT_FALSE(f.engine->directSendSequence(-1, hexSequence(QStringLiteral("65"))));
    EXPECT_EQ(f.windowText(1), shownBefore);

    // The console sends nothing while stopped.
    f.engine->stopCommunication();
    f.engine->transmitSequenceDirect(hexSequence(QStringLiteral("66")));
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("abd"));
}

// Sent data restart the matching whatever the display filter shows.
TEST(SendPath, FrameBasedMatchingRestartsOnEverySend)
{
    for (int filter = 0; filter <= 3; ++filter) {
        // The three ways are a plain queued sequence, a queued one with a pause, and a direct
        // send. Each has to reset the matching for itself, so all are tried with each filter.
        for (int way = 0; way < 3; ++way) {
            EngineFixture f;
            f.tweaks.FrameBasedMatching = true;
            f.options.ContentFilter = filter;
            const int r = f.addReceiveSequence(QStringLiteral("Reply"), QStringLiteral("01 02"));
            f.engine->startCommunication(false);
            ReceiveSequenceRecord& record = f.lists.receiveSequence(r);
            // Fakes an answer of which the first byte has already arrived. This comes after the
            // start, because starting prepares the receive sequences. A send must set the cursor
            // back to 0 and drop the received byte.
            record.matcher.setCursors(1, 1);
            record.receivedData[1].appendCharacter(1);
            const ClSequence plain = hexSequence(QStringLiteral("41"));
            const ClSequence withPause = hexSequence(QStringLiteral("41 && 01 42"));
            if (way == 0)
                f.engine->queueSendSequence(-1, &plain);
            else if (way == 1)
                f.engine->queueSendSequence(-1, &withPause);
            if (way == 2)
                f.engine->transmitSequenceDirect(plain);
            else
                f.engine->processSendQueue();
            ASSERT_FALSE(f.channel(1).sent.isEmpty());
            EXPECT_EQ(record.matcher.Cursors(1), 0) << filter << " " << way;
            EXPECT_EQ(record.receivedData[1].size(), 0) << filter << " " << way;
            // Filters 0 and 1 show the sent data, 2 and 3 hide them. The reset above must happen
            // in both cases, so it may not depend on the drawing.
            EXPECT_EQ(f.windowText(1).contains(QStringLiteral("41 ")), filter <= 1) << filter << " " << way;
        }
    }
}

// A long pause whose step came late waits nothing more.
TEST(SendPath, OverduePauseWaitsNothing)
{
    SteppedClock clock;
    EngineFixture f(&clock);
    QList<double> waits;
    // Notes the length of each precise wait without waiting. With the stepped clock, time moves
    // only where the test moves it.
    f.engine->setPreciseWait([&](double ms) { waits.append(ms); });
    f.engine->startCommunication(false);
    const ClSequence sequence = hexSequence(QStringLiteral("41 && 32 42 && 32 43"));
    f.engine->queueSendSequence(-1, &sequence);
    f.engine->processSendQueue();
    ASSERT_EQ(f.channel(1).allSent(), QByteArray("A"));

    // 500 - 484 leaves 16 ms, one more than the 15 ms within which the rest is waited on the spot.
    // The step therefore returns without sending.
    clock.msOfDay += 484; // not yet within the last 15 ms
    f.engine->processSendQueue();
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("A"));
    clock.msOfDay += 6; // 490: the last 10 ms are waited precisely
    f.engine->processSendQueue();
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("AB"));
    EXPECT_EQ(waits, QList<double>{10});

    clock.msOfDay += 700; // the step came 200 ms late
    f.engine->processSendQueue();
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("ABC"));
    // The list has not grown: with the 500 ms already exceeded there is no rest to wait, and no
    // wait of a negative length is asked for either.
    EXPECT_EQ(waits, QList<double>{10});
    EXPECT_TRUE(f.engine->sendQueue().queueEmpty());
}

TEST(SendPath, PauseOverMidnightCountsFromTheDayBefore)
{
    SteppedClock clock;
    clock.msOfDay = 86400000 - 100;
    EngineFixture f(&clock);
    f.engine->setPreciseWait([](double) {});
    f.engine->startCommunication(false);
    // Hexadecimal 0A is 10 units, a pause of 100 ms that starts at 86399900. At 50 the plain
    // difference is -86399850; with a day added it is 150, so the pause is over. Without the added
    // day the pause would seem to lie far in the future and B would be held back.
    const ClSequence sequence = hexSequence(QStringLiteral("41 && 0A 42"));
    f.engine->queueSendSequence(-1, &sequence);
    f.engine->processSendQueue();
    clock.msOfDay = 50; // 150 ms later, after midnight
    f.engine->processSendQueue();
    EXPECT_EQ(f.channel(1).allSent(), QByteArray("AB"));
}

TEST(SendPath, PreparationOfReceiveSequences)
{
    EngineFixture f;
    const int plain = f.addReceiveSequence(QStringLiteral("Plain"), QStringLiteral("01 02"));
    const int sum = f.addReceiveSequence(QStringLiteral("Sum"), QStringLiteral("01 02 03 06"));
    const int gap = f.addReceiveSequence(QStringLiteral("Gap"), QStringLiteral("01 && 05"));
    f.lists.receiveSequence(sum).checksumSpec = QStringLiteral("MOD256");
    f.lists.receiveSequence(sum).comment = QStringLiteral("got %_H");
    // A count left from an earlier run. Starting has to set it back to 0.
    f.lists.receiveSequence(plain).matchCount = 7;
    f.engine->startCommunication(false);
    EXPECT_EQ(f.lists.receiveSequence(sum).matcher, hexSequence(QStringLiteral("01 02 03 ??")));
    EXPECT_EQ(f.lists.receiveSequence(sum).matcher.numOfCursors(), 2);
    EXPECT_TRUE(f.lists.receiveSequence(sum).commentHasPlaceholders);
    EXPECT_FALSE(f.lists.receiveSequence(plain).hasFunctionCharacters);
    EXPECT_TRUE(f.lists.receiveSequence(gap).hasFunctionCharacters);
    EXPECT_EQ(f.lists.receiveSequence(plain).matchCount, 0);
    // The three sequences contain at most a pause, so neither the detection of modem signals nor
    // that of a break is switched on.
    EXPECT_FALSE(f.engine->matchState().modemDetectionUsed);
    EXPECT_FALSE(f.engine->matchState().breakDetectionUsed);
}

} // namespace
