// Serial device paths typed into a channel, through the helper library's port map.
#include "comm/localcommchannel.h"
#include "comm/processenvironment.h"

#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the shared port map one known entry, COM170, and records each number it hands out. Empty
// files stand for devices; that is enough because the tests set and query ports without opening
// them.
class MapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mapped = touch("mapped");
        unmapped = touch("unmapped");
        // Kept so that TearDown can put the shared map back as it was.
        saved = HelperLibrary::instance().comPortMap().overrides();
        HelperLibrary::instance().comPortMap().setOverrides({{170, mapped}});
        HelperLibrary::instance().comPortMap().setAssignmentCallback([this](int n, const QString& path) { assigned.append({n, path}); });
    }
    void TearDown() override
    {
        // The callback holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        HelperLibrary::instance().comPortMap().setAssignmentCallback({});
        HelperLibrary::instance().comPortMap().setOverrides(saved);
    }
    QString touch(const char* name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir dir;
    QString mapped;
    QString unmapped;
    QMap<int, QString> saved;
    QList<std::pair<int, QString>> assigned;
};

} // namespace

TEST_F(MapFixture, TypedPathBecomesItsComName)
{
    ClLocalCommChannel ch(processChannelEnvironment());
    ch.setChannelSettings(mapped + QStringLiteral(":19200,even,7,2"));
    // Setting the settings does not open the port.
    EXPECT_EQ(ch.channelStatus(), COMSTAT_CLOSED);
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("COM170:19200,EVEN,7,2"));
    EXPECT_EQ(ch.channelName(), QStringLiteral("COM170"));
    EXPECT_TRUE(assigned.isEmpty());

    // A device without a number gets the first free one from COM161, reported for storing.
    ch.setChannelSettings(unmapped);
    // 161 is free because only 170 is mapped. A path without parameters gets 9600,NONE,8,1.
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("COM161:9600,NONE,8,1"));
    ASSERT_EQ(assigned.size(), 1);
    EXPECT_EQ(assigned[0].first, 161);
    EXPECT_EQ(assigned[0].second, unmapped);
    ch.setChannelSettings(unmapped);
    // The second time the path is found in the map, so nothing new is reported.
    EXPECT_EQ(assigned.size(), 1);

    // A path that names nothing takes no number and is rejected.
    ch.setChannelSettings(dir.filePath(QStringLiteral("typo")));
    EXPECT_EQ(ch.channelStatus(), COMSTAT_SETTINGSERROR);
    EXPECT_EQ(ch.channelLastError(),
              QStringLiteral("Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256."));
    // The rejected text leaves the earlier settings in force.
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("COM161:9600,NONE,8,1"));
    EXPECT_EQ(assigned.size(), 1);
}

TEST_F(MapFixture, AvailablePortsAreThoseWhoseDeviceExists)
{
    ClLocalCommChannel ch(processChannelEnvironment());
    EXPECT_TRUE(ch.rs232_isPortAvailable(170));
    EXPECT_FALSE(ch.rs232_isPortAvailable(171));
    EXPECT_FALSE(ch.rs232_isPortAvailable(0));
    // The search runs upwards from the given number: 161 leads to 170, while from 171 nothing is
    // left until 250 is mapped below.
    EXPECT_EQ(ch.rs232_findNextPort(161), QStringLiteral("COM170"));
    EXPECT_EQ(ch.rs232_findNextPort(171), QString());
    HelperLibrary::instance().comPortMap().setOverrides({{170, mapped}, {250, unmapped}});
    EXPECT_EQ(ch.rs232_findNextPort(171), QStringLiteral("COM250"));
}
