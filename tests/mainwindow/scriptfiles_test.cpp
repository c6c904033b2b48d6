// The script file commands of the window with their questions and file dialogs: New,
// Open (with the project of an "_auto" script), Save, Save As, the recent scripts, the
// save question, and the file dialog of the script objects.
#include "core/pathutil.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scripteditorpane.h"
#include "mainwindow/scriptoutputpane.h"
#include "scripting/commands/scriptfilechooser.h"
#include "scripting/scriptwindow.h"
#include "settings/scriptfile.h"
#include "testcommondialog.h"
#include "windowrig.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The usual save question. Opening an "_auto" project's script has a wording of its own, checked
// in the first test.
const QString kQuestion = QStringLiteral("Save changes for this script ?");

// Each test gets a fresh window, a fresh temporary folder and empty lists of messages and dialog
// requests. Tests set rig.answers and the dialog's replies before the call that asks, then read
// back what was asked.
class ScriptFilesTest : public ::testing::Test {
protected:
    ScriptFilesTest()
    {
        // The slash at the end lets the tests append file names directly, and is part of the value
        // that scriptDirectory and initDir are compared with.
        folder = dir.path() + u'/';
        rig.options.values.paths.scriptDirectory = folder;
    }

    ScriptEditorPane& pane() { return rig.window.scriptPane(); }
    ScriptFileCommands& files() { return pane().files(); }
    QString text() { return rig.window.projectHost().scriptEditorText(); }
    const PathOptions& paths() { return rig.options.values.paths; }
    QStringList questions() const
    {
        QStringList texts;
        for (const MessageBoxRequest& m : rig.messages)
            texts << m.text;
        return texts;
    }
    // A file that cannot be read gives a marker instead of an empty text, so it is not mistaken
    // for an empty script and shows up in the failure message.
    QString fileText(const QString& path)
    {
        QString t;
        return readScriptFileText(path, t) == ScriptFileStatus::Ok ? t : QStringLiteral("<unreadable>");
    }
    // A failed ASSERT leaves only this helper; the calling test goes on, already marked as failed.
    void writeScript(const QString& name, const QString& body) { ASSERT_TRUE(writeScriptFile(folder + name, body)); }
    // A loaded script Demo with unsaved changes.
    void modifiedDemo()
    {
        // File and editor differ on purpose, "saved" against "changed", so a later look at the
        // file tells whether a save took place. The save state is switched on last, after the
        // loading.
        writeScript(QStringLiteral("Demo.pts"), QStringLiteral("saved\r\n"));
        ASSERT_TRUE(rig.window.OpenExistingScript(folder + QStringLiteral("Demo.pts"), false));
        rig.window.projectHost().setScriptEditorText(QStringLiteral("changed\r\n"));
        files().EnableScriptSave();
    }
    void makeProject(const QString& name)
    {
        // Starts from an empty project and returns to one after saving, so the file exists but is
        // not the open project. Callers open the one they need themselves.
        rig.lifecycle->newProject();
        int version = 0;
        ASSERT_TRUE(rig.lifecycle->saveProjectFile(folder, name, version));
        rig.lifecycle->newProject();
    }

    WindowRig rig;
    // Bound to a member of rig, so rig has to be declared before it.
    TestCommonDialog& dialog = rig.commonDialog;
    QTemporaryDir dir;
    QString folder;
};

TEST_F(ScriptFilesTest, TheSaveQuestionAndItsAnswers)
{
    struct Case {
        const char* what;
        bool modified;
        bool forAutoProject;
        // No value means that no question is expected; then neither an answer is set nor a message
        // looked for.
        std::optional<MessageAnswer> answer;
        bool result;
        const char* fileAfter;
        bool modifiedAfter;
    };
    // Yes and No both return true, so the caller may go on; Cancel returns false. After No the
    // script still counts as modified, because the function drops nothing itself and leaves that
    // to the caller. The last case differs from "No drops" only in the wording of the question.
    const Case cases[] = {
        {"nothing to save", false, false, std::nullopt, true, "saved\r\n", false},
        {"Yes saves", true, false, MessageAnswer::Yes, true, "changed\r\n", false},
        {"No drops", true, false, MessageAnswer::No, true, "saved\r\n", true},
        {"Cancel keeps", true, false, MessageAnswer::Cancel, false, "saved\r\n", true},
        {"for a project's script", true, true, MessageAnswer::No, true, "saved\r\n", true},
    };
    for (const Case& c : cases) {
        // Cleared before the demo is loaded again. The single message counted below therefore also
        // shows that OpenExistingScript() asks nothing of its own, even when the case before left
        // unsaved changes.
        rig.messages.clear();
        // Writes the file anew as well, which undoes the "changed" text saved by the Yes case.
        modifiedDemo();
        if (!c.modified)
            files().DisableScriptSave();
        if (c.answer)
            rig.answers = {*c.answer};
        EXPECT_EQ(files().VerifyIfSaveActualScript(c.forAutoProject), c.result) << c.what;
        EXPECT_EQ(fileText(folder + QStringLiteral("Demo.pts")), QString::fromLatin1(c.fileAfter)) << c.what;
        EXPECT_EQ(files().scriptModified(), c.modifiedAfter) << c.what;
        if (!c.answer) {
            EXPECT_TRUE(rig.messages.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(rig.messages.size(), 1) << c.what;
        EXPECT_EQ(rig.messages[0].text,
                  c.forAutoProject ? QStringLiteral("The new project tries to load an accompanying '_auto.pts' script "
                                                    "file. Save changes for the currently open script?")
                                   : kQuestion)
            << c.what;
        EXPECT_EQ(rig.messages[0].icon, MessageIcon::Question);
        EXPECT_EQ(rig.messages[0].buttons, MessageButtons::YesNoCancel);
    }
}

TEST_F(ScriptFilesTest, NewScriptAsksThenEmptiesEditorOutputAndName)
{
    modifiedDemo();
    pane().output().SetUserOutput(QStringLiteral("out"), false, false, false, 10);
    // Cancel has to leave both the editor text and the script name alone.
    rig.answers = {MessageAnswer::Cancel};
    files().execNewScript();
    EXPECT_EQ(text(), QStringLiteral("changed\r\n"));
    EXPECT_EQ(paths().scriptName, QStringLiteral("Demo"));

    rig.answers = {MessageAnswer::No};
    files().execNewScript();
    EXPECT_TRUE(text().isEmpty());
    EXPECT_TRUE(paths().scriptName.isEmpty());
    // The name is emptied but the folder stays, so the next dialog still starts there.
    EXPECT_EQ(paths().scriptDirectory, folder);
    EXPECT_FALSE(files().scriptModified());
    EXPECT_EQ(rig.child<QTabBar>("tsTabDocAndScript")->count(), 2);
    EXPECT_EQ(questions(), QStringList({kQuestion, kQuestion}));
    // Nothing to save: no question.
    files().execNewScript();
    // Still the two questions from before: the New answered with No left the script unmodified.
    EXPECT_EQ(rig.messages.size(), 2);
}

TEST_F(ScriptFilesTest, OpenScriptFromTheDialog)
{
    writeScript(QStringLiteral("Run.pts"), QStringLiteral("Sub Main\r\nEnd Sub\r\n"));
    // The reply is set before the command runs. A cancelled dialog is recorded too, so the
    // requests below are numbered by dialogs shown, not by files opened.
    dialog.cancel();
    files().execOpenScriptDialog(QString());
    ASSERT_EQ(dialog.requests.size(), 1);
    EXPECT_EQ(dialog.requests[0].title, QStringLiteral("Open Script"));
    EXPECT_EQ(dialog.requests[0].filter, QStringLiteral("Travinel Script Files (*.pts)|*.pts"));
    // An empty argument falls back to the script folder of the options; the folder passed further
    // down goes before it.
    EXPECT_EQ(dialog.requests[0].initDir, folder);
    EXPECT_TRUE(dialog.requests[0].fileMustExist);
    EXPECT_TRUE(paths().scriptName.isEmpty());

    // Leaves the script tab first, so that index 1 at the end shows that opening a script brings
    // its tab to the front.
    rig.child<QTabBar>("tsTabDocAndScript")->setCurrentIndex(0);
    dialog.choose(folder + QStringLiteral("Run.pts"));
    files().execOpenScriptDialog(QStringLiteral("/start/here/"));
    EXPECT_EQ(dialog.requests[1].initDir, QStringLiteral("/start/here/"));
    EXPECT_EQ(text(), QStringLiteral("Sub Main\r\nEnd Sub\r\n"));
    EXPECT_EQ(paths().scriptName, QStringLiteral("Run"));
    EXPECT_EQ(pane().title(), QStringLiteral("Script Editor for Run.pts"));
    EXPECT_TRUE(rig.window.windowTitle().endsWith(QStringLiteral(" - Script: Run")));
    EXPECT_EQ(rig.child<QTabBar>("tsTabDocAndScript")->currentIndex(), 1);
    EXPECT_FALSE(files().scriptModified());

    // Without a script folder the dialog starts in Documents.
    rig.options.values.paths.scriptDirectory.clear();
    dialog.cancel();
    files().execOpenScriptDialog(QString());
    EXPECT_EQ(dialog.requests[2].initDir, getDocumentsFolder());
}

TEST_F(ScriptFilesTest, AnAutoScriptBringsItsProjectAlong)
{
    struct Case {
        const char* what;
        const char* script;
        bool projectFile;
        const char* openProject;
        // The open project has changes; the answer to its question.
        std::optional<MessageAnswer> projectAnswer;
        const char* projectAfter;
    };
    // The project name is the script name without "_auto" in either case: "Test_AUTO" leads to
    // Test.ptp. "Testauto" has no underscore and leaves the project Other open although Test.ptp
    // exists.
    const Case cases[] = {
        {"upper-case _AUTO, another project open", "Test_AUTO", true, "Other", std::nullopt, "Test"},
        {"lower-case _auto, a changed project dropped", "Test_auto", true, "Other", MessageAnswer::No, "Test"},
        {"the changed project's question cancelled", "Test_auto", true, "Other", MessageAnswer::Cancel, "Other"},
        {"its project is open", "Test_auto", true, "Test", std::nullopt, "Test"},
        {"no project file", "Test_auto", false, "Other", std::nullopt, "Other"},
        {"no _auto", "Testauto", true, "Other", std::nullopt, "Other"},
    };
    for (const Case& c : cases) {
        // A folder for each case, so no Test.ptp of an earlier case is found by "no project file".
        // Pointing the member folder at it redirects makeProject() and writeScript() as well.
        QTemporaryDir where;
        folder = where.path() + u'/';
        makeProject(QStringLiteral("Other"));
        if (c.projectFile)
            makeProject(QStringLiteral("Test"));
        // Comes after both makeProject() calls, since each of them ends with a new project open.
        ASSERT_TRUE(rig.lifecycle->openProject(folder + QString::fromLatin1(c.openProject) + QStringLiteral(".ptp"),
                                               false, false));
        if (c.projectAnswer) {
            // Marks the project as changed, which is what brings up the question; the script
            // itself has no changes and asks nothing.
            rig.window.EnableSave();
            rig.answers = {*c.projectAnswer};
        }
        writeScript(QString::fromLatin1(c.script) + QStringLiteral(".pts"), QStringLiteral("x\r\n"));
        // Drops whatever the preparation reported, so the count below belongs to the opening of
        // the script.
        rig.messages.clear();
        rig.commonDialog.choose(folder + QString::fromLatin1(c.script) + QStringLiteral(".pts"));
        files().execOpenScriptDialog(QString());
        // Holds for Cancel too: that answer keeps the project Other but does not hold back the
        // script.
        EXPECT_EQ(paths().scriptName, QString::fromLatin1(c.script)) << c.what;
        // The project is asked about only when it has changes.
        if (c.projectAnswer) {
            ASSERT_EQ(questions().size(), 1) << c.what;
            EXPECT_TRUE(questions()[0].startsWith(QStringLiteral("The new script is a '_auto.pts' script")));
        } else {
            EXPECT_TRUE(questions().isEmpty()) << c.what;
        }
        EXPECT_EQ(paths().projectName, QString::fromLatin1(c.projectAfter)) << c.what;
        // After Cancel the project still has its changes. Without this, the newProject() in the
        // next case's makeProject() would start from a changed project.
        rig.window.projectHost().DisableSave();
    }
}

TEST_F(ScriptFilesTest, SaveAsWritesNamePtsAndAsksBeforeReplacingAnotherFile)
{
    struct Case {
        const char* chosen;
        const char* written;
    };
    // A .txt ending is replaced, an unknown one is kept and .pts added, and a name without an
    // ending gets .pts.
    const Case cases[] = {{"demo.txt", "demo.pts"}, {"my.script", "my.script.pts"}, {"plain", "plain.pts"}};
    for (const Case& c : cases) {
        // The chosen name serves as the script text, so each file shows which save wrote it. The
        // file ends with a line break the editor text lacks: "plain" is stored as "plain\r\n".
        rig.window.projectHost().setScriptEditorText(QString::fromLatin1(c.chosen));
        dialog.choose(folder + QString::fromLatin1(c.chosen));
        EXPECT_TRUE(files().execSaveScriptAs()) << c.chosen;
        EXPECT_EQ(fileText(folder + QString::fromLatin1(c.written)), QString::fromLatin1(c.chosen) + "\r\n");
        // The name as chosen must not be left behind as a second file.
        EXPECT_FALSE(QFileInfo::exists(folder + QString::fromLatin1(c.chosen))) << c.chosen;
    }
    // The request made for "plain", which is why it proposes the name of the save before it. The
    // reference points into the list and must not be used once another dialog adds to it.
    const FileDialogRequest& request = dialog.requests.last();
    EXPECT_EQ(request.title, QStringLiteral("Save Script"));
    EXPECT_EQ(request.filter, QStringLiteral("Travinel Script File (*.pts)|*.pts"));
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::Save);
    EXPECT_TRUE(request.overwritePrompt);
    // Named after the last save, the dialog proposes it.
    EXPECT_EQ(request.fileName, folder + QStringLiteral("my.script"));
    EXPECT_EQ(rig.child<QAction>("mnuScriptingSaveScript")->property("itemEnabled").toBool(), false);

    // demo.txt again: demo.pts exists and is not what the dialog asked about.
    rig.window.projectHost().setScriptEditorText(QStringLiteral("second\r\n"));
    // Two replies in a row: the first dialog chooses demo.txt, and after No to replacing demo.pts
    // the dialog comes back and takes the cancel. That cancel is what makes the save return false.
    dialog.choose(folder + QStringLiteral("demo.txt"));
    dialog.cancel();
    rig.answers = {MessageAnswer::No};
    EXPECT_FALSE(files().execSaveScriptAs());
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_EQ(rig.messages[0].text, QStringLiteral("The script file ") + folder +
                                        QStringLiteral("demo.pts already exists. Do you want to replace it?"));
    EXPECT_EQ(rig.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(rig.messages[0].noIsDefault);
    // Still the text of the first case in the loop, so No left the existing file alone.
    EXPECT_EQ(fileText(folder + QStringLiteral("demo.pts")), QStringLiteral("demo.txt\r\n"));
    dialog.choose(folder + QStringLiteral("demo.txt"));
    rig.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(files().execSaveScriptAs());
    EXPECT_EQ(fileText(folder + QStringLiteral("demo.pts")), QStringLiteral("second\r\n"));
}

TEST_F(ScriptFilesTest, SaveScriptWritesANamedScriptAndAsksForANameOtherwise)
{
    // A new script: Save Script is Save As with an empty name.
    rig.window.projectHost().setScriptEditorText(QStringLiteral("a"));
    files().EnableScriptSave();
    // With no script name the save has to go through the dialog, and cancelling it must leave the
    // script modified.
    dialog.cancel();
    EXPECT_FALSE(files().execSaveScript());
    ASSERT_EQ(dialog.requests.size(), 1);
    EXPECT_TRUE(dialog.requests[0].fileName.isEmpty());
    EXPECT_TRUE(files().scriptModified());

    // Gives the script a name and unsaved changes, so the same command now writes without a
    // dialog.
    modifiedDemo();
    // Ctrl+T, the shortcut of Save Script.
    QAction* save = rig.child<QAction>("mnuScriptingSaveScript");
    ASSERT_TRUE(save->isEnabled());
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    save->trigger();
    // The one request is the cancelled dialog from the start of the test.
    EXPECT_EQ(dialog.requests.size(), 1);
    EXPECT_EQ(fileText(folder + QStringLiteral("Demo.pts")), QStringLiteral("changed\r\n"));
    EXPECT_FALSE(files().scriptModified());
    EXPECT_FALSE(save->isEnabled());
}

// A script line the file cannot hold: the window asks first; No keeps the file and the
// changes, Yes saves the character as "?".
TEST_F(ScriptFilesTest, CharactersTheFileCannotHoldAreAskedAboutBeforeTheSave)
{
    // The script has a name, so the save goes to Demo.pts without a dialog and the question about
    // the characters is the one that matters.
    modifiedDemo();
    rig.window.projectHost().setScriptEditorText(QStringLiteral("' units\r\nMsgBox \"5 Ω\"\r\n"));
    rig.answers = {MessageAnswer::No};
    EXPECT_FALSE(files().execSaveScript());
    ASSERT_FALSE(rig.messages.isEmpty());
    EXPECT_TRUE(rig.messages.last().text.startsWith(
        QStringLiteral("Some characters cannot be kept in the script file, which holds Windows-1252 text; they are "
                       "saved as \"?\":\r\n- \"Ω\" in line 2\r\n")))
        << rig.messages.last().text.toStdString();
    EXPECT_EQ(fileText(folder + QStringLiteral("Demo.pts")), QStringLiteral("saved\r\n"));
    EXPECT_TRUE(files().scriptModified());

    // No left the text in the editor, so the same save can be repeated without setting it again.
    // The file then holds "5 ?" in place of "5 Ω".
    rig.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(files().execSaveScript());
    EXPECT_EQ(fileText(folder + QStringLiteral("Demo.pts")), QStringLiteral("' units\r\nMsgBox \"5 ?\"\r\n"));
    EXPECT_FALSE(files().scriptModified());
}

TEST_F(ScriptFilesTest, AFailedSaveSaysSoAndKeepsTheChanges)
{
    modifiedDemo();
    // The folder became a file: nothing can be written there.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // dir.path() has no slash at the end, so a file can take the very name of the folder. The save
    // to folder + "Demo.pts" then has a file where its directory should be, which fails whatever
    // rights the user has.
    QFile blocker(dir.path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(files().execSaveScript());
    EXPECT_EQ(questions(), QStringList({QStringLiteral("Error while saving the script")}));
    EXPECT_TRUE(files().scriptModified());
    // The blocking file was made by the test and not by QTemporaryDir, so the test removes it
    // itself.
    QFile::remove(dir.path());
}

TEST_F(ScriptFilesTest, RecentScriptsOpenTheirCaptionWithPts)
{
    writeScript(QStringLiteral("One.pts"), QStringLiteral("one\r\n"));
    writeScript(QStringLiteral("Two.pts"), QStringLiteral("two\r\n"));
    // One is opened first and Two last, so Two is the current script when the entry for One is
    // triggered.
    ASSERT_TRUE(rig.window.OpenExistingScript(folder + QStringLiteral("One.pts"), true));
    ASSERT_TRUE(rig.window.OpenExistingScript(folder + QStringLiteral("Two.pts"), true));
    QAction* first = nullptr;
    QAction* second = nullptr;
    // The entries are found by their caption, the full path without .pts.
    for (QAction* a : rig.child<QMenu>("mnuScripting")->actions()) {
        if (a->text() == folder + QStringLiteral("Two"))
            first = a;
        if (a->text() == folder + QStringLiteral("One"))
            second = a;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    // Neither script was edited; this makes the window believe so, and the entry has to ask before
    // it opens another one.
    files().EnableScriptSave();
    rig.answers = {MessageAnswer::Cancel};
    // Cancel keeps Two open. The same entry triggered again with No opens One, with the ending
    // added back to the caption.
    second->trigger();
    EXPECT_EQ(paths().scriptName, QStringLiteral("Two"));
    rig.answers = {MessageAnswer::No};
    second->trigger();
    EXPECT_EQ(paths().scriptName, QStringLiteral("One"));
    EXPECT_EQ(text(), QStringLiteral("one\r\n"));
    EXPECT_EQ(questions(), QStringList({kQuestion, kQuestion}));
}

TEST_F(ScriptFilesTest, RecentScriptsKeepTheirPathAndShowAnAmpersand)
{
    // The ampersand is in the folder as well as in the file name, so the whole path is covered and
    // not just its last part.
    const QString odd = folder + QStringLiteral("R&D/");
    ASSERT_TRUE(QDir().mkpath(odd));
    ASSERT_TRUE(writeScriptFile(odd + QStringLiteral("Lab & Co.pts"), QStringLiteral("lab\r\n")));
    ASSERT_TRUE(rig.window.OpenExistingScript(odd + QStringLiteral("Lab & Co.pts"), true));
    // Empties the editor and the name, so that what is checked after the trigger comes from the
    // recent entry.
    files().execNewScript();
    QAction* recent = rig.child<QAction>("mnuRecentScript0");
    ASSERT_TRUE(recent->isVisible());
    // The data keeps the path as it is, while the caption doubles each ampersand, because Qt takes
    // a single one in a menu text as the mark of a shortcut letter: "Lab & Co" is captioned "Lab
    // && Co". Opening from the caption would look for a file that does not exist.
    EXPECT_EQ(recent->data().toString(), odd + QStringLiteral("Lab & Co"));
    EXPECT_EQ(recent->text(), QString(odd + QStringLiteral("Lab & Co")).replace(QStringLiteral("&"), QStringLiteral("&&")));
    recent->trigger();
    EXPECT_EQ(paths().scriptName, QStringLiteral("Lab & Co"));
    EXPECT_EQ(text(), QStringLiteral("lab\r\n"));
    EXPECT_TRUE(rig.messages.isEmpty()) << rig.messages.value(0).text.toStdString();
}

TEST_F(ScriptFilesTest, TheFileDialogOfTheScriptObjects)
{
    // The file dialogs of script commands go through the window's file dialog.
    ScriptFileChooser& chooser = *rig.window.scriptWindow()->fileChooser();
    dialog.cancel();
    // The first value selects the kind of dialog, false for Open and true for Save; title, filter,
    // folder and file name follow. A cancelled dialog gives an empty result.
    EXPECT_FALSE(chooser.choose({false, QStringLiteral("Open log"), QStringLiteral("Logs (*.log)|*.log"), {}, {}}));
    ASSERT_EQ(dialog.requests.size(), 1);
    // No folder: Documents.
    EXPECT_EQ(dialog.requests[0].initDir, getDocumentsFolder());
    EXPECT_TRUE(dialog.requests[0].fileName.isEmpty());
    EXPECT_EQ(dialog.requests[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_TRUE(dialog.requests[0].fileMustExist);
    EXPECT_EQ(dialog.requests[0].title, QStringLiteral("Open log"));
    EXPECT_EQ(dialog.requests[0].filter, QStringLiteral("Logs (*.log)|*.log"));

    // The folder sub is not created: the chosen path is split as text, without a look at the disk.
    dialog.choose(folder + QStringLiteral("sub/out.log"));
    const auto choice = chooser.choose({true, QStringLiteral("Save log"), QString(), folder, QStringLiteral("out.log")});
    ASSERT_TRUE(choice);
    EXPECT_EQ(dialog.requests[1].kind, FileDialogRequest::Kind::Save);
    EXPECT_TRUE(dialog.requests[1].overwritePrompt);
    EXPECT_EQ(dialog.requests[1].initDir, folder);
    // The request carries folder and proposed name joined into one path, besides the folder on its
    // own.
    EXPECT_EQ(dialog.requests[1].fileName, folder + QStringLiteral("out.log"));
    EXPECT_EQ(choice->fileName, QStringLiteral("out.log"));
    // The directory keeps its slash at the end, so directory and file name can be joined again as
    // they are.
    EXPECT_EQ(choice->directory, folder + QStringLiteral("sub/"));
}

TEST_F(ScriptFilesTest, ClosingTheWindowAsksAboutTheScriptAndCancelKeepsItOpen)
{
    modifiedDemo();
    rig.answers = {MessageAnswer::Cancel};
    // QWidget::close() returns false when the window refuses the close event, which is how Cancel
    // shows here.
    EXPECT_FALSE(rig.window.close());
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_EQ(questions(), QStringList({kQuestion}));
    // The first attempt left the changes in place, so the second close asks again, and Yes has to
    // write the file before the window goes.
    rig.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(rig.window.close());
    EXPECT_EQ(fileText(folder + QStringLiteral("Demo.pts")), QStringLiteral("changed\r\n"));
}

} // namespace
