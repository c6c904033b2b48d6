// The program itself running scripts, as a build server would: "TravinelStudio -i
// project.ptp job.pts -r" against a loopback TCP peer in this test, with the exit
// status and standard error as the only report; and termination signals while a
// script or a modal box holds the program.
#include "core/representation.h"
#include "settings/projectfile.h"
#include "settings/scriptfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString lines(std::initializer_list<const char*> all)
{
    QString text;
    for (const char* l : all)
        text += QString::fromUtf8(l) + kCrLf;
    return text;
}

class ScriptJob : public ::testing::Test {
protected:
    ScriptJob()
    {
        folder = dir.path() + QLatin1Char('/');
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket.reset(server.nextPendingConnection());
            QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] {
                received += socket->readAll();
                if (respond)
                    respond();
            });
        });
        project.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    }

    void addSend(const QString& name, const QString& hex)
    {
        ProjectSendEntry entry;
        entry.name = name;
        entry.sequence.parseText(REPR_HEX, hex, 4096);
        project.sendSequences.append(entry);
    }
    void addReceive(const QString& name, const QString& hex)
    {
        ProjectReceiveEntry entry;
        entry.name = name;
        entry.sequence.parseText(REPR_HEX, hex, 4096);
        project.receiveSequences.append(entry);
    }
    void writeFiles(const QString& script)
    {
        QFile file(folder + QStringLiteral("project.ptp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(projectFileBytes(project, automaticProjectFileVersion(project)));
        file.close();
        ASSERT_TRUE(writeScriptFile(folder + QStringLiteral("job.pts"), script));
    }
    void start(const QStringList& arguments, bool withWindow = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("HOME"), dir.path());
        if (withWindow)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM")); // "-i" needs no display
        process.setProcessEnvironment(env);
        // The script's files are found from the script's folder, not from here.
        process.setWorkingDirectory(QDir::rootPath());
        process.start(QStringLiteral(TRAVINEL_BIN_DIR "/TravinelStudio"), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    void runJob(const QString& script)
    {
        writeFiles(script);
        start({QStringLiteral("-i"), folder + QStringLiteral("project.ptp"), folder + QStringLiteral("job.pts"),
               QStringLiteral("-r")});
    }
    // Serves the peer until the program has ended or the time is up; true when it ended.
    bool waitForEnd(int timeoutMs = 30000, const std::function<void(qint64)>& meanwhile = {})
    {
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            process.waitForFinished(5);
            if (meanwhile)
                meanwhile(timer.elapsed());
        }
        while (socket && socket->waitForReadyRead(50)) {
        }
        errors += QString::fromLocal8Bit(process.readAllStandardError());
        return process.state() == QProcess::NotRunning;
    }

    QTemporaryDir dir;
    QString folder;
    ProjectFileContent project;
    QTcpServer server;
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;
    std::function<void()> respond;
    QProcess process;
    QString errors;
};

TEST_F(ScriptJob, RequestsAnswersCallbacksAndQuit)
{
    addSend(QStringLiteral("Req"), QStringLiteral("02 ?? ?? 03"));
    addReceive(QStringLiteral("Answer"), QStringLiteral("06 ??"));
    // Answers only requests that TN_OnSend has ended with 04 instead of 03.
    qsizetype answered = 0;
    respond = [&] {
        qsizetype end;
        while ((end = received.indexOf('\x04', answered)) >= 0) {
            if (end >= 3 && received.at(end - 3) == '\x02')
                socket->write(QByteArray("\x06", 1) + received.mid(end - 1, 1));
            answered = end + 1;
        }
    };
    runJob(lines({"Dim count : count = 0",
                  "Sub TN_OnReceive()",
                  "  If TN.OnReceive_GetName() = \"Answer\" Then count = count + 1",
                  "End Sub",
                  "Sub TN_OnSend()",
                  "  TN.OnSend_Poke -1, 4",
                  "End Sub",
                  "TN.StartCommunication",
                  "TN.SendSequence \"Req\", \"41 42\", \"H\"",
                  "n = TN.WaitForSequence(\"Answer\", 1, 5000)",
                  "TN.SendSequence \"Req\", \"CD\"",
                  "n = TN.WaitForSequence(\"Answer\", 2, 5000)",
                  "If n <> 2 Then TN.SendSequence \"wait gave \" & n",
                  "If count <> 2 Then TN.SendSequence \"callback counted \" & count",
                  "TN.Quit",
                  "TN.SendSequence \"never reached\""}));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(received.toHex(' '), QByteArray("02 41 42 04 02 43 44 04"));
    EXPECT_FALSE(errors.contains(QStringLiteral("Script run failed"))) << errors.toStdString();
}

TEST_F(ScriptJob, ErrorInAnIncludedFileNamesFileAndLine)
{
    ASSERT_TRUE(writeScriptFile(folder + QStringLiteral("lib.pts"),
                                lines({"' helpers", "Sub Check(v)", "  If v > 1 Then x = v / 0", "End Sub"})));
    runJob(lines({"#include \"lib.pts\"", "Check 1", "Check 2", "TN.Quit"}));
    ASSERT_TRUE(waitForEnd());
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("Error in line 3 of include file ") + folder + QStringLiteral("lib.pts")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Division by zero"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Script run failed: "))) << errors.toStdString();
}

TEST_F(ScriptJob, TerminationEndsAPauseThatSwallowsErrors)
{
    runJob(lines({"On Error Resume Next", "TN.StartCommunication", "TN.Pause 60000", "TN.Pause 60000",
                  "TN.DirectSend 1, \"late\""}));
    qint64 signalledAt = -1;
    QElapsedTimer sinceSignal;
    const bool ended = waitForEnd(20000, [&](qint64 now) {
        if (signalledAt < 0 && socket && now > 300) {
            signalledAt = now;
            sinceSignal.start();
            process.terminate();
        }
    });
    ASSERT_TRUE(ended);
    ASSERT_GE(signalledAt, 0) << "the script never connected";
    // Within a step, not at the end of the minute.
    EXPECT_LT(sinceSignal.elapsed(), 3000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("Script run failed: The script was stopped before its end.")))
        << errors.toStdString();
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(ScriptJob, TerminationClosesTheScriptsBoxesInTheWindow)
{
    // One statement line with two boxes and a loop: only the stop ends it.
    writeFiles(lines({"TN.StartCommunication", "Do : MsgBox \"one\" : MsgBox \"two\" : Loop"}));
    start({folder + QStringLiteral("project.ptp"), folder + QStringLiteral("job.pts"), QStringLiteral("-r")}, true);
    qint64 signalledAt = -1;
    const bool ended = waitForEnd(20000, [&](qint64 now) {
        if (signalledAt < 0 && socket && now > 1000) {
            signalledAt = now;
            process.terminate();
        }
    });
    EXPECT_TRUE(ended) << "a modal box kept the program alive";
    ASSERT_GE(signalledAt, 0) << errors.toStdString();
    if (!ended)
        process.kill();
}

TEST_F(ScriptJob, TerminationClosesTheErrorBoxInTheWindow)
{
    writeFiles(lines({"TN.StartCommunication", "x = 1 / 0"}));
    start({folder + QStringLiteral("project.ptp"), folder + QStringLiteral("job.pts"), QStringLiteral("-r")}, true);
    qint64 signalledAt = -1;
    const bool ended = waitForEnd(20000, [&](qint64 now) {
        if (signalledAt < 0 && socket && now > 1500) {
            signalledAt = now;
            process.terminate();
        }
    });
    EXPECT_TRUE(ended) << "the error box kept the program alive";
    if (!ended)
        process.kill();
}

} // namespace
