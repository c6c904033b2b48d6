// The host's objects served in-process: the entry object's members with a helper
// library and a priority control that the test plays, and how the server answers
// calls it cannot serve.
#include "channelhost/channelhostserver.h"
#include "channelhost/hostentry.h"
#include "comm/commchanneltypes.h"
#include "comm/helperlibrarybinding.h"
#include "platform/helperlib/helperlibrary.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace hostwire;
using channelhost::ChannelHostServer;
using channelhost::HostEntry;

namespace {

// Stands in for the native helper library. Tests steer it through version and can tell from
// clockReads whether a call reached the clock or was answered from a stored reading.
class FakeLibrary : public HelperLibraryFunctions {
public:
    // Works out to 0x020404, a version srvInit accepts, so tests that leave it alone get 0 from
    // srvInit.
    std::int32_t version = 2 * 65536 + 4 * 256 + 4;
    int clockReads = 0;
    std::int32_t libInit() override { return version; }
    std::int32_t libInitHiresTime(std::int32_t) override { return 0; }
    std::int32_t libGetHiresTime(LibSystemTime* time) override
    {
        // Counted before the time is filled in, so the first reading carries 1 in its milliseconds
        // and the second would carry 2. That lets a test tell one reading from another.
        ++clockReads;
        *time = LibSystemTime{2026, 3, 6, 14, 9, 26, 53, std::int16_t(clockReads)};
        return 1;
    }
    std::int32_t SioSystemError(char*, std::int32_t) override { return 0; }
};

// Plays the priority control: it notes what was asked for and then accepts, refuses or throws as
// the test has set it.
class FakePriority : public PriorityControl {
public:
    bool accept = true;
    bool raise = false;
    QList<PriorityClass> requests;
    bool setPriorityClass(PriorityClass c) override
    {
        // The throw comes before the append, so a call that raises leaves no trace in requests,
        // while a refused one is still recorded.
        if (raise)
            throw std::runtime_error("priority refused outright");
        requests.append(c);
        return accept;
    }
};

class Entry : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not in the order of this list. The binding
    // takes helperLibrary and the address of library, and the entry takes the binding, priority
    // and environment, so those must stay declared ahead of their users.
    Entry() : binding(helperLibrary, &library), environment(binding), entry(binding, priority, environment) {}

    // The entry's queue: a library of the test's own.
    HelperLibrary helperLibrary;
    FakeLibrary library;
    FakePriority priority;
    HelperLibraryBinding binding;
    ChannelEnvironment environment;
    HostEntry entry;
};

TEST_F(Entry, InitAcceptsOnlyItsLibraryVersions)
{
    struct Case {
        std::int32_t version;
        std::int32_t expected;
    };
    // The cases sit on the edges of the accepted range: 0x020403 is one below the lowest good
    // version, 0x020500 and 0x010404 differ in a higher byte, and 0x0204FF shows that the last
    // byte may be larger than 04.
    const Case cases[] = {
        {0x020403, -2}, {0x020500, -2}, {0x010404, -2}, {0x020404, 0}, {0x0204FF, 0},
    };
    for (const Case& c : cases) {
        library.version = c.version;
        // Each version gets a new entry, so the state left by an earlier srvInit cannot affect the
        // result.
        HostEntry fresh(binding, priority, environment);
        EXPECT_EQ(fresh.srvInit(QString()), c.expected) << std::hex << c.version;
        // Holds for the refused versions too: an answer of -2 still leaves the entry marked as
        // initialised.
        EXPECT_TRUE(fresh.initialised());
    }
}

TEST_F(Entry, BeforeInitTheQueueAndChannelMembersChangeNothing)
{
    // Eight words of time come first, then the data words 65 and 66, then -1. The size passed
    // along with the array is 2, as it counts the data words alone.
    QList<qint16> words{2026, 3, 14, 12, 0, 0, 0, 0, 65, 66, -1};
    // Written to the helper library directly, because the entry's own write does nothing before
    // srvInit. The waiting record is what makes the refusals below meaningful: an erase or read
    // that got through would change the counts.
    ASSERT_EQ(helperLibrary.libRXQueueWriteWordsAndTime(words.constData(), 2, 1), 1); // a record waits

    std::unique_ptr<channelhost::HostChannel> channel;
    EXPECT_FALSE(entry.srvCreateCommChannel(channel));
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(entry.srvRXQueueErase(), 0);
    QList<qint16> array{7, 7};
    EXPECT_EQ(entry.srvRXQueueRead(array), 0);
    // A refused read must leave the caller's array as it was, not clear it.
    EXPECT_EQ(array, (QList<qint16>{7, 7}));
    EXPECT_EQ(entry.srvRXQueueWriteWordsAndTime(words, 2, 1), 0);
    // Status and byte count need no init: the one record is still there.
    EXPECT_EQ(entry.srvRXQueueStatus(), 1);
    EXPECT_EQ(entry.srvRXQueueBytes(), 2);

    // From here the same calls succeed. The read returns 2, the data size of the record queued at
    // the start, and the array grows from 2 elements to 12.
    ASSERT_EQ(entry.srvInit(QString()), 0);
    EXPECT_TRUE(entry.srvCreateCommChannel(channel));
    EXPECT_NE(channel, nullptr);
    EXPECT_EQ(entry.srvRXQueueRead(array), 2);
    EXPECT_EQ(array.size(), 12);
}

TEST_F(Entry, QueueWriteRefusesAnArrayShorterThanItsSize)
{
    ASSERT_EQ(entry.srvInit(QString()), 0);
    // Ten elements: eight for the time, one data word and the closing -1. That is enough for size
    // 1 but far too short for size 100.
    const QList<qint16> shortArray{2026, 3, 14, 12, 0, 0, 0, 0, 65, -1};
    EXPECT_EQ(entry.srvRXQueueWriteWordsAndTime(shortArray, 100, 1), 0);
    EXPECT_EQ(entry.srvRXQueueWriteWordsAndTime(shortArray, -1, 1), 0);
    // Still 0, so neither refused write left a partial record in the queue.
    EXPECT_EQ(entry.srvRXQueueStatus(), 0);
    EXPECT_EQ(entry.srvRXQueueWriteWordsAndTime(shortArray, 1, 1), 1);
    EXPECT_EQ(entry.srvRXQueueStatus(), 1);
}

TEST_F(Entry, PriorityLevelsAndRefusal)
{
    struct Case {
        std::int32_t level;
        PriorityClass expected;
    };
    // Levels 1 to 3 have classes of their own; 0, 7 and -1 stand for values outside that range,
    // which fall back to Normal and still report success.
    const Case cases[] = {{1, PriorityClass::Idle},   {2, PriorityClass::High},  {3, PriorityClass::Realtime},
                          {0, PriorityClass::Normal}, {7, PriorityClass::Normal}, {-1, PriorityClass::Normal}};
    for (const Case& c : cases) {
        EXPECT_EQ(entry.srvSetPriority(c.level), 1) << c.level;
        EXPECT_EQ(priority.requests.last(), c.expected) << c.level;
        EXPECT_EQ(entry.priorityClass(), c.expected) << c.level;
    }
    // A refusal is reported as 0 and is not fatal: the class is still noted.
    priority.accept = false;
    EXPECT_EQ(entry.srvSetPriority(3), 0);
    EXPECT_EQ(entry.priorityClass(), PriorityClass::Realtime);
}

TEST_F(Entry, ClockKeepsItsLastReadingForUseLastValue)
{
    // Filled with ones so that the zeros expected below prove the call wrote to it.
    LibSystemTime time{1, 1, 1, 1, 1, 1, 1, 1};
    // Never read: all zero, and still true.
    EXPECT_TRUE(entry.srvGetHiresTime(time, true));
    EXPECT_EQ(time.year, 0);
    EXPECT_EQ(time.milliseconds, 0);
    EXPECT_EQ(library.clockReads, 0);

    EXPECT_TRUE(entry.srvGetHiresTime(time, false));
    EXPECT_EQ(time.year, 2026);
    EXPECT_EQ(time.milliseconds, 1);
    // A second variable, so its 1 must come from the entry's stored reading. A new reading of the
    // clock would have given 2 and raised clockReads.
    LibSystemTime again;
    EXPECT_TRUE(entry.srvGetHiresTime(again, true));
    EXPECT_EQ(again.milliseconds, 1);
    EXPECT_EQ(library.clockReads, 1);
}

// ---- The server's answers -----------------------------------------------------------

class Served : public ::testing::Test {
protected:
    Served() : server(helperLibrary, priority, &library) {}

    // Serves one request in-process and returns its answer, checking that the answer repeats the
    // call id. Not for Release frames, which get no answer; those go to server.serve directly.
    Frame call(qint32 object, qint32 member, const QByteArray& args = {}, FrameKind kind = FrameKind::Call)
    {
        Frame request;
        // Raised before use, so ids start at 1 and differ between the calls of a test, which gives
        // the id check below its force.
        request.callId = ++callId;
        request.objectId = object;
        request.memberId = member;
        request.kind = kind;
        request.arguments = args;
        const std::optional<Frame> answer = server.serve(request);
        EXPECT_TRUE(answer.has_value());
        EXPECT_EQ(answer->callId, request.callId);
        return *answer;
    }
    // Reads just the leading value of an answer. For a Fault frame that is the fault code, so the
    // same helper serves results and faults.
    template <typename T>
    static T first(const Frame& answer)
    {
        QDataStream in(answer.arguments);
        prepareStream(in);
        T value{};
        in >> value;
        return value;
    }
    // Packs the values from left to right, the order in which the member reads them. The stream
    // must be prepared before the first value is written, as it is on the reading side.
    template <typename... T>
    static QByteArray args(const T&... values)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        prepareStream(out);
        (out << ... << values);
        return bytes;
    }
    static QString faultText(const Frame& answer)
    {
        QDataStream in(answer.arguments);
        prepareStream(in);
        // The code precedes the text in a fault, so it has to be read first even though it is not
        // used here.
        qint32 code = 0;
        QString text;
        in >> code >> text;
        return text;
    }

    HelperLibrary helperLibrary;
    FakeLibrary library;
    FakePriority priority;
    ChannelHostServer server;
    quint32 callId = 0;
};

TEST_F(Served, ObjectsComeAndGoByTheirIds)
{
    // The host object is the starting point: it creates the entry and answers with the id by which
    // later calls address it.
    const qint32 entryId = first<qint32>(call(kHostObject, qint32(HostMember::createLibWrapper)));
    EXPECT_GT(entryId, 0);
    // The entry refuses to create a channel until srvInit has been called.
    ASSERT_EQ(first<qint32>(call(entryId, qint32(LibWrapperMember::srvInit), args(QString()))), 0);
    const Frame created = call(entryId, qint32(LibWrapperMember::srvCreateCommChannel));
    QDataStream in(created.arguments);
    prepareStream(in);
    bool ok = false;
    qint32 channelId = 0;
    in >> ok >> channelId;
    ASSERT_TRUE(ok);
    EXPECT_NE(channelId, entryId);
    // The entry and the channel; the host object itself is not counted.
    EXPECT_EQ(server.objectCount(), 2);

    // The channel answers by its id; a released id is gone.
    EXPECT_EQ(call(channelId, qint32(CommChannelMember::channelStatus)).kind, FrameKind::Reply);
    // Built by hand because call() expects an answer and a release has none. Its effect shows in
    // the object count, which drops from 2 to 1.
    Frame release;
    release.objectId = channelId;
    release.kind = FrameKind::Release;
    EXPECT_FALSE(server.serve(release).has_value());
    EXPECT_EQ(server.objectCount(), 1);
    const Frame gone = call(channelId, qint32(CommChannelMember::channelStatus));
    EXPECT_EQ(gone.kind, FrameKind::Fault);
    EXPECT_EQ(first<qint32>(gone), qint32(FAULT_NO_OBJECT));
}

// A member that fails outright answers with a fault, which the client reports as a
// failed call, instead of a neutral value.
TEST_F(Served, AMemberThatRaisesIsAFaultOfTheCall)
{
    const qint32 entryId = first<qint32>(call(kHostObject, qint32(HostMember::createLibWrapper)));
    // Makes the control throw inside srvSetPriority. The server must catch it and carry the
    // exception's text back in the fault.
    priority.raise = true;
    const Frame answer = call(entryId, qint32(LibWrapperMember::srvSetPriority), args(qint32(2)));
    EXPECT_EQ(answer.kind, FrameKind::Fault);
    EXPECT_EQ(first<qint32>(answer), qint32(FAULT_RAISED));
    EXPECT_EQ(faultText(answer), QStringLiteral("priority refused outright"));
    // The same call on the same entry now returns 1, so the fault ended that call alone and not
    // the object.
    priority.raise = false;
    EXPECT_EQ(first<qint32>(call(entryId, qint32(LibWrapperMember::srvSetPriority), args(qint32(2)))), 1);
}

TEST_F(Served, CallsThatCannotBeServedAreFaults)
{
    const qint32 entryId = first<qint32>(call(kHostObject, qint32(HostMember::createLibWrapper)));
    call(entryId, qint32(LibWrapperMember::srvInit), args(QString()));
    const Frame created = call(entryId, qint32(LibWrapperMember::srvCreateCommChannel));
    QDataStream in(created.arguments);
    prepareStream(in);
    bool ok = false;
    qint32 channelId = 0;
    in >> ok >> channelId;

    // One request with the fault code it must produce; what names the row when a check fails.
    struct Case {
        const char* what;
        qint32 object;
        qint32 member;
        QByteArray arguments;
        FrameKind kind;
        qint32 code;
    };
    // The ids must be real ones for all rows but the first, or FAULT_NO_OBJECT would hide the
    // fault being tested. The Put row on the entry passes a well-formed level, so its refusal is
    // due to the kind and not to the arguments.
    const Case cases[] = {
        {"unknown object", 999, 1, {}, FrameKind::Call, FAULT_NO_OBJECT},
        {"unknown entry member", entryId, 77, {}, FrameKind::Call, FAULT_NO_MEMBER},
        {"unknown channel member", channelId, 0, {}, FrameKind::Call, FAULT_NO_MEMBER},
        // 22..27, the settings parsers, are answered by the program's side itself.
        {"a settings parser", channelId, 24, args(QStringLiteral("COM1")), FrameKind::Call, FAULT_NO_MEMBER},
        {"write form of a method", channelId, qint32(CommChannelMember::openChannel), {}, FrameKind::Put,
         FAULT_NO_MEMBER},
        {"write form on the entry", entryId, qint32(LibWrapperMember::srvSetPriority), args(qint32(3)),
         FrameKind::Put, FAULT_NO_MEMBER},
        {"host member other than creation", kHostObject, 2, {}, FrameKind::Call, FAULT_NO_MEMBER},
        {"arguments missing", entryId, qint32(LibWrapperMember::srvSetPriority), {}, FrameKind::Call,
         FAULT_BAD_ARGUMENTS},
        {"arguments cut short", channelId, qint32(CommChannelMember::rs232_setRTSDTR), args(true), FrameKind::Call,
         FAULT_BAD_ARGUMENTS},
        {"answer kind as a call", entryId, 1, {}, FrameKind::Reply, FAULT_NO_MEMBER},
    };
    for (const Case& c : cases) {
        const Frame answer = call(c.object, c.member, c.arguments, c.kind);
        EXPECT_EQ(answer.kind, FrameKind::Fault) << c.what;
        EXPECT_EQ(first<qint32>(answer), c.code) << c.what;
    }
    // Two rows name srvSetPriority, one as a Put and one without arguments. Neither may reach the
    // priority control before it is turned down.
    EXPECT_TRUE(priority.requests.isEmpty());
    // The objects are still usable.
    EXPECT_EQ(call(channelId, qint32(CommChannelMember::channelStatus)).kind, FrameKind::Reply);
}

} // namespace
