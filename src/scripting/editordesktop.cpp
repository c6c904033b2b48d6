#include "scripting/editordesktop.h"

#include <QProcess>
#include <QStandardPaths>

namespace {
constexpr int kXdotoolTimeoutMs = 10000;
// Keys are typed with this pause (ms) between them: a long repeat stays quick.
constexpr int kKeyDelayMs = 1;
constexpr qsizetype kKeysPerCall = 1000;

bool displayIsX11()
{
    if (qEnvironmentVariable("DISPLAY").isEmpty())
        return false;
    // Under Wayland the editor's window is usually no X window: xdotool cannot reach it.
    return qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty() &&
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(QStringLiteral("wayland"), Qt::CaseInsensitive) != 0;
}
} // namespace

XdotoolDesktop::XdotoolDesktop()
    : XdotoolDesktop(QStandardPaths::findExecutable(QStringLiteral("xdotool")), displayIsX11())
{
}

XdotoolDesktop::XdotoolDesktop(QString xdotool, bool x11) : m_xdotool(std::move(xdotool)), m_x11(x11) {}

QString XdotoolDesktop::unavailableReason() const
{
    if (!m_x11)
        return QStringLiteral("The external editor's \"sendkeys\" and \"activate\" lines do nothing here: "
                              "they need an X11 desktop.");
    if (m_xdotool.isEmpty())
        return QStringLiteral("The external editor's \"sendkeys\" and \"activate\" lines do nothing here: "
                              "they need the program xdotool, which is not installed.");
    return QString();
}

bool XdotoolDesktop::run(const QStringList& arguments, QString* output) const
{
    QProcess process;
    process.setProgram(m_xdotool);
    process.setArguments(arguments);
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(kXdotoolTimeoutMs))
        return false;
    if (!process.waitForFinished(kXdotoolTimeoutMs)) {
        // xdotool itself hangs (a dead display): it holds nothing of the user's.
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

EditorDesktop::Result XdotoolDesktop::activate(qint64 pid)
{
    if (!unavailableReason().isEmpty())
        return Result::Unavailable;
    // The process's windows with a title (all conditions: xdotool's default is any of
    // them; an empty pattern would take the root window).
    QString windows;
    if (!run({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
              QString::number(pid),
              QStringLiteral("--name"), QStringLiteral(".+")},
             &windows) ||
        windows.trimmed().isEmpty())
        return Result::Failed;
    const QString window = windows.split(u'\n', Qt::SkipEmptyParts).first().trimmed();
    // Without a window manager that activates windows, the input focus alone does.
    return run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}) ||
                   run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
               ? Result::Done
               : Result::Failed;
}

EditorDesktop::Result XdotoolDesktop::sendKeys(const QList<KeyChord>& chords)
{
    if (!unavailableReason().isEmpty())
        return Result::Unavailable;
    const QStringList head{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                           QString::number(kKeyDelayMs)};
    // Repeats are typed key by key, a bounded number per call of xdotool.
    QStringList batch;
    for (const KeyChord& chord : chords) {
        for (int i = 0; i < chord.repeat; ++i) {
            batch << chord.chord;
            if (batch.size() == kKeysPerCall) {
                if (!run(head + batch))
                    return Result::Failed;
                batch.clear();
            }
        }
    }
    return batch.isEmpty() || run(head + batch) ? Result::Done : Result::Failed;
}
