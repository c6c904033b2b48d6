/*
 * Starts a console program with a terminal for its dialogue and blocks until it ends or the time
 * is up. runAndWait checks the file, takes the command from commandLine, then polls so that
 * whileWaiting runs between the waits.
 */
#include "settings/dialogs/firmwareloaderrunner.h"

#include "core/process.h"
#include "platform/system/files.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QStringList ProcessFirmwareLoaderRunner::commandLine(const QString& programPath) const
{
    if (m_console == Console::Auto && !standardInputIsTerminal()) {
        // xterm waits for its program; the generic name may stand for one that does too.
        for (const char* terminal : {"xterm", "x-terminal-emulator"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(terminal));
            if (!path.isEmpty())
                return {path, QStringLiteral("-e"), programPath};
        }
    }
    return {programPath};
}

int ProcessFirmwareLoaderRunner::runAndWait(const QString& programPath, const QString& directory, int timeoutMs)
{
    const QFileInfo info(programPath);
    if (!info.exists())
        return 2;
    if (!info.isFile() || !info.isExecutable())
        return 5;
    QStringList command = commandLine(programPath);
    QProcess process;
    // takeFirst leaves only the arguments in the list, so this must come before setArguments.
    process.setProgram(command.takeFirst());
    process.setArguments(command);
    process.setWorkingDirectory(directory);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(10000))
        return process.error() == QProcess::FailedToStart ? 2 : -1;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // waitForFinished also returns false for a process that is already over, hence the state
        // check. The 0 says that it ended, whatever its exit code.
        if (process.waitForFinished(pollMs) || process.state() == QProcess::NotRunning)
            return 0;
        if (clock.elapsed() > timeoutMs) {
            process.kill();
            // Gives the killed process up to two seconds to be reaped.
            process.waitForFinished(2000);
            return SHELL_WAIT_TIMEDOUT;
        }
        if (whileWaiting)
            whileWaiting();
    }
}
