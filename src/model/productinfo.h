#pragma once
// The product's name and version texts, the help pages, the configuration report and
// the support mail.
#include "model/optionvalues.h"

#include <QString>

#include <functional>

class MainWindowServices;

// Help commands: show the topic of a context id, close every help window.
constexpr int HH_HELP_CONTEXT = 15;
constexpr int HH_CLOSE_ALL = 18;
// Context id of the Help menu's contents item.
constexpr int HELP_CONTEXT_CONTENTS = 101;

// "Travinel Studio".
QString getProductName();
// "V" major "." minor "." revision.
QString getVersionText();
// Product name, " V", major "." minor: the title of message boxes without their own.
QString getApplicationTitle();
// Product name, " V" and the full version: the title of the start-up failure box.
QString getFullProductTitle();
// The support e-mail address, a setting of the build.
QString getSupportAddress();
// "Courier" in the plain-text display format with a font size of 10 or more,
// "Consolas" otherwise.
QString getCommWindowFontName(const TextSetupOptions& textSetup);

// The program's help: a folder of pages named by context id ("<id>.html"), in the
// program folder.
QString getDefaultHelpFile();
// Opens a help page. An empty helpFile means programHelpFile; when that is empty too,
// or the page of a context id is missing, or it cannot be opened, the user is told in
// an information box. HH_CLOSE_ALL and other commands open nothing.
void showHelp(MainWindowServices& window, const QString& programHelpFile, int command, int contextId,
              const QString& helpFile = QString());

// Help pages open in the desktop's browser, which the program does not own: there is
// nothing to close when the main window goes.
inline void closeAllHelpWindows() {}

// Product and version, the system, and with withOptions the options XML text, which
// saveOptionsToXml rebuilds (it also writes all user options to the store). A piece
// that fails is left empty.
QString getConfigurationReport(bool withOptions, const std::function<QString()>& saveOptionsToXml);
// Puts the report with all options on the clipboard and opens a new mail to the
// support address carrying the short report.
void sendSupportEmail(const std::function<QString()>& saveOptionsToXml);

// The product services of a run: the application title, the help pages, the
// configuration report and the support mail. Start-up owns one; the window, its
// dialogs and the script host use it.
class ProductServices {
public:
    // window: where help and its failures are shown; outlives the object.
    explicit ProductServices(MainWindowServices& window);

    // Sets the application title (getApplicationTitle) at start-up; "" before.
    void setAppTitle() { m_appTitle = getApplicationTitle(); }
    const QString& appTitle() const { return m_appTitle; }

    // The program's help (default getDefaultHelpFile).
    const QString& helpFile() const { return m_helpFile; }
    void setHelpFile(const QString& file) { m_helpFile = file; }
    // See ::showHelp.
    void showHelp(int command, int contextId, const QString& file = QString());

    // Rebuilds the options XML text for the configuration report (it also writes all
    // user options to the store); default none.
    void setOptionsReportSource(std::function<QString()> source) { m_optionsReport = std::move(source); }
    QString getConfigurationReport(bool withOptions) { return ::getConfigurationReport(withOptions, m_optionsReport); }
    void sendSupportEmail() { ::sendSupportEmail(m_optionsReport); }

private:
    MainWindowServices& m_window;
    QString m_appTitle;
    QString m_helpFile;
    std::function<QString()> m_optionsReport;
};
