// The binding to the helper library: version check, clock reading, result texts.
#include "comm/helperlibrarybinding.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/helperlib/libresult.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

class FakeFunctions : public HelperLibraryFunctions {
public:
    std::int32_t version = 132100;
    bool missing = false;
    int clockStarts = 0;
    int clockResult = 1;
    int winError = 0;
    const char* winText = "";

    std::int32_t libInit() override
    {
        if (missing)
            throw std::runtime_error("not loaded");
        return version;
    }
    std::int32_t libInitHiresTime(std::int32_t) override
    {
        ++clockStarts;
        return 0;
    }
    std::int32_t libGetHiresTime(LibSystemTime* time) override
    {
        if (clockResult)
            time->hour = 13;
        return clockResult;
    }
    std::int32_t SioSystemError(char* buffer, std::int32_t size) override
    {
        std::strncpy(buffer, winText, static_cast<std::size_t>(size));
        return winError;
    }
};

} // namespace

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
        HelperLibrary library;
        FakeFunctions f;
        f.version = c.version;
        HelperLibraryBinding binding(library, &f);
        EXPECT_EQ(binding.checkHelperLibrary(), c.ok) << std::hex << c.version;
        EXPECT_EQ(binding.helperLibraryOk(), c.ok);
        EXPECT_EQ(binding.helperLibraryError(), QString(c.error));
        EXPECT_EQ(f.clockStarts, 1) << "the clock is started with the check";
    }
}

TEST(HelperLibraryBinding, MissingLibrary)
{
    HelperLibrary library;
    FakeFunctions f;
    f.missing = true;
    HelperLibraryBinding binding(library, &f);
    EXPECT_FALSE(binding.checkHelperLibrary());
    EXPECT_FALSE(binding.helperLibraryOk());
    EXPECT_EQ(binding.helperLibraryError(), "Could not find 'TrvFctLb.dll'");
}

TEST(HelperLibraryBinding, TheLinkedLibraryPasses)
{
    HelperLibrary library;
    HelperLibraryBinding binding(library);
    EXPECT_TRUE(binding.checkHelperLibrary()) << binding.helperLibraryError().toStdString();
    EXPECT_EQ(binding.helperLibraryError(), "");
    EXPECT_TRUE(binding.readHiresTime());
    EXPECT_GE(binding.currentTimeBlock().year, 2024);
}

TEST(HelperLibraryBinding, AFailedClockReadingKeepsTheLastTime)
{
    HelperLibrary library;
    FakeFunctions f;
    HelperLibraryBinding binding(library, &f);
    EXPECT_TRUE(binding.readHiresTime());
    EXPECT_EQ(binding.currentTimeBlock().hour, 13);
    f.clockResult = 0;
    EXPECT_FALSE(binding.readHiresTime());
    EXPECT_EQ(binding.currentTimeBlock().hour, 13);
}

TEST(HelperLibraryBinding, ResultCodeTexts)
{
    const struct {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {-1, "Invalid COM port name"},
        {-2, "COM port already open"},
        {-3, "Cannot open COM port"},
        {-4, "Unable to allocate memory"},
        {-5, "Error in default parameters"},
        {-10, "Hardware not present"},
        {-11, "Unsupported byte size"},
        {-12, "Unsupported baud rate"},
        {-100, "No data"},
        {-101, "Parameter out of range"},
        {-105, "Cannot allocate memory for buffers"},
        {-106, "Cannot start thread"},
        {-7, "Error code -7"},
        {0, "Error code  0"},
        {5, "Error code  5"},
    };
    HelperLibrary library;
    FakeFunctions f;
    HelperLibraryBinding binding(library, &f);
    for (const auto& c : cases)
        EXPECT_EQ(binding.getSerialErrorText(c.code), QString(c.text)) << c.code;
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
    const QString text = binding.getSerialErrorText(result);
    EXPECT_EQ(text, QStringLiteral("System error #%1 - %2").arg(ENOENT).arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    EXPECT_FALSE(text.contains(QStringLiteral("Windows")));
}
