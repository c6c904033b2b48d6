// The program itself, started without a window ("-i"), as a user or a build server
// would start it.
#include "comm/scriptingservices.h"
#include "core/sequencelists.h"
#include "settings/programoptions.h"
#include "settings/projecthost.h"
#include "settings/projectlifecycle.h"
#include "settings/settingsstore.h"

#include <QDir>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

class Program : public ::testing::Test {
protected:
    void start(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The user's own options stay untouched.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // "-i" needs no display
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(TRAVINEL_BIN_DIR "/TravinelStudio"), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Waits until standard error holds the text.
    bool errorOutputContains(const QString& text, int timeoutMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!errors.contains(text)) {
            if (timer.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
            errors += QString::fromLocal8Bit(process.readAllStandardError());
        }
        return true;
    }
    // A termination signal ends the program normally.
    void terminateAndExpectNormalEnd()
    {
        ASSERT_EQ(process.state(), QProcess::Running);
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    QTemporaryDir dir;
    QProcess process;
    QString errors;
};

TEST_F(Program, UnsupportedArgumentIsReportedAndTheProgramRuns)
{
    process.setReadChannel(QProcess::StandardError);
    start({"-i", "-x"});
    EXPECT_TRUE(errorOutputContains(QStringLiteral("Unsupported command line argument: -x"))) << errors.toStdString();
    process.waitForFinished(300);
    terminateAndExpectNormalEnd();
}

TEST_F(Program, RunWithoutAScriptEngineSaysSoAndStaysOpen)
{
    QFile script(dir.filePath(QStringLiteral("job.pts")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("TN_SCRIPTVERSION\r\n1\r\n\r\n\r\n' nothing\r\n");
    script.close();
    start({"-i", "-r", "job.pts"});
    EXPECT_TRUE(errorOutputContains(HeadlessScripting::noEngineMessage())) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("job.pts"))) << errors.toStdString(); // the script opened
    process.waitForFinished(300);
    terminateAndExpectNormalEnd();
}

// Opening a project writes the options file; a file-size limit below its size fails
// that write (the program is not ended by SIGXFSZ), the failure is told and the
// previous file stays.
TEST_F(Program, FileSizeLimitFailsTheSaveAndKeepsThePreviousFile)
{
    {
        MemorySettingsStore store;
        ProgramOptions options(store);
        SequenceLists lists;
        ProjectHost host;
        ProjectLifecycle lifecycle(options, lists, host);
        int version = 0;
        ASSERT_TRUE(lifecycle.saveProjectFile(dir.path() + QLatin1Char('/'), QStringLiteral("job"), version));
    }
    const QString ini = dir.filePath(QStringLiteral("config/Travinel/Travinel.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    const QByteArray previous = "[Settings]\nKept=1\n";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(previous);
    }
    process.setChildProcessModifier([] {
        // Smaller than any options file the program writes.
        const rlimit limit{32, 32};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
    });
    process.setReadChannel(QProcess::StandardError);
    start({"-i", "job.ptp"});
    EXPECT_TRUE(errorOutputContains(QStringLiteral("Could not save the options to ") + ini)) << errors.toStdString();
    terminateAndExpectNormalEnd();
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), previous);
}

} // namespace
