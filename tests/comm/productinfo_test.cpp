/*
 * Checks the product's name and version texts, its choice of font, the help pages and the
 * configuration report with its support mail. A headless window collects messages and headless
 * desktop services collect opened addresses and clipboard text, so the tests read what a user
 * would have seen. Those desktop services are shared by the whole process, so the tests clear the
 * list of addresses before they count it. Showing a help topic leads either to an opened page or
 * to one message, and the help tests check both sides.
 */
#include "comm/headlessmainwindow.h"
#include "core/desktopservices.h"
#include "core/internalerror.h"
#include "model/productinfo.h"

#include "buildconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

TEST(ProductInfo, NamesAndVersionTexts)
{
    // Built from the build's own version numbers, so a new version needs no change here.
    const QString version =
        QStringLiteral("%1.%2.%3").arg(TRAVINEL_VERSION_MAJOR).arg(TRAVINEL_VERSION_MINOR).arg(TRAVINEL_VERSION_PATCH);
    EXPECT_EQ(getProductName(), QStringLiteral("Travinel Studio"));
    EXPECT_EQ(getVersionText(), QStringLiteral("V") + version);
    // The window title leaves out the patch number, unlike the other version texts.
    EXPECT_EQ(getApplicationTitle(),
              QStringLiteral("Travinel Studio V%1.%2").arg(TRAVINEL_VERSION_MAJOR).arg(TRAVINEL_VERSION_MINOR));
    EXPECT_EQ(getFullProductTitle(), QStringLiteral("Travinel Studio V") + version);
}

TEST(ProductInfo, CommunicationWindowFont)
{
    struct Case {
        int format;
        int size;
        const char* font;
    };
    // Format 1 takes Courier from size 10 on: size 9 falls back to Consolas, and format 0 has
    // Consolas at both sizes tried.
    for (const Case& c : {Case{1, 10, "Courier"}, Case{1, 32, "Courier"}, Case{1, 9, "Consolas"},
                          Case{0, 12, "Consolas"}, Case{0, 6, "Consolas"}}) {
        TextSetupOptions text;
        text.plainTextDisplay = c.format;
        text.DispFontSize = c.size;
        EXPECT_EQ(getCommWindowFontName(text), QLatin1String(c.font)) << c.format << " " << c.size;
    }
}

class HelpTest : public ::testing::Test {
protected:
    // The window and folder are new for each test, but the list of opened addresses is not and
    // would keep those of earlier tests.
    HelpTest() { headlessDesktopServices().openedUrls.clear(); }
    HeadlessMainWindow window;
    QTemporaryDir folder;
};

TEST_F(HelpTest, NoHelpFileSaysSo)
{
    showHelp(window, QString(), HH_HELP_CONTEXT, 24);
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(window.messages[0].text,
              QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."));
    EXPECT_TRUE(headlessDesktopServices().openedUrls.isEmpty());
}

TEST_F(HelpTest, MissingTopicNamesTheContextAndTheSupport)
{
    // The folder exists but holds no page 80.html, so the message differs from the one for a
    // missing help folder and names the topic number.
    showHelp(window, folder.path(), HH_HELP_CONTEXT, 80);
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_EQ(window.messages[0].title, window.windowCaption());
    EXPECT_EQ(window.messages[0].text,
              QStringLiteral("Missing to Help Topic No.80") + kCrLf + QStringLiteral("Please inform our support at ") +
                  QStringLiteral(TRAVINEL_SUPPORT_EMAIL) + QStringLiteral(" about the missing information.") + kCrLf +
                  QStringLiteral("Please let us know where exactly you called the Help function. Thank you!"));
}

TEST_F(HelpTest, ExistingTopicOpensItsPage)
{
    // Pages are named after their context number, and an empty file will do, because it only has
    // to exist.
    QFile page(folder.filePath(QStringLiteral("101.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // The given file wins over the program's.
    showHelp(window, QStringLiteral("/nonexistent"), HH_HELP_CONTEXT, HELP_CONTEXT_CONTENTS, folder.path());
    EXPECT_TRUE(window.messages.isEmpty());
    ASSERT_EQ(headlessDesktopServices().openedUrls.size(), 1);
    // The address was recorded as a URL, so it is turned back into a local path before the
    // comparison.
    EXPECT_EQ(QUrl(headlessDesktopServices().openedUrls[0]).toLocalFile(), page.fileName());
    // Closing all help windows opens nothing and says nothing.
    showHelp(window, folder.path(), HH_CLOSE_ALL, 0);
    // Still the one address from the call before.
    EXPECT_EQ(headlessDesktopServices().openedUrls.size(), 1);
    EXPECT_TRUE(window.messages.isEmpty());
}

// A desktop without a browser or opener: nothing can open a page.
class NoOpenerDesktop : public HeadlessDesktopServices {
public:
    bool openUrl(const QString&) override { return false; }
};

TEST_F(HelpTest, APageThatNothingCanOpenIsNamedWithItsFullPathAndTheReason)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("help")));
    QFile page(folder.filePath(QStringLiteral("help/41.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    NoOpenerDesktop desktop;
    setDesktopServices(&desktop);
    const QString previous = QDir::currentPath();
    // The help folder is given as a relative path, which depends on the current directory. The
    // message must still name the page in full, or the user could not find it.
    QDir::setCurrent(folder.path());
    showHelp(window, QStringLiteral("help"), HH_HELP_CONTEXT, 41);
    // The directory and the desktop are put back before the first assertion: a failing ASSERT
    // leaves the test at once, and later tests would then run in a deleted folder with a pointer
    // to a destroyed desktop.
    QDir::setCurrent(previous);
    setDesktopServices(nullptr);
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(window.messages[0].text,
              QStringLiteral("The help page ") + QFileInfo(page).absoluteFilePath() +
                  QStringLiteral(" could not be opened: no program to open it was found. Install a web browser (and "
                                 "xdg-open, package xdg-utils), or open the page in a browser yourself."));
}

TEST_F(HelpTest, ProductServicesOfARun)
{
    ProductServices product(window);
    EXPECT_EQ(product.appTitle(), QString()) << "set at start-up";
    product.setAppTitle();
    EXPECT_EQ(product.appTitle(), getApplicationTitle());
    // Until a help file is set, the default one applies.
    EXPECT_EQ(product.helpFile(), getDefaultHelpFile());
    QFile page(folder.filePath(QStringLiteral("80.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    product.setHelpFile(folder.path());
    product.showHelp(HH_HELP_CONTEXT, 80);
    EXPECT_TRUE(window.messages.isEmpty());
    ASSERT_EQ(headlessDesktopServices().openedUrls.size(), 1);
    EXPECT_EQ(QUrl(headlessDesktopServices().openedUrls[0]).toLocalFile(), page.fileName());
    int saves = 0;
    // The source is a callback asked when a full report is made, not when it is set; the counter
    // shows a single call.
    product.setOptionsReportSource([&saves] {
        ++saves;
        return QStringLiteral("<Travinel/>");
    });
    EXPECT_TRUE(product.getConfigurationReport(true).contains(QStringLiteral("<Travinel/>")));
    EXPECT_EQ(saves, 1);
}

TEST(ConfigurationReport, ProductSystemAndOptions)
{
    int saves = 0;
    const auto source = [&] {
        ++saves;
        return QStringLiteral("<Travinel/>");
    };
    const QString head = getProductName() + QLatin1Char(' ') + getVersionText() + kCrLf + QStringLiteral("OS: ");
    const QString shortReport = getConfigurationReport(false, source);
    EXPECT_TRUE(shortReport.startsWith(head));
    EXPECT_FALSE(shortReport.contains(QStringLiteral("Windows"))) << "this system is named as it is";
    EXPECT_TRUE(shortReport.contains(getSystemVersionText()));
    EXPECT_TRUE(shortReport.endsWith(kCrLf));
    // Two line ends, so exactly two lines: the product with its version, then the system.
    EXPECT_EQ(shortReport.count(kCrLf), 2);
    // The short report must not ask for the options, which spares the work of saving them.
    EXPECT_EQ(saves, 0);
    const QString full = getConfigurationReport(true, source);
    // The full report is the short one with a heading and the options added, each closed by a line
    // end.
    EXPECT_EQ(full, shortReport + QStringLiteral("Travinel User Options") + kCrLf + QStringLiteral("<Travinel/>") + kCrLf);
    EXPECT_EQ(saves, 1);
    // A failing piece is left empty.
    const QString failed = getConfigurationReport(true, []() -> QString { throw std::runtime_error("store"); });
    // The exception from the source does not get out: the heading stays and an empty line takes
    // the place of the options.
    EXPECT_EQ(failed, shortReport + QStringLiteral("Travinel User Options") + kCrLf + kCrLf);
}

TEST(ConfigurationReport, SupportMailPutsTheFullReportOnTheClipboard)
{
    HeadlessDesktopServices& desktop = headlessDesktopServices();
    // This test has no fixture to clear the shared list, so it does so itself.
    desktop.openedUrls.clear();
    sendSupportEmail([] { return QStringLiteral("<Travinel/>"); });
    EXPECT_TRUE(desktop.plainText.startsWith(QStringLiteral("My Travinel configuration is:Travinel Studio ")));
    EXPECT_TRUE(desktop.plainText.contains(QStringLiteral("<Travinel/>")));
    ASSERT_EQ(desktop.openedUrls.size(), 1);
    // The address is percent-encoded, so it is decoded before its text is searched.
    const QString mail = QUrl::fromPercentEncoding(desktop.openedUrls[0].toUtf8());
    EXPECT_TRUE(mail.startsWith(QStringLiteral("mailto:") + QStringLiteral(TRAVINEL_SUPPORT_EMAIL)));
    EXPECT_TRUE(mail.contains(QStringLiteral("Travinel Technical Support")));
    EXPECT_TRUE(mail.contains(QStringLiteral("pressing Ctrl + V. Thank you! The Travinel Team.")));
    // The options travel by the clipboard alone; the mail just asks the user to paste them with
    // Ctrl + V.
    EXPECT_FALSE(mail.contains(QStringLiteral("<Travinel/>")));
}

} // namespace
