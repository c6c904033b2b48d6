// COM numbers and device paths.
#include "platform/helperlib/comportmap.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ComPortMap, DefaultRanges)
{
    // The rows sit on both ends of each default range, where an off-by-one would show: COM96 is 63
    // past COM33 and so gives /dev/ttyUSB63. Numbers 161 to 256 have no default path, and 0, 257
    // and -1 lie outside the numbering; both kinds give an empty path.
    const struct {
        int number;
        const char* path;
    } cases[] = {
        {1, "/dev/ttyS0"},     {32, "/dev/ttyS31"},    {33, "/dev/ttyUSB0"}, {96, "/dev/ttyUSB63"},
        {97, "/dev/ttyACM0"},  {160, "/dev/ttyACM63"}, {161, ""},            {256, ""},
        {0, ""},               {257, ""},              {-1, ""},
    };
    ComPortMap map;
    for (const auto& c : cases) {
        EXPECT_EQ(map.devicePath(c.number), QString(c.path)) << "COM" << c.number;
        // Rows without a path are left out of the reverse lookup, since an empty path belongs to
        // no single number.
        if (*c.path) {
            EXPECT_EQ(map.findComNumber(c.path), c.number) << c.path;
        }
    }
    // Counting on from ttyS0 = COM1 would make ttyS32 COM33, which already means ttyUSB0, so the
    // lookup has to answer 0 for "no number".
    EXPECT_EQ(map.findComNumber("/dev/ttyS32"), 0);
    EXPECT_EQ(map.findComNumber("/dev/ttyUSB64"), 0);
}

TEST(ComPortMap, OverridesAddReplaceAndRemoveMappings)
{
    ComPortMap map({{5, "/dev/ttyUSB3"}, {161, "/dev/serial/by-id/usb-x"}, {2, ""}});
    EXPECT_EQ(map.devicePath(5), "/dev/ttyUSB3");
    EXPECT_EQ(map.devicePath(161), "/dev/serial/by-id/usb-x");
    EXPECT_EQ(map.devicePath(2), "") << "an empty override takes the number out of use";
    // The override wins over the default number of the same path ...
    EXPECT_EQ(map.findComNumber("/dev/ttyUSB3"), 5);
    // ... and a default path whose number now means another device has no number.
    EXPECT_EQ(map.findComNumber("/dev/ttyS4"), 0);
    // COM2 was the default number of this path, and the empty override removed it in both
    // directions.
    EXPECT_EQ(map.findComNumber("/dev/ttyS1"), 0);
    // The lookup ignores blanks around the path.
    EXPECT_EQ(map.findComNumber(" /dev/serial/by-id/usb-x "), 161);
}

TEST(ComPortMap, UnknownPathsGetTheFirstFreeNumberFrom161AndAreReported)
{
    std::vector<std::pair<int, QString>> reported;
    ComPortMap map({{161, "/dev/a"}, {163, "/dev/c"}},
                   [&](int n, const QString& path) { reported.emplace_back(n, path); });
    // 161 and 163 are taken by overrides, so the search fills the gap at 162 first and then skips
    // to 164.
    EXPECT_EQ(map.comNumber("/dev/new1"), 162);
    EXPECT_EQ(map.comNumber("/dev/new2"), 164);
    EXPECT_EQ(map.comNumber("/dev/new1"), 162) << "a path keeps its number";
    EXPECT_EQ(map.comNumber("/dev/ttyS0"), 1) << "a default path is not reassigned";
    EXPECT_EQ(map.comNumber(""), 0);
    // Only a new assignment is reported: the repeated path, the default path and the empty path
    // add no entry.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], std::make_pair(162, QString("/dev/new1")));
    EXPECT_EQ(reported[1], std::make_pair(164, QString("/dev/new2")));
    // An assigned number becomes an override itself, which is how later lookups find it.
    EXPECT_EQ(map.overrides().value(164), "/dev/new2");
    EXPECT_EQ(map.devicePath(162), "/dev/new1");
}

TEST(ComPortMap, NoNumberWhenAllAreTaken)
{
    QMap<int, QString> full;
    for (int n = 161; n <= 256; ++n)
        full.insert(n, QStringLiteral("/dev/x%1").arg(n));
    int calls = 0;
    ComPortMap map(full, [&](int, const QString&) { ++calls; });
    EXPECT_EQ(map.comNumber("/dev/one-too-many"), 0);
    // The callback must stay silent when no number could be given.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(map.findComNumber("/dev/x200"), 200);
}

// A typed path that names nothing takes no number; an existing device without one gets
// the first free number.
TEST(ComPortMap, TypedPathsTakeANumberOnlyForAnExistingDevice)
{
    int calls = 0;
    ComPortMap map({{5, "/dev/ttyUSB3"}}, [&](int, const QString&) { ++calls; });
    EXPECT_EQ(map.comNumberOfTypedPath("/dev/ttyUSB3"), 5);
    EXPECT_EQ(map.comNumberOfTypedPath("/dev/ttyS1"), 2) << "a default path needs no device";
    EXPECT_EQ(map.comNumberOfTypedPath("/dev/no-such-device"), 0);
    EXPECT_EQ(calls, 0);
    // /dev/null exists but has neither a default number nor an override, so it takes 161, the
    // first free one, and is reported once.
    EXPECT_EQ(map.comNumberOfTypedPath("/dev/null"), 161);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(map.findComNumber("/dev/null"), 161);
}
