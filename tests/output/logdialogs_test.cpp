// The Start Logging dialog and the HTML template editor on the offscreen platform:
// what they show, their validation, and what OK stores and saves.
#include "core/pathutil.h"
#include "output/gui/frmedithtmlheader.h"
#include "output/gui/frmsavelogfiledlg.h"
#include "output/gui/guilogdialogs.h"
#include "output/gui/logdialogservices.h"
#include "outputtestutil.h"
#include "settings/optiongroups.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"
#include "support/findcontrol.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>

namespace {

// The controls of the two dialogs, found by their object names.
struct StartLoggingControls {
    // Numbered controls are looked up by base name plus index, such as CheckLog0 to CheckLog3.
    explicit StartLoggingControls(const frmSaveLogFileDlg& dialog)
    {
        auto at = [](const char* name, int i) { return QString::fromLatin1(name) + QString::number(i); };
        textLogFileBase = findControl<QLineEdit>(dialog, "textLogFileBase");
        cmdChangeLogFileBase = findControl<QPushButton>(dialog, "cmdChangeLogFileBase");
        for (int i = 0; i < 3; ++i)
            LogFileOption[static_cast<size_t>(i)] = findControl<QRadioButton>(dialog, at("LogFileOption", i));
        labelHtmlHeader = findControl<LinkText>(dialog, "labelHtmlHeader");
        for (int i = 0; i < 2; ++i)
            optAppend[static_cast<size_t>(i)] = findControl<QRadioButton>(dialog, at("optAppend", i));
        for (int i = 0; i < 4; ++i) {
            CheckLog[static_cast<size_t>(i)] = findControl<QCheckBox>(dialog, at("CheckLog", i));
            labFileCreated[static_cast<size_t>(i)] = findControl<QLabel>(dialog, at("labFileCreated", i));
        }
        chkLogCommWindowDisabled = findControl<QCheckBox>(dialog, "chkLogCommWindowDisabled");
        chkLogNoHeaders = findControl<QCheckBox>(dialog, "chkLogNoHeaders");
        cmdOK = findControl<QPushButton>(dialog, "cmdOK");
        cmdCancel = findControl<QPushButton>(dialog, "cmdCancel");
        cmdHelp = findControl<QPushButton>(dialog, "cmdHelp");
    }
    // All pointers here refer to widgets of the dialog and are not owned, so the struct must not
    // be used after the dialog is gone.
    QLineEdit* textLogFileBase;
    QPushButton* cmdChangeLogFileBase;
    // The index is the log format: 0 gives .txt files, 1 .htm and 2 .rtf.
    std::array<QRadioButton*, 3> LogFileOption;
    LinkText* labelHtmlHeader;
    // Index 1 stands for append mode, index 0 for the opposite.
    std::array<QRadioButton*, 2> optAppend;
    // Index 0 to 3 is ASCII, hex, decimal and binary. labFileCreated uses the same order, so a box
    // and its file name share an index.
    std::array<QCheckBox*, 4> CheckLog;
    std::array<QLabel*, 4> labFileCreated;
    QCheckBox* chkLogCommWindowDisabled;
    QCheckBox* chkLogNoHeaders;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};

// The same kind of non-owning lookup for the template editor, with one text field each for header,
// footer and data element.
struct TemplateEditorControls {
    explicit TemplateEditorControls(const frmEditHTMLHeader& dialog)
        : txtHeader(findControl<QPlainTextEdit>(dialog, "txtHeader")),
          txtFooter(findControl<QPlainTextEdit>(dialog, "txtFooter")),
          txtElement(findControl<QPlainTextEdit>(dialog, "txtElement")),
          cmdOK(findControl<QPushButton>(dialog, "cmdOK")), cmdCancel(findControl<QPushButton>(dialog, "cmdCancel")),
          cmdDefault(findControl<QPushButton>(dialog, "cmdDefault")),
          cmdHelp(findControl<QPushButton>(dialog, "cmdHelp"))
    {
    }
    QPlainTextEdit* txtHeader;
    QPlainTextEdit* txtFooter;
    QPlainTextEdit* txtElement;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdDefault;
    QPushButton* cmdHelp;
};

// The overload is picked by the static type, so code that only holds a QDialog must cast it to the
// real dialog class first.
StartLoggingControls controlsOf(const frmSaveLogFileDlg& dialog) { return StartLoggingControls(dialog); }
TemplateEditorControls controlsOf(const frmEditHTMLHeader& dialog) { return TemplateEditorControls(dialog); }

// Stands in for modal windows, file chooser, message boxes and help. It records each request and
// answers from the fields below, so no test waits for a user.
class TestDialogServices : public LogDialogServices {
public:
    // Instead of running an event loop this calls onExec, which plays the user on the dialog.
    // Without a script the dialog counts as rejected.
    int execModal(QDialog& dialog) override
    {
        shown << dialog.objectName();
        return onExec ? onExec(dialog) : QDialog::Rejected;
    }
    bool chooseSaveFile(QWidget*, const QString& title, const QString& filter, const QString& folder,
                        QString& fileName) override
    {
        chooserCalls << (title + QLatin1Char('|') + filter + QLatin1Char('|') + folder);
        // An empty chosen plays a cancelled chooser: the result is false and fileName stays as it
        // was.
        if (chosen.isEmpty())
            return false;
        fileName = chosen;
        return true;
    }
    void showWarning(QWidget*, const QString& title, const QString& text) override
    {
        warnings << (title + QLatin1Char('|') + text);
    }
    bool askYesNo(QWidget*, const QString& title, const QString& text) override
    {
        questions << (title + QLatin1Char('|') + text);
        return yes;
    }
    void showHelp(int contextId) override { helps << contextId; }

    // Set this before the step that opens the dialog. It stays in place for later dialogs until it
    // is replaced.
    std::function<int(QDialog&)> onExec;
    QStringList shown;
    QStringList chooserCalls;
    QString chosen;
    QStringList warnings;
    QStringList questions;
    // Answer given to every question until a test changes it.
    bool yes = false;
    QList<int> helps;
};

class LogDialogTest : public ::testing::Test {
protected:
    LogDialogTest()
    {
        // Loads the options from the empty in-memory store, then clears both paths, so that a
        // dialog has to work out its default base itself.
        options.loadAllSettings(false);
        options.values.paths.projectDirectory.clear();
        options.values.paths.logBaseFilePath.clear();
    }
    // Looks the label up anew on each call and therefore returns the text as it is now, after any
    // change to the controls.
    static QString label(const frmSaveLogFileDlg& dialog, int i)
    {
        return controlsOf(dialog).labFileCreated[static_cast<size_t>(i)]->text();
    }

    // Must stay declared before options, which is constructed from it; members are initialized in
    // declaration order.
    MemorySettingsStore store;
    ProgramOptions options{store};
    TestDialogServices services;
};

TEST_F(LogDialogTest, LoadShowsTheOptionsAndADefaultBase)
{
    // Alternating values reveal a box that is tied to the wrong index.
    options.values.logFile.logRepresentationEnabled = {false, true, false, true};
    options.values.logFile.logFormat = 2;
    options.values.logFile.logAppendMode = true;
    options.values.logFile.logNoHeaders = true;
    frmSaveLogFileDlg dialog(options, services);
    const auto ui = controlsOf(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Start Logging / Create Log File(s)"));
    EXPECT_FALSE(dialog.okFlag);
    EXPECT_FALSE(ui.CheckLog[0]->isChecked());
    EXPECT_TRUE(ui.CheckLog[1]->isChecked());
    EXPECT_TRUE(ui.LogFileOption[2]->isChecked());
    EXPECT_EQ(dialog.tmpLogFormat, 2);
    EXPECT_TRUE(ui.optAppend[1]->isChecked());
    EXPECT_TRUE(ui.chkLogNoHeaders->isChecked());
    EXPECT_FALSE(ui.chkLogCommWindowDisabled->isChecked());

    // No base path and no project folder: the documents folder and "log", stored at once.
    const QString base = getDocumentsFolder() + QStringLiteral("log");
    EXPECT_EQ(ui.textLogFileBase->text(), base);
    EXPECT_EQ(options.values.paths.logBaseFilePath, base);
    const char* const names[] = {"log_asc.rtf", "log_hex.rtf", "log_dec.rtf", "log_bin.rtf"};
    for (int i = 0; i < 4; ++i) {
        // Only the end is compared, because a long documents path may be shortened at its front.
        EXPECT_TRUE(label(dialog, i).endsWith(QLatin1String(names[i]))) << label(dialog, i).toStdString();
        EXPECT_EQ(ui.labFileCreated[i]->isEnabled(), ui.CheckLog[i]->isChecked());
    }
    // isHidden tells whether the label itself was hidden. isVisible would also be false for a
    // child of a dialog that is not on screen.
    EXPECT_TRUE(ui.labelHtmlHeader->isHidden());

    // The project folder comes first.
    options.values.paths.logBaseFilePath.clear();
    // The first dialog has stored its default, so the base had to be cleared again before a new
    // one is worked out. The folder already ends with a slash and only "log" is added.
    options.values.paths.projectDirectory = QStringLiteral("/data/projects/");
    frmSaveLogFileDlg second(options, services);
    EXPECT_EQ(controlsOf(second).textLogFileBase->text(), QStringLiteral("/data/projects/log"));
}

TEST_F(LogDialogTest, ThePreviewFollowsTheControls)
{
    options.values.logFile.logRepresentationEnabled = {true, true, true, true};
    frmSaveLogFileDlg dialog(options, services);
    const auto ui = controlsOf(dialog);
    // Changing the text is enough to refresh the four names; no other action is needed. The format
    // here is still the loaded one, which gives .txt.
    ui.textLogFileBase->setText(QStringLiteral("/t/run"));
    EXPECT_EQ(label(dialog, 1), QStringLiteral("/t/run_hex.txt"));
    // A log file's own name gives the same names.
    ui.textLogFileBase->setText(QStringLiteral("/t/run_dec.htm"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(label(dialog, i).startsWith(QStringLiteral("/t/run_"))) << label(dialog, i).toStdString();

    // click() acts like the user and emits clicked, which setChecked() does not do.
    ui.LogFileOption[1]->click();
    EXPECT_EQ(dialog.tmpLogFormat, 1);
    EXPECT_FALSE(ui.labelHtmlHeader->isHidden());
    // The exact name proves that the suffix was removed from the typed text: /t/run_dec.htm gives
    // the base /t/run, and then _bin.htm is added.
    EXPECT_EQ(label(dialog, 3), QStringLiteral("/t/run_bin.htm"));
    ui.LogFileOption[2]->click();
    EXPECT_TRUE(ui.labelHtmlHeader->isHidden());
    EXPECT_EQ(label(dialog, 0), QStringLiteral("/t/run_asc.rtf"));

    ui.CheckLog[2]->click();
    // An unchecked representation is only greyed out. Its name is still kept up to date, as the
    // .rtf ending shows.
    EXPECT_FALSE(ui.labFileCreated[2]->isEnabled());
    EXPECT_EQ(label(dialog, 2), QStringLiteral("/t/run_dec.rtf"));

    // A long path gives way in front; the name stays visible.
    const QString deep = QStringLiteral("/very") + QString(40, QLatin1Char('x')) + QStringLiteral("/long/folder/names/") +
                         QString(40, QLatin1Char('y')) + QStringLiteral("/base");
    ui.textLogFileBase->setText(deep);
    EXPECT_TRUE(label(dialog, 0).startsWith(QStringLiteral("... ")));
    EXPECT_TRUE(label(dialog, 0).endsWith(QStringLiteral("/base_asc.rtf")));
    // The limit is the label's width in pixels, measured with its own font, not a number of
    // characters.
    EXPECT_LE(ui.labFileCreated[0]->fontMetrics().horizontalAdvance(label(dialog, 0)),
              ui.labFileCreated[0]->width());
}

TEST_F(LogDialogTest, OkValidatesTheRepresentationsFirstThenTheBase)
{
    frmSaveLogFileDlg dialog(options, services);
    const auto ui = controlsOf(dialog);
    for (QCheckBox* check : ui.CheckLog)
        check->setChecked(false);
    // Both inputs are now wrong, so the single warning expected below shows which check comes
    // first and that the second is not reached.
    ui.textLogFileBase->clear();
    ui.cmdOK->click();
    EXPECT_FALSE(dialog.okFlag);
    EXPECT_EQ(services.warnings,
              QStringList{dialog.windowTitle() +
                          QStringLiteral("|At least one representation type (ASCII, HEX, Decimal, Binary) must be chosen.")});
    // A failed check must not accept the dialog, so the result keeps its initial value.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    services.warnings.clear();
    // With one representation chosen the first check passes and the missing base is reported.
    ui.CheckLog[3]->setChecked(true);
    ui.cmdOK->click();
    EXPECT_FALSE(dialog.okFlag);
    EXPECT_EQ(services.warnings,
              QStringList{dialog.windowTitle() + QStringLiteral("|Please specify a log file directory and base name.")});
    // Nothing may reach the store while validation fails, not even the box that was ticked just
    // now.
    EXPECT_FALSE(store.contains(QStringLiteral("LogFile"), QStringLiteral("Binary")));
}

TEST_F(LogDialogTest, OkStoresAndSavesTheOptions)
{
    frmSaveLogFileDlg dialog(options, services);
    const auto ui = controlsOf(dialog);
    ui.CheckLog[0]->setChecked(false);
    ui.CheckLog[1]->setChecked(true);
    ui.LogFileOption[1]->click();
    ui.optAppend[0]->setChecked(true);
    ui.chkLogCommWindowDisabled->setChecked(true);
    ui.chkLogNoHeaders->setChecked(true);
    // Outer blanks and a log file's own ending are both removed on OK, so this text is stored as
    // /logs/today.
    ui.textLogFileBase->setText(QStringLiteral(" /logs/today_hex.htm "));
    ui.cmdOK->click();
    EXPECT_TRUE(dialog.okFlag);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const LogFileOptions& log = options.values.logFile;
    // The last two boxes were not touched and keep the false they were loaded with.
    EXPECT_EQ(log.logRepresentationEnabled, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(log.logFormat, 1);
    EXPECT_FALSE(log.logAppendMode);
    EXPECT_TRUE(log.logDisablesCommWindow);
    EXPECT_TRUE(log.logNoHeaders);
    EXPECT_EQ(options.values.paths.logBaseFilePath, QStringLiteral("/logs/today"));
    // Reading the store directly shows that OK also saves, rather than only changing the options
    // in memory. The base path is kept in the section Settings, apart from the other log values.
    EXPECT_EQ(store.read(QStringLiteral("LogFile"), QStringLiteral("Format"), QString()), QStringLiteral("1"));
    EXPECT_EQ(store.read(QStringLiteral("Settings"), QStringLiteral("LogBaseFilePath"), QString()),
              QStringLiteral("/logs/today"));
}

TEST_F(LogDialogTest, ABaseOfBlanksIsTakenAndProposedAgainNextTime)
{
    frmSaveLogFileDlg dialog(options, services);
    const auto ui = controlsOf(dialog);
    // The check for a missing base looks at the untrimmed text, so three blanks pass it. Trimming
    // comes afterwards and leaves an empty path, which the next dialog treats as no base at all
    // and replaces with its default.
    ui.textLogFileBase->setText(QStringLiteral("   "));
    ui.cmdOK->click();
    EXPECT_TRUE(dialog.okFlag);
    EXPECT_TRUE(options.values.paths.logBaseFilePath.isEmpty());
    frmSaveLogFileDlg next(options, services);
    EXPECT_TRUE(controlsOf(next).textLogFileBase->text().endsWith(QStringLiteral("/log")));
}

TEST_F(LogDialogTest, TheFileChooserSetsFolderAndBase)
{
    frmSaveLogFileDlg dialog(options, services);
    const auto ui = controlsOf(dialog);
    ui.textLogFileBase->setText(QStringLiteral("/start/here/base"));
    ui.LogFileOption[2]->click();
    // The chosen file name is reduced to its base in the same way as typed text: _bin.rtf is
    // dropped.
    services.chosen = QStringLiteral("/picked/folder/name_bin.rtf");
    ui.cmdChangeLogFileBase->click();
    EXPECT_EQ(ui.textLogFileBase->text(), QStringLiteral("/picked/folder/name"));
    // The filter follows the selected format, and the start folder is the current base up to and
    // including its last slash.
    EXPECT_EQ(services.chooserCalls.last(),
              QStringLiteral("Select log file directory and base name|log file (RTF) (*.rtf)|/start/here/"));
    // Now the chooser is cancelled, and the base picked before must survive.
    services.chosen.clear();
    ui.cmdChangeLogFileBase->click();
    EXPECT_EQ(ui.textLogFileBase->text(), QStringLiteral("/picked/folder/name"));
    ui.cmdHelp->click();
    EXPECT_EQ(services.helps, QList<int>{7});
}

TEST_F(LogDialogTest, TheTemplateEditorStoresTemplatesWithTheirLineEnds)
{
    // Templates are stored with \r\n, while the editor's text uses \n. The header is not edited
    // here, so it shows the way there and back.
    options.values.logFile.htmlLogHeaderTemplate = QStringLiteral("<h>%HEADERMSG%\r\n<body>\r\n");
    frmSaveLogFileDlg dialog(options, services);
    const auto ui = controlsOf(dialog);
    ui.LogFileOption[1]->click();
    // Runs inside execModal, after the editor has been filled and before the emit below returns.
    services.onExec = [](QDialog& shown) {
        const auto editor = controlsOf(static_cast<frmEditHTMLHeader&>(shown));
        EXPECT_EQ(editor.txtHeader->toPlainText(), QStringLiteral("<h>%HEADERMSG%\n<body>\n"));
        editor.txtFooter->setPlainText(QStringLiteral("</body>\nend"));
        editor.cmdOK->click();
        return shown.result();
    };
    // The link opens the editor through its clicked signal, which is emitted directly in place of
    // a mouse click.
    emit ui.labelHtmlHeader->clicked();
    EXPECT_EQ(services.shown, QStringList{QStringLiteral("frmEditHTMLHeader")});
    // A reference, so the later checks see what each following editor run has stored.
    const LogFileOptions& log = options.values.logFile;
    EXPECT_EQ(log.htmlLogHeaderTemplate, QStringLiteral("<h>%HEADERMSG%\r\n<body>\r\n"));
    // The single \n typed into the footer has become \r\n on OK.
    EXPECT_EQ(log.htmlLogFooterTemplate, QStringLiteral("</body>\r\nend"));
    EXPECT_EQ(store.read(QStringLiteral("LogFile"), QStringLiteral("LogHTMLFooter"), QString()).isEmpty(), false);

    // Cancel after "Back to Default" keeps the defaults.
    services.onExec = [](QDialog& shown) {
        const auto editor = controlsOf(static_cast<frmEditHTMLHeader&>(shown));
        // This button stores the defaults at once, which is why the Cancel that follows does not
        // bring the edited footer back.
        editor.cmdDefault->click();
        EXPECT_TRUE(editor.txtElement->toPlainText().contains(QStringLiteral("%DATA%")));
        editor.cmdHelp->click();
        editor.cmdCancel->click();
        return shown.result();
    };
    emit ui.labelHtmlHeader->clicked();
    EXPECT_EQ(log.htmlLogHeaderTemplate, defaultHtmlLogHeaderTemplate());
    EXPECT_EQ(log.htmlLogFooterTemplate, defaultHtmlLogFooterTemplate());
    // The editor asks for its own help topic, not the 7 of the Start Logging dialog.
    EXPECT_EQ(services.helps, QList<int>{42});

    // OK without edits leaves the templates byte for byte.
    services.onExec = [](QDialog& shown) {
        controlsOf(static_cast<frmEditHTMLHeader&>(shown)).cmdOK->click();
        return shown.result();
    };
    emit ui.labelHtmlHeader->clicked();
    EXPECT_EQ(log.htmlLogHeaderTemplate, defaultHtmlLogHeaderTemplate());
    EXPECT_EQ(log.htmlLogDataElementTemplate, defaultHtmlLogDataElementTemplate());
}

TEST_F(LogDialogTest, TemplatesAreCutAtTheirLimit)
{
    frmEditHTMLHeader editor(options, services);
    const auto ui = controlsOf(editor);
    // The limit also holds for text set by the program, not just for typing. The 3000 characters
    // must stay above kMaxTemplateLength for this check to mean anything.
    ui.txtElement->setPlainText(QString(3000, QLatin1Char('a')));
    EXPECT_EQ(ui.txtElement->toPlainText().size(), frmEditHTMLHeader::kMaxTemplateLength);
}

TEST_F(LogDialogTest, TheWindowedStartShowsTheDialogAndAsksWithTheTitle)
{
    // The title passed here is the one expected on the overwrite question at the end.
    GuiLogDialogs gui(options, services, nullptr, QStringLiteral("Travinel Studio V1.0"));
    services.onExec = [](QDialog& shown) {
        const auto ui = controlsOf(static_cast<frmSaveLogFileDlg&>(shown));
        ui.textLogFileBase->setText(QStringLiteral("/x/y"));
        ui.cmdOK->click();
        return shown.result();
    };
    // True means the user confirmed with OK. By then the dialog has already written the new base
    // to the options.
    EXPECT_TRUE(gui.showStartLoggingDialog());
    EXPECT_EQ(options.values.paths.logBaseFilePath, QStringLiteral("/x/y"));
    services.onExec = [](QDialog& shown) {
        controlsOf(static_cast<frmSaveLogFileDlg&>(shown)).cmdCancel->click();
        return shown.result();
    };
    // Cancel has to come back as false, so that the caller can tell it from a confirmed start.
    EXPECT_FALSE(gui.showStartLoggingDialog());
    // The default answer is no, so it is switched first to show that confirmOverwrite passes the
    // user's answer on.
    services.yes = true;
    EXPECT_TRUE(gui.confirmOverwrite(QStringLiteral("Overwrite?")));
    EXPECT_EQ(services.questions, QStringList{QStringLiteral("Travinel Studio V1.0|Overwrite?")});
}

} // namespace
