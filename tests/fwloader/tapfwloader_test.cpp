// The firmware loader's run against a simulated tap: the console dialogue, the frames
// on the wire, the flash it leaves, and every fatal error.
#include "faketap.h"
#include "fwloader/firmwareimage.h"
#include "fwloader/libftditapdriver.h"
#include "fwloader/tapfwloader.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <memory>

namespace {

// Fills the image from a linear congruential generator with a fixed seed, so every call with the
// same size gives the same bytes and no image file is needed. Bits 16 to 23 are taken because the
// lowest bits of such a generator repeat after a short period.
std::vector<std::uint8_t> testImage(std::size_t size = kTapFirmwareImageSize)
{
    std::vector<std::uint8_t> image(size);
    std::uint32_t x = 12345;
    for (auto& b : image) {
        x = x * 1103515245u + 12345u;
        b = std::uint8_t(x >> 16);
    }
    return image;
}

// Counts occurrences that do not overlap, since the search goes on behind each match. The text
// looked for must not be empty, or the position would never advance.
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::string dots(int n) { return std::string(std::size_t(n), '.'); }

// The tests compare the console output character by character, so the line breaks here are part of
// what is checked.
const std::string kBanner = "Ostrel Pro/Quorrel Firmware Update Utility\n"
                            "Connect Ostrel Pro or Quorrel to USB port and press the\n"
                            "spacebar to install firmware version 26 ...\n\n";
const std::string kCycle = "\nCycle device power by disconnecting and\n"
                           "reconnecting USB port then press any key... \n\n";

// The space before each line break belongs to the expected text.
std::string fatal(const std::string& message)
{
    return "Error: " + message + " \nPress any key to exit program... \n";
}

// One run of the loader with all it touches. A test changes tap or image first, calls go() and
// then looks at what the run left in tap and console. The loader itself lives only inside go(),
// which is why needsEwsr is copied out; it stays -1 until then.
struct LoaderRun {
    explicit LoaderRun(std::string keys, std::vector<std::uint8_t> img = testImage())
        : console(std::move(keys)), image(std::move(img))
    {
    }
    int go()
    {
        TapFwLoader loader(tap, console, image);
        // Short limits, so that the cases where the tap gives no answer or stays busy end quickly.
        loader.replyTimeoutMs = 300;
        loader.busyTimeoutMs = 300;
        const int rc = loader.main();
        needsEwsr = loader.needsEwsr();
        return rc;
    }
    // Compares only as many bytes as the image has; the flash behind it is a matter for the single
    // test.
    bool flashHoldsImage() const { return std::equal(image.begin(), image.end(), tap.flash.begin()); }

    FakeTap tap;
    ScriptedConsole console;
    std::vector<std::uint8_t> image;
    int needsEwsr = -1;
};

// A write filter that fails the nth frame starting with prefix.
std::function<bool(const std::vector<std::uint8_t>&)> failNthFrame(std::initializer_list<std::uint8_t> prefix,
                                                                   int nth)
{
    const std::vector<std::uint8_t> p(prefix);
    // The counter is shared because std::function may copy the lambda: all copies go on with the
    // same count. It also lets the lambda count without being mutable.
    auto seen = std::make_shared<int>(0);
    return [p, nth, seen](const std::vector<std::uint8_t>& f) {
        // The order of the conditions matters: the counter moves only for frames that match the
        // prefix. Just the nth match is refused; later ones pass again.
        return !(f.size() >= p.size() && std::equal(p.begin(), p.end(), f.begin()) && ++*seen == nth);
    };
}

TEST(TapFwLoader, InstallsTheImageAndShowsTheNewVersion)
{
    LoaderRun r("   ");
    ASSERT_EQ(r.go(), 0) << r.console.output;
    EXPECT_TRUE(r.flashHoldsImage());
    // The rest of the six erased blocks is blank.
    EXPECT_TRUE(std::all_of(r.tap.flash.begin() + kTapFirmwareImageSize, r.tap.flash.begin() + 0x30000,
                            [](std::uint8_t b) { return b == 0xFF; }));
    // Six blocks of 0x8000 bytes end at 0x30000, so this first byte behind them must still hold
    // the A5 the fake flash starts with.
    EXPECT_EQ(r.tap.flash[0x30000], 0xA5);
    EXPECT_EQ(r.console.output, kBanner + "Initializing USB port...Done\n"
                                          "Current firmware version: 20\n\n"
                                          "Erasing...Done\n"
                                          "Writing..." + dots(651) + "Done\n"
                                          "Verifying..." + dots(40) + "Done\n" +
                                    kCycle + "Reinitializing USB port...Done\n"
                                             "Current firmware version: 26\n\n"
                                             "\n\nPress Any key to quit...");
    // One key starts the installation, one follows the power cycle and one quits.
    EXPECT_EQ(r.console.keysAsked, 3);
    EXPECT_EQ(r.console.waited, (std::vector<int>{8000, 8000}));
    EXPECT_EQ(r.needsEwsr, 0);

    // The latency timer is set at the first opening only; both openings are closed.
    EXPECT_EQ(std::count(r.tap.calls.begin(), r.tap.calls.end(), "latency 2"), 1);
    EXPECT_EQ(r.tap.opens, 2);
    EXPECT_EQ(r.tap.closes, 2);
    // Two frames per image byte, six erases, one read per 128 bytes, two version reads.
    EXPECT_EQ(r.tap.framesStartingWith({0x06, 0x01, 0x06, 0x06, 0x05, 0x02}), int(kTapFirmwareImageSize));
    EXPECT_EQ(r.tap.framesStartingWith({0x06, 0x89}), int(kTapFirmwareImageSize));
    EXPECT_EQ(r.tap.framesStartingWith({0x06, 0x04, 0x52}), 6);
    EXPECT_EQ(r.tap.framesStartingWith({0x07}), int((kTapFirmwareImageSize + 127) / 128));
    EXPECT_EQ(r.tap.framesStartingWith({0x04}), 2);
    // This flash takes a status write after the ordinary write enable, so the loader has no reason
    // to send command 50.
    EXPECT_EQ(r.tap.framesStartingWith({0x06, 0x01, 0x50}), 0);
}

TEST(TapFwLoader, FramesAreByteExact)
{
    using namespace tapframes;
    // The frame builders are checked here without a tap; the other tests rely on these layouts
    // when they count frames by prefix.
    EXPECT_EQ(readVersion(), (std::vector<std::uint8_t>{0x04}));
    EXPECT_EQ(readFlashStatus(), (std::vector<std::uint8_t>{0x05}));
    EXPECT_EQ(writeEnable(), (std::vector<std::uint8_t>{0x06, 0x01, 0x06}));
    EXPECT_EQ(enableStatusWrite(), (std::vector<std::uint8_t>{0x06, 0x01, 0x50}));
    EXPECT_EQ(writeStatus(0x80), (std::vector<std::uint8_t>{0x06, 0x02, 0x01, 0x80}));
    // After 06 comes the number of bytes passed to the flash, here 4: the command and a three-byte
    // address, high byte first.
    EXPECT_EQ(eraseBlock(0x028000), (std::vector<std::uint8_t>{0x06, 0x04, 0x52, 0x02, 0x80, 0x00}));
    // Two pass-throughs share one frame: a write enable of one byte and a program command of five.
    // The fake takes them apart again in FT_Write.
    EXPECT_EQ(programByte(0x028B97, 0xC3),
              (std::vector<std::uint8_t>{0x06, 0x01, 0x06, 0x06, 0x05, 0x02, 0x02, 0x8B, 0x97, 0xC3}));
    const std::vector<std::uint8_t> f = filler();
    // Stops the test on a wrong size before the bytes are indexed. 139 is the two leading bytes
    // plus the 0x89 = 137 bytes they announce.
    ASSERT_EQ(f.size(), 139u);
    EXPECT_EQ(f[0], 0x06);
    EXPECT_EQ(f[1], 0x89);
    EXPECT_TRUE(std::all_of(f.begin() + 2, f.end(), [](std::uint8_t b) { return b == 0xFF; }));
    // A read is not a pass-through: the count, 129 = 0x81, follows the 07 directly, then the
    // address.
    EXPECT_EQ(readBlock(129, 0x010080), (std::vector<std::uint8_t>{0x07, 0x81, 0x01, 0x00, 0x80}));
}

TEST(TapFwLoader, UnprotectAndEraseInTheirOrder)
{
    LoaderRun r("   ");
    ASSERT_EQ(r.go(), 0) << r.console.output;
    // From the version frame to the first program frame, status polls left out.
    std::vector<std::vector<std::uint8_t>> seen;
    for (const auto& f : r.tap.frames) {
        // The number of polls depends on how long the fake shows busy, so they would only blur the
        // order being checked.
        if (f[0] == 0x05)
            continue;
        // Only the program frame has ten bytes; the frames sent before it are shorter, so the list
        // ends where writing begins.
        if (f.size() == 10)
            break;
        seen.push_back(f);
    }
    // Each status write has its own write enable in front, as the flash drops the enable after
    // every such command.
    std::vector<std::vector<std::uint8_t>> expected{
        {0x04},
        {0x06, 0x01, 0x06}, {0x06, 0x02, 0x01, 0x80},
        {0x06, 0x01, 0x06}, {0x06, 0x02, 0x01, 0x00},
    };
    // Blocks 0 to 5 start at 0x8000 times their number, the last at 0x028000.
    for (std::uint32_t block = 0; block < 6; ++block) {
        expected.push_back({0x06, 0x01, 0x06});
        expected.push_back(tapframes::eraseBlock(block * 0x8000));
    }
    EXPECT_EQ(seen, expected);
    // Each write enable empties both buffers of the chip.
    EXPECT_EQ(std::count(r.tap.calls.begin(), r.tap.calls.end(), "purge 3"), 8);
}

TEST(TapFwLoader, VerifyOnlyLeavesTheFlashAlone)
{
    // The key is accepted in either case.
    for (const char* key : {"v", "V"}) {
        SCOPED_TRACE(key);
        LoaderRun r(std::string(key) + "  ");
        // The flash gets the image beforehand, since nothing is written in this run and the verify
        // would fail against the A5 filling.
        std::copy(r.image.begin(), r.image.end(), r.tap.flash.begin());
        const std::vector<std::uint8_t> before = r.tap.flash;
        ASSERT_EQ(r.go(), 0) << r.console.output;
        EXPECT_EQ(r.tap.flash, before);
        EXPECT_EQ(count(r.console.output, "Erasing"), 0u);
        EXPECT_EQ(count(r.console.output, "Writing"), 0u);
        EXPECT_NE(r.console.output.find("Verifying..." + dots(40) + "Done\n" + kCycle), std::string::npos);
        EXPECT_EQ(count(r.console.output, "Current firmware version: "), 2u);
        // No pass-through at all, so not even a write enable reaches the flash.
        EXPECT_EQ(r.tap.framesStartingWith({0x06}), 0);
    }
}

TEST(TapFwLoader, VersionIsReadUnsignedWithTheExtraBytesOfNewerFirmware)
{
    struct Case {
        std::uint8_t version;
        int extraBytesRead; // left in the queue otherwise
    };
    // 13 and 14 lie on either side of the version from which the fake adds four bytes to its
    // reply. 127 and 200 lie on either side of the signed limit: read as a signed byte, 200 would
    // be shown as -56.
    for (const Case c : {Case{13, 0}, Case{14, 4}, Case{127, 4}, Case{200, 4}}) {
        SCOPED_TRACE(int(c.version));
        LoaderRun r("v  ");
        std::copy(r.image.begin(), r.image.end(), r.tap.flash.begin());
        r.tap.version = c.version;
        // Both openings report the same version, so the line is expected twice.
        r.tap.versionAfterCycle = c.version;
        ASSERT_EQ(r.go(), 0) << r.console.output;
        EXPECT_EQ(count(r.console.output, "Current firmware version: " + std::to_string(c.version) + "\n\n"), 2u);
    }
}

TEST(TapFwLoader, FlashThatNeedsTheStatusWriteEnable)
{
    struct Case {
        std::uint8_t version;
        bool verifies;
    };
    // 22 and 23 are the two sides of the limit from which the tap can read this flash back; 200
    // would fall below it if the version were compared as a signed byte.
    for (const Case c : {Case{22, false}, Case{23, true}, Case{200, true}}) {
        SCOPED_TRACE(int(c.version));
        LoaderRun r("   ");
        r.tap.needsEwsrChip = true;
        r.tap.version = c.version;
        // A flash that cannot be verified gives a warning, not an error: the run still returns 0.
        ASSERT_EQ(r.go(), 0) << r.console.output;
        // The loader finds out by itself: the fake ignores a status write after the plain write
        // enable, and the protection bits stay set until command 50 comes first.
        EXPECT_EQ(r.needsEwsr, 1);
        // The enable-status-write command clears the protection, so the image is in.
        EXPECT_EQ(r.tap.framesStartingWith({0x06, 0x01, 0x50}), 1);
        EXPECT_TRUE(r.flashHoldsImage());
        EXPECT_EQ(count(r.console.output, "Verifying..."), c.verifies ? 1u : 0u);
        // The text names version 22 outright because that is the only case here that does not
        // verify.
        EXPECT_EQ(count(r.console.output,
                        "Writing..." + dots(651) + "Done\nWarning: the new firmware cannot be verified: tap firmware "
                        "version 22 cannot read back this kind of flash memory (version 23 or later can). \n" + kCycle),
                  c.verifies ? 0u : 1u)
            << r.console.output.substr(r.console.output.size() - 300);
        EXPECT_EQ(r.tap.framesStartingWith({0x07}), c.verifies ? int((kTapFirmwareImageSize + 127) / 128) : 0);
        if (c.verifies) {
            // One byte more is asked for and the first dropped.
            EXPECT_EQ(r.tap.framesStartingWith({0x07, 129}), int(kTapFirmwareImageSize / 128));
            // The last piece of the image has 24 bytes, so 25 are requested.
            EXPECT_EQ(r.tap.framesStartingWith({0x07, 25}), 1);
        }
        EXPECT_NE(r.console.output.find(kCycle), std::string::npos);
    }
    // Verify only: the flag stays clear and the plain read is used.
    LoaderRun v("v  ");
    v.tap.needsEwsrChip = false;
    std::copy(v.image.begin(), v.image.end(), v.tap.flash.begin());
    // 13 is below 23, yet the verify runs: the limit applies only when the flash is known to need
    // command 50.
    v.tap.version = 13;
    ASSERT_EQ(v.go(), 0);
    EXPECT_EQ(v.needsEwsr, 0);
    EXPECT_EQ(v.tap.framesStartingWith({0x07, 128}), int(kTapFirmwareImageSize / 128));
}

TEST(TapFwLoader, MismatchIsReportedAfterTheWholeVerifyPass)
{
    LoaderRun r("   x");
    // Address 5 keeps the FF of the erase because programming does not reach it. With 00 in the
    // image the two differ for certain, whatever testImage() had put there.
    r.tap.stuckAddresses = {5};
    r.image[5] = 0x00; // the erased FF stays
    EXPECT_EQ(r.go(), -1);
    EXPECT_NE(r.console.output.find("Verifying..." + dots(40) + fatal("verify error")), std::string::npos)
        << r.console.output;
    // All blocks are read although the mismatch lies in the first.
    EXPECT_EQ(r.tap.framesStartingWith({0x07}), int((kTapFirmwareImageSize + 127) / 128));
    // The run ends at once: no power-cycle prompt, and the device is left open.
    EXPECT_EQ(count(r.console.output, "Cycle device power"), 0u);
    EXPECT_EQ(r.tap.closes, 0);
    // The start key and the one asked for after the error.
    EXPECT_EQ(r.console.keysAsked, 2);
}

// A failed byte stops the writing after its piece of 128.
TEST(TapFwLoader, AFailedByteStopsTheWritingAfterItsPiece)
{
    LoaderRun r("   ");
    r.tap.acceptWrite = failNthFrame({0x06, 0x01, 0x06, 0x06, 0x05, 0x02}, 1000);
    EXPECT_EQ(r.go(), -1);
    EXPECT_NE(r.console.output.find("Writing..." + dots(3) + fatal("error writing the flash memory")),
              std::string::npos);
    // Byte 1000 lies in the eighth piece of 128, bytes 897 to 1024, which the loader still
    // finishes. The fake does not record the refused frame, hence 1023 program frames beside 1024
    // fillers.
    EXPECT_EQ(r.tap.framesStartingWith({0x06, 0x01, 0x06, 0x06, 0x05, 0x02}), 1023);
    EXPECT_EQ(r.tap.framesStartingWith({0x06, 0x89}), 1024);
}

// Every step's result counts: a failed one ends the run at once with its error and -1,
// also where the verify would not have caught it (a tap whose firmware cannot read
// the flash back).
TEST(TapFwLoader, AFailedStepEndsTheRun)
{
    struct Case {
        const char* what;
        std::function<void(FakeTap&)> setUp;
        std::string message;
        bool afterCycle;
        // Closings expected by the end of the run: 1 in the cases after the power cycle, where
        // only the first session was closed.
        int closes;
        std::string before = {}; // what the console shows just before the error
    };
    // The cases follow the order of the run, from opening the port to reading back. Each one
    // spoils a single step, and the message shows which step noticed it.
    const Case cases[] = {
        {"no tap", [](FakeTap& t) { t.present = false; }, "error opening FT port", false, 0},
        {"reset fails", [](FakeTap& t) { t.resetFails = true; }, "error opening FT port", false, 1},
        {"handle 0", [](FakeTap& t) { t.zeroHandle = true; }, "error opening FT port", false, 0},
        {"latency fails", [](FakeTap& t) { t.latencyFails = true; }, "error reading chip status", false, 0},
        {"version frame not written",
         [](FakeTap& t) { t.acceptWrite = [](const std::vector<std::uint8_t>& f) { return f[0] != 0x04; }; },
         "error reading chip status", false, 0},
        {"version frame not written after the cycle",
         [](FakeTap& t) {
             // opens reaches 2 only at the second opening, so the version read of the first
             // session passes. The reference to t stays valid because the tap lives in r until the
             // case ends.
             t.acceptWrite = [&t](const std::vector<std::uint8_t>& f) { return f[0] != 0x04 || t.opens < 2; };
         },
         "error reading FPGA status", true, 1},
        {"tap gone after the cycle",
         [](FakeTap& t) {
             t.acceptWrite = [&t](const std::vector<std::uint8_t>& f) {
                 // Matches reads at addresses from 0x028B00 to 0x028BFF, at the end of the image.
                 // present is looked at only by FT_OpenEx, so the verify still completes and the
                 // loss shows at the next opening.
                 if (f[0] == 0x07 && f[2] == 0x02 && f[3] == 0x8B)
                     t.present = false; // unplugged during the last read
                 return true;
             };
         },
         "error opening FT port", true, 1},
        {"no answer to the version", [](FakeTap& t) { t.answersVersion = false; }, "no reply from the tap", false, 0},
        {"write enable of the unprotect", [](FakeTap& t) { t.acceptWrite = failNthFrame({0x06, 0x01, 0x06}, 1); },
         "error unprotecting the flash memory", false, 0, "Erasing..."},
        {"status write of the unprotect",
         [](FakeTap& t) { t.acceptWrite = failNthFrame({0x06, 0x02, 0x01, 0x00}, 1); },
         "error unprotecting the flash memory", false, 0, "Erasing..."},
        {"flash that stays protected",
         [](FakeTap& t) {
             // The fake returns FT_OK for erase and program frames that a protected flash ignores,
             // so only the status read back can reveal this failure.
             t.statusLocked = true;
             t.needsEwsrChip = true;
             t.version = 22; // could not verify either
         },
         "error unprotecting the flash memory", false, 0, "Erasing..."},
        {"third erase", [](FakeTap& t) { t.acceptWrite = failNthFrame({0x06, 0x04, 0x52}, 3); },
         "error erasing the flash memory", false, 0, "Erasing..."},
        {"byte 1000 where no verify follows",
         [](FakeTap& t) {
             // With this flash and version 22 a successful write would end in a warning only, so
             // the failed frame has to be noticed by the writing itself.
             t.needsEwsrChip = true;
             t.version = 22;
             t.acceptWrite = failNthFrame({0x06, 0x01, 0x06, 0x06, 0x05, 0x02}, 1000);
         },
         "error writing the flash memory", false, 0, "Writing..." + dots(3)},
        {"reading back", [](FakeTap& t) { t.acceptWrite = failNthFrame({0x07}, 40); },
         "error reading the flash memory", false, 0, "Verifying..." + dots(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoaderRun r("    ");
        c.setUp(r.tap);
        EXPECT_EQ(r.go(), -1);
        const std::string& out = r.console.output;
        // Only the end of the output is compared, so a case need not repeat the whole dialogue
        // before it.
        const std::string ending = c.before + fatal(c.message);
        // The size is checked first, because the subtraction would wrap around for a shorter
        // output and compare() would throw.
        EXPECT_TRUE(out.size() >= ending.size() &&
                    out.compare(out.size() - ending.size(), std::string::npos, ending) == 0)
            << out.substr(out.size() > 300 ? out.size() - 300 : 0);
        EXPECT_EQ(count(out, "Cycle device power"), c.afterCycle ? 1u : 0u);
        EXPECT_EQ(r.tap.closes, c.closes);
        // The first wait of 8 s comes before the first opening.
        EXPECT_EQ(r.console.waited.front(), 8000);
    }
}

TEST(TapFwLoader, FlashThatStaysBusyEndsTheRun)
{
    LoaderRun r("   ");
    // Far more polls than fit into busyTimeoutMs, so the loader has to give up by time.
    r.tap.eraseBusyReads = 1 << 30;
    EXPECT_EQ(r.go(), -1);
    EXPECT_NE(r.console.output.find("Erasing..." + fatal("the tap's flash memory does not become ready")),
              std::string::npos)
        << r.console.output;
}

TEST(TapFwLoader, WithoutAnImageNothingIsTouched)
{
    LoaderRun r(" ", {});
    EXPECT_EQ(r.go(), -1);
    // The error is the entire output: the image is checked before the banner is printed and before
    // the driver is called.
    EXPECT_EQ(r.console.output, fatal("this program holds no usable firmware image"));
    EXPECT_TRUE(r.tap.calls.empty());
}

// The real USB driver on this machine: no tap is connected.
TEST(TapFwLoader, LibFtdiFindsNoTapHere)
{
    LibFtdiTapDriver driver;
    // Starts at a value other than 0, so the check below shows that a failed opening clears the
    // handle.
    FT_HANDLE handle = 77;
    EXPECT_NE(driver.FT_OpenEx("FT245R USB FIFO", FT_OPEN_BY_DESCRIPTION, handle), FT_OK);
    EXPECT_EQ(handle, 0u);
    std::uint32_t n = 0;
    // No opening has succeeded, so 5 cannot be a valid handle.
    EXPECT_EQ(driver.FT_GetQueueStatus(5, n), FT_INVALID_HANDLE);

    ScriptedConsole console("  ");
    TapFwLoader loader(driver, console, testImage());
    EXPECT_EQ(loader.main(), -1);
    // Done stands in the output ahead of the opening error, so it does not mean that a tap was
    // found.
    EXPECT_EQ(console.output, kBanner + "Initializing USB port...Done\n" + fatal("error opening FT port"));
}

// The program itself, as it is built here (without the image), with keys on its input.
TEST(TapFwLoader, ProgramWithoutImageSaysSoAndEndsWithMinusOne)
{
    QProcess program;
    program.start(QStringLiteral(TRAVINEL_TAP_FW_LOADER), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    program.write(" ");
    // After the one key the program meets the end of its input, so a further request for a key
    // cannot block it.
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(20000));
    // Whether an image is built in is known only from the build, so the test skips itself when
    // there is one.
    if (!tapFirmwareImage().empty())
        GTEST_SKIP() << "built with an image";
    // A process exit status keeps only the low eight bits on Unix, so -1 arrives as 255.
    EXPECT_EQ(program.exitCode(), 255);
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), fatal("this program holds no usable firmware image"));
}

} // namespace
