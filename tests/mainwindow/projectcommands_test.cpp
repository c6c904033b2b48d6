// The project file commands on the real lists, options and project files in a
// temporary folder, with the window's questions, file dialog and run state answered
// by the test.
#include "testcommondialog.h"

#include "core/pathutil.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "mainwindow/filedrop.h"
#include "mainwindow/projectcommands.h"
#include "model/commandline.h"
#include "settings/optionshost.h"
#include "settings/programoptions.h"
#include "settings/projecthost.h"
#include "settings/projectlifecycle.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

using Answer = MessageAnswer;

// The window as the commands and the project files see it.
class CommandsHost : public ProjectHost, public OptionsHost, public ProjectCommandHost {
public:
    // ProjectCommandHost
    QWidget* dialogOwner() override { return &owner; }
    // Records the question before answering it, so a test can check what was asked. Answers are
    // used up from the front: with {No, Yes} the first question gets No, the second Yes, and a
    // third falls back to defaultMessageAnswer.
    MessageAnswer showMessageBox(const MessageBoxRequest& question) override
    {
        questions.append(question);
        if (answers.empty())
            return defaultMessageAnswer(question);
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Leaves two traces: the entry in calls shows when the stop came in relation to other calls,
    // and commRunning shows whether communication survived a cancelled command.
    void execUserStop() override
    {
        calls << QStringLiteral("stop");
        commRunning = false;
    }
    bool projectModified() const override { return modified; }
    bool scriptIdle() const override { return idle; }
    bool takesDrops() const override { return drops; }
    void storeShownDocumentation() override { calls << QStringLiteral("storeDoc"); }
    void showProjectDocumentation() override { calls << QStringLiteral("showNotes"); }
    // A bool is written into the text as 0 or 1, so a call with false is recorded as "verifyScript
    // 0".
    bool VerifyIfSaveActualScript(bool forAutoProject) override
    {
        calls << QStringLiteral("verifyScript %1").arg(forAutoProject);
        return scriptMayGo;
    }
    // Records the file name without its folder, so the expected text does not depend on the
    // temporary directory, as in "openScript job.pts 1".
    bool OpenExistingScript(const QString& path, bool autoLoadProject) override
    {
        calls << QStringLiteral("openScript %1 %2").arg(QFileInfo(path).fileName()).arg(autoLoadProject);
        return true;
    }

    // ProjectHost
    void showCriticalMessage(const QString& text) override { messages << text; }
    // The real lists and project files report changes and saves here, and projectModified() gives
    // the same flag back to the commands. The save question therefore follows what the real
    // classes did, unless a test sets the flag itself.
    void EnableSave() override { modified = true; }
    void DisableSave() override { modified = false; }

    QWidget owner;
    QList<MessageBoxRequest> questions;
    // Unused answers stay queued for later questions, so tests assign a new list before each step
    // instead of appending to it.
    std::deque<Answer> answers;
    QStringList calls;
    QStringList messages;
    bool modified = false;
    bool idle = true;
    bool drops = true;
    bool scriptMayGo = true;
    bool commRunning = false;
};

// Joins the real lists, options, lifecycle and commands to one host that plays all three host
// roles, so a change made in one of them is seen by the others through host.modified.
class ProjectCommandsTest : public ::testing::Test {
protected:
    ProjectCommandsTest()
    {
        lists.setHost(&host);
        options.setHost(&host);
        // The trailing slash is part of the value: tests build paths by plain joining, as in
        // folder + "Demo.ptp", and compare the dialogs' start folder with this exact text.
        folder = QDir(dir.path()).filePath(QStringLiteral("projects")) + QLatin1Char('/');
        // The folder has to exist before the first save, because saving into a missing folder
        // fails.
        QDir().mkpath(folder);
        options.values.paths.projectDirectory = folder;
    }
    ~ProjectCommandsTest() override
    {
        // host is declared after options and lists and so is destroyed before them. Detaching it
        // here keeps them from holding a pointer to a dead host while they are torn down.
        options.setHost(nullptr);
        lists.setHost(nullptr);
    }

    // Parses the text as hex bytes, so "48 49" becomes two bytes, and inserts the record at index
    // sendSeqCount(), which is the end of the list. The insertion marks the project as modified,
    // which many tests rely on.
    void addSend(const QString& name, const QString& hex)
    {
        SendSequenceRecord record;
        record.name = name;
        record.sequence.parseText(REPR_HEX, hex, 1024);
        lists.InsertAction(record, lists.sendSeqCount(), true);
    }
    void addReceive(const QString& name, const QString& hex)
    {
        ReceiveSequenceRecord record;
        record.name = name;
        record.sequence.parseText(REPR_HEX, hex, 1024);
        lists.InsertEvent(record, lists.receiveSeqCount(), true);
    }
    // A saved project of one Send Sequence, open and unmodified.
    void openSavedProject(const QString& name)
    {
        addSend(QStringLiteral("Hello"), QStringLiteral("48 49"));
        int version = 0;
        // Saving gives the project its name and clears the modified flag, so the caller starts
        // with a named project that raises no save question.
        ASSERT_TRUE(lifecycle.saveProjectFile(folder, name, version));
        ASSERT_FALSE(host.modified);
    }
    // The companion script of a project, beside it.
    void writeAutoScript(const QString& projectName)
    {
        // The name is the project name plus "_auto.pts", so project "Demo" gets "Demo_auto.pts" in
        // the same folder.
        QFile script(folder + projectName + QStringLiteral("_auto.pts"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The line ends are written out as CR LF because the file is not opened in text mode,
        // which keeps the bytes the same on all platforms.
        script.write("TN_SCRIPTVERSION\r\n1\r\n\r\n\r\nx = 1\r\n");
    }
    QStringList questionTexts() const
    {
        QStringList texts;
        for (const MessageBoxRequest& q : host.questions)
            texts << q.text;
        return texts;
    }
    QStringList sendNames() const
    {
        QStringList names;
        for (int i = 0; i < lists.sendSeqCount(); ++i)
            names << lists.sendSequence(i).name;
        return names;
    }
    // A file that cannot be opened gives an empty array, so a content check on a missing file
    // fails as an ordinary expectation.
    QByteArray fileBytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The first member, so the folder is removed after the other members are gone.
    QTemporaryDir dir;
    QString folder;
    MemorySettingsStore store;
    ProgramOptions options{store};
    SequenceLists lists;
    CommandsHost host;
    // Built from options, lists and host, which must be declared above it. The same holds for
    // commands, which also takes the lifecycle and the dialog.
    ProjectLifecycle lifecycle{options, lists, host};
    TestCommonDialog dialog;
    ProjectCommands commands{host, lifecycle, options, lists, dialog};
};

const QString kSaveQuestion = QStringLiteral("Save changes for this project?");

// ---- the save question ------------------------------------------------------------------------------

TEST_F(ProjectCommandsTest, SaveQuestionYesSavesNoGoesOnCancelStops)
{
    openSavedProject(QStringLiteral("Demo"));
    const QString file = folder + QStringLiteral("Demo.ptp");
    const QByteArray saved = fileBytes(file);
    struct Case {
        Answer answer;
        bool result;
        bool modifiedAfter;
        bool fileChanged;
    };
    // No lets the caller go on but leaves the project modified and the file untouched, since
    // discarding is left to the caller. Cancel differs from No just in the result, which stops the
    // caller.
    const Case cases[] = {
        {Answer::Yes, true, false, true},
        {Answer::No, true, true, false},
        {Answer::Cancel, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Puts back the file as first saved, so that a save in one case cannot hide or fake a
        // change in the next one.
        QFile::remove(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(saved);
        f.close();
        // Needed in each round, because the Yes case saves and clears the modified flag. The extra
        // sequence also makes the bytes of a real save differ from the saved ones.
        addSend(QStringLiteral("Added"), QStringLiteral("41"));
        ASSERT_TRUE(host.modified);
        host.questions.clear();
        host.answers = {c.answer};
        EXPECT_EQ(commands.VerifyIfSaveActualProject(false), c.result);
        ASSERT_EQ(host.questions.size(), 1);
        const MessageBoxRequest& q = host.questions[0];
        EXPECT_EQ(q.text, kSaveQuestion);
        EXPECT_EQ(q.buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(q.icon, MessageIcon::Question);
        EXPECT_TRUE(q.title.isEmpty()) << "the application title";
        EXPECT_EQ(host.modified, c.modifiedAfter);
        EXPECT_EQ(fileBytes(file) != saved, c.fileChanged);
        EXPECT_TRUE(dialog.requests.isEmpty()) << "a named project is saved without the dialog";
    }

    // Unchanged: nothing asked.
    int version = 0;
    // The Cancel case left the project modified. Saving it directly clears the flag without going
    // through the question.
    ASSERT_TRUE(lifecycle.saveProjectFile(folder, QStringLiteral("Demo"), version));
    host.questions.clear();
    EXPECT_TRUE(commands.VerifyIfSaveActualProject(false));
    EXPECT_TRUE(host.questions.isEmpty());

    // The wording for an "_auto" script that brings its project.
    addSend(QStringLiteral("More"), QStringLiteral("42"));
    // The flag passed as true changes just the wording; Cancel still gives false.
    host.answers = {Answer::Cancel};
    EXPECT_FALSE(commands.VerifyIfSaveActualProject(true));
    EXPECT_EQ(host.questions.last().text,
              QStringLiteral("The new script is a '_auto.pts' script and tries to load its accompanying project file. "
                             "Save changes for the currently open project?"));
}

TEST_F(ProjectCommandsTest, YesOnANewProjectAsksForTheFileAndAFailedOrCancelledSaveStopsTheCaller)
{
    addSend(QStringLiteral("Hello"), QStringLiteral("48 49"));
    ASSERT_TRUE(host.modified);

    // Cancel in the Save Project dialog.
    host.answers = {Answer::Yes};
    // Queues a cancel for the next dialog shown. Yes alone is not enough for a project without a
    // name: with no file chosen nothing is saved, and the caller must hear false.
    dialog.cancel();
    EXPECT_FALSE(commands.VerifyIfSaveActualProject(false));
    ASSERT_EQ(dialog.requests.size(), 1);
    EXPECT_EQ(dialog.requests[0].title, QStringLiteral("Save Project"));
    EXPECT_TRUE(host.modified);

    // A folder that cannot be written: the file reader's message, still modified.
    host.answers = {Answer::Yes};
    // The folder "missing" was not created, so the save itself fails. The chosen name must not be
    // taken over then, or a later save would go to a file that does not exist without asking.
    dialog.choose(QDir(dir.path()).filePath(QStringLiteral("missing/x.ptp")));
    EXPECT_FALSE(commands.VerifyIfSaveActualProject(false));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Error while saving the project")});
    EXPECT_TRUE(host.modified);
    EXPECT_TRUE(options.values.paths.projectName.isEmpty());

    host.answers = {Answer::Yes};
    // The third attempt shows that the two failures left nothing behind: the same unsaved project
    // is still there and can be saved. The project name is stored without its suffix, "First" for
    // "First.ptp".
    dialog.choose(folder + QStringLiteral("First.ptp"));
    EXPECT_TRUE(commands.VerifyIfSaveActualProject(false));
    EXPECT_FALSE(host.modified);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("First.ptp")));
    EXPECT_EQ(options.values.paths.projectName, QStringLiteral("First"));
}

// ---- New, Open, Import ---------------------------------------------------------------------------------

TEST_F(ProjectCommandsTest, NewProjectAsksOnlyForAChangedProject)
{
    openSavedProject(QStringLiteral("Demo"));
    commands.execProjectNew();
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_EQ(lists.sendSeqCount(), 0);
    EXPECT_TRUE(options.values.paths.projectName.isEmpty());
    // Communication is stopped even though there was nothing to ask.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("stop")});

    // Changed: Cancel keeps everything, communication too; No discards.
    addSend(QStringLiteral("Kept"), QStringLiteral("41"));
    host.calls.clear();
    host.answers = {Answer::Cancel};
    commands.execProjectNew();
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Kept")});
    EXPECT_TRUE(host.modified);
    // The question comes before the stop, so a cancelled command leaves a running communication
    // alone.
    EXPECT_TRUE(host.calls.isEmpty());
    host.answers = {Answer::No};
    commands.execProjectNew();
    EXPECT_EQ(lists.sendSeqCount(), 0);
    EXPECT_FALSE(host.modified);
    EXPECT_EQ(questionTexts(), QStringList({kSaveQuestion, kSaveQuestion}));
}

TEST_F(ProjectCommandsTest, OpenProjectStartsInTheProjectFolderAndOpensTheAutoScript)
{
    openSavedProject(QStringLiteral("Demo"));
    writeAutoScript(QStringLiteral("Demo"));
    // Empties the lists and the project name, so what is found after opening can come just from
    // the file. The script name is cleared for the same reason.
    lifecycle.newProject();
    options.values.paths.scriptName.clear();

    dialog.choose(folder + QStringLiteral("Demo.ptp"));
    // An empty start folder means the project directory of the options, as the check of initDir
    // below shows.
    commands.execOpenProjectDialog(QString(), false);
    ASSERT_EQ(dialog.requests.size(), 1);
    const FileDialogRequest& r = dialog.requests[0];
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(r.title, QStringLiteral("Open Project"));
    EXPECT_EQ(r.filter, QStringLiteral("Travinel Project Files (*.ptp)|*.ptp"));
    EXPECT_EQ(r.initDir, folder);
    EXPECT_TRUE(r.fileMustExist);
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Hello")});
    EXPECT_EQ(options.values.paths.projectName, QStringLiteral("Demo"));
    EXPECT_EQ(options.values.paths.scriptName, QStringLiteral("Demo_auto")) << "the auto script came along";
    EXPECT_TRUE(host.calls.contains(QStringLiteral("stop")));

    // A start folder given (the Welcome dialog's), and cancelled: nothing changes.
    const QString samples = QDir(dir.path()).filePath(QStringLiteral("Samples/"));
    dialog.cancel();
    // A start folder that is given wins over the project directory, which is still set at this
    // point.
    commands.execOpenProjectDialog(samples, false);
    EXPECT_EQ(dialog.requests.last().initDir, samples);
    EXPECT_EQ(options.values.paths.projectName, QStringLiteral("Demo"));
    EXPECT_TRUE(host.messages.isEmpty());

    // No project folder: the Documents folder.
    options.values.paths.projectDirectory.clear();
    dialog.cancel();
    commands.execOpenProjectDialog(QString(), false);
    EXPECT_EQ(dialog.requests.last().initDir, getDocumentsFolder());

    // A changed project and Cancel: no dialog at all.
    addSend(QStringLiteral("Changed"), QStringLiteral("43"));
    // The number of dialogs is noted and compared afterwards, because no dialog answer is queued:
    // the save question has to end the command first.
    const int shown = dialog.requests.size();
    host.answers = {Answer::Cancel};
    commands.execOpenProjectDialog(QString(), false);
    EXPECT_EQ(dialog.requests.size(), shown);
}

TEST_F(ProjectCommandsTest, ImportAppendsTheSequencesAndKeepsTheProject)
{
    openSavedProject(QStringLiteral("Other"));
    writeAutoScript(QStringLiteral("Other"));
    lifecycle.newProject();
    // The sequence "Hello" is now just in Other.ptp, while the open project holds "Mine" alone.
    // The order expected after the import, "Mine" then "Hello", proves that the file's sequences
    // are appended and not put in front.
    addSend(QStringLiteral("Mine"), QStringLiteral("4D"));
    int version = 0;
    ASSERT_TRUE(lifecycle.saveProjectFile(folder, QStringLiteral("Mine"), version));

    dialog.choose(folder + QStringLiteral("Other.ptp"));
    commands.execOpenProjectDialog(QString(), true);
    EXPECT_EQ(dialog.requests.last().title, QStringLiteral("Import Sequence List"));
    EXPECT_EQ(sendNames(), QStringList({QStringLiteral("Mine"), QStringLiteral("Hello")}));
    EXPECT_EQ(options.values.paths.projectName, QStringLiteral("Mine"));
    // The lists now differ from Mine.ptp, although the project keeps its name, so the import has
    // to leave it modified.
    EXPECT_TRUE(host.modified);
    EXPECT_TRUE(options.values.paths.scriptName.isEmpty()) << "no auto script on import";

    // A file that went away: the reader's message, the lists unchanged.
    dialog.choose(folder + QStringLiteral("Gone.ptp"));
    // The first import left the project modified. No answers a save question without saving, so
    // the command gets as far as reading the missing file.
    host.answers = {Answer::No};
    commands.execOpenProjectDialog(QString(), true);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Could not find project file ") + folder +
                                         QStringLiteral("Gone.ptp")});
    EXPECT_EQ(lists.sendSeqCount(), 2);
}

// ---- Save, Save As -------------------------------------------------------------------------------------

TEST_F(ProjectCommandsTest, SaveAsProposesTheProjectAndWritesTheChosenFormat)
{
    openSavedProject(QStringLiteral("Demo"));
    addReceive(QStringLiteral("Answer"), QStringLiteral("4F 4B"));
    lists.receiveSequence(0).comment = QStringLiteral("ok");

    // Filter 3 (V1.6): No shows the dialog again with the first type selected; Yes saves.
    dialog.choose(folder + QStringLiteral("Old.ptp"), 3);
    dialog.choose(folder + QStringLiteral("Old.ptp"), 3);
    host.answers = {Answer::No, Answer::Yes};
    EXPECT_TRUE(commands.execSaveProjectAs());
    ASSERT_EQ(dialog.requests.size(), 2);
    for (const FileDialogRequest& r : dialog.requests) {
        EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
        EXPECT_EQ(r.title, QStringLiteral("Save Project"));
        EXPECT_EQ(r.filter, ProjectCommands::kSaveProjectFilter);
        // The type goes back to 1 in the second dialog too, although type 3 was chosen in the
        // first, so an older format has to be picked anew each time.
        EXPECT_EQ(r.filterIndex, 1);
        EXPECT_EQ(r.initDir, folder);
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("ptp"));
        EXPECT_TRUE(r.overwritePrompt);
    }
    // The first proposal is the project folder and name without a suffix. After a refusal the full
    // path chosen before is proposed instead, suffix included.
    EXPECT_EQ(dialog.requests[0].fileName, folder + QStringLiteral("Demo"));
    EXPECT_EQ(dialog.requests[1].fileName, folder + QStringLiteral("Old.ptp")) << "the name last chosen";
    ASSERT_EQ(host.questions.size(), 2);
    const MessageBoxRequest& q = host.questions[0];
    EXPECT_EQ(q.title, QStringLiteral("Save As Travinel V1.6 Project File"));
    EXPECT_EQ(q.text, QStringLiteral("A Travinel V1.6 file does not contain all Travinel V2.1 features. Some "
                                     "additional sequence information and project settings can get lost. Proceed "
                                     "and save in Travinel V1.6 file format?"));
    EXPECT_EQ(q.icon, MessageIcon::Warning);
    EXPECT_EQ(q.buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(q.noIsDefault);
    // The number after VERSION tells the format of the file: type 3 writes 7 here, and the loop
    // below expects 8 for type 2 and 6 for type 4.
    EXPECT_TRUE(fileBytes(folder + QStringLiteral("Old.ptp")).startsWith("VERSION\r\n7\r\n"));
    EXPECT_EQ(options.values.paths.projectName, QStringLiteral("Old"));

    // The other two older formats, and Cancel.
    struct Case {
        int filter;
        const char* versions;
        QByteArray header;
    };
    // Type 2 gets the same header number 8 as the current format further down, so for this case it
    // is the title of the warning that shows which type was taken.
    for (const Case& c : {Case{2, "V1.7-V2.0", "VERSION\r\n8\r\n"}, Case{4, "V1.3-V1.5", "VERSION\r\n6\r\n"}}) {
        host.questions.clear();
        dialog.choose(folder + QStringLiteral("F%1.ptp").arg(c.filter), c.filter);
        host.answers = {Answer::Yes};
        EXPECT_TRUE(commands.execSaveProjectAs());
        ASSERT_EQ(host.questions.size(), 1);
        EXPECT_EQ(host.questions[0].title,
                  QStringLiteral("Save As Travinel %1 Project File").arg(QLatin1String(c.versions)));
        EXPECT_TRUE(fileBytes(folder + QStringLiteral("F%1.ptp").arg(c.filter)).startsWith(c.header));
    }
    dialog.choose(folder + QStringLiteral("Never.ptp"), 4);
    host.answers = {Answer::Cancel};
    // Unlike No, Cancel gives up the whole command: the result is false and no file is written.
    EXPECT_FALSE(commands.execSaveProjectAs());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Never.ptp")));

    // The current format asks nothing.
    host.questions.clear();
    dialog.choose(folder + QStringLiteral("New.ptp"), 1);
    EXPECT_TRUE(commands.execSaveProjectAs());
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_TRUE(fileBytes(folder + QStringLiteral("New.ptp")).startsWith("VERSION\r\n8\r\n"));
}

TEST_F(ProjectCommandsTest, SaveAsAsksBeforeReplacingAProjectFileOfAnotherNameThanTheChosenOne)
{
    openSavedProject(QStringLiteral("Demo"));
    const QString project = folder + QStringLiteral("Demo.ptp");
    const QByteArray before = fileBytes(project);
    // Makes the project differ from the file on disk, so comparing the bytes shows whether the
    // file was replaced or left alone.
    addSend(QStringLiteral("Second"), QStringLiteral("42"));

    // x.ptn chosen: the dialog asked about Demo.ptn only; Demo.ptp would be replaced.
    dialog.choose(folder + QStringLiteral("Demo.ptn"));
    dialog.cancel();
    host.answers = {Answer::No};
    EXPECT_FALSE(commands.execSaveProjectAs());
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_EQ(host.questions[0].text, QStringLiteral("The project file ") + project +
                                          QStringLiteral(" already exists. Do you want to replace it?"));
    EXPECT_EQ(host.questions[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(host.questions[0].noIsDefault);
    EXPECT_EQ(dialog.requests.size(), 2) << "No shows the dialog again";
    EXPECT_EQ(fileBytes(project), before);

    host.questions.clear();
    dialog.choose(folder + QStringLiteral("Demo.ptn"));
    host.answers = {Answer::Yes};
    EXPECT_TRUE(commands.execSaveProjectAs());
    EXPECT_NE(fileBytes(project), before);

    // The chosen name itself was asked about by the dialog; a new name asks nothing.
    host.questions.clear();
    // Two choices for the two calls below: the first replaces Demo.ptp, the second picks Fresh.ptn
    // and writes Fresh.ptp. Neither may lead to a question.
    dialog.choose(project);
    dialog.choose(folder + QStringLiteral("Fresh.ptn"));
    EXPECT_TRUE(commands.execSaveProjectAs());
    EXPECT_TRUE(commands.execSaveProjectAs());
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Fresh.ptp")));
}

TEST_F(ProjectCommandsTest, SaveWritesTheNamedProjectAndStopsCommunicationFirst)
{
    openSavedProject(QStringLiteral("Demo"));
    addSend(QStringLiteral("Second"), QStringLiteral("42"));
    // Set by hand, since no real communication runs here; the stop clears it again.
    host.commRunning = true;
    EXPECT_TRUE(commands.execSaveProject());
    EXPECT_FALSE(host.commRunning);
    EXPECT_TRUE(dialog.requests.isEmpty());
    EXPECT_FALSE(host.modified);
    EXPECT_TRUE(fileBytes(folder + QStringLiteral("Demo.ptp")).contains("Second"));

    // A new project: the dialog; Cancel there gives false.
    lifecycle.newProject();
    dialog.cancel();
    EXPECT_FALSE(commands.execSaveProject());
    EXPECT_EQ(dialog.requests.size(), 1);
    EXPECT_TRUE(dialog.requests[0].fileName.isEmpty()) << "no name proposed for a new project";
}

// ---- Swap, recent projects ------------------------------------------------------------------------------

TEST_F(ProjectCommandsTest, SwapConfirmsStoresTheShownDocumentationAndCarriesIt)
{
    addSend(QStringLiteral("S"), QStringLiteral("41"));
    lists.sendSequence(0).documentation = QStringLiteral("about S");
    addReceive(QStringLiteral("R"), QStringLiteral("42"));
    // Adding the sequences marked the project as modified. Without this reset the save question
    // would come before the swap question and take the queued answer.
    host.modified = false;

    host.answers = {Answer::Cancel};
    commands.execSwapSequenceList();
    ASSERT_EQ(host.questions.size(), 1);
    const MessageBoxRequest& q = host.questions[0];
    EXPECT_EQ(q.title, QStringLiteral("Swap Send and Receive Sequence List"));
    EXPECT_EQ(q.buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(q.cancelIsDefault);
    EXPECT_EQ(q.icon, MessageIcon::Warning);
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("S")});
    // The stop comes before the confirmation here, so communication ends even when the swap is
    // cancelled.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("stop")});

    host.calls.clear();
    host.answers = {Answer::Ok};
    commands.execSwapSequenceList();
    // The order matters: text still being edited is stored before the lists change, so it moves
    // along with its sequence, and the documentation is shown again once the swap is done.
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("stop"), QStringLiteral("storeDoc"), QStringLiteral("showNotes")}));
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("R")});
    ASSERT_EQ(lists.receiveSeqCount(), 1);
    EXPECT_EQ(lists.receiveSequence(0).documentation, QStringLiteral("about S"));
    EXPECT_TRUE(host.modified);

    // A changed project is offered to be saved first; Cancel there swaps nothing.
    host.questions.clear();
    host.answers = {Answer::Cancel};
    commands.execSwapSequenceList();
    // The swap just made left the project modified. A single question in the list shows that
    // Cancel ended the command before the swap confirmation was reached.
    EXPECT_EQ(questionTexts(), QStringList{kSaveQuestion});
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("R")});
}

TEST_F(ProjectCommandsTest, RecentProjectOpensItsPathWithAnAmpersand)
{
    // The ampersand is in the folder and in the file name, because menu texts treat it as a
    // shortcut mark and a path must not lose it on the way.
    const QString odd = folder + QStringLiteral("R&D");
    QDir().mkpath(odd);
    addSend(QStringLiteral("Lab"), QStringLiteral("4C"));
    int version = 0;
    ASSERT_TRUE(lifecycle.saveProjectFile(odd + QLatin1Char('/'), QStringLiteral("Lab & Co"), version));
    lifecycle.newProject();
    addSend(QStringLiteral("Unsaved"), QStringLiteral("55"));

    host.answers = {Answer::Cancel};
    // The path is passed without ".ptp", unlike the choices from the file dialog.
    commands.openRecentProject(odd + QStringLiteral("/Lab & Co"));
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Unsaved")});
    host.answers = {Answer::No};
    commands.openRecentProject(odd + QStringLiteral("/Lab & Co"));
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Lab")});
    EXPECT_EQ(options.values.paths.projectName, QStringLiteral("Lab & Co"));
    EXPECT_FALSE(host.calls.contains(QStringLiteral("stop"))) << "the File menu is enabled only while stopped";
}

// ---- dropped files -----------------------------------------------------------------------------------------

QMimeData* filesData(const QStringList& paths)
{
    // The caller owns the object returned; the tests put it into a unique_ptr.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

TEST_F(ProjectCommandsTest, DropOpensTheFirstFileOfAKnownKind)
{
    struct Case {
        QStringList files;
        bool accepted;
        QString file;
        int kind;
    };
    // The files are looked through in order and the first known kind wins: a.txt is skipped and
    // b.PTN is taken before c.ptp. Upper and lower case do not matter, and a trailing space is
    // accepted and kept in the path. A file named just "ptp" has no suffix and is refused.
    const Case cases[] = {
        {{QStringLiteral("/t/a.txt"), QStringLiteral("/t/b.PTN"), QStringLiteral("/t/c.ptp")}, true,
         QStringLiteral("/t/b.PTN"), CMDARG_DOCUMENTATION},
        {{QStringLiteral("/t/s.Pts")}, true, QStringLiteral("/t/s.Pts"), CMDARG_SCRIPT},
        {{QStringLiteral("/t/p.ptp ")}, true, QStringLiteral("/t/p.ptp "), CMDARG_PROJECT},
        {{QStringLiteral("/t/a.txt"), QStringLiteral("/t/ptp")}, false, QString(), 0},
        {{}, false, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(',')).toStdString());
        std::unique_ptr<QMimeData> data(filesData(c.files));
        QString file;
        int kind = -1;
        EXPECT_EQ(getDroppedFile(data.get(), file, kind), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(file, c.file);
            EXPECT_EQ(kind, c.kind);
        }
        // The drag check must agree with getDroppedFile, so the pointer does not promise a drop
        // that is then refused.
        EXPECT_EQ(commands.fileDragOver(data.get()), c.accepted);
    }
    QMimeData text;
    text.setText(QStringLiteral("/t/c.ptp"));
    EXPECT_FALSE(commands.fileDragOver(&text)) << "text is no file list";
    QMimeData remote;
    // The suffix fits, but the address is not a local file, so there is no path to open.
    remote.setUrls({QUrl(QStringLiteral("https://travinel.example/c.ptp"))});
    EXPECT_FALSE(commands.fileDragOver(&remote)) << "only local files";
    QString file;
    int kind = 0;
    EXPECT_FALSE(getDroppedFile(nullptr, file, kind));
}

TEST_F(ProjectCommandsTest, DropOpensAfterTheDropHasEndedAndStopsCommunicationFirst)
{
    openSavedProject(QStringLiteral("Dropped"));
    lifecycle.newProject();
    addSend(QStringLiteral("Unsaved"), QStringLiteral("55"));
    host.commRunning = true;
    std::unique_ptr<QMimeData> data(filesData({folder + QStringLiteral("Dropped.ptp")}));

    // Cancel at the question: nothing dropped, communication goes on.
    host.answers = {Answer::Cancel};
    // The drop just notes the file and returns; the question and the opening follow from the event
    // loop.
    commands.fileDragDrop(data.get());
    EXPECT_TRUE(host.questions.isEmpty()) << "nothing happens inside the drop";
    // Lets the event loop run, so the postponed opening takes place before the checks.
    QTest::qWait(20);
    EXPECT_EQ(questionTexts(), QStringList{kSaveQuestion});
    // The save question is asked before communication is stopped, so Cancel costs the user
    // nothing.
    EXPECT_TRUE(host.commRunning);
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Unsaved")});

    host.answers = {Answer::No};
    commands.fileDragDrop(data.get());
    QTest::qWait(20);
    EXPECT_FALSE(host.commRunning);
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Hello")});
    EXPECT_EQ(options.values.paths.projectName, QStringLiteral("Dropped"));
}

TEST_F(ProjectCommandsTest, DropIsRefusedWhileAScriptRunsOrADialogIsOpen)
{
    openSavedProject(QStringLiteral("Dropped"));
    lifecycle.newProject();
    std::unique_ptr<QMimeData> data(filesData({folder + QStringLiteral("Dropped.ptp")}));
    // A running script, then an open dialog.
    for (int i = 0; i < 2; ++i) {
        // Round 0 has a running script while drops are allowed, round 1 an idle script while drops
        // are refused, so each condition is tested on its own.
        host.idle = i != 0;
        host.drops = i == 0;
        EXPECT_FALSE(commands.fileDragOver(data.get()));
        commands.fileDragDrop(data.get());
        QTest::qWait(20);
        // The list was emptied by newProject, so a count of 0 means the file was not opened;
        // opening it would have brought in "Hello".
        EXPECT_EQ(lists.sendSeqCount(), 0);
    }
    // A script that starts between the drop and its opening.
    host.idle = true;
    commands.fileDragDrop(data.get());
    host.idle = false;
    QTest::qWait(20);
    EXPECT_EQ(lists.sendSeqCount(), 0);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(ProjectCommandsTest, DroppedScriptsAndDocumentationTakeTheirOwnRoads)
{
    QFile notes(folder + QStringLiteral("Notes.ptn"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    addSend(QStringLiteral("Unsaved"), QStringLiteral("55"));

    // A script asks the script's question, not the project's.
    host.scriptMayGo = false;
    // The refusal ends the command before the stop, which is why the expected calls below show two
    // script questions but one stop and one opening.
    EXPECT_FALSE(commands.openDroppedFile(folder + QStringLiteral("job.pts"), CMDARG_SCRIPT));
    host.scriptMayGo = true;
    EXPECT_TRUE(commands.openDroppedFile(folder + QStringLiteral("job.pts"), CMDARG_SCRIPT));
    // The script question gets 0, the ordinary wording without the project, while the opening gets
    // 1, so the script may bring its own project along.
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("verifyScript 0"), QStringLiteral("verifyScript 0"),
                                       QStringLiteral("stop"), QStringLiteral("openScript job.pts 1")}));
    // The project has an unsaved sequence at this point, so an empty list shows that its question
    // was really left out.
    EXPECT_TRUE(host.questions.isEmpty());

    // Documentation without its project: a new project named after it.
    host.answers = {Answer::No};
    // Just Notes.ptn exists in the folder, with no Notes.ptp beside it. No discards the unsaved
    // sequence, which leaves an empty list under the name "Notes".
    EXPECT_TRUE(commands.openDroppedFile(folder + QStringLiteral("Notes.ptn"), CMDARG_DOCUMENTATION));
    EXPECT_EQ(questionTexts(), QStringList{kSaveQuestion});
    EXPECT_EQ(lists.sendSeqCount(), 0);
    EXPECT_EQ(options.values.paths.projectName, QStringLiteral("Notes"));
}

} // namespace
