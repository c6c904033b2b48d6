// Monitoring between two pseudo-terminals on the program's own channels: what comes in
// on one port leaves on the other unchanged and in order, also when the far end of one
// side stops reading for a while (its port's buffers and the transmit queue fill, the
// receive queue fills and holds the other port back).
#include "platform/helperlib/libtestsupport.h"

#include "comm/commengine.h"
#include "comm/headlessmainwindow.h"
#include "comm/helperlibrarybinding.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "model/loggingservices.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int kComA = 221;
constexpr int kComB = 222;

class MonitoringOnPtys : public ::testing::Test {
protected:
    MonitoringOnPtys()
    {
        library.checkHelperLibrary();
        a.mapTo(kComA);
        b.mapTo(kComB);
        HelperLibrary::instance().libRXQueueErase();
        options.textSetup.CommDisplayModeEnabled = {true, true, false, false};
        options.textSetup.plainTextDisplay = 1;
        options.comm.CommType = 1; // Monitoring
        options.comm.CommChannelA = QStringLiteral("COM%1").arg(kComA);
        options.comm.CommChannelB = QStringLiteral("COM%1").arg(kComB);
        options.comm.CommSpeed = 115200;
        engine = std::make_unique<CommEngine>(options, tweaks, lists, library,
                                              CommEngine::Services{window, scripting, logging, dialog});
        window.setEngine(engine.get());
        engine->applyChannelSettings(options.comm);
    }
    ~MonitoringOnPtys() override
    {
        engine->requestQuit();
        engine->stopCommunication();
        HelperLibrary::instance().comPortMap().setOverrides({});
        HelperLibrary::instance().libRXQueueErase();
    }

    PtyPair a;
    PtyPair b;
    UserOptions options;
    Tweaks tweaks;
    SequenceLists lists;
    // The pseudo-terminals are mapped in the library of this process.
    HelperLibraryBinding library{HelperLibrary::instance()};
    HeadlessMainWindow window;
    HeadlessScripting scripting{window};
    LoggingServices logging;
    HeadlessWildcardDialog dialog;
    std::unique_ptr<CommEngine> engine;
};

} // namespace

TEST_F(MonitoringOnPtys, EveryByteIsForwardedBothWaysWhileOneFarEndPausesItsReads)
{
    ASSERT_FALSE(a.slavePath().empty() || b.slavePath().empty()) << "no pseudo-terminal";
    engine->startCommunication(false);
    ASSERT_EQ(engine->runFlags().commStopped, 0) << engine->runFlags().lastCommErrorText.toStdString();
    a.closeSlave();
    b.closeSlave();

    // More than the ports' buffers and the transmit queues hold together.
    constexpr std::size_t kSize = 3 << 20;
    const auto toA = testPattern(kSize, 11); // written at A's far end, forwarded to B
    const auto toB = testPattern(kSize, 12);
    std::atomic<int> done{0};
    std::vector<std::uint8_t> atB, atA;
    std::thread writeA([&] { a.writeAll(toA); });
    std::thread writeB([&] { b.writeAll(toB); });
    std::thread readB([&] {
        std::this_thread::sleep_for(1500ms); // B's far end does not read meanwhile
        atB = b.readCount(kSize, 120s);
        ++done;
    });
    std::thread readA([&] {
        atA = a.readCount(kSize, 120s);
        ++done;
    });
    const double start = steadyMilliseconds();
    while (done.load() < 2 && steadyMilliseconds() - start < 150000)
        engine->mainLoopStep();
    writeA.join();
    writeB.join();
    readA.join();
    readB.join();

    ASSERT_EQ(atB.size(), kSize);
    EXPECT_TRUE(atB == toA) << "bytes of A lost or reordered on their way to B";
    ASSERT_EQ(atA.size(), kSize);
    EXPECT_TRUE(atA == toB) << "bytes of B lost or reordered on their way to A";
    engine->renderer().flushRenderBuffers(false);
    window.copyCommWindowBuffers();
    EXPECT_FALSE(window.windowText(0).contains(QStringLiteral("lost")));
    EXPECT_FALSE(window.windowText(0).contains(QStringLiteral("Error on channel")));
}

// A Receive Sequence that stops communication on B's side: what was forwarded up to
// the match reaches A's far end although the ports close right after it.
TEST_F(MonitoringOnPtys, StopBySequenceStillDeliversTheForwardedBytes)
{
    ASSERT_FALSE(a.slavePath().empty() || b.slavePath().empty()) << "no pseudo-terminal";
    ReceiveSequenceRecord stop;
    stop.name = QStringLiteral("Stop");
    stop.sequence.parseText(REPR_ASCII, QStringLiteral("STOP"), 4096);
    stop.stopCommunication = 1;
    lists.InsertEvent(stop, lists.receiveSeqCount(), false);
    engine->startCommunication(false);
    ASSERT_EQ(engine->runFlags().commStopped, 0) << engine->runFlags().lastCommErrorText.toStdString();
    a.closeSlave();
    b.closeSlave();

    std::vector<std::uint8_t> bytes = testPattern(3000, 13);
    bytes.insert(bytes.end(), {'S', 'T', 'O', 'P'});
    std::vector<std::uint8_t> atA;
    std::thread readA([&] { atA = a.readCount(bytes.size(), 3s); });
    ASSERT_TRUE(b.writeAll(bytes));
    const double start = steadyMilliseconds();
    while (engine->runFlags().commStopped == 0 && steadyMilliseconds() - start < 5000)
        engine->mainLoopStep();
    readA.join();
    ASSERT_EQ(engine->runFlags().commStopped, 1);
    EXPECT_EQ(atA.size(), bytes.size());
    EXPECT_TRUE(atA == bytes) << "forwarded bytes dropped by the stop";
}
