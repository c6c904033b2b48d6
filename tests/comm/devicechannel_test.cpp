// Device channels on real parts: a pseudo-terminal as a COM port through the COM port
// map, a Unix-domain socket server as a pipe, and devices that are not there.
#include "platform/helperlib/libtestsupport.h"
#include "support/linestate.h"

#include "comm/helperlibrarybinding.h"
#include "comm/localcommchannel.h"
#include "comm/processenvironment.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace std::chrono_literals;

namespace {

// The fixture maps the pseudo-terminal to this number, but the settings strings in the tests spell
// it out as COM201, so both have to change together.
constexpr int kCom = 201;

// Turns text into the channel's code list, one number per byte with -1 as the end mark. Going
// through unsigned char keeps byte 0xFF at 255; as a signed char it would become -1 and look like
// the end. "hi" gives 104, 105, -1.
QList<qint16> codesOf(const std::string& text)
{
    QList<qint16> codes;
    for (unsigned char c : text)
        codes.append(qint16(c));
    codes.append(-1);
    return codes;
}

bool sendOn(ClCommChannel& ch, const std::string& text)
{
    QList<qint16> codes = codesOf(text);
    // The last argument is the index of the last character, not a count. "hello" makes six codes
    // with the end mark, so the index is 4 and the -1 is not sent.
    return ch.transmitData(codes, 0, static_cast<std::int32_t>(codes.size() - 2));
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Gathers the bytes that arrive in the library's queue from one source until count of them are
// there or the time is up. Records of other sources are skipped but still handed out through all.
// Whole records are appended, so the result can be longer than count, and after a timeout it is
// shorter; the caller's comparison shows either.
std::string receivedText(std::size_t count, int source, std::vector<QueuedRecord>* all = nullptr)
{
    std::string got;
    std::size_t used = 0;
    auto records = collectRecords(
        [&](const std::vector<QueuedRecord>& r) {
            // The predicate is given the whole list each time it runs. Because used lives outside
            // the lambda, records counted in an earlier run are not appended again.
            for (; used < r.size(); ++used)
                if (r[used].source == source)
                    got.append(r[used].data.begin(), r[used].data.end());
            return got.size() >= count;
        },
        5s);
    if (all)
        *all = std::move(records);
    return got;
}

class DeviceChannel : public ::testing::Test {
protected:
    // The library is one instance shared by the tests, so its queue is emptied here; records left
    // by an earlier test would otherwise count as received.
    void SetUp() override
    {
        ASSERT_FALSE(pty.slavePath().empty()) << "no pseudo-terminal";
        pty.mapTo(kCom);
        HelperLibrary::instance().libRXQueueErase();
    }
    void TearDown() override
    {
        // Takes COM201 out of the shared port map again, so that later tests do not find a number
        // whose terminal is gone.
        HelperLibrary::instance().comPortMap().setOverrides({});
        HelperLibrary::instance().libRXQueueErase();
    }

    // Builds a channel and tries to open it. It is returned even when opening failed, so each test
    // checks the status itself. The queue number comes back as the source of the received records;
    // 0 means that the channel works without a queue.
    std::unique_ptr<ClLocalCommChannel> opened(const QString& settings, std::int16_t queue)
    {
        auto ch = std::make_unique<ClLocalCommChannel>(processChannelEnvironment());
        ch->setQueueID(queue);
        ch->setChannelSettings(settings);
        ch->openChannel();
        return ch;
    }

    // Outlives the channels, which are local to the test bodies and are therefore destroyed before
    // TearDown and before this member.
    PtyPair pty;
};

} // namespace

// Takes one open port through sending, receiving and several changes of settings. The steps build
// on each other: each change is judged against the settings left by the one before.
TEST_F(DeviceChannel, ComPortOpensSendsReceivesAndChangesItsLineSettings)
{
    // The device path names the port as well as its COM name does.
    auto ch = opened(QString::fromStdString(pty.slavePath()) + QStringLiteral(":19200,even,7,2"), 2);
    // The settings read back in their normal form, with the path replaced by its COM name and the
    // parity in capitals.
    EXPECT_EQ(ch->channelSettings(), QStringLiteral("COM201:19200,EVEN,7,2"));
    ASSERT_EQ(ch->channelStatus(), COMSTAT_OPEN) << ch->channelLastError().toStdString();
    // Line settings belong to the terminal and not to one descriptor, so the test's own slave
    // descriptor shows what the channel has set.
    LineState s = readLineState(pty.slave());
    EXPECT_EQ(s.baud, 19200u);
    EXPECT_TRUE(s.twoStopBits);
    EXPECT_FALSE(s.parityOdd);
    EXPECT_TRUE(ch->readyForTransmission());

    EXPECT_TRUE(sendOn(*ch, "hello"));
    EXPECT_EQ(pty.readCount(5, 5s), bytesOf("hello"));
    // The channel may notice a little later than the reader that its bytes are gone, so the empty
    // buffer is waited for.
    EXPECT_TRUE(waitUntil([&] { return ch->transmitBufferEmpty(); }, 5s));

    ASSERT_TRUE(pty.writeAll(bytesOf("world")));
    EXPECT_EQ(receivedText(5, 2), "world");

    // Only the rate changes; the port stays open.
    ch->setChannelSettings(QStringLiteral("COM201:38400,EVEN,7,2"));
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN);
    s = readLineState(pty.slave());
    EXPECT_EQ(s.baud, 38400u);
    EXPECT_TRUE(s.twoStopBits);
    ch->setChannelSettings(QStringLiteral("COM201:38400,ODD,8,1"));
    s = readLineState(pty.slave());
    EXPECT_EQ(s.baud, 38400u);
    EXPECT_FALSE(s.twoStopBits);
    EXPECT_TRUE(s.parityOdd);

    // A change the port refuses is undone and reported; the port goes on working.
    ch->setChannelSettings(QStringLiteral("COM201:38400,EVEN,8,1.5"));
    // The status reports the refused change although the port is still open, so only IsOpen tells
    // here whether the port can be used.
    EXPECT_EQ(ch->channelStatus(), COMSTAT_SETTINGSERROR);
    EXPECT_EQ(ch->channelSettings(), QStringLiteral("COM201:38400,ODD,8,1"));
    // The refused settings asked for EVEN. Odd parity on the line shows that the device was set
    // back too, not just the settings text.
    EXPECT_TRUE(readLineState(pty.slave()).parityOdd);
    EXPECT_TRUE(ch->IsOpen());
    EXPECT_TRUE(sendOn(*ch, "still"));
    EXPECT_EQ(pty.readCount(5, 5s), bytesOf("still"));

    // Parity switched for a function character and back to the settings' parity.
    ch->rs232_switchParity(LIB_PARITY_EVEN);
    EXPECT_FALSE(readLineState(pty.slave()).parityOdd);
    // -1 is not a parity of its own but asks for the one in the current settings, which is ODD
    // since the last accepted change.
    ch->rs232_switchParity(-1);
    EXPECT_TRUE(readLineState(pty.slave()).parityOdd);
}

TEST_F(DeviceChannel, ComPortWhoseFarEndClosed)
{
    auto ch = opened(QStringLiteral("COM201:9600,NONE,8,1"), 2);
    ASSERT_EQ(ch->channelStatus(), COMSTAT_OPEN) << ch->channelLastError().toStdString();
    pty.closeSlave();
    pty.closeMaster();
    // The empty check comes first because back() on an empty vector is undefined. Only the last
    // record is looked at, so waiting ends when the I/O error is the newest thing received.
    std::vector<QueuedRecord> records = collectRecords(
        [](const std::vector<QueuedRecord>& r) { return !r.empty() && (r.back().lineStatus & RXLS_IO_ERROR); }, 5s);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().source, 2);
    EXPECT_TRUE(records.back().lineStatus & RXLS_IO_ERROR);

    EXPECT_FALSE(sendOn(*ch, "gone"));
    EXPECT_EQ(ch->channelStatus(), COMSTAT_COMMERROR);
    EXPECT_EQ(ch->channelLastError(), QStringLiteral("Error while transmitting"));
    EXPECT_EQ(ch->channelLastErrNum(), -1);
    // Closing still works after the error and replaces the error status with COMSTAT_CLOSED.
    ch->closeChannel();
    EXPECT_EQ(ch->channelStatus(), COMSTAT_CLOSED);
    EXPECT_FALSE(ch->IsOpen());
}

// With queue number 0 the bytes do not pass through the library's queue. The channel fetches them
// itself when processIncomingData is called, and readData hands them over.
TEST_F(DeviceChannel, ComPortWithoutQueueIsReadDirectly)
{
    auto ch = opened(QStringLiteral("COM201:9600,NONE,8,1"), 0);
    ASSERT_EQ(ch->channelStatus(), COMSTAT_OPEN) << ch->channelLastError().toStdString();
    int raised = 0;
    ch->setNewInputDataHandler([&] { ++raised; });
    // 0xFF is sent because it must arrive as 255 and stay distinct from the -1 that ends the data.
    ASSERT_TRUE(pty.writeAll({'a', 'b', 0xFF}));
    // The three bytes may arrive in several pieces, so each round fetches again until all of them
    // are in the input buffer.
    EXPECT_TRUE(waitUntil(
        [&] {
            ch->processIncomingData();
            return ch->inputBufferSize() == 3;
        },
        5s));
    EXPECT_GT(raised, 0);
    // The library's queue stayed empty, so the bytes really took the direct way.
    EXPECT_EQ(HelperLibrary::instance().libRXQueueStatus(), 0);
    QList<qint16> data;
    ch->readData(data);
    EXPECT_EQ(data, (QList<qint16>{'a', 'b', 0xFF, -1}));
    // Without a queue nothing can be sent.
    EXPECT_FALSE(sendOn(*ch, "x"));
    EXPECT_EQ(ch->channelLastError(), QStringLiteral("Error while transmitting"));
}

TEST_F(DeviceChannel, ComPortThatCannotBeOpenedSaysWhyAndStaysClosed)
{
    HelperLibraryBinding binding(HelperLibrary::instance());
    // Keeps COM201 occupied for the first case, which has to fail because the port is in use.
    auto holder = opened(QStringLiteral("COM201"), 1);
    ASSERT_TRUE(holder->IsOpen());
    const struct {
        const char* settings;
        const char* text; // "" : the library's text of the code
        std::int32_t number;
    } cases[] = {
        {"COM201", "", SIO_ALREADYOPEN},                  // held by the other channel
        {"COM250", "", SIO_BADPORT},                      // no device behind the number
        {"COM201:9600,NONE,8,1.5", "", LIB_RANGE},        // 1.5 stop bits cannot be set here
        {"COM201:9600,NONE,8,1,NONE,300", "Overflow (#6)", 6}, // parity error character above 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // Only the first case needs the port to be held. Left open, the holder would make the
        // other COM201 cases fail with SIO_ALREADYOPEN instead of their own error.
        if (std::strcmp(c.settings, "COM201") != 0)
            holder->closeChannel();
        auto ch = opened(QString::fromLatin1(c.settings), 2);
        EXPECT_FALSE(ch->IsOpen());
        EXPECT_EQ(ch->channelStatus(), COMSTAT_COMMERROR);
        EXPECT_EQ(ch->channelLastErrNum(), c.number);
        // An empty text in the table selects the library's text for the expected number; the
        // overflow case brings its own text.
        const QString text = *c.text ? QString::fromLatin1(c.text) : binding.getSerialErrorText(c.number);
        EXPECT_EQ(ch->channelLastError(), text);
        // Two empty texts would compare equal, so this makes sure that a reason was really given.
        EXPECT_FALSE(text.isEmpty());
    }
    // Each failed opening left the port closed.
    auto ch = opened(QStringLiteral("COM201:9600,NONE,8,1"), 2);
    EXPECT_EQ(ch->channelStatus(), COMSTAT_OPEN) << ch->channelLastError().toStdString();
}

// These cases expect that no such device is attached to the machine running the test.
TEST(TapChannel, OpeningFailuresNameTheKind)
{
    const struct {
        const char* settings;
        std::int16_t queue;
        const char* textStart;
        const char* exactText;
    } cases[] = {
        {"QRL1", 1, "", "QRL device error #2 - Device not found"},
        {"QRL0:NONE", 3, "", "QRL device error #2 - Device not found"},
        {"TAP0", 0, "", ""}, // without a queue no tap opens, and no text says why
        {"TAP3", 1, "TAP ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        ClLocalCommChannel ch(processChannelEnvironment());
        ch.setQueueID(c.queue);
        ch.setChannelSettings(QString::fromLatin1(c.settings));
        ch.openChannel();
        EXPECT_FALSE(ch.IsOpen());
        EXPECT_EQ(ch.channelStatus(), COMSTAT_COMMERROR);
        // The number stays 0 for these kinds, so the status and, where there is one, the text
        // carry the failure.
        EXPECT_EQ(ch.channelLastErrNum(), 0);
        // The pointer is tested, not the text. For TAP0 the exact text is "", which demands an
        // empty error, while the null pointer of TAP3 asks only for the right beginning.
        if (c.exactText)
            EXPECT_EQ(ch.channelLastError(), QString::fromLatin1(c.exactText));
        else
            EXPECT_TRUE(ch.channelLastError().startsWith(QString::fromLatin1(c.textStart)))
                << ch.channelLastError().toStdString();
        EXPECT_FALSE(ch.readyForTransmission());
    }
}

TEST(PipeChannel, ExchangesDataWithThePipeServer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Pipe"));
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds; as the structure was zeroed, the path
    // always ends with a zero byte.
    std::strncpy(a.sun_path, QFile::encodeName(path).constData(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The server must listen before the channel opens. The system then completes the connection
    // from the backlog, so one thread can open the channel first and accept afterwards.
    ASSERT_EQ(::listen(server, 1), 0);
    // This test does not use the DeviceChannel fixture and has to empty the shared queue itself,
    // before and after.
    HelperLibrary::instance().libRXQueueErase();

    ClLocalCommChannel ch(processChannelEnvironment());
    ch.setQueueID(3);
    ch.setChannelSettings(QStringLiteral("pipe:") + path);
    // Only the prefix is put in capitals. The path keeps its spelling, since file names are
    // case-sensitive here.
    EXPECT_EQ(ch.channelSettings(), QStringLiteral("PIPE:") + path);
    ch.openChannel();
    ASSERT_EQ(ch.channelStatus(), COMSTAT_OPEN);
    EXPECT_TRUE(ch.readyForTransmission());
    // Waiting at most five seconds keeps accept from blocking forever if no connection comes.
    pollfd p{server, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    const int peer = ::accept(server, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    EXPECT_TRUE(sendOn(ch, "to pipe"));
    char buffer[16] = {};
    std::size_t got = 0;
    // A stream socket may deliver the 7 bytes in pieces, so reading goes on behind what is already
    // there, with the room left in the buffer as the limit.
    while (got < 7) {
        pollfd q{peer, POLLIN, 0};
        ASSERT_EQ(::poll(&q, 1, 5000), 1);
        const ssize_t n = ::read(peer, buffer + got, sizeof buffer - got);
        ASSERT_GT(n, 0);
        got += std::size_t(n);
    }
    EXPECT_EQ(std::string(buffer, got), "to pipe");

    ASSERT_EQ(::write(peer, "from pipe", 9), 9);
    EXPECT_EQ(receivedText(9, 3), "from pipe");
    ch.closeChannel();
    EXPECT_EQ(ch.channelStatus(), COMSTAT_CLOSED);
    ::close(peer);
    ::close(server);
    HelperLibrary::instance().libRXQueueErase();
}

// For these kinds the status is the only sign of failure: the error text stays empty and the
// number stays 0.
TEST(PipeAndHidChannel, FailedOpeningsLeaveNoText)
{
    const char* cases[] = {"PIPE:/nonexistent-folder/pipe", "USBHID:/dev/nonexistent-hidraw", "USBHID:1234:5678"};
    for (const char* settings : cases) {
        SCOPED_TRACE(settings);
        ClLocalCommChannel ch(processChannelEnvironment());
        ch.setQueueID(1);
        ch.setChannelSettings(QString::fromLatin1(settings));
        ch.openChannel();
        EXPECT_FALSE(ch.IsOpen());
        EXPECT_EQ(ch.channelStatus(), COMSTAT_COMMERROR);
        EXPECT_EQ(ch.channelLastError(), QString());
        EXPECT_EQ(ch.channelLastErrNum(), 0);
    }
}

// A device without modem lines (a pseudo-terminal is one) cannot be opened while the
// lines are watched; the channel tells why instead of failing without a word.
TEST_F(DeviceChannel, WatchedModemLinesThatCannotBeReadSayWhyTheOpeningFailed)
{
    auto ch = std::make_unique<ClLocalCommChannel>(processChannelEnvironment());
    ch->setQueueID(2);
    // Has to be set before openChannel, which is why this test does not use opened().
    ch->setRs232_watchModemSignals(true);
    ch->setChannelSettings(QStringLiteral("COM201:9600,NONE,8,1"));
    ch->openChannel();
    EXPECT_FALSE(ch->IsOpen());
    EXPECT_NE(ch->channelStatus(), COMSTAT_OPEN);
    EXPECT_FALSE(ch->channelLastError().isEmpty());
    // Only the sign is checked, so the test does not depend on one particular error code.
    EXPECT_LT(ch->channelLastErrNum(), 0);
    // Without watching, the same device opens.
    auto plain = opened(QStringLiteral("COM201:9600,NONE,8,1"), 3);
    // The failed channel still exists at this point, so this also shows that it did not keep the
    // port occupied.
    EXPECT_EQ(plain->channelStatus(), COMSTAT_OPEN) << plain->channelLastError().toStdString();
}
