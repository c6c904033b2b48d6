// Serial ports by script: the next port of the COM map, the port list, and serial
// parameters changed while communication runs. Pseudo-terminals stand for the ports.
#include "scriptrig.h"
#include "support/linestate.h"

#include <algorithm>

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A pseudo-terminal whose device path stands for a COM port.
class Pty {
public:
    Pty()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    // The device goes away under the open port, as an unplugged adapter does.
    void hangUp()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    int master() const { return m_master; }
    QString path;

private:
    int m_master = -1;
    int m_slave = -1;
};

TEST(ComPorts, NextPortAndParametersOnTheFly)
{
    Pty first;
    Pty second;
    ASSERT_FALSE(first.path.isEmpty());
    ScriptRig rig;
    rig.store.write(QStringLiteral("ComPorts"), QStringLiteral("COM201"), first.path);
    rig.store.write(QStringLiteral("ComPorts"), QStringLiteral("COM203"), second.path);
    rig.project.comm.CommChannelA = QStringLiteral("COM201");
    rig.project.comm.CommSpeed = 9600;
    EXPECT_EQ(rig.run(QStringLiteral("MsgBox TN.GetChannelSettings()\r\n"
                                     "MsgBox TN.SetChannelSettings(\">\") & \" \" & TN.GetChannelSettings()\r\n"
                                     "MsgBox TN.SetChannelSettings(\">\") & \" \" & TN.GetChannelSettings()\r\n"
                                     "TN.StartCommunication\r\n"
                                     "MsgBox TN.SetChannelSettings(\"19200,even,7,1\") & \" \" & TN.GetChannelSettings()\r\n"
                                     "MsgBox TN.GetChannelStatus()\r\n")),
              ProgramMain::kExitNormal)
        << rig.messages().join(QLatin1Char('|')).toStdString();
    const QStringList r = rig.reports();
    ASSERT_EQ(r.size(), 5);
    EXPECT_TRUE(r[0].startsWith(QStringLiteral("COM201:9600,"))) << r[0].toStdString();
    EXPECT_TRUE(r[1].startsWith(QStringLiteral("True COM203:9600,"))) << r[1].toStdString();
    // No port above the last: False and nothing changed, no error.
    EXPECT_TRUE(r[2].startsWith(QStringLiteral("False COM203:9600,"))) << r[2].toStdString();
    EXPECT_TRUE(r[3].startsWith(QStringLiteral("True COM203:19200,EVEN,7,1"))) << r[3].toStdString();
    EXPECT_EQ(r[4], QStringLiteral("1"));
}

// The open port named by its device path takes new line settings while communication
// runs: the same port, however the text names it.
TEST(ComPorts, ItsDevicePathChangesTheLineSettingsOnTheFly)
{
    Pty port;
    ASSERT_FALSE(port.path.isEmpty());
    ScriptRig rig;
    rig.store.write(QStringLiteral("ComPorts"), QStringLiteral("COM201"), port.path);
    rig.project.comm.CommChannelA = QStringLiteral("COM201");
    EXPECT_EQ(rig.run(QStringLiteral("TN.StartCommunication\r\n"
                                     "MsgBox TN.SetChannelSettings(\"") +
                      port.path + QStringLiteral(":19200,e,7,1\") & \" \" & TN.GetChannelSettings()\r\n"
                                                 "MsgBox TN.GetChannelStatus()\r\n")),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.reports(), (QStringList{QStringLiteral("True COM201:19200,EVEN,7,1"), QStringLiteral("1")}));
    EXPECT_EQ(readLineState(port.master()).baud, 19200u);
}

// A project naming its port by device path: the script sees the line settings the port
// has, and a device path given by the script takes the project's.
TEST(ComPorts, ADevicePathKeepsTheProjectsLineSettings)
{
    Pty project;
    Pty script;
    ASSERT_FALSE(script.path.isEmpty());
    ScriptRig rig;
    rig.project.comm.CommChannelA = project.path;
    rig.project.comm.CommSpeed = 19200;
    rig.project.comm.CommParity = 0; // Even
    LineState whileOpen;
    rig.duringRun = [&](ProgramMain& program) {
        if (!whileOpen.ok && program.engine()->runFlags().commStopped == 0)
            whileOpen = readLineState(project.master());
    };
    EXPECT_EQ(rig.run(QStringLiteral("TN.StartCommunication\r\n"
                                     "MsgBox TN.GetChannelSettings()\r\n"
                                     "TN.Pause 50\r\n"
                                     "TN.StopCommunication\r\n"
                                     "MsgBox TN.SetChannelSettings(\"") +
                      script.path + QStringLiteral("\") & \" \" & TN.GetChannelSettings()\r\n")),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    const QStringList r = rig.reports();
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r[0].startsWith(QStringLiteral("COM"))) << r[0].toStdString();
    EXPECT_TRUE(r[0].endsWith(QStringLiteral(":19200,EVEN,8,1,OFF,63"))) << r[0].toStdString();
    ASSERT_TRUE(whileOpen.ok);
    EXPECT_EQ(whileOpen.baud, 19200u);
    EXPECT_TRUE(whileOpen.parityCheck);
    EXPECT_FALSE(whileOpen.parityOdd);
    EXPECT_TRUE(r[1].startsWith(QStringLiteral("True COM"))) << r[1].toStdString();
    EXPECT_TRUE(r[1].endsWith(QStringLiteral(":19200,EVEN,8,1,OFF,63"))) << r[1].toStdString();
    EXPECT_NE(r[1].mid(5), r[0]) << "another port";
    EXPECT_EQ(readLineState(script.master()).baud, 19200u) << "the script's test opened it";
}

// A script's port list comes from the program's own COM map: a port mapped to a device
// that exists is listed under its number.
TEST(ComPorts, ThePortListOfAScriptNamesTheMappedPorts)
{
    Pty port;
    ASSERT_FALSE(port.path.isEmpty());
    ScriptRig rig;
    rig.store.write(QStringLiteral("ComPorts"), QStringLiteral("COM201"), port.path);
    EXPECT_EQ(rig.run(QStringLiteral("MsgBox TN.GetEnvironment(\"TRAVINEL_PORTLIST\")\r\n")), ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    const QStringList r = rig.reports();
    ASSERT_EQ(r.size(), 1);
    const QStringList lines = r[0].split(QStringLiteral("\r\n"));
    const auto mapped = std::find_if(lines.begin(), lines.end(),
                                     [](const QString& line) { return line.startsWith(QLatin1String("COM201 ")); });
    ASSERT_NE(mapped, lines.end()) << r[0].toStdString();
    EXPECT_TRUE(mapped->contains(port.path)) << mapped->toStdString();
}

// A settings text that lacks line settings says which; a parity letter is taken and
// reads back as the word.
TEST(ComPorts, SettingsTextsOfTheModemSample)
{
    ScriptRig accepted;
    EXPECT_EQ(accepted.run(QStringLiteral("MsgBox TN.SetChannelSettings(\"COM170:115200,N,8,1\", 1, True) & \" \" & "
                                          "TN.GetChannelSettings()\r\n")),
              ProgramMain::kExitNormal)
        << accepted.failure().toStdString();
    EXPECT_EQ(accepted.reports(), QStringList{QStringLiteral("True COM170:115200,NONE,8,1")});

    ScriptRig incomplete;
    EXPECT_NE(incomplete.run(QStringLiteral("TN.SetChannelSettings \"COM33:115200\"\r\n")), ProgramMain::kExitNormal);
    EXPECT_TRUE(incomplete.failure().contains(
        QStringLiteral("Illegal <newSettings> value \"COM33:115200\". The line settings \"115200\" of COM33 lack "
                       "parity, data bits and stop bits. Give baud rate, parity, data bits and stop bits, e.g. "
                       "COM33:115200,NONE,8,1")))
        << incomplete.failure().toStdString();
}

// The same texts with the port named by its device path: accepted alike, and a message
// that names the path as given.
TEST(ComPorts, SettingsTextsOfADevicePath)
{
    Pty port;
    ASSERT_FALSE(port.path.isEmpty());
    ScriptRig accepted;
    EXPECT_EQ(accepted.run(QStringLiteral("MsgBox TN.SetChannelSettings(\"/dev/ttyUSB0:115200,N,8,1\", 1, True) & "
                                          "\" \" & TN.GetChannelSettings()\r\n"
                                          "MsgBox TN.SetChannelSettings(\"") +
                  port.path + QStringLiteral(":19200,e,8,1\") & \" \" & TN.GetChannelSettings()\r\n")),
              ProgramMain::kExitNormal)
        << accepted.failure().toStdString();
    const QStringList r = accepted.reports();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("True COM33:115200,NONE,8,1"));
    EXPECT_TRUE(r[1].startsWith(QStringLiteral("True COM")) && r[1].endsWith(QStringLiteral(":19200,EVEN,8,1")))
        << r[1].toStdString();

    ScriptRig incomplete;
    const QString text = port.path + QStringLiteral(":19200");
    EXPECT_NE(incomplete.run(QStringLiteral("TN.SetChannelSettings \"") + text + QStringLiteral("\"\r\n")),
              ProgramMain::kExitNormal);
    EXPECT_TRUE(incomplete.failure().contains(
        QStringLiteral("Illegal <newSettings> value \"") + text + QStringLiteral("\". The line settings \"19200\" of ") +
        port.path +
        QStringLiteral(" lack parity, data bits and stop bits. Give baud rate, parity, data bits and stop bits, e.g. ") +
        port.path + QStringLiteral(":19200,NONE,8,1")))
        << incomplete.failure().toStdString();
}

// A port whose device went away: every send fails, and the window says so once, not
// once per step for as long as the data wait; the stop that finds them unsent fails
// the run.
TEST(ComPorts, AFailingSendIsReportedOnce)
{
    Pty port;
    ASSERT_FALSE(port.path.isEmpty());
    ScriptRig rig;
    rig.store.write(QStringLiteral("ComPorts"), QStringLiteral("COM201"), port.path);
    rig.project.comm.CommChannelA = QStringLiteral("COM201");
    rig.duringRun = [&](ProgramMain& program) {
        if (program.scriptHost().scriptState() == SCRIPT_RUNNING && rig.windowText(0).contains(QStringLiteral("hang up")))
            port.hangUp();
    };
    EXPECT_EQ(rig.run(scriptLines({"TN.StartCommunication", "TN.AddComment \"hang up\"", "TN.Pause 200",
                                   "TN.SendSequence \"\", \"lost\"", "TN.Pause 500", "TN.StopCommunication"})),
              ProgramMain::kExitScriptFailed);
    EXPECT_TRUE(rig.failure().contains(
        QStringLiteral("TN.StopCommunication: 1 queued sequences could not be sent: communication channel COM201")))
        << rig.failure().toStdString();
    const QString text = rig.windowText(0);
    EXPECT_EQ(text.count(QStringLiteral("Error while transmitting")), 1) << text.toStdString();
}

} // namespace
