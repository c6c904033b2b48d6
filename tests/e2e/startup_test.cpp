// The start-up of the program with the headless window: the helper-library check, every
// kind of command-line argument, the Welcome dialog and the "-r" run.
#include "app/programmain.h"
#include "platform/helperlib/helperlibrary.h"
#include "model/productinfo.h"
#include "core/desktopservices.h"
#include "core/representation.h"
#include "core/sequencelimits.h"
#include "settings/projectfile.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives complete program starts through ProgramMain::Main against a headless window, an in-memory
// settings store and files in a temporary folder. A fixture test first writes the settings or
// files it needs, then starts the program with a list of arguments, and afterwards reads the exit
// code, the recorded message boxes, the options and the lists. The window's closeRequest hook
// decides when the main loop ends, so it has to be set before Main is called. Tests of the "-r"
// run also use that hook to see whether the loop was entered at all.
const QString kCrLf = QStringLiteral("\r\n");

// Files of a project made the way the program saves them.
void saveProject(const QString& folder, const QString& name, const QStringList& sendSequences)
{
    // The helper has its own settings store, so saving here leaves no folders or recent files in
    // the store that the program under test reads.
    MemorySettingsStore store;
    ProgramOptions options(store);
    SequenceLists lists;
    ProjectHost host;
    ProjectLifecycle lifecycle(options, lists, host);
    for (const QString& sequence : sendSequences) {
        SendSequenceRecord record;
        record.name = sequence;
        record.sequence.parseText(0, sequence, 100);
        // Inserting at the current count appends, so the records keep the order of sendSequences.
        lists.InsertAction(record, lists.sendSeqCount(), false);
    }
    int version = 0;
    // A failed ASSERT leaves only this helper; the calling test records the failure but carries
    // on.
    ASSERT_TRUE(lifecycle.saveProjectFile(folder, name, version));
}

void saveScript(const QString& folder, const QString& name, const QString& text)
{
    MemorySettingsStore store;
    ProgramOptions options(store);
    SequenceLists lists;
    ProjectHost host;
    ProjectLifecycle lifecycle(options, lists, host);
    // The text takes the way through the host's script editor, because saveScriptFile is given
    // only a folder and a name and saves what the editor holds.
    host.setScriptEditorText(text);
    ASSERT_TRUE(lifecycle.saveScriptFile(folder, name, 1));
}

// Gives each test a new temporary folder as the current folder, plus a program that has not been
// started. The current folder belongs to the whole process, so it is put back in the destructor
// body, which runs before the member dir removes the temporary folder.
class Startup : public ::testing::Test {
protected:
    Startup() : previous(QDir::currentPath())
    {
        // The trailing slash matters: tests append file names directly, and the directories kept
        // in the options are compared with this exact form.
        folder = dir.path() + QLatin1Char('/');
        QDir::setCurrent(dir.path());
        program.window.closeRequest = [] { return true; }; // leave the main loop at once
    }
    ~Startup() override { QDir::setCurrent(previous); }

    int run(const QStringList& arguments) { return program.Main(arguments); }
    // Collects the texts of the message boxes in the order they were shown, so one comparison
    // checks number, order and wording together.
    QStringList texts() const
    {
        QStringList all;
        for (const MessageBoxRequest& m : program.window.messages)
            all << m.text;
        return all;
    }

    QString previous;
    QTemporaryDir dir;
    QString folder;
    MemorySettingsStore store;
    HelperLibrary library;
    // Declared last because it is built from store and library: it is constructed after them and
    // destroyed before them.
    ProgramMain program{store, library};
};

TEST_F(Startup, UnsupportedArgumentsAreEachReportedAndTheOthersStillHandled)
{
    saveProject(folder, QStringLiteral("demo"), {QStringLiteral("A")});
    // The supported arguments stand between the unsupported ones, so stopping at the first bad one
    // would lose the project. "-ri" is refused as a whole and not split into "-r" and "-i".
    EXPECT_EQ(run({"-x", "-i", "notes.txt", "demo.ptp", "-ri"}), ProgramMain::kExitNormal);
    EXPECT_EQ(texts(), (QStringList{"Unsupported command line argument: -x",
                                    "Unsupported command line argument: notes.txt",
                                    "Unsupported command line argument: -ri"}));
    for (const MessageBoxRequest& m : program.window.messages) {
        EXPECT_EQ(m.icon, MessageIcon::Critical);
        EXPECT_EQ(m.title, getApplicationTitle());
    }
    // The project name is kept without the extension: demo.ptp gives demo.
    EXPECT_EQ(program.options().values.paths.projectName, QStringLiteral("demo"));
    EXPECT_EQ(program.lists()->sendSeqCount(), 1);
    EXPECT_EQ(program.window.welcomeShown, 0);
}

TEST_F(Startup, EmptyCommandLineShowsTheWindowAndTheWelcomeDialog)
{
    EXPECT_EQ(run({}), ProgramMain::kExitNormal);
    EXPECT_TRUE(program.window.shown);
    EXPECT_EQ(program.window.welcomeShown, 1);
    EXPECT_TRUE(program.window.messages.isEmpty());
    EXPECT_EQ(program.product().appTitle(), getApplicationTitle());
    // The loop ran; the channels are released at the end.
    EXPECT_EQ(program.engine()->access().localChannel(0), nullptr);
}

TEST_F(Startup, WelcomeDialogSwitchedOff)
{
    // Must be written before run, since the option has to be in the store when the program starts.
    store.write(QStringLiteral("Settings"), QStringLiteral("SkipScriptingWelcomeScreen"), QStringLiteral("true"));
    run({});
    EXPECT_EQ(program.window.welcomeShown, 0);
}

TEST_F(Startup, InvisibleAndMinimized)
{
    // The capital letter is deliberate: "-I" has to work like "-i".
    run({"-I"});
    EXPECT_FALSE(program.window.shown);
    EXPECT_TRUE(program.invisible());
    EXPECT_EQ(program.window.welcomeShown, 0);

    ProgramMain second(store, library);
    // The hook belongs to one window, so a second program needs its own or its main loop is not
    // told to end.
    second.window.closeRequest = [] { return true; };
    second.Main({"-m"});
    EXPECT_TRUE(second.window.shown);
    EXPECT_EQ(second.window.windowState, 1);
}

TEST_F(Startup, ProjectByFullPathOrBareNameInAnyCase)
{
    saveProject(folder, QStringLiteral("Demo"), {QStringLiteral("A"), QStringLiteral("B")});
    // The extension is given in capitals, yet the project must be found and its name kept as Demo,
    // without the extension.
    run({folder + QStringLiteral("Demo.PTP")});
    EXPECT_TRUE(program.window.messages.isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(program.lists()->sendSeqCount(), 2);
    EXPECT_EQ(program.options().values.paths.projectName, QStringLiteral("Demo"));

    ProgramMain second(store, library);
    second.window.closeRequest = [] { return true; };
    // A bare name is looked up in the current folder, which the fixture has set to the temporary
    // one; the option then holds that folder in full.
    second.Main({"Demo.ptp"});
    EXPECT_EQ(second.lists()->sendSeqCount(), 2);
    EXPECT_EQ(second.options().values.paths.projectDirectory, folder);
}

// A name relative to the current folder is kept as the full path: the recent lists and
// the project and script folders still lead to the files when the program is started
// from another folder.
TEST_F(Startup, RelativePathsBecomeFullOnes)
{
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("sub")));
    saveProject(folder + QStringLiteral("sub/"), QStringLiteral("rel"), {QStringLiteral("A")});
    saveScript(folder + QStringLiteral("sub/"), QStringLiteral("job"), QStringLiteral("' job"));
    // The second path takes a detour through "..", and has to be reduced to the same sub/ folder
    // as the first.
    run({"sub/rel.ptp", "./sub/../sub/job.pts"});
    EXPECT_TRUE(program.window.messages.isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(program.options().values.paths.projectDirectory, folder + QStringLiteral("sub/"));
    EXPECT_EQ(program.options().values.paths.scriptDirectory, folder + QStringLiteral("sub/"));
    // Entries of the recent lists hold the full path without the extension.
    EXPECT_EQ(store.read(QStringLiteral("Recent"), QStringLiteral("RecentProject1"), QString()),
              folder + QStringLiteral("sub/rel"));
    EXPECT_EQ(store.read(QStringLiteral("RecentScripts"), QStringLiteral("RecentScript1"), QString()),
              folder + QStringLiteral("sub/job"));
}

TEST_F(Startup, MissingFilesAreReportedByTheirOpening)
{
    // One missing file of each kind: a failure must not keep the next argument from being tried,
    // and each text names the full path although a bare name was given.
    run({"gone.ptp", "gone.pts", "gone.ptn"});
    EXPECT_EQ(texts(), (QStringList{"Could not find project file " + folder + "gone.ptp",
                                    "Could not find script file " + folder + "gone.pts",
                                    "Could not find notepad file " + folder + "gone.ptn"}));
}

TEST_F(Startup, AutoScriptOpensItsProject)
{
    saveProject(folder, QStringLiteral("rig"), {QStringLiteral("X")});
    saveScript(folder, QStringLiteral("rig_auto"), QStringLiteral("' hello"));
    // Only the script is named. The project rig is found from the script name rig_auto by leaving
    // out the ending _auto.
    run({"rig_auto.pts"});
    EXPECT_TRUE(program.window.messages.isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(program.options().values.paths.scriptName, QStringLiteral("rig_auto"));
    EXPECT_EQ(program.options().values.paths.projectName, QStringLiteral("rig"));
    // The script was saved without a line end; it comes back with one added.
    EXPECT_EQ(program.window.scriptEditorText(), QStringLiteral("' hello\r\n"));
}

TEST_F(Startup, DocumentationOpensItsProject)
{
    saveProject(folder, QStringLiteral("doc"), {QStringLiteral("Y")});
    // An empty file is enough here, as the test only needs doc.ptn to exist beside doc.ptp.
    QFile notes(folder + QStringLiteral("doc.ptn"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    run({"doc.ptn"});
    EXPECT_EQ(program.options().values.paths.projectName, QStringLiteral("doc"));
    EXPECT_EQ(program.lists()->sendSeqCount(), 1);
}

// Documentation without a project file beside it opens as a project of its own: that
// is an opened file, so a job given with it runs.
TEST_F(Startup, DocumentationAloneOpensAndTheJobRuns)
{
    saveScript(folder, QStringLiteral("job"), QStringLiteral("Dim a\r\n"));
    QFile notes(folder + QStringLiteral("alone.ptn"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("{\\rtf1\\ansi lab notes\\par}");
    notes.close();
    // The window never asks to close, so only the end of the script run can end the program; if
    // the job did not run, this test would hang.
    program.window.closeRequest = [] { return false; };
    EXPECT_EQ(run({"-i", "alone.ptn", "job.pts", "-r"}), ProgramMain::kExitNormal);
    EXPECT_TRUE(program.window.messages.isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(program.options().values.paths.projectName, QStringLiteral("alone"));
    EXPECT_EQ(program.options().values.paths.projectDirectory, folder);
}

// Stands in for the script host: runScript executes nothing, counts its calls and returns the
// result the test has chosen, so success and failure can be tested without a real script.
class ScriptHostDouble : public HeadlessScripting {
public:
    using HeadlessScripting::HeadlessScripting;
    bool runScript() override
    {
        ++runs;
        return result;
    }
    int runs = 0;
    bool result = true;
};

TEST_F(Startup, SuccessfulRunEndsTheProgram)
{
    ScriptHostDouble host(program.window);
    program.scripting = &host;
    int passes = 0;
    // The limit is a safety stop: should the loop start by mistake, it ends at the 1001st request
    // and the test fails instead of hanging.
    program.window.closeRequest = [&] { return ++passes > 1000; };
    run({"-i", "-r"});
    EXPECT_EQ(host.runs, 1);
    EXPECT_TRUE(program.options().values.paths.skipWelcomeScreen);
    EXPECT_EQ(passes, 0); // the main loop never started
    // Switched off for later starts.
    EXPECT_EQ(store.read(QStringLiteral("Settings"), QStringLiteral("SkipScriptingWelcomeScreen"), QString()),
              QStringLiteral("true"));
}

TEST_F(Startup, FailedRunLeavesTheWindowOpen)
{
    ScriptHostDouble host(program.window);
    host.result = false;
    program.scripting = &host;
    int passes = 0;
    // Returns false for five requests and true at the sixth, so passes above 5 shows that the loop
    // kept running after the failed script.
    program.window.closeRequest = [&] { return ++passes > 5; };
    EXPECT_EQ(run({"-r"}), ProgramMain::kExitNormal);
    EXPECT_EQ(host.runs, 1);
    EXPECT_GT(passes, 5);
}

TEST_F(Startup, FailedRunWithoutAWindowEndsTheProgramWithAnError)
{
    ScriptHostDouble host(program.window);
    host.result = false;
    program.scripting = &host;
    int passes = 0;
    program.window.closeRequest = [&] { return ++passes > 5; };
    // The same failure as with a window, but here it must give an exit code of its own, since
    // nobody could close an invisible program. The arguments are in the other order than in the
    // successful run: "-i" counts even after "-r".
    EXPECT_EQ(run({"-r", "-i"}), ProgramMain::kExitScriptFailed);
    EXPECT_EQ(host.runs, 1);
    EXPECT_EQ(passes, 0); // the main loop never started
}

TEST_F(Startup, TheProgramsOwnHostRunsTheScript)
{
    saveScript(folder, QStringLiteral("job"), QStringLiteral("Dim a\r\na = 1 + 1\r\n"));
    // Nobody closes the program: the end of the run ends it.
    program.window.closeRequest = [] { return false; };
    EXPECT_EQ(run({"-i", "job.pts", "-r"}), ProgramMain::kExitNormal);
    EXPECT_TRUE(program.window.messages.isEmpty()) << texts().join(QLatin1Char('|')).toStdString();

    // The division stands in the second line, which is the line number expected in the message and
    // in lastRunFailure.
    saveScript(folder, QStringLiteral("bad"), QStringLiteral("Dim a\r\na = 1 / 0\r\n"));
    ProgramMain second(store, library);
    second.window.closeRequest = [] { return false; };
    EXPECT_EQ(second.Main({"-i", "bad.pts", "-r"}), ProgramMain::kExitScriptFailed);
    // ASSERT and not EXPECT, because the next check reads element 0.
    ASSERT_EQ(second.window.messages.size(), 1);
    EXPECT_TRUE(second.window.messages[0].text.startsWith(QStringLiteral("Error in line 2\r\nVBScript: Division by zero")))
        << second.window.messages[0].text.toStdString();
    EXPECT_EQ(second.scriptHost().lastRunFailure().left(15), QStringLiteral("Error in line 2"));
}

// The tuning option of the longest sequence holds for the project file read at the
// start, the lists' paste and the sequence clipboard; without it they keep 1024 codes.
TEST_F(Startup, TheLongestSequenceOptionHoldsEverywhere)
{
    // The limit is static and outlives the program objects, so the guard restores the default for
    // later tests, even when an ASSERT leaves this one early.
    const auto restore = qScopeGuard(
        [] { SequenceLimits::setMaximumSequenceLen(SequenceLimits::kDefaultMaximumSequenceLen); });
    QString hex;
    // Builds 2000 two-digit hex codes separated by spaces. The value wraps after 255: i = 255
    // gives "ff" and i = 256 gives "00" again.
    for (int i = 0; i < 2000; ++i)
        hex += QStringLiteral("%1 ").arg(i % 256, 2, 16, QLatin1Char('0'));
    ProjectFileContent content;
    ProjectSendEntry entry;
    entry.name = QStringLiteral("Long");
    entry.sequence.parseText(REPR_HEX, hex, 4096);
    ASSERT_EQ(entry.sequence.size(), 2000);
    content.sendSequences.append(entry);
    QFile file(folder + QStringLiteral("long.ptp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are written directly, not saved by a running program, so the file holds all 2000
    // codes whatever limit is in force.
    file.write(projectFileBytes(content, 8));
    file.close();

    // A limit above the length, one exactly equal to it, and none. The case without the option
    // comes last, so it also shows that a start goes back to 1024 and does not keep the 2000 of
    // the pass before.
    const struct {
        const char* option; // "" for none
        int kept;
    } cases[] = {{"4096", 2000}, {"2000", 2000}, {"", 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        MemorySettingsStore options;
        // For "" nothing is written, so the setting is absent, not present with an empty value.
        if (*c.option)
            options.write(QStringLiteral("Tweaks"), QStringLiteral("MaximumSequenceLen"), QString::fromLatin1(c.option));
        ProgramMain main(options, library);
        main.window.closeRequest = [] { return true; };
        EXPECT_EQ(main.Main({"long.ptp"}), ProgramMain::kExitNormal);
        ASSERT_EQ(main.lists()->sendSeqCount(), 1);
        EXPECT_EQ(main.lists()->sendSequence(0).sequence.size(), c.kept);
        const bool warned = std::any_of(main.window.messages.cbegin(), main.window.messages.cend(),
                                        [](const MessageBoxRequest& m) { return m.text.contains("longer than"); });
        // A warning is due only when codes were cut: 1024 of 2000 warns, while a limit of exactly
        // 2000 does not.
        EXPECT_EQ(warned, c.kept < 2000);

        setClipboardText(hex);
        SendSequenceRecord pasted;
        main.lists()->sendSeq_pasteFromClipboard(pasted, REPR_HEX);
        EXPECT_EQ(pasted.sequence.size(), c.kept);
        SequenceClipboard& clipboard = main.lists()->sequenceClipboard();
        clipboard.takeCopiedText(hex, REPR_HEX);
        EXPECT_EQ(clipboard.clipboardSequence.size(), c.kept);
    }
}

// Without a window nobody can be asked: the characters the files cannot hold are named
// on standard error, and the files are saved as before, with "?" for them.
TEST_F(Startup, WithoutAWindowLostCharactersAreReportedOnStandardError)
{
    program.window.echoMessages = true;
    ASSERT_EQ(run({"-i"}), ProgramMain::kExitNormal);
    SendSequenceRecord record;
    record.name = QStringLiteral("Ω meter");
    program.lists()->InsertAction(record, 0, false);
    program.window.setScriptEditorText(QStringLiteral("MsgBox \"→\"\r\n"));

    // Capturing begins after the start, so only output of the two saves is examined. Their results
    // are kept in variables and checked once the capture has ended.
    testing::internal::CaptureStderr();
    int version = 0;
    const bool projectSaved = program.lifecycle()->saveProjectFile(folder, QStringLiteral("meter"), version);
    const bool scriptSaved = program.lifecycle()->saveScriptFile(folder, QStringLiteral("meter"), 1);
    const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(projectSaved);
    EXPECT_TRUE(scriptSaved);
    // The message has to name the character and its place; index 0 is where the record was
    // inserted.
    EXPECT_TRUE(errors.contains(QStringLiteral("Some characters cannot be kept in the project file")) &&
                errors.contains(QStringLiteral("\"Ω\" in the name of Send Sequence Index 0")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Some characters cannot be kept in the script file")) &&
                errors.contains(QStringLiteral("\"→\" in line 1")))
        << errors.toStdString();
    QFile project(folder + QStringLiteral("meter.ptp"));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    // The name stands on a line of its own, and just the one character is replaced: "Ω meter"
    // becomes "? meter".
    EXPECT_TRUE(project.readAll().contains("\r\n? meter\r\n"));
    QFile script(folder + QStringLiteral("meter.pts"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // Compares only the end, which leaves open what the file holds before the script text.
    EXPECT_TRUE(script.readAll().endsWith("MsgBox \"?\"\r\n"));
}

// Helper functions that report an unsuitable version. libInit packs one version part into each
// byte, so 0x020403 reads as V2.4.3; the other functions just return 0.
class WrongLibrary : public HelperLibraryFunctions {
public:
    std::int32_t libInit() override { return 0x020403; }
    std::int32_t libInitHiresTime(std::int32_t) override { return 0; }
    std::int32_t libGetHiresTime(LibSystemTime*) override { return 0; }
    std::int32_t SioSystemError(char*, std::int32_t) override { return 0; }
};

// Needs no fixture, because the start ends at the library check before demo.ptp is looked for: the
// only message is about the library, although that file was never created.
TEST(StartupLibrary, AWrongHelperLibraryEndsBeforeAnyWindow)
{
    MemorySettingsStore store;
    HelperLibrary library;
    WrongLibrary wrong;
    ProgramMain program(store, library, nullptr, &wrong);
    EXPECT_EQ(program.Main({"demo.ptp"}), ProgramMain::kExitNoHelperLibrary);
    ASSERT_EQ(program.window.messages.size(), 1);
    const MessageBoxRequest& box = program.window.messages[0];
    EXPECT_EQ(box.title, getFullProductTitle());
    EXPECT_EQ(box.icon, MessageIcon::Critical);
    // Only the last part differs, 3 against the required 4, and that is enough to refuse the
    // library.
    EXPECT_EQ(box.text, QStringLiteral("Wrong version of 'TrvFctLb.dll'. Required version is V2.4.4, but the file "
                                       "has V2.4.3.") + kCrLf +
                            QStringLiteral(" Please re-install the application or contact the Travinel support."));
    // The engine does not exist yet at this point, so code that runs after such a start must
    // expect a null pointer.
    EXPECT_EQ(program.engine(), nullptr);
    EXPECT_FALSE(program.window.shown);
}

} // namespace
