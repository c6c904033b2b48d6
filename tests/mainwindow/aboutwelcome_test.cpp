// The About and Welcome dialogs on their own: their texts, links, and the Welcome
// dialog's first steps and check box.
#include "core/desktopservices.h"
#include "core/process.h"
#include "mainwindow/dialoglinks.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/frmwelcome.h"
#include "mainwindow/statuswidgets.h"
#include "model/productinfo.h"
#include "support/findcontrol.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Looks only at the newest address, so what was opened earlier does not matter. An empty string
// means that nothing has been opened yet.
QString lastOpened()
{
    const QStringList& urls = headlessDesktopServices().openedUrls;
    return urls.isEmpty() ? QString() : urls.last();
}

// The decoded body of a mailto link.
QString mailBody(const QString& link)
{
    // Takes everything behind "body=" up to the end, so the body has to be the last field of the
    // link. A link without one gives an empty string.
    const qsizetype at = link.indexOf(QStringLiteral("body="));
    return at < 0 ? QString() : QUrl::fromPercentEncoding(link.mid(at + 5).toUtf8());
}

TEST(AboutDialog, ShowsTheProductAndOpensItsLinks)
{
    int reports = 0;
    // The dialog gets the report as a function; counting the calls shows when it is really asked
    // for.
    frmAbout dialog([&reports] {
        ++reports;
        return QStringLiteral("Travinel Studio V1.0.0\r\nOS: Linux\r\n");
    });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Travinel"));
    EXPECT_EQ(findControl<QLabel>(dialog, "lblTitle")->text(), getProductName());
    EXPECT_EQ(findControl<QLabel>(dialog, "lblVersion")->text(), getVersionText());
    EXPECT_EQ(findControl<QLabel>(dialog, "lblDescription")->text(),
              QStringLiteral("A development tool for serial communication protocols. "));
    EXPECT_EQ(findControl<QLabel>(dialog, "labDlNews")->text(),
              QStringLiteral("Free updates and other news on Travinel -"));
    EXPECT_EQ(findControl<LinkLabel>(dialog, "labWebNews")->text(), newsPageAddress());
    EXPECT_EQ(findControl<LinkLabel>(dialog, "labWeb")->text(), homePageAddress());
    EXPECT_EQ(findControl<LinkLabel>(dialog, "labEmail")->text(), getSupportAddress());
    EXPECT_TRUE(findControl<QPushButton>(dialog, "cmdOK")->isDefault());
    EXPECT_EQ(reports, 0) << "the report is made only for the mail";

    dialog.show();
    // The clicks below need a window that is on the screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(findControl(dialog, "labWebNews"), Qt::LeftButton);
    EXPECT_EQ(lastOpened(), newsPageAddress());
    QTest::mouseClick(findControl(dialog, "labWeb"), Qt::LeftButton);
    EXPECT_EQ(lastOpened(), homePageAddress());
    QTest::mouseClick(findControl(dialog, "labEmail"), Qt::LeftButton);
    const QString mail = lastOpened();
    // The address is encoded, so it is compared in its encoded form.
    EXPECT_TRUE(mail.startsWith(QStringLiteral("mailto:") + urlEncode(getSupportAddress()))) << mail.toStdString();
    EXPECT_FALSE(mail.contains(QStringLiteral("subject="))) << "the subject is empty";
    // The report follows the fixed opening words unchanged; its line ends have to survive the
    // encoding as CR LF.
    EXPECT_EQ(mailBody(mail), QStringLiteral("My Travinel configuration is: Travinel Studio V1.0.0\r\nOS: Linux\r\n"));
    // Three links were clicked, but only the mail asked for the report.
    EXPECT_EQ(reports, 1);

    // OK is the cancel button too: Esc and Enter close the dialog.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // Escape only hid the dialog, so the same object can be shown again for the second key.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(AboutDialog, TheProgramsReportStartsWithProductAndVersion)
{
    frmAbout dialog([] { return getConfigurationReport(false, {}); });
    // Calls the handler directly, so the dialog need not be shown.
    dialog.labEmail_Click();
    // Uses the real report, so only its beginning is compared: the text behind "OS: " depends on
    // the machine.
    EXPECT_TRUE(mailBody(lastOpened())
                    .startsWith(QStringLiteral("My Travinel configuration is: ") + getProductName() + QLatin1Char(' ') +
                                getVersionText() + QStringLiteral("\r\nOS: ")))
        << mailBody(lastOpened()).toStdString();
}

// Records the first steps and whether the dialog was still shown then.
class RecordingActions : public WelcomeActions {
public:
    // Each entry is a word for the step followed by its argument, in the order of the calls, so
    // one comparison checks kind, target and sequence.
    QStringList calls;
    // Set only by the test that cares about visibility; while it is null, the flag below stays
    // false.
    QWidget* dialog = nullptr;
    bool dialogShownDuringAStep = false;

    void record(const QString& call)
    {
        calls << call;
        // Once set, the flag stays set, so a later step taken with the dialog hidden cannot cover
        // up an earlier one.
        dialogShownDuringAStep = dialogShownDuringAStep || (dialog && dialog->isVisible());
    }
    void openProjectDialog(const QString& folder) override { record(QStringLiteral("projectDialog ") + folder); }
    void openScriptDialog(const QString& folder) override { record(QStringLiteral("scriptDialog ") + folder); }
    void openProject(const QString& path) override { record(QStringLiteral("project ") + path); }
    void openScript(const QString& path) override { record(QStringLiteral("script ") + path); }
    void showHelpTopic(int id) override { record(QStringLiteral("help %1").arg(id)); }
    void exploreFolder(const QString& folder) override { record(QStringLiteral("explore ") + folder); }
};

// Ends with a slash, because the expected folders are formed by appending their names directly.
const QString kApp = QStringLiteral("/opt/travinel/");

// The button of an option of the dialog (frmWelcome::SampleScript .. BlankStart).
QRadioButton* option(frmWelcome& dialog, int action)
{
    // The controls carry the option's number in their names, so renumbering the options means
    // renaming the buttons too.
    return findControl<QRadioButton>(dialog, QStringLiteral("optAction%1").arg(action));
}

TEST(WelcomeDialog, ShowsItsOptionsWithTheBlankStartSelected)
{
    RecordingActions actions;
    // The dialog keeps to this variable for its check box and writes its answer there; the tests
    // read it after the dialog is done.
    bool skip = false;
    frmWelcome dialog(kApp, skip, actions);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Welcome to ") + getProductName());
    EXPECT_EQ(findControl<QLabel>(dialog, "lblWelcome")->text(),
              QStringLiteral("Welcome to Travinel Studio. Choose from the following options and start discovering "
                             "some basic functions and features."));
    // In the order of the option numbers, starting at SampleScript: the loop below finds the text
    // of option SampleScript + i at index i.
    const QStringList texts = {
        QStringLiteral("Open a sample / demo script to perform an automated test run for your analog modem. This will "
                       "demonstrate basic Travinel functions and script commands."),
        QStringLiteral("Open an existing Travinel script (.pts) file"),
        QStringLiteral("Explore the examples from the Travinel \\ScriptSamples folder "),
        QStringLiteral("Open an existing Travinel project (.ptp) file"),
        QStringLiteral("Start with a blank project / blank script"),
    };
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(dialog.optionText(frmWelcome::SampleScript + i), texts[i]);
    EXPECT_EQ(dialog.selectedAction(), frmWelcome::BlankStart);
    EXPECT_FALSE(findControl<QCheckBox>(dialog, "chkSkipNextTime")->isChecked());
    EXPECT_EQ(findControl<QCheckBox>(dialog, "chkSkipNextTime")->text(),
              QStringLiteral("Do not show this dialog again in the future"));
    EXPECT_EQ(findControl<LinkLabel>(dialog, "labWeb")->text(), homePageAddress());
    EXPECT_EQ(findControl<QLabel>(dialog, "labSendEMailTo")->text(), QStringLiteral("E-Mail to:"));
    EXPECT_EQ(findControl<LinkLabel>(dialog, "labEmail")->text(), getSupportAddress());
    EXPECT_EQ(findControl<QPushButton>(dialog, "cmdContinue")->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(findControl<QPushButton>(dialog, "cmdContinue")->isDefault());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The mail of the Welcome dialog has no subject and no body.
    QTest::mouseClick(findControl(dialog, "labEmail"), Qt::LeftButton);
    // The whole link is compared, so an added subject or body would fail here.
    EXPECT_EQ(lastOpened(), QStringLiteral("mailto:") + urlEncode(getSupportAddress()));
    QTest::mouseClick(findControl(dialog, "labWeb"), Qt::LeftButton);
    EXPECT_EQ(lastOpened(), homePageAddress());
    // Following a link is not a first step, and none may run before Continue.
    EXPECT_TRUE(actions.calls.isEmpty());
}

TEST(WelcomeDialog, ContinueTakesTheChosenFirstStepAfterHidingItself)
{
    struct Case {
        int action;
        QStringList calls;
    };
    const QString samples = kApp + QStringLiteral("ScriptSamples/");
    // The blank start opens nothing, so its list is empty. The other steps get full paths below
    // kApp, each folder with its closing slash.
    const Case cases[] = {
        {frmWelcome::BlankStart, {}},
        {frmWelcome::OpenProject, {QStringLiteral("projectDialog ") + kApp + QStringLiteral("Samples/")}},
        {frmWelcome::ExploreSamples, {QStringLiteral("explore ") + samples}},
        {frmWelcome::OpenScript, {QStringLiteral("scriptDialog ") + samples}},
        // Project, then script, then the help topic of the sample.
        {frmWelcome::SampleScript,
         {QStringLiteral("project ") + samples + QStringLiteral("ModemATCommands.ptp"),
          QStringLiteral("script ") + samples + QStringLiteral("ModemScript.pts"), QStringLiteral("help 41")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        RecordingActions actions;
        bool skip = false;
        frmWelcome dialog(kApp, skip, actions);
        // Set after construction, since the dialog needs actions first, but before the click that
        // triggers the steps.
        actions.dialog = &dialog;
        dialog.show();
        QTest::mouseClick(option(dialog, c.action), Qt::LeftButton);
        EXPECT_EQ(dialog.selectedAction(), c.action);
        QTest::mouseClick(findControl(dialog, "cmdContinue"), Qt::LeftButton);
        EXPECT_EQ(actions.calls, c.calls);
        // A step may open a dialog of its own, so the Welcome dialog has to be hidden before the
        // first one runs.
        EXPECT_FALSE(actions.dialogShownDuringAStep);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(skip) << "the box was not ticked";
    }
}

TEST(WelcomeDialog, TheCheckBoxSwitchesItOffAndOnlyContinueReadsIt)
{
    struct Case {
        bool before;
        bool ticked;
        bool after;
    };
    // An unticked box leaves the value as it was.
    for (const Case& c : {Case{false, true, true}, Case{true, false, true}, Case{false, false, false}}) {
        RecordingActions actions;
        // Passed on by reference, so the dialog's change is visible here after the click.
        bool skip = c.before;
        frmWelcome dialog(kApp, skip, actions);
        dialog.show();
        if (c.ticked)
            QTest::mouseClick(findControl(dialog, "chkSkipNextTime"), Qt::LeftButton);
        // The middle case starts with true and an unticked box: Continue can switch the dialog off
        // but never on again.
        QTest::mouseClick(findControl(dialog, "cmdContinue"), Qt::LeftButton);
        EXPECT_EQ(skip, c.after);
    }

    // The close box: nothing opened, the box not read.
    RecordingActions actions;
    bool skip = false;
    {
        // The inner scope destroys the dialog before skip is checked, so a change made by its
        // destructor would be noticed as well.
        frmWelcome dialog(kApp, skip, actions);
        dialog.show();
        // Both an option and the box are set, so that closing would leave a trace if it acted like
        // Continue.
        option(dialog, frmWelcome::ExploreSamples)->setChecked(true);
        findControl<QCheckBox>(dialog, "chkSkipNextTime")->setChecked(true);
        dialog.close();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(skip);
    EXPECT_TRUE(actions.calls.isEmpty());

    // Esc is Continue.
    frmWelcome again(kApp, skip, actions);
    again.show();
    findControl<QCheckBox>(again, "chkSkipNextTime")->setChecked(true);
    option(again, frmWelcome::ExploreSamples)->setChecked(true);
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_TRUE(skip);
    // The list was still empty after the close box, so this one entry comes from Escape alone.
    EXPECT_EQ(actions.calls, QStringList{QStringLiteral("explore ") + kApp + QStringLiteral("ScriptSamples/")});
}

TEST(WelcomeDialog, ClickingAnOptionsTextSelectsItAndOneOptionStaysSelected)
{
    RecordingActions actions;
    bool skip = false;
    frmWelcome dialog(kApp, skip, actions);
    dialog.show();
    QLabel* text = nullptr;
    // An option's text is a label of its own beside the radio button, so it is found by its
    // wording.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == dialog.optionText(frmWelcome::OpenProject))
            text = label;
    ASSERT_NE(text, nullptr);
    // The blank start is selected until now, so the click has to move the selection.
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_EQ(dialog.selectedAction(), frmWelcome::OpenProject);
    int checked = 0;
    // Relies on the option numbers running without a gap from SampleScript to BlankStart.
    for (int i = frmWelcome::SampleScript; i <= frmWelcome::BlankStart; ++i)
        checked += option(dialog, i)->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
}

} // namespace
