// The channel access layer in both modes: local channels and the helper library, and
// a stand-in for the channel host whose channels record what reached them.
#include "comm/channelaccess.h"
#include "comm/helperlibrarybinding.h"
#include "comm/localcommchannel.h"
#include "core/travinelerror.h"
#include "platform/helperlib/helperlibrary.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A local channel that records the calls of the layer and answers from its fields.
class RecordingChannel : public ClLocalCommChannel {
public:
    RecordingChannel(ChannelEnvironment& environment, QString name)
        : ClLocalCommChannel(environment), m_name(std::move(name))
    {
    }

    // Text log of the calls in the order they came. Only the members that act are logged; the
    // questions about readiness, the empty buffer and the name leave no entry, so asking them does
    // not disturb a comparison of the whole list.
    QStringList calls;
    QList<QList<qint16>> transmitted; // the ranges handed over
    // What the questions answer. The value of accept is returned after the call has been logged
    // and its data stored, so a refused transmission still shows up in calls and transmitted.
    bool ready = true;
    bool empty = true;
    bool accept = true;

    QString channelName() const override { return m_name; }
    bool readyForTransmission() override { return ready; }
    bool transmitBufferEmpty() override { return empty; }
    // Both indexes are inclusive: 1..3 of {10, 11, 12, 13, 14, -1} stores {11, 12, 13}. With
    // endIndex below startIndex the call is logged but nothing is stored, so an empty hand-over
    // can be told from no hand-over at all. The array itself is left unchanged.
    bool transmitData(QList<qint16>& newData, std::int32_t startIndex, std::int32_t endIndex) override
    {
        calls << QStringLiteral("transmit %1..%2").arg(startIndex).arg(endIndex);
        if (endIndex >= startIndex)
            transmitted.append(newData.mid(startIndex, endIndex - startIndex + 1));
        return accept;
    }
    void clearChannelErrors() override { calls << QStringLiteral("clear"); }
    void rs232_setBreak(bool on) override { calls << QStringLiteral("break %1").arg(on); }
    void rs232_switchParity(std::int16_t parity) override { calls << QStringLiteral("parity %1").arg(parity); }
    void rs232_setRTSDTR(bool rts, bool dtr) override { calls << QStringLiteral("rts %1 dtr %2").arg(rts).arg(dtr); }

private:
    QString m_name;
};

// A host channel: its channel members go to a recording channel; srvTransmitData
// transmits what is before the end mark, as the host does.
class HostChannel : public ClCommChannelSrv {
public:
    HostChannel(ChannelEnvironment& environment, QString name) : inner(environment, std::move(name)) {}
    // Public so that a test can read inner.calls and inner.transmitted and thereby tell what
    // reached the host from what reached a local channel.
    RecordingChannel inner;
    // The arrays exactly as handed over, end mark included. They are stored before srvTransmitData
    // overwrites its argument.
    QList<QList<qint16>> srvArrays;

    std::int32_t srvInit() override { return 0; }
    // The last element is taken to be the end mark, hence the end index size - 2: {11, 12, 13, -1}
    // has four elements, so 0..2 is transmitted. An array of just the mark gives 0..-1, an empty
    // range. The argument is then replaced by a lone -1, which makes it visible if a caller passes
    // its own array instead of a copy.
    bool srvTransmitData(QList<qint16>& data) override
    {
        srvArrays.append(data);
        const bool r = inner.transmitData(data, 0, static_cast<std::int32_t>(data.size() - 2));
        data = QList<qint16>{-1};
        return r;
    }

    QString channelLastError() const override { return inner.channelLastError(); }
    std::int32_t channelLastErrNum() const override { return inner.channelLastErrNum(); }
    ChannelTypeDef channelType() const override { return inner.channelType(); }
    ChannelDataModeDef channelDataMode() const override { return inner.channelDataMode(); }
    bool IsOpen() const override { return inner.IsOpen(); }
    ChannelStatusDef channelStatus() const override { return inner.channelStatus(); }
    void setChannelSettings(const QString& s) override { inner.setChannelSettings(s); }
    QString channelSettings() const override { return inner.channelSettings(); }
    bool isDevicePort() const override { return inner.isDevicePort(); }
    bool isNetworkSocket() const override { return inner.isNetworkSocket(); }
    QString channelName() const override { return inner.channelName(); }
    QString channelNameShort() const override { return inner.channelNameShort(); }
    bool readyForTransmission() override { return inner.readyForTransmission(); }
    bool transmitBufferEmpty() override { return inner.transmitBufferEmpty(); }
    void setQueueID(std::int16_t q) override { inner.setQueueID(q); }
    std::int16_t queueID() const override { return inner.queueID(); }
    void openChannel() override { inner.openChannel(); }
    void closeChannel() override { inner.closeChannel(); }
    bool transmitData(QList<qint16>& d, std::int32_t s, std::int32_t e) override { return inner.transmitData(d, s, e); }
    void clearInputBuffer() override { inner.clearInputBuffer(); }
    void clearChannelErrors() override { inner.clearChannelErrors(); }
    void readData(QList<qint16>& d) override { inner.readData(d); }
    std::int16_t ReadCharacter() override { return inner.ReadCharacter(); }
    void processIncomingData() override { inner.processIncomingData(); }
    QString server_remoteHost() override { return inner.server_remoteHost(); }
    void rs232_setRTSDTR(bool r, bool d) override { inner.rs232_setRTSDTR(r, d); }
    void rs232_getRTSDTR(bool& r, bool& d) override { inner.rs232_getRTSDTR(r, d); }
    void rs232_readHandshakeLines(bool& a, bool& b, bool& c, bool& d) override
    {
        inner.rs232_readHandshakeLines(a, b, c, d);
    }
    void rs232_setBreak(bool b) override { inner.rs232_setBreak(b); }
    void rs232_switchParity(std::int16_t p) override { inner.rs232_switchParity(p); }
    bool rs232_isPortAvailable(std::int16_t p) override { return inner.rs232_isPortAvailable(p); }
    QString rs232_findNextPort(std::int16_t p) override { return inner.rs232_findNextPort(p); }
    QString rs232_settings() const override { return inner.rs232_settings(); }
    void setRs232_watchModemSignals(bool w) override { inner.setRs232_watchModemSignals(w); }
    bool rs232_watchModemSignals() const override { return inner.rs232_watchModemSignals(); }
};

class HostLibrary : public ClLibWrapper {
public:
    explicit HostLibrary(ChannelEnvironment& environment) : m_environment(environment) {}
    LibSystemTime clock;
    // Makes the queue read and the time read throw as if the host were gone. The other members go
    // on answering normally.
    bool fails = false;
    // Counts only the reads that ask for a new time. A read of the last value leaves it alone,
    // which lets a test see which of the two was asked for.
    int clockReads = 0;
    std::vector<QList<qint16>> records; // returned in order, each with its data count
    // Must be filled in step with records: srvRXQueueRead takes the front of both and checks only
    // records for being empty.
    std::vector<std::int32_t> counts;
    std::int32_t status = 0;
    int erased = 0;

    // Raw pointers in order of creation, so index 0 is channel 1. They are valid only as long as
    // the channels handed out by srvCreateCommChannel live, and nothing here removes an entry.
    std::vector<HostChannel*> channels; // created so far, owned by the layer

    std::int32_t srvInit() override { return 0; }
    bool srvCreateCommChannel(std::unique_ptr<ClCommChannelSrv>& channel) override
    {
        // The number is taken before the new channel is added to the list, so the first one is
        // "host 1". The raw pointer is stored before ownership moves to the caller, because c is
        // null afterwards.
        auto c = std::make_unique<HostChannel>(m_environment, QStringLiteral("host %1").arg(channels.size() + 1));
        channels.push_back(c.get());
        channel = std::move(c);
        return true;
    }
    std::int32_t srvSetPriority(std::int32_t) override { return 0; }
    std::int32_t srvRXQueueStatus() override { return status; }
    void srvRXQueueErase() override { ++erased; }
    QList<QList<qint16>> written; // srvRXQueueWriteWordsAndTime's arrays
    // The words are stored whatever the result. The answer is 1 only for a size that is not
    // negative and a queueID above 0, so a test that sees 1 also knows that the layer passed a
    // usable size and source.
    std::int32_t srvRXQueueWriteWordsAndTime(QList<qint16>& words, std::int32_t lSize, std::int16_t queueID) override
    {
        written.append(words);
        return lSize >= 0 && queueID > 0 ? 1 : 0;
    }
    // Returns the number of data words, not the length of the record, and -1 when no record is
    // left. On failure it throws before the record or the lists are touched.
    std::int32_t srvRXQueueRead(QList<qint16>& record) override
    {
        if (fails)
            throw TravinelError(TravinelError::ProcessingError, QStringLiteral("host"), QStringLiteral("gone"));
        if (records.empty())
            return -1;
        record = records.front();
        records.erase(records.begin());
        const std::int32_t n = counts.front();
        counts.erase(counts.begin());
        return n;
    }
    // Gives the current clock value in both cases, even for the last value. A test can therefore
    // change the clock without a new read being counted and see whether the layer works out its
    // time from the block it got back.
    bool srvGetHiresTime(LibSystemTime& time, bool useLastValue) override
    {
        if (fails)
            throw TravinelError(TravinelError::ProcessingError, QStringLiteral("host"), QStringLiteral("gone"));
        if (!useLastValue)
            ++clockReads;
        time = clock;
        return true;
    }

private:
    ChannelEnvironment& m_environment;
};

// The local clock, set by the test.
class SetClock : public HelperLibraryFunctions {
public:
    // Stays as it is until a test assigns it, so two reads without an assignment in between give
    // the same time to the millisecond.
    LibSystemTime now;
    std::int32_t libInit() override { return HelperLibraryBinding::kRequiredVersion; }
    std::int32_t libInitHiresTime(std::int32_t) override { return 0; }
    std::int32_t libGetHiresTime(LibSystemTime* time) override
    {
        *time = now;
        return 1;
    }
    std::int32_t SioSystemError(char*, std::int32_t) override { return 0; }
};

// Builds a time on a fixed month, by default 5 March 2024. The day is a parameter for the cases
// that cross midnight or need another date. As milliseconds of the day, 10:20:30.400 is 36000000 +
// 1200000 + 30000 + 400 = 37230400, the number several tests expect.
LibSystemTime timeOfDay(int h, int m, int s, int ms, int day = 5)
{
    LibSystemTime t;
    t.year = 2024;
    t.month = 3;
    t.day = static_cast<std::int16_t>(day);
    t.hour = static_cast<std::int16_t>(h);
    t.minute = static_cast<std::int16_t>(m);
    t.second = static_cast<std::int16_t>(s);
    t.milliseconds = static_cast<std::int16_t>(ms);
    return t;
}

// Starts every test with the local channels in place and the host not started; enterHostMode
// switches over. The raw pointers to the local channels remain in use after the switch, because
// the tests check that those channels then receive nothing.
class ChannelAccessLayer : public ::testing::Test {
protected:
    ChannelAccessLayer() : binding(library, &clock), environment(binding), access(binding, environment)
    {
        // Channel 1, channel 2, then the side channels 3 to 10.
        access.setChannelFactory([this](ChannelEnvironment& env) -> std::unique_ptr<ClCommChannel> {
            // The factory is not told which channel it makes, so it counts. This relies on the
            // layer creating channel 1 first, then channel 2, then the side channels in ascending
            // order.
            ++made;
            auto c = std::make_unique<RecordingChannel>(env, made <= 2 ? QStringLiteral("local %1").arg(made)
                                                                   : QStringLiteral("side %1").arg(made));
            // The side channels are stored under their zero-based index, so channel 5 is sides[4].
            // That is also the index transmitOnChannel takes. The entries 0 and 1 stay null, since
            // those channels are kept in local1 and local2.
            if (made <= 2)
                (made == 1 ? local1 : local2) = c.get();
            else
                sides[made - 1] = c.get();
            return c;
        });
        // Has to follow setChannelFactory, otherwise the channels would not be the recording ones
        // and local1, local2 and sides would stay null.
        access.createCommChannelObjects();
    }

    // A failed ASSERT in here leaves only this function, not the calling test. The host pointers
    // are set last and are null until then.
    void enterHostMode()
    {
        ASSERT_TRUE(access.startExternalChannelHost([this] {
            auto lib = std::make_unique<HostLibrary>(environment);
            // Ownership goes to the layer with the return, so the raw pointer has to be taken
            // before it. The tests use it to set the clock, the records and the failure.
            hostLib = lib.get();
            return lib;
        }));
        ASSERT_TRUE(access.externalHostMode());
        // Relies on the start having created both host channels already, channel 1 before channel
        // 2.
        host1 = hostLib->channels[0];
        host2 = hostLib->channels[1];
    }

    // The members are built in the order declared here. The binding gets the library and the
    // address of this clock, the environment gets the binding, and access gets both, so moving a
    // declaration could hand over an object that does not exist yet.
    SetClock clock;
    HelperLibrary library;
    HelperLibraryBinding binding;
    ChannelEnvironment environment;
    ChannelAccess access;
    RecordingChannel* local1 = nullptr;
    RecordingChannel* local2 = nullptr;
    RecordingChannel* sides[10] = {};
    HostChannel* host1 = nullptr;
    HostChannel* host2 = nullptr;
    HostLibrary* hostLib = nullptr;
    int made = 0;
};

// codes[first..last] (empty when last < first).
std::span<const qint16> range(const QList<qint16>& codes, int first, int last)
{
    // The span points into codes and copies nothing, so the list must outlive it. The length is
    // cut off at zero: 1..3 gives 3 elements, 3..2 gives 3 - 4 + 2 - 1 + 0 = 0 and not a huge
    // size.
    return std::span<const qint16>(codes.constData() + first, static_cast<size_t>(std::max(0, last - first + 1)));
}

// Appends the end mark -1, so five values give a list of six and index 5 is the mark.
QList<qint16> codes(std::initializer_list<qint16> values)
{
    QList<qint16> c(values);
    c.append(-1);
    return c;
}

} // namespace

// The same table is run in both modes. Numbers 1 and 2 change their object with the mode, 3 to 10
// keep theirs, and 0, -1 and 11 must give null in both.
TEST_F(ChannelAccessLayer, ChannelNumbersGiveTheObjectInUse)
{
    const struct {
        int number;
        QString localName; // "" : none
        QString hostName;
    } cases[] = {
        {1, QStringLiteral("local 1"), QStringLiteral("host 1")},
        {2, QStringLiteral("local 2"), QStringLiteral("host 2")},
        {3, QStringLiteral("side 3"), QStringLiteral("side 3")},
        {10, QStringLiteral("side 10"), QStringLiteral("side 10")},
        {11, QString(), QString()},
        {0, QString(), QString()},
        {-1, QString(), QString()},
    };
    // Turns a null channel into an empty name, so that "no such channel" can stand in the table
    // like any other expectation.
    auto nameOf = [&](int n) {
        ClCommChannel* c = access.getCommChannel(n);
        return c ? c->channelName() : QString();
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameOf(c.number), c.localName) << c.number;
    enterHostMode();
    for (const auto& c : cases)
        EXPECT_EQ(nameOf(c.number), c.hostName) << c.number;
    EXPECT_EQ(access.getChannel1Name(), QStringLiteral("host 1"));
    EXPECT_EQ(access.getChannel2Name(), QStringLiteral("host 2"));
    // Going back to local mode must bring back the local objects. The channel is looked up anew
    // here, because the pointers to the host's objects are no longer to be relied on after the
    // release.
    access.releaseExternalChannelHost();
    EXPECT_FALSE(access.externalHostMode());
    EXPECT_EQ(nameOf(1), QStringLiteral("local 1"));
}

TEST_F(ChannelAccessLayer, Channel1MembersGoToTheChannelInUse)
{
    // One run of the five calls for both modes, so the same expected list can be compared with the
    // local and with the host channel. The two clear calls go to different channels, which is why
    // channel 2 logs a single entry.
    auto exercise = [&] {
        access.channelSetBreak(true);
        access.channelSwitchParity(3);
        access.channelSetRtsDtr(true, false);
        access.clearChannel1Errors();
        access.clearChannel2Errors();
    };
    // Only the local channel says no; the host channel keeps its default of true. The opposite
    // answers in the two modes prove which object was asked.
    local1->ready = false;
    local1->empty = false;
    EXPECT_FALSE(access.channelReadyForTransmission());
    EXPECT_FALSE(access.channelTransmitBufferEmpty());
    exercise();
    const QStringList expected{QStringLiteral("break 1"), QStringLiteral("parity 3"), QStringLiteral("rts 1 dtr 0"),
                               QStringLiteral("clear")};
    EXPECT_EQ(local1->calls, expected);
    EXPECT_EQ(local2->calls, QStringList{QStringLiteral("clear")});

    enterHostMode();
    // Removes the entries of the local run. What is in the list after the second run would then
    // have come from a call that went to the wrong object.
    local1->calls.clear();
    EXPECT_TRUE(access.channelReadyForTransmission());
    EXPECT_TRUE(access.channelTransmitBufferEmpty());
    exercise();
    EXPECT_TRUE(local1->calls.isEmpty());
    EXPECT_EQ(host1->inner.calls, expected);
    EXPECT_EQ(host2->inner.calls, QStringList{QStringLiteral("clear")});
}

TEST_F(ChannelAccessLayer, TransmitByIndex)
{
    // transmitOnChannel takes a zero-based index: 0 is channel 1, 4 is side channel 5 and 9 is the
    // last one. The result is the channel's own answer, which the refusal by sides[4] shows.
    QList<qint16> data = codes({10, 11, 12, 13, 14});
    EXPECT_TRUE(access.transmitOnChannel(0, range(data, 1, 3)));
    EXPECT_EQ(local1->transmitted, QList<QList<qint16>>{QList<qint16>({11, 12, 13})});
    EXPECT_TRUE(access.transmitOnChannel(1, range(data, 0, 0)));
    EXPECT_EQ(local2->transmitted.size(), 1);
    EXPECT_TRUE(access.transmitOnChannel(4, range(data, 2, 2))); // side channel 5
    EXPECT_EQ(sides[4]->transmitted, QList<QList<qint16>>{QList<qint16>({12})});
    sides[4]->accept = false;
    EXPECT_FALSE(access.transmitOnChannel(4, range(data, 2, 2)));
    // Beyond the side channels or negative: nothing is sent.
    EXPECT_TRUE(access.transmitOnChannel(9, range(data, 0, 1)));
    EXPECT_FALSE(access.transmitOnChannel(10, range(data, 0, 1)));
    EXPECT_FALSE(access.transmitOnChannel(-1, range(data, 0, 1)));

    // The host gets a copy of the range closed by -1; an empty range is not sent.
    enterHostMode();
    // The range 1..3 reaches the host as {11, 12, 13, -1}. The host channel cuts the mark off
    // again, so its inner channel gets the same three codes as the local channel did.
    EXPECT_TRUE(access.transmitOnChannel(0, range(data, 1, 3)));
    EXPECT_EQ(host1->srvArrays, QList<QList<qint16>>{QList<qint16>({11, 12, 13, -1})});
    EXPECT_EQ(host1->inner.transmitted, QList<QList<qint16>>{QList<qint16>({11, 12, 13})});
    EXPECT_EQ(data, codes({10, 11, 12, 13, 14})); // the caller's array is untouched
    // The range 3..2 is empty. The result is false and srvTransmitData is not called at all, which
    // the empty srvArrays confirms.
    EXPECT_FALSE(access.transmitOnChannel(1, range(data, 3, 2)));
    EXPECT_TRUE(host2->srvArrays.isEmpty());
    // Side channels stay local.
    EXPECT_TRUE(access.transmitOnChannel(2, range(data, 0, 0)));
    EXPECT_EQ(sides[2]->transmitted.size(), 1);
}

TEST_F(ChannelAccessLayer, ElapsedTimeAcrossMidnight)
{
    // The expected value is now minus since, plus one day of 86400000 ms when the difference is
    // below -1000. In the first row 100 - 86399900 = -86399800, and with the day added 200. The
    // rows for -1000 and -1001 pin the limit from both sides.
    const struct {
        LibSystemTime now;
        std::int32_t since;
        std::int32_t elapsed;
    } cases[] = {
        {timeOfDay(0, 0, 0, 100, 6), 86399900, 200},        // 23:59:59.900 read at 00:00:00.100
        {timeOfDay(12, 0, 0, 0), 43200500, -500},            // 500 ms in the future: no day added
        {timeOfDay(12, 0, 0, 0), 43201000, -1000},
        {timeOfDay(12, 0, 0, 0), 43201001, 86400000 - 1001}, // beyond -1000: a day in between
        {timeOfDay(10, 20, 30, 400), 0, 37230400},
    };
    for (const auto& c : cases) {
        // The clock is set before each call and the last argument is false, so the result has to
        // follow the new time and not the one left from the previous row.
        clock.now = c.now;
        EXPECT_EQ(access.getElapsedMs(c.since, false), c.elapsed) << c.since;
    }
}

TEST_F(ChannelAccessLayer, CurrentTimeComesFromTheClockOfTheMode)
{
    clock.now = timeOfDay(10, 20, 30, 400);
    EXPECT_EQ(access.getTimeOfDayMs(), 37230400);
    EXPECT_EQ(access.currentMilliseconds(), 400);
    // The calendar time has whole seconds; the 400 ms are available only through
    // currentMilliseconds.
    EXPECT_EQ(access.currentDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));

    // With the last value the time stays, except that handing data to channel 1 or 2
    // takes the time of the hand-over, which the send path then reads this way.
    clock.now = timeOfDay(11, 0, 0, 0);
    EXPECT_TRUE(access.updateHiresTime(true));
    EXPECT_EQ(access.currentMsOfDay(), 37230400);
    QList<qint16> data = codes({1});
    // The hand-over takes 11:00:00.000, which is 39600000 ms. The clock is moved on by 500 ms
    // afterwards, so a later read of the last value that took a new time would give 39600500 and
    // fail the test.
    ASSERT_TRUE(access.transmitOnChannel(0, range(data, 0, 0)));
    clock.now = timeOfDay(11, 0, 0, 500);
    EXPECT_TRUE(access.updateHiresTime(true));
    EXPECT_EQ(access.currentMsOfDay(), 39600000);

    enterHostMode();
    // 01:02:03.004 is 3600000 + 120000 + 3000 + 4 = 3723004 ms, far from the local clock's 11:00,
    // so a time taken from the wrong clock would be noticed.
    hostLib->clock = timeOfDay(1, 2, 3, 4);
    EXPECT_TRUE(access.updateHiresTime(false));
    EXPECT_EQ(hostLib->clockReads, 1);
    EXPECT_EQ(access.currentMsOfDay(), 3723004);
    // The host is asked for its last value; the time is recomputed from the block.
    hostLib->clock = timeOfDay(1, 2, 3, 999);
    EXPECT_TRUE(access.updateHiresTime(true));
    EXPECT_EQ(hostLib->clockReads, 1);
    EXPECT_EQ(access.currentMsOfDay(), 3723999);
    // A host that cannot be reached leaves the last time.
    hostLib->fails = true;
    // The host throws here, and the layer turns that into false. The time of day and the calendar
    // time must both stay at the last good reading.
    EXPECT_FALSE(access.updateHiresTime(false));
    EXPECT_EQ(access.currentMsOfDay(), 3723999);
    EXPECT_EQ(access.currentDateTime(), QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3)));
}

// The calendar time is kept while the second stays; every other field moves it.
TEST_F(ChannelAccessLayer, CalendarTimeFollowsEveryChangeOfTheSecond)
{
    struct Reading {
        LibSystemTime time;
        QDateTime expected;
    };
    const QDate day(2024, 3, 5);
    // From one row to the next a single field changes, apart from the first step where only the
    // milliseconds do. A layer that compared the seconds alone would keep the old calendar time in
    // the rows where the minute, the hour or the day moves.
    const Reading readings[] = {
        {timeOfDay(10, 20, 30, 0), QDateTime(day, QTime(10, 20, 30))},
        {timeOfDay(10, 20, 30, 999), QDateTime(day, QTime(10, 20, 30))},
        {timeOfDay(10, 20, 31, 0), QDateTime(day, QTime(10, 20, 31))},
        {timeOfDay(10, 21, 31, 0), QDateTime(day, QTime(10, 21, 31))},
        {timeOfDay(11, 21, 31, 0), QDateTime(day, QTime(11, 21, 31))},
        {timeOfDay(11, 21, 31, 0, 6), QDateTime(day.addDays(1), QTime(11, 21, 31))},
    };
    for (const Reading& r : readings) {
        clock.now = r.time;
        // The getters below report what this call stored, so it has to come first in each round.
        ASSERT_TRUE(access.updateHiresTime(false));
        EXPECT_EQ(access.currentDateTime(), r.expected);
        EXPECT_EQ(access.currentMilliseconds(), r.time.milliseconds);
    }
}

TEST_F(ChannelAccessLayer, SimulatedRecordsGoIntoTheQueueOfTheMode)
{
    const LibSystemTime time = timeOfDay(9, 8, 7, 654, 14);
    // The last code does not fit into a byte. It must come through the queue as a full word in
    // both modes.
    const qint16 codes[] = {'h', 'i', 0x1FF};
    ASSERT_EQ(access.writeRxRecord(2, time, codes), 1);
    std::vector<std::int16_t> buffer(8288, 0);
    // The count covers the three codes and not the end mark, which still follows them in the
    // buffer.
    ASSERT_EQ(access.readRxRecord(buffer), 3);
    EXPECT_EQ(buffer[RXW_SOURCE], 2);
    EXPECT_EQ(buffer[RXW_DAY], 14);
    EXPECT_EQ(buffer[RXW_HOUR], 9);
    EXPECT_EQ(buffer[RXW_MILLISECOND], 654);
    EXPECT_EQ(buffer[RXW_LINESTATUS], 0);
    EXPECT_EQ((std::vector<std::int16_t>(buffer.begin() + RXW_DATA, buffer.begin() + RXW_DATA + 4)),
              (std::vector<std::int16_t>{'h', 'i', 0x1FF, -1}));
    EXPECT_LT(access.writeRxRecord(-1, time, codes), 0) << "no such source";

    enterHostMode();
    ASSERT_EQ(access.writeRxRecord(1, time, codes), 1);
    ASSERT_EQ(hostLib->written.size(), 1);
    // The array holds the date, the time of day in four words, a zero, the codes and the end mark.
    // The source is not among the words; it travels as the separate queueID argument, and the
    // result of 1 above shows that it was positive.
    EXPECT_EQ(hostLib->written[0], (QList<qint16>{2024, 3, 14, 9, 8, 7, 654, 0, 'h', 'i', 0x1FF, -1}));
    EXPECT_EQ(library.libRXQueueStatus(), 0) << "nothing went into the program's own queue";
}

TEST_F(ChannelAccessLayer, ReceiveQueueOfTheMode)
{
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    // Written straight into the library's queue, past the access layer, so the reads below show
    // that local mode uses this very queue.
    ASSERT_EQ(library.libRXQueueWriteBytes(bytes, 3, 2), 1);
    EXPECT_EQ(access.getRxQueueStatus(), 1);
    // The filler makes it possible to see which words a read has written and which it left alone.
    std::vector<std::int16_t> buffer(8288, 0x7777);
    EXPECT_EQ(access.readRxRecord(buffer), 3);
    EXPECT_EQ(buffer[RXW_SOURCE], 2);
    EXPECT_EQ((std::vector<std::int16_t>(buffer.begin() + RXW_DATA, buffer.begin() + RXW_DATA + 4)),
              (std::vector<std::int16_t>{'a', 'b', 'c', -1}));
    EXPECT_EQ(access.readRxRecord(buffer), -1);
    ASSERT_EQ(library.libRXQueueWriteBytes(bytes, 3, 4), 1);
    access.eraseRxQueue();
    EXPECT_EQ(access.getRxQueueStatus(), 0);

    enterHostMode();
    // Nine words of header come before the data. With two codes and the end mark the record needs
    // 9 + 2 + 1 = 12 words, so the extra word is at index 12 and must not reach the buffer.
    QList<qint16> record(9, 0);
    record[RXW_SOURCE] = 1;
    record << 'x' << 'y' << -1 << 0x5555; // one more word than the record needs
    hostLib->records.push_back(record);
    hostLib->counts.push_back(2);
    hostLib->status = 2;
    EXPECT_EQ(access.getRxQueueStatus(), 2);
    std::fill(buffer.begin(), buffer.end(), std::int16_t(0x7777));
    EXPECT_EQ(access.readRxRecord(buffer), 2);
    EXPECT_EQ(buffer[RXW_SOURCE], 1);
    EXPECT_EQ(buffer[RXW_DATA], 'x');
    EXPECT_EQ(buffer[RXW_DATA + 2], -1);
    EXPECT_EQ(buffer[RXW_DATA + 3], 0x7777); // only n + 10 words are copied
    EXPECT_EQ(access.readRxRecord(buffer), -1);
    access.eraseRxQueue();
    EXPECT_EQ(hostLib->erased, 1);
    // A host that cannot be reached: the caller's error handling takes over.
    hostLib->fails = true;
    // Unlike updateHiresTime, which answers false, the read lets the host's exception through.
    EXPECT_THROW(access.readRxRecord(buffer), TravinelError);
}
