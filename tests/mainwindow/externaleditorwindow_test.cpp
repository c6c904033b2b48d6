// The external editor from the window: its configuration dialog, the links and the
// commands that open it, and the moments its text comes back (save, the save question,
// a new script, closing the program), with the stand-in editor program.
#include "mainwindow/frmscripteditorconfig.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scripteditorpane.h"
#include "scripting/externaleditorpresets.h"
#include "scripting/externalscripteditor.h"
#include "settings/scriptfile.h"
#include "support/standineditor.h"
#include "windowrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ExternalEditorWindowTest : public ::testing::Test {
protected:
    ExternalEditorWindowTest() { folder = dir.path() + u'/'; }

    ScriptEditorPane& pane() { return rig.window.scriptPane(); }
    ScriptEditorOptions& scripting() { return rig.options.values.scripting; }
    // The name of the copy the external editor works on, in the panel.
    QLabel* tempFile() { return rig.child<QLabel>("labTempEditorFile"); }
    // Builds the configuration text: the path line, an open line and the close lines. %FILE%
    // stands in quotes so that a path with blanks stays one argument. An empty closeLines gives a
    // configuration that does not say how to end the editor.
    QString standInText(const QString& closeLines = QStringLiteral("close: endtask\r\n"))
    {
        return standIn.pathLine() + QStringLiteral("\r\nopen: ") + standIn.command(QStringLiteral("\"%FILE%\"")) +
               QStringLiteral("\r\n") + closeLines;
    }
    // The options are written directly, past the configuration dialog, so the window has to be
    // told of the change before the pane shows it.
    void useStandIn()
    {
        scripting().externalEditorInUse = true;
        scripting().applicationControlText = standInText();
        rig.window.updateAfterOptionsChanged();
    }
    // The command the links store, run as the next step runs it.
    void openInExternalEditor()
    {
        // Old arguments are dropped first; otherwise those of an earlier start would satisfy the
        // check at the end.
        standIn.forgetArguments();
        rig.window.storeCommand(QStringLiteral("ScriptOpenExtEditor"));
        rig.window.executeToolbarCommand();
        ASSERT_FALSE(standIn.arguments().isEmpty());
    }
    // Runs the configuration dialog through the window's command, with body acting in it.
    void configure(const std::function<void(FrmScriptEditorConfig&)>& body)
    {
        // Takes the place of running the dialog, so no modal loop waits for a user. The cast holds
        // because the command below opens the script editor configuration.
        pane().runDialog = [&](QDialog& d) { body(static_cast<FrmScriptEditorConfig&>(d)); };
        rig.window.storeCommand(QStringLiteral("ScriptEditCfg"));
        rig.window.executeToolbarCommand();
    }

    WindowRig rig;
    QTemporaryDir dir;
    QString folder;
    // Has to stay behind dir, because members are initialised in the order of their declaration
    // and this one uses the path of dir.
    StandInEditor standIn{QStringLiteral(TRAVINEL_BIN_DIR), dir.path() + QStringLiteral("/editor")};
};

TEST_F(ExternalEditorWindowTest, TheScriptGoesToTheEditorAndItsTextComesBackWhenSaved)
{
    ASSERT_TRUE(writeScriptFile(folder + QStringLiteral("Demo.pts"), QStringLiteral("old\r\n")));
    ASSERT_TRUE(rig.window.OpenExistingScript(folder + QStringLiteral("Demo.pts"), false));
    useStandIn();
    // While an external editor is in use the built-in box serves as a viewer: the title says so
    // and the box is read-only.
    EXPECT_EQ(pane().title(), QStringLiteral("Script Viewer for Demo.pts - Use link below to edit"));
    EXPECT_TRUE(rig.child("picExtEditor")->isVisible());
    EXPECT_TRUE(rig.child<QPlainTextEdit>("rtfScript")->isReadOnly());
    EXPECT_FALSE(tempFile()->isVisible());

    openInExternalEditor();
    const QString copy = pane().externalEditor().externalEditorTempFile();
    // The editor works on a copy with the extension vbs and not on the script itself: Demo.pts is
    // handed over as Demo.vbs.
    EXPECT_TRUE(copy.endsWith(QStringLiteral("Demo.vbs")));
    EXPECT_EQ(tempFile()->text(), QFileInfo(copy).fileName());
    EXPECT_TRUE(tempFile()->isVisible());
    EXPECT_TRUE(rig.child<QLabel>("labTempFileCaption")->isVisible());
    // Opening counts as a change.
    EXPECT_TRUE(pane().files().scriptModified());

    ASSERT_TRUE(standIn.saves(1, "new from the editor\n"));
    // Saving fetches the editor's text first, so the file gets the new text although nothing was
    // typed in the window.
    EXPECT_TRUE(pane().files().execSaveScript());
    QString saved;
    ASSERT_EQ(readScriptFileText(folder + QStringLiteral("Demo.pts"), saved), ScriptFileStatus::Ok);
    // The editor wrote a bare line feed; on its way back the line end becomes a carriage return
    // and a line feed.
    EXPECT_EQ(saved, QStringLiteral("new from the editor\r\n"));
    EXPECT_FALSE(pane().files().scriptModified());

    // The save question takes the editor's text first: a change there is a change.
    ASSERT_TRUE(standIn.saves(2, "changed again\n"));
    // The save above cleared the modified state, so the question can appear only if the editor's
    // second text is fetched before the state is looked at.
    rig.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(pane().files().VerifyIfSaveActualScript(false));
    // Cancel stops the caller, but the text fetched for the question stays in the script box.
    EXPECT_EQ(rig.window.projectHost().scriptEditorText(), QStringLiteral("changed again\r\n"));
    ASSERT_EQ(rig.messages.size(), 1);

    // A new script ends the external edit: the editor is asked to end, the copies go.
    const QString copies = pane().externalEditor().tempFolder();
    rig.answers = {MessageAnswer::No};
    pane().files().execNewScript();
    // The line "close: endtask" in the configuration is what ends the editor with this signal.
    EXPECT_TRUE(standIn.gotSigterm());
    EXPECT_FALSE(QFileInfo::exists(copies));
    EXPECT_TRUE(pane().externalEditor().externalEditorTempFile().isEmpty());
    EXPECT_FALSE(tempFile()->isVisible());
    EXPECT_TRUE(rig.window.projectHost().scriptEditorText().isEmpty());
}

TEST_F(ExternalEditorWindowTest, SaveAsAndClosingTheProgramEndTheExternalEdit)
{
    // Both ways run in the same window, with Save As first because closing the window comes last.
    for (bool closeProgram : {false, true}) {
        // The log of the round before already holds a termination signal, which would make the
        // check below pass without a new one.
        QFile::remove(standIn.base() + QStringLiteral(".log"));
        useStandIn();
        openInExternalEditor();
        const QString copies = pane().externalEditor().tempFolder();
        ASSERT_TRUE(standIn.saves(1, "typed\n"));
        if (closeProgram) {
            // No refuses to save the file; the editor's text is taken into the script box all the
            // same, as the last check of the loop shows.
            rig.answers = {MessageAnswer::No};
            EXPECT_TRUE(rig.window.close());
        } else {
            // Save As closes the edit before its dialog (cancelled here).
            rig.commonDialog.cancel();
            // The result is false because the dialog was cancelled, yet the external edit has
            // ended by then and is not resumed.
            EXPECT_FALSE(pane().files().execSaveScriptAs());
        }
        EXPECT_TRUE(standIn.gotSigterm()) << closeProgram;
        EXPECT_FALSE(QFileInfo::exists(copies)) << closeProgram;
        EXPECT_EQ(rig.window.projectHost().scriptEditorText(), QStringLiteral("typed\r\n")) << closeProgram;
    }
}

TEST_F(ExternalEditorWindowTest, TheLinkDoesNothingWhileAScriptRuns)
{
    useStandIn();
    rig.scripting.state = SCRIPT_RUNNING;
    // The state was set behind the pane's back, so the pane has to be told to look at it again.
    pane().setScriptEditorLock();
    // isVisibleTo() looks no further up than the script page. isVisible() would also be false when
    // another tab is in front, and would prove nothing about the icon.
    EXPECT_FALSE(rig.child("picExtEditor")->isVisibleTo(rig.child("scriptPage")));
    EXPECT_EQ(pane().title(), QStringLiteral("Script Viewer "));
    // Hiding the icon is not enough: a command stored by other means must be refused as well.
    rig.window.storeCommand(QStringLiteral("ScriptOpenExtEditor"));
    rig.window.executeToolbarCommand();
    EXPECT_TRUE(pane().externalEditor().externalEditorTempFile().isEmpty());
    // Opening the editor counts as a change, so an unmodified script is a second sign that nothing
    // was opened.
    EXPECT_FALSE(pane().files().scriptModified());
    // Paused, the link works again (the panel shows).
    rig.scripting.state = SCRIPT_PAUSED;
    pane().setScriptEditorLock();
    EXPECT_TRUE(rig.child("picExtEditor")->isVisibleTo(rig.child("scriptPage")));
}

TEST_F(ExternalEditorWindowTest, TheConfigurationDialogStartsWithAPresetAndStoresOnOk)
{
    // The checks inside the lambda would be skipped silently if no dialog came, so the flag is
    // checked afterwards.
    bool shown = false;
    configure([&](FrmScriptEditorConfig& d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Customize / External Editor"));
        EXPECT_EQ(findControl<QTabWidget>(d, "tbsOptions")->count(), 1);
        EXPECT_EQ(findControl<QTabWidget>(d, "tbsOptions")->tabText(0), QStringLiteral("Script Editor"));
        EXPECT_FALSE(d.chkUseExternalEditor->isChecked());
        // An empty text shows the first preset.
        EXPECT_EQ(d.txtExternalEditorLaunch->toPlainText(), getExternalEditorPreset(0, false).replace("\r\n", "\n"));
        EXPECT_EQ(d.comboDefaultEditor->count(), 4);
        // The text comes from the first preset, but no entry is chosen in the list, which is why
        // the button that loads a preset is disabled.
        EXPECT_EQ(d.comboDefaultEditor->currentIndex(), -1);
        EXPECT_FALSE(d.txtExternalEditorLaunch->isEnabled());
        EXPECT_FALSE(d.cmdUseTemplate->isEnabled());
        d.chkUseExternalEditor->setChecked(false);
        // Ctrl+Tab with the one tab keeps it.
        d.selectNextTab(false);
        d.selectNextTab(true);
        EXPECT_EQ(findControl<QTabWidget>(d, "tbsOptions")->currentIndex(), 0);
        EXPECT_EQ(d.helpContextOfPage(0), FrmScriptEditorConfig::kHelpContext);
        findControl<QPushButton>(d, "cmdOK")->click();
    });
    EXPECT_TRUE(shown);
    // Stored although the box stayed clear.
    EXPECT_FALSE(scripting().externalEditorInUse);
    // The stored text has its carriage returns again, so OK turns the line ends of the text box
    // back.
    EXPECT_EQ(scripting().applicationControlText, getExternalEditorPreset(0, false));
    EXPECT_TRUE(rig.store.contains(QStringLiteral("Scripting"), QStringLiteral("ExternalEditorConfig")));
    // The command also brings the script tab to the front.
    EXPECT_EQ(rig.child<QTabBar>("tsTabDocAndScript")->currentIndex(), 1);
}

TEST_F(ExternalEditorWindowTest, PresetsLoadOnlyWhenChosenAndCancelKeepsTheText)
{
    scripting().applicationControlText = QStringLiteral("   ");
    configure([&](FrmScriptEditorConfig& d) {
        // Blanks are content: no preset replaces them.
        EXPECT_EQ(d.txtExternalEditorLaunch->toPlainText(), QStringLiteral("   "));
        d.chkUseExternalEditor->setChecked(true);
        EXPECT_TRUE(d.txtExternalEditorLaunch->isEnabled());
        // The button needs two things, the ticked box and a chosen preset; here the second is
        // missing, and after the box is cleared again the first.
        EXPECT_FALSE(d.cmdUseTemplate->isEnabled());
        // Choosing an entry only enables the button; the text is replaced by the click.
        d.comboDefaultEditor->setCurrentIndex(2);
        EXPECT_TRUE(d.cmdUseTemplate->isEnabled());
        d.cmdUseTemplate->click();
        EXPECT_EQ(d.txtExternalEditorLaunch->toPlainText(), getExternalEditorPreset(2, false).replace("\r\n", "\n"));
        d.chkUseExternalEditor->setChecked(false);
        EXPECT_FALSE(d.cmdUseTemplate->isEnabled());
        findControl<QPushButton>(d, "cmdCancel")->click();
    });
    // The dialog worked on a copy: the loaded preset is dropped and the three blanks are kept as
    // they were.
    EXPECT_EQ(scripting().applicationControlText, QStringLiteral("   "));
    EXPECT_FALSE(scripting().externalEditorInUse);
}

TEST_F(ExternalEditorWindowTest, ChangingTheTextEndsTheOpenEditWithTheOldCloseLines)
{
    useStandIn();
    openInExternalEditor();
    // The text is saved by the editor but not yet fetched, so it would be lost if the copies were
    // removed first.
    ASSERT_TRUE(standIn.saves(1, "last words\n"));
    const QString copies = pane().externalEditor().tempFolder();
    // Switching it on again, unchanged: nothing is closed.
    configure([&](FrmScriptEditorConfig& d) { findControl<QPushButton>(d, "cmdOK")->click(); });
    EXPECT_FALSE(pane().externalEditor().externalEditorTempFile().isEmpty());
    // New text without close lines: the old ones run, and the text comes back first.
    configure([&](FrmScriptEditorConfig& d) {
        // The new text has no close line. Ending the edit by it would send no signal, so the
        // signal seen below comes from the old text.
        d.txtExternalEditorLaunch->setPlainText(standInText(QString()));
        findControl<QPushButton>(d, "cmdOK")->click();
    });
    EXPECT_TRUE(standIn.gotSigterm());
    EXPECT_FALSE(QFileInfo::exists(copies));
    EXPECT_EQ(rig.window.projectHost().scriptEditorText(), QStringLiteral("last words\r\n"));
    EXPECT_EQ(scripting().applicationControlText, standInText(QString()));
    EXPECT_TRUE(scripting().externalEditorInUse);
}

TEST_F(ExternalEditorWindowTest, TheDialogOpensOnlyWithCommunicationStopped)
{
    LoopbackPeer peer;
    rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    rig.engine->startCommunication(true);
    // Without a running communication the later check that it has stopped would pass for nothing,
    // so the test ends here with the error text.
    ASSERT_TRUE(rig.engine->commRunning()) << rig.engine->runFlags().lastCommErrorText.toStdString();
    bool shown = false;
    configure([&](FrmScriptEditorConfig& d) {
        shown = true;
        findControl<QPushButton>(d, "cmdCancel")->click();
    });
    // The user stop comes first; then the dialog.
    EXPECT_FALSE(rig.engine->commRunning());
    EXPECT_TRUE(shown);
}

} // namespace
