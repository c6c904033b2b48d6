// New, open and save of the one loaded script through the lifecycle.
#include "projecttestutil.h"

#include "core/internalerror_capture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The text must use bare "\n": one that already holds "\r\n" would come out as "\r\r\n".
QByteArray crlf(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }

} // namespace

// Both editor settings run through the same steps, each in a fresh world, since the recorded calls
// are compared as a whole list and leftovers from the first pass would break the second.
TEST(ScriptLifecycle, NewScriptEmptiesEditorAndNameBeforeTheCaption)
{
    for (bool external : {false, true}) {
        ProjectWorld w;
        w.options.values.scripting.externalEditorInUse = external;
        w.options.values.paths.scriptDirectory = QStringLiteral("/scripts/");
        w.options.values.paths.scriptName = QStringLiteral("Old");
        w.host.setScriptEditorText(QStringLiteral("x = 1"));
        // The caption reads the name when it is set.
        struct CaptionProbe : ChannelRecordingHost {
            const ProgramOptions* options = nullptr;
            QStringList captions;
            void setWindowCaption() override { captions << options->values.paths.scriptName; }
        } probe;
        probe.options = &w.options;
        // The probe takes over as host of the options only. The lifecycle keeps reporting to
        // w.host, so the caption shows up in probe.captions and not in the call list checked
        // below. The swap has to come before newScript().
        w.options.setHost(&probe);
        w.life.newScript();
        EXPECT_TRUE(w.host.scriptEditorText().isEmpty());
        EXPECT_TRUE(w.options.values.paths.scriptName.isEmpty());
        EXPECT_EQ(w.options.values.paths.scriptDirectory, QStringLiteral("/scripts/"));
        // One empty entry proves two things: the caption is set exactly once, and the name is
        // already cleared by then. In the wrong order the entry would be "Old".
        EXPECT_EQ(probe.captions, QStringList{QString()});
        QStringList expected = {QStringLiteral("clearOutput"), QStringLiteral("DisableScriptSave"),
                                QStringLiteral("lock"), QStringLiteral("status")};
        // With an external editor in use, closing it comes before everything else; the rest of the
        // sequence stays the same.
        if (external)
            expected.prepend(QStringLiteral("closeExternal"));
        EXPECT_EQ(w.host.calls, expected);
    }
}

TEST(ScriptLifecycle, OpenScriptMakesItTheCurrentOne)
{
    ProjectWorld w;
    // Four header lines come before the script text: the marker, the version and two more. The
    // word in the third line shows that its content does not matter. The last line has no line
    // end, and the extension is in capitals although the script is opened as plain "Run".
    writeFileBytes(w.folder + QStringLiteral("Run.PTS"), crlf("TN_SCRIPTVERSION\n1\nreserved\n\nSub Main\nEnd Sub"));
    ASSERT_TRUE(w.life.openScriptFile(w.folder, QStringLiteral("Run"), true));
    // The header is gone, and the unfinished last line "End Sub" has gained a CR LF.
    EXPECT_EQ(w.host.scriptEditorText(), QStringLiteral("Sub Main\r\nEnd Sub\r\n"));
    EXPECT_EQ(w.options.values.paths.scriptName, QStringLiteral("Run"));
    EXPECT_EQ(w.options.values.paths.scriptDirectory, w.folder);
    // The recent list holds the folder and the name without the extension, the same two parts that
    // openScriptFile() takes.
    EXPECT_EQ(w.store.read(QStringLiteral("RecentScripts"), QStringLiteral("RecentScript1"), QString()),
              w.folder + QStringLiteral("Run"));
    EXPECT_TRUE(w.host.calls.contains(QStringLiteral("showScript")));
    EXPECT_EQ(w.host.calls.last(), QStringLiteral("status"));
    // Filling the editor from a file must not count as an edit.
    EXPECT_FALSE(w.host.scriptModified);
}

// The first two cases fail on the header: a version other than 1, then no marker at all. The third
// has a valid start but ends after three lines, before any script text, and so gives the same
// message as a file that does not exist.
TEST(ScriptLifecycle, ScriptThatFailsToReadLeavesTheLoadedOne)
{
    const struct {
        const char* bytes; // nullptr: no file
        const char* message;
    } cases[] = {
        {"TN_SCRIPTVERSION\n2\n\n\nx\n", "Not a valid Travinel script file \r\n"},
        {"just text\n", "Not a valid Travinel script file \r\n"},
        {"TN_SCRIPTVERSION\n1\n\n", "Error while opening the script file\r\n"},
        {nullptr, "Error while opening the script file\r\n"},
    };
    for (const auto& c : cases) {
        ProjectWorld w;
        const QString path = w.folder + QStringLiteral("Bad.pts");
        // With null bytes nothing is written, so the path names no file when the script is opened.
        if (c.bytes)
            writeFileBytes(path, crlf(c.bytes));
        w.options.values.paths.scriptName = QStringLiteral("Loaded");
        w.host.setScriptEditorText(QStringLiteral("kept"));
        EXPECT_FALSE(w.life.openScriptFile(w.folder, QStringLiteral("Bad"), false));
        // Comparing the whole list also proves that a failure is told once. The path follows the
        // message's own line break.
        EXPECT_EQ(w.host.messageTexts(), QStringList{QLatin1String(c.message) + path});
        EXPECT_EQ(w.host.scriptEditorText(), QStringLiteral("kept"));
        EXPECT_EQ(w.options.values.paths.scriptName, QStringLiteral("Loaded"));
        EXPECT_FALSE(w.host.calls.contains(QStringLiteral("showScript")));
        // The "lock" call is made after a failed open too, so it does not depend on a script
        // having been loaded.
        EXPECT_TRUE(w.host.calls.contains(QStringLiteral("lock")));
    }
}

TEST(ScriptLifecycle, ReadScriptFileForIncludes)
{
    ProjectWorld w;
    const QString path = w.folder + QStringLiteral("lib.inc");
    writeFileBytes(path, crlf("TN_SCRIPTVERSION\n1\n\n\nConst A = 1\n"));
    QString text;
    // Unlike openScriptFile(), this takes the full path with its extension and hands the text back
    // through the second argument, without the four header lines.
    ASSERT_TRUE(w.life.readScriptFile(path, text));
    EXPECT_EQ(text, QStringLiteral("Const A = 1\r\n"));
    // The pointer calls must come as a pair, or the window would stay busy after the read.
    EXPECT_EQ(w.optionsHost.calls, (QStringList{QStringLiteral("busy"), QStringLiteral("normal")}));
    EXPECT_TRUE(w.options.values.paths.scriptName.isEmpty()); // an include is no current script
}

TEST(ScriptLifecycle, SaveScriptWritesHeaderAndText)
{
    ProjectWorld w;
    w.host.setScriptEditorText(QStringLiteral("MsgBox \"\u00e4\"\nx = 1"));
    w.host.scriptModified = true;
    ASSERT_TRUE(w.life.saveScriptFile(w.folder, QStringLiteral("Saved"), 1));
    // The umlaut is stored as the single byte E4, not as the two bytes of UTF-8. The bare "\n" in
    // the editor becomes CR LF, and the last line gets a line end it did not have.
    EXPECT_EQ(readFileBytes(w.folder + QStringLiteral("Saved.pts")),
              QByteArray("TN_SCRIPTVERSION\r\n1\r\n\r\n\r\nMsgBox \"\xe4\"\r\nx = 1\r\n"));
    EXPECT_EQ(w.options.values.paths.scriptName, QStringLiteral("Saved"));
    EXPECT_FALSE(w.host.scriptModified);
    // The full list shows that a save neither shows the script again nor touches the output.
    EXPECT_EQ(w.host.calls, (QStringList{QStringLiteral("DisableScriptSave"), QStringLiteral("lock")}));

    // Reading it back gives the text with its line ends.
    ASSERT_TRUE(w.life.openScriptFile(w.folder, QStringLiteral("Saved"), false));
    // The line end added by the save is kept, and reading does not add a second one.
    EXPECT_EQ(w.host.scriptEditorText(), QStringLiteral("MsgBox \"\u00e4\"\r\nx = 1\r\n"));
}

TEST(ScriptLifecycle, FailedSaveKeepsFileNameAndModifiedState)
{
    ProjectWorld w;
    w.host.setScriptEditorText(QStringLiteral("old"));
    ASSERT_TRUE(w.life.saveScriptFile(w.folder, QStringLiteral("S"), 1));
    // The first save takes 30 bytes: 25 for the header and 5 for "old" with its line end. This
    // text needs 527, far over the limit of 64, so the write must break off part way.
    w.host.setScriptEditorText(QString(500, u'n'));
    w.host.scriptModified = true;
    // A name other than "S" makes it visible if the failed save still took over the new name.
    w.options.values.paths.scriptName = QStringLiteral("Other");
    {
        // The block ends the limit before the checks, so that nothing after it runs under the
        // small file size.
        FileSizeLimit limit(64);
        EXPECT_FALSE(w.life.saveScriptFile(w.folder, QStringLiteral("S"), 1));
    }
    // The old content must be complete: neither cut short nor mixed with the start of the new
    // text.
    EXPECT_EQ(readFileBytes(w.folder + QStringLiteral("S.pts")), crlf("TN_SCRIPTVERSION\n1\n\n\nold\n"));
    EXPECT_EQ(w.host.messageTexts(), QStringList{QStringLiteral("Error while saving the script")});
    EXPECT_EQ(w.options.values.paths.scriptName, QStringLiteral("Other"));
    EXPECT_TRUE(w.host.scriptModified);
    // The busy pointer has to be taken back on the failing path as well.
    EXPECT_EQ(w.optionsHost.calls.last(), QStringLiteral("normal"));
}

TEST(ScriptLifecycle, IllegalScriptVersionIsAnInternalErrorBeforeAnyFile)
{
    ProjectWorld w;
    // 0 and 2 are the neighbours of 1, the version that the other saves use.
    for (int version : {0, 2}) {
        EXPECT_TRUE(raisesInternalError([&] { w.life.saveScriptFile(w.folder, QStringLiteral("S"), version); },
                                        INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal script file version"),
                                        QStringLiteral("ProgramSettings")));
    }
    // Had the version been checked only after opening the file, an empty or partial S.pts would be
    // left here.
    EXPECT_TRUE(QDir(w.folder).entryList(QDir::Files).isEmpty());
}
