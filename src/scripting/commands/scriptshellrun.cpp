/*
 * Reads the operation text of a shell call, decides what to launch and starts it, either on its
 * own or under a wait loop. Both ways go through prepare(), which picks a program, the opener or
 * an error code before a process exists. The loop takes turns between checking the process and
 * letting the caller's step handle events, until the program ends, the time runs out or the step
 * asks to stop.
 */
#include "scripting/commands/scriptshellrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

ShellOperation parseShellOperation(const QString& operation)
{
    ShellOperation op;
    const QString text = operation.trimmed();
    if (!text.startsWith(QLatin1String("wait"), Qt::CaseInsensitive))
        return op;
    op.wait = true;
    // Only a number right behind "wait" counts, and text after it is ignored: "wait 50ms" gives
    // 50, "wait ms" stays at 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text.mid(4));
    if (m.hasMatch()) {
        const double v = std::nearbyint(m.captured(0).trimmed().toDouble());
        // Limited before the cast, because converting a double outside the range of int is
        // undefined.
        op.timeoutMs = v <= 0 ? 0 : v >= 2147483647.0 ? 2147483647 : int(v);
    }
    return op;
}

ProcessShellRunner::ProcessShellRunner(QString opener) : m_opener(std::move(opener)) {}

ProcessShellRunner::Launch ProcessShellRunner::prepare(const QString& operation, const QString& file,
                                                       const QString& parameters, const QString& directory) const
{
    Launch launch;
    launch.directory = directory;
    if (!directory.isEmpty() && !QFileInfo(directory).isDir()) {
        launch.error = kPathNotFound;
        return launch;
    }
    const QString verb = operation.trimmed().toLower();
    const bool opens = verb.isEmpty() || verb == QLatin1String("open") || verb == QLatin1String("explore") ||
                       verb == QLatin1String("edit");
    const bool isLink = file.contains(QLatin1String("://")) || file.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    const QFileInfo info(file);
    // A bare name that is no file here is looked for on the PATH, as the shell would.
    const QString onPath = !isLink && !file.contains(QLatin1Char('/')) && !info.exists()
                               ? QStandardPaths::findExecutable(file)
                               : QString();
    // Folders carry the execute bit too, hence the isFile() test.
    const bool isProgram = !isLink && ((info.isFile() && info.isExecutable()) || !onPath.isEmpty());
    if (isProgram && (verb.isEmpty() || verb == QLatin1String("open"))) {
        launch.program = onPath.isEmpty() ? info.absoluteFilePath() : onPath;
        // No shell expands anything: *.txt "b c" becomes the two arguments *.txt and b c.
        launch.arguments = QProcess::splitCommand(parameters);
        return launch;
    }
    if (!isLink && !info.exists()) {
        // If /tmp exists, a missing /tmp/a.txt gives 2; a file in a missing folder gives 3. This
        // comes before the verb test, so a missing file is reported as such under any verb.
        launch.error = info.dir().exists() ? kFileNotFound : kPathNotFound;
        return launch;
    }
    if (!opens) {
        launch.error = kNoAssociation;
        return launch;
    }
    launch.program = m_opener;
    // Made absolute because the opener starts in launch.directory, where a relative name would
    // mean another file.
    launch.arguments = QStringList{isLink ? file : info.absoluteFilePath()};
    return launch;
}

void ProcessShellRunner::setUp(QProcess& process, const Launch& launch)
{
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    process.setWorkingDirectory(launch.directory);
    // The started program is on its own: its output goes where ours goes.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
}

long ProcessShellRunner::start(const QString& operation, const QString& file, const QString& parameters,
                               const QString& directory)
{
    const Launch launch = prepare(operation, file, parameters, directory);
    if (launch.error)
        return launch.error;
    QProcess process;
    setUp(process, launch);
    qint64 pid = 0;
    // startDetached() tells only that it failed, so the code is chosen by whether the program file
    // can be executed.
    if (!process.startDetached(&pid))
        return QFileInfo(launch.program).isExecutable() ? kAccessDenied : kFileNotFound;
    return kStarted;
}

long ProcessShellRunner::startAndWait(const QString& file, const QString& parameters, const QString& directory,
                                      int timeoutMs, const WaitStep& step)
{
    // For a document or link the process waited for is the opener, which may end before the
    // program showing it does.
    const Launch launch = prepare(QString(), file, parameters, directory);
    if (launch.error)
        return launch.error;
    QProcess process;
    setUp(process, launch);
    process.start();
    if (!process.waitForStarted(10000)) {
        const bool denied = process.error() == QProcess::FailedToStart && QFileInfo(launch.program).exists();
        return denied ? kAccessDenied : kFileNotFound;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The end of the program wakes the step's wait as an event; a step that
        // handles no events learns of it here.
        if (process.state() == QProcess::NotRunning || process.waitForFinished(0))
            return kEnded;
        // Worked out anew each round, since a step may return early: with a limit of 500 and 120
        // gone, the next step gets 380.
        const qint64 left = timeoutMs > 0 ? timeoutMs - clock.elapsed() : kNoTimeLimit;
        bool stop = left <= 0;
        if (!stop && step)
            stop = step(static_cast<int>(left));
        else if (!stop && process.waitForFinished(static_cast<int>(left)))
            return kEnded;
        if (stop) {
            // A stop asked for by the step ends here too and gives the same result as a time-out.
            // The short wait lets the killed program finish before the QProcess is destroyed.
            process.kill();
            process.waitForFinished(2000);
            return kTimedOut;
        }
    }
}
