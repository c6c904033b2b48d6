/*
 * Brings up a private X display and runs the program on it, steering it through command-line tools
 * started as child processes. SetUp reads the display number from Xvfb and builds the one
 * environment that xdotool, the screenshot tools and the program are given, so they meet on the
 * same display and home folder. Windows are named by the id text xdotool prints, and an empty
 * string means none was found. Options have to be preset before start(), and TearDown ends the
 * program before its display.
 */
#include "desktoprun.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

void DesktopRun::SetUp()
{
    ASSERT_TRUE(home.isValid());
    // Xvfb picks a free display and tells its number.
    xvfb.setProgram(QStringLiteral("Xvfb"));
    // -displayfd 1 makes Xvfb write the number to its standard output, where the loop below reads
    // it.
    xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    xvfb.start();
    ASSERT_TRUE(xvfb.waitForStarted(10000)) << "Xvfb (scripts/setup installs it)";
    // The number can come in pieces, so the output is gathered up to its newline: "99\n" gives the
    // display ":99".
    QByteArray number;
    const QDeadlineTimer deadline(15000);
    while (!number.contains('\n') && !deadline.hasExpired()) {
        xvfb.waitForReadyRead(100);
        number += xvfb.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n')) << "Xvfb did not tell its display";
    display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    env = QProcessEnvironment::systemEnvironment();
    // An inherited platform choice such as offscreen would keep the program's windows off this
    // display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), home.path());
    // Set as well as HOME, because an inherited XDG_CONFIG_HOME would take precedence and the
    // options would land outside the test's folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
}

void DesktopRun::TearDown()
{
    // app is null when the test ended before start().
    if (app && app->state() != QProcess::NotRunning) {
        app->kill();
        app->waitForFinished(5000);
    }
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000))
        xvfb.kill();
}

QString DesktopRun::xdotool(const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    // A timeout gives the same empty text as a command that prints nothing.
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString DesktopRun::findWindow(const QString& titlePattern, int ms)
{
    // The time is looked at after a search, so even ms = 0 searches once.
    const QDeadlineTimer deadline(ms);
    do {
        const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                     titlePattern});
        if (!ids.isEmpty())
            return ids.split(QLatin1Char('\n')).first();
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return {};
}

void DesktopRun::keys(const QString& window, const QStringList& sequence)
{
    // The key command below names no window and so reaches whatever has the focus. A dialog opened
    // by one key therefore gets the next.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // One xdotool run for each key, with a pause after it, lets a menu opened by alt+f appear
    // before x is pressed.
    for (const QString& key : sequence) {
        xdotool({QStringLiteral("key"), key});
        QThread::msleep(250);
    }
}

void DesktopRun::type(const QString& window, const QString& text)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(200);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    QThread::msleep(300);
}

void DesktopRun::click(const QString& window, int x, int y)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(300);
}

QRect DesktopRun::geometry(const QString& window)
{
    // "X=.. Y=.. WIDTH=.. HEIGHT=.." with --shell.
    const QString out = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    // moveLeft and moveTop keep the size, and setWidth and setHeight keep the corner, so the order
    // of the lines does not matter. Without output the rectangle stays empty.
    QRect r;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList kv = line.split(QLatin1Char('='));
        if (kv.size() != 2)
            continue;
        const int v = kv[1].toInt();
        if (kv[0] == QLatin1String("X"))
            r.moveLeft(v);
        else if (kv[0] == QLatin1String("Y"))
            r.moveTop(v);
        else if (kv[0] == QLatin1String("WIDTH"))
            r.setWidth(v);
        else if (kv[0] == QLatin1String("HEIGHT"))
            r.setHeight(v);
    }
    return r;
}

bool DesktopRun::screenshot(const QString& window, const QString& pngFile)
{
    QDir().mkpath(QFileInfo(pngFile).path());
    // xwd | xwdtopnm | pnmtopng (x11-apps and netpbm), without a shell.
    QProcess xwd;
    QProcess toPnm;
    QProcess toPng;
    for (QProcess* p : {&xwd, &toPnm, &toPng})
        p->setProcessEnvironment(env);
    // The pipes have to be joined before the processes start.
    xwd.setStandardOutputProcess(&toPnm);
    toPnm.setStandardOutputProcess(&toPng);
    toPnm.setStandardErrorFile(QProcess::nullDevice());
    toPng.setStandardOutputFile(pngFile);
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), window});
    toPnm.start(QStringLiteral("xwdtopnm"), {});
    toPng.start(QStringLiteral("pnmtopng"), {});
    const bool done = xwd.waitForFinished(20000) && toPnm.waitForFinished(20000) && toPng.waitForFinished(20000);
    // The size is checked too, since the output file can exist without holding a picture.
    return done && xwd.exitCode() == 0 && toPng.exitCode() == 0 && QFileInfo(pngFile).size() > 0;
}

void DesktopRun::start(const QStringList& arguments)
{
    // Replacing app destroys the former QProcess, so an earlier run must have ended. The home
    // folder stays, which lets a second start see the first one's options.
    app = std::make_unique<QProcess>();
    app->setProcessEnvironment(env);
    app->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app->start(QStringLiteral(TRAVINEL_BIN_DIR "/TravinelStudio"), arguments);
    ASSERT_TRUE(app->waitForStarted(10000));
}

void DesktopRun::exitProgram()
{
    const QString main = findWindow(QStringLiteral("^Travinel Studio"), 20000);
    ASSERT_FALSE(main.isEmpty());
    // Nothing here answers a save question, so with unsaved changes the wait below would run out.
    keys(main, {QStringLiteral("alt+f"), QStringLiteral("x")});
    ASSERT_TRUE(app->waitForFinished(20000));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
}

QByteArray DesktopRun::options() const
{
    QFile f(home.filePath(QStringLiteral(".config/Travinel/Travinel.ini")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void DesktopRun::presetOptions(const QByteArray& iniText)
{
    const QString path = home.filePath(QStringLiteral(".config/Travinel/Travinel.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    // Append keeps the lines of an earlier call. The file is closed on return, before the program
    // can read it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(iniText);
}
