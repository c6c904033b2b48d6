// Opening, importing, saving and replacing projects through the lifecycle,
// with the sequence lists, the options and doubles of the window.
#include "projecttestutil.h"

#include "settings/projectlifecycle.h"

#include "core/internalerror_capture.h"
#include "core/representation.h"
#include "core/sequencelimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The macro is pasted to the neighbouring literal before QStringLiteral sees it, so
// TRAVINEL_TEST_DATA must expand to a string literal without a trailing slash.
QString fixture(const QString& name) { return QStringLiteral(TRAVINEL_TEST_DATA "/projects/") + name; }

// Lets the tests write file contents with plain line ends while the project and script readers get
// CR LF. Text that already holds "\r\n" would come out as "\r\r\n", so pass bare "\n".
QByteArray crlf(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }

QString hex(const ClSequence& s) { return s.getSeqRepresentation(REPR_HEX, true); }

// Copies a fixture into the world's folder under another name.
QString placeFixture(ProjectWorld& w, const QString& fixtureName, const QString& fileName)
{
    // The folder and the name are joined without a separator, so w.folder has to end with a slash.
    const QString path = w.folder + fileName;
    writeFileBytes(path, readFileBytes(fixture(fixtureName)));
    return path;
}

// A project with wildcards, pauses, checksums, comments, answers, aliases, a
// TCP channel and documentation.
void fillFullProject(ProjectWorld& w)
{
    // These values are chosen so that the older formats lose some of them. The round trip test
    // states field by field which version brings a value back, so a change here needs the matching
    // change there.
    CommSettings& c = w.options.values.comm;
    c.CommType = 1;
    c.CommChannelA = QStringLiteral("LOCALHOST:502");
    c.CommChannelB = QStringLiteral("COM4:9600,NONE,8,1");
    c.CommSpeed = 57600;
    c.CommParity = 3;
    c.CommParErrChar = 200;
    c.CommDataBits = 3;
    c.CommStopBits = 2;
    c.CommFlowControl = 6;
    c.QuorrelSignalingLevel = 1;
    c.ChannelAliasA = QStringLiteral("Meter");
    c.ChannelAliasB = QStringLiteral("Host \u00e4");
    w.options.values.ContentFilter = 2;

    // The wildcard and the optional mark survive in the oldest writable format, unlike the marks
    // in the next sequence.
    SendSequenceRecord s0 = sendRecord(QStringLiteral("Query"), {0x02, SEQ_WILDCARD, SEQ_OPTIONAL, 0x03});
    s0.repeat = 1;
    s0.repeatIntervalMs = 250;
    s0.documentation = QStringLiteral("asks for a value");
    // Pause and modem line take one operand and break takes none. Version 6 drops these marks
    // together with their operands, which leaves "41 42"; an operand left behind would show up as
    // an ordinary character.
    SendSequenceRecord s1 =
        sendRecord(QStringLiteral("Pause, break"), {0x41, SEQ_PAUSE, 20, SEQ_BREAK, SEQ_MODEMLINE, 3, 0x42});
    s1.repeatIntervalMs = 1500;
    SendSequenceRecord s2 = sendRecord(QStringLiteral("Checked"), {0x10, 0x20});
    s2.checksumSpec = QStringLiteral("CRC16:1:-1:0");
    // The insert position is the current count, read anew for each record, so the sequences land
    // at 0, 1 and 2 in this order. The answer index of the first receive sequence depends on it.
    for (const SendSequenceRecord* r : {&s0, &s1, &s2})
        w.lists.InsertAction(*r, w.lists.sendSeqCount(), false);

    // The answer index 2 points at "Checked", the third send sequence. It must be below the number
    // of send sequences inserted above.
    ReceiveSequenceRecord r0 = receiveRecord(QStringLiteral("Answer"), {0x06, SEQ_WILDCARD, SEQ_BREAK}, 2);
    // The flags mix zeros and ones, so a reader that gave them one common value would fail the
    // round trip.
    r0.active = 0;
    r0.comment = QStringLiteral("Got %s");
    r0.lineBreakAfterComment = 1;
    r0.snapshotTrigger = 0;
    r0.stopCommunication = 1;
    r0.timeStampAfterComment = 1;
    r0.documentation = QStringLiteral("the reply");
    // The bitmask takes two operands, the exception and the pause one each, which gives "^^ 0F 01
    // ~~ 07 && 05". Formats 6 and 7 bring this sequence back empty, yet its record stays in the
    // list. The index -1 means that no answer is sent.
    ReceiveSequenceRecord r1 =
        receiveRecord(QStringLiteral("Masked"), {SEQ_BITMASK, 0x0F, 0x01, SEQ_EXCEPT, 0x07, SEQ_PAUSE, 5}, -1);
    r1.checksumSpec = QStringLiteral("XOR:0:-1:0");
    r1.checksumValidation = 2;
    for (const ReceiveSequenceRecord* r : {&r0, &r1})
        w.lists.InsertEvent(*r, w.lists.receiveSeqCount(), false);
    w.host.generalDocumentation = QStringLiteral("about the project");
}

// What a world holds that a failed read must not change.
struct ProjectState {
    // Copies the values out of the world at construction, so a later change of the world does not
    // reach the snapshot. Sequences are flattened to "name|hex|documentation", with the answer
    // index added for receive sequences so that an unwanted remapping shows. Take one before the
    // action and compare it with a new one afterwards.
    explicit ProjectState(const ProjectWorld& w)
    {
        for (const SendSequenceRecord& r : w.lists.sendSequences())
            send << r.name + u'|' + hex(r.sequence) + u'|' + r.documentation;
        for (const ReceiveSequenceRecord& r : w.lists.receiveSequences())
            receive << r.name + u'|' + hex(r.sequence) + u'|' + QString::number(r.answerIndex) + u'|' + r.documentation;
        comm = w.options.values.comm;
        filter = w.options.values.ContentFilter;
        name = w.options.values.paths.projectName;
        folder = w.options.values.paths.projectDirectory;
        documentation = w.host.generalDocumentation;
    }
    // The defaulted comparison goes member by member and therefore needs CommSettings to be
    // comparable itself. A field added to this struct takes part without further work.
    bool operator==(const ProjectState&) const = default;
    QStringList send, receive;
    CommSettings comm;
    int filter;
    QString name, folder, documentation;
};

// Puts a project into the world directly, without a file: two send sequences and one receive
// sequence that answers with index 1, "Mine 1". The import tests count on these numbers, since
// imported send sequences start at 2 and imported receive sequences at 1. The folder is just a
// text to be compared; nothing is read from it.
void openSmallProject(ProjectWorld& w)
{
    w.lists.InsertAction(sendRecord(QStringLiteral("Mine 0"), {1}), 0, false);
    w.lists.InsertAction(sendRecord(QStringLiteral("Mine 1"), {2}), 1, false);
    w.lists.InsertEvent(receiveRecord(QStringLiteral("Mine R"), {3}, 1), 0, false);
    w.lists.sendSequence(1).documentation = QStringLiteral("my doc");
    w.options.values.comm.CommChannelA = QStringLiteral("COM5");
    w.options.values.comm.ChannelAliasA = QStringLiteral("mine");
    w.options.values.comm.QuorrelSignalingLevel = 2;
    w.options.values.ContentFilter = 3;
    w.options.values.paths.projectDirectory = QStringLiteral("/somewhere/");
    w.options.values.paths.projectName = QStringLiteral("Mine");
    w.host.generalDocumentation = QStringLiteral("general of mine");
}

} // namespace

// ----- round trip ----------------------------------------------------------------------

TEST(ProjectLifecycleRoundTrip, FullProjectThroughEveryWritableVersion)
{
    // The writable formats differ in what they can hold. Version 7 adds documentation, the content
    // filter and the pause, break and modem line marks; 8 adds full channel texts, aliases, the
    // signaling level, bitmasks and exceptions; 9 adds checksums. The conditional expectations
    // below follow these three steps.
    for (int version : {6, 7, 8, 9}) {
        SCOPED_TRACE(version);
        ProjectWorld source;
        fillFullProject(source);
        // The version is passed by reference and can be changed by the save, so a copy goes in and
        // the loop value remains for the comparison.
        int written = version;
        ASSERT_TRUE(source.life.saveProjectFile(source.folder, QStringLiteral("Full"), written));
        EXPECT_EQ(written, version);
        EXPECT_EQ(QFile::exists(source.folder + QStringLiteral("Full.ptn")), version >= 7);

        // Reading into a second world makes sure that the values come from the files and not from
        // what the first world still holds in memory.
        ProjectWorld fresh;
        ASSERT_TRUE(fresh.life.readProjectFile(source.folder, QStringLiteral("Full"), false));
        EXPECT_TRUE(fresh.host.messages.empty()) << fresh.host.messageTexts().join(u'/').toStdString();

        const CommSettings& c = fresh.options.values.comm;
        EXPECT_EQ(c.CommType, 1);
        // A format below 8 stores no network channel or line settings in the channel text.
        // "LOCALHOST:502" therefore comes back as COM1, while "COM4:9600,NONE,8,1" keeps its port
        // and comes back as COM4.
        EXPECT_EQ(c.CommChannelA, version >= 8 ? QStringLiteral("LOCALHOST:502") : QStringLiteral("COM1"));
        EXPECT_EQ(c.CommChannelB, version >= 8 ? QStringLiteral("COM4:9600,NONE,8,1") : QStringLiteral("COM4"));
        EXPECT_EQ(c.CommSpeed, 57600);
        EXPECT_EQ(c.CommParity, 3);
        EXPECT_EQ(c.CommParErrChar, 200);
        EXPECT_EQ(c.CommDataBits, 3);
        EXPECT_EQ(c.CommStopBits, 2);
        EXPECT_EQ(c.CommFlowControl, 6);
        EXPECT_EQ(c.QuorrelSignalingLevel, version >= 8 ? 1 : 0);
        EXPECT_EQ(c.ChannelAliasA, version >= 8 ? QStringLiteral("Meter") : QString());
        EXPECT_EQ(c.ChannelAliasB, version >= 8 ? QStringLiteral("Host \u00e4") : QString());
        EXPECT_EQ(fresh.options.values.ContentFilter, version >= 7 ? 2 : 0);

        // Asserted rather than expected, because the checks below index into the list and must not
        // run on a shorter one.
        ASSERT_EQ(fresh.lists.sendSeqCount(), 3);
        const SendSequenceRecord& s0 = fresh.lists.sendSequence(0);
        EXPECT_EQ(s0.name, QStringLiteral("Query"));
        EXPECT_EQ(hex(s0.sequence), QStringLiteral("02 ?? ## 03"));
        EXPECT_EQ(s0.repeat, 1);
        EXPECT_EQ(s0.repeatIntervalMs, 250);
        EXPECT_EQ(s0.documentation, version >= 7 ? QStringLiteral("asks for a value") : QString());
        const SendSequenceRecord& s1 = fresh.lists.sendSequence(1);
        // The 20 given as pause operand appears as hex 14. In version 6 the marks and operands are
        // gone, but the two plain characters around them stay.
        EXPECT_EQ(hex(s1.sequence), version == 6 ? QStringLiteral("41 42") : QStringLiteral("41 && 14 %% !! 03 42"));
        EXPECT_EQ(s1.repeatIntervalMs, 1500);
        EXPECT_EQ(fresh.lists.sendSequence(2).checksumSpec, version == 9 ? QStringLiteral("CRC16:1:-1:0") : QString());

        ASSERT_EQ(fresh.lists.receiveSeqCount(), 2);
        const ReceiveSequenceRecord& r0 = fresh.lists.receiveSequence(0);
        EXPECT_EQ(r0.name, QStringLiteral("Answer"));
        EXPECT_EQ(hex(r0.sequence), version == 6 ? QStringLiteral("06 ??") : QStringLiteral("06 ?? %%"));
        EXPECT_EQ(r0.answerIndex, 2);
        EXPECT_EQ(r0.active, 0);
        EXPECT_EQ(r0.comment, QStringLiteral("Got %s"));
        EXPECT_EQ(r0.lineBreakAfterComment, 1);
        EXPECT_EQ(r0.snapshotTrigger, 0);
        EXPECT_EQ(r0.stopCommunication, 1);
        EXPECT_EQ(r0.timeStampAfterComment, 1);
        EXPECT_EQ(r0.documentation, version >= 7 ? QStringLiteral("the reply") : QString());
        const ReceiveSequenceRecord& r1 = fresh.lists.receiveSequence(1);
        // Version 7 knows the pause but not the bitmask or the exception, and the sequence comes
        // back empty as a whole, not cut down to "&& 05".
        EXPECT_EQ(hex(r1.sequence), version >= 8 ? QStringLiteral("^^ 0F 01 ~~ 07 && 05") : QString());
        EXPECT_EQ(r1.answerIndex, -1);
        EXPECT_EQ(r1.checksumSpec, version == 9 ? QStringLiteral("XOR:0:-1:0") : QString());
        EXPECT_EQ(r1.checksumValidation, version == 9 ? 2 : 0);
        EXPECT_EQ(fresh.host.generalDocumentation, version >= 7 ? QStringLiteral("about the project") : QString());

        // The file is the current project, not modified, its settings kept as
        // the last used ones.
        EXPECT_EQ(fresh.options.values.paths.projectName, QStringLiteral("Full"));
        EXPECT_EQ(fresh.options.values.paths.projectDirectory, source.folder);
        EXPECT_FALSE(fresh.host.modified);
        EXPECT_EQ(fresh.store.read(QStringLiteral("Communication"), QStringLiteral("CommChannelA"), QString()),
                  c.CommChannelA);
        // The recent list holds the folder and the project name without the .ptp suffix.
        EXPECT_EQ(fresh.store.read(QStringLiteral("Recent"), QStringLiteral("RecentProject1"), QString()),
                  source.folder + QStringLiteral("Full"));
    }
}

// Passing 0 leaves the choice of the format to the save, which writes its choice back into the
// variable.
TEST(ProjectLifecycleRoundTrip, AutomaticVersionIsReportedBack)
{
    ProjectWorld w;
    fillFullProject(w);
    int version = 0;
    ASSERT_TRUE(w.life.saveProjectFile(w.folder, QStringLiteral("A"), version));
    EXPECT_EQ(version, 9);
    // These are the two records that fillFullProject gives a checksum. Without them the project
    // fits into version 8. The checksum validation of receive sequence 1 is still 2 here, so that
    // value alone does not call for version 9.
    w.lists.sendSequence(2).checksumSpec.clear();
    w.lists.receiveSequence(1).checksumSpec.clear();
    // The first save left 9 in the variable. Without this reset the second save would be asked for
    // version 9 explicitly instead of choosing.
    version = 0;
    ASSERT_TRUE(w.life.saveProjectFile(w.folder, QStringLiteral("B"), version));
    EXPECT_EQ(version, 8);
    EXPECT_FALSE(readFileBytes(w.folder + QStringLiteral("B.ptp")).contains("CHECKSUM"));
    EXPECT_TRUE(readFileBytes(w.folder + QStringLiteral("B.ptp")).startsWith("VERSION\r\n8\r\n"));
    EXPECT_EQ(w.options.values.paths.projectName, QStringLiteral("B"));
    EXPECT_EQ(w.host.calls.last(), QStringLiteral("DisableSave"));
}

// ----- reading ----------------------------------------------------------------------------

TEST(ProjectLifecycleRead, WholeProjectReplacesTheOpenOneAndTellsTheWindow)
{
    ProjectWorld w;
    openSmallProject(w);
    placeFixture(w, QStringLiteral("version7.ptp"), QStringLiteral("Seven.ptp"));
    // The whole call list is compared further down, so calls recorded during the preparation have
    // to go first.
    w.host.calls.clear();
    ASSERT_TRUE(w.life.readProjectFile(w.folder, QStringLiteral("Seven"), false));

    EXPECT_EQ(w.lists.sendSeqCount(), 2);
    EXPECT_EQ(w.lists.sendSequence(0).name, QStringLiteral("Hello"));
    // The replaced project had "my doc" at this index. Documentation left over from it would be
    // attached to an unrelated sequence.
    EXPECT_TRUE(w.lists.sendSequence(1).documentation.isEmpty());
    EXPECT_EQ(w.lists.receiveSequence(0).answerIndex, 1);
    EXPECT_EQ(w.options.values.comm.CommChannelB, QStringLiteral("10.0.0.7:3001"));
    // Channel 1 is a COM port, so its flow control stays in Send/Receive.
    EXPECT_EQ(w.options.values.comm.CommFlowControl, 2);
    EXPECT_TRUE(w.options.values.comm.ChannelAliasA.isEmpty());
    EXPECT_EQ(w.options.values.comm.QuorrelSignalingLevel, 0);
    EXPECT_EQ(w.options.values.ContentFilter, 2);
    EXPECT_EQ(w.options.values.paths.projectName, QStringLiteral("Seven"));
    EXPECT_TRUE(w.host.generalDocumentation.isEmpty()); // no .ptn beside it
    // The order is part of the contract: the find window closes before the documentation is
    // exchanged, the save state is reset once the new contents are in, and the panes are refreshed
    // last. The documentation is asked for even though no .ptn file exists, which is how the old
    // text gets emptied.
    const QStringList expected = {
        QStringLiteral("closeFind"),     QStringLiteral("LoadDoc 0 0 0"), QStringLiteral("resetFind"),
        QStringLiteral("DisableSave"),   QStringLiteral("visible 1"),     QStringLiteral("status"),
        QStringLiteral("RefreshSend"),   QStringLiteral("RefreshReceive"), QStringLiteral("ResetDoc")};
    EXPECT_EQ(w.host.calls, expected);
    // The array counts from zero, so index 1 is the second channel.
    EXPECT_EQ(w.optionsHost.channelTexts[1], QStringLiteral("10.0.0.7:3001"));
    // Channel 2 is a network channel, but in mode Send/Receive it is no peer
    // of its own: the recent network channels stay empty.
    EXPECT_TRUE(w.store.list(QStringLiteral("RecentNetworks")).isEmpty());
}

TEST(ProjectLifecycleRead, NetworkChannelsGoToTheRecentListChannelOneFirst)
{
    ProjectWorld w;
    // The first line of the settings block is the communication mode. With mode 1 both channels
    // are peers of their own, so both are recorded, unlike the second channel in the test above.
    writeFileBytes(w.folder + QStringLiteral("Net.ptp"),
                   crlf("VERSION\n8\n\nCOMMSETTINGS\n1\nSERVER:3001\n10.0.0.9:502\n0\n2\n63\n4\n0\n0\n\n"));
    ASSERT_TRUE(w.life.readProjectFile(w.folder, QStringLiteral("Net"), false));
    EXPECT_EQ(w.store.read(QStringLiteral("RecentNetworks"), QStringLiteral("RecentNetwork1"), QString()),
              QStringLiteral("SERVER:3001"));
    EXPECT_EQ(w.store.read(QStringLiteral("RecentNetworks"), QStringLiteral("RecentNetwork2"), QString()),
              QStringLiteral("10.0.0.9:502"));
}

// A speed of 0 is a legal value for this channel and must survive saving and loading, not be taken
// for a missing entry and replaced by a usual speed.
TEST(ProjectLifecycleRead, TapWithoutLineSettingsKeepsSpeedZero)
{
    ProjectWorld source;
    source.options.values.comm.CommChannelA = QStringLiteral("QRL0");
    source.options.values.comm.CommSpeed = 0;
    int version = 0;
    ASSERT_TRUE(source.life.saveProjectFile(source.folder, QStringLiteral("Tap"), version));
    ProjectWorld fresh;
    ASSERT_TRUE(fresh.life.readProjectFile(source.folder, QStringLiteral("Tap"), false));
    EXPECT_EQ(fresh.options.values.comm.CommSpeed, 0);
}

TEST(ProjectLifecycleRead, TheThreeErrorMessagesLeaveTheOpenProject)
{
    // The first case fails because the keyword is matched with its case. The second is one above
    // the highest known version and gets a text of its own. The third breaks off after the
    // sequence, without the two repeat lines that the fourth has. The fourth is readable as a
    // project, so the failure comes from the documentation alone, after the project file has
    // already been parsed.
    const struct {
        const char* file;
        bool documentationFails;
        const char* message;
    } cases[] = {
        {"version\n8\n\n", false, "Error opening project file Bad.ptp"},
        {"VERSION\n10\n\n", false, "Error opening project file Bad.ptp - unknown project file version"},
        {"VERSION\n8\n\nSEND\n0\nS\n41\n", false, "Error opening project file Bad.ptp"},
        {"VERSION\n8\n\nSEND\n0\nS\n41\n0\n5\n\n", true,
         "Error opening project documentation Bad.ptn - check if file is already open in second application, e.g. "
         "Word."},
    };
    // A whole read and an import must fail in the same way, with the same text and without a trace
    // in the open project.
    for (bool import : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            ProjectWorld w;
            openSmallProject(w);
            writeFileBytes(w.folder + QStringLiteral("Bad.ptp"), crlf(c.file));
            // No Bad.ptn is written; the double reports the failure by itself.
            w.host.failDocumentationLoad = c.documentationFails;
            // Taken after the preparation and directly before the read, so that a difference can
            // come from nothing but the read.
            const ProjectState before(w);
            w.host.calls.clear();
            w.optionsHost.calls.clear();
            EXPECT_FALSE(w.life.readProjectFile(w.folder, QStringLiteral("Bad"), import));
            EXPECT_EQ(w.host.messageTexts(), QStringList{QLatin1String(c.message)});
            EXPECT_TRUE(ProjectState(w) == before);
            // Neither the save state nor the panes were touched; the pointer is back.
            for (const QString& call : w.host.calls)
                EXPECT_TRUE(call == u"closeFind" || call.startsWith(u"LoadDoc")) << call.toStdString();
            // The busy pointer has to be set before the file is touched. Its return matters most
            // on these failing paths, where an early exit could skip it.
            EXPECT_EQ(w.optionsHost.calls.first(), QStringLiteral("busy"));
            EXPECT_TRUE(w.optionsHost.calls.contains(QStringLiteral("normal")));
            // The store is new for this case, so an entry here could come from nothing but the
            // failed read.
            EXPECT_TRUE(w.store.list(QStringLiteral("Communication")).isEmpty());
        }
    }
}

// Three sequences give reason for a warning, but the user gets one message that names both causes,
// and the read still counts as successful.
TEST(ProjectLifecycleRead, FilteredOrShortenedSequencesAreReportedOnce)
{
    ProjectWorld w;
    QByteArray longText;
    // Builds "41 41 41 ..." with five characters more than kMinimumSequenceLen. The test relies on
    // maximumSequenceLen() being below that count, since the last check expects the sequence to be
    // cut to the maximum.
    for (int i = 0; i < SequenceLimits::kMinimumSequenceLen + 5; ++i)
        longText += i ? " 41" : "41";
    // Bitmasks and exceptions have no place in a send sequence. The reader removes the mark with
    // its operands, so "41 ^^ 01 02" becomes "41"; operands left behind would be sent as data. The
    // long text is added outside crlf because it holds no line ends.
    writeFileBytes(w.folder + QStringLiteral("Odd.ptp"),
                   crlf("VERSION\n8\n\n"
                        "SEND\n0\nMask\n41 ^^ 01 02\n0\n5\n\n"
                        "SEND\n1\nExcept\n41 ~~ 01\n0\n5\n\n"
                        "SEND\n2\nLong\n")
                       + longText + crlf("\n0\n5\n\n"));
    ASSERT_TRUE(w.life.readProjectFile(w.folder, QStringLiteral("Odd"), false));
    // The message is indexed below, so the test has to stop here if there is none.
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(w.host.messages[0].text.contains(QStringLiteral("Odd.ptp")));
    EXPECT_TRUE(w.host.messages[0].text.contains(QStringLiteral("special characters")));
    EXPECT_TRUE(w.host.messages[0].text.contains(QStringLiteral("shortened")));
    EXPECT_EQ(hex(w.lists.sendSequence(0).sequence), QStringLiteral("41"));
    EXPECT_EQ(w.lists.sendSequence(2).sequence.size(), SequenceLimits::maximumSequenceLen());
}

// ----- import ----------------------------------------------------------------------------

TEST(ProjectLifecycleImport, SequencesAppendedAnswersRemappedRestUntouched)
{
    ProjectWorld w;
    openSmallProject(w);
    placeFixture(w, QStringLiteral("version7.ptp"), QStringLiteral("More.ptp"));
    // The indexes in this file count within the imported file. S1 belongs to send sequence 2 + 1 =
    // 3 of the merged list and R0 to receive sequence 1 + 0 = 1. The general text of the file is
    // dropped, because the open project keeps its own.
    writeFileBytes(w.folder + QStringLiteral("More.ptn"), "G:imported general\r\nS1:second send\r\nR0:first receive\r\n");
    const ProjectState before(w);
    w.host.calls.clear();
    ASSERT_TRUE(w.life.openProject(w.folder + QStringLiteral("More.ptp"), false, true));

    ASSERT_EQ(w.lists.sendSeqCount(), 4);
    EXPECT_EQ(w.lists.sendSequence(1).name, QStringLiteral("Mine 1"));
    EXPECT_EQ(w.lists.sendSequence(1).documentation, QStringLiteral("my doc"));
    EXPECT_EQ(w.lists.sendSequence(2).name, QStringLiteral("Hello"));
    EXPECT_EQ(w.lists.sendSequence(3).name, QStringLiteral("Pause and break"));
    EXPECT_EQ(w.lists.sendSequence(3).documentation, QStringLiteral("second send"));
    ASSERT_EQ(w.lists.receiveSeqCount(), 2);
    EXPECT_EQ(w.lists.receiveSequence(0).answerIndex, 1); // the open project's own answer stays
    EXPECT_EQ(w.lists.receiveSequence(1).name, QStringLiteral("Hello back"));
    EXPECT_EQ(w.lists.receiveSequence(1).answerIndex, 3); // file index 1, appended at 2 + 1
    EXPECT_EQ(w.lists.receiveSequence(1).documentation, QStringLiteral("first receive"));

    EXPECT_EQ(w.options.values.comm, before.comm);
    EXPECT_EQ(w.options.values.ContentFilter, before.filter);
    EXPECT_EQ(w.options.values.paths.projectName, before.name);
    EXPECT_EQ(w.options.values.paths.projectDirectory, before.folder);
    EXPECT_EQ(w.host.generalDocumentation, before.documentation);
    // An import changes the open project without saving it, so it must be marked as modified. A
    // whole read ends in the opposite state.
    EXPECT_TRUE(w.host.modified);
    // The documentation has to be loaded with the list sizes from before the import, here two send
    // sequences and one receive sequence, or the texts would land on the wrong entries.
    EXPECT_TRUE(w.host.calls.contains(QStringLiteral("LoadDoc 1 2 1")));
    EXPECT_FALSE(w.host.calls.contains(QStringLiteral("DisableSave")));
    // An import opens no companion script and records no recent project.
    EXPECT_FALSE(w.host.calls.contains(QStringLiteral("verifyScript 1")));
    EXPECT_TRUE(w.store.list(QStringLiteral("Recent")).isEmpty());
}

TEST(ProjectLifecycleImport, AListThatCannotTakeTheFileKeepsItsSequences)
{
    // The file brings two send sequences to the two already there, and 4 is more than the limit of
    // 3. One of them would still fit, but an import is taken whole or not at all. The receive list
    // has room for 1 + 1 = 2 and must stay unchanged all the same.
    ProjectWorld w(4); // three sequences per list
    openSmallProject(w);
    placeFixture(w, QStringLiteral("version7.ptp"), QStringLiteral("More.ptp"));
    const ProjectState before(w);
    EXPECT_FALSE(w.life.readProjectFile(w.folder, QStringLiteral("More"), true));
    // The list reports its limit first, under its own title, and then the read reports that the
    // file could not be opened.
    ASSERT_EQ(w.host.messages.size(), 2u);
    EXPECT_EQ(w.host.messages[0].text, QStringLiteral("Maximum number of Send Sequences reached"));
    EXPECT_EQ(w.host.messages[0].kind, QStringLiteral("Send Sequence List"));
    EXPECT_EQ(w.host.messages[1].text, QStringLiteral("Error opening project file More.ptp"));
    EXPECT_TRUE(ProjectState(w) == before);
    EXPECT_FALSE(w.host.modified);
}

// ----- saving ----------------------------------------------------------------------------

TEST(ProjectLifecycleSave, FailuresLeaveThePreviousFilesNameAndModifiedState)
{
    // With false the project file itself cannot be written, because of a size limit; with true the
    // documentation double refuses.
    for (bool documentationFails : {false, true}) {
        SCOPED_TRACE(documentationFails);
        ProjectWorld w;
        fillFullProject(w);
        int version = 9;
        ASSERT_TRUE(w.life.saveProjectFile(w.folder, QStringLiteral("P"), version));
        const QByteArray previous = readFileBytes(w.folder + QStringLiteral("P.ptp"));
        w.lists.sendSequence(0).name = QStringLiteral("changed");
        // The successful save above cleared the modified state. It is set again so that a failing
        // save that cleared it would be noticed.
        w.host.EnableSave();
        // A successful save takes over the name it saved under. The differing name shows that a
        // failed one does not.
        w.options.values.paths.projectName = QStringLiteral("Other");
        w.host.calls.clear();
        w.host.failDocumentationSave = documentationFails;
        {
            // The limit lives in this inner block, so it is lifted before the checks below. 64
            // bytes are too few for the full project.
            std::unique_ptr<FileSizeLimit> limit;
            if (!documentationFails)
                limit = std::make_unique<FileSizeLimit>(64);
            EXPECT_FALSE(w.life.saveProjectFile(w.folder, QStringLiteral("P"), version));
        }
        EXPECT_EQ(readFileBytes(w.folder + QStringLiteral("P.ptp")), previous);
        // The exact list also proves that no temporary file remains after the failure.
        EXPECT_EQ(QDir(w.folder).entryList(QDir::Files),
                  (QStringList{QStringLiteral("P.ptn"), QStringLiteral("P.ptp")}));
        EXPECT_EQ(w.host.messageTexts(), QStringList{QStringLiteral("Error while saving the project")});
        EXPECT_TRUE(w.host.modified);
        EXPECT_EQ(w.options.values.paths.projectName, QStringLiteral("Other"));
        EXPECT_EQ(w.optionsHost.calls.last(), QStringLiteral("normal"));
    }
}

// The project file and its documentation are committed together: whichever step
// fails, both files stay as they were and nothing is left beside them.
TEST(ProjectLifecycleSave, TheTwoFilesCommitTogetherOrNotAtAll)
{
    // Names the step at which the save is made to fail: while the documentation is written, or at
    // the very end, when the project file is to take its place and the documentation has already
    // been prepared.
    enum class Failure { None, DocumentationWrite, ProjectCommit };
    struct Case {
        const char* name;
        bool oldDocumentation;
        bool documentationNow;
        Failure failure;
    };
    // The cases combine documentation before and after the save with the point of failure. Emptied
    // documentation means that the old file must vanish on success and come back on failure; first
    // documentation means that a new file must vanish again on failure.
    const Case cases[] = {
        {"new documentation", true, true, Failure::None},
        {"documentation emptied", true, false, Failure::None},
        {"first documentation", false, true, Failure::None},
        {"documentation too big for the disk", true, true, Failure::DocumentationWrite},
        {"project file fails after new documentation", true, true, Failure::ProjectCommit},
        {"project file fails after emptied documentation", true, false, Failure::ProjectCommit},
        {"project file fails after first documentation", false, true, Failure::ProjectCommit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorld w;
        fillFullProject(w);
        const QString ptp = w.folder + QStringLiteral("P.ptp");
        const QString ptn = w.folder + QStringLiteral("P.ptn");
        int version = 9;
        // Has to happen before the first save, so that this save writes no .ptn file.
        if (!c.oldDocumentation)
            w.host.clearDocumentation();
        ASSERT_TRUE(w.life.saveProjectFile(w.folder, QStringLiteral("P"), version));
        ASSERT_EQ(QFile::exists(ptn), c.oldDocumentation);
        if (c.oldDocumentation) {
            // Group read without access for others is set on purpose, so that a replacement file
            // created with other permissions is noticed below.
            ASSERT_TRUE(QFile::setPermissions(ptn, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ReadGroup));
        }
        const QByteArray oldProject = readFileBytes(ptp);
        const QByteArray oldDocumentation = readFileBytes(ptn);

        w.lists.sendSequence(0).name = QStringLiteral("renamed");
        // Clears the texts of the sequences as well as the general one. The success case expects
        // "G:rewritten" as the complete content of the file.
        w.host.clearDocumentation();
        if (c.documentationNow)
            w.host.generalDocumentation =
                c.failure == Failure::DocumentationWrite ? QString(20000, u'x') : QStringLiteral("rewritten");
        w.host.EnableSave();
        w.host.messages.clear();
        std::unique_ptr<FileSizeLimit> limit;
        // Runs in the middle of the save, after the save has begun and before it is finished, so
        // the obstacle appears at a moment the test could not reach from outside. The limit is
        // kept in the outer variable because it has to outlast this call.
        w.host.whileSavingDocumentation = [&] {
            // The 20000 characters chosen above exceed these 4096 bytes, so the write breaks off
            // part of the way.
            if (c.failure == Failure::DocumentationWrite)
                limit = std::make_unique<FileSizeLimit>(4096);
            if (c.failure == Failure::ProjectCommit) {
                // The project file can no longer be replaced: a folder took its name.
                QFile::remove(ptp);
                // The inner folder keeps P.ptp from being empty, so it can neither be replaced by
                // a file nor removed as an empty folder.
                QDir(w.folder).mkpath(QStringLiteral("P.ptp/inside"));
            }
        };
        const bool saved = w.life.saveProjectFile(w.folder, QStringLiteral("P"), version);
        // Lifted before the results are checked, so the limit cannot disturb the test itself.
        limit.reset();

        // P.ptp is in the folder in each case, as a file or as the folder that took its name; the
        // listing below includes both kinds.
        QStringList expectedFiles{QStringLiteral("P.ptp")};
        if (c.failure == Failure::None) {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(w.host.messages.empty());
            EXPECT_TRUE(readFileBytes(ptp).contains("renamed"));
            EXPECT_EQ(readFileBytes(ptn), c.documentationNow ? QByteArray("G:rewritten\r\n") : QByteArray());
            if (c.documentationNow)
                expectedFiles.prepend(QStringLiteral("P.ptn"));
            if (c.documentationNow && c.oldDocumentation) {
                // Qt reports the rights of the current user in a separate group of bits, which
                // depends on who runs the test. The mask leaves these out and keeps owner, group
                // and others.
                const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
                EXPECT_EQ(QFileInfo(ptn).permissions() & ownerGroupOther,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
            }
            EXPECT_FALSE(w.host.modified);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(w.host.messageTexts(), QStringList{QStringLiteral("Error while saving the project")});
            // After a failed project commit P.ptp is a folder, so the old content can be compared
            // only in the other case.
            if (c.failure == Failure::DocumentationWrite) {
                EXPECT_EQ(readFileBytes(ptp), oldProject);
            }
            // The rollback restores the old documentation, or removes the new file where none
            // existed before.
            EXPECT_EQ(QFile::exists(ptn), c.oldDocumentation);
            EXPECT_EQ(readFileBytes(ptn), oldDocumentation);
            if (c.oldDocumentation)
                expectedFiles.prepend(QStringLiteral("P.ptn"));
            EXPECT_TRUE(w.host.modified);
        }
        // No staging or kept copy is left behind.
        EXPECT_EQ(QDir(w.folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                  expectedFiles);
    }
}

// A window that keeps no documentation (a run without one) leaves the file alone.
TEST(ProjectLifecycleSave, AHostWithoutDocumentationLeavesTheFileAlone)
{
    // Uses the plain ProjectHost instead of the test double, to get its default behaviour for
    // documentation.
    MemorySettingsStore store;
    ProgramOptions options(store);
    SequenceLists lists;
    ProjectHost host;
    ProjectLifecycle lifecycle(options, lists, host);
    QTemporaryDir dir;
    // QTemporaryDir gives its path without a trailing slash, but the lifecycle and the lines below
    // join folder and name directly.
    const QString folder = dir.path() + u'/';
    writeFileBytes(folder + QStringLiteral("H.ptn"), "{\\rtf1 kept}");
    // Version 9 can hold documentation, so it is the host and not the format that keeps the file
    // from being written or removed.
    int version = 9;
    ASSERT_TRUE(lifecycle.saveProjectFile(folder, QStringLiteral("H"), version));
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("H.ptn")), QByteArray("{\\rtf1 kept}"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("H.ptn"), QStringLiteral("H.ptp")}));
}

TEST(ProjectLifecycleSave, IllegalVersionIsAnInternalErrorBeforeAnyFile)
{
    ProjectWorld w;
    // The values lie on both sides of the writable range 6 to 9. Version 5 can still be read but
    // not written. Zero is missing here because it asks for the automatic choice.
    for (int version : {1, 5, 10, -1}) {
        EXPECT_TRUE(raisesInternalError([&] { w.life.saveProjectFile(w.folder, QStringLiteral("X"), version); },
                                        INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal project file version"),
                                        QStringLiteral("ProgramSettings")));
    }
    // The check of the version comes before the first file access, so four refused saves leave an
    // empty folder.
    EXPECT_TRUE(QDir(w.folder).entryList(QDir::Files).isEmpty());
}

// The project does have documentation, but this format has no place for it. An existing .ptn file
// is neither overwritten nor removed, and the window is not even asked for its text.
TEST(ProjectLifecycleSave, Version6LeavesTheDocumentationFileAlone)
{
    ProjectWorld w;
    fillFullProject(w);
    writeFileBytes(w.folder + QStringLiteral("Old.ptn"), "G:kept\r\n");
    int version = 6;
    ASSERT_TRUE(w.life.saveProjectFile(w.folder, QStringLiteral("Old"), version));
    EXPECT_EQ(readFileBytes(w.folder + QStringLiteral("Old.ptn")), QByteArray("G:kept\r\n"));
    EXPECT_FALSE(w.host.calls.contains(QStringLiteral("SaveDoc")));
}

TEST(ProjectLifecycleSave, CompanionFilesAreSavedUnderTheirExistingSpelling)
{
    ProjectWorld w;
    fillFullProject(w);
    // On a file system that tells upper from lower case, saving as Win.ptp would leave two project
    // files side by side. The save therefore looks for an existing file whose suffix differs in
    // case and writes to that one.
    writeFileBytes(w.folder + QStringLiteral("Win.PTP"), "old");
    writeFileBytes(w.folder + QStringLiteral("Win.PTN"), "old");
    int version = 0;
    ASSERT_TRUE(w.life.saveProjectFile(w.folder, QStringLiteral("Win"), version));
    EXPECT_EQ(QDir(w.folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("Win.PTN"), QStringLiteral("Win.PTP")}));
    EXPECT_TRUE(readFileBytes(w.folder + QStringLiteral("Win.PTP")).startsWith("VERSION"));
    EXPECT_TRUE(readFileBytes(w.folder + QStringLiteral("Win.PTN")).startsWith("G:about"));
}

// ----- opening ---------------------------------------------------------------------------

TEST(ProjectLifecycleOpen, MissingProjectFile)
{
    ProjectWorld w;
    const QString path = w.folder + QStringLiteral("Nope.ptp");
    EXPECT_FALSE(w.life.openProject(path, true, false));
    EXPECT_EQ(w.host.messageTexts(), QStringList{QStringLiteral("Could not find project file ") + path});
}

TEST(ProjectLifecycleOpen, CompanionScriptRules)
{
    // The editor is expected to receive just "MsgBox 1"; the lines before it are the header of the
    // script file.
    const QByteArray script = crlf("TN_SCRIPTVERSION\n1\n\n\nMsgBox 1\n");
    // The first row is the plain case that opens the script. The second shows that the case of
    // "_auto" and of the suffix does not matter, the last that the case of the project name does.
    // The rows between change one condition each, and that alone keeps the script closed.
    const struct {
        const char* scriptFile;
        bool autoOpen;
        bool import;
        const char* loadedScript;
        bool allowChange;
        bool brokenProject;
        bool opened;
    } cases[] = {
        {"Demo_auto.pts", true, false, "", true, false, true},
        {"Demo_AUTO.PTS", true, false, "", true, false, true},
        {"Demo_auto.pts", false, false, "", true, false, false},   // Welcome dialog, script command
        {"Demo_auto.pts", false, true, "", true, false, false},    // import
        {"Demo_auto.pts", true, false, "Demo_auto", true, false, false}, // already loaded
        {"Demo_auto.pts", true, false, "", false, false, false},   // the user keeps the loaded script
        {"Demo_auto.pts", true, false, "", true, true, false},     // the project fails to read
        {"demo_auto.pts", true, false, "", true, false, false},    // another base name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scriptFile);
        ProjectWorld w;
        // The text "nothing" does not start with the version keyword, so the read fails before a
        // script is considered.
        writeFileBytes(w.folder + QStringLiteral("Demo.ptp"),
                       c.brokenProject ? QByteArray("nothing") : readFileBytes(fixture(QStringLiteral("version7.ptp"))));
        writeFileBytes(w.folder + QLatin1String(c.scriptFile), script);
        w.options.values.paths.scriptName = QLatin1String(c.loadedScript);
        w.host.allowScriptChange = c.allowChange;
        w.life.openProject(w.folder + QStringLiteral("Demo.ptp"), c.autoOpen, c.import);
        // Comparing the result with the expected flag checks both directions, so a script opened
        // against the rules fails as well.
        EXPECT_EQ(w.host.scriptEditorText() == QStringLiteral("MsgBox 1\r\n"), c.opened);
        if (c.opened) {
            // The name follows the spelling of the file found, for example "Demo_AUTO", not the
            // one built from the project name.
            EXPECT_EQ(w.options.values.paths.scriptName, QFileInfo(QLatin1String(c.scriptFile)).completeBaseName());
        }
    }
}

// The script is opened and verified in both runs; what depends on the documentation is which pane
// the user sees first. The mixed spellings .PTP and .Ptn also show that the files are matched
// regardless of the case of their suffix.
TEST(ProjectLifecycleOpen, ScriptPaneComesForwardOnlyWithoutDocumentation)
{
    for (bool documented : {false, true}) {
        ProjectWorld w;
        placeFixture(w, QStringLiteral("version7.ptp"), QStringLiteral("Demo.PTP"));
        writeFileBytes(w.folder + QStringLiteral("Demo_auto.pts"), crlf("TN_SCRIPTVERSION\n1\n\n\nx\n"));
        if (documented)
            writeFileBytes(w.folder + QStringLiteral("Demo.Ptn"), "G:notes\r\n");
        EXPECT_TRUE(w.life.openProject(w.folder + QStringLiteral("Demo.PTP"), true, false));
        EXPECT_EQ(w.host.generalDocumentation.isEmpty(), !documented);
        EXPECT_EQ(w.host.calls.contains(QStringLiteral("showScript")), !documented);
        EXPECT_TRUE(w.host.calls.contains(QStringLiteral("verifyScript 1")));
        EXPECT_EQ(w.options.values.paths.projectName, QStringLiteral("Demo"));
    }
}

TEST(ProjectLifecycleOpen, ByDocumentationFile)
{
    {
        ProjectWorld w;
        const QString path = w.folder + QStringLiteral("None.ptn");
        EXPECT_FALSE(w.life.openProjectNotes(path));
        EXPECT_EQ(w.host.messageTexts(), QStringList{QStringLiteral("Could not find notepad file ") + path});
    }
    {
        // With a project file beside it: that project, no companion script.
        ProjectWorld w;
        placeFixture(w, QStringLiteral("version5.ptp"), QStringLiteral("Five.ptp"));
        writeFileBytes(w.folder + QStringLiteral("Five.PTN"), "G:five\r\n");
        writeFileBytes(w.folder + QStringLiteral("Five_auto.pts"), crlf("TN_SCRIPTVERSION\n1\n\n\nx\n"));
        EXPECT_TRUE(w.life.openProjectNotes(w.folder + QStringLiteral("Five.PTN")));
        // The world started empty, so the two receive sequences prove that the project file was
        // read along with the documentation.
        EXPECT_EQ(w.lists.receiveSeqCount(), 2);
        EXPECT_EQ(w.host.generalDocumentation, QStringLiteral("five"));
        EXPECT_TRUE(w.host.scriptEditorText().isEmpty());
    }
    {
        // Documentation alone: a new project named after it; no project file was read.
        ProjectWorld w;
        openSmallProject(w);
        writeFileBytes(w.folder + QStringLiteral("Notes.ptn"), "G:only notes\r\n");
        // Sets the modified state first, so that the check below shows a real reset.
        w.host.EnableSave();
        // The result is false although the documentation was loaded; a caller cannot take it for
        // an error, and the missing message tells the difference.
        EXPECT_FALSE(w.life.openProjectNotes(w.folder + QStringLiteral("Notes.ptn")));
        EXPECT_TRUE(w.host.messages.empty());
        EXPECT_EQ(w.lists.sendSeqCount(), 0);
        EXPECT_EQ(w.lists.receiveSeqCount(), 0);
        EXPECT_EQ(w.host.generalDocumentation, QStringLiteral("only notes"));
        EXPECT_EQ(w.options.values.paths.projectName, QStringLiteral("Notes"));
        EXPECT_EQ(w.options.values.paths.projectDirectory, w.folder);
        EXPECT_FALSE(w.host.modified);
        // Saving it writes the project file beside the documentation.
        int version = 0;
        // The name and the folder come from the options set by openProjectNotes, the way a plain
        // save without a file dialog would use them.
        ASSERT_TRUE(w.life.saveProjectFile(w.options.values.paths.projectDirectory,
                                           w.options.values.paths.projectName, version));
        EXPECT_TRUE(QFile::exists(w.folder + QStringLiteral("Notes.ptp")));
    }
    {
        // Documentation that fails to load leaves the open project.
        ProjectWorld w;
        openSmallProject(w);
        writeFileBytes(w.folder + QStringLiteral("Notes.ptn"), "G:x\r\n");
        w.host.failDocumentationLoad = true;
        const ProjectState before(w);
        EXPECT_FALSE(w.life.openProjectNotes(w.folder + QStringLiteral("Notes.ptn")));
        // The message carries the full path, unlike the one for a failed project, which names just
        // the file.
        EXPECT_EQ(w.host.messageTexts(),
                  QStringList{QStringLiteral("Error while trying to open notepad file ") + w.folder
                              + QStringLiteral("Notes.ptn")});
        EXPECT_TRUE(ProjectState(w) == before);
    }
}

TEST(ProjectLifecycleNew, EmptiesListsDocumentationAndName)
{
    ProjectWorld w;
    openSmallProject(w);
    w.host.EnableSave();
    w.host.calls.clear();
    w.life.newProject();
    EXPECT_EQ(w.lists.sendSeqCount(), 0);
    EXPECT_EQ(w.lists.receiveSeqCount(), 0);
    EXPECT_TRUE(w.options.values.paths.projectName.isEmpty());
    // The folder and the communication settings outlive the project: a new one starts in the same
    // place and on the same channels.
    EXPECT_EQ(w.options.values.paths.projectDirectory, QStringLiteral("/somewhere/"));
    EXPECT_EQ(w.options.values.comm.CommChannelA, QStringLiteral("COM5"));
    EXPECT_TRUE(w.host.generalDocumentation.isEmpty());
    EXPECT_FALSE(w.host.modified);
    // Matches the calls of a whole read, with clearing in place of loading the documentation. A
    // change of the order in one has to be made in the other.
    const QStringList expected = {
        QStringLiteral("closeFind"), QStringLiteral("clearDoc"),    QStringLiteral("resetFind"),
        QStringLiteral("DisableSave"), QStringLiteral("visible 1"),  QStringLiteral("status"),
        QStringLiteral("RefreshSend"), QStringLiteral("RefreshReceive"), QStringLiteral("ResetDoc")};
    EXPECT_EQ(w.host.calls, expected);
    EXPECT_TRUE(w.optionsHost.calls.contains(QStringLiteral("caption")));
    // The channel display is set again from the kept options, COM5 from the small project and the
    // second channel, which it left alone.
    EXPECT_TRUE(w.optionsHost.calls.contains(QStringLiteral("channels COM5 COM2")));
}
