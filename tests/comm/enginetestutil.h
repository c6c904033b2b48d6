#pragma once
// A communication engine on channels whose device and socket routines are recorded
// instead of performed: the channel class, its settings texts and status model are
// the program's own. The clock, the receive queue and the waits are real unless a
// test swaps them.
#include "comm/commengine.h"
#include "comm/headlessmainwindow.h"
#include "comm/helperlibrarybinding.h"
#include "comm/localcommchannel.h"
#include "core/sequencelists.h"
#include "model/loggingservices.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "platform/helperlib/helperlibrary.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class RecordingChannel : public ClLocalCommChannel {
public:
    explicit RecordingChannel(ChannelEnvironment& environment) : ClLocalCommChannel(environment) {}
    ~RecordingChannel() override;

    // Answers of the device and socket routines.
    bool openResult = true;
    QString openErrorText;        // last error of a failing open
    std::int32_t openErrorNumber = 0;
    int queueResult = 0;          // 0 taken, 1 queue full, 2 failed
    bool txEmpty = true;          // a COM port's transmit buffer
    // Room of the transmit queue; with countsRoom every piece taken uses its share.
    std::int32_t roomLeft = 4096;
    bool countsRoom = false;
    bool fillsTransmitBuffer = false; // every piece taken leaves txEmpty false
    bool networkReady = true;     // a socket's connection is up
    QString remoteHost = QStringLiteral("127.0.0.1:40000");

    // What happened.
    struct Sent {
        QByteArray bytes;
        double atMs; // steady clock
    };
    QList<Sent> sent;
    QStringList events; // "open", "close", "rts=1 dtr=0", "parity 1", "break on", ...
    int opens = 0;
    int closes = 0;

    QByteArray allSent() const;

    void rs232_switchParity(std::int16_t newParity) override;
    void rs232_setBreak(bool breakState) override;
    void rs232_setRTSDTR(bool rts, bool dtr) override;

protected:
    bool comOpenPort(std::int16_t portNo, const QString& parameters, bool reconfigure) override;
    bool comClosePort() override;
    int queueTransmit(std::span<const qint16> codes, std::int32_t portIndex) override;
    bool comTransmitBufferEmpty() override { return txEmpty; }
    std::int32_t queueTransmitRoom() override { return roomLeft; }
    bool comReadyToSend() override { return true; }
    bool comSetParity(std::int32_t) override { return true; }
    bool comSetBreak(bool) override { return true; }
    bool comApplyRtsDtr() override { return true; }
    bool tapOpen(std::int16_t, const QString&, bool) override { return failableOpen(); }
    bool tapClose(bool) override { return noteClose(); }
    bool networkOpen() override { return failableOpen(); }
    void networkClose() override { noteClose(); }
    bool networkTransmit(std::span<const qint16> codes) override;
    bool networkReadyForTransmission() override { return networkReady; }
    QString networkRemoteHost() override { return remoteHost; }

private:
    bool failableOpen();
    bool noteClose();
    void record(std::span<const qint16> codes);
};

// A script host double: its state and callbacks are set by the test.
class TestScripting : public ScriptingServices {
public:
    int state = SCRIPT_IDLE;
    bool onSend = false;
    bool onReceive = false;
    bool transfer = false;
    int runs = 0;
    bool runResult = true;
    int stopRequests = 0;

    int scriptState() const override { return state; }
    bool scriptDefinesOnSend() const override { return onSend; }
    bool scriptDefinesOnReceive() const override { return onReceive; }
    bool dataTransferActive() const override { return transfer; }
    bool runScript() override
    {
        ++runs;
        return runResult;
    }
    void stopScriptOnUserStop() override { ++stopRequests; }
    bool pauseContinueScript(bool) override { return false; }
};

// Options as a user would have them: all four windows on, plain text, time stamps
// with milliseconds on new lines.
UserOptions testUserOptions();

// The engine runs on a helper library of its own: its receive queue, clock and port
// map are the fixture's.
struct EngineFixture {
    // standIn: answers the library's version, clock and error calls (a test clock).
    explicit EngineFixture(HelperLibraryFunctions* standIn = nullptr);
    ~EngineFixture();

    // Channel 1, channel 2 and side channels 3..10 in the order the engine made them.
    RecordingChannel& channel(int number) { return *channels.at(static_cast<size_t>(number - 1)); }
    // Hands the channels the settings of options.comm, as loading options does.
    void applySettings() { engine->applyChannelSettings(options.comm); }
    // A Send Sequence from its HEX text.
    int addSendSequence(const QString& name, const QString& hexText);
    int addReceiveSequence(const QString& name, const QString& hexText);
    // Runs main-loop steps for the time given (ms), or until done() is true; with
    // untilDue set they wait as the program's main loop does (for events or what is due).
    bool untilDue = false;
    void runSteps(double milliseconds, const std::function<bool()>& done = {});
    // The text the headless window received for view v, the rendered rest included.
    QString windowText(int view);
    // Puts a record into the fixture's receive queue as a channel's reader would:
    // source, line status and data bytes, stamped 2026-03-14 at the time of day given
    // (ms).
    bool queueRecord(int source, std::uint16_t lineStatus, const QByteArray& data,
                     std::int32_t msOfDay = 12 * 3600000);

    UserOptions options = testUserOptions();
    Tweaks tweaks;
    SequenceLists lists;
    HelperLibrary helperLibrary;
    HelperLibraryBinding library;
    HeadlessMainWindow window;
    TestScripting scripting;
    LoggingServices logging;
    HeadlessWildcardDialog wildcardDialog;
    std::vector<RecordingChannel*> channels;
    std::unique_ptr<CommEngine> engine;
};

// A clock that stands still until the test moves it (time of day in ms).
class SteppedClock : public HelperLibraryFunctions {
public:
    std::int32_t msOfDay = 12 * 3600000;
    std::int32_t libInit() override { return 2 * 65536 + 4 * 256 + 5; }
    std::int32_t libInitHiresTime(std::int32_t) override { return 0; }
    std::int32_t libGetHiresTime(LibSystemTime* time) override;
    std::int32_t SioSystemError(char*, std::int32_t) override { return 0; }
};

// ClSequence from a HEX text with special characters ("41 && 02 42").
ClSequence hexSequence(const QString& text);

// A code array as the renderer and the channels take it: the codes, then -1.
QList<qint16> codeArray(std::initializer_list<int> codes);
