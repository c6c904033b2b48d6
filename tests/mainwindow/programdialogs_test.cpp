// The program with its real window: the log and print commands of the menus reach the
// log files and the printer through the program's dialogs, and the Project Settings
// find the devices of the program's helper library.
#include "app/programdialogs.h"
#include "app/programmain.h"
#include "platform/helperlib/helperlibrary.h"
#include "mainwindow/frmmain.h"
#include "output/gui/clmyprinter.h"
#include "output/gui/logdialogservices.h"
#include "settings/dialogs/frmprojectsettings.h"
#include "settings/settingsstore.h"
#include "whenmodal.h"
#include "windowrig.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// OK in the Start Logging dialog with the base the test gives.
class AnsweringLogServices : public LogDialogServices {
public:
    // Runs no event loop: the base goes into the field and OK is clicked directly, so the dialog's
    // own click handling decides the result handed back.
    int execModal(QDialog& dialog) override
    {
        findControl<QLineEdit>(dialog, "textLogFileBase")->setText(base);
        findControl<QPushButton>(dialog, "cmdOK")->click();
        return dialog.result();
    }
    // Path without a suffix. The ASCII log is read back from this base plus "_asc.txt", so
    // "session" becomes "session_asc.txt".
    QString base;
};

// Answers the print request by turning the given printer into a PDF writer, so the test needs no
// real printer and can read the printed text back from a file.
class PdfPrintDialog : public PrintDialogService {
public:
    Result showPrintDialog(QPrinter& printer, int) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return {true, 1, false};
    }
    QString pdf;
};

TEST(ProgramDialogs, LogAndPrintCommandsOfTheWindow)
{
    // Declared first and therefore destroyed last, after the objects that may still hold files in
    // it.
    QTemporaryDir dir;
    MemorySettingsStore store;
    // A start without arguments: no Welcome dialog in the way.
    store.write(QStringLiteral("Settings"), QStringLiteral("SkipScriptingWelcomeScreen"), QStringLiteral("true"));
    frmMain window;
    window.setMessageBoxAnswer([](const MessageBoxRequest&) { return MessageAnswer::Ok; });
    AnsweringLogServices logServices;
    logServices.base = dir.filePath(QStringLiteral("session"));
    PdfPrintDialog printDialog;
    printDialog.pdf = dir.filePath(QStringLiteral("project.pdf"));
    int passes = 0;
    bool loggingShown = false;
    QByteArray log;
    HelperLibrary library;
    ProgramMain program(store, library, &window);
    ProgramDialogs dialogs(program, window);
    dialogs.useServices(&logServices, &printDialog);
    window.setDialogs(&dialogs);
    // This callback is the test's way into the running program. The second call does the work,
    // calls one to three return false, and the fourth returns true to let Main end.
    window.setSystemCloseRequest([&] {
        if (++passes == 2) {
            menuItem(window, QStringLiteral("Start Communication &Logging..."))->trigger();
            // Taken while logging is on, because the stop command below changes both the state and
            // the menu items. The result is kept and checked after Main has returned.
            loggingShown = program.logging().loggingState() == LOGGING_ON && window.findChild<QAction*>(QStringLiteral("mnuToolsStopLogging"))->isEnabled() &&
                           !window.findChild<QAction*>(QStringLiteral("mnuToolsStartLogging"))->isEnabled();
            menuItem(window, QStringLiteral("St&op Communication Logging"))->trigger();
            // Read after the stop command, so that the file holds the "Stopped" line as well as
            // the "Started" line. If it cannot be opened, log stays empty and the checks below
            // fail.
            QFile file(logServices.base + QStringLiteral("_asc.txt"));
            if (file.open(QIODevice::ReadOnly))
                log = file.readAll();
            menuItem(window, QStringLiteral("Print &Project..."))->trigger();
        }
        return passes > 3;
    });
    ASSERT_EQ(program.Main({}), ProgramMain::kExitNormal);
    // dialogs was declared after window and is destroyed before it, so the window has to let go of
    // the pointer first.
    window.setDialogs(nullptr);

    EXPECT_TRUE(loggingShown);
    EXPECT_EQ(program.logging().loggingState(), LOGGING_OFF);
    EXPECT_TRUE(log.startsWith("Travinel Log File (ASCII) - Started ")) << log.toStdString();
    EXPECT_TRUE(log.contains("Travinel Log File (ASCII) - Stopped "));
    EXPECT_EQ(program.options().values.paths.logBaseFilePath, logServices.base);

    QProcess text;
    // Needs the pdftotext tool on the search path; "-" sends the text to standard output. If the
    // tool cannot be started, waitForFinished returns false and the test ends there.
    text.start(QStringLiteral("pdftotext"), {printDialog.pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Project Settings"));
}

// A device the program's COM map names is listed in the channel boxes, and its path
// typed there is shown by that COM name.
TEST(ProgramDialogs, ProjectSettingsFindTheDevicesOfTheProgramsLibrary)
{
    QTemporaryDir dir;
    // An empty ordinary file plays the device, so the test needs no serial hardware.
    const QString device = dir.filePath(QStringLiteral("adapter"));
    QFile file(device);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    MemorySettingsStore store;
    store.write(QStringLiteral("Settings"), QStringLiteral("SkipScriptingWelcomeScreen"), QStringLiteral("true"));
    store.write(QStringLiteral("ComPorts"), QStringLiteral("COM201"), device);
    frmMain window;
    window.setMessageBoxAnswer([](const MessageBoxRequest&) { return MessageAnswer::Ok; });
    HelperLibrary library;
    ProgramMain program(store, library, &window);
    ProgramDialogs dialogs(program, window);
    window.setDialogs(&dialogs);
    QStringList listed;
    QString shown;
    int passes = 0;
    window.setSystemCloseRequest([&] {
        if (++passes == 2) {
            // Set up before the menu command, since the callback must be waiting when the dialog
            // comes up. The Cancel click at its end closes the dialog again.
            whenModal<frmProjectSettings>([&](frmProjectSettings& d) {
                auto* box = findControl<QComboBox>(d, "comboChannel1");
                for (int i = 0; i < box->count(); ++i)
                    listed << box->itemText(i);
                box->setEditText(device + QStringLiteral(":9600,N,8,1"));
                // setEditText changes just the text. The validation is what turns the path with
                // ":9600,N,8,1" into the bare name COM201.
                d.validateField(box);
                shown = box->currentText();
                findControl<QPushButton>(d, "cmdCancel")->click();
            });
            menuItem(window, QStringLiteral("&Project Settings..."))->trigger();
        }
        return passes > 2;
    });
    ASSERT_EQ(program.Main({}), ProgramMain::kExitNormal);
    window.setDialogs(nullptr);
    EXPECT_TRUE(listed.contains(QStringLiteral("COM201  (") + device + u')')) << listed.join(u'|').toStdString();
    EXPECT_EQ(shown, QStringLiteral("COM201"));
}

} // namespace
