/*
 * Launches programs with QProcess and keeps the started ones in one map by process id, so later
 * calls can query or kill them. shellExecuteAndWait adds an entry; its wait loop,
 * isProcessRunning, killProcess and the next launch remove entries. The map has no lock, so these
 * calls must not overlap on different threads. Links take another path: openMailClient builds one
 * with urlEncode and hands it to shellOpen.
 */
#include "process.h"

#include "ansi.h"
#include "desktopservices.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

// Processes started by us and not yet found ended; other ids are never touched.
std::map<qint64, std::unique_ptr<QProcess>>& startedProcesses()
{
    // Erasing an entry destroys its QProcess, which kills a program still running, so entries stay
    // until the program has ended or is meant to die.
    static std::map<qint64, std::unique_ptr<QProcess>> processes;
    return processes;
}

bool hasEnded(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return true;
    // Without a running event loop the state does not change by itself; waiting 0 ms lets QProcess
    // notice the end without blocking.
    p.waitForFinished(0);
    return p.state() == QProcess::NotRunning;
}

// Called before each launch, because the system may give an ended program's id to the new one.
void forgetEnded()
{
    auto& all = startedProcesses();
    for (auto it = all.begin(); it != all.end();)
        it = hasEnded(*it->second) ? all.erase(it) : std::next(it);
}

} // namespace

int shellExecuteAndWait(const QString& verb, const QString& file, const QStringList& parameters,
                        const QString& directory, int /*showCommand*/, int timeoutMs, qint64* pid)
{
    forgetEnded();
    QString program = file;
    QStringList args = parameters;
    const QFileInfo info(file);
    const bool isProgram = info.isFile() ? info.isExecutable() : !QStandardPaths::findExecutable(file).isEmpty();
    if (!isProgram) {
        if (!info.exists())
            return 2;
        // A document (or an "open" of a folder): the desktop's opener starts its program.
        Q_UNUSED(verb);
        program = QStringLiteral("xdg-open");
        // The given parameters are dropped here, and *pid will name the opener, not the program
        // showing the document.
        args = QStringList{file};
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(args);
    if (!directory.isEmpty())
        process->setWorkingDirectory(directory);
    process->start();
    if (!process->waitForStarted(10000)) {
        const auto err = process->error();
        return err == QProcess::FailedToStart && !info.exists() ? 2 : (err == QProcess::FailedToStart ? 5 : -1);
    }
    const qint64 id = process->processId();
    if (pid)
        *pid = id;
    QProcess& p = *process;
    // Moving the unique_ptr leaves the QProcess where it is, so p stays valid until the entry is
    // erased.
    startedProcesses()[id] = std::move(process);
    if (timeoutMs < 0)
        return 0;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (;;) {
        const bool ended = hasEnded(p);
        // Lateness wins over a normal end: with timeoutMs 500, a program first seen ended after
        // 501 ms still counts as timed out.
        const bool late = timeoutMs > 0 && Clock::now() - start > std::chrono::milliseconds(timeoutMs);
        if (ended && !late) {
            startedProcesses().erase(id);
            return 0;
        }
        if (late) {
            p.kill();
            p.waitForFinished(2000);
            startedProcesses().erase(id);
            return SHELL_WAIT_TIMEDOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool isProcessRunning(qint64 pid)
{
    auto& all = startedProcesses();
    const auto it = all.find(pid);
    if (it == all.end())
        return false;
    if (hasEnded(*it->second)) {
        all.erase(it);
        return false;
    }
    return true;
}

void killProcess(qint64 pid)
{
    auto& all = startedProcesses();
    const auto it = all.find(pid);
    if (it == all.end())
        return;
    it->second->kill();
    it->second->waitForFinished(2000);
    all.erase(it);
}

void shellOpen(const QString& target)
{
    if (target.trimmed().isEmpty())
        return;
    DesktopServices& desktop = desktopServices();
    if (!desktop.hasActiveWindow())
        return;
    desktop.openUrl(target);
}

QString urlEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() * 3);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Codes 48 to 126 pass except '<', '>' and '?'; "a b&c" becomes "a%20b%26c".
        if (u == u'-' || u == u'.' || (u >= 48 && u <= 126 && u != u'<' && u != u'>' && u != u'?')) {
            out += c;
            continue;
        }
        const unsigned char b = ansi::fromCharOr(c);
        out += u'%';
        out += QChar(hex[b >> 4]);
        out += QChar(hex[b & 15]);
    }
    return out;
}

void openMailClient(const QString& address, const QString& subject, const QString& body)
{
    QString link = QStringLiteral("mailto:") + urlEncode(address);
    if (!subject.isEmpty())
        link += QStringLiteral("?subject=") + urlEncode(subject);
    // The first field follows '?', a second one '&': subject "Hi" and body "A B" give
    // "?subject=Hi&body=A%20B".
    if (!body.isEmpty())
        link += (subject.isEmpty() ? QStringLiteral("?body=") : QStringLiteral("&body=")) + urlEncode(body);
    shellOpen(link);
}

bool initCommonControls() { return true; }
