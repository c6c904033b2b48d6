// The receive pass on records put into the receive queue as the channels' readers
// put them: what is shown, matched, forwarded and reported, in which order.
#include "enginetestutil.h"
#include "support/commengineprobe.h"


#include <gtest/gtest.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSlowHint = QStringLiteral("Travinel/PC is too slow, some packets have been dropped.");
// Milliseconds since midnight, 43200000 in all; a record stamped kNoon + 250 shows as
// 12:00:00.250.
constexpr std::int32_t kNoon = 12 * 3600000;

// An engine on a clock that stands at 12:00:00.000; records are stamped the same.
struct LoopFixture {
    explicit LoopFixture(int commType = 0, const QString& channel2 = QString()) : f(&clock)
    {
        f.options.comm.CommType = commType;
        if (!channel2.isEmpty())
            f.options.comm.CommChannelB = channel2;
        f.options.stamp.MilliSeconds = true;
        f.applySettings();
    }
    int add(const QString& name, const QString& hex, const QString& comment = QString())
    {
        const int index = f.addReceiveSequence(name, hex);
        f.lists.receiveSequence(index).comment = comment;
        return index;
    }
    ReceiveSequenceRecord& seq(int index) { return f.lists.receiveSequence(index); }
    // A failed ASSERT_EQ leaves start() only, so the failure is recorded but the calling test runs
    // on.
    void start()
    {
        f.engine->startCommunication(false);
        ASSERT_EQ(f.engine->runFlags().commStopped, 0);
    }
    // One receive pass; true when it received nothing.
    bool pass() { return f.engine->processReceivedData(); }
    // Windows 0 and 1 are the ASCII and hex views; windows 2 and 3 hold the same data in decimal
    // and binary.
    QString ascii() { return f.windowText(0); }
    QString hex() { return f.windowText(1); }

    // Declared before f, whose constructor takes its address: members are built in order of
    // declaration and destroyed in reverse, so the clock outlives the engine.
    SteppedClock clock;
    EngineFixture f;
};

// Both records are taken in one pass. The second one, 50 ms later, continues the line under the
// first one's stamp, .250, and the views render the same five bytes: B is 42, 066 and 01000010.
TEST(ReceiveLoop, DataAppearInAllViewsAfterOneHeader)
{
    LoopFixture l;
    l.start();
    ASSERT_TRUE(l.f.queueRecord(2, 0, QByteArray("AB"), kNoon + 250));
    ASSERT_TRUE(l.f.queueRecord(2, 0, QByteArray("C\r\n"), kNoon + 300));
    EXPECT_FALSE(l.pass());
    const QString header = kCrLf + QStringLiteral("12:00:00.250 [RX] - ");
    // In the ASCII view the received CR LF shows by name and also breaks the line; the number
    // views run on without a break.
    EXPECT_EQ(l.ascii(), header + QStringLiteral("ABC<CR><LF>\r\n"));
    EXPECT_EQ(l.hex(), header + QStringLiteral("41 42 43 0D 0A "));
    EXPECT_EQ(l.f.windowText(2), header + QStringLiteral("065 066 067 013 010 "));
    EXPECT_EQ(l.f.windowText(3), header + QStringLiteral("01000001 01000010 01000011 00001101 00001010 "));
    // Source 2 sets entry 1 of commActivity. Entry 0 belongs to source 1, which delivered nothing
    // here.
    EXPECT_TRUE(l.f.engine->runFlags().commActivity[1]);
    EXPECT_FALSE(l.f.engine->runFlags().commActivity[0]);
    // Nothing more: the pass says so.
    EXPECT_TRUE(l.pass());
}

// Records of a side whose channel delivers frames each start a header line.
TEST(ReceiveLoop, FramesStartTheirOwnHeaderLines)
{
    for (bool frames : {false, true}) {
        LoopFixture l;
        l.start();
        // Entry 1 is the side that source 2 feeds. With it set, CD gets its own header at .007;
        // without it, 43 44 simply follow 41 42.
        CommEngineProbe::receivePass(*l.f.engine).frameModeSides = {false, frames};
        l.f.queueRecord(2, 0, QByteArray("AB"), kNoon);
        l.f.queueRecord(2, 0, QByteArray("CD"), kNoon + 7);
        l.pass();
        const QString first = kCrLf + QStringLiteral("12:00:00.000 [RX] - 41 42 ");
        EXPECT_EQ(l.hex(), frames ? first + kCrLf + QStringLiteral("12:00:00.007 [RX] - 43 44 ") : first + QStringLiteral("43 44 "));
    }
}

// The data up to and including the matching byte have to be written before the comment. For xAyBz
// the first comment falls after xA, the second after yB, and the z left over closes the line.
TEST(ReceiveLoop, CommentFollowsTheDataThatCompletedItsMatch)
{
    LoopFixture l;
    l.add(QStringLiteral("A"), QStringLiteral("41"), QStringLiteral("first"));
    l.add(QStringLiteral("B"), QStringLiteral("42"), QStringLiteral("second"));
    l.start();
    l.f.queueRecord(2, 0, QByteArray("xAyBz"));
    l.pass();
    EXPECT_EQ(l.ascii(), kCrLf + QStringLiteral("12:00:00.000 [RX] - xA first yB second z"));
    // The two blanks before each comment are right: a hex byte ends in a blank of its own, and the
    // comment is set off by another.
    EXPECT_EQ(l.hex(), kCrLf + QStringLiteral("12:00:00.000 [RX] - 78 41  first 79 42  second 7A "));
}

// The filter acts on the data alone. Each case sends A, whose match writes a comment and asks for
// a new header, and then B 10 ms later, so data, comment and header can be checked apart.
TEST(ReceiveLoop, ContentFilterHidesDataButNotCommentsOrForcedHeaders)
{
    struct Case {
        int filter;
        int source;
        bool shown;
    };
    // The table spells the filter out: 0 shows both sources, 1 only source 1, 2 only source 2, and
    // 3 neither.
    const Case cases[] = {{0, 1, true}, {0, 2, true}, {1, 1, true}, {1, 2, false},
                          {2, 1, false}, {2, 2, true}, {3, 1, false}, {3, 2, false}};
    for (const Case& c : cases) {
        LoopFixture l(1);
        l.f.options.ContentFilter = c.filter;
        const int a = l.add(QStringLiteral("A"), QStringLiteral("41"), QStringLiteral("seen"));
        // Makes the data after the comment start a header of their own, so B comes under
        // 12:00:00.010 instead of continuing the line of A.
        l.seq(a).timeStampAfterComment = 1;
        l.start();
        l.f.queueRecord(c.source, 0, QByteArray("A"));
        l.f.queueRecord(c.source, 0, QByteArray("B"), kNoon + 10);
        l.pass();
        const QString text = l.ascii();
        EXPECT_EQ(text.contains(QStringLiteral("A seen")), c.shown) << c.filter << c.source;
        EXPECT_TRUE(text.contains(QStringLiteral(" seen "))) << c.filter << c.source;
        // The time stamp after the comment is a forced header, shown in every case.
        EXPECT_TRUE(text.contains(QStringLiteral("12:00:00.010"))) << c.filter << c.source;
        // With B hidden the text stops short of it, though its header has been written.
        EXPECT_EQ(text.endsWith(QStringLiteral("] - B")), c.shown) << c.filter << c.source;
    }
}

// A time gap can only complete when the engine is told that time has passed without data. Passes
// that find the queue empty do this, so the test moves the clock and runs such passes.
TEST(ReceiveLoop, EndOfBurstLetsATimeGapCompleteDuringSilence)
{
    LoopFixture l(1);
    // The gap is given in hexadecimal hundredths of a second: 05 stands for 50 ms of silence after
    // A.
    const int gap0 = l.add(QStringLiteral("Gap0"), QStringLiteral("41 && 05"), QStringLiteral("quiet after A"));
    l.start();
    l.f.queueRecord(1, 0, QByteArray("A"), kNoon);
    EXPECT_FALSE(l.pass());
    EXPECT_EQ(l.seq(gap0).matchCount, 0);
    // 40 ms are 4 hundredths, one short of the gap, so this pass must not match yet.
    l.clock.msOfDay = kNoon + 40;
    EXPECT_TRUE(l.pass());
    EXPECT_EQ(l.seq(gap0).matchCount, 0);
    l.clock.msOfDay = kNoon + 60;
    // 6 hundredths have gone by and the sequence completes. The pass still returns true, since a
    // match made by silence is not received data.
    EXPECT_TRUE(l.pass());
    EXPECT_EQ(l.seq(gap0).matchCount, 1);
    EXPECT_TRUE(l.ascii().endsWith(QStringLiteral("A quiet after A ")));
}

// Line events reach the matcher as codes in front of the record's data, where %% stands for a
// break and !! for a modem change followed by the line state. The views show none of these codes.
TEST(ReceiveLoop, BreakAndModemChangeBecomePseudoCharacters)
{
    LoopFixture l;
    const int brk = l.add(QStringLiteral("Break"), QStringLiteral("%%"));
    // The 05 is the line state taken from the status bits: bits 9 and 11 shifted down by 9 give 1
    // + 4.
    const int modem = l.add(QStringLiteral("Modem"), QStringLiteral("!! 05 41"));
    const int plain = l.add(QStringLiteral("Plain"), QStringLiteral("41 42"));
    l.start();
    // Both flags must be on, or no pseudo codes are fed and the counts below stay at zero; the
    // next test covers that side.
    ASSERT_TRUE(l.f.engine->matchState().breakDetectionUsed);
    ASSERT_TRUE(l.f.engine->matchState().modemDetectionUsed);
    // A break without data: matched, a header may start, no data are shown.
    l.f.queueRecord(2, RXLS_BREAK, QByteArray());
    l.pass();
    EXPECT_EQ(l.seq(brk).matchCount, 1);
    EXPECT_EQ(l.hex(), kCrLf + QStringLiteral("12:00:00.000 [RX] - "));
    // Modem lines CTS and DCD (bits 9 and 11) with the data A.
    l.f.queueRecord(2, RXLS_MODEM_CHANGE | RXLS_CTS | RXLS_DCD, QByteArray("A"), kNoon + 5);
    // A plain sequence ignores both pseudo codes between its data.
    l.f.queueRecord(2, RXLS_MODEM_CHANGE | RXLS_BREAK, QByteArray("B"), kNoon + 6);
    // The second record brings line state 0 and another break. So Break counts to 2, Modem stays
    // at 1 because 0 is not 05, and Plain joins A and B across the two records.
    l.pass();
    EXPECT_EQ(l.seq(modem).matchCount, 1);
    EXPECT_EQ(l.seq(plain).matchCount, 1);
    EXPECT_EQ(l.seq(brk).matchCount, 2);
    // The data of both records go on in the line whose header the lone break opened, hence the
    // stamp .000 and not .005.
    EXPECT_EQ(l.hex(), kCrLf + QStringLiteral("12:00:00.000 [RX] - 41 42 "));
    // The flags are those of the last record and are not added up: CTS and DCD of the record
    // before it are gone.
    EXPECT_EQ(l.f.engine->getLineStatusFlags(), RXLS_MODEM_CHANGE | RXLS_BREAK);
}

TEST(ReceiveLoop, WithoutSuchSequencesBreaksAndModemChangesFeedNothing)
{
    LoopFixture l;
    l.add(QStringLiteral("Any"), QStringLiteral("??"));
    l.start();
    l.f.queueRecord(2, RXLS_BREAK | RXLS_MODEM_CHANGE | RXLS_CTS, QByteArray());
    l.pass();
    EXPECT_EQ(l.seq(0).matchCount, 0);
    // Not even a header is written, unlike the lone break in the test before, where the detection
    // was on.
    EXPECT_EQ(l.hex(), QString());
}

// A named side channel has its records wrapped in tags, and the tags go through matching like
// data. The name NoRx drops the record altogether, and an empty name passes the data on without
// tags.
TEST(ReceiveLoop, SideChannelTags)
{
    struct Case {
        QString tag;
        QString shown;
        int matches; // of the sequence <DBG>A
    };
    const Case cases[] = {
        {QStringLiteral("DBG"), QStringLiteral("<DBG>AB</DBG>"), 1},
        {QStringLiteral("NoRx"), QString(), 0},
        {QString(), QStringLiteral("AB"), 0},
    };
    for (const Case& c : cases) {
        LoopFixture l;
        // The codes spell <DBG>A, so the sequence can only match when the opening tag is fed in
        // front of the data.
        const int tagged = l.add(QStringLiteral("Tagged"), QStringLiteral("3C 44 42 47 3E 41"));
        l.start();
        l.f.engine->setSideChannelName(5, c.tag);
        l.f.queueRecord(5, 0, QByteArray("AB"));
        l.pass();
        EXPECT_EQ(l.seq(tagged).matchCount, c.matches) << c.tag.toStdString();
        const QString text = l.ascii();
        // Cuts off the header. Should there be none, indexOf gives -1 and mid starts at 3, which
        // on an empty text still yields an empty string.
        EXPECT_EQ(text.mid(text.indexOf(QStringLiteral("] - ")) + 4), c.shown) << c.tag.toStdString();
    }
}

// A tag that would not fit the record buffer around the largest record is cut.
TEST(ReceiveLoop, SideChannelTagIsCutToTheRecordBuffer)
{
    LoopFixture l;
    // Only the hex view is on, the one this test reads.
    l.f.options.textSetup.CommDisplayModeEnabled = {false, true, false, false};
    // Breaks and modem changes are fed: their pseudo characters stay in front of the tag.
    l.add(QStringLiteral("Lines"), QStringLiteral("%% !! 00"));
    l.start();
    // The largest data a record may carry, which leaves the least room for the tags.
    const QByteArray data(kRxRecordMaxData, 'd');
    for (const int tagLength : {40, 3000}) {
        l.f.engine->setSideChannelName(3, QString(tagLength, u't'));
        l.f.queueRecord(3, RXLS_BREAK | RXLS_MODEM_CHANGE, data);
        l.pass();
        const QString hex = l.hex();
        // Emptied for the next tag length; the text to check was copied just before.
        l.f.window.commWindows[1].clear();
        // Room for the tags: the buffer minus header, data and the end mark.
        const int kept = std::min(tagLength, (kRxRecordBufferWords - 1 - 9 - kRxRecordMaxData - 5) / 2);
        // In the sum above, 5 counts the characters of < > </ > and the division by 2 comes from
        // the name standing in both tags. A name shorter than that room stays whole.
        const QString t = QString(kept, u't');
        // Renders text as the hex view does, two upper-case digits and a blank for each character,
        // so that < becomes 3C.
        const auto hexOf = [](const QString& s) {
            QString h;
            for (QChar c : s)
                h += QStringLiteral("%1 ").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
            return h;
        };
        const QString expected = hexOf(QLatin1Char('<') + t + QLatin1Char('>')) + QStringLiteral("64 ").repeated(data.size()) +
                                 hexOf(QStringLiteral("</") + t + QLatin1Char('>'));
        EXPECT_TRUE(hex.endsWith(expected)) << tagLength << " " << hex.size();
    }
}

// What source 1 delivers goes out on channel 2 and the other way round. Forwarding comes before
// the error check, so even the bytes of a faulty record reach the other side.
TEST(ReceiveLoop, MonitoringForwardsBothWays)
{
    LoopFixture l(1);
    l.start();
    l.f.queueRecord(1, 0, QByteArray("to two"));
    l.f.queueRecord(2, 0, QByteArray("to one"));
    // Data of a record with an error are forwarded, then reported and not shown.
    l.f.queueRecord(1, RXLS_OVERRUN, QByteArray("lost"));
    l.pass();
    // allSent joins what was sent without a separator, so the faulty record's bytes follow
    // directly on the first record's.
    EXPECT_EQ(l.f.channel(2).allSent(), QByteArray("to twolost"));
    EXPECT_EQ(l.f.channel(1).allSent(), QByteArray("to one"));
    const QString text = l.ascii();
    EXPECT_TRUE(text.contains(QStringLiteral("TRAVINEL reports: COM port overrun on 127.0.0.1:5000") + kCrLf));
    // The hex codes spell the word lost; the ones in the next check spell the words to one.
    EXPECT_FALSE(l.hex().contains(QStringLiteral("6C 6F 73 74")));
    EXPECT_TRUE(l.hex().contains(QStringLiteral("74 6F 20 6F 6E 65")));
    EXPECT_TRUE(l.f.engine->runFlags().commActivity[0]);
    EXPECT_TRUE(l.f.engine->runFlags().commActivity[1]);

    // The same set-up with forwarding switched off by option: the channel gets nothing at all.
    LoopFixture off(1);
    off.f.options.expert.ExpertNoDataForwarding = true;
    off.start();
    off.f.queueRecord(1, 0, QByteArray("kept"));
    off.pass();
    EXPECT_TRUE(off.f.channel(2).sent.isEmpty());
}

TEST(ReceiveLoop, ForwardingGoesAtTheTargetsPaceAndDeliversEverythingInOrder)
{
    LoopFixture l(1, QStringLiteral("COM7"));
    l.start();
    RecordingChannel& target = l.f.channel(2);
    target.countsRoom = true;
    // Zero room means wait, as opposed to -1 in the next test, which means the channel has failed.
    target.roomLeft = 0; // its transmit queue is full
    l.f.queueRecord(1, 0, QByteArray("first-"));
    l.f.queueRecord(1, 0, QByteArray("second-"));
    l.f.queueRecord(1, 0, QByteArray("third"));
    l.pass();
    EXPECT_TRUE(target.sent.isEmpty());
    // The record waiting for the target is shown; the ones behind it stay queued, so
    // the queue fills and holds the source back.
    EXPECT_TRUE(l.ascii().contains(QStringLiteral("first-")));
    EXPECT_FALSE(l.ascii().contains(QStringLiteral("second-")));
    // The status is still 1 because the second and third records have not been taken off the
    // queue.
    EXPECT_EQ(l.f.helperLibrary.libRXQueueStatus(), 1);

    target.roomLeft = 4;
    l.pass();
    // Only as much as fits is handed over. The remaining 2 bytes of the first record have to go
    // out before anything of the second.
    EXPECT_EQ(target.allSent(), QByteArray("firs"));
    // 6 + 7 + 5 bytes make 18, of which 14 are left. Room for 5 a pass means at least 3 passes;
    // the bound of 10 ends the loop if forwarding stalls.
    for (int i = 0; i < 10 && target.allSent().size() < 18; ++i) {
        target.roomLeft = 5;
        l.pass();
    }
    EXPECT_EQ(target.allSent(), QByteArray("first-second-third"));
    EXPECT_TRUE(l.ascii().contains(QStringLiteral("third")));
    // Waiting must not be taken for a loss: no message about lost bytes may have appeared.
    EXPECT_FALSE(l.ascii().contains(QStringLiteral("lost")));
    EXPECT_EQ(target.channelStatus(), COMSTAT_OPEN) << "waiting for room is no error";
}

// Bytes that can't be handed over are reported with their number and given up, so that a dead
// target doesn't block the receive queue. The channel's error state must survive this, because the
// supervision reports it later.
TEST(ReceiveLoop, ATargetThatTakesNothingReportsTheLostBytesAndKeepsItsError)
{
    LoopFixture l(1, QStringLiteral("COM7"));
    l.start();
    RecordingChannel& target = l.f.channel(2);
    target.roomLeft = -1; // failed: the device is gone
    l.f.queueRecord(1, 0, QByteArray("gone"));
    l.f.queueRecord(1, 0, QByteArray("next"));
    l.pass();
    EXPECT_TRUE(l.ascii().contains(QStringLiteral("TRAVINEL reports: Data not forwarded to COM7: 4 bytes lost") + kCrLf))
        << l.ascii().toStdString();
    EXPECT_TRUE(l.ascii().contains(QStringLiteral("next"))) << "the records after it go on";

    // A refusal with room reported: the channel's own error stays for the supervision.
    target.roomLeft = 4096;
    // The channel now offers 4096 bytes of room but refuses the data when they are handed over, a
    // different path from the missing room above.
    target.queueResult = 2;
    l.f.queueRecord(1, 0, QByteArray("refused"));
    l.pass();
    // The number is the length of the refused record, 7 bytes, as it was 4 for the first one.
    EXPECT_TRUE(l.ascii().contains(QStringLiteral("Data not forwarded to COM7: 7 bytes lost")));
    EXPECT_EQ(target.channelStatus(), COMSTAT_COMMERROR);
    EXPECT_EQ(target.channelLastError(), QStringLiteral("Error while transmitting"));
    // The supervision still finds the error the refusal left and reports it in its own words; had
    // the receive pass reset the channel, this text would be missing.
    l.f.engine->superviseChannels();
    EXPECT_TRUE(l.ascii().contains(QStringLiteral("Error on channel COM7:") + kCrLf +
                                   QStringLiteral("Error while transmitting")));
}

// Only the direction towards the tap is cut: A from source 1 is not sent on, while B from the tap
// still goes out on channel 1.
TEST(ReceiveLoop, NothingIsForwardedToATap)
{
    LoopFixture l(1, QStringLiteral("TAP0"));
    l.start();
    l.f.queueRecord(1, 0, QByteArray("A"));
    l.f.queueRecord(2, 0, QByteArray("B"));
    l.pass();
    EXPECT_TRUE(l.f.channel(2).sent.isEmpty());
    EXPECT_EQ(l.f.channel(1).allSent(), QByteArray("B"));
}

// Three error bits in one record give three messages in a fixed order and cost the record its
// data. A frame error is reported only when the tweak asks for it, and frame and parity errors
// both leave the data shown.
TEST(ReceiveLoop, LineStatusErrorsAreReportedAndDropTheData)
{
    struct Case {
        std::uint16_t status;
        bool showFrameErrors;
        QStringList messages; // in order
        bool dataShown;
    };
    const QString name = QStringLiteral("127.0.0.1:5001");
    const Case cases[] = {
        {RXLS_IO_ERROR | RXLS_OVERRUN | RXLS_INPUT_OVERFLOW,
         false,
         {QStringLiteral("General I/O error on ") + name + kCrLf +
              QStringLiteral("General error while accessing the communication port") + kCrLf,
          QStringLiteral("COM port overrun on ") + name + kCrLf +
              QStringLiteral("The COM device reports lost bytes. Possible cause: FiFo buffer has been disabled by user.") +
              kCrLf,
          QStringLiteral("Input buffer overflow on ") + name + kCrLf + kSlowHint + kCrLf},
         false},
        {RXLS_FRAME, true,
         {QStringLiteral("Frame Error on ") + name + kCrLf +
          QStringLiteral("Check your serial port settings (baud rate, data bits, ...)") + kCrLf},
         true},
        {RXLS_FRAME, false, {}, true},
        {RXLS_PARITY, false, {}, true},
    };
    for (const Case& c : cases) {
        LoopFixture l(1);
        l.f.tweaks.ShowFrameErrors = c.showFrameErrors;
        l.start();
        l.f.queueRecord(2, c.status, QByteArray("Z"));
        l.pass();
        const QString text = l.ascii();
        // Each search starts where the last message was found, which checks the order; a message
        // that is not found gives -1 and fails the comparison.
        qsizetype at = 0;
        for (const QString& message : c.messages) {
            const qsizetype found = text.indexOf(QStringLiteral("12:00:00.000  TRAVINEL reports: ") + message, at);
            EXPECT_GE(found, at) << c.status << " " << message.toStdString();
            at = found;
        }
        // Catches messages too many, for example one for a parity error, where none is expected.
        EXPECT_EQ(text.count(QStringLiteral("TRAVINEL reports: ")), c.messages.size()) << c.status;
        EXPECT_EQ(text.endsWith(QStringLiteral("Z")), c.dataShown) << c.status;
    }
}

TEST(ReceiveLoop, ProfessionalTapOverflowEmptiesTheQueue)
{
    LoopFixture l(1);
    l.f.options.comm.CommChannelA = QStringLiteral("QRL0");
    // The constructor has already applied the settings once, so the changed channel name needs a
    // second call before the start.
    l.f.applySettings();
    l.start();
    // Source 0 stands for the device itself and not for one of the two sides. Its overflow throws
    // away what is still queued, here the record of source 2.
    l.f.queueRecord(0, RXLS_INPUT_OVERFLOW, QByteArray());
    l.f.queueRecord(2, 0, QByteArray("gone"));
    l.pass();
    const QString text = l.ascii();
    EXPECT_TRUE(text.contains(QStringLiteral("TRAVINEL reports: Kavrin / Quorrel buffer overflow ") + kCrLf + kSlowHint));
    EXPECT_FALSE(text.contains(QStringLiteral("gone")));
    EXPECT_FALSE(l.f.engine->runFlags().commActivity[1]); // a device message is no traffic
}

// Sources 100 to 102 bring text about the tap in place of line data. It is searched for scan
// results and the firmware version, and must not reach the matcher.
TEST(ReceiveLoop, ProfessionalTapTextRecords)
{
    LoopFixture l(1);
    l.f.options.comm.ChannelAliasA = QStringLiteral("Left");
    l.f.options.comm.ChannelAliasB = QStringLiteral("Right");
    l.add(QStringLiteral("Any"), QStringLiteral("??"));
    l.start();
    l.f.queueRecord(101, 0, QByteArray("PROSCAN results: 12\tframes"));
    // The version is found although other text stands in front of it.
    l.f.queueRecord(102, 0, QByteArray("x PROVERSION: 25"), kNoon + 1);
    l.f.queueRecord(100, 0, QByteArray("PROSCAN results: silent"), kNoon + 2);
    l.pass();
    CommEngine& e = *l.f.engine;
    // The tab has become a blank, and [Left] is padded to the width of [Right] so that the two
    // results line up.
    EXPECT_EQ(e.tapReports().scanResults[0], QStringLiteral(" [Left] - 12 frames"));
    EXPECT_EQ(e.tapReports().scanResults[1], QStringLiteral("[Right] - silent"));
    EXPECT_EQ(e.tapReports().firmwareVersion, QStringLiteral("25"));
    EXPECT_EQ(l.f.window.clickLabelRefreshes, 1);
    EXPECT_EQ(l.seq(0).matchCount, 0); // text records are not data
    // The text of source 100 is missing here: it fills the right side's scan result without being
    // shown.
    EXPECT_EQ(l.ascii(), kCrLf + QStringLiteral("12:00:00.000  [Left] -  TRAVINEL reports: PROSCAN results: 12 frames ") +
                             kCrLf + QStringLiteral("12:00:00.001 [Right] -  TRAVINEL reports: x PROVERSION: 25 "));
}

// The stop takes effect at the matching byte: of xAB only xA is shown, and the B behind it is
// neither matched nor displayed.
TEST(ReceiveLoop, StopActionStopsAfterTheMatchWithItsMessage)
{
    LoopFixture l;
    const int stop = l.add(QStringLiteral("Halt"), QStringLiteral("41"), QStringLiteral("halting"));
    l.seq(stop).stopCommunication = 1;
    const int after = l.add(QStringLiteral("After"), QStringLiteral("42"));
    l.start();
    l.f.queueRecord(2, 0, QByteArray("xAB"));
    l.f.queueRecord(2, 0, QByteArray("B"));
    l.pass();
    EXPECT_EQ(l.f.engine->runFlags().commStopped, 1);
    // Both the rest of the first record and the whole second one hold a B, so a count of 0 covers
    // the two of them.
    EXPECT_EQ(l.seq(after).matchCount, 0);
    EXPECT_TRUE(l.ascii().endsWith(QStringLiteral("xA halting") + kCrLf +
                                   QStringLiteral("Communication stopped by receive sequence \"Halt\". ")));
    // The second record has been removed too; it doesn't wait for the next start.
    EXPECT_EQ(l.f.helperLibrary.libRXQueueStatus(), 0);
}

// A full snapshot ends communication after the record in which its text passed the
// limit, never in the middle of a record.
TEST(ReceiveLoop, FullSnapshotStopsAtARecordBoundary)
{
    LoopFixture l;
    // Hex and binary are on: the binary view fills the snapshot, the hex view is used to count the
    // bytes shown.
    l.f.options.textSetup.CommDisplayModeEnabled = {false, true, false, true};
    const int trigger = l.add(QStringLiteral("Trigger"), QStringLiteral("54"));
    l.seq(trigger).snapshotTrigger = 1;
    // Every data byte matches, so the rendered text is handed on in the middle of
    // records as well.
    const int each = l.add(QStringLiteral("Each"), QStringLiteral("64"));
    l.start();
    // A trigger counts only while a snapshot is armed, so the flag is set before the triggering T
    // is received.
    CommEngineProbe::run(*l.f.engine).snapshotArmed = true;
    l.f.queueRecord(2, 0, QByteArray("T"));
    l.pass();
    ASSERT_TRUE(l.f.engine->runFlags().snapshotTriggered);
    // Keeps the count seen at the first display refresh after the stop; -1 means that no such
    // refresh has come yet.
    int matchedAtStop = -1;
    l.f.window.onDisplayRefresh = [&] {
        if (l.f.engine->runFlags().commStopped == 1 && matchedAtStop < 0)
            matchedAtStop = l.seq(each).matchCount;
    };
    // Binary takes 9 characters a byte: the limit is passed within the second record.
    const int records = 6;
    // At 9 characters a byte, 7112 bytes are the fewest that give more than 64000 characters; six
    // full records leave some over to show that they stay unprocessed.
    for (int r = 0; r < records; ++r)
        l.f.queueRecord(2, 0, QByteArray(kRxRecordMaxData, 'd'));
    l.pass();
    EXPECT_EQ(l.f.engine->runFlags().commStopped, 1);
    EXPECT_GT(l.f.engine->views().viewMarks[3].snapshotCount, 64000);
    ASSERT_GT(matchedAtStop, 0);
    // Each data byte adds one match, so a remainder other than 0 would mean a stop within a
    // record.
    EXPECT_EQ(matchedAtStop % kRxRecordMaxData, 0) << matchedAtStop;
    // Fewer matches than bytes sent proves that the stop came before the last record.
    EXPECT_LT(matchedAtStop, records * kRxRecordMaxData);
    // What was matched is shown, and nothing after it.
    EXPECT_EQ(l.seq(each).matchCount, matchedAtStop);
    EXPECT_EQ(l.hex().count(QStringLiteral("64 ")), matchedAtStop);
}

} // namespace
