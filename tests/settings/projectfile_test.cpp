// The project file format: hand-written files of the older versions, the
// writer's layout, round trips through every writable version, and files
// that must be refused.
#include "settingstestutil.h"

#include "settings/projectfile.h"

#include "core/representation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// TRAVINEL_TEST_DATA has to expand to a string literal, because it is joined with the neighbouring
// literal at compile time.
QString fixture(const QString& name) { return QStringLiteral(TRAVINEL_TEST_DATA "/projects/") + name; }

// The settings of the project that is open before a file is read; a file
// that lacks a value keeps these.
ProjectFileContent openProjectSettings()
{
    // The values are distinctive so that a test can tell kept from reset: after a version 1 read,
    // COM9 is still there, while "old A" has become empty and the filter 3 has become 0.
    ProjectFileContent c;
    c.comm.CommType = 0;
    c.comm.CommChannelA = QStringLiteral("COM9");
    c.comm.CommChannelB = QStringLiteral("COM10");
    c.comm.CommSpeed = 4800;
    c.comm.CommParity = 4;
    c.comm.CommParErrChar = 1;
    c.comm.CommDataBits = 1;
    c.comm.CommStopBits = 1;
    c.comm.CommFlowControl = 3;
    c.comm.QuorrelSignalingLevel = 2;
    c.comm.ChannelAliasA = QStringLiteral("old A");
    c.comm.ChannelAliasB = QStringLiteral("old B");
    c.contentFilter = 3;
    return c;
}

ProjectReadRequest wholeProject()
{
    // The limits are wide enough for the fixtures to load whole. Tests that probe a limit copy
    // this request and lower one field.
    ProjectReadRequest r;
    r.sendCapacity = 1023;
    r.receiveCapacity = 1023;
    r.maximumSequenceLen = 1024;
    return r;
}

ProjectFileContent readOk(const QString& path, const ProjectReadRequest& request = wholeProject())
{
    // Starting from the open project's settings makes a value the file lacks show up as the old
    // one instead of a default.
    ProjectFileContent c = openProjectSettings();
    const ProjectReadResult result = readProjectFileContent(path, request, c);
    // A wrong status is recorded but does not stop the test, and the content is returned all the
    // same. Callers therefore assert the list sizes before they index into the lists.
    EXPECT_EQ(result.status, ProjectReadStatus::Ok) << path.toStdString();
    return c;
}

ProjectReadStatus readStatusOfText(const QByteArray& bytes, ProjectReadResult* full = nullptr,
                                   const ProjectReadRequest& request = wholeProject())
{
    // The reader takes a path, so the bytes go through a real file. The directory is deleted when
    // dir goes out of scope, which is after the read has finished.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ptp"));
    writeFileBytes(path, bytes);
    // The content is dropped on return. Tests that need it write their own file and call readOk.
    ProjectFileContent c = openProjectSettings();
    const ProjectReadResult result = readProjectFileContent(path, request, c);
    if (full)
        *full = result;
    return result.status;
}

// Comparing sequences as hex text makes a failed expectation print both of them in readable form.
QString hex(const ClSequence& s) { return s.getSeqRepresentation(REPR_HEX, true); }

// The input must use bare \n, since an existing \r\n would turn into \r\r\n. It is read as a C
// string, so it ends at the first null byte.
QByteArray crlf(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }

// A project with one of everything the file holds.
ProjectFileContent fullProject()
{
    ProjectFileContent c;
    c.comm.CommType = 1;
    // A network channel and a COM port with line settings: versions 6 and 7 hold port numbers
    // only, so the round trip expects these two to come back as COM1 and COM4.
    c.comm.CommChannelA = QStringLiteral("LOCALHOST:502");
    c.comm.CommChannelB = QStringLiteral("COM4:9600,NONE,8,1");
    c.comm.CommSpeed = 57600;
    c.comm.CommParity = 3;
    c.comm.CommParErrChar = 200;
    c.comm.CommDataBits = 3;
    c.comm.CommStopBits = 2;
    c.comm.CommFlowControl = 6;
    c.comm.QuorrelSignalingLevel = 1;
    c.comm.ChannelAliasA = QStringLiteral("Meter");
    c.comm.ChannelAliasB = QStringLiteral("Host \xe4");
    c.contentFilter = 2;

    ProjectSendEntry s0;
    s0.name = QStringLiteral("Query with wildcards");
    // Wildcard and optional are the special characters that version 6 can still hold, so this
    // sequence survives every writable version.
    s0.sequence = ClSequence::fromCodes({0x02, SEQ_WILDCARD, SEQ_OPTIONAL, 0x03});
    s0.repeat = 1;
    s0.repeatIntervalMs = 250;
    ProjectSendEntry s1;
    s1.name = QStringLiteral("Pause, break and modem line");
    // SEQ_PAUSE and SEQ_MODEMLINE are each followed by one argument, here 20 and 3. Version 6
    // drops the three special characters together with their arguments and leaves 41 42.
    s1.sequence = ClSequence::fromCodes({0x41, SEQ_PAUSE, 20, SEQ_BREAK, SEQ_MODEMLINE, 3, 0x42});
    s1.repeatIntervalMs = 1500;
    ProjectSendEntry s2;
    s2.name = QStringLiteral("With checksum");
    s2.sequence = ClSequence::fromCodes({0x10, 0x20});
    // This checksum and the one in r1 are what makes the automatic version 9.
    s2.checksumSpec = QStringLiteral("CRC16:1:-1:0");
    c.sendSequences = {s0, s1, s2};

    ProjectReceiveEntry r0;
    r0.name = QStringLiteral("Answer \xfc");
    r0.sequence = ClSequence::fromCodes({0x06, SEQ_WILDCARD, SEQ_BREAK});
    // Positions count from 0, so 2 names s2, the third Send Sequence. -1 in r1 means no answer.
    r0.answerIndex = 2;
    r0.active = 0;
    r0.comment = QStringLiteral("Got it: %s");
    r0.lineBreakAfterComment = 1;
    r0.snapshotTrigger = 0;
    r0.stopCommunication = 1;
    r0.timeStampAfterComment = 1;
    ProjectReceiveEntry r1;
    r1.name = QStringLiteral("Masked");
    // SEQ_BITMASK takes two arguments, SEQ_EXCEPT and SEQ_PAUSE one each. Nothing in this sequence
    // survives version 6 or 7 on the receive side, so the round trip also covers a record whose
    // sequence comes back empty.
    r1.sequence = ClSequence::fromCodes({SEQ_BITMASK, 0x0F, 0x01, SEQ_EXCEPT, 0x07, SEQ_PAUSE, 5});
    r1.answerIndex = -1;
    r1.checksumSpec = QStringLiteral("XOR:0:-1:0");
    r1.checksumValidation = 2;
    c.receiveSequences = {r0, r1};
    return c;
}

void expectSameSend(const ProjectSendEntry& a, const ProjectSendEntry& b)
{
    // Fields are compared one by one so that a failure names the field that differs. A field added
    // to the entry has to be added here too, or the round trips will not notice its loss.
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(hex(a.sequence), hex(b.sequence));
    EXPECT_EQ(a.repeat, b.repeat);
    EXPECT_EQ(a.repeatIntervalMs, b.repeatIntervalMs);
    EXPECT_EQ(a.checksumSpec, b.checksumSpec);
}

void expectSameReceive(const ProjectReceiveEntry& a, const ProjectReceiveEntry& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(hex(a.sequence), hex(b.sequence));
    EXPECT_EQ(a.answerIndex, b.answerIndex);
    EXPECT_EQ(a.active, b.active);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.lineBreakAfterComment, b.lineBreakAfterComment);
    EXPECT_EQ(a.snapshotTrigger, b.snapshotTrigger);
    EXPECT_EQ(a.stopCommunication, b.stopCommunication);
    EXPECT_EQ(a.timeStampAfterComment, b.timeStampAfterComment);
    EXPECT_EQ(a.checksumSpec, b.checksumSpec);
    EXPECT_EQ(a.checksumValidation, b.checksumValidation);
}

} // namespace

// ----- hand-written files of older versions -----------------------------------------

TEST(ProjectFileOldVersions, Version1ByteListsAndAnswersCountedFromOne)
{
    const ProjectFileContent c = readOk(fixture(QStringLiteral("version1.ptp")));
    // Versions 1-3 hold no settings: the lines after COMMSETTINGS are skipped.
    EXPECT_EQ(c.comm.CommChannelA, QStringLiteral("COM9"));
    EXPECT_EQ(c.comm.CommSpeed, 4800);
    // Filter, aliases and signaling level are not kept like the channels: the open project's 3,
    // "old A" and 2 are reset when an old file cannot hold them.
    EXPECT_EQ(c.contentFilter, 0);
    EXPECT_TRUE(c.comm.ChannelAliasA.isEmpty());
    EXPECT_EQ(c.comm.QuorrelSignalingLevel, 0);

    ASSERT_EQ(c.sendSequences.size(), 2);
    EXPECT_EQ(c.sendSequences[0].name, QStringLiteral("Ping"));
    EXPECT_EQ(c.sendSequences[0].sequence, ClSequence::fromCodes({80, 73, 78, 71}));
    EXPECT_EQ(c.sendSequences[0].repeatIntervalMs, 5000);
    EXPECT_EQ(c.sendSequences[1].sequence, ClSequence::fromCodes({65, SEQ_WILDCARD, 66}));

    ASSERT_EQ(c.receiveSequences.size(), 2);
    const ProjectReceiveEntry& pong = c.receiveSequences[0];
    EXPECT_EQ(pong.name, QStringLiteral("Pong"));
    EXPECT_EQ(pong.sequence, ClSequence::fromCodes({80, 79, SEQ_OPTIONAL}));
    // Reading an answer takes two steps in these versions: the number minus one gives the file
    // index of a SEND record, and that index is then turned into the record's position in the
    // loaded list.
    EXPECT_EQ(pong.answerIndex, 1);
    EXPECT_EQ(pong.active, 1);
    EXPECT_EQ(pong.snapshotTrigger, 1);
    EXPECT_TRUE(pong.comment.isEmpty());
    EXPECT_EQ(c.receiveSequences[1].answerIndex, -1); // 0 = none
}

TEST(ProjectFileOldVersions, Version3CommentsOutOfOrderIndexesAndAnsiNames)
{
    const ProjectFileContent c = readOk(fixture(QStringLiteral("version3.ptp")));
    ASSERT_EQ(c.sendSequences.size(), 2);
    EXPECT_EQ(c.sendSequences[0].name, QStringLiteral("Gr\u00fc\u00dfe"));
    EXPECT_EQ(c.sendSequences[0].sequence, ClSequence::fromCodes({2, 65, 3}));
    EXPECT_EQ(c.sendSequences[1].name, QStringLiteral("Empty"));
    // A record without any bytes is still loaded, with its name, and keeps its place in the list.
    EXPECT_EQ(c.sendSequences[1].sequence.size(), 0);

    ASSERT_EQ(c.receiveSequences.size(), 2);
    const ProjectReceiveEntry& ack = c.receiveSequences[0];
    // Answer 1 is file index 0, which the file stored second.
    EXPECT_EQ(ack.answerIndex, 1);
    EXPECT_EQ(ack.active, 0);
    EXPECT_EQ(ack.comment, QStringLiteral("Got an ACK"));
    const ProjectReceiveEntry& nak = c.receiveSequences[1];
    EXPECT_EQ(nak.answerIndex, 0);
    EXPECT_EQ(nak.active, 1);
    EXPECT_TRUE(nak.comment.isEmpty());
    EXPECT_EQ(nak.lineBreakAfterComment, 0);
}

TEST(ProjectFileOldVersions, Version5SettingsFlagsAndSpecialCharacters)
{
    const ProjectFileContent c = readOk(fixture(QStringLiteral("version5.ptp")));
    EXPECT_EQ(c.comm.CommType, 1);
    EXPECT_EQ(c.comm.CommChannelA, QStringLiteral("COM3"));
    EXPECT_EQ(c.comm.CommChannelB, QStringLiteral("COM4"));
    EXPECT_EQ(c.comm.CommSpeed, 19200);
    EXPECT_EQ(c.comm.CommParity, 0);
    EXPECT_EQ(c.comm.CommParErrChar, 63);
    EXPECT_EQ(c.comm.CommDataBits, 3);
    EXPECT_EQ(c.comm.CommStopBits, 2);
    EXPECT_EQ(c.comm.CommFlowControl, 3); // not in the file: the open project's
    EXPECT_EQ(c.contentFilter, 0);

    ASSERT_EQ(c.sendSequences.size(), 1);
    // 100 is the argument of the pause, not a byte to send. 255 is the largest plain byte a list
    // may hold, as 256 makes the list invalid.
    EXPECT_EQ(c.sendSequences[0].sequence, ClSequence::fromCodes({SEQ_BREAK, SEQ_PAUSE, 100, 255}));

    ASSERT_EQ(c.receiveSequences.size(), 2);
    const ProjectReceiveEntry& frame = c.receiveSequences[0];
    EXPECT_EQ(frame.sequence, ClSequence::fromCodes({2, SEQ_WILDCARD, SEQ_WILDCARD, 3}));
    EXPECT_EQ(frame.answerIndex, 0);
    EXPECT_EQ(frame.comment, QStringLiteral("Frame seen"));
    EXPECT_EQ(frame.lineBreakAfterComment, 1);
    EXPECT_EQ(frame.snapshotTrigger, 0);
    EXPECT_EQ(frame.stopCommunication, 0);
    const ProjectReceiveEntry& masked = c.receiveSequences[1];
    // 15 and 1 belong to the bitmask and 7 to the exception, so this sequence holds five codes but
    // only two special characters.
    EXPECT_EQ(masked.sequence, ClSequence::fromCodes({SEQ_BITMASK, 15, 1, SEQ_EXCEPT, 7}));
    EXPECT_EQ(masked.answerIndex, -1);
    EXPECT_EQ(masked.active, 0);
    EXPECT_EQ(masked.comment, QStringLiteral("x"));
    EXPECT_EQ(masked.snapshotTrigger, 1);
}

TEST(ProjectFileOldVersions, Version7ChannelsFromCommChannelsBlock)
{
    const ProjectFileContent c = readOk(fixture(QStringLiteral("version7.ptp")));
    EXPECT_EQ(c.comm.CommType, 0);
    // The block carries whole channel texts, here a port with its line settings and a network
    // channel. The port numbers that the writer puts into COMMSETTINGS for version 7 could express
    // neither.
    EXPECT_EQ(c.comm.CommChannelA, QStringLiteral("COM2:115200,NONE,8,1"));
    EXPECT_EQ(c.comm.CommChannelB, QStringLiteral("10.0.0.7:3001"));
    EXPECT_EQ(c.comm.CommSpeed, 115200);
    EXPECT_EQ(c.comm.CommParity, 2);
    EXPECT_EQ(c.comm.CommFlowControl, 2); // "+2"
    EXPECT_EQ(c.contentFilter, 2);
    EXPECT_TRUE(c.comm.ChannelAliasB.isEmpty());

    ASSERT_EQ(c.sendSequences.size(), 2);
    EXPECT_EQ(c.sendSequences[0].sequence, ClSequence::fromCodes({0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x0D, 0x0A}));
    EXPECT_EQ(c.sendSequences[0].repeat, 1);
    EXPECT_EQ(c.sendSequences[0].repeatIntervalMs, 250);
    // Sequences are hex text in this version, unlike the decimal byte lists of the oldest ones.
    // The pause's argument is written the same way as a byte.
    EXPECT_EQ(c.sendSequences[1].sequence, ClSequence::fromCodes({0x41, SEQ_PAUSE, 0x0A, SEQ_BREAK, 0x42}));
    EXPECT_EQ(c.sendSequences[1].repeatIntervalMs, 5000);

    ASSERT_EQ(c.receiveSequences.size(), 1);
    const ProjectReceiveEntry& r = c.receiveSequences[0];
    EXPECT_EQ(r.sequence, ClSequence::fromCodes({0x48, SEQ_WILDCARD, 0x6F}));
    EXPECT_EQ(r.answerIndex, 1);
    EXPECT_EQ(r.comment, QStringLiteral("Greeting seen"));
    EXPECT_EQ(r.lineBreakAfterComment, 1);
    EXPECT_EQ(r.snapshotTrigger, 0);
    EXPECT_EQ(r.stopCommunication, 1);
    EXPECT_EQ(r.timeStampAfterComment, 1);
    EXPECT_TRUE(r.checksumSpec.isEmpty());
}

TEST(ProjectFileOldVersions, CommChannelsIsReadOnlyInVersion7)
{
    const QByteArray v8 = crlf("VERSION\n8\n\nCOMMCHANNELS\nCOM5\nCOM6\nSEND\n0\nAfter\n41\n0\n5\n\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ptp"));
    writeFileBytes(path, v8);
    const ProjectFileContent c = readOk(path);
    // Still the open project's channel: neither COM5 nor COM6 was taken.
    EXPECT_EQ(c.comm.CommChannelA, QStringLiteral("COM9"));
    // Only the keyword is consumed: the two lines are skipped as ordinary lines.
    ASSERT_EQ(c.sendSequences.size(), 1);
    EXPECT_EQ(c.sendSequences[0].name, QStringLiteral("After"));
}

TEST(ProjectFileOldVersions, LineEndsOfEveryKindReadAlike)
{
    const QByteArray original = readFileBytes(fixture(QStringLiteral("version7.ptp")));
    QByteArray lf = original;
    lf.replace("\r\n", "\n");
    // The lone CR form is made from the LF form. Replacing \n in the original directly would turn
    // each \r\n into \r\r, which adds an empty line after every line and shifts the records.
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    const ProjectFileContent expected = readOk(fixture(QStringLiteral("version7.ptp")));
    for (const QByteArray& bytes : {lf, cr}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.ptp"));
        writeFileBytes(path, bytes);
        const ProjectFileContent c = readOk(path);
        EXPECT_EQ(c.comm, expected.comm);
        EXPECT_EQ(c.contentFilter, expected.contentFilter);
        // ASSERT leaves the test at once, so the loop below cannot index past the end of a shorter
        // list.
        ASSERT_EQ(c.sendSequences.size(), expected.sendSequences.size());
        for (qsizetype i = 0; i < c.sendSequences.size(); ++i)
            expectSameSend(c.sendSequences[i], expected.sendSequences[i]);
        ASSERT_EQ(c.receiveSequences.size(), expected.receiveSequences.size());
        for (qsizetype i = 0; i < c.receiveSequences.size(); ++i)
            expectSameReceive(c.receiveSequences[i], expected.receiveSequences[i]);
    }
}

// ----- the writer ---------------------------------------------------------------------

TEST(ProjectFileWriter, Version9LayoutLineByLine)
{
    ProjectFileContent c;
    c.comm.CommType = 1;
    c.comm.CommChannelA = QStringLiteral("COM3:9600,NONE,8,1");
    c.comm.CommChannelB = QStringLiteral("SERVER:2000");
    c.comm.CommSpeed = 9600;
    c.comm.CommParity = 2;
    c.comm.CommParErrChar = 63;
    c.comm.CommDataBits = 4;
    c.comm.CommStopBits = 0;
    c.comm.CommFlowControl = 5;
    c.comm.QuorrelSignalingLevel = 1;
    c.comm.ChannelAliasA = QStringLiteral("Left");
    c.comm.ChannelAliasB = QStringLiteral("Right");
    c.contentFilter = 3;
    ProjectSendEntry s;
    s.name = QStringLiteral("Go");
    s.sequence = ClSequence::fromCodes({0x47, SEQ_WILDCARD});
    s.repeatIntervalMs = 10;
    s.checksumSpec = QStringLiteral("SUM8");
    c.sendSequences = {s};
    ProjectReceiveEntry r;
    r.name = QStringLiteral("Ok");
    r.sequence = ClSequence::fromCodes({0x4F});
    r.answerIndex = 0;
    c.receiveSequences = {r};

    // The settings lines run type, channel A, channel B, speed, parity, parity error character,
    // data bits, stop bits, flow control. The first line of a SEND or RECEIVE record is its index.
    // Fields that the test leaves alone, such as active, appear with their defaults. An empty
    // comment or checksum in a RECEIVE record still gets its line, keyword and trailing space
    // included, because the reader counts lines within a record.
    const QByteArray expected = crlf("VERSION\n9\n\n"
                                     "COMMSETTINGS\n1\nCOM3:9600,NONE,8,1\nSERVER:2000\n9600\n2\n63\n4\n0\n+2\n\n"
                                     "COMMDISPLAY\n3\n\n"
                                     "QUORREL\n1\n\n"
                                     "CHANNELALIAS\nLeft\nRight\n\n"
                                     "SEND\n0\nGo\n47 ??\n0\n.01\nCHECKSUM SUM8\n\n"
                                     "RECEIVE\n0\nOk\n4F\n0\n1\nCOMMENT \n0\n1\n0\n0\nCHECKSUM \n0\n\n");
    EXPECT_EQ(projectFileBytes(c, 9), expected);
}

TEST(ProjectFileWriter, Version6HoldsPortNumbersAndNoLaterBlocks)
{
    ProjectFileContent c = fullProject();
    c.comm.CommChannelA = QStringLiteral("COM12:9600,NONE,8,1");
    c.comm.CommChannelB = QStringLiteral("10.0.0.1:3001"); // a network channel has no port number
    const QString text = QString::fromLatin1(projectFileBytes(c, 6));
    // After the type come 12, taken from COM12 without its line settings, then 1 in place of the
    // network channel, then the speed.
    EXPECT_TRUE(text.startsWith(QStringLiteral("VERSION\r\n6\r\n\r\nCOMMSETTINGS\r\n1\r\n12\r\n1\r\n57600\r\n")));
    // fullProject fills all four of these, so it is the version that keeps them out and not a lack
    // of data.
    for (const char* absent : {"COMMDISPLAY", "QUORREL", "CHANNELALIAS", "CHECKSUM"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
}

TEST(ProjectFileWriter, SpeedOfATapWithoutLineSettingsIsWrittenAsOne)
{
    ProjectFileContent c;
    c.comm.CommChannelA = QStringLiteral("QRL0");
    c.comm.CommChannelB.clear();
    c.comm.CommSpeed = 0;
    // The pattern includes the empty line of channel B, which ties the match to the speed line
    // right after the channels. The 1 is undone later: cleaning the settings turns it back into 0.
    EXPECT_TRUE(projectFileBytes(c, 8).contains("\r\nQRL0\r\n\r\n1\r\n"));
    c.comm.CommChannelA = QStringLiteral("COM1");
    // With a COM port in channel A the same speed 0 is written unchanged.
    EXPECT_TRUE(projectFileBytes(c, 8).contains("\r\nCOM1\r\n\r\n0\r\n"));
}

TEST(ProjectFileWriter, AutomaticVersionFollowsChecksums)
{
    ProjectFileContent c = fullProject();
    EXPECT_EQ(automaticProjectFileVersion(c), 9);
    c.sendSequences[2].checksumSpec.clear();
    EXPECT_EQ(automaticProjectFileVersion(c), 9); // a Receive Sequence still has one
    // checksumValidation of this entry is still 2, so the checksum text alone decides the version.
    c.receiveSequences[1].checksumSpec.clear();
    EXPECT_EQ(automaticProjectFileVersion(c), 8);
}

TEST(ProjectFileWriter, RepeatIntervalTexts)
{
    // Milliseconds are written as seconds with no zero before the point and none at the end: 250
    // gives .25, 120 gives .12 and 5000 gives 5 without a point. All three decimals are kept when
    // needed, as in 1001. A minus sign goes before the point, and zero is a single 0 instead of an
    // empty line.
    const struct {
        int ms;
        const char* text;
    } cases[] = {{5000, "5"}, {250, ".25"}, {1500, "1.5"}, {10, ".01"}, {0, "0"},
                 {9999000, "9999"}, {1001, "1.001"}, {120, ".12"}, {-250, "-.25"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatRepeatInterval(c.ms), QLatin1String(c.text)) << c.ms;
}

TEST(ProjectFileWriter, SequenceTextsDropWhatOlderVersionsCannotHold)
{
    const ClSequence send = ClSequence::fromCodes({0x41, SEQ_WILDCARD, SEQ_PAUSE, 5, SEQ_BREAK, SEQ_OPTIONAL});
    const ClSequence receive =
        ClSequence::fromCodes({0x41, SEQ_WILDCARD, SEQ_BREAK, SEQ_BITMASK, 1, 2, SEQ_EXCEPT, 3, SEQ_OPTIONAL});
    // A dropped character takes its arguments along. If only the pause were removed, its 05 would
    // stay behind as an ordinary byte to send.
    EXPECT_EQ(sequenceTextForVersion(send, 6, false), QStringLiteral("41 ?? ##"));
    EXPECT_EQ(sequenceTextForVersion(send, 7, false), QStringLiteral("41 ?? && 05 %% ##"));
    EXPECT_EQ(sequenceTextForVersion(receive, 6, true), QStringLiteral("41 ?? ##"));
    // Version 7 already holds the break, but not the bitmask or the exception, which first appear
    // in version 8. Their arguments 1, 2 and 3 disappear with them.
    EXPECT_EQ(sequenceTextForVersion(receive, 7, true), QStringLiteral("41 ?? %% ##"));
    EXPECT_EQ(sequenceTextForVersion(receive, 8, true), QStringLiteral("41 ?? %% ^^ 01 02 ~~ 03 ##"));
    EXPECT_EQ(sequenceTextForVersion(receive, 9, true), sequenceTextForVersion(receive, 8, true));
}

TEST(ProjectFileWriter, LineBreaksInTextsCannotShiftTheFollowingLines)
{
    ProjectFileContent c;
    // \r\n counts as one line break and becomes one space, whereas \n\n in the name below counts
    // as two and becomes two spaces. A lone \r is replaced as well, because the reader accepts it
    // as a line end.
    c.comm.ChannelAliasA = QStringLiteral("two\r\nlines");
    c.comm.ChannelAliasB = QStringLiteral("cr\ronly");
    ProjectSendEntry s;
    // Written as it is, this name would fill two lines, and the 0 would be read as the sequence.
    s.name = QStringLiteral("SEND\n0");
    s.sequence = ClSequence::fromCodes({1});
    s.checksumSpec = QStringLiteral("SUM8\n");
    c.sendSequences = {s};
    ProjectReceiveEntry r;
    r.name = QStringLiteral("a\n\nb");
    r.comment = QStringLiteral("first\nRECEIVE");
    r.answerIndex = 0;
    c.receiveSequences = {r};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ptp"));
    writeFileBytes(path, projectFileBytes(c, 9));
    const ProjectFileContent back = readOk(path);
    EXPECT_EQ(back.comm.ChannelAliasA, QStringLiteral("two lines"));
    EXPECT_EQ(back.comm.ChannelAliasB, QStringLiteral("cr only"));
    ASSERT_EQ(back.sendSequences.size(), 1);
    EXPECT_EQ(back.sendSequences[0].name, QStringLiteral("SEND 0"));
    // The space that replaced the line break is still there, so neither the writer nor the reader
    // trims the checksum text.
    EXPECT_EQ(back.sendSequences[0].checksumSpec, QStringLiteral("SUM8 "));
    ASSERT_EQ(back.receiveSequences.size(), 1);
    EXPECT_EQ(back.receiveSequences[0].name, QStringLiteral("a  b"));
    EXPECT_EQ(back.receiveSequences[0].comment, QStringLiteral("first RECEIVE"));
    // The answer comes two lines after the name, so it would be among the first values to go wrong
    // if the name had spread over more lines.
    EXPECT_EQ(back.receiveSequences[0].answerIndex, 0);
}

// ----- round trips -----------------------------------------------------------------

TEST(ProjectFileRoundTrip, EveryWritableVersionWithItsFiltering)
{
    const ProjectFileContent original = fullProject();
    for (int version = 6; version <= 9; ++version) {
        SCOPED_TRACE(version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.ptp"));
        writeFileBytes(path, projectFileBytes(original, version));
        // The read starts from default content, not from the open project's, so a value missing
        // from the file cannot be hidden by an old setting.
        ProjectFileContent back;
        ASSERT_EQ(readProjectFileContent(path, wholeProject(), back).status, ProjectReadStatus::Ok);

        // What each version keeps of the settings.
        ProjectFileContent expected = original;
        if (version <= 7) {
            // Only a port number can be stored, and a network channel has none, so it comes back
            // as COM1. COM4 merely loses its line settings.
            expected.comm.CommChannelA = QStringLiteral("COM1"); // a network channel
            expected.comm.CommChannelB = QStringLiteral("COM4");
            expected.comm.QuorrelSignalingLevel = 0;
            expected.comm.ChannelAliasA.clear();
            expected.comm.ChannelAliasB.clear();
        }
        // The filter has its own block from version 7 on, one version earlier than the aliases and
        // the signaling level.
        if (version == 6)
            expected.contentFilter = 0;
        // What each version keeps of the sequences.
        if (version < 9) {
            for (ProjectSendEntry& s : expected.sendSequences)
                s.checksumSpec.clear();
            for (ProjectReceiveEntry& r : expected.receiveSequences) {
                r.checksumSpec.clear();
                // The validation mode is stored next to the checksum and goes with it, so the 2 of
                // the second entry comes back as 0.
                r.checksumValidation = 0;
            }
        }
        if (version == 6) {
            // The arguments 20 and 3 must be gone too, not left between 41 and 42.
            expected.sendSequences[1].sequence = ClSequence::fromCodes({0x41, 0x42});
            expected.receiveSequences[0].sequence = ClSequence::fromCodes({0x06, SEQ_WILDCARD});
            expected.receiveSequences[1].sequence = ClSequence();
        } else if (version == 7) {
            // The break in the first Receive Sequence and all of the second Send Sequence survive
            // here. Only the masked entry is emptied.
            expected.receiveSequences[1].sequence = ClSequence();
        }
        EXPECT_EQ(back.comm, expected.comm);
        EXPECT_EQ(back.contentFilter, expected.contentFilter);
        ASSERT_EQ(back.sendSequences.size(), expected.sendSequences.size());
        for (qsizetype i = 0; i < back.sendSequences.size(); ++i)
            expectSameSend(back.sendSequences[i], expected.sendSequences[i]);
        ASSERT_EQ(back.receiveSequences.size(), expected.receiveSequences.size());
        for (qsizetype i = 0; i < back.receiveSequences.size(); ++i)
            expectSameReceive(back.receiveSequences[i], expected.receiveSequences[i]);
    }
}

// ----- reading details ---------------------------------------------------------------

TEST(ProjectFileReader, RepeatIntervalLines)
{
    // Text is read as seconds. Anything that is no number, is not positive or falls below 10 ms
    // gives 10, so 0.0005, half a millisecond, also ends up there. The upper end is 9999 seconds.
    // Leading blanks and text after the number are ignored, which makes "  2.5 s" 2500. A fraction
    // of a millisecond is lost: .0125 is 12.5 ms and gives 12.
    const struct {
        const char* line;
        int ms;
    } cases[] = {{".25", 250}, {"5", 5000}, {"1.5", 1500}, {"0", 10}, {"", 10}, {"abc", 10},
                 {"-3", 10}, {"99999", 9999000}, {"  2.5 s", 2500}, {"0.0005", 10}, {".0125", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(parseRepeatInterval(QLatin1String(c.line)), c.ms) << c.line;
}

TEST(ProjectFileReader, ByteLists)
{
    // A blank text is an empty sequence, but once there is a bar an empty item counts as 0, so
    // "65|" holds two bytes. Halves go to the even neighbour: 65.5 and 66.5 both give 66. The item
    // -1 ends the list, which drops the 66 behind it without an error. Certain other negative
    // numbers are special characters, for instance -38 for a pause with 7 as its argument. Numbers
    // outside the byte range that have no such meaning, such as 256 or -2, refuse the whole list.
    const struct {
        const char* text;
        bool ok;
        std::initializer_list<int> codes;
    } cases[] = {
        {"", true, {}},
        {"   ", true, {}},
        {"65", true, {65}},
        {"65|66|67", true, {65, 66, 67}},
        {"65||67", true, {65, 0, 67}},
        {"65|", true, {65, 0}},
        {" 65.5 |66.5", true, {66, 66}},
        {"65|-1|66", true, {65}},
        {"-63|-35|-38|7|-37|-33|1", true, {SEQ_WILDCARD, SEQ_OPTIONAL, SEQ_PAUSE, 7, SEQ_BREAK, SEQ_MODEMLINE, 1}},
        {"65|256", false, {}},
        {"65|-2", false, {}},
        {"40000", false, {}},
    };
    for (const auto& c : cases) {
        // The old content shows two things: an accepted list replaces it instead of being
        // appended, and a refused list leaves it untouched.
        ClSequence s = ClSequence::fromCodes({9, 9});
        EXPECT_EQ(parseByteListSequence(QLatin1String(c.text), s), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(s, ClSequence::fromCodes(c.codes)) << c.text;
        else
            EXPECT_EQ(s, ClSequence::fromCodes({9, 9})) << c.text;
    }
}

TEST(ProjectFileReader, FlowControlAndSpeedTexts)
{
    // Blanks around the number do not matter, a plain 4 is cut to 3, and text that is no number
    // gives 0 instead of refusing the file. A plus sign can change the meaning: +0 gives 6.
    const struct {
        const char* flow;
        int value;
    } cases[] = {{" 1 ", 1}, {"4", 3}, {"+2", 2}, {"+0", 6}, {"x", 0}, {"3", 3}};
    for (const auto& c : cases) {
        // The flow control text is the last line of the block, so it can be appended after the
        // eight fixed lines before it.
        const QByteArray file = crlf("VERSION\n8\n\nCOMMSETTINGS\n0\nCOM1\nQRL0\n1\n0\n63\n4\n0\n") + c.flow + "\r\n";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.ptp"));
        writeFileBytes(path, file);
        const ProjectFileContent back = readOk(path);
        EXPECT_EQ(back.comm.CommFlowControl, c.value) << c.flow;
        EXPECT_EQ(back.comm.CommSpeed, 1); // turned back into 0 when the settings are cleaned
        EXPECT_EQ(back.comm.CommChannelB, QStringLiteral("QRL0"));
        EXPECT_EQ(back.contentFilter, 3); // versions 8 and 9 leave the filter to COMMDISPLAY
    }
}

TEST(ProjectFileReader, CommentAndChecksumLines)
{
    // The keyword is matched with its case, then exactly one character after it is skipped
    // whatever it is. That is why a colon works like a space, and why "COMMENTS are here" loses
    // its S but keeps the blank that follows. A line without the keyword gives an empty text and
    // does not refuse the file.
    const struct {
        const char* comment;
        const char* checksum;
        const char* expectedComment;
        const char* expectedChecksum;
    } cases[] = {
        {"COMMENT", "CHECKSUM", "", ""},
        {"COMMENT ", "CHECKSUM ", "", ""},
        {"COMMENT x", "CHECKSUM y", "x", "y"},
        {"COMMENT:two", "CHECKSUM:z", "two", "z"},
        {"COMMENTS are here", "CHECKSUMS", " are here", ""},
        {"comment lower", "checksum lower", "", ""},
    };
    for (const auto& c : cases) {
        const QByteArray file = crlf("VERSION\n9\n\nRECEIVE\n0\nR\n41\n-1\n1\n") + c.comment + "\r\n"
                                + crlf("0\n1\n0\n0\n") + c.checksum + "\r\n1\r\n";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.ptp"));
        writeFileBytes(path, file);
        const ProjectFileContent back = readOk(path);
        ASSERT_EQ(back.receiveSequences.size(), 1) << c.comment;
        EXPECT_EQ(back.receiveSequences[0].comment, QLatin1String(c.expectedComment)) << c.comment;
        EXPECT_EQ(back.receiveSequences[0].checksumSpec, QLatin1String(c.expectedChecksum)) << c.checksum;
        // The line after the checksum is read correctly in every case, so a checksum line that is
        // not recognized still counts as one line of the record.
        EXPECT_EQ(back.receiveSequences[0].checksumValidation, 1);
    }
}

TEST(ProjectFileReader, AnswersThatNameNoSendSequenceReadAsNone)
{
    // SEND records with file indexes 4 and 2 (gaps at 0, 1, 3), then answers to
    // each index and beyond.
    QByteArray file = crlf("VERSION\n8\n\n"
                           "SEND\n4\nFour\n04\n0\n5\n\n"
                           "SEND\n2\nTwo\n02\n0\n5\n\n");
    // The number completes the answer line, and the literal after it starts with the line end.
    // Version 8 counts file indexes from 0 and uses -1 for none.
    for (int answer : {4, 2, 0, 1, 3, 5, 100, -1, -7})
        file += crlf("RECEIVE\n0\nR\n41\n") + QByteArray::number(answer) + crlf("\n1\nCOMMENT \n0\n1\n0\n0\n\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ptp"));
    writeFileBytes(path, file);
    const ProjectFileContent back = readOk(path);
    ASSERT_EQ(back.receiveSequences.size(), 9);
    // File indexes are turned into list positions: "Four" was loaded first, so 4 becomes 0, and 2
    // becomes 1. The answers 0 and 1 would be valid positions, but no SEND record carries those
    // indexes, so they must become -1 and not point at the wrong sequence.
    const int expected[] = {0, 1, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back.receiveSequences[i].answerIndex, expected[i]) << i;
}

TEST(ProjectFileReader, FilteredAndShortenedSequencesAreFlagged)
{
    // Bitmask and exception belong to Receive Sequences only. In a Send Sequence they are removed,
    // which sets the first flag but does not refuse the file. The second flag needs more codes
    // than the limit of 4: five bytes set it, exactly four do not. Arguments count as codes, so
    // "^^ 01 02 %%" just fits.
    const struct {
        const char* records;
        bool removed;
        bool shortened;
    } cases[] = {
        {"SEND\n0\nS\n41 ^^ 01 02\n0\n5\n\n", true, false},
        {"SEND\n0\nS\n41 ~~ 01\n0\n5\n\n", true, false},
        {"RECEIVE\n0\nR\n~~ 03 && 04\n-1\n1\nCOMMENT \n0\n1\n0\n0\n\n", false, false},
        {"RECEIVE\n0\nR\n^^ 01 02 %%\n-1\n1\nCOMMENT \n0\n1\n0\n0\n\n", false, false},
        {"SEND\n0\nS\n41 42 43 44 45\n0\n5\n\n", false, true},
        {"RECEIVE\n0\nR\n41 42 43 44 45\n-1\n1\nCOMMENT \n0\n1\n0\n0\n\n", false, true},
        {"SEND\n0\nS\n41 42 43 44\n0\n5\n\n", false, false},
    };
    for (const auto& c : cases) {
        ProjectReadRequest request = wholeProject();
        request.maximumSequenceLen = 4;
        ProjectReadResult result;
        EXPECT_EQ(readStatusOfText(crlf("VERSION\n8\n\n") + crlf(c.records), &result, request),
                  ProjectReadStatus::Ok);
        EXPECT_EQ(result.specialsRemoved, c.removed) << c.records;
        EXPECT_EQ(result.shortened, c.shortened) << c.records;
    }
    // Byte lists of the oldest versions follow the same rules.
    ProjectReadRequest request = wholeProject();
    request.maximumSequenceLen = 2;
    ProjectReadResult result;
    // Sequence S has no special character but three bytes against a limit of 2, while T begins
    // with -94, which a Send Sequence may not hold. One result reports for the whole file, so both
    // flags are set after a single read. Records of this version end with the sequence line.
    EXPECT_EQ(readStatusOfText(crlf("VERSION\n2\n\nSEND\n0\nS\n1|2|3\nSEND\n1\nT\n-94|1|2\n"), &result, request),
              ProjectReadStatus::Ok);
    EXPECT_TRUE(result.shortened);
    EXPECT_TRUE(result.specialsRemoved);
}

TEST(ProjectFileReader, ImportSkipsEverySettingsBlock)
{
    ProjectReadRequest request = wholeProject();
    request.addToExisting = true;
    const ProjectFileContent before = openProjectSettings();
    for (const char* name : {"version5.ptp", "version7.ptp"}) {
        // Each file gets fresh content, so the second read cannot pass or fail because of the
        // first.
        ProjectFileContent c = openProjectSettings();
        ASSERT_EQ(readProjectFileContent(fixture(QLatin1String(name)), request, c).status, ProjectReadStatus::Ok);
        EXPECT_EQ(c.comm, before.comm) << name;
        EXPECT_EQ(c.contentFilter, before.contentFilter) << name;
        // The lists were empty before the read, so this shows that the import took the sequences
        // and skipped only the settings.
        EXPECT_FALSE(c.sendSequences.isEmpty()) << name;
    }
}

TEST(ProjectFileReader, ListsThatCannotTakeMoreRefuseTheFile)
{
    ProjectReadRequest request = wholeProject();
    // version7.ptp holds two Send Sequences, one more than fits. The file is refused as a whole
    // instead of being loaded in part with an Ok status.
    request.sendCapacity = 1;
    EXPECT_EQ(readStatusOfText(readFileBytes(fixture(QStringLiteral("version7.ptp"))), nullptr, request),
              ProjectReadStatus::SendListFull);
    // The request is built anew so that the send limit of 1 does not stay in force for the receive
    // cases.
    request = wholeProject();
    request.receiveCapacity = 1;
    EXPECT_EQ(readStatusOfText(readFileBytes(fixture(QStringLiteral("version5.ptp"))), nullptr, request),
              ProjectReadStatus::ReceiveListFull);
    // version5.ptp holds exactly two Receive Sequences, so a list may be filled to its last place.
    request.receiveCapacity = 2;
    EXPECT_EQ(readStatusOfText(readFileBytes(fixture(QStringLiteral("version5.ptp"))), nullptr, request),
              ProjectReadStatus::Ok);
}

TEST(ProjectFileReader, FilesThatAreRefused)
{
    // Blanks around VERSION are ignored but its case counts. A number outside the known versions
    // has its own status, while a word or a missing line is Unreadable. "SEND " with a trailing
    // blank is not a keyword: its lines are skipped like any others, otherwise the cut-off record
    // would refuse the file. A real record is refused when its last line is missing, when its
    // index is negative or no number, or when its repeat value is out of range, as 70000 is.
    const struct {
        const char* text;
        ProjectReadStatus status;
    } cases[] = {
        {"  VERSION \n8\n\n", ProjectReadStatus::Ok},
        {"version\n8\n\n", ProjectReadStatus::Unreadable},
        {"VERSION\n10\n\n", ProjectReadStatus::UnknownVersion},
        {"VERSION\n0\n", ProjectReadStatus::UnknownVersion},
        {"VERSION\neight\n", ProjectReadStatus::Unreadable},
        {"VERSION\n", ProjectReadStatus::Unreadable},
        {"", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nSEND \n0\nnot a record\n", ProjectReadStatus::Ok},
        {"VERSION\n8\n\nSEND\n0\nS\n41\n0\n", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nSEND\nx\nS\n41\n0\n5\n", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nSEND\n-1\nS\n41\n0\n5\n", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nSEND\n0\nS\n41\n70000\n5\n", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nRECEIVE\n0\nR\n41\n-1\n1\nCOMMENT \n0\n1\n0\n", ProjectReadStatus::Unreadable},
        {"VERSION\n4\n\nSEND\n0\nS\n65|300\n", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nCOMMSETTINGS\n0\nCOM1\nCOM2\n9600\n", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nCOMMSETTINGS\n0\nCOM1\nCOM2\n9600\nodd\n63\n4\n0\n0\n", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nCOMMSETTINGS\n0\nCOM1\nCOM2\n9600\n0\n256\n4\n0\n0\n", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nCOMMSETTINGS\n0\nCOM1\nCOM2\nfast\n0\n63\n4\n0\n0\n", ProjectReadStatus::Ok},
        {"VERSION\n8\n\nCOMMDISPLAY\n", ProjectReadStatus::Unreadable},
        {"VERSION\n8\n\nCOMMDISPLAY\n17\n", ProjectReadStatus::Ok},
    };
    // Settings are not all judged alike. A word for the parity or 256 for the error character
    // refuses the file, but a word for the speed does not. The same goes for COMMDISPLAY: a
    // missing value line is an error, whereas the odd value 17 is accepted.
    for (const auto& c : cases)
        EXPECT_EQ(readStatusOfText(crlf(c.text)), c.status) << c.text;

    ProjectFileContent c;
    // A file that cannot be opened gives the same status as a malformed one, so callers cannot
    // tell the two apart by the status.
    EXPECT_EQ(readProjectFileContent(QStringLiteral("/nonexistent/p.ptp"), wholeProject(), c).status,
              ProjectReadStatus::Unreadable);
}
