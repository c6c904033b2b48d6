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

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

class TestDialogServices : public LogDialogServices {
public:
    int execModal(QDialog& dialog) override
    {
        shown << dialog.objectName();
        return onExec ? onExec(dialog) : QDialog::Rejected;
    }
    bool chooseSaveFile(QWidget*, const QString& title, const QString& filter, const QString& folder,
                        QString& fileName) override
    {
        chooserCalls << (title + QLatin1Char('|') + filter + QLatin1Char('|') + folder);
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

    std::function<int(QDialog&)> onExec;
    QStringList shown;
    QStringList chooserCalls;
    QString chosen;
    QStringList warnings;
    QStringList questions;
    bool yes = false;
    QList<int> helps;
};

class LogDialogTest : public ::testing::Test {
protected:
    LogDialogTest()
    {
        options.loadAllSettings(false);
        options.values.paths.projectDirectory.clear();
        options.values.paths.logBaseFilePath.clear();
    }
    QString label(const frmSaveLogFileDlg& dialog, int i) const { return dialog.labFileCreated[i]->text(); }

    MemorySettingsStore store;
    ProgramOptions options{store};
    TestDialogServices services;
};

TEST_F(LogDialogTest, LoadShowsTheOptionsAndADefaultBase)
{
    options.values.logFile.logRepresentationEnabled = {false, true, false, true};
    options.values.logFile.logFormat = 2;
    options.values.logFile.logAppendMode = true;
    options.values.logFile.logNoHeaders = true;
    frmSaveLogFileDlg dialog(options, services);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Start Logging / Create Log File(s)"));
    EXPECT_FALSE(dialog.okFlag);
    EXPECT_FALSE(dialog.CheckLog[0]->isChecked());
    EXPECT_TRUE(dialog.CheckLog[1]->isChecked());
    EXPECT_TRUE(dialog.LogFileOption[2]->isChecked());
    EXPECT_EQ(dialog.tmpLogFormat, 2);
    EXPECT_TRUE(dialog.optAppend[1]->isChecked());
    EXPECT_TRUE(dialog.chkLogNoHeaders->isChecked());
    EXPECT_FALSE(dialog.chkLogCommWindowDisabled->isChecked());

    // No base path and no project folder: the documents folder and "log", stored at once.
    const QString base = getDocumentsFolder() + QStringLiteral("log");
    EXPECT_EQ(dialog.textLogFileBase->text(), base);
    EXPECT_EQ(options.values.paths.logBaseFilePath, base);
    const char* const names[] = {"log_asc.rtf", "log_hex.rtf", "log_dec.rtf", "log_bin.rtf"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(label(dialog, i).endsWith(QLatin1String(names[i]))) << label(dialog, i).toStdString();
        EXPECT_EQ(dialog.labFileCreated[i]->isEnabled(), dialog.CheckLog[i]->isChecked());
    }
    EXPECT_TRUE(dialog.labelHtmlHeader->isHidden());

    // The project folder comes first.
    options.values.paths.logBaseFilePath.clear();
    options.values.paths.projectDirectory = QStringLiteral("/data/projects/");
    frmSaveLogFileDlg second(options, services);
    EXPECT_EQ(second.textLogFileBase->text(), QStringLiteral("/data/projects/log"));
}

TEST_F(LogDialogTest, ThePreviewFollowsTheControls)
{
    options.values.logFile.logRepresentationEnabled = {true, true, true, true};
    frmSaveLogFileDlg dialog(options, services);
    dialog.textLogFileBase->setText(QStringLiteral("/t/run"));
    EXPECT_EQ(label(dialog, 1), QStringLiteral("/t/run_hex.txt"));
    // A log file's own name gives the same names.
    dialog.textLogFileBase->setText(QStringLiteral("/t/run_dec.htm"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(label(dialog, i).startsWith(QStringLiteral("/t/run_"))) << label(dialog, i).toStdString();

    dialog.LogFileOption[1]->click();
    EXPECT_EQ(dialog.tmpLogFormat, 1);
    EXPECT_FALSE(dialog.labelHtmlHeader->isHidden());
    EXPECT_EQ(label(dialog, 3), QStringLiteral("/t/run_bin.htm"));
    dialog.LogFileOption[2]->click();
    EXPECT_TRUE(dialog.labelHtmlHeader->isHidden());
    EXPECT_EQ(label(dialog, 0), QStringLiteral("/t/run_asc.rtf"));

    dialog.CheckLog[2]->click();
    EXPECT_FALSE(dialog.labFileCreated[2]->isEnabled());
    EXPECT_EQ(label(dialog, 2), QStringLiteral("/t/run_dec.rtf"));

    // A long path gives way in front; the name stays visible.
    const QString deep = QStringLiteral("/very") + QString(40, QLatin1Char('x')) + QStringLiteral("/long/folder/names/") +
                         QString(40, QLatin1Char('y')) + QStringLiteral("/base");
    dialog.textLogFileBase->setText(deep);
    EXPECT_TRUE(label(dialog, 0).startsWith(QStringLiteral("... ")));
    EXPECT_TRUE(label(dialog, 0).endsWith(QStringLiteral("/base_asc.rtf")));
    EXPECT_LE(dialog.labFileCreated[0]->fontMetrics().horizontalAdvance(label(dialog, 0)),
              dialog.labFileCreated[0]->width());
}

TEST_F(LogDialogTest, OkValidatesTheRepresentationsFirstThenTheBase)
{
    frmSaveLogFileDlg dialog(options, services);
    for (QCheckBox* check : dialog.CheckLog)
        check->setChecked(false);
    dialog.textLogFileBase->clear();
    dialog.cmdOK->click();
    EXPECT_FALSE(dialog.okFlag);
    EXPECT_EQ(services.warnings,
              QStringList{dialog.windowTitle() +
                          QStringLiteral("|At least one representation type (ASCII, HEX, Decimal, Binary) must be chosen.")});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    services.warnings.clear();
    dialog.CheckLog[3]->setChecked(true);
    dialog.cmdOK->click();
    EXPECT_FALSE(dialog.okFlag);
    EXPECT_EQ(services.warnings,
              QStringList{dialog.windowTitle() + QStringLiteral("|Please specify a log file directory and base name.")});
    EXPECT_FALSE(store.contains(QStringLiteral("LogFile"), QStringLiteral("Binary")));
}

TEST_F(LogDialogTest, OkStoresAndSavesTheOptions)
{
    frmSaveLogFileDlg dialog(options, services);
    dialog.CheckLog[0]->setChecked(false);
    dialog.CheckLog[1]->setChecked(true);
    dialog.LogFileOption[1]->click();
    dialog.optAppend[0]->setChecked(true);
    dialog.chkLogCommWindowDisabled->setChecked(true);
    dialog.chkLogNoHeaders->setChecked(true);
    dialog.textLogFileBase->setText(QStringLiteral(" /logs/today_hex.htm "));
    dialog.cmdOK->click();
    EXPECT_TRUE(dialog.okFlag);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const LogFileOptions& log = options.values.logFile;
    EXPECT_EQ(log.logRepresentationEnabled, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(log.logFormat, 1);
    EXPECT_FALSE(log.logAppendMode);
    EXPECT_TRUE(log.logDisablesCommWindow);
    EXPECT_TRUE(log.logNoHeaders);
    EXPECT_EQ(options.values.paths.logBaseFilePath, QStringLiteral("/logs/today"));
    EXPECT_EQ(store.read(QStringLiteral("LogFile"), QStringLiteral("Format"), QString()), QStringLiteral("1"));
    EXPECT_EQ(store.read(QStringLiteral("Settings"), QStringLiteral("LogBaseFilePath"), QString()),
              QStringLiteral("/logs/today"));
}

TEST_F(LogDialogTest, ABaseOfBlanksIsTakenAndProposedAgainNextTime)
{
    frmSaveLogFileDlg dialog(options, services);
    dialog.textLogFileBase->setText(QStringLiteral("   "));
    dialog.cmdOK->click();
    EXPECT_TRUE(dialog.okFlag);
    EXPECT_TRUE(options.values.paths.logBaseFilePath.isEmpty());
    frmSaveLogFileDlg next(options, services);
    EXPECT_TRUE(next.textLogFileBase->text().endsWith(QStringLiteral("/log")));
}

TEST_F(LogDialogTest, TheFileChooserSetsFolderAndBase)
{
    frmSaveLogFileDlg dialog(options, services);
    dialog.textLogFileBase->setText(QStringLiteral("/start/here/base"));
    dialog.LogFileOption[2]->click();
    services.chosen = QStringLiteral("/picked/folder/name_bin.rtf");
    dialog.cmdChangeLogFileBase->click();
    EXPECT_EQ(dialog.textLogFileBase->text(), QStringLiteral("/picked/folder/name"));
    EXPECT_EQ(services.chooserCalls.last(),
              QStringLiteral("Select log file directory and base name|log file (RTF) (*.rtf)|/start/here/"));
    services.chosen.clear();
    dialog.cmdChangeLogFileBase->click();
    EXPECT_EQ(dialog.textLogFileBase->text(), QStringLiteral("/picked/folder/name"));
    dialog.cmdHelp->click();
    EXPECT_EQ(services.helps, QList<int>{7});
}

TEST_F(LogDialogTest, TheTemplateEditorStoresTemplatesWithTheirLineEnds)
{
    options.values.logFile.htmlLogHeaderTemplate = QStringLiteral("<h>%HEADERMSG%\r\n<body>\r\n");
    frmSaveLogFileDlg dialog(options, services);
    dialog.LogFileOption[1]->click();
    services.onExec = [](QDialog& shown) {
        auto& editor = static_cast<frmEditHTMLHeader&>(shown);
        EXPECT_EQ(editor.txtHeader->toPlainText(), QStringLiteral("<h>%HEADERMSG%\n<body>\n"));
        editor.txtFooter->setPlainText(QStringLiteral("</body>\nend"));
        editor.cmdOK->click();
        return shown.result();
    };
    emit dialog.labelHtmlHeader->clicked();
    EXPECT_EQ(services.shown, QStringList{QStringLiteral("frmEditHTMLHeader")});
    const LogFileOptions& log = options.values.logFile;
    EXPECT_EQ(log.htmlLogHeaderTemplate, QStringLiteral("<h>%HEADERMSG%\r\n<body>\r\n"));
    EXPECT_EQ(log.htmlLogFooterTemplate, QStringLiteral("</body>\r\nend"));
    EXPECT_EQ(store.read(QStringLiteral("LogFile"), QStringLiteral("LogHTMLFooter"), QString()).isEmpty(), false);

    // Cancel after "Back to Default" keeps the defaults.
    services.onExec = [](QDialog& shown) {
        auto& editor = static_cast<frmEditHTMLHeader&>(shown);
        editor.cmdDefault->click();
        EXPECT_TRUE(editor.txtElement->toPlainText().contains(QStringLiteral("%DATA%")));
        editor.cmdHelp->click();
        editor.cmdCancel->click();
        return shown.result();
    };
    emit dialog.labelHtmlHeader->clicked();
    EXPECT_EQ(log.htmlLogHeaderTemplate, defaultHtmlLogHeaderTemplate());
    EXPECT_EQ(log.htmlLogFooterTemplate, defaultHtmlLogFooterTemplate());
    EXPECT_EQ(services.helps, QList<int>{42});

    // OK without edits leaves the templates byte for byte.
    services.onExec = [](QDialog& shown) {
        static_cast<frmEditHTMLHeader&>(shown).cmdOK->click();
        return shown.result();
    };
    emit dialog.labelHtmlHeader->clicked();
    EXPECT_EQ(log.htmlLogHeaderTemplate, defaultHtmlLogHeaderTemplate());
    EXPECT_EQ(log.htmlLogDataElementTemplate, defaultHtmlLogDataElementTemplate());
}

TEST_F(LogDialogTest, TemplatesAreCutAtTheirLimit)
{
    frmEditHTMLHeader editor(options, services);
    editor.txtElement->setPlainText(QString(3000, QLatin1Char('a')));
    EXPECT_EQ(editor.txtElement->toPlainText().size(), frmEditHTMLHeader::kMaxTemplateLength);
}

TEST_F(LogDialogTest, TheWindowedStartShowsTheDialogAndAsksWithTheTitle)
{
    GuiLogDialogs gui(options, services, nullptr, QStringLiteral("Travinel Studio V1.0"));
    services.onExec = [](QDialog& shown) {
        auto& dialog = static_cast<frmSaveLogFileDlg&>(shown);
        dialog.textLogFileBase->setText(QStringLiteral("/x/y"));
        dialog.cmdOK->click();
        return shown.result();
    };
    EXPECT_TRUE(gui.showStartLoggingDialog());
    EXPECT_EQ(options.values.paths.logBaseFilePath, QStringLiteral("/x/y"));
    services.onExec = [](QDialog& shown) {
        static_cast<frmSaveLogFileDlg&>(shown).cmdCancel->click();
        return shown.result();
    };
    EXPECT_FALSE(gui.showStartLoggingDialog());
    services.yes = true;
    EXPECT_TRUE(gui.confirmOverwrite(QStringLiteral("Overwrite?")));
    EXPECT_EQ(services.questions, QStringList{QStringLiteral("Travinel Studio V1.0|Overwrite?")});
}

} // namespace
