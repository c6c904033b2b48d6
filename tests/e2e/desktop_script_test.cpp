// A script written in the window's script editor as a user would (xdotool on a display
// of the test's own), saved with Ctrl+T, run with Shift+F5, paused with Shift+F7 (its
// line marked) and stopped with Shift+F6; the editor takes no keys while it runs and
// takes them again after; a script that talks to a loopback peer, run and stopped, and
// the save question when the program closes with the script unsaved; and the external
// editor's keys reaching a window through xdotool. Screenshots go to the test's output
// folder.
#include "desktoprun.h"
#include "jobfolder.h"
#include "support/tcppeer.h"

#include "scripting/editordesktop.h"
#include "settings/scriptfile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kOutputDir = QStringLiteral(TRAVINEL_TEST_OUTPUT_DIR "/desktop_script");

class DesktopScript : public DesktopRun {
protected:
    void SetUp() override
    {
        DesktopRun::SetUp();
        // The Welcome dialog stays away; the window has a size of its own.
        presetOptions("[Settings]\nSkipScriptingWelcomeScreen=true\n");
        script = home.filePath(QStringLiteral("job.pts"));
        ASSERT_TRUE(writeScriptFile(script, QString()));
        QDir(kOutputDir).removeRecursively();
    }
    QString savedScript() const
    {
        QString text;
        return readScriptFileText(script, text) == ScriptFileStatus::Ok ? text : QStringLiteral("<unreadable>");
    }
    // A click into the script editor: the documentation and script area lies under the
    // communication windows, right of the sequence lists.
    void clickIntoEditor(const QString& window)
    {
        const QRect r = geometry(window);
        click(window, r.width() * 2 / 3, r.height() - 40);
    }
    // The main window with the script job, placed and sized, its editor emptied (the
    // script file read in holds one empty line); "" when it did not come.
    QString emptyEditor()
    {
        const QString main = findWindow(QStringLiteral("^Travinel Studio.* - Script: job$"), 20000);
        if (main.isEmpty())
            return main;
        xdotool({QStringLiteral("windowmove"), main, QStringLiteral("0"), QStringLiteral("0"),
                 QStringLiteral("windowsize"), main, QStringLiteral("1200"), QStringLiteral("900")});
        QThread::msleep(500);
        clickIntoEditor(main);
        keys(main, {QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
        return main;
    }
    QString shot(const QString& window, const QString& name)
    {
        const QString path = kOutputDir + u'/' + name + QStringLiteral(".png");
        EXPECT_TRUE(screenshot(window, path)) << path.toStdString();
        return path;
    }

    QString script;
};

TEST_F(DesktopScript, WrittenInThePaneSavedRunPausedAndStopped)
{
    start({script});
    const QString main = emptyEditor();
    ASSERT_FALSE(main.isEmpty()) << "the script's name in the caption";
    const QStringList lines = {QStringLiteral("MsgBox \"The job runs\", 0, \"Job started\""), QStringLiteral("Dim i"),
                               QStringLiteral("For i = 1 To 600"), QStringLiteral("TN.Pause 100"),
                               QStringLiteral("Next")};
    for (const QString& line : lines) {
        type(main, line);
        keys(main, {QStringLiteral("Return")});
    }
    keys(main, {QStringLiteral("ctrl+t")});
    const QString written = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    EXPECT_EQ(savedScript(), written);
    shot(main, QStringLiteral("1-written"));

    // Run: the script's first line greets.
    keys(main, {QStringLiteral("shift+F5")});
    const QString box = findWindow(QStringLiteral("^Job started$"), 20000);
    ASSERT_FALSE(box.isEmpty()) << "Shift+F5 ran the script";
    keys(box, {QStringLiteral("Return")});
    QThread::msleep(1000);
    // The running script's editor is grey and takes no keys.
    type(main, QStringLiteral("ZZZ"));
    shot(main, QStringLiteral("2-running"));
    keys(main, {QStringLiteral("shift+F7")});
    QThread::msleep(800);
    // Paused: its line is marked.
    shot(main, QStringLiteral("3-paused"));
    keys(main, {QStringLiteral("shift+F6")});
    QThread::msleep(800);
    EXPECT_EQ(app->state(), QProcess::Running) << "a stop ends the script, not the program";

    // Stopped: the editor takes keys again.
    keys(main, {QStringLiteral("ctrl+End")});
    type(main, QStringLiteral("' stopped"));
    keys(main, {QStringLiteral("ctrl+t")});
    EXPECT_EQ(savedScript(), written + QStringLiteral("' stopped\r\n"));
    shot(main, QStringLiteral("4-stopped"));
    exitProgram();
}

// Serves the peer (it runs on this thread's events) until done() or the time is up.
bool serve(TcpPeer& peer, int ms, const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (peer.socket)
            peer.socket->waitForReadyRead(20);
        if (done && done())
            return true;
    }
    return !done;
}

TEST_F(DesktopScript, RunAgainstALoopbackPeerStoppedAndAskedAboutWhenTheProgramCloses)
{
    // The project's channel 1 is a TCP client of a peer in this test.
    TcpPeer peer;
    JobFolder job;
    job.usePeer(peer.port());
    job.addSend(QStringLiteral("Ping"), QStringLiteral("50 49 4E 47 0D"));
    ASSERT_TRUE(job.writeJob(QString()));
    const QString project = job.folder + QStringLiteral("project.ptp");
    const QString before = savedScript();
    start({project, script});
    const QString main = emptyEditor();
    ASSERT_FALSE(main.isEmpty()) << "project and script opened";
    const QStringList lines = {QStringLiteral("TN.StartCommunication"), QStringLiteral("Do"),
                               QStringLiteral("TN.SendSequence \"Ping\""), QStringLiteral("TN.Pause 100"),
                               QStringLiteral("Loop")};
    for (const QString& line : lines) {
        type(main, line);
        keys(main, {QStringLiteral("Return")});
    }
    const QString written = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");

    // Shift+F5 runs what the editor holds, unsaved: the peer gets the pings.
    keys(main, {QStringLiteral("shift+F5")});
    ASSERT_TRUE(serve(peer, 20000, [&] { return peer.received.count("PING\r") >= 3; }))
        << "the peer got: " << peer.received.toStdString();
    shot(main, QStringLiteral("6-talking"));

    // Shift+F6 stops the script and the communication: no more pings arrive.
    keys(main, {QStringLiteral("shift+F6")});
    serve(peer, 1000, {});
    const QByteArray atStop = peer.received;
    serve(peer, 1500, {});
    EXPECT_EQ(peer.received, atStop) << "pings after the stop";
    EXPECT_EQ(app->state(), QProcess::Running);
    shot(main, QStringLiteral("7-stopped"));
    EXPECT_EQ(savedScript(), before) << "running saved nothing";

    // File > Exit asks about the unsaved script: Cancel keeps the program.
    keys(main, {QStringLiteral("alt+f"), QStringLiteral("x")});
    QString question = findWindow(QStringLiteral("^Travinel Studio V[0-9.]+$"), 10000);
    ASSERT_FALSE(question.isEmpty()) << "no save question";
    shot(question, QStringLiteral("8-question"));
    keys(question, {QStringLiteral("Escape")});
    EXPECT_FALSE(app->waitForFinished(1000)) << "Cancel keeps the program open";
    EXPECT_EQ(savedScript(), before);

    // Asked again, Yes (the default) saves the script and the program ends.
    keys(main, {QStringLiteral("alt+f"), QStringLiteral("x")});
    question = findWindow(QStringLiteral("^Travinel Studio V[0-9.]+$"), 10000);
    ASSERT_FALSE(question.isEmpty());
    keys(question, {QStringLiteral("Return")});
    ASSERT_TRUE(app->waitForFinished(20000));
    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_EQ(savedScript(), written);
}

TEST_F(DesktopScript, TheExternalEditorsKeysReachTheEditorsWindowThroughXdotool)
{
    start({script});
    const QString main = emptyEditor();
    ASSERT_FALSE(main.isEmpty());

    // The program stands in for an editor whose window the keys go to, as a "save:
    // sendkeys" line sends them; xdotool runs on the test's display.
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toLocal8Bit());
    XdotoolDesktop desktop(QStringLiteral("xdotool"), true);
    EXPECT_EQ(desktop.activate(app->processId()), EditorDesktop::Result::Done);
    QList<KeyChord> chords;
    ASSERT_TRUE(parseSendKeys(QStringLiteral("+dim x{ENTER}x = {+}{1 2}~^t"), chords));
    EXPECT_EQ(desktop.sendKeys(chords), EditorDesktop::Result::Done);
    // A process without a window cannot be brought to the front.
    EXPECT_EQ(desktop.activate(xvfb.processId()), EditorDesktop::Result::Failed);
    qputenv("DISPLAY", savedDisplay);
    QThread::msleep(500);
    EXPECT_EQ(savedScript(), QStringLiteral("Dim x\r\nx = +11\r\n"));
    shot(main, QStringLiteral("5-keys"));
    exitProgram();
}

} // namespace
