/*
 * Drives the expert options dialog, and also the process runner that can stand behind its update
 * button. The first fixture joins real ProgramOptions to fakes for the store, host, messages and
 * loader: a test sets the options, opens the dialog, works controls found by object name, then
 * looks at options, store and recorded calls. Time comes from the fake loader's clock, so a run of
 * ten minutes costs no waiting. The second fixture goes the other way and runs small shell scripts
 * as real processes, which shows where results such as 0, 2 and SHELL_WAIT_TIMEDOUT come from.
 */
#include "dialogtestutil.h"

#include "core/process.h"
#include "settings/dialogs/dialogwidgets.h"
#include "settings/dialogs/frmexpertoptions.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ExpertOptionsTest : public ::testing::Test {
protected:
    // Makes a new dialog from the options as they stand, so a test sets options.values first. The
    // fixed program folder makes the loader path predictable. The clock lambda captures the
    // fixture, so a dialog must not outlive its test.
    std::unique_ptr<frmExpertOptions> open()
    {
        auto dialog = std::make_unique<frmExpertOptions>(options, host, ui, loader);
        dialog->programFolder = QStringLiteral("/opt/travinel/bin/");
        dialog->secondsClock = [this] { return loader.clock; };
        return dialog;
    }
    // Reads the store and not options.values, so it shows what was really saved. A missing key
    // reads as an empty string and gives false, just like a stored "false".
    bool storedFlag(const char* key) const
    {
        return store.read(QStringLiteral("Expert"), QString::fromLatin1(key), QString()) == QLatin1String("true");
    }
    // Tells "nothing was written" from "written as false", which storedFlag() cannot do.
    bool storeHasExpertSection() const { return !store.list(QStringLiteral("Expert")).isEmpty(); }

    // Has to stand before options, whose initializer uses it: members are built in the order of
    // their declaration.
    FlakyStore store;
    ProgramOptions options{store};
    RecordingDialogHost host;
    FakeDialogUi ui;
    FakeLoader loader;
};

TEST_F(ExpertOptionsTest, LoadsEachOptionIntoItsControl)
{
    // Each of the three low bits is one option, so 0 to 7 covers all combinations. With bits = 5
    // the options are {true, false, true}: forwarding option 1, mode option 0 and a ticked hotplug
    // box.
    for (int bits = 0; bits < 8; ++bits) {
        options.values.expert = {bool(bits & 1), bool(bits & 2), bool(bits & 4)};
        auto d = open();
        SCOPED_TRACE(bits);
        EXPECT_EQ(option(*d, "optDataForwarding1")->isChecked(), bool(bits & 1));
        EXPECT_EQ(option(*d, "optDataForwarding0")->isChecked(), !(bits & 1));
        EXPECT_EQ(option(*d, "optProgramMode1")->isChecked(), bool(bits & 2));
        EXPECT_EQ(option(*d, "optProgramMode0")->isChecked(), !(bits & 2));
        EXPECT_EQ(checkBox(*d, "chkDisableHotplug")->isChecked(), bool(bits & 4));
        // This start state is the same for all eight combinations. isHidden() is asked because the
        // dialog is not shown here, and isVisible() would be false for its children in any case.
        EXPECT_FALSE(button(*d, "cmdFirmwareUpdate")->isEnabled());
        EXPECT_TRUE(label(*d, "labUpdatePath")->isHidden());
        EXPECT_TRUE(label(*d, "labUpdateProgress")->isHidden());
        EXPECT_EQ(tabs(*d)->currentIndex(), 0);
    }
}

TEST_F(ExpertOptionsTest, ShowsItsTextsAndTabs)
{
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Expert Options"));
    EXPECT_EQ(tabs(*d)->tabText(0), QStringLiteral("Performance"));
    EXPECT_EQ(tabs(*d)->tabText(1), QStringLiteral("Devices"));
    EXPECT_EQ(buttonCaption(option(*d, "optProgramMode0")),
              QStringLiteral("Internal (default) - High data throughput, but lower monitoring accuracy (typ. 15 "
                             "milliseconds)"));
    EXPECT_EQ(buttonCaption(checkBox(*d, "chkDisableHotplug")),
              QStringLiteral("Disable I/O error detection / hotplug feature for Windows COM devices.  (Use this to "
                             "fix \"general I/O error\" for specific COM drivers.)"));
    EXPECT_EQ(checkBox(*d, "chkUnderstand")->text(), QStringLiteral("I understand the warning"));
    EXPECT_EQ(button(*d, "cmdFirmwareUpdate")->text(), QStringLiteral("Update Kavrin / Kavrin 485 now!"));
}

TEST_F(ExpertOptionsTest, InternalModeIsStoredWithoutAQuestion)
{
    // Starts as the exact opposite of the expected result, so each of the three flags has to
    // change on its way back.
    options.values.expert = {false, true, false};
    auto d = open();
    option(*d, "optProgramMode0")->setChecked(true);
    option(*d, "optDataForwarding1")->setChecked(true);
    checkBox(*d, "chkDisableHotplug")->setChecked(true);
    button(*d, "cmdOK")->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(options.values.expert, (ExpertOptions{true, false, true}));
    EXPECT_TRUE(storedFlag("ExpertNoDataForwarding"));
    EXPECT_FALSE(storedFlag("ExpertExternalProcessMode"));
    EXPECT_TRUE(storedFlag("ExpertDisableComHotplug"));
    // Every group is written, not only this one.
    EXPECT_FALSE(store.list(QStringLiteral("TextSetup")).isEmpty());
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("updateAfterOptionsChanged")});
}

TEST_F(ExpertOptionsTest, HighPriorityModeAsksOnEveryOkAndCancelReturnsToItsOption)
{
    options.values.expert.ExpertExternalProcessMode = true; // already set: asked all the same
    auto d = open();
    // hasFocus() is true only in an active window, so the focus check below needs the dialog shown
    // and activated.
    ASSERT_TRUE(showAndActivate(*d));
    // Starts on the second tab so that the jump back to the tab with the mode option can be seen.
    tabs(*d)->setCurrentIndex(1);
    // Queues an answer for the first question only. The second OK click finds none left, and the
    // fake then answers OK.
    ui.answers = {MessageAnswer::Cancel};
    button(*d, "cmdOK")->click();
    ASSERT_EQ(ui.messages.size(), 1);
    // Refers into the message list, which the second OK click extends, so q must not be used after
    // that click.
    const MessageBoxRequest& q = ui.messages[0];
    EXPECT_EQ(q.text, QStringLiteral("You have choosen Expert Options: High Priority Mode. \r\nThis can influence other "
                                     "applications and basic Windows operations, or even freeze / block your computer "
                                     "completely. \r\nAre you sure you want use this settings?"));
    EXPECT_EQ(q.title, QStringLiteral("Expert Options"));
    EXPECT_EQ(q.icon, MessageIcon::Warning);
    EXPECT_EQ(q.buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(q.cancelIsDefault);
    EXPECT_EQ(q.helpContext, 80);
    // Cancel stops the whole OK: the dialog stays open with the mode option focused, and neither
    // the store nor the host has heard anything.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(tabs(*d)->currentIndex(), 0);
    EXPECT_TRUE(option(*d, "optProgramMode1")->hasFocus());
    EXPECT_FALSE(storeHasExpertSection());
    EXPECT_TRUE(host.calls.isEmpty());

    button(*d, "cmdOK")->click(); // answered OK
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(storedFlag("ExpertExternalProcessMode"));
}

TEST_F(ExpertOptionsTest, AStoreThatCannotKeepTheOptionsIsTold)
{
    // A failed save does not hold the dialog open. The user is told once, and the new value stays
    // in options.values.
    store.failing = true;
    auto d = open();
    checkBox(*d, "chkDisableHotplug")->setChecked(true);
    button(*d, "cmdOK")->click();
    EXPECT_EQ(ui.texts(), QStringList{kOptionsNotSaved});
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(options.values.expert.ExpertDisableComHotplug);
}

TEST_F(ExpertOptionsTest, CancelAndEscStoreNothingEvenAfterAnUpdateRun)
{
    // The update acts at once, apart from OK and Cancel. Running it in both rounds shows that it
    // does not carry the ticked options into the store with it.
    for (bool esc : {false, true}) {
        auto d = open();
        ASSERT_TRUE(showAndActivate(*d));
        option(*d, "optProgramMode1")->setChecked(true);
        checkBox(*d, "chkDisableHotplug")->setChecked(true);
        checkBox(*d, "chkUnderstand")->setChecked(true);
        button(*d, "cmdFirmwareUpdate")->click();
        if (esc)
            QTest::keyClick(d.get(), Qt::Key_Escape);
        else
            button(*d, "cmdCancel")->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }
    // Looked at after both rounds, as both ways of leaving share the same options, store and host.
    EXPECT_EQ(options.values.expert, ExpertOptions{});
    EXPECT_FALSE(storeHasExpertSection());
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(ExpertOptionsTest, CtrlTabMovesThroughTheTabsWrappingAround)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    // The keys go to a control on the page, not to the tab bar. After a change of page they go to
    // whatever has the focus then, because the earlier control is on a hidden page. The index runs
    // 0, 1, 0, 1, 0.
    QWidget* focus = option(*d, "optProgramMode0");
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs(*d)->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs(*d)->currentIndex(), 0);
    // Qt reports Shift+Tab as Key_Backtab, so the backward step is sent as that key together with
    // the Shift modifier.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs(*d)->currentIndex(), 1);
    // Alt does not matter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(tabs(*d)->currentIndex(), 0);
}

TEST_F(ExpertOptionsTest, StartTabAndHelpOfTheVisiblePage)
{
    auto d = open();
    // Start tabs are counted from 1 and currentIndex() from 0, so 2 means index 1.
    d->selectStartTab(2);
    EXPECT_EQ(tabs(*d)->currentIndex(), 1);
    d->selectStartTab(3); // no such tab: stays
    EXPECT_EQ(tabs(*d)->currentIndex(), 1);
    button(*d, "cmdHelp")->click();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("help 80")});
}

TEST_F(ExpertOptionsTest, UpdateButtonIsEnabledOnlyWhileTheWarningIsTicked)
{
    auto d = open();
    // Both directions are tested, since a button that is only ever unlocked would pass the first
    // half.
    checkBox(*d, "chkUnderstand")->setChecked(true);
    EXPECT_TRUE(button(*d, "cmdFirmwareUpdate")->isEnabled());
    checkBox(*d, "chkUnderstand")->setChecked(false);
    EXPECT_FALSE(button(*d, "cmdFirmwareUpdate")->isEnabled());
}

TEST_F(ExpertOptionsTest, UpdateRunsTheLoaderAndReportsFailures)
{
    // One text serves all kinds of failure. The path in it is the program folder set in open()
    // plus the loader's name.
    const QString failure = QStringLiteral("External update tool \r\n/opt/travinel/bin/TapFwLoader\r\nnot successful "
                                           "(or did not complete within 10 minutes).");
    // result is what the fake loader returns and seconds is how long its run seems to take. The
    // dialog judges by both: a result other than 0 is a failure, and so is a 0 that comes back too
    // early.
    struct Case {
        const char* name;
        int result;
        double seconds;
        bool failed;
    };
    // The border of 2 s belongs to success: 2 passes and 1.5 fails, although both runs return 0.
    const QList<Case> cases{
        {"ran 30 s and ended", 0, 30, false},
        {"ran exactly 2 s", 0, 2, false},
        {"ended within 2 s (missing loader)", 0, 1.5, true},
        {"terminated after the time-out", SHELL_WAIT_TIMEDOUT, 600, true},
        {"could not be started", 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = open();
        // The message fake is shared by all rounds, so the last round's message would otherwise be
        // counted again.
        ui.messages.clear();
        loader.result = c.result;
        loader.seconds = c.seconds;
        bool labelsShownWhileRunning = false;
        // Looks at the dialog in the middle of the run, the one time when the labels show, since
        // they are hidden again once click() returns. The flag stays false if the callback is
        // never reached. It refers to locals of this round, so each round has to set it anew
        // before its run.
        loader.whileRunning = [&] {
            QLabel* path = label(*d, "labUpdatePath");
            labelsShownWhileRunning = !path->isHidden() && !label(*d, "labUpdateProgress")->isHidden() &&
                                      path->text() == QLatin1String("/opt/travinel/bin/TapFwLoader") &&
                                      !button(*d, "cmdFirmwareUpdate")->isEnabled();
        };
        checkBox(*d, "chkUnderstand")->setChecked(true);
        button(*d, "cmdFirmwareUpdate")->click();
        EXPECT_TRUE(labelsShownWhileRunning);
        // The folder is passed without its trailing slash. The limit is in milliseconds: 600000 /
        // 1000 / 60 gives the 10 minutes named in the message.
        EXPECT_EQ(loader.path, QStringLiteral("/opt/travinel/bin/TapFwLoader"));
        EXPECT_EQ(loader.dir, QStringLiteral("/opt/travinel/bin"));
        EXPECT_EQ(loader.timeout, 600000);
        if (c.failed) {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, failure);
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Expert Options: Kavrin / 485 Update"));
            EXPECT_EQ(ui.messages[0].icon, MessageIcon::Critical);
            EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
            EXPECT_EQ(ui.messages[0].helpContext, 0); // no Help button
        } else {
            EXPECT_TRUE(ui.messages.isEmpty());
        }
        // Success and failure both lead back to the locked state. The tick is taken away as well,
        // so another run needs the warning confirmed again.
        EXPECT_TRUE(label(*d, "labUpdatePath")->isHidden());
        EXPECT_TRUE(label(*d, "labUpdateProgress")->isHidden());
        EXPECT_FALSE(checkBox(*d, "chkUnderstand")->isChecked());
        EXPECT_FALSE(button(*d, "cmdFirmwareUpdate")->isEnabled());
    }
}

// ---- the loader's process -------------------------------------------------------------

class LoaderProcessTest : public ::testing::Test {
protected:
    // Writes a shell script into the temporary folder and returns its full path. A folder within
    // name must exist already, as QFile does not create it. Without executable, the file keeps the
    // permissions it was created with, which include no right to execute.
    QString script(const QString& name, const QByteArray& body, bool executable = true)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line names the interpreter, so the system can start the file directly.
        f.write("#!/bin/sh\n" + body + "\n");
        // Writes out the buffered text. Linux also refuses to execute a file that is still open
        // for writing.
        f.close();
        if (executable)
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Deleted with its contents at the end of each test, so a script or marker cannot reach the
    // next one.
    QTemporaryDir dir;
    ProcessFirmwareLoaderRunner runner{ProcessFirmwareLoaderRunner::Console::Inherit};
};

TEST_F(LoaderProcessTest, ALoaderThatEndsGivesZeroInItsFolder)
{
    // The script writes to a relative name, so the file appears here only if the working folder
    // was set as asked.
    const QString marker = dir.filePath(QStringLiteral("ran-in"));
    const QString path = script(QStringLiteral("TapFwLoader"), "pwd > ran-in; exit 3");
    EXPECT_EQ(runner.runAndWait(path, dir.path(), 10000), 0); // the exit code is not looked at
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The temporary folder may be reached through a symbolic link, so its resolved path is
    // compared. trimmed() removes the newline that pwd adds.
    EXPECT_EQ(f.readAll().trimmed(), QDir(dir.path()).canonicalPath().toLocal8Bit());
}

// The script uses exec so that sleep takes the place of the shell. Terminating the started process
// then ends the sleep itself and leaves no child behind.
TEST_F(LoaderProcessTest, ALoaderStillRunningAtTheTimeOutIsTerminated)
{
    // Tolerance: the wait may end a few hundred milliseconds late on a loaded machine.
    const QString path = script(QStringLiteral("TapFwLoader"), "exec sleep 30");
    int polls = 0;
    // Counts the calls made during the wait. Their number depends on timing, so the test asks just
    // for more than none.
    runner.whileWaiting = [&] { ++polls; };
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(runner.runAndWait(path, dir.path(), 300), SHELL_WAIT_TIMEDOUT);
    // Lies far from both sides: well above the limit of 300 ms, yet below the 30 s that waiting
    // for the script's own end would take.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_GT(polls, 0);
}

TEST_F(LoaderProcessTest, AMissingOrNonExecutableLoaderCannotBeStarted)
{
    // A file that is not there and one that may not be executed give different results. Neither is
    // 0, so the dialog would report both as failures.
    EXPECT_EQ(runner.runAndWait(dir.filePath(QStringLiteral("TapFwLoader")), dir.path(), 1000), 2);
    const QString plain = script(QStringLiteral("plain"), "exit 0", false);
    EXPECT_EQ(runner.runAndWait(plain, dir.path(), 1000), 5);
}

TEST_F(LoaderProcessTest, ItIsStartedWithoutAShellEvenWhenItsPathHasSpecialCharacters)
{
    // A shell would split this name at the space and the semicolon and try to run x. The folder
    // has to exist before script() writes into it.
    QDir(dir.path()).mkdir(QStringLiteral("a b;$(x)"));
    const QString marker = dir.filePath(QStringLiteral("a b;$(x)/ok"));
    const QString path = script(QStringLiteral("a b;$(x)/TapFwLoader"), "touch ok");
    EXPECT_EQ(runner.runAndWait(path, QFileInfo(path).path(), 10000), 0);
    EXPECT_TRUE(QFile::exists(marker));
    // A single element: the path is not split at its space and no arguments are added.
    EXPECT_EQ(runner.commandLine(path), QStringList{path});
}

} // namespace
