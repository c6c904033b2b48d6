#include "support/standineditor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Asked once more after the time-out, as the condition may have come true meanwhile.
        if (timer.elapsed() > ms)
            return done();
        QThread::msleep(5);
    }
    return true;
}

QByteArray fileContent(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFileContent(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

StandInEditor::StandInEditor(QString binDir, QString base) : m_binDir(std::move(binDir)), m_base(std::move(base)) {}

namespace {
// Ended: gone, or a zombie nobody has reaped yet.
bool processEnded(const QString& pid)
{
    const QByteArray stat = fileContent(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    // The state letter follows the program name, which is in parentheses and may contain some
    // itself, so the last one counts: in "12 (a) b) Z 1" the letter two places after it is Z. An
    // empty result means the process is gone.
    const qsizetype close = stat.lastIndexOf(')');
    return stat.isEmpty() || (close >= 0 && stat.mid(close + 2, 1) == "Z");
}
} // namespace

StandInEditor::~StandInEditor()
{
    if (!m_started)
        return;
    // Every stand-in ends before its folder goes (else it would not see the sign).
    waitFor([&] { return QFileInfo::exists(m_base + QStringLiteral(".args")); }, 2000);
    writeFileContent(m_base + QStringLiteral(".quit"), QByteArray());
    for (const QString& pid : QString::fromLatin1(fileContent(m_base + QStringLiteral(".pids"))).split(u'\n', Qt::SkipEmptyParts))
        waitFor([&] { return processEnded(pid); }, 2000);
}

QString StandInEditor::pathLine() const { return QStringLiteral("path=") + m_binDir; }

QString StandInEditor::command(const QString& extra)
{
    m_started = true;
    return QStringLiteral("fake_script_editor --report \"") + m_base + QStringLiteral("\" ") + extra;
}

QStringList StandInEditor::arguments() const
{
    const QString path = m_base + QStringLiteral(".args");
    if (!waitFor([&] { return QFileInfo::exists(path); }))
        return {QStringLiteral("<no arguments reported>")};
    QStringList list = QString::fromUtf8(fileContent(path)).split(QChar(0));
    // Splitting text that ends in a NUL leaves an empty last piece: "a", NUL, "b", NUL gives "a",
    // "b" and "", and the last is dropped.
    list.removeLast();
    return list;
}

void StandInEditor::forgetArguments() { QFile::remove(m_base + QStringLiteral(".args")); }

// The trigger file's disappearance is taken as the sign that the save is done. QFile::rename does
// not overwrite, so a trigger still waiting under the same n makes this return false.
bool StandInEditor::saves(int n, const QByteArray& content)
{
    const QString trigger = m_base + QStringLiteral(".save%1").arg(n);
    // Renamed into place, so that the stand-in never reads half of it.
    if (!writeFileContent(trigger + QStringLiteral(".tmp"), content) ||
        !QFile::rename(trigger + QStringLiteral(".tmp"), trigger))
        return false;
    return waitFor([&] { return !QFileInfo::exists(trigger); });
}

QString StandInEditor::log() const { return QString::fromUtf8(fileContent(m_base + QStringLiteral(".log"))); }

bool StandInEditor::gotSigterm() const
{
    return waitFor([&] { return log().contains(QStringLiteral("SIGTERM")); }, 3000);
}
