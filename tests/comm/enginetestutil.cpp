/*
 * Drives a communication engine without real devices. EngineFixture gives the engine a factory
 * that builds a RecordingChannel for each channel requested, keeping a raw pointer while the
 * engine receives the owning one. Tests set the answers a channel gives, advance the engine with
 * runSteps, then read sent, events or windowText. Time comes from the steady clock for run limits
 * and send stamps, while SteppedClock and queueRecord supply a chosen time of day.
 */
#include "enginetestutil.h"

#include "core/representation.h"
#include "core/timing.h"

RecordingChannel::~RecordingChannel()
{
    // Closing has to happen here, while the object is still a RecordingChannel: virtual calls made
    // from the base destructor would no longer reach the overrides.
    if (IsOpen())
        closeAllQuietly();
}

QByteArray RecordingChannel::allSent() const
{
    QByteArray all;
    for (const Sent& s : sent)
        all += s.bytes;
    return all;
}

void RecordingChannel::rs232_switchParity(std::int16_t newParity)
{
    events << QStringLiteral("parity %1").arg(newParity);
    ClLocalCommChannel::rs232_switchParity(newParity);
}

void RecordingChannel::rs232_setBreak(bool breakState)
{
    events << (breakState ? QStringLiteral("break on") : QStringLiteral("break off"));
    ClLocalCommChannel::rs232_setBreak(breakState);
}

void RecordingChannel::rs232_setRTSDTR(bool rts, bool dtr)
{
    events << QStringLiteral("rts=%1 dtr=%2").arg(int(rts)).arg(int(dtr));
    ClLocalCommChannel::rs232_setRTSDTR(rts, dtr);
}

bool RecordingChannel::failableOpen()
{
    ++opens;
    events << QStringLiteral("open");
    if (!openResult)
        setLastError(openErrorText, openErrorNumber);
    return openResult;
}

bool RecordingChannel::noteClose()
{
    ++closes;
    events << QStringLiteral("close");
    return true;
}

bool RecordingChannel::comOpenPort(std::int16_t, const QString&, bool reconfigure)
{
    // A reconfiguration succeeds whatever openResult says and leaves opens and events alone, so
    // both reflect real open attempts only.
    return reconfigure ? true : failableOpen();
}

bool RecordingChannel::comClosePort() { return noteClose(); }

void RecordingChannel::record(std::span<const qint16> codes)
{
    QByteArray bytes;
    // The cast keeps the low 8 bits of a code, so 0x141 is recorded as 0x41.
    for (qint16 code : codes)
        bytes.append(static_cast<char>(code));
    sent.append({bytes, steadyMilliseconds()});
}

int RecordingChannel::queueTransmit(std::span<const qint16> codes, std::int32_t)
{
    // Results 1 and 2 leave sent, roomLeft and txEmpty untouched. When a piece is taken with
    // countsRoom set, 10 codes bring roomLeft from 4096 to 4086; nothing here refills it or stops
    // it at zero.
    if (queueResult == 0) {
        record(codes);
        if (countsRoom)
            roomLeft -= static_cast<std::int32_t>(codes.size());
        if (fillsTransmitBuffer)
            txEmpty = false;
    }
    return queueResult;
}

bool RecordingChannel::networkTransmit(std::span<const qint16> codes)
{
    record(codes);
    return true;
}

UserOptions testUserOptions()
{
    UserOptions options;
    options.comm.CommChannelA = QStringLiteral("127.0.0.1:5000");
    options.comm.CommChannelB = QStringLiteral("127.0.0.1:5001");
    options.textSetup.CommDisplayModeEnabled = {true, true, true, true};
    options.textSetup.plainTextDisplay = 1;
    options.textSetup.ControlCharNameInASCII = true;
    options.stamp.Time = true;
    options.stamp.NewLine = true;
    options.stamp.MilliSeconds = true;
    return options;
}

EngineFixture::EngineFixture(HelperLibraryFunctions* standIn) : library(helperLibrary, standIn)
{
    library.checkHelperLibrary();
    window.echoMessages = false;
    engine = std::make_unique<CommEngine>(options, tweaks, lists, library,
                                          CommEngine::Services{window, scripting, logging, wildcardDialog},
                                          [this](ChannelEnvironment& environment) {
                                              // The raw pointer is stored before ownership leaves
                                              // with the return value; channel(n) later finds it
                                              // at index n - 1.
                                              auto channel = std::make_unique<RecordingChannel>(environment);
                                              channels.push_back(channel.get());
                                              return channel;
                                          });
    window.setEngine(engine.get());
    applySettings();
}

// The pointers in channels must not be used once the engine is reset.
EngineFixture::~EngineFixture()
{
    engine->requestQuit();
    engine->stopCommunication();
    engine.reset();
}

int EngineFixture::addSendSequence(const QString& name, const QString& hexText)
{
    // The count before the insertion is the new record's position: with two sequences present, the
    // third gets index 2.
    const int index = lists.sendSeqCount();
    SendSequenceRecord record;
    record.name = name;
    record.sequence = hexSequence(hexText);
    lists.InsertAction(record, index, false);
    return index;
}

int EngineFixture::addReceiveSequence(const QString& name, const QString& hexText)
{
    const int index = lists.receiveSeqCount();
    ReceiveSequenceRecord record;
    record.name = name;
    record.sequence = hexSequence(hexText);
    lists.InsertEvent(record, index, false);
    return index;
}

void EngineFixture::runSteps(double milliseconds, const std::function<bool()>& done)
{
    const double start = steadyMilliseconds();
    // The time is checked before a step and done() after it, so a limit of 0 runs no step, and a
    // condition that is already true still costs one. A step in progress is not cut short.
    while (steadyMilliseconds() - start < milliseconds) {
        if (untilDue)
            engine->mainLoopStep();
        else
            engine->processIdleCycle(false, true);
        if (done && done())
            return;
    }
}

QString EngineFixture::windowText(int view)
{
    // What the next receive pass would flush.
    engine->renderer().flushRenderBuffers(false);
    window.copyCommWindowBuffers();
    return window.windowText(view);
}

std::int32_t SteppedClock::libGetHiresTime(LibSystemTime* time)
{
    time->year = 2026;
    time->month = 3;
    time->day = 14;
    // 45296789 ms gives 12:34:56.789. The hour is not wrapped, so msOfDay should stay below
    // 86400000.
    time->hour = static_cast<std::int16_t>(msOfDay / 3600000);
    time->minute = static_cast<std::int16_t>(msOfDay / 60000 % 60);
    time->second = static_cast<std::int16_t>(msOfDay / 1000 % 60);
    time->milliseconds = static_cast<std::int16_t>(msOfDay % 1000);
    return 1;
}

ClSequence hexSequence(const QString& text)
{
    ClSequence sequence;
    sequence.parseText(REPR_HEX, text, 4096);
    return sequence;
}

bool EngineFixture::queueRecord(int source, std::uint16_t lineStatus, const QByteArray& data, std::int32_t msOfDay)
{
    // Seven time words and the line status precede the data; the size passed to the queue counts
    // the data bytes alone.
    std::vector<std::int16_t> words{2026,
                                    3,
                                    14,
                                    static_cast<std::int16_t>(msOfDay / 3600000),
                                    static_cast<std::int16_t>(msOfDay / 60000 % 60),
                                    static_cast<std::int16_t>(msOfDay / 1000 % 60),
                                    static_cast<std::int16_t>(msOfDay % 1000),
                                    static_cast<std::int16_t>(lineStatus)};
    // Going through uint8_t keeps bytes from 0x80 up positive: 0xFF becomes 255, not -1.
    for (char c : data)
        words.push_back(static_cast<std::uint8_t>(c));
    return helperLibrary.libRXQueueWriteWordsAndTime(words.data(), static_cast<std::int32_t>(data.size()), source) == 1;
}

QList<qint16> codeArray(std::initializer_list<int> codes)
{
    QList<qint16> array;
    for (int c : codes)
        array.append(static_cast<qint16>(c));
    array.append(-1);
    return array;
}
