// The external script editor with a real stand-in editor program (fake_script_editor,
// given through the "path=" line): its arguments, two saves within one second, the
// text taken back before the copy is written again, the temporary folder, SIGTERM.
#include "model/optionvalues.h"
#include "scripting/editordesktop.h"
#include "scripting/externaleditorpresets.h"
#include "scripting/externalscripteditor.h"
#include "support/standineditor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <fcntl.h>
#include <sys/stat.h>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The script editor and the window as the external editor sees them.
class TestHost : public ExternalEditorHost {
public:
    // Plays the script editor's content: opening reads it, and a sync replaces it through
    // loadScriptEditorText.
    QString text;
    int caretLine = 1;
    // Counts calls, which tells a reload that changed the script from one that brought the same
    // text.
    int enableSaves = 0;
    int locks = 0;
    int activations = 0;
    QString tempLabel;
    QList<MessageBoxRequest> messages;
    QStringList notices;

    QString scriptEditorText() const override { return text; }
    void loadScriptEditorText(const QString& t) override { text = t; }
    int calcLineNoFromSelection() const override { return caretLine; }
    void EnableScriptSave() override { ++enableSaves; }
    void setScriptEditorLock() override { ++locks; }
    void showTempEditorFile(const QString& fileName) override { tempLabel = fileName; }
    void activateMainWindow() override { ++activations; }
    void setBusyPointer(bool) override {}
    // Records the request and answers at once, so no test waits for a user. The order of the list
    // is the order in which the messages were shown.
    MessageAnswer showMessageBox(const MessageBoxRequest& request) override
    {
        messages.append(request);
        return MessageAnswer::Ok;
    }
    void showNotice(const QString& t) override { notices << t; }
};

// Stands for the desktop's window and key functions. A test sets result to choose how the next
// calls end.
class FakeDesktop : public EditorDesktop {
public:
    Result result = Result::Done;
    QList<qint64> activated;
    QList<KeyChord> keys;

    Result activate(qint64 pid) override
    {
        activated << pid;
        return result;
    }
    // The keys are recorded whatever the result is, so an empty list proves that no keys were
    // passed on, even where the desktop is set to fail.
    Result sendKeys(const QList<KeyChord>& chords) override
    {
        keys += chords;
        return result;
    }
    // A reason exists just for Unavailable; a plain failure gives an empty text.
    QString unavailableReason() const override
    {
        return result == Result::Unavailable ? QStringLiteral("no keys here") : QString();
    }
};

// The assertion needs a function returning void, and on failure it leaves this helper but not the
// calling test.
void writeFile(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(writeFileContent(path, bytes)); }

class ExternalEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        // The copies' folder goes below the test's folder, where its removal shows.
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("tmp")));
        // The temporary folder of the process is moved for the length of one test. The test's own
        // folder was made before, as a member, so it lies in the usual place.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmpDir().toLocal8Bit());
        editor = std::make_unique<ExternalScriptEditor>(options, host, &desktop);
    }
    void TearDown() override
    {
        // The editor goes first, while the options, host and desktop it was given still exist and
        // the temporary folder setting is still the test's.
        editor.reset();
        qputenv("TMPDIR", savedTmp);
    }

    QString tmpDir() const { return work.path() + QStringLiteral("/tmp"); }
    // Lists files and folders alike, so an empty list means that no copy and no folder was left
    // behind.
    QStringList tmpEntries() const { return QDir(tmpDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // The control text with the stand-in's folder as the path line.
    void control(const QString& lines)
    {
        // Replaces the whole control text. Since the path line comes before the given lines, a
        // test adds just its actions. The options can be changed after the editor was created.
        options.scripting.applicationControlText =
            QStringLiteral("; the stand-in editor\r\n") + standIn.pathLine() + QStringLiteral("\r\n") + lines;
    }
    QString fakeCommand(const QString& extra = QString()) { return standIn.command(extra); }

    QTemporaryDir work;
    QByteArray savedTmp;
    StandInEditor standIn{QStringLiteral(TRAVINEL_BIN_DIR), work.path() + QStringLiteral("/editor")};
    QString base = standIn.base();
    UserOptions options;
    TestHost host;
    FakeDesktop desktop;
    std::unique_ptr<ExternalScriptEditor> editor;
};

TEST_F(ExternalEditor, EditsTheScriptInTheStandInEditorAndTakesBothSavesOfOneSecondBack)
{
    options.paths.scriptName = QStringLiteral("my \"best\" script");
    // The action names are written in mixed case on purpose, as they are matched without regard to
    // case.
    control(QStringLiteral("OPEN: ") + fakeCommand(QStringLiteral("--line %LINE% --lower %line% \"%FILE%\"")) +
            QStringLiteral("\r\nGoto: sendkeys ^g%LINE%~\r\nclose: endtask\r\n"));
    host.text = QStringLiteral("Line1\r\nLine2 \xe4\r\n");
    host.caretLine = 7;

    ASSERT_TRUE(editor->openScriptInExternalEditor());
    const QString copy = editor->externalEditorTempFile();
    const QString folder = editor->tempFolder();
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QStringLiteral("tn_")));
    EXPECT_TRUE(copy.endsWith(QStringLiteral("my \"best\" script.vbs")));
    EXPECT_EQ(host.tempLabel, QFileInfo(copy).fileName());
    // The copy has plain line feeds and UTF-8, while the script editor's text had CR LF.
    EXPECT_EQ(fileContent(copy), QStringLiteral("Line1\nLine2 \xe4\n").toUtf8());
    // The name with blanks and quotes arrives as one argument; %LINE% is the caret's
    // line, %line% is no placeholder.
    EXPECT_EQ(standIn.arguments(), QStringList({QStringLiteral("--report"), base, QStringLiteral("--line"),
                                                QStringLiteral("7"), QStringLiteral("--lower"),
                                                QStringLiteral("%line%"), copy}));
    EXPECT_TRUE(editor->externalEditorRunning());
    EXPECT_GT(editor->externalEditorProcessId(), 0);
    EXPECT_TRUE(host.messages.isEmpty());

    // Two saves of the same size within one whole second: both come back.
    ASSERT_TRUE(standIn.saves(1, "x = 1\n"));
    EXPECT_TRUE(editor->syncFromExternalEditor());
    EXPECT_EQ(host.text, QStringLiteral("x = 1\n"));
    ASSERT_TRUE(standIn.saves(2, "x = 2\n"));
    const QStringList saves = standIn.log().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(saves.size(), 2);
    // Confirms what the case depends on: the second field of both log lines is the same, so a
    // comparison of whole seconds and size could not tell the saves apart.
    EXPECT_EQ(saves[0].split(u' ')[1], saves[1].split(u' ')[1]) << "both saves in one second: " << standIn.log().toStdString();
    EXPECT_TRUE(editor->syncFromExternalEditor());
    EXPECT_EQ(host.text, QStringLiteral("x = 2\n"));
    // Each of the two saves that came back enabled saving once and brought the main window forward
    // once.
    EXPECT_EQ(host.enableSaves, 2);
    EXPECT_EQ(host.activations, 2);
    // Nothing new: nothing reloaded.
    EXPECT_FALSE(editor->syncFromExternalEditor());

    // Opening again while the editor runs goes to the caret's line and leaves the copy.
    host.text = QStringLiteral("not written");
    host.caretLine = 3;
    ASSERT_TRUE(editor->openScriptInExternalEditor());
    EXPECT_EQ(editor->externalEditorTempFile(), copy);
    EXPECT_EQ(fileContent(copy), QByteArray("x = 2\n"));
    EXPECT_EQ(desktop.activated, QList<qint64>({editor->externalEditorProcessId()}));
    EXPECT_EQ(desktop.keys, QList<KeyChord>({{QStringLiteral("ctrl+g"), 1}, {QStringLiteral("3"), 1},
                                             {QStringLiteral("Return"), 1}}));

    // Closing takes the text, asks the editor to end (SIGTERM) and removes the folder.
    host.text = QStringLiteral("x = 2\n");
    // This save has not been synced when the close begins. Were the folder removed before the text
    // is taken, the last edit would be lost.
    ASSERT_TRUE(standIn.saves(3, "x = 3 after all\n"));
    EXPECT_TRUE(editor->closeExternalEditor());
    EXPECT_EQ(host.text, QStringLiteral("x = 3 after all\n"));
    EXPECT_TRUE(standIn.log().contains(QStringLiteral("SIGTERM")));
    EXPECT_FALSE(editor->externalEditorRunning());
    EXPECT_TRUE(editor->externalEditorTempFile().isEmpty());
    EXPECT_TRUE(host.tempLabel.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(u' ').toStdString();
    // With no copy left there is nothing to close, which is answered by false.
    EXPECT_FALSE(editor->closeExternalEditor());
}

TEST_F(ExternalEditor, WhatAnEditorThatHandedTheCopyOnSavedComesBackBeforeTheCopyIsWrittenAgain)
{
    // As a single-instance editor does, the started program ends at once; another
    // process holds the copy.
    control(QStringLiteral("open: ") + fakeCommand(QStringLiteral("--launcher \"%FILE%\"")));
    host.text = QStringLiteral("old text\r\n");
    ASSERT_TRUE(editor->openScriptInExternalEditor());
    const QString copy = editor->externalEditorTempFile();
    ASSERT_EQ(standIn.arguments().value(2), QStringLiteral("--launcher"));
    // Waits until the launcher has ended, since the path under test starts from an editor that is
    // not known to run.
    ASSERT_TRUE(waitFor([&] { return !editor->externalEditorRunning(); }));
    ASSERT_TRUE(standIn.saves(1, "typed in the editor\n"));

    // Not known to run: opening again would write the copy; the editor's text comes first.
    standIn.forgetArguments();
    // The order inside this call is what counts: the saved text goes into the script editor first,
    // then the copy is written from it. The other way round "old text" would overwrite what was
    // typed.
    ASSERT_TRUE(editor->openScriptInExternalEditor());
    EXPECT_EQ(standIn.arguments().value(2), QStringLiteral("--launcher"));
    EXPECT_EQ(host.text, QStringLiteral("typed in the editor\n"));
    EXPECT_EQ(host.enableSaves, 1);
    EXPECT_EQ(editor->externalEditorTempFile(), copy);
    EXPECT_EQ(fileContent(copy), QByteArray("typed in the editor\n"));
}

TEST_F(ExternalEditor, AFailedOpenKeepsTheCopyWhileTheStartedEditorMayHoldIt)
{
    // The editor starts; two failures after it end the list as a failure, silently.
    control(QStringLiteral("open: ") + fakeCommand(QStringLiteral("\"%FILE%\"")) +
            QStringLiteral("\r\nopen: activate\r\nopen: sleep 1\r\nopen: activate\r\n"));
    // Makes both activate lines fail. The first failure after the program start is passed over,
    // the sleep succeeds, and the second failure ends the list, hence two recorded activations and
    // just the general message.
    desktop.result = EditorDesktop::Result::Failed;
    host.text = QStringLiteral("a\r\n");
    EXPECT_FALSE(editor->openScriptInExternalEditor());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].text, QStringLiteral("Error trying to open script in external editor."));
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Critical);
    const QString copy = editor->externalEditorTempFile();
    // Unlike a program that did not start, this one may have the file open, so the copy stays and
    // later saves can still be found.
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(desktop.activated.size(), 2);

    // What the editor saves still comes back.
    standIn.arguments();
    ASSERT_TRUE(standIn.saves(1, "b\n"));
    desktop.result = EditorDesktop::Result::Done;
    EXPECT_TRUE(editor->syncFromExternalEditor());
    EXPECT_EQ(host.text, QStringLiteral("b\n"));
}

TEST_F(ExternalEditor, AProgramThatCannotStartIsReportedAndLeavesNoCopy)
{
    // The path ends in a backslash, which becomes a slash before the program's name is added. The
    // sleep line could succeed by itself, but the open still counts as failed.
    options.scripting.applicationControlText =
        QStringLiteral("path=/no/such/folder\\\r\nopen: editor \"%FILE%\"\r\nopen: sleep 1\r\n");
    EXPECT_FALSE(editor->openScriptInExternalEditor());
    // The first message names the failed call with its placeholder not yet filled in, the second
    // says that opening failed as a whole.
    ASSERT_EQ(host.messages.size(), 2);
    EXPECT_EQ(host.messages[0].text, QStringLiteral("Error executing the following external editor call:\r\n"
                                                    "/no/such/folder/editor \"%FILE%\""));
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Travinel External Editor"));
    EXPECT_EQ(host.messages[0].helpContext, ExternalScriptEditor::kHelpContext);
    EXPECT_EQ(host.messages[1].text, QStringLiteral("Error trying to open script in external editor."));
    EXPECT_TRUE(editor->externalEditorTempFile().isEmpty());
    EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(u' ').toStdString();
}

TEST_F(ExternalEditor, AFailureBeforeAnyProgramStartEndsTheListWithItsLine)
{
    control(QStringLiteral("open: ") + fakeCommand(QStringLiteral("\"%FILE%\"")) +
            QStringLiteral("\r\n  save: activate  \r\nsave: ") + fakeCommand(QStringLiteral("never")));
    ASSERT_TRUE(editor->openScriptInExternalEditor());
    standIn.arguments();
    desktop.result = EditorDesktop::Result::Failed;
    // The save lines run during a sync even though nothing was saved in the editor. No program
    // start comes before the failing line in this list, so its first failure is already reported.
    EXPECT_FALSE(editor->syncFromExternalEditor());
    ASSERT_EQ(host.messages.size(), 1);
    // The prefix shows twice, the second time as part of the line.
    EXPECT_EQ(host.messages[0].text,
              QStringLiteral("Error executing the following external editor activity: \r\nsave:: save: activate"));
    EXPECT_EQ(host.messages[0].helpContext, ExternalScriptEditor::kHelpContext);
    // The list ended: the program of its next line was not started.
    EXPECT_EQ(standIn.arguments().last(), editor->externalEditorTempFile());
}

// Keys written wrong can never work: said at once, with why, even after the start that
// passes one failure over; the list ends there.
struct WrongKeys {
    const char* name;
    QString keys;
    const char* reason;
};

// Joins the editor fixture with a parameter, so each row gets its own folders, host and desktop.
class ExternalEditorWrongKeys : public ExternalEditor, public ::testing::WithParamInterface<WrongKeys> {};

TEST_P(ExternalEditorWrongKeys, AreReportedWithTheReasonAndEndTheList)
{
    const WrongKeys& c = GetParam();
    // The desktop is left at Done, so the failure can come from the notation alone. The last line
    // holds valid keys, which would show up in the desktop's list if the actions went on.
    control(QStringLiteral("open: ") + fakeCommand(QStringLiteral("\"%FILE%\"")) + QStringLiteral("\r\nopen: sendkeys ") +
            c.keys + QStringLiteral("\r\nopen: sendkeys ^s\r\n"));
    EXPECT_FALSE(editor->openScriptInExternalEditor());
    ASSERT_EQ(host.messages.size(), 2);
    EXPECT_EQ(host.messages[0].text,
              QStringLiteral("Error executing the following external editor activity: \r\nopen:: open: sendkeys ") +
                  c.keys + QStringLiteral("\r\n") + QString::fromUtf8(c.reason));
    EXPECT_EQ(host.messages[1].text, QStringLiteral("Error trying to open script in external editor."));
    EXPECT_TRUE(desktop.keys.isEmpty()) << "the list ended at the broken line";
}

// The first row builds its keys by repetition. Its full text is expected in the message, so even a
// very long line is reported uncut.
INSTANTIATE_TEST_SUITE_P(
    Keys, ExternalEditorWrongKeys,
    ::testing::Values(WrongKeys{"GroupsNested15000Deep",
                                QStringLiteral("(").repeated(15000) + QStringLiteral("a") + QString(15000, u')'),
                                "The keys nest groups in parentheses more than 32 deep."},
                      WrongKeys{"UnknownKeyName", QStringLiteral("{NOSUCHKEY}"),
                                "The keys do not follow the SendKeys notation."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExternalEditor, KeysThatCannotWorkHereDoNothingAndSaySoOnce)
{
    control(QStringLiteral("open: ") + fakeCommand(QStringLiteral("\"%FILE%\"")) +
            QStringLiteral("\r\ngoto: activate\r\ngoto: sendkeys ^g%LINE%~\r\n"));
    ASSERT_TRUE(editor->openScriptInExternalEditor());
    // Set after the open, so that the editor is already running when the keys turn out to be
    // impossible.
    desktop.result = EditorDesktop::Result::Unavailable;
    editor->gotoLineInExternalEditor(4);
    editor->gotoLineInExternalEditor(5);
    // Two attempts give one notice and no message box: a desktop without this ability is no error
    // of the control lines. The activate line comes first in the list, and no keys are passed on
    // after it.
    EXPECT_EQ(host.notices, QStringList({QStringLiteral("no keys here")}));
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(desktop.keys.isEmpty());
}

TEST_F(ExternalEditor, WithoutAnEditorOnlyTheCopyIsWrittenAndKeysGoNowhere)
{
    // No program line: the copy and its label, nothing started.
    control(QStringLiteral("goto: sendkeys ^s\r\n"));
    host.text = QStringLiteral("a\r\n");
    ASSERT_TRUE(editor->openScriptInExternalEditor());
    EXPECT_FALSE(editor->externalEditorRunning());
    EXPECT_FALSE(host.tempLabel.isEmpty());
    // A negative line is held to 0. With no program running, the goto line's keys are not sent,
    // though the desktop would accept them.
    editor->gotoLineInExternalEditor(-3);
    EXPECT_EQ(editor->externalEditorLineNo(), 0);
    EXPECT_TRUE(desktop.activated.isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_FALSE(editor->syncFromExternalEditor());
}

TEST_F(ExternalEditor, AChangeIsSeenBySubSecondTimeSizeAndContent)
{
    options.scripting.applicationControlText.clear();
    host.text = QStringLiteral("abc\r\n");
    ASSERT_TRUE(editor->openScriptInExternalEditor());
    const QString copy = editor->externalEditorTempFile();
    struct stat before {};
    // Keeps the times of the copy as first written, to the nanosecond, for putting them back
    // later.
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &before), 0);
    // Undoes the time change that writing the file causes. Without it the newer time alone would
    // give the change away and the comparison of contents would not be tested.
    auto restoreTime = [&] {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
    };

    // Same time to the nanosecond and same size: the content tells.
    writeFile(copy, "xyz\n");
    restoreTime();
    EXPECT_TRUE(editor->syncFromExternalEditor());
    EXPECT_EQ(host.text, QStringLiteral("xyz\n"));
    EXPECT_EQ(host.enableSaves, 1);

    // The same text saved again is reloaded, but changes nothing.
    writeFile(copy, "xyz\n");
    // Five seconds later than the first copy, so the time differs while size and content stay the
    // same.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), later, 0), 0);
    // The result says that the copy was read again, while the unchanged count says that the script
    // did not change. Saving must not be offered for a text that is the same.
    EXPECT_TRUE(editor->syncFromExternalEditor());
    EXPECT_EQ(host.enableSaves, 1);

    // A copy that has gone changes nothing.
    QFile::remove(copy);
    // A missing copy is no empty script: the text in the script editor stays.
    EXPECT_FALSE(editor->syncFromExternalEditor());
    EXPECT_EQ(host.text, QStringLiteral("xyz\n"));
}

TEST_F(ExternalEditor, SleepIsHeldToHalfASecond)
{
    struct Case {
        const char* line;
        int minMs;
        int maxMs;
    };
    // A wait of 2000 is cut to 500 ms. A missing or unreadable number gives a short default wait,
    // and a negative one no wait. The lower bounds lie slightly under the expected times and the
    // upper ones leave room for a busy machine.
    const Case cases[] = {
        {"goto: sleep 2000", 450, 1500}, {"goto: SLEEP", 90, 450},
        {"goto: sleep many", 90, 450},   {"goto: sleep -5", 0, 60},
    };
    for (const Case& c : cases) {
        options.scripting.applicationControlText = QString::fromLatin1(c.line);
        QElapsedTimer timer;
        timer.start();
        // The list runs without a copy or a running program, since sleep needs neither.
        EXPECT_TRUE(editor->runExternalEditorAction(QStringLiteral("goto:")));
        EXPECT_GE(timer.elapsed(), c.minMs) << c.line;
        EXPECT_LT(timer.elapsed(), c.maxMs) << c.line;
    }
}

TEST_F(ExternalEditor, EditorFolderFromTheFirstPathLine)
{
    struct Case {
        const char* text;
        const char* folder;
    };
    const Case cases[] = {
        {"path=/opt/editor", "/opt/editor/"},
        {"; comment\r\n  PATH= /opt/editor/  \r\npath=/second", "/opt/editor/"},
        {"path=\r\npath=/second", ""},
        {"path=D:\\Tools\\", "D:\\Tools/"},
        {"open: x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        options.scripting.applicationControlText = QString::fromLatin1(c.text);
        EXPECT_EQ(editor->getExternalEditorPath(), QString::fromLatin1(c.folder)) << c.text;
    }
}

TEST(ExternalEditorPresets, OneForEachLinuxEditorEachGoingToTheLine)
{
    QStringList names;
    // The presets are numbered without gaps and the first empty name ends the list. With true the
    // function gives the name, with false the control text.
    for (int i = 0; !getExternalEditorPreset(i, true).isEmpty(); ++i) {
        names << getExternalEditorPreset(i, true);
        const QString text = getExternalEditorPreset(i, false);
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("open: "))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("%LINE%"))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("close: endtask"))) << i;
    }
    ASSERT_EQ(names.size(), 4);
    EXPECT_TRUE(names[0].startsWith(QStringLiteral("gedit (")));
    EXPECT_TRUE(names[1].startsWith(QStringLiteral("Kate (")));
    EXPECT_TRUE(names[2].startsWith(QStringLiteral("Geany (")));
    EXPECT_TRUE(names[3].startsWith(QStringLiteral("Visual Studio Code (")));
    // Numbers on both sides of the valid range 0 to 3 give an empty text, which the loop above
    // relies on to stop.
    EXPECT_TRUE(getExternalEditorPreset(-1, true).isEmpty());
    EXPECT_TRUE(getExternalEditorPreset(4, false).isEmpty());
}

TEST(XdotoolDesktop, SaysWhyKeysDoNothingWithoutX11OrXdotool)
{
    // The tool's path and the presence of X11 are passed in, so both refusals can be checked on
    // any machine. Each lack is enough by itself to make the calls unavailable, and the reason
    // names the missing part.
    XdotoolDesktop noX11(QStringLiteral("/usr/bin/xdotool"), false);
    EXPECT_TRUE(noX11.unavailableReason().contains(QStringLiteral("X11")));
    EXPECT_EQ(noX11.sendKeys({{QStringLiteral("ctrl+s"), 1}}), EditorDesktop::Result::Unavailable);
    XdotoolDesktop noTool(QString(), true);
    EXPECT_TRUE(noTool.unavailableReason().contains(QStringLiteral("xdotool")));
    EXPECT_EQ(noTool.activate(1), EditorDesktop::Result::Unavailable);
    EXPECT_TRUE(XdotoolDesktop(QStringLiteral("/usr/bin/xdotool"), true).unavailableReason().isEmpty());
}

} // namespace
