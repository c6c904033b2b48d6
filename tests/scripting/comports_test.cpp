// Channel settings of serial ports by script: the next port of the COM map, and serial
// parameters changed while communication runs. Pseudo-terminals stand for the ports.
#include "scriptrig.h"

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
