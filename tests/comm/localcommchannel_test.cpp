/*
 * Checks how a local channel turns settings texts into a kind of connection, opens and closes it,
 * moves data and reports errors. The tests call the public methods of ClLocalCommChannel, while
 * ScriptedChannel replaces the routines below them, so no port or socket is touched. A test first
 * sets the scripted answers, then runs the channel, and finally compares the recorded calls with
 * the channel's status, error text and error number. Settings come before opening, since the kind
 * they name decides which routine is called. Errors stay in the status until they are cleared or a
 * later successful operation replaces them.
 */
#include "comm/localcommchannel.h"
#include "comm/processenvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

// A channel whose kind routines answer from a script and record what they were asked.
class ScriptedChannel : public ClLocalCommChannel {
public:
    // The environment is shared by the whole process, so the channels of different tests use the
    // same one.
    ScriptedChannel() : ClLocalCommChannel(processChannelEnvironment()) {}
    // Closing has to happen here: once the base destructor runs, virtual calls no longer reach the
    // overrides of this class.
    ~ScriptedChannel() override
    {
        if (IsOpen())
            closeAllQuietly();
    }

    // Answers of the routines.
    bool openResult = true;
    // Shared by the closing routines that return a result. networkClose returns nothing, so this
    // has no effect on network kinds.
    bool closeResult = true;
    // Takes precedence over openResult: when set, the open raises it and returns no answer.
    std::optional<ChannelCallError> openThrows;
    QString openErrorText;        // left as last error by a failing open
    std::int32_t openErrorNumber = 0;
    QStringList refusedParameters; // reconfigure answers false for these
    // 0 means queued, 1 a full transmit buffer and 2 another failure, as the transmit test expects
    // them to be reported.
    int queueResult = 0;
    bool readyToSend = true;
    bool txEmpty = true;
    // 0 means a good reading, 1 an overflow and 2 another failure.
    int readResult = 0;
    QByteArray pieceToRead;
    // Runs inside networkFetch before the data is added, which lets a test call back into the
    // channel in the middle of a fetch.
    std::function<void()> duringFetch;
    std::optional<ChannelCallError> linesThrow; // raised by the line routines

    // What happened.
    QStringList calls;
    std::int32_t lastFirstCode = -1; // the first code handed to the queue
    // Stays at -1 until queueTransmit is reached, which is how tests see that a transmission was
    // turned down earlier.
    std::int32_t lastCount = -1;
    std::int32_t lastPortIndex = -2;
    int timeRefreshes = 0;

    using ClLocalCommChannel::appendPieceToInputBuffer;
    using ClLocalCommChannel::appendToInputBuffer;

protected:
    // One routine serves both opening and changing an open port. A refused change answers false
    // and leaves no error text, so the text a test then sees comes from the channel itself.
    bool comOpenPort(std::int16_t portNo, const QString& parameters, bool reconfigure) override
    {
        calls << QStringLiteral("%1 COM%2:%3").arg(reconfigure ? "reconfigure" : "open").arg(portNo).arg(parameters);
        if (reconfigure)
            return !refusedParameters.contains(parameters);
        return failableOpen();
    }
    bool comClosePort() override
    {
        calls << QStringLiteral("close COM");
        return closeResult;
    }
    // The piece is added before the result is returned, so even a reading that reports a failure
    // has already put bytes into the buffer.
    int comReadInput() override
    {
        appendPieceToInputBuffer(pieceToRead);
        return readResult;
    }
    int queueTransmit(std::span<const qint16> codes, std::int32_t portIndex) override
    {
        // The span may be empty, and front() on an empty span is undefined, hence the -1.
        lastFirstCode = codes.empty() ? -1 : codes.front();
        lastCount = static_cast<std::int32_t>(codes.size());
        lastPortIndex = portIndex;
        return queueResult;
    }
    bool comTransmitBufferEmpty() override { return txEmpty; }
    bool comReadyToSend() override { return readyToSend; }
    // Without a scripted error the base routine answers, so the override only adds a way to fail.
    bool comSetParity(std::int32_t parityCode) override
    {
        if (linesThrow)
            throw *linesThrow;
        return ClLocalCommChannel::comSetParity(parityCode);
    }
    bool comSetBreak(bool on) override
    {
        if (linesThrow)
            throw *linesThrow;
        return ClLocalCommChannel::comSetBreak(on);
    }
    bool comApplyRtsDtr() override
    {
        if (linesThrow)
            throw *linesThrow;
        return true;
    }
    bool comPollModemLines(bool& anyChanged) override
    {
        if (linesThrow)
            throw *linesThrow;
        // The result parameter is set on this path because the caller reads it after a successful
        // poll. No line change is ever reported.
        anyChanged = false;
        return true;
    }
    // Both listening kinds arrive here and are told apart by the flag, so the record shows which
    // one the settings text selected.
    bool tapOpen(std::int16_t portNo, const QString& parameters, bool professional) override
    {
        calls << QStringLiteral("open %1%2:%3").arg(professional ? "QRL" : "TAP").arg(portNo).arg(parameters);
        return failableOpen();
    }
    bool tapClose(bool) override
    {
        calls << QStringLiteral("close tap");
        return closeResult;
    }
    bool pipeOpen() override
    {
        calls << QStringLiteral("open pipe ") + m_pipe.name;
        return failableOpen();
    }
    bool pipeClose() override
    {
        calls << QStringLiteral("close pipe");
        return closeResult;
    }
    bool hidOpen() override
    {
        calls << QStringLiteral("open hid");
        return failableOpen();
    }
    bool hidClose() override
    {
        calls << QStringLiteral("close hid");
        return closeResult;
    }
    // Counts the requests instead of reading the clock.
    void refreshHiresTime() override { ++timeRefreshes; }
    bool networkOpen() override
    {
        calls << QStringLiteral("open network");
        return failableOpen();
    }
    void networkClose() override { calls << QStringLiteral("close network"); }
    bool networkReadyForTransmission() override { return readyToSend; }
    // The callback comes first, so a nested call finds the buffer still without this piece.
    void networkFetch() override
    {
        if (duringFetch)
            duringFetch();
        appendToInputBuffer(pieceToRead);
    }
    // Two ports exist: one in the middle, and 256 as the last valid number, which tests the end of
    // the search range.
    bool rs232_isPortAvailable(std::int16_t portNo) override { return portNo == 7 || portNo == 256; }

private:
    // Common end of the opening routines, with three outcomes: an exception, false with the
    // scripted text and number as last error, or true.
    bool failableOpen()
    {
        if (openThrows)
            throw *openThrows;
        if (!openResult)
            setLastError(openErrorText, openErrorNumber);
        return openResult;
    }
};

// n codes counting up from 0 (modulo 256), then the end mark.
QList<qint16> codes(int n)
{
    // The list is one longer than n: codes(3) gives 0, 1, 2, -1.
    QList<qint16> a;
    for (int i = 0; i < n; ++i)
        a.append(static_cast<qint16>(i % 256));
    a.append(-1);
    return a;
}

// Compares the three values together, because an error is reported through all of them. A mismatch
// is shown with a line of this helper, not of the calling test.
void expectStatus(const ClCommChannel& ch, ChannelStatusDef status, const QString& text, std::int32_t number)
{
    EXPECT_EQ(ch.channelStatus(), status);
    EXPECT_EQ(ch.channelLastError(), text);
    EXPECT_EQ(ch.channelLastErrNum(), number);
}

// The text expected when a COM number is out of range, such as COM300.
const QString kComMessage =
    QStringLiteral("Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256.");

} // namespace

TEST(LocalChannel, StartsAsClosedCom1)
{
    ScriptedChannel ch;
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("COM1:9600,NONE,8,1"));
    EXPECT_EQ(ch.channelType(), CHNTP_COMPORT);
    EXPECT_FALSE(ch.IsOpen());
    expectStatus(ch, COMSTAT_CLOSED, QString(), 0);
    EXPECT_EQ(ch.queueID(), 0);
    // Both start as true so that the false values below prove that the call wrote them.
    bool rts = true, dtr = true;
    ch.rs232_getRTSDTR(rts, dtr);
    EXPECT_FALSE(rts);
    EXPECT_FALSE(dtr);
}

// A refused text leaves settings and kind alone and shows only in the status. Clearing the errors
// brings back the status that fits the channel, closed in the first half and open in the second.
TEST(LocalChannel, RejectedTextChangesNothing)
{
    ScriptedChannel ch;
    ch.setChannelSettings(QStringLiteral("SERVER:3001"));
    ch.setChannelSettings(QStringLiteral("COM300"));
    expectStatus(ch, COMSTAT_SETTINGSERROR, kComMessage, -1);
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("SERVER:3001"));
    EXPECT_EQ(ch.channelType(), CHNTP_TCPSERVER);
    ch.clearChannelErrors();
    expectStatus(ch, COMSTAT_CLOSED, QString(), 0);

    // Open: the rejection neither closes nor touches the channel.
    ch.openChannel();
    ASSERT_TRUE(ch.IsOpen());
    // Drops the record of the opening, so that any entry found later comes from the rejected text.
    ch.calls.clear();
    // Port 0 is what makes this text invalid.
    ch.setChannelSettings(QStringLiteral("myhost:0"));
    EXPECT_TRUE(ch.IsOpen());
    EXPECT_TRUE(ch.calls.isEmpty());
    EXPECT_EQ(ch.channelStatus(), COMSTAT_SETTINGSERROR);
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("SERVER:3001"));
    ch.clearChannelErrors();
    expectStatus(ch, COMSTAT_OPEN, QString(), 0);
}

TEST(LocalChannel, SameTextAgainOnlyClearsErrors)
{
    ScriptedChannel ch;
    ch.setChannelSettings(QStringLiteral("COM3"));
    ch.openChannel();
    ch.calls.clear();
    ch.setChannelSettings(QStringLiteral("bad*host"));
    ASSERT_EQ(ch.channelStatus(), COMSTAT_SETTINGSERROR);
    // This is COM3 with its defaults written out. It counts as the same setting, so the comparison
    // uses the completed text, and the earlier error goes away without a reopening.
    ch.setChannelSettings(QStringLiteral("COM3:9600,NONE,8,1"));
    expectStatus(ch, COMSTAT_OPEN, QString(), 0);
    EXPECT_TRUE(ch.calls.isEmpty());
}

// Each row names the one opening and one closing routine its kind must use. TAP1 is completed with
// the default parameters, while QRL4:NONE keeps the text it was given.
TEST(LocalChannel, OpenAndCloseByKind)
{
    const struct {
        const char* settings;
        const char* openCall;
        const char* closeCall;
    } cases[] = {
        {"COM3:19200,EVEN,7,1", "open COM3:19200,EVEN,7,1", "close COM"},
        {"TAP1", "open TAP1:9600,NONE,8,1", "close tap"},
        {"QRL4:NONE", "open QRL4:NONE", "close tap"},
        {"PIPE:Probe", "open pipe Probe", "close pipe"},
        {"USBHID:4D8:3F", "open hid", "close hid"},
        {"10.0.0.1:3001", "open network", "close network"},
        {"PROXY:504", "open network", "close network"},
        {"UDP:3001", "open network", "close network"},
    };
    for (const auto& c : cases) {
        ScriptedChannel ch;
        ch.setChannelSettings(QString::fromLatin1(c.settings));
        ch.openChannel();
        EXPECT_TRUE(ch.IsOpen()) << c.settings;
        expectStatus(ch, COMSTAT_OPEN, QString(), 0);
        ch.openChannel(); // an open channel stays as it is
        ch.closeChannel();
        EXPECT_FALSE(ch.IsOpen()) << c.settings;
        EXPECT_EQ(ch.channelStatus(), COMSTAT_CLOSED) << c.settings;
        // Exactly two entries also prove that the second openChannel call reached no routine.
        EXPECT_EQ(ch.calls, QStringList({QString::fromLatin1(c.openCall), QString::fromLatin1(c.closeCall)}))
            << c.settings;
        ch.closeChannel(); // closed stays closed, nothing called
        EXPECT_EQ(ch.calls.size(), 2);
    }
}

TEST(LocalChannel, FailedOpenAndClose)
{
    ScriptedChannel ch;
    ch.setChannelSettings(QStringLiteral("COM9"));
    // The hook leaves its own text and number, and the channel must pass them on unchanged.
    ch.openResult = false;
    ch.openErrorText = QStringLiteral("Cannot open COM port");
    ch.openErrorNumber = -3;
    ch.openChannel();
    EXPECT_FALSE(ch.IsOpen());
    expectStatus(ch, COMSTAT_COMMERROR, QStringLiteral("Cannot open COM port"), -3);

    // A later open starts with a clean error.
    ch.openResult = true;
    ch.openChannel();
    expectStatus(ch, COMSTAT_OPEN, QString(), 0);

    // A failed close is reported as an error, yet the channel no longer counts as open.
    ch.closeResult = false;
    ch.closeChannel();
    EXPECT_FALSE(ch.IsOpen());
    EXPECT_EQ(ch.channelStatus(), COMSTAT_COMMERROR);
}

TEST(LocalChannel, RaisedErrorsWhileOpening)
{
    // System errors carry the system's number and text; the program's own failures keep
    // theirs, and one without a number says nothing of one.
    const struct {
        ChannelCallError error;
        const char* text;
    } cases[] = {
        {ChannelCallError::ofSystem(EACCES), "Permission denied. Check your PC's network and firewall settings."},
        {ChannelCallError::ofSystem(EADDRINUSE),
         "IP Address / port in use. Check if another server / Travinel application is blocking this port. "
         "Try also restarting Travinel Studio. It may take up to 4 minutes until a port is actually released "
         "and available again! (See the Online Help for more information.)"},
        {ChannelCallError::ofSystem(ECONNREFUSED), "System error #111 - Connection refused"},
        {ChannelCallError(13, QStringLiteral("Type mismatch")), "Type mismatch (#13)"},
        {ChannelCallError(0, QStringLiteral("Host not found")), "Host not found"},
    };
    // An exception from the hook must end inside openChannel. If it escaped, the test would fail
    // before the status is compared.
    for (const auto& c : cases) {
        ScriptedChannel ch;
        ch.setChannelSettings(QStringLiteral("SERVER:3001"));
        ch.openThrows = c.error;
        ch.openChannel();
        EXPECT_FALSE(ch.IsOpen());
        // The number is the raised one in each row, so "Host not found" comes with 0 and its text
        // has no number added.
        expectStatus(ch, COMSTAT_COMMERROR, QString::fromLatin1(c.text), c.error.number());
        // Everything is closed quietly after the failure.
        EXPECT_EQ(ch.calls, QStringList({"open network", "close network"}));
    }
}

TEST(LocalChannel, SerialSettingsChangeInPlace)
{
    ScriptedChannel ch;
    ch.setChannelSettings(QStringLiteral("COM3:9600,NONE,8,1"));
    ch.openChannel();
    ch.calls.clear();
    // Only the parameters differ, as case does not count, so the open port is reconfigured without
    // being closed. The stored text is the upper-case form.
    ch.setChannelSettings(QStringLiteral("com3:19200,none,8,1"));
    EXPECT_EQ(ch.calls, QStringList({"reconfigure COM3:19200,NONE,8,1"}));
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("COM3:19200,NONE,8,1"));
    expectStatus(ch, COMSTAT_OPEN, QString(), 0);
    EXPECT_TRUE(ch.IsOpen());

    // Another port: closed and opened again.
    ch.calls.clear();
    // The old port is closed before the new one is opened, and the channel ends up open without
    // another openChannel call.
    ch.setChannelSettings(QStringLiteral("COM4:9600,NONE,8,1"));
    EXPECT_EQ(ch.calls, QStringList({"close COM", "open COM4:9600,NONE,8,1"}));
    EXPECT_TRUE(ch.IsOpen());

    // Another kind likewise.
    ch.calls.clear();
    ch.setChannelSettings(QStringLiteral("UDP:3001"));
    EXPECT_EQ(ch.calls, QStringList({"close COM", "open network"}));
    EXPECT_EQ(ch.channelType(), CHNTP_UDP);
}

// A refused change is undone: text and status keep telling what the port has.
TEST(LocalChannel, RefusedSerialChangeIsReported)
{
    ScriptedChannel ch;
    ch.setChannelSettings(QStringLiteral("COM3:9600,NONE,8,1"));
    ch.openChannel();
    ch.calls.clear();
    // Only the new parameters are refused, so the second reconfigure call, which puts
    // 9600,NONE,8,1 back, succeeds and the port stays open.
    ch.refusedParameters << QStringLiteral("9600,NONE,5,2");
    ch.setChannelSettings(QStringLiteral("COM3:9600,NONE,5,2"));
    EXPECT_EQ(ch.calls, QStringList({"reconfigure COM3:9600,NONE,5,2", "reconfigure COM3:9600,NONE,8,1"}));
    EXPECT_TRUE(ch.IsOpen());
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("COM3:9600,NONE,8,1"));
    expectStatus(ch, COMSTAT_SETTINGSERROR,
                 QStringLiteral("Illegal settings for this COM device. Check baud rate, data bits, stop bits..."), -1);

    // When even the old settings cannot be restored the port is closed.
    ch.calls.clear();
    // Now the old parameters are refused too. Both attempts fail, and the port is closed because
    // its actual state no longer matches a known setting.
    ch.refusedParameters << QStringLiteral("9600,NONE,8,1");
    ch.setChannelSettings(QStringLiteral("COM3:9600,NONE,5,2"));
    EXPECT_EQ(ch.calls, QStringList({"reconfigure COM3:9600,NONE,5,2", "reconfigure COM3:9600,NONE,8,1",
                                     "close COM"}));
    EXPECT_FALSE(ch.IsOpen());
    EXPECT_EQ(ch.channelStatus(), COMSTAT_COMMERROR);
    EXPECT_EQ(ch.channelLastErrNum(), -1);
    EXPECT_FALSE(ch.channelLastError().isEmpty());
    // The old text is kept even though the port is now closed.
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("COM3:9600,NONE,8,1"));
}

TEST(LocalChannel, FailingLineCallsSetTheStatusForTheSupervision)
{
    // Each entry is a public call that ends in one of the throwing line routines, so the channel
    // has to catch the error on four separate paths.
    const std::function<void(ClLocalCommChannel&)> calls[] = {
        [](ClLocalCommChannel& ch) { ch.rs232_setBreak(true); },
        [](ClLocalCommChannel& ch) { ch.rs232_switchParity(LIB_PARITY_EVEN); },
        [](ClLocalCommChannel& ch) { ch.rs232_setRTSDTR(true, false); },
        [](ClLocalCommChannel& ch) {
            bool cts = false, dsr = false, dcd = false, ring = false;
            ch.rs232_readHandshakeLines(cts, dsr, dcd, ring);
        },
    };
    int index = 0;
    for (const auto& call : calls) {
        // Adds the row number to a failure message, since the entries carry no name.
        SCOPED_TRACE(index++);
        ScriptedChannel ch;
        ch.setChannelSettings(QStringLiteral("COM2"));
        ch.openChannel();
        ASSERT_EQ(ch.channelStatus(), COMSTAT_OPEN);
        // Set only after opening, so the error can come from nothing but the call under test.
        ch.linesThrow = ChannelCallError(5, QStringLiteral("Input/output error"));
        call(ch);
        // The number is added to the text: 5 gives "(#5)".
        expectStatus(ch, COMSTAT_COMMERROR, QStringLiteral("Input/output error (#5)"), 5);
        // The status is cleared only after the scripted error is gone, and the channel is then
        // simply open again, so a failing line call does not close it.
        ch.linesThrow.reset();
        ch.clearChannelErrors();
        EXPECT_EQ(ch.channelStatus(), COMSTAT_OPEN);
    }
}

// The two numbers are the first and last index, both included, and one transmission may hold at
// most 4096 codes.
TEST(LocalChannel, TransmitLimitsAndResults)
{
    ScriptedChannel ch;
    QList<qint16> data = codes(5000);
    EXPECT_FALSE(ch.transmitData(data, 0, 3)); // closed
    EXPECT_EQ(ch.lastCount, -1);

    ch.setChannelSettings(QStringLiteral("COM2"));
    ch.openChannel();
    // Indexes 0 to 4096 make 4097 codes, one too many, and the queue is not reached.
    EXPECT_FALSE(ch.transmitData(data, 0, 4096));
    expectStatus(ch, COMSTAT_COMMERROR, QStringLiteral("Data packet to transmit is too large"), -1);
    EXPECT_EQ(ch.lastCount, -1);

    ch.clearChannelErrors();
    // A last index before the first gives false but sets no error.
    EXPECT_FALSE(ch.transmitData(data, 10, 9)); // nothing to send
    expectStatus(ch, COMSTAT_OPEN, QString(), 0);
    EXPECT_EQ(ch.lastCount, -1);

    // The start is raised from -5 to 0 before the length is checked. The result is 4096 codes,
    // just within the limit; counted from -5 it would be 4101.
    EXPECT_TRUE(ch.transmitData(data, -5, 4095));
    EXPECT_EQ(ch.lastFirstCode, 0);
    EXPECT_EQ(ch.lastCount, 4096);
    // The port index counts from 0, so COM2 arrives as 1.
    EXPECT_EQ(ch.lastPortIndex, 1);
    // One refresh so far, although four transmissions were asked for and three of them refused.
    EXPECT_EQ(ch.timeRefreshes, 1);

    // The end mark is never sent.
    QList<qint16> small = codes(3);
    // The list is 0, 1, 2, -1. The range is cut back to its end and the mark left out, so codes 1
    // and 2 remain.
    EXPECT_TRUE(ch.transmitData(small, 1, 100));
    EXPECT_EQ(ch.lastFirstCode, 1);
    EXPECT_EQ(ch.lastCount, 2);

    ch.queueResult = 1;
    EXPECT_FALSE(ch.transmitData(small, 0, 2));
    expectStatus(ch, COMSTAT_COMMERROR, QStringLiteral("Transmit buffer overflow."), -1);
    ch.queueResult = 2;
    EXPECT_FALSE(ch.transmitData(small, 0, 2));
    expectStatus(ch, COMSTAT_COMMERROR, QStringLiteral("Error while transmitting"), -1);
    ch.queueResult = 0;
    // A successful transmission also removes the error of the one before, without
    // clearChannelErrors.
    EXPECT_TRUE(ch.transmitData(small, 0, 2));
    expectStatus(ch, COMSTAT_OPEN, QString(), 0);
}

// Sending on a tap is refused without an error, so the status stays open. The transmit buffer
// counts as empty, so nobody waits for it.
TEST(LocalChannel, TapsOnlyListen)
{
    ScriptedChannel ch;
    ch.setChannelSettings(QStringLiteral("TAP0"));
    ch.openChannel();
    QList<qint16> data = codes(4);
    EXPECT_FALSE(ch.transmitData(data, 0, 3));
    EXPECT_EQ(ch.lastCount, -1);
    EXPECT_FALSE(ch.readyForTransmission());
    EXPECT_TRUE(ch.transmitBufferEmpty());
    EXPECT_EQ(ch.channelStatus(), COMSTAT_OPEN);
}

TEST(LocalChannel, ReadinessByKind)
{
    const struct {
        const char* settings;
        bool readyWhenHookSaysNo;
    } cases[] = {
        {"COM1", false}, {"10.0.0.1:80", false}, {"SERVER:80", false}, {"UDP:80", false},
        {"TAP0", false}, {"QRL0", false},        {"PIPE:a", true},     {"USBHID:1:2", true},
    };
    for (const auto& c : cases) {
        ScriptedChannel ch;
        ch.setChannelSettings(QString::fromLatin1(c.settings));
        // Both hooks say no. A true answer below therefore means that the kind does not ask its
        // hook, as with pipes and HID devices.
        ch.readyToSend = false;
        ch.txEmpty = false;
        // A closed channel is not ready, whatever its kind.
        EXPECT_FALSE(ch.readyForTransmission()) << c.settings; // closed
        ch.openChannel();
        EXPECT_EQ(ch.readyForTransmission(), c.readyWhenHookSaysNo) << c.settings;
        // Only a COM port has a transmit buffer that can hold data back.
        EXPECT_EQ(ch.transmitBufferEmpty(), ch.channelType() != CHNTP_COMPORT) << c.settings;
    }
}

TEST(LocalChannel, InputBuffer)
{
    ScriptedChannel ch;
    EXPECT_EQ(ch.ReadCharacter(), -1);
    QList<qint16> received{1, 2, 3};
    // The list is emptied first: the old 1, 2, 3 are gone and only the end mark is left.
    ch.readData(received);
    EXPECT_EQ(received, QList<qint16>({-1}));

    ch.setChannelSettings(QStringLiteral("10.0.0.1:80"));
    ch.openChannel();
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // escape. The length is given because the first byte is zero.
    ch.appendToInputBuffer(QByteArray("\x00\xff" "A", 3));
    EXPECT_EQ(ch.ReadCharacter(), 0);
    ch.readData(received);
    // Byte 0xFF comes out as 255 and not as -1, so it cannot be mistaken for the end mark.
    EXPECT_EQ(received, QList<qint16>({255, 65, -1}));
    EXPECT_EQ(ch.inputBufferSize(), 0);

    // Socket bytes fill up to the limit; the rest is dropped.
    ch.appendToInputBuffer(QByteArray(63990, 'x'));
    ch.appendToInputBuffer(QByteArray(20, 'y'));
    // 63990 + 20 would be 64010, so ten bytes of the second block are taken and ten are lost.
    EXPECT_EQ(ch.inputBufferSize(), 64000);
    EXPECT_EQ(ch.channelStatus(), COMSTAT_BUFFEROVERFLOW);
    ch.clearInputBuffer();
    ch.clearChannelErrors();

    // A piece from a port goes in whole or not at all.
    ch.appendPieceToInputBuffer(QByteArray(63000, 'x'));
    ch.appendPieceToInputBuffer(QByteArray(999, 'y'));
    // 63000 + 999 = 63999 is accepted. One byte more would make 64000, which socket data may reach
    // but a port piece may not.
    EXPECT_EQ(ch.inputBufferSize(), 63999);
    EXPECT_EQ(ch.channelStatus(), COMSTAT_OPEN);
    ch.appendPieceToInputBuffer(QByteArray(1, 'z'));
    EXPECT_EQ(ch.inputBufferSize(), 63999);
    EXPECT_EQ(ch.channelStatus(), COMSTAT_BUFFEROVERFLOW);

    // Closing empties it.
    ch.closeChannel();
    EXPECT_EQ(ch.inputBufferSize(), 0);
}

TEST(LocalChannel, FetchingReceivedData)
{
    ScriptedChannel ch;
    int events = 0;
    ch.setNewInputDataHandler([&] { ++events; });
    ch.setChannelSettings(QStringLiteral("10.0.0.1:80"));
    ch.processIncomingData(); // closed: nothing
    EXPECT_EQ(events, 0);

    ch.openChannel();
    // The nested call has to return without fetching. If it fetched, it would run the callback
    // again and not come to an end.
    ch.pieceToRead = QByteArray("abc");
    // A call while one is running returns at once.
    ch.duringFetch = [&] { ch.processIncomingData(); };
    ch.processIncomingData();
    // One event and three bytes show that the data was taken once.
    EXPECT_EQ(events, 1);
    EXPECT_EQ(ch.inputBufferSize(), 3);

    // A serial port without a queue is read directly; an overflow loses the buffer.
    ScriptedChannel com;
    // Shares the counter with the first channel, so the total continues from 1.
    com.setNewInputDataHandler([&] { ++events; });
    com.setChannelSettings(QStringLiteral("COM1"));
    com.openChannel();
    com.pieceToRead = QByteArray("xyz");
    // The hook has already added "xyz" when it reports the overflow. The channel throws the buffer
    // away, but the handler is still called.
    com.readResult = 1;
    com.processIncomingData();
    EXPECT_EQ(com.channelStatus(), COMSTAT_BUFFEROVERFLOW);
    EXPECT_EQ(com.inputBufferSize(), 0);
    EXPECT_EQ(events, 2);
    // The next call starts from an open status again.
    com.readResult = 2;
    com.processIncomingData();
    EXPECT_EQ(com.channelStatus(), COMSTAT_COMMERROR);
    com.readResult = 0;
    com.pieceToRead.clear();
    com.processIncomingData();
    EXPECT_EQ(com.channelStatus(), COMSTAT_OPEN);

    // With a queue number the library reads the port; nothing is read here.
    ScriptedChannel queued;
    // Set before opening, as an open channel does not take a new queue number.
    queued.setQueueID(1);
    queued.setChannelSettings(QStringLiteral("COM1"));
    queued.openChannel();
    queued.pieceToRead = QByteArray("xyz");
    queued.processIncomingData();
    EXPECT_EQ(queued.inputBufferSize(), 0);
}

// Queue number and modem watching can be changed only while the channel is closed. Setting them on
// an open channel is ignored without an error.
TEST(LocalChannel, FixedWhileOpen)
{
    ScriptedChannel ch;
    ch.setQueueID(2);
    ch.setRs232_watchModemSignals(true);
    ch.openChannel();
    ch.setQueueID(5);
    ch.setRs232_watchModemSignals(false);
    EXPECT_EQ(ch.queueID(), 2);
    EXPECT_TRUE(ch.rs232_watchModemSignals());
    ch.closeChannel();
    ch.setRs232_watchModemSignals(false);
    EXPECT_FALSE(ch.rs232_watchModemSignals());
    ch.setChannelSettings(QStringLiteral("QRL3"));
    // True although false was set just before: with a QRL port selected, the modem signals are
    // watched regardless.
    EXPECT_TRUE(ch.rs232_watchModemSignals());
}

// The short name is the part before the first colon, at most 20 characters long. The 26 letters
// are cut to 18 plus two dots, while a name of exactly 20 letters stays whole.
TEST(LocalChannel, Names)
{
    const struct {
        const char* settings;
        const char* name;
        const char* shortName;
        bool device;
    } cases[] = {
        {"com5:19200,even,7,1", "COM5", "COM5", true},
        {"TAP0", "TAP0", "TAP0", true},
        {"QRL1", "QRL1", "QRL1", true},
        {"10.0.0.1:3001", "10.0.0.1:3001", "10.0.0.1", false},
        {"SERVER:3001", "SERVER:3001", "SERVER", false},
        {"PIPE:AVeryLongPipeNameIndeed", "PIPE:AVeryLongPipeNameIndeed", "PIPE", false},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ:80", "ABCDEFGHIJKLMNOPQRSTUVWXYZ:80", "ABCDEFGHIJKLMNOPQR..", false},
        {"ABCDEFGHIJKLMNOPQRST:80", "ABCDEFGHIJKLMNOPQRST:80", "ABCDEFGHIJKLMNOPQRST", false},
        {"usbhid:4d8:3f", "USBHID:4D8:3F", "USBHID", false},
    };
    for (const auto& c : cases) {
        ScriptedChannel ch;
        ch.setChannelSettings(QString::fromLatin1(c.settings));
        EXPECT_EQ(ch.channelName(), QString::fromLatin1(c.name)) << c.settings;
        EXPECT_EQ(ch.channelNameShort(), QString::fromLatin1(c.shortName)) << c.settings;
        EXPECT_EQ(ch.isDevicePort(), c.device) << c.settings;
        // In these rows a channel is one or the other, so pipes and HID devices count as network
        // sockets here.
        EXPECT_EQ(ch.isNetworkSocket(), !c.device) << c.settings;
    }
    ScriptedChannel ch;
    ch.setChannelSettings(QStringLiteral("COM5:19200,EVEN,7,1"));
    EXPECT_EQ(ch.rs232_settings(), QStringLiteral("19200,EVEN,7,1"));
    // A kind without serial parameters gives an empty text instead of the previous ones.
    ch.setChannelSettings(QStringLiteral("UDP:3001"));
    EXPECT_EQ(ch.rs232_settings(), QString());
}

// The settings text also decides the data mode: a HID device works in frames unless ":P" is added,
// which switches it to a stream.
TEST(LocalChannel, DataModeAndParserSideEffects)
{
    ScriptedChannel ch;
    EXPECT_EQ(ch.channelDataMode(), COMMODE_STREAM);
    ch.setChannelSettings(QStringLiteral("USBHID:4D8:3F"));
    EXPECT_EQ(ch.channelDataMode(), COMMODE_FRAME);
    ch.setChannelSettings(QStringLiteral("USBHID:4D8:3F:P"));
    EXPECT_EQ(ch.channelDataMode(), COMMODE_STREAM);

    // The parsers leave the stored settings alone.
    std::int16_t vid = 0, pid = 0;
    QString path;
    bool dataOnly = false;
    EXPECT_TRUE(ch.checkHidSettings(QStringLiteral("usbhid:FFFF:1"), vid, pid, path, dataOnly));
    // The ids are read as hexadecimal into 16 signed bits, so FFFF becomes -1.
    EXPECT_EQ(vid, -1);
    EXPECT_EQ(pid, 1);
    EXPECT_FALSE(dataOnly);
    std::int32_t port = 0;
    EXPECT_TRUE(ch.checkServerSettings(QStringLiteral("PROXY:77"), port));
    EXPECT_EQ(port, 77);
    std::int16_t portNo = 0;
    QString parameters;
    EXPECT_FALSE(ch.checkCOMSettings(QStringLiteral("COM0"), portNo, parameters));
    EXPECT_EQ(portNo, 0);
    EXPECT_TRUE(ch.checkCOMSettings(QStringLiteral("com12"), portNo, parameters));
    EXPECT_EQ(portNo, 12);
    // Parameters left out of the text are filled with the defaults.
    EXPECT_EQ(parameters, QStringLiteral("9600,NONE,8,1"));
    // A device path is the port the map gives it.
    EXPECT_TRUE(ch.checkCOMSettings(QStringLiteral("/dev/ttyUSB0:19200,e,7,1"), portNo, parameters));
    EXPECT_EQ(portNo, 33);
    // The short parity letter is expanded, so the result has the same form as a full text.
    EXPECT_EQ(parameters, QStringLiteral("19200,EVEN,7,1"));
    QString host;
    std::int32_t remote = 0, local = 0;
    // The first number is the remote port and the second the local one. LOCALIP is replaced by
    // LOCALHOST.
    EXPECT_TRUE(ch.checkUDPSettings(QStringLiteral("UDP:LOCALIP:5:6"), host, remote, local));
    EXPECT_EQ(host, QStringLiteral("LOCALHOST"));
    EXPECT_EQ(remote, 5);
    EXPECT_EQ(local, 6);
    QString pipeName;
    std::int16_t pipeMode = -1;
    // The prefix is accepted in lower case and selects the write mode, while the pipe name keeps
    // its spelling.
    EXPECT_TRUE(ch.checkPipeSettings(QStringLiteral("pipewrite:Out"), pipeName, pipeMode));
    EXPECT_EQ(pipeName, QStringLiteral("Out"));
    EXPECT_EQ(pipeMode, PIPEMODE_WRITE);
    // After the parser calls the channel still has the text set at the start, and even the refused
    // COM0 left no error in the status.
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("USBHID:4D8:3F:P"));
    EXPECT_EQ(ch.channelStatus(), COMSTAT_CLOSED);
}

// The search goes upwards from the given number and includes 256. A start outside 1 to 256 gives
// an empty text: from 1 it finds COM7, from 8 it passes on to COM256.
TEST(LocalChannel, NextPort)
{
    ScriptedChannel ch;
    EXPECT_EQ(ch.rs232_findNextPort(0), QString());
    EXPECT_EQ(ch.rs232_findNextPort(300), QString());
    EXPECT_EQ(ch.rs232_findNextPort(1), QStringLiteral("COM7"));
    EXPECT_EQ(ch.rs232_findNextPort(8), QStringLiteral("COM256"));
}
