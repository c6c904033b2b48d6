// The program on an X display of its own, driven with xdotool as a user would: the
// first start shows the Welcome dialog and "Do not show this dialog again" holds
// on the next start; closing a changed project asks, and Yes saves, No discards,
// Cancel keeps the program open. The options live in a home folder of the test's own.
#include "desktoprun.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kWelcome = QStringLiteral("^Welcome to Travinel Studio$");

TEST_F(DesktopRun, TheFirstStartWelcomesAndDoNotShowAgainHolds)
{
    start();
    const QString welcome = findWindow(kWelcome, 20000);
    ASSERT_FALSE(welcome.isEmpty()) << "no Welcome dialog at the first start";
    // Continue has the focus; the check box is one Shift+Tab before it.
    keys(welcome, {QStringLiteral("shift+Tab"), QStringLiteral("space"), QStringLiteral("Return")});
    ASSERT_TRUE(findWindow(kWelcome, 500).isEmpty()) << "Continue closed it";
    exitProgram();
    EXPECT_TRUE(options().contains("SkipScriptingWelcomeScreen=true")) << options().toStdString();

    start();
    ASSERT_FALSE(findWindow(QStringLiteral("^Travinel Studio"), 20000).isEmpty());
    // The start-up would show it right after the main window.
    EXPECT_TRUE(findWindow(kWelcome, 2000).isEmpty()) << "switched off at the last start";
    exitProgram();
}

class DesktopClose : public DesktopRun {
protected:
    void SetUp() override
    {
        DesktopRun::SetUp();
        project = home.filePath(QStringLiteral("Demo.ptp"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TRAVINEL_SAMPLES_DIR "/demo.ptp"), project));
        original = fileBytes();
    }
    QByteArray fileBytes() const
    {
        QFile f(project);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Starts with the project and changes it: Edit > Swap, confirmed in its box.
    void startAndChange()
    {
        start({project});
        main = findWindow(QStringLiteral("^Travinel Studio.* - Project: Demo$"), 20000);
        ASSERT_FALSE(main.isEmpty());
        keys(main, {QStringLiteral("alt+e"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        const QString confirm = findWindow(QStringLiteral("^Swap Send and Receive Sequence List$"), 10000);
        ASSERT_FALSE(confirm.isEmpty());
        // Cancel is the default; OK is before it.
        keys(confirm, {QStringLiteral("shift+Tab"), QStringLiteral("space")});
    }
    // File > Exit; the save question (titled with the application title) comes.
    QString exitAndFindQuestion()
    {
        keys(main, {QStringLiteral("alt+f"), QStringLiteral("x")});
        return findWindow(QStringLiteral("^Travinel Studio V[0-9.]+$"), 10000);
    }

    QString project;
    QByteArray original;
    QString main;
};

TEST_F(DesktopClose, CancelKeepsTheProgramNoDiscardsYesSaves)
{
    startAndChange();
    QString question = exitAndFindQuestion();
    ASSERT_FALSE(question.isEmpty()) << "no save question";
    keys(question, {QStringLiteral("Escape")});
    EXPECT_FALSE(app->waitForFinished(1000)) << "Cancel keeps the program open";

    question = exitAndFindQuestion();
    ASSERT_FALSE(question.isEmpty());
    // Yes has the focus; No is next.
    keys(question, {QStringLiteral("Tab"), QStringLiteral("space")});
    ASSERT_TRUE(app->waitForFinished(20000));
    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_EQ(fileBytes(), original) << "No discards";

    startAndChange();
    question = exitAndFindQuestion();
    ASSERT_FALSE(question.isEmpty());
    keys(question, {QStringLiteral("Return")});
    ASSERT_TRUE(app->waitForFinished(20000));
    EXPECT_EQ(app->exitCode(), 0);
    const QByteArray saved = fileBytes();
    EXPECT_NE(saved, original);
    // The first Send Sequence is the former first Receive Sequence.
    EXPECT_TRUE(saved.contains("SEND\r\n0\r\nStatus line\r\n")) << saved.toStdString();
}

} // namespace
