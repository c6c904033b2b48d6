// The real channel host process, started by the test: its entry object and every
// member of its channel objects over the wire, loopback TCP and pseudo-terminal
// channels running inside it, and its end.
#include "comm/channelhostconnection.h"
#include "comm/localcommchannel.h"
#include "comm/processenvironment.h"
#include "comm/remotechannelhost.h"
#include "core/travinelerror.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/libtestsupport.h"
#include "support/linestate.h"
#include "platform/helperlib/helperlibrary.h"
#include "qtprint.h"
#include "support/netpeers.h"
#include "support/slowpeer.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Number under which the tests map a pseudo-terminal as a serial port. A host takes the port map
// when it is created, so mapTo(kCom) has to come before the restart that should know it.
constexpr int kCom = 203;

// Signal 0 delivers nothing and just asks whether the pid exists; ESRCH is the answer for none. An
// ended child that nobody has waited for still counts as existing, so true also means the host was
// reaped.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Builds the word array the channel members take: one word of 0 to 255 per byte, closed by -1. The
// cast through unsigned char keeps byte 0xFF at 255; as a signed char it would become -1 and read
// as the end mark. The bytes 00 FF give {0, 255, -1}.
QList<qint16> codes(const QByteArray& bytes)
{
    QList<qint16> list;
    for (char c : bytes)
        list.append(qint16(static_cast<unsigned char>(c)));
    list.append(-1);
    return list;
}

// ---- The host --------------------------------------------------------------------------

class HostProcess : public ::testing::Test {
protected:
    // Hands the host the port overrides as they stand at this moment; a later mapping in the test
    // process does not reach it, which is what restartHost() is for.
    void SetUp() override
    {
        host = RemoteLibWrapper::create(QStringLiteral(TRAVINEL_CHANNEL_HOST), ChannelHostConnection::kDefaultTimeoutMs,
                                      HelperLibrary::instance().comPortMap().overrides());
        pid = host->connection()->pid();
        ASSERT_GT(pid, 0);
    }
    // The channel objects go first because their calls run over the host's connection. The process
    // is looked for right after the reset, without a wait, so releasing the wrapper must itself
    // see the process to its end. A test that has already released both passes here again, since
    // pid is kept.
    void TearDown() override
    {
        channels.clear();
        host.reset();
        EXPECT_TRUE(processGone(pid)) << "the host outlived its client";
    }

    // A new host process, which learns the serial-port numbers mapped now.
    void restartHost()
    {
        // References handed out by newChannel() dangle after this. Clearing the flag at the end
        // makes the next newChannel() initialise the new process, which knows nothing of the old
        // one's srvInit.
        channels.clear();
        host.reset();
        ASSERT_TRUE(processGone(pid));
        host = RemoteLibWrapper::create(QStringLiteral(TRAVINEL_CHANNEL_HOST), ChannelHostConnection::kDefaultTimeoutMs,
                                      HelperLibrary::instance().comPortMap().overrides());
        pid = host->connection()->pid();
        initialised = false;
    }

    // An initialised host with a new channel object.
    RemoteCommChannelSrv& newChannel()
    {
        // The flag spares repeated srvInit calls on one host, but a test that called
        // host->srvInit() itself does not set it. The host then gets a second srvInit, which has
        // to answer 0 as well.
        if (!initialised) {
            EXPECT_EQ(host->srvInit(), 0);
            initialised = true;
        }
        std::unique_ptr<ClCommChannelSrv> channel;
        EXPECT_TRUE(host->srvCreateCommChannel(channel));
        EXPECT_EQ(channel->srvInit(), 0);
        channels.push_back(std::move(channel));
        // The vector owns the channel through a pointer, so the reference stays good while further
        // channels are added and ends with channels.clear().
        return static_cast<RemoteCommChannelSrv&>(*channels.back());
    }

    // Reads the host's queue until `count` data bytes of `source` arrived.
    QByteArray hostQueueData(int source, int count, std::chrono::milliseconds timeout = 5s)
    {
        // Takes whole records off the queue, so the result can be longer than count, and it is
        // shorter when the time runs out; callers compare the full contents. Records of another
        // source are removed and dropped, so two sources cannot be collected one after the other.
        // A negative n means an empty queue, otherwise n is the number of data words.
        QByteArray got;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            QList<qint16> record;
            const std::int32_t n = host->srvRXQueueRead(record);
            if (n < 0) {
                std::this_thread::sleep_for(2ms);
                continue;
            }
            if (record.value(RXW_SOURCE) == source)
                for (int i = 0; i < n; ++i)
                    got.append(char(record[RXW_DATA + i]));
        }
        return got;
    }

    std::unique_ptr<RemoteLibWrapper> host;
    std::vector<std::unique_ptr<ClCommChannelSrv>> channels;
    pid_t pid = -1;
    bool initialised = false;
};

// Without srvInit the queue calls answer 0, which differs from the -1 that an initialised host
// gives for an empty queue, and the caller's array stays as it was.
TEST_F(HostProcess, BeforeInitTheEntryObjectRefusesQueueAndChannels)
{
    std::unique_ptr<ClCommChannelSrv> channel;
    EXPECT_FALSE(host->srvCreateCommChannel(channel));
    EXPECT_EQ(channel, nullptr);
    QList<qint16> array{5, 6};
    EXPECT_EQ(host->srvRXQueueRead(array), 0);
    EXPECT_EQ(array, (QList<qint16>{5, 6}));
    // A well-formed record: seven time words, line status 0, one data word and the end mark. The 0
    // that follows is therefore due to the absent srvInit and not to the record.
    QList<qint16> words{2026, 1, 1, 0, 0, 0, 0, 0, 1, -1};
    EXPECT_EQ(host->srvRXQueueWriteWordsAndTime(words, 1, 1), 0);
    host->srvRXQueueErase();
    EXPECT_EQ(host->lastEraseResult(), 0);
    EXPECT_EQ(host->srvRXQueueStatus(), 0);
    EXPECT_EQ(host->srvInit(), 0); // the host's own library is there and fits
}

// An empty queue is told by -1 with the array untouched, so a caller must look at the result
// before using the array.
TEST_F(HostProcess, ReceiveQueueRecordsCrossWhole)
{
    ASSERT_EQ(host->srvInit(), 0);
    QList<qint16> array{9, 9, 9};
    EXPECT_EQ(host->srvRXQueueRead(array), -1);
    EXPECT_EQ(array, (QList<qint16>{9, 9, 9}));

    // A record as the script builds it: time, line status, 5 data words, -1.
    QList<qint16> words{2026, 7, 4, 13, 14, 15, 167, 0x0400, 10, 20, 0, 255, 30, -1};
    // The 5 counts data words and the 2 is the source, which the host puts in front. Reading gives
    // 1 source, 7 time words, 1 status, 5 data words and the end mark, 15 in all, with the data
    // from index 9. The 0 and 255 among the data show that neither is taken for an end.
    EXPECT_EQ(host->srvRXQueueWriteWordsAndTime(words, 5, 2), 1);
    EXPECT_EQ(host->srvRXQueueStatus(), 1);
    EXPECT_EQ(host->srvRXQueueBytes(), 5);
    EXPECT_EQ(host->srvRXQueueRead(array), 5);
    ASSERT_EQ(array.size(), 15);
    EXPECT_EQ(array.mid(0, 9), (QList<qint16>{2, 2026, 7, 4, 13, 14, 15, 167, 0x0400}));
    EXPECT_EQ(array.mid(9), (QList<qint16>{10, 20, 0, 255, 30, -1}));

    // Erase drops what waits.
    EXPECT_EQ(host->srvRXQueueWriteWordsAndTime(words, 5, 1), 1);
    host->srvRXQueueErase();
    EXPECT_EQ(host->srvRXQueueStatus(), 0);
    EXPECT_EQ(host->srvRXQueueRead(array), -1);
}

TEST_F(HostProcess, ClockReadingAndLastValue)
{
    // The nines make the zeros below meaningful: they can only have come from the host's answer.
    LibSystemTime time{9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(host->srvGetHiresTime(time, true));
    EXPECT_EQ(time.year, 0); // never read
    EXPECT_EQ(time.hour, 0);
    ASSERT_EQ(host->srvInit(), 0);
    EXPECT_TRUE(host->srvGetHiresTime(time));
    const QDate today = QDate::currentDate();
    EXPECT_NEAR(time.year, today.year(), 1);
    LibSystemTime last;
    // Long enough for a fresh reading to differ in its milliseconds, so equality with the first
    // reading proves that the stored value was returned.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(host->srvGetHiresTime(last, true));
    EXPECT_EQ(std::memcmp(&last, &time, sizeof time), 0);
}

TEST_F(HostProcess, PriorityClassOfEveryThreadAndBack)
{
    // A pseudo-terminal channel gives the host reader threads of the library.
    PtyPair pty;
    // The order matters: map the port, start a host that takes the map, then clear the map in this
    // process. The host keeps its own copy of the numbers.
    pty.mapTo(kCom);
    restartHost();
    HelperLibrary::instance().comPortMap().setOverrides({});
    RemoteCommChannelSrv& channel = newChannel();
    channel.setQueueID(1);
    channel.setChannelSettings(QStringLiteral("COM%1:9600,NONE,8,1").arg(kCom));
    channel.openChannel();
    ASSERT_EQ(channel.channelStatus(), COMSTAT_OPEN) << channel.channelLastError().toStdString();

    // Linux keeps the scheduling policy per thread, and /proc/<pid>/task has one folder per thread
    // id, so asking for the pid alone would miss the reader threads.
    const auto policies = [&] {
        QList<int> list;
        QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            list.append(::sched_getscheduler(tid.toInt()));
        return list;
    };
    errno = 0;
    // The host inherits its nice value from the test run, which need not be 0, so the way back is
    // measured against this reading.
    const int normalNice = ::getpriority(PRIO_PROCESS, pid);

    // Zero means the system refused. A test run without the right to raise priority then skips
    // this block, and the return to normal below is still checked.
    if (host->srvSetPriority(3) != 0) {
        // Real-time where the system allows it, else the strongest nice value.
        const QList<int> p = policies();
        EXPECT_GT(p.size(), 1);
        const bool fifo = std::all_of(p.begin(), p.end(), [](int x) { return x == SCHED_FIFO; });
        EXPECT_TRUE(fifo || ::getpriority(PRIO_PROCESS, pid) == -20);
    }
    EXPECT_NE(host->srvSetPriority(0), 0);
    for (int policy : policies())
        EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, pid), normalNice);
    EXPECT_NE(host->srvSetPriority(7), 0);
    for (int policy : policies())
        EXPECT_EQ(policy, SCHED_OTHER);
}

TEST_F(HostProcess, HostThatDiesFailsTheNextCallAndIsReleasedQuietly)
{
    ASSERT_EQ(host->srvInit(), 0);
    RemoteCommChannelSrv& channel = newChannel();
    // SIGKILL cannot be caught, so the host gets no chance to close its channels or answer; the
    // client has to notice the end from the wire.
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(host->srvRXQueueStatus(), TravinelError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s); // not the 5 s time-out
    // The host object and its channels share one connection, so once it is broken a channel that
    // was not in use at the time fails too.
    EXPECT_TRUE(host->connection()->broken());
    EXPECT_THROW(channel.channelStatus(), TravinelError);
    // Letting go of the objects does not fail; TearDown finds the process gone.
}

TEST_F(HostProcess, ClosedWireEndsTheHostAndClosesItsChannels)
{
    RemoteCommChannelSrv& server = newChannel();
    const std::uint16_t port = netpeers::freePort();
    server.setChannelSettings(QStringLiteral("SERVER:%1").arg(port));
    server.openChannel();
    ASSERT_EQ(server.channelStatus(), COMSTAT_OPEN) << server.channelLastError().toStdString();
    // Shows that the port accepts connections now, so that the refused connection at the end
    // proves the host's listener is gone. This peer is a temporary and closes at once.
    ASSERT_TRUE(netpeers::TcpPeer::connectTo(port).has_value());

    // Another program started meanwhile does not hold the wire open.
    QProcess other;
    // A child process inherits descriptors that are not marked close-on-exec. Had this one
    // received the client's end of the wire, the host would see no end of file until the sleep was
    // over.
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted(5000));

    // The client lets go without closing anything.
    channels.clear();
    host.reset();
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(netpeers::TcpPeer::connectTo(port).has_value());
    other.kill();
    other.waitForFinished(5000);
}

// Every member of a host channel answers as the program's own channel class does for
// the same settings, across the kinds of channel.
TEST_F(HostProcess, ChannelMembersAnswerAsTheLocalChannelDoes)
{
    const QStringList settings{
        QStringLiteral("127.0.0.1:5000"),
        QStringLiteral("SERVER:6000"),
        QStringLiteral("PROXY:6001"),
        QStringLiteral("UDP:127.0.0.1:7000:7001"),
        QStringLiteral("COM7:19200,EVEN,7,2"),
        QStringLiteral("PIPE:travinel-test"),
        QStringLiteral("HID:1234:5678"),
        QStringLiteral("COM7:99x,NONE"), // rejected
        QStringLiteral(""),
    };
    // The channels are configured but not opened, so the ports and devices named here need not
    // exist or be free. Both objects get the same text, and the local one sets the expected value.
    for (const QString& text : settings) {
        SCOPED_TRACE(text.toStdString());
        RemoteCommChannelSrv& remote = newChannel();
        ClLocalCommChannel local(processChannelEnvironment());
        local.setChannelSettings(text);
        remote.setChannelSettings(text);
        EXPECT_EQ(remote.channelSettings(), local.channelSettings());
        EXPECT_EQ(remote.channelStatus(), local.channelStatus());
        EXPECT_EQ(remote.channelLastError(), local.channelLastError());
        EXPECT_EQ(remote.channelLastErrNum(), local.channelLastErrNum());
        EXPECT_EQ(remote.channelType(), local.channelType());
        EXPECT_EQ(remote.channelDataMode(), local.channelDataMode());
        EXPECT_EQ(remote.IsOpen(), local.IsOpen());
        EXPECT_EQ(remote.isDevicePort(), local.isDevicePort());
        EXPECT_EQ(remote.isNetworkSocket(), local.isNetworkSocket());
        EXPECT_EQ(remote.channelName(), local.channelName());
        EXPECT_EQ(remote.channelNameShort(), local.channelNameShort());
        EXPECT_EQ(remote.rs232_settings(), local.rs232_settings());
        EXPECT_EQ(remote.readyForTransmission(), local.readyForTransmission());
        EXPECT_EQ(remote.transmitBufferEmpty(), local.transmitBufferEmpty());

        // Clearing must move both objects to the same state, which matters most for the rejected
        // settings, where there is an error to clear.
        remote.clearChannelErrors();
        local.clearChannelErrors();
        EXPECT_EQ(remote.channelStatus(), local.channelStatus());
        EXPECT_EQ(remote.channelLastError(), local.channelLastError());
    }

    // The properties with a write form, and the port helpers.
    RemoteCommChannelSrv& remote = newChannel();
    remote.setQueueID(7);
    EXPECT_EQ(remote.queueID(), 7);
    remote.setRs232_watchModemSignals(true);
    EXPECT_TRUE(remote.rs232_watchModemSignals());
    remote.setRs232_watchModemSignals(false);
    EXPECT_FALSE(remote.rs232_watchModemSignals());
    ClLocalCommChannel local(processChannelEnvironment());
    EXPECT_EQ(remote.rs232_isPortAvailable(250), local.rs232_isPortAvailable(250));
    EXPECT_EQ(remote.rs232_findNextPort(250), local.rs232_findNextPort(250));
    // With nothing received, ReadCharacter gives -1 and readData replaces the old contents by a
    // lone end mark. That is unlike srvRXQueueRead, which leaves the array alone.
    EXPECT_EQ(remote.ReadCharacter(), -1);
    QList<qint16> data{1, 2};
    remote.readData(data);
    EXPECT_EQ(data, QList<qint16>{-1});
}

TEST_F(HostProcess, TcpClientInTheHostSendsAndReceives)
{
    netpeers::TcpListener listener;
    const std::uint16_t port = listener.port();
    RemoteCommChannelSrv& channel = newChannel();
    channel.setQueueID(2);
    channel.setChannelSettings(QStringLiteral("127.0.0.1:%1").arg(port));
    channel.openChannel();
    ASSERT_EQ(channel.channelStatus(), COMSTAT_OPEN) << channel.channelLastError().toStdString();
    std::optional<netpeers::TcpPeer> peer = listener.accept(5s);
    ASSERT_TRUE(peer.has_value());
    // An open status does not yet allow sending; the server test below has an open channel without
    // a peer that is not ready. So wait for readiness before transmitting.
    ASSERT_TRUE(waitUntil([&] { return channel.readyForTransmission(); }, 5s));

    // The data cross on the way in only: the array comes back as the end mark.
    QList<qint16> words = codes(QByteArray("\x01\x02\x03", 3));
    EXPECT_TRUE(channel.srvTransmitData(words));
    EXPECT_EQ(words, QList<qint16>{-1});
    EXPECT_EQ(peer->receive(3, 5s), QByteArray("\x01\x02\x03", 3));
    // The channel member with a range sends only the range.
    QList<qint16> more = codes("xABCy");
    EXPECT_TRUE(channel.transmitData(more, 1, 3));
    EXPECT_EQ(peer->receive(3, 5s), QByteArray("ABC"));

    // What the peer sends lands in the host's queue while the host waits for calls.
    ASSERT_TRUE(peer->send(QByteArray("\x00\xFFpong", 6)));
    EXPECT_EQ(hostQueueData(2, 6), QByteArray("\x00\xFFpong", 6));

    channel.closeChannel();
    EXPECT_EQ(channel.channelStatus(), COMSTAT_CLOSED);
    EXPECT_FALSE(channel.IsOpen());
}

// What waits in a host channel's socket for a slow peer: the send queue counts the
// socket as empty, as it does for the program's own channel, while a stop's drain
// waits until it has left.
TEST_F(HostProcess, ASocketThatHoldsDataIsEmptyForTheSendQueueButNotForTheDrain)
{
    SlowPeer peer(1500ms, 6000.0);
    ASSERT_NE(peer.port(), 0);
    RemoteCommChannelSrv& channel = newChannel();
    channel.setQueueID(2);
    channel.setChannelSettings(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    channel.openChannel();
    ASSERT_EQ(channel.channelStatus(), COMSTAT_OPEN) << channel.channelLastError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return channel.readyForTransmission(); }, 5s));

    // The array holds 4001 words; the range 0 to 3999 leaves out the end mark. The same block is
    // sent 40 times, so the ranged call must leave it intact, while srvTransmitData hands it back
    // emptied.
    QList<qint16> block = codes(QByteArray(4000, 'A'));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(channel.transmitData(block, 0, 3999));
    // Both checks belong straight after the sending, while the peer has not read. A caller that
    // closes on transmitBufferEmpty() alone could cut off data still in the socket.
    EXPECT_TRUE(channel.transmitBufferEmpty());
    EXPECT_FALSE(channel.drainTransmitBuffer()) << "the peer has read nothing yet";
    EXPECT_TRUE(waitUntil([&] { return channel.drainTransmitBuffer(); }, 10s));
    channel.closeChannel();
    EXPECT_EQ(peer.received(), std::size_t(40 * 4000));
}

TEST_F(HostProcess, TcpServerInTheHostWithItsInputBuffer)
{
    RemoteCommChannelSrv& server = newChannel();
    const std::uint16_t port = netpeers::freePort();
    server.setQueueID(0); // no queue: the data wait in the channel's input buffer
    server.setChannelSettings(QStringLiteral("SERVER:%1").arg(port));
    server.openChannel();
    ASSERT_EQ(server.channelStatus(), COMSTAT_OPEN) << server.channelLastError().toStdString();
    EXPECT_FALSE(server.readyForTransmission());
    std::optional<netpeers::TcpPeer> peer = netpeers::TcpPeer::connectTo(port);
    ASSERT_TRUE(peer.has_value());
    ASSERT_TRUE(waitUntil([&] { return server.readyForTransmission(); }, 5s));
    EXPECT_EQ(server.server_remoteHost(), QStringLiteral("127.0.0.1:%1").arg(peer->localPort()));

    ASSERT_TRUE(peer->send("abc"));
    // ReadCharacter removes the character it returns and gives -1 while nothing is there, so
    // polling until 'a' loses nothing and leaves "bc" for the readData below.
    ASSERT_TRUE(waitUntil(
        [&] {
            server.processIncomingData();
            return server.ReadCharacter() == 'a';
        },
        5s));
    QList<qint16> rest;
    // An empty read yields just the end mark, size 1, so a size above 1 means data have come.
    ASSERT_TRUE(waitUntil(
        [&] {
            server.readData(rest);
            return rest.size() > 1;
        },
        5s));
    EXPECT_EQ(rest, (QList<qint16>{'b', 'c', -1}));
    ASSERT_TRUE(peer->send("zz"));
    // Gives "zz" time to reach the host; cleared too early, the bytes could arrive afterwards and
    // turn up in the next read.
    std::this_thread::sleep_for(100ms);
    server.clearInputBuffer();
    EXPECT_EQ(server.ReadCharacter(), -1);

    QList<qint16> answer = codes("ok");
    EXPECT_TRUE(server.srvTransmitData(answer));
    EXPECT_EQ(peer->receive(2, 5s), QByteArray("ok"));
}

TEST_F(HostProcess, PseudoTerminalInTheHost)
{
    PtyPair pty;
    ASSERT_FALSE(pty.slavePath().empty());
    // The program's serial-port numbers reach the host when it starts.
    pty.mapTo(kCom);
    restartHost();
    HelperLibrary::instance().comPortMap().setOverrides({});

    RemoteCommChannelSrv& channel = newChannel();
    channel.setQueueID(1);
    channel.setChannelSettings(QStringLiteral("COM%1:19200,ODD,8,1").arg(kCom));
    channel.openChannel();
    ASSERT_EQ(channel.channelStatus(), COMSTAT_OPEN)
        << channel.channelLastError().toStdString() << " " << channel.channelLastErrNum();
    EXPECT_EQ(channel.channelType(), CHNTP_COMPORT);
    EXPECT_TRUE(channel.isDevicePort());
    EXPECT_EQ(channel.rs232_settings(), QStringLiteral("19200,ODD,8,1"));
    // The line state is read from the test's own end of the terminal, so it shows what the host
    // really set and not what the channel reports.
    EXPECT_EQ(readLineState(pty.slave()).baud, 19200u);
    EXPECT_TRUE(readLineState(pty.slave()).parityOdd);
    // The host knows the port's device, the test process no longer does.
    EXPECT_TRUE(channel.rs232_isPortAvailable(kCom));
    EXPECT_EQ(channel.rs232_findNextPort(kCom), QStringLiteral("COM%1").arg(kCom));

    QList<qint16> words = codes("host");
    EXPECT_TRUE(channel.srvTransmitData(words));
    EXPECT_EQ(pty.readCount(4, 5s), (std::vector<std::uint8_t>{'h', 'o', 's', 't'}));
    EXPECT_TRUE(waitUntil([&] { return channel.transmitBufferEmpty(); }, 5s));
    // 0xFF has to come through as the data word 255, distinct from the end mark -1.
    ASSERT_TRUE(pty.writeAll({'p', 't', 'y', 0xFF}));
    EXPECT_EQ(hostQueueData(1, 4), QByteArray("pty\xFF", 4));

    // Line controls reach the terminal; the stored requests come back.
    channel.rs232_switchParity(LIB_PARITY_EVEN);
    EXPECT_FALSE(readLineState(pty.slave()).parityOdd);
    // -1 goes back to the parity of the channel settings, here ODD.
    channel.rs232_switchParity(-1);
    EXPECT_TRUE(readLineState(pty.slave()).parityOdd);
    channel.rs232_setRTSDTR(true, false);
    // The starting values are the opposite of the expected ones, so an answer that did not come
    // back over the wire would be noticed.
    bool rts = false, dtr = true;
    channel.rs232_getRTSDTR(rts, dtr);
    EXPECT_TRUE(rts);
    EXPECT_FALSE(dtr);
    bool cts = true, dsr = true, dcd = true, ring = true;
    channel.rs232_readHandshakeLines(cts, dsr, dcd, ring); // a terminal has no such lines
    // Break is switched on and off again so the line is not left in it. For a pseudo-terminal
    // these calls are only required not to turn the status into a settings error.
    channel.rs232_setBreak(true);
    channel.rs232_setBreak(false);
    EXPECT_NE(channel.channelStatus(), COMSTAT_SETTINGSERROR);

    channel.closeChannel();
    EXPECT_EQ(channel.channelStatus(), COMSTAT_CLOSED);
}

} // namespace
