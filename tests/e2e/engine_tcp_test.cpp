// The engine on a real TCP channel against a loopback peer in the test: what the peer
// receives, and when.
#include "comm/commengine.h"
#include "comm/headlessmainwindow.h"
#include "comm/helperlibrarybinding.h"
#include "comm/localcommchannel.h"
#include "model/loggingservices.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "platform/helperlib/helperlibrary.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "support/tcppeer.h"


#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

ClSequence hex(const QString& text)
{
    ClSequence sequence;
    sequence.parseText(REPR_HEX, text, 4096);
    return sequence;
}

// The far end, noting the moment each byte arrived.
struct Peer : TcpPeer {
    // The base class calls respond when data comes in. Bytes up to handled already have a time, so
    // a call stamps just the new ones. The clock is read once per call, so bytes delivered
    // together get exactly the same time, which the pause test relies on to recognise one piece.
    Peer()
    {
        respond = [this](TcpPeer&) {
            const double now = steadyMilliseconds();
            for (; handled < received.size(); ++handled)
                arrivals.push_back({received[handled], now});
        };
    }
    struct Arrival {
        char byte;
        double atMs;
    };
    std::vector<Arrival> arrivals;
};

class EngineOnTcp : public ::testing::Test {
protected:
    EngineOnTcp()
    {
        library.checkHelperLibrary();
        options.textSetup.CommDisplayModeEnabled = {true, true, true, true};
        options.textSetup.plainTextDisplay = 1;
        options.stamp.Time = true;
        options.stamp.MilliSeconds = true;
        options.stamp.NewLine = true;
        // The port is known here because peer, the first member, is built before this body runs.
        options.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(peer.server.serverPort());
        engine = std::make_unique<CommEngine>(options, tweaks, lists, library,
                                              CommEngine::Services{window, scripting, logging, dialog});
        // The engine takes the window by its services and the window needs the engine, so this
        // second half of the link has to wait until the engine exists.
        window.setEngine(engine.get());
        engine->applyChannelSettings(options.comm);
    }
    ~EngineOnTcp() override
    {
        engine->requestQuit();
        engine->stopCommunication();
    }
    // Turns the engine's idle cycle for up to ms milliseconds, or until done() is true. done is
    // asked after a cycle, not before the first. Running out of time is no failure here, so
    // callers check the result themselves.
    void steps(double ms, const std::function<bool()>& done = {})
    {
        const double start = steadyMilliseconds();
        while (steadyMilliseconds() - start < ms) {
            engine->processIdleCycle(false, true);
            if (done && done())
                return;
        }
    }
    // Starts communication and waits until the peer has the connection.
    void startConnected()
    {
        engine->startCommunication(true);
        ASSERT_EQ(engine->runFlags().commStopped, 0) << engine->runFlags().lastCommErrorText.toStdString();
        ClCommChannel* channel1 = engine->access().getCommChannel(1);
        // The two ends may see the connection in different cycles, so both are awaited.
        steps(5000, [&] { return peer.socket && channel1->readyForTransmission(); });
        ASSERT_TRUE(peer.socket);
        ASSERT_TRUE(channel1->readyForTransmission());
    }
    // The count before the insertion is both the number in the name and the index of the new last
    // entry: in an empty list, "S0" at index 0.
    int addSendSequence(const QString& text)
    {
        SendSequenceRecord record;
        record.name = QStringLiteral("S%1").arg(lists.sendSeqCount());
        record.sequence = hex(text);
        const int index = lists.sendSeqCount();
        lists.InsertAction(record, index, false);
        return index;
    }
    // Pending output is flushed and then copied to the window before reading; without these steps
    // the text could lag behind what was sent.
    QString windowText(int view)
    {
        engine->renderer().flushRenderBuffers(false);
        window.copyCommWindowBuffers();
        return window.windowText(view);
    }

    // Members are destroyed in reverse order: engine, declared last, goes first, while the objects
    // it was given still exist. Keep it below them, and library below helperLibrary.
    Peer peer;
    UserOptions options;
    Tweaks tweaks;
    SequenceLists lists;
    HelperLibrary helperLibrary;
    HelperLibraryBinding library{helperLibrary};
    HeadlessMainWindow window;
    HeadlessScripting scripting{window};
    LoggingServices logging;
    HeadlessWildcardDialog dialog;
    std::unique_ptr<CommEngine> engine;
};

// "&& 32" is a pause, its length in hex: 0x32 = 50 units of 10 ms, 500 ms. The gap is measured
// from B, the last byte before it, to C, the first after it.
TEST_F(EngineOnTcp, PauseBetweenTwoPartsArrivesAtThePeer)
{
    // The list is prepared when communication starts.
    const int index = addSendSequence(QStringLiteral("41 42 && 32 43 44"));
    startConnected();
    engine->sendSequenceFromList(index, SENDBUTTON_ONCE);
    steps(3000, [&] { return peer.arrivals.size() >= 4; });
    ASSERT_EQ(peer.received, QByteArray("ABCD"));
    // 500 ms. The engine waits at least that on its clock of whole milliseconds; the
    // loopback and the peer's event add a little, a loaded machine more.
    const double gap = peer.arrivals[2].atMs - peer.arrivals[1].atMs;
    EXPECT_GE(gap, 495.0);
    EXPECT_LT(gap, 650.0);
    EXPECT_EQ(peer.arrivals[1].atMs, peer.arrivals[0].atMs); // one piece
    // The pause leaves no mark in this view; the bytes follow each other.
    EXPECT_TRUE(windowText(1).endsWith(QStringLiteral("41 42 43 44 ")));
}

TEST_F(EngineOnTcp, PeriodicSendsArriveEvery100MsAndStop)
{
    const int index = addSendSequence(QStringLiteral("50"));
    // Set before startConnected(), as the list is prepared at the start.
    lists.sendSequence(index).repeat = 1;
    lists.sendSequence(index).repeatIntervalMs = 100;
    startConnected();
    engine->sendSequenceFromList(index, SENDBUTTON_PERIODIC_PRESSED);
    // With the first send near 0 ms, repeats fall near 100 to 1000 ms, at most 11 bytes; the lower
    // bound of 8 leaves room for delays.
    steps(1030);
    const auto arrivals = peer.arrivals;
    ASSERT_GE(arrivals.size(), 8u);
    ASSERT_LE(arrivals.size(), 11u);
    // Each repeat is counted from when the previous one was queued: single intervals
    // jitter by a main-loop step and the loopback, their mean stays at 100 ms.
    for (size_t i = 1; i < arrivals.size(); ++i) {
        EXPECT_GE(arrivals[i].atMs - arrivals[i - 1].atMs, 70.0) << i;
        EXPECT_LT(arrivals[i].atMs - arrivals[i - 1].atMs, 180.0) << i;
    }
    // n arrivals enclose n - 1 intervals, so 11 bytes are divided by 10.
    const double mean = (arrivals.back().atMs - arrivals.front().atMs) / double(arrivals.size() - 1);
    EXPECT_GE(mean, 99.0);
    EXPECT_LT(mean, 125.0);

    engine->sendSequenceFromList(index, SENDBUTTON_PERIODIC_RELEASED);
    // A byte already on its way may still arrive before the count is taken. The 300 ms after that
    // would hold about three more sends if the repeat went on.
    steps(50);
    const size_t count = peer.arrivals.size();
    steps(300);
    EXPECT_EQ(peer.arrivals.size(), count);
}

TEST_F(EngineOnTcp, QueueOverflowIsReportedAndNothingOfItIsSent)
{
    startConnected();
    const ClSequence sequence = hex(QStringLiteral("51"));
    // The <= queues one sequence more than the queue size, and no idle cycle runs in between to
    // take any out.
    for (int i = 0; i <= CommEngine::kSequenceQueueSize; ++i)
        engine->queueSendSequence(-1, &sequence);
    steps(100);
    EXPECT_TRUE(peer.arrivals.empty());
    EXPECT_TRUE(windowText(0).contains(
        QStringLiteral("TRAVINEL reports: Send sequence queue overflow. Check communication settings and your receive "
                       "sequence 'answer' definitions.") +
        kCrLf));
    // A failure: the window also gets it (without a display it goes to standard error).
    ASSERT_EQ(window.failureReports.size(), 1);
    EXPECT_TRUE(window.failureReports[0].contains(QStringLiteral(" TRAVINEL reports: Send sequence queue overflow.")))
        << window.failureReports[0].toStdString();
}

TEST_F(EngineOnTcp, ChannelThatCannotOpenLeavesCommunicationStopped)
{
    // A server on the port the peer already listens on.
    options.comm.CommChannelA = QStringLiteral("SERVER:%1").arg(peer.server.serverPort());
    // Replaces the client settings the fixture applied.
    engine->applyChannelSettings(options.comm);
    engine->startCommunication(true);
    EXPECT_EQ(engine->runFlags().commStopped, 1);
    const QString expected = QStringLiteral("The communication port SERVER:%1 could not be opened. ")
                                 .arg(peer.server.serverPort());
    EXPECT_TRUE(engine->runFlags().lastCommErrorText.startsWith(expected)) << engine->runFlags().lastCommErrorText.toStdString();
    // The text must go on after the fixed beginning, with the reason for the failure.
    EXPECT_GT(engine->runFlags().lastCommErrorText.size(), expected.size());
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_EQ(window.messages[0].text, engine->runFlags().lastCommErrorText);
    EXPECT_EQ(window.messages[0].helpContext, 24); // the address is in use
    EXPECT_FALSE(engine->access().getCommChannel(1)->IsOpen());
}

TEST_F(EngineOnTcp, StopClosesTheChannel)
{
    startConnected();
    engine->stopCommunication();
    EXPECT_EQ(engine->runFlags().commStopped, 1);
    EXPECT_FALSE(engine->access().getCommChannel(1)->IsOpen());
    // The peer learns of the close a little later than the engine, so it is given time.
    steps(3000, [&] { return peer.closed; });
    EXPECT_TRUE(peer.closed);
}

} // namespace

namespace {

TEST_F(EngineOnTcp, ChannelsReadTheProgramAroundThem)
{
    // localChannel() counts from 0 and getCommChannel() from 1, hence number - 1 for the first
    // two.
    for (int number : {1, 2, 3, 10}) {
        ClCommChannel* channel =
            number <= 2 ? engine->access().localChannel(number - 1) : engine->access().getCommChannel(number);
        auto* local = dynamic_cast<ClLocalCommChannel*>(channel);
        ASSERT_NE(local, nullptr) << number;
        // Addresses are compared: the channels must share the fixture's binding, not hold an equal
        // one.
        EXPECT_EQ(&local->environment().libraryBinding(), &library) << number;
        EXPECT_FALSE(local->environment().quitting());
    }
    // Changed after the engine was built, these must reach the channel's environment by the start
    // of communication.
    tweaks.ComWaitTimeout = 250;
    options.expert.ExpertDisableComHotplug = true;
    engine->startCommunication(false);
    const ChannelEnvironment& environment =
        dynamic_cast<ClLocalCommChannel*>(engine->access().localChannel(0))->environment();
    EXPECT_EQ(environment.comWaitTimeout, 250);
    EXPECT_TRUE(environment.disableComHotplug);
    // environment is a reference, so the request shows in it without fetching it again.
    engine->requestQuit();
    EXPECT_TRUE(environment.quitting());
}

} // namespace
