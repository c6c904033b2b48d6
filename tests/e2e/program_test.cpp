// The program itself, started without a window ("-i"), as a user or a build server
// would start it.
#include "core/sequencelists.h"
#include "model/scriptingservices.h"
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

// Starts TravinelStudio as a child process in a temporary home folder, reads its standard error
// while it runs and ends it with a termination signal. start() comes first; errorOutputContains()
// then gathers output into errors, which later calls search as well, and
// terminateAndExpectNormalEnd() closes the test. The one test passes an argument the program does
// not know and expects a report, not an exit.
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
    // waitForReadyRead() watches the current read channel, so without this a message on standard
    // error would not wake the wait.
    process.setReadChannel(QProcess::StandardError);
    start({"-i", "-x"});
    EXPECT_TRUE(errorOutputContains(QStringLiteral("Unsupported command line argument: -x"))) << errors.toStdString();
    // The result is ignored: this gives the program 300 ms to quit over the argument, and the
    // check for Running that follows fails if it did.
    process.waitForFinished(300);
    terminateAndExpectNormalEnd();
}

} // namespace
