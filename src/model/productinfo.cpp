/*
 * Provides the program's name and version texts, opens help pages and prepares mails to the
 * support. The titles, the configuration report and the mail are all built from the same few text
 * functions, so a changed name or version shows up everywhere. Help goes from a context id to an
 * HTML page on disk and then to the desktop; failures along the way end in an information box on
 * the main window.
 */
#include "model/productinfo.h"

#include "buildconfig.h"
#include "core/desktopservices.h"
#include "core/internalerror.h"
#include "core/pathutil.h"
#include "core/process.h"
#include "model/mainwindowservices.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

void informationBox(MainWindowServices& window, const QString& text, const QString& title = QString())
{
    // An empty title makes the box show the application title.
    window.showMessageBox({text, title, MessageIcon::Information, MessageButtons::Ok, false, 0});
}
} // namespace

QString getProductName() { return QStringLiteral("Travinel Studio"); }

QString getVersionText()
{
    return QStringLiteral("V%1.%2.%3").arg(TRAVINEL_VERSION_MAJOR).arg(TRAVINEL_VERSION_MINOR).arg(TRAVINEL_VERSION_PATCH);
}

QString getApplicationTitle()
{
    // Leaves out the patch number: version 1, 2, 3 gives "V1.2" here and "V1.2.3" in
    // getVersionText.
    return getProductName() + QStringLiteral(" V%1.%2").arg(TRAVINEL_VERSION_MAJOR).arg(TRAVINEL_VERSION_MINOR);
}

QString getFullProductTitle() { return getProductName() + QLatin1Char(' ') + getVersionText(); }

QString getSupportAddress() { return QStringLiteral(TRAVINEL_SUPPORT_EMAIL); }

QString getCommWindowFontName(const TextSetupOptions& textSetup)
{
    // Both conditions must hold for Courier: plain text at size 12 gets it, plain text at size 9
    // or formatted text of any size gets Consolas.
    return textSetup.plainTextDisplay == 1 && textSetup.DispFontSize >= 10 ? QStringLiteral("Courier")
                                                                            : QStringLiteral("Consolas");
}

// The result names a folder, not a file; showHelp looks for the pages inside it. No separator is
// added here, so the application path has to end with one.
QString getDefaultHelpFile() { return getAppPath() + QStringLiteral("help"); }

void showHelp(MainWindowServices& window, const QString& programHelpFile, int command, int contextId,
              const QString& helpFile)
{
    // A help file given by the caller takes precedence over the program's own.
    const QString file = helpFile.isEmpty() ? programHelpFile : helpFile;
    if (file.isEmpty()) {
        informationBox(window, QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."));
        return;
    }
    // Other help commands are ignored silently, but only after the check for an empty help file,
    // which reports for every command.
    if (command != HH_HELP_CONTEXT)
        return;
    // Context id 6 becomes 6.html in the help folder.
    const QString page = QDir(file).filePath(QString::number(contextId) + QStringLiteral(".html"));
    if (!QFileInfo(page).isFile()) {
        informationBox(window,
                       QStringLiteral("Missing to Help Topic No.") + QString::number(contextId) + kCrLf +
                           QStringLiteral("Please inform our support at ") + getSupportAddress() +
                           QStringLiteral(" about the missing information.") + kCrLf +
                           QStringLiteral("Please let us know where exactly you called the Help function. Thank you!"),
                       window.windowCaption());
        return;
    }
    // The desktop fails only when it finds no program that opens the page (no browser,
    // no xdg-open) or cannot start the one it found.
    if (!desktopServices().openUrl(QUrl::fromLocalFile(page).toString()))
        informationBox(window, QStringLiteral("The help page ") + QFileInfo(page).absoluteFilePath() +
                                   QStringLiteral(" could not be opened: no program to open it was found. Install a "
                                                  "web browser (and xdg-open, package xdg-utils), or open the page "
                                                  "in a browser yourself."));
}

// The help folder is fixed at construction; the window is kept by reference and must outlive this
// object.
ProductServices::ProductServices(MainWindowServices& window) : m_window(window), m_helpFile(getDefaultHelpFile()) {}

void ProductServices::showHelp(int command, int contextId, const QString& file)
{
    ::showHelp(m_window, m_helpFile, command, contextId, file);
}

QString getConfigurationReport(bool withOptions, const std::function<QString()>& saveOptionsToXml)
{
    QString report = getProductName() + QLatin1Char(' ') + getVersionText() + kCrLf;
    report += QStringLiteral("OS: ") + getSystemVersionText() + kCrLf;
    if (withOptions) {
        QString xml;
        try {
            // An empty function object is skipped, since calling it would throw.
            if (saveOptionsToXml)
                xml = saveOptionsToXml();
        } catch (const std::exception&) {
            // The report goes out with what could be read: options that cannot be
            // written out must not keep the user from writing to the support.
        }
        // The heading is written even when the options could not be read; the text below it is
        // then empty.
        report += QStringLiteral("Travinel User Options") + kCrLf + xml + kCrLf;
    }
    return report;
}

void sendSupportEmail(const std::function<QString()>& saveOptionsToXml)
{
    clearClipboard();
    // The full report with the options goes to the clipboard, for the user to paste.
    setClipboardText(QStringLiteral("My Travinel configuration is:") + getConfigurationReport(true, saveOptionsToXml),
                     CF_PLAINTEXT);
    // The mail body carries only the short report with product and system version; with false the
    // save function is never called.
    openMailClient(getSupportAddress(), QStringLiteral("Travinel Technical Support"),
                   QStringLiteral("You can paste your current Travinel user settings by pressing Ctrl + V. Thank you! "
                                  "The Travinel Team.") +
                       kCrLf + kCrLf + getConfigurationReport(false, saveOptionsToXml));
}
