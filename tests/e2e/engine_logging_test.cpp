// Logging on a real TCP channel: what the engine renders reaches the log files of the
// logged representations, also while logging keeps the windows empty.
#include "app/programloghost.h"
#include "comm/commengine.h"
#include "comm/headlessmainwindow.h"
#include "comm/helperlibrarybinding.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "platform/helperlib/helperlibrary.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "output/commlogfiles.h"
#include "settings/optiongroups.h"
#include "support/tcppeer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A file that cannot be opened reads as empty, so a missing log shows up as a failed content
// check.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A complete engine with headless windows, connected to a loopback peer, and with real log files
// in a temporary folder. A test starts a log, lets traffic pass with exchange() or its own steps,
// stops the log and then reads the files.
class EngineLogging : public ::testing::Test {
protected:
    EngineLogging()
    {
        library.checkHelperLibrary();
        setDefaultHtmlTemplates(options.logFile);
        // The windows are numbered ASCII 0, HEX 1, decimal 2 and binary 3, so ASCII and HEX are on
        // here.
        options.textSetup.CommDisplayModeEnabled = {true, true, false, false};
        options.textSetup.plainTextDisplay = 1;
        options.textSetup.DispFontSize = 10;
        options.stamp.Time = true;
        options.stamp.NewLine = true;
        // The peer is a member and thus constructed before this body runs, so its port is known.
        options.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(peer.port());
        engine = std::make_unique<CommEngine>(options, tweaks, lists, library,
                                              CommEngine::Services{window, scripting, log, dialog});
        // The engine is built with the window and the log, while the window and the log's host
        // need the engine. The setters close that circle once the engine exists.
        window.setEngine(engine.get());
        host.setEngine(engine.get(), engine.get());
        engine->applyChannelSettings(options.comm);
    }
    ~EngineLogging() override
    {
        // Communication ends before the log is closed, and the host lets go of the engine last.
        // The host is destroyed after the engine and must not keep a pointer to it.
        engine->requestQuit();
        engine->stopCommunication();
        log.stopLogging(true);
        host.setEngine(nullptr, nullptr);
    }
    // Runs the engine's idle cycles on the test's own thread until done() holds or the time is up.
    // It does not tell which of the two happened, so callers check the result themselves. Without
    // done() it runs for the full time.
    void steps(double ms, const std::function<bool()>& done = {})
    {
        const double start = steadyMilliseconds();
        while (steadyMilliseconds() - start < ms) {
            engine->processIdleCycle(false, true);
            if (done && done())
                return;
        }
    }
    void exchange()
    {
        // One round trip: connect, send two bytes, receive two bytes, stop.
        engine->startCommunication(true);
        ASSERT_EQ(engine->runFlags().commStopped, 0) << engine->runFlags().lastCommErrorText.toStdString();
        ClCommChannel* channel = engine->access().getCommChannel(1);
        // Both ends are awaited: the peer has accepted the connection and the channel can
        // transmit.
        steps(5000, [&] { return peer.socket && channel->readyForTransmission(); });
        ASSERT_TRUE(peer.socket);
        ClSequence sequence;
        // The fixture's sequence lists are empty, so the bytes 41 42 ("AB") are queued as a
        // sequence made on the spot.
        sequence.parseText(REPR_HEX, QStringLiteral("41 42"), 100);
        engine->queueSendSequence(-1, &sequence);
        steps(3000, [&] { return peer.received.size() >= 2; });
        // With high-speed logging the wait below never finds its text and lasts the whole 1500 ms,
        // which still gives the engine its cycles to take in the answer.
        peer.send("OK");
        // The ASCII window shows it unless logging keeps the windows empty.
        steps(1500, [&] { return window.windowText(0).contains(QStringLiteral("OK")); });
        engine->stopCommunication();
        // Text still waiting in the render buffers has to be passed on before the test closes the
        // log.
        engine->renderer().flushRenderBuffers(true);
    }
    QString base() const { return dir.filePath(QStringLiteral("traffic")); }

    // Members are destroyed in reverse order, so the engine, declared last, goes before the
    // objects it was built with.
    TcpPeer peer;
    QTemporaryDir dir;
    UserOptions options;
    Tweaks tweaks;
    SequenceLists lists;
    HelperLibrary helperLibrary;
    HelperLibraryBinding library{helperLibrary};
    HeadlessMainWindow window;
    HeadlessScripting scripting{window};
    ProgramLogHost host;
    CommLogFiles log{options, tweaks, &host};
    HeadlessWildcardDialog dialog;
    std::unique_ptr<CommEngine> engine;
};

TEST_F(EngineLogging, TrafficReachesTheLoggedRepresentations)
{
    // The letters pick the representations: A and B give the _asc and _bin files, and without H
    // there is no _hex file.
    ASSERT_TRUE(log.startLoggingFromScript(base(), false, QStringLiteral("AB"), 0, false, false));
    exchange();
    ASSERT_TRUE(log.stopLogging(false));

    const QString binary = QString::fromLatin1(fileBytes(base() + QStringLiteral("_bin.txt")));
    const QRegularExpression start(QStringLiteral("^Travinel Log File \\(Binary\\) - Started \\d\\d:\\d\\d:\\d\\d \r\n"));
    EXPECT_TRUE(start.match(binary).hasMatch()) << binary.toStdString();
    // Each byte is eight digits and a space: 41 hex is 01000001, and the O of the answer, 4F hex,
    // is 01001111.
    EXPECT_TRUE(binary.contains(QStringLiteral("[TX] - 01000001 01000010 ")));
    EXPECT_TRUE(binary.contains(QStringLiteral("[RX] - 01001111 01001011 ")));
    EXPECT_TRUE(binary.contains(QStringLiteral("Travinel Log File (Binary) - Stopped ")));
    const QString ascii = QString::fromLatin1(fileBytes(base() + QStringLiteral("_asc.txt")));
    EXPECT_TRUE(ascii.contains(QStringLiteral("[TX] - AB")));
    EXPECT_TRUE(ascii.contains(QStringLiteral("[RX] - OK")));
    EXPECT_FALSE(QFile::exists(base() + QStringLiteral("_hex.txt")));
    // The Binary window is off, yet its text was rendered for the log.
    EXPECT_TRUE(window.windowText(3).isEmpty());
}

TEST_F(EngineLogging, HighSpeedLoggingLeavesTheWindowsEmpty)
{
    ASSERT_TRUE(log.startLoggingFromScript(base(), false, QStringLiteral("H"), 0, true, true));
    // Only HEX, the logged representation, is still rendered; the ASCII window is on in the
    // options but gets nothing.
    EXPECT_EQ(engine->renderer().viewFlags(), (std::array<bool, 4>{false, true, false, false}));
    exchange();
    ASSERT_TRUE(log.stopLogging(false));
    // Fetches what may be waiting for the windows, so that they are not empty merely because
    // nothing was copied.
    window.copyCommWindowBuffers();
    for (int view = 0; view < 4; ++view)
        EXPECT_TRUE(window.windowText(view).isEmpty()) << view;
    const QByteArray hex = fileBytes(base() + QStringLiteral("_hex.txt"));
    EXPECT_TRUE(hex.contains("41 42 ")) << hex.toStdString();
    EXPECT_TRUE(hex.contains("4F 4B ")) << hex.toStdString();
    // After logging the windows are fed again.
    EXPECT_EQ(engine->renderer().viewFlags(), (std::array<bool, 4>{true, true, false, false}));
}

// A log started while the peer keeps talking: its data still come with their time
// stamp and direction, although the window's last header line was for the same side.
TEST_F(EngineLogging, ALogStartedMidTrafficBeginsItsDataWithAHeader)
{
    engine->startCommunication(true);
    ASSERT_EQ(engine->runFlags().commStopped, 0) << engine->runFlags().lastCommErrorText.toStdString();
    steps(5000, [&] { return bool(peer.socket); });
    ASSERT_TRUE(peer.socket);
    peer.send("first");
    steps(3000, [&] { return window.windowText(0).contains(QStringLiteral("first")); });
    // Proves that a header for the receiving side has already been written, which is the situation
    // the logs below start in.
    ASSERT_TRUE(window.windowText(0).contains(QStringLiteral("[RX] - first")));

    // Formats 0, 1 and 2 write .txt, .htm and .rtf. Each round has its own file name, such as
    // traffic0_hex.txt.
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(format);
        const QString name = base() + QString::number(format);
        ASSERT_TRUE(log.startLoggingFromScript(name, false, QStringLiteral("H"), format, false, true));
        // A different text each round ("more0", "more1") keeps the wait from being met by an
        // earlier round's data.
        const QByteArray more = "more" + QByteArray::number(format);
        peer.send(more);
        steps(3000, [&] { return window.windowText(0).contains(QString::fromLatin1(more)); });
        engine->renderer().flushRenderBuffers(true);
        ASSERT_TRUE(log.stopLogging(false));
        const QString suffix = QStringList{"_hex.txt", "_hex.htm", "_hex.rtf"}.at(format);
        const QString text = QString::fromLatin1(fileBytes(name + suffix));
        // Not anchored to the start, as HTML and RTF put markup around the text; time and
        // direction must still stand on one line.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d [^\r\n]*\\[RX\\] - ")).match(text).hasMatch())
            << text.toStdString();
    }
}

} // namespace
