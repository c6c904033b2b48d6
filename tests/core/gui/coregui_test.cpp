/*
 * Drives the internal error window, its modal presenter, the clipboard and the application's
 * exception handling inside a running Qt application. Controls are found by name and clicked, and
 * a headless desktop service records the clipboard text and the opened URLs for comparison. Work
 * that must run inside an event loop is queued with a zero timer before that loop starts.
 */
#include "core/gui/frminternalerror.h"
#include "core/gui/qtdesktopservices.h"
#include "core/gui/travinelapplication.h"
#include "support/findcontrol.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

TEST(CoreGui, InternalErrorWindowShowsDetailsAndMailsThem)
{
    auto& desk = headlessDesktopServices();
    // The recorder is shared and outlives this test, so URLs left by earlier tests would break the
    // count of one below.
    desk.openedUrls.clear();
    frmInternalError window;
    window.errDescription = QStringLiteral("TravinelStudio V1.0.0\r\nInternal error 1002 in module Common Function\r\nbad");
    auto* sendButton = findControl<QPushButton>(window, "cmdSendErrorInformation");
    auto* exitButton = findControl<QPushButton>(window, "cmdOK");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Travinel Internal Error"));
    EXPECT_TRUE(sendButton->isDefault());
    EXPECT_EQ(sendButton->text(), QStringLiteral("Copy error details and send e-mail to support@travinel.example"));
    EXPECT_EQ(exitButton->text(), QStringLiteral("Exit Travinel"));
    window.show();
    // The box holds LF breaks where errDescription had CR LF, and system details follow after "OS:
    // ". Those differ between machines, so only the start is compared, while the clipboard must
    // match the whole text read here.
    const QString details = findControl<QPlainTextEdit>(window, "txtErr")->toPlainText();
    EXPECT_TRUE(details.startsWith(QStringLiteral("TravinelStudio V1.0.0\nInternal error 1002 in module Common Function\nbad\nOS: ")))
        << details.toStdString();

    sendButton->click();
    EXPECT_EQ(desk.plainText, QStringLiteral("Travinel Internal Error:") + details);
    ASSERT_EQ(desk.openedUrls.size(), 1);
    EXPECT_TRUE(desk.openedUrls[0].startsWith(
        QStringLiteral("mailto:support@travinel.example?subject=Travinel%20Internal%20Error&body=TravinelStudio%20V1.0.0")));
    EXPECT_TRUE(desk.openedUrls[0].endsWith(QStringLiteral("Thank%20you%20for%20reporting%20the%20error%21%20The%20Travinel%20Team.")));
    EXPECT_TRUE(window.isVisible());
    exitButton->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(CoreGui, GuiPresenterWaitsForTheWindow)
{
    GuiInternalErrorPresenter presenter;
    bool sawWindow = false;
    // This must be queued before present, which blocks until the window closes. The click comes
    // from within the modal loop; without it the test would hang.
    QTimer::singleShot(0, [&sawWindow] {
        auto* w = qobject_cast<frmInternalError*>(QApplication::activeModalWidget());
        sawWindow = w != nullptr;
        if (w)
            findControl<QPushButton>(*w, "cmdOK")->click();
    });
    presenter.present(QStringLiteral("H\r\nM"));
    EXPECT_TRUE(sawWindow);
}

TEST(CoreGui, ClipboardKeepsPlainAndRichText)
{
    QtDesktopServices desk;
    desk.setClipboardText(QStringLiteral("plain A"), CF_PLAINTEXT);
    EXPECT_EQ(desk.clipboardText(CF_PLAINTEXT), QStringLiteral("plain A"));
    desk.setClipboardText(QStringLiteral("{\\rtf1 x}"), CF_RICHTEXT);
    EXPECT_EQ(desk.clipboardText(CF_RICHTEXT), QStringLiteral("{\\rtf1 x}"));
    EXPECT_EQ(desk.clipboardText(CF_PLAINTEXT), QStringLiteral("plain A")); // one copy, two formats
    desk.clearClipboard();
    EXPECT_EQ(desk.clipboardText(CF_PLAINTEXT), QString());
}

TEST(CoreGui, ErrorsNeverCrossTheEventLoop)
{
    // The cast gives null unless the test program was started with a TravinelApplication, and the
    // rest depends on that class.
    auto* app = qobject_cast<TravinelApplication*>(qApp);
    ASSERT_NE(app, nullptr);
    // The throw happens during event dispatch. The application has to catch it and keep it in
    // unhandledError; otherwise it would leave processEvents and end the test there.
    QTimer::singleShot(0, [] { throw TravinelError(1000, QStringLiteral("Travinel.Test"), QStringLiteral("boom")); });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(app->unhandledError().has_value());
    EXPECT_EQ(app->unhandledError()->source(), QStringLiteral("Travinel.Test"));
}
