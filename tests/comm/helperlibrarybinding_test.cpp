// The binding to the helper library: version check, clock reading, result texts.
#include "comm/helperlibrarybinding.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/helperlib/libresult.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Answers the library calls from its public fields, so a test sets the fields before it calls the
// binding. The binding is given only a pointer, so the fake has to outlive the last call made
// through it.
class FakeFunctions : public HelperLibraryFunctions {
public:
    // 132100 is 0x020404, read as 2.4.4, which is exactly the required version. A test that leaves
    // the field alone therefore has a library that passes the check.
    std::int32_t version = 132100;
    int clockStarts = 0;
    // Zero stands for a failed reading, any other value for a good one.
    int clockResult = 1;
    int winError = 0;
    const char* winText = "";

    std::int32_t libInit() override { return version; }
    std::int32_t libInitHiresTime(std::int32_t) override
    {
        ++clockStarts;
        return 0;
    }
    std::int32_t libGetHiresTime(LibSystemTime* time) override
    {
        // The hour is written only when the reading succeeds. 13 differs from a zeroed block, so a
        // test can tell that the value came from here.
        if (clockResult)
            time->hour = 13;
        return clockResult;
    }
    std::int32_t SioSystemError(char* buffer, std::int32_t size) override
    {
        // strncpy fills the rest of the buffer with zeros but adds no terminator when the text is
        // as long as the buffer, so winText has to be shorter than size.
        std::strncpy(buffer, winText, static_cast<std::size_t>(size));
        return winError;
    }
};

} // namespace

// The version holds one byte each for major, minor and patch number. Major and minor have to match
// and the patch may be higher: 0x0204FF (2.4.255) passes, while 0x020500 (2.5.0) is refused
// although it is the larger number.
TEST(HelperLibraryBinding, VersionCheck)
{
    const struct {
        std::int32_t version;
        bool ok;
        const char* error;
    } cases[] = {
        {0x020404, true, ""},
        {0x0204FF, true, ""},
        {0x7F020404, true, ""}, // bits above bit 23 are not looked at
        {0x020403, false, "Wrong version of 'TrvFctLb.dll'. Required version is V2.4.4, but the file has V2.4.3."},
        {0x020500, false, "Wrong version of 'TrvFctLb.dll'. Required version is V2.4.4, but the file has V2.5.0."},
        {0x030404, false, "Wrong version of 'TrvFctLb.dll'. Required version is V2.4.4, but the file has V3.4.4."},
    };
    for (const auto& c : cases) {
        // Each row gets its own fake, so clockStarts counts the starts of a single check.
        HelperLibrary library;
        FakeFunctions f;
        f.version = c.version;
        HelperLibraryBinding binding(library, &f);
        EXPECT_EQ(binding.checkHelperLibrary(), c.ok) << std::hex << c.version;
        EXPECT_EQ(binding.helperLibraryOk(), c.ok);
        EXPECT_EQ(binding.helperLibraryError(), QString(c.error));
        // Refused versions expect one start as well, so the start does not depend on the outcome.
        EXPECT_EQ(f.clockStarts, 1) << "the clock is started with the check";
    }
}

// Without a second argument the binding calls the real library, so this covers the linked version
// and a true clock reading.
TEST(HelperLibraryBinding, TheLinkedLibraryPasses)
{
    HelperLibrary library;
    HelperLibraryBinding binding(library);
    EXPECT_TRUE(binding.checkHelperLibrary()) << binding.helperLibraryError().toStdString();
    EXPECT_EQ(binding.helperLibraryError(), "");
    EXPECT_TRUE(binding.readHiresTime());
    // A block left at zero would fail here. The test relies on the machine's date being set.
    EXPECT_GE(binding.currentTimeBlock().year, 2024);
}

TEST(HelperLibraryBinding, AFailedClockReadingKeepsTheLastTime)
{
    HelperLibrary library;
    FakeFunctions f;
    HelperLibraryBinding binding(library, &f);
    EXPECT_TRUE(binding.readHiresTime());
    EXPECT_EQ(binding.currentTimeBlock().hour, 13);
    // From here the fake leaves the time block untouched, so the 13 survives only if the binding
    // does not clear its block before or after a failed reading.
    f.clockResult = 0;
    EXPECT_FALSE(binding.readHiresTime());
    EXPECT_EQ(binding.currentTimeBlock().hour, 13);
}

// Failures of the real library each read as what went wrong, not as a bare number.
TEST(HelperLibraryBinding, TheLibrarysFailuresHaveTheirOwnTexts)
{
    char name[256] = {};
    int master = -1;
    int slave = -1;
    // A pseudo terminal gives the library a real device to open without any hardware. Its path
    // arrives in name.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    HelperLibrary library;
    // The map counts ports from 1 and the library from 0, so the entry for 200 is reached as port
    // 199.
    library.comPortMap().setOverrides({{200, QString::fromLocal8Bit(name)}});
    HelperLibraryBinding binding(library);
    const int port = 199; // COM200
    ASSERT_EQ(library.SioResetExt(port, 0, 0, 9600, LIB_PARITY_NONE, LIB_STOP_1, 8, 0, LIB_FLOW_NONE), LIB_OK);

    // The library calls run while this table is filled, so the port must already be open for the
    // second row to fail. Port 300 has no entry, character 300 exceeds 255, and port + 1 was not
    // opened.
    const struct {
        const char* what;
        std::int32_t result;
        const char* text;
    } cases[] = {
        {"a port beyond the map", library.SioResetExt(300, 0, 0, 9600, 0, 0, 8, 0, 0), "Invalid COM port name"},
        {"a port opened twice", library.SioResetExt(port, 0, 0, 9600, 0, 0, 8, 0, 0), "COM port already open"},
        {"a parity error character beyond a byte", library.SioParmsExt(port, 0, 0, 8, 300, 0),
         "Parameter out of range"},
        {"a baud rate on a closed port", library.SioBaud(port + 1, 9600), "Invalid COM port name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(binding.getSerialErrorText(c.result), QString::fromLatin1(c.text)) << c.what;
    // The library lets go of the port before the terminal behind it is closed.
    library.SioDone(port);
    ::close(master);
    ::close(slave);
}

// A code without a text of its own names its number, with a blank for the sign of
// zero and positive numbers.
TEST(HelperLibraryBinding, OtherCodesNameTheirNumber)
{
    HelperLibrary library;
    FakeFunctions f;
    HelperLibraryBinding binding(library, &f);
    EXPECT_EQ(binding.getSerialErrorText(-7), QStringLiteral("Error code -7"));
    EXPECT_EQ(binding.getSerialErrorText(0), QStringLiteral("Error code  0"));
    EXPECT_EQ(binding.getSerialErrorText(5), QStringLiteral("Error code  5"));
}

TEST(HelperLibraryBinding, SystemErrorTexts)
{
    // The numbers are this system's errno values with its own texts; the numbers that
    // mean something else on another system (2, 121) are no exception.
    const struct {
        int error;
        const char* text;
        const char* expected;
    } cases[] = {
        {2, "No such file or directory", "System error #2 - No such file or directory"},
        {121, "Remote I/O error", "System error #121 - Remote I/O error"},
        {13, "Permission denied", "System error #13 - Permission denied"},
        {0, "Success", "System error #0 - Success"},
    };
    for (const auto& c : cases) {
        HelperLibrary library;
        FakeFunctions f;
        f.winError = c.error;
        f.winText = c.text;
        HelperLibraryBinding binding(library, &f);
        // The code -103 makes the binding fetch number and text through SioSystemError instead of
        // naming -103 itself.
        EXPECT_EQ(binding.getSerialErrorText(-103), QString(c.expected));
    }
}

TEST(HelperLibraryBinding, TheLibrarysSystemErrorIsNamedWithoutAnotherSystem)
{
    // A pipe that is not there: the library keeps ENOENT for the text.
    HelperLibrary library;
    HelperLibraryBinding binding(library);
    const std::int32_t result = library.libInitPipeClient("/nonexistent-folder/pipe", 1, 0, 0);
    ASSERT_EQ(result, LIB_SYSTEMERROR);
    // The text is asked for in a separate call, so the error number has to survive from the failed
    // open until here.
    const QString text = binding.getSerialErrorText(result);
    EXPECT_EQ(text, QStringLiteral("System error #%1 - %2").arg(ENOENT).arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    EXPECT_FALSE(text.contains(QStringLiteral("Windows")));
}
