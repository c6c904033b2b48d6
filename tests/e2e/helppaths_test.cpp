// What the help pages say about files and devices is what the program does: every path
// they name is either one the program uses (and is checked against it here) or an
// example of the user's own, the serial devices go with the COM names the program
// gives them, and the header of a script file is read as the help shows it.
#include "jobfolder.h"

#include "comm/localcommchannel.h"
#include "comm/processenvironment.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/libtestsupport.h"
#include "platform/helperlib/pipeclient.h"
#include "settings/scriptfile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kHelpFolder = QStringLiteral(TRAVINEL_SOURCE_DIR "/help");

struct HelpPage {
    QString name;
    QString html;
};

QList<HelpPage> helpPages()
{
    QList<HelpPage> pages;
    QDirIterator it(kHelpFolder, {QStringLiteral("*.html")}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            pages.append({it.fileName(), QString::fromUtf8(file.readAll())});
    }
    return pages;
}

// The plain text of a piece of HTML: tags out, entities decoded.
QString plainText(const QString& html) { return QTextDocumentFragment::fromHtml(html).toPlainText(); }

// The texts of the code and pre elements of a page.
QStringList codeTexts(const QString& html)
{
    static const QRegularExpression code(QStringLiteral(R"(<(code|pre)>(.*?)</\1>)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList texts;
    for (auto m = code.globalMatch(html); m.hasNext();) {
        QString inner = m.next().captured(2);
        // Inside pre, lines stay lines.
        inner.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
        texts << plainText(inner);
    }
    return texts;
}

// The paths in a code text: words that start with /, ~/, ./, ../ or a folder of the
// desktop's ($XDG_...), with something after the start ("./" alone is a way of writing
// a name, not a path).
QStringList pathsIn(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral(R"([\s=:,"()\[\]]+)"));
    static const QRegularExpression path(QStringLiteral(R"(^(~/|\$XDG_\w+|\.\.?/|/)\S+|^\$XDG_\w+$)"));
    QStringList paths;
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts))
        if (path.match(word).hasMatch())
            paths << word;
    return paths;
}

const QRegularExpression kSerialDevice(QStringLiteral(R"(^/dev/tty(S|USB|ACM)\d+$)"));

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The options file: ~/.config/Travinel/Travinel.ini, or Travinel/Travinel.ini in
// $XDG_CONFIG_HOME when that is set. A [ComPorts] line put there maps a COM name for
// the program itself: a job on that COM name reaches the device.
void expectTheOptionsFile()
{
    for (const bool xdgConfigHome : {false, true}) {
        SCOPED_TRACE(xdgConfigHome ? "XDG_CONFIG_HOME set" : "XDG_CONFIG_HOME not set");
        JobFolder job;
        PtyPair device;
        ASSERT_FALSE(device.slavePath().empty());
        job.project.comm.CommChannelA = QStringLiteral("COM200");
        job.project.comm.CommSpeed = 9600;
        ASSERT_TRUE(job.writeJob(QStringLiteral("TN.StartCommunication\r\nTN.SendSequence \"\", \"by the map\"\r\n")));
        QProcessEnvironment env = job.environment();
        const QString config = xdgConfigHome ? job.dir.filePath(QStringLiteral("xdg")) : job.dir.filePath(QStringLiteral(".config"));
        if (xdgConfigHome)
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        else
            env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        writeFile(config + QStringLiteral("/Travinel/Travinel.ini"),
                  "[ComPorts]\nCOM200=" + QByteArray::fromStdString(device.slavePath()) + "\n");
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TRAVINEL_BIN_DIR "/TravinelStudio"), job.jobArguments());
        // Read while the program runs: a pseudo-terminal drops what its reader has not
        // taken when the port is closed.
        std::string got;
        QElapsedTimer timer;
        timer.start();
        while (!program.waitForFinished(5) && timer.elapsed() < 30000) {
            const std::vector<std::uint8_t> piece = device.readCount(64, std::chrono::milliseconds(5));
            got.append(piece.begin(), piece.end());
        }
        ASSERT_EQ(program.state(), QProcess::NotRunning);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_EQ(got, "by the map");
    }
}

// A pipe name without "/" lies in $XDG_RUNTIME_DIR, or in /tmp when that is not set.
void expectThePipeFolder()
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/4711");
    EXPECT_EQ(PipeClient::socketPath("mydevice"), "/run/user/4711/mydevice");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(PipeClient::socketPath("mydevice"), "/tmp/mydevice");
    EXPECT_EQ(PipeClient::socketPath("/run/mine/dev"), "/run/mine/dev");
    if (wasSet)
        qputenv("XDG_RUNTIME_DIR", saved);
}

// A device path is a serial port with a COM name; one outside the table gets COM161 on.
void expectDevicePathsAsChannels()
{
    ComPortMap map;
    EXPECT_EQ(map.comNumber(QStringLiteral("/dev/serial/by-id/usb-FTDI_A")), ComPortMap::kFirstFreeNumber);
    // A device that is there (the stable names are links to such).
    PtyPair device;
    ClLocalCommChannel channel(processChannelEnvironment());
    channel.setChannelSettings(QString::fromStdString(device.slavePath()));
    EXPECT_NE(channel.channelStatus(), COMSTAT_SETTINGSERROR) << channel.channelLastError().toStdString();
    EXPECT_EQ(channel.channelType(), CHNTP_COMPORT);
    EXPECT_GE(channel.channelSettings().section(u':', 0, 0).mid(3).toInt(), ComPortMap::kFirstFreeNumber);
}

// USBHID:/dev/hidrawN names a HID device by its hidraw node.
void expectHidrawChannels()
{
    ClLocalCommChannel channel(processChannelEnvironment());
    channel.setChannelSettings(QStringLiteral("USBHID:/dev/hidraw3"));
    EXPECT_NE(channel.channelStatus(), COMSTAT_SETTINGSERROR) << channel.channelLastError().toStdString();
    EXPECT_EQ(channel.channelType(), CHNTP_HID);
}

// Paths the help names, with the check of what the program does with them; nullptr:
// an example of the user's own file or another program's. A path that is not in this
// table (nor a serial device, checked below) fails the test: put it here, with its check
// when it is the program's.
using PathCheck = void (*)();
const std::map<QString, PathCheck>& knownPaths()
{
    static const std::map<QString, PathCheck> paths{
        {QStringLiteral("~/.config/Travinel/Travinel.ini"), expectTheOptionsFile},
        {QStringLiteral("$XDG_CONFIG_HOME"), expectTheOptionsFile},
        {QStringLiteral("$XDG_RUNTIME_DIR"), expectThePipeFolder},
        {QStringLiteral("$XDG_RUNTIME_DIR/mydevice"), expectThePipeFolder},
        {QStringLiteral("/tmp"), expectThePipeFolder},
        {QStringLiteral("/dev/serial/by-id/"), expectDevicePathsAsChannels},
        {QStringLiteral("/dev/serial/by-id/usb-FTDI_..."), expectDevicePathsAsChannels},
        {QStringLiteral("/dev/hidraw*"), expectHidrawChannels},
        {QStringLiteral("/dev/hidrawn"), expectHidrawChannels},
        {QStringLiteral("/etc/security/limits.conf"), nullptr},
        {QStringLiteral("/usr/bin/python3"), nullptr},
        {QStringLiteral("/home/me/logs/modem"), nullptr},
        {QStringLiteral("/home/me/logs/test"), nullptr},
        {QStringLiteral("./projects/test"), nullptr},
    };
    return paths;
}

} // namespace

TEST(HelpPaths, EveryPathTheHelpNamesIsTheOneTheProgramUses)
{
    const QList<HelpPage> pages = helpPages();
    ASSERT_GT(pages.size(), 40);
    std::map<PathCheck, QString> checks; // each once, with a place that needs it
    for (const HelpPage& page : pages) {
        for (const QString& text : codeTexts(page.html)) {
            for (const QString& path : pathsIn(text)) {
                if (kSerialDevice.match(path).hasMatch())
                    continue; // with its COM name, below
                const auto known = knownPaths().find(path);
                if (known == knownPaths().end())
                    ADD_FAILURE() << page.name.toStdString() << " names " << path.toStdString()
                                  << ", which this test does not know";
                else if (known->second)
                    checks.emplace(known->second, page.name + QStringLiteral(": ") + path);
            }
        }
    }
    EXPECT_EQ(checks.size(), 4u);
    for (const auto& [check, where] : checks) {
        SCOPED_TRACE(where.toStdString());
        check();
    }
}

// A serial device is named with the COM name that the program gives it: in a table row
// the COM names and devices pair in order ("COM1 to COM32", "/dev/ttyS0 to /dev/ttyS31"),
// elsewhere a device goes with the COM name shortly before it ("COM33 = /dev/ttyUSB0", a
// script line and its comment). A device named alone must get a COM name.
TEST(HelpPaths, SerialDevicesGoWithTheirComNames)
{
    static const QRegularExpression block(QStringLiteral(R"(<(tr|p|pre|li)\b[^>]*>(.*?)</\1>)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression device(QStringLiteral(R"(/dev/tty(?:S|USB|ACM)\d+)"));
    static const QRegularExpression comName(QStringLiteral(R"(\bCOM(\d+)\b)"));
    constexpr qsizetype kNear = 60; // characters
    int paired = 0;
    for (const HelpPage& page : helpPages()) {
        for (auto b = block.globalMatch(page.html); b.hasNext();) {
            const auto match = b.next();
            const bool row = match.captured(1) == QLatin1String("tr");
            QString html = match.captured(2);
            html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
            const QString text = plainText(html);
            QList<std::pair<qsizetype, int>> coms;
            for (auto c = comName.globalMatch(text); c.hasNext();) {
                const auto m = c.next();
                coms.append({m.capturedStart(), m.captured(1).toInt()});
            }
            QList<std::pair<qsizetype, QString>> devices;
            for (auto d = device.globalMatch(text); d.hasNext();) {
                const auto m = d.next();
                devices.append({m.capturedStart(), m.captured()});
            }
            for (qsizetype i = 0; i < devices.size(); ++i) {
                const auto& [at, path] = devices[i];
                SCOPED_TRACE(page.name.toStdString() + ": " + text.left(120).toStdString());
                ComPortMap map;
                int named = 0;
                if (row && coms.size() == devices.size()) {
                    named = coms[i].second;
                } else {
                    for (const auto& [comAt, number] : coms)
                        if (comAt < at && at - comAt <= kNear)
                            named = number;
                }
                if (named == 0) {
                    EXPECT_GT(map.comNumber(path), 0) << path.toStdString();
                } else {
                    EXPECT_EQ(map.findComNumber(path), named) << path.toStdString();
                    ++paired;
                }
            }
        }
    }
    // The table of channels.html alone pairs six.
    EXPECT_GE(paired, 6);
}

// The header the script help shows is the one the program reads: the script starts on
// the fifth line, and a file without the two reserved lines loses its first two.
TEST(HelpPaths, TheScriptFileHeaderOfTheHelpIsReadAsShown)
{
    QFile file(kHelpFolder + QStringLiteral("/scripting.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QString shown;
    for (const QString& text : codeTexts(html))
        if (text.startsWith(kScriptFileKeyword + QLatin1Char('\n')))
            shown = text;
    ASSERT_FALSE(shown.isEmpty()) << "scripting.html shows no file header";
    const QStringList lines = shown.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.pts"));
    writeFile(path, lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    QString text;
    ASSERT_EQ(readScriptFileText(path, text), ScriptFileStatus::Ok);
    EXPECT_EQ(text, lines.mid(4).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    writeFile(path, "TN_SCRIPTVERSION\r\n1\r\nTN.StartCommunication\r\nTN.SendSequence \"Hello\"\r\nTN.Pause 100\r\n");
    ASSERT_EQ(readScriptFileText(path, text), ScriptFileStatus::Ok);
    EXPECT_EQ(text, QStringLiteral("TN.Pause 100\r\n"));
}
