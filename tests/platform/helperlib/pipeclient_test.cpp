// Pipe clients against a Unix-domain socket server of the test.
#include "libtestsupport.h"

#include "platform/helperlib/pipeclient.h"
#include "platform/helperlib/helperlibrary.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Queue number shared by the tests' clients; it also comes back as the source of their records.
constexpr int kQueue = 6;

// Listens as soon as it is constructed. The system completes a client's connection while it waits
// in the backlog, so a test can open the client first and call accept() afterwards on the same
// thread.
class PipeServer {
public:
    explicit PipeServer(const std::string& path) : m_path(path)
    {
        m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The structure is zeroed and the last byte is never written, so the path stays
        // terminated; a longer path would be cut.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        // The outcome is kept for ok(), because a fatal gtest assertion cannot be used in a
        // constructor.
        m_ok = ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_listen, 4) == 0;
    }
    ~PipeServer()
    {
        if (m_conn >= 0)
            ::close(m_conn);
        ::close(m_listen);
        ::unlink(m_path.c_str());
    }
    bool ok() const { return m_ok; }
    bool accept()
    {
        pollfd p{m_listen, POLLIN, 0};
        // A client that never connects makes the test fail after five seconds instead of hanging
        // it.
        if (::poll(&p, 1, 5000) != 1)
            return false;
        m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_conn >= 0;
    }
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
    // program.
    ssize_t send(const std::string& text) { return ::send(m_conn, text.data(), text.size(), MSG_NOSIGNAL); }
    // What arrives within the time-out; stops at end of stream.
    std::string receive(std::size_t count, std::chrono::milliseconds timeout, bool* endOfStream = nullptr)
    {
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_conn, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_conn, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // Written only when the stream ends or fails, and left alone on a time-out, so
                // callers must set it to false beforehand.
                if (endOfStream)
                    *endOfStream = n == 0;
                break;
            }
            // The whole chunk is kept, so the result can be longer than `count` if the client sent
            // more.
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    void closeConnection()
    {
        ::close(m_conn);
        // Keeps the destructor from closing the descriptor a second time.
        m_conn = -1;
    }

private:
    std::string m_path;
    int m_listen = -1;
    int m_conn = -1;
    bool m_ok = false;
};

// A stream has no message borders, so one text may arrive split over several records; the tests
// compare the joined data.
std::string dataText(const std::vector<QueuedRecord>& records)
{
    std::string s;
    for (const auto& r : records)
        s.append(r.data.begin(), r.data.end());
    return s;
}

std::vector<QueuedRecord> receiveText(std::size_t count)
{
    return collectRecords([count](const auto& r) { return dataText(r).size() >= count; }, 5s);
}

std::int32_t send(const std::string& text)
{
    // The transmit queue takes one 16-bit word per character.
    std::vector<std::int16_t> codes(text.begin(), text.end());
    return HelperLibrary::instance().libTXQueueWrite(-1, codes.data(), static_cast<std::int32_t>(codes.size()), kQueue);
}

class PipeClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        HelperLibrary::instance().libRXQueueErase();
    }
    void TearDown() override
    {
        // Runs after every test, including those that closed the client themselves or never opened
        // one, so the result is ignored.
        HelperLibrary::instance().libClosePipeClient(kQueue);
        HelperLibrary::instance().libRXQueueErase();
    }
    std::string socketPath(const char* name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PipeClientTest, ReadAndWriteMode)
{
    PipeServer server(socketPath("rw"));
    ASSERT_TRUE(server.ok());
    // What follows the pipe prefix is an absolute path here, and it is used as the socket's path
    // unchanged.
    ASSERT_EQ(HelperLibrary::instance().libInitPipeClient("\\\\.\\pipe\\" + socketPath("rw"), kQueue, 0, 14), 0);
    ASSERT_TRUE(server.accept());

    server.send("from server");
    const auto records = receiveText(11);
    EXPECT_EQ(dataText(records), "from server");
    for (const auto& r : records)
        EXPECT_EQ(r.source, kQueue);

    EXPECT_GT(send("to server"), 0);
    EXPECT_EQ(server.receive(9, 5s), "to server");
    // Waits for the transmit queue to drain; the status may reach 0 slightly after the server has
    // the bytes.
    EXPECT_TRUE(waitUntil([] { return HelperLibrary::instance().libTXQueueStatus(kQueue) == 0; }, 5s));
}

TEST_F(PipeClientTest, ReadOnlyModeSendsNothing)
{
    PipeServer server(socketPath("ro"));
    ASSERT_TRUE(server.ok());
    ASSERT_EQ(HelperLibrary::instance().libInitPipeClient(socketPath("ro"), kQueue, 1, 14), 0);
    ASSERT_TRUE(server.accept());
    server.send("in");
    EXPECT_EQ(dataText(receiveText(2)), "in");
    EXPECT_LT(send("out"), 0);
    bool endOfStream = false;
    // Asking for a single byte is enough: any byte sent would show up in the result, and otherwise
    // the call returns as soon as the end of the stream is seen.
    EXPECT_EQ(server.receive(1, 2s, &endOfStream), "");
    EXPECT_TRUE(endOfStream) << "the client's sending direction is shut down";
}

TEST_F(PipeClientTest, WriteOnlyModeReceivesNothing)
{
    PipeServer server(socketPath("wo"));
    ASSERT_TRUE(server.ok());
    ASSERT_EQ(HelperLibrary::instance().libInitPipeClient(socketPath("wo"), kQueue, 2, 14), 0);
    ASSERT_TRUE(server.accept());
    EXPECT_GT(send("only out"), 0);
    EXPECT_EQ(server.receive(8, 5s), "only out");
    server.send("ignored");
    // The condition never holds, so this watches the queue for the full 200 ms and expects nothing
    // in it.
    EXPECT_TRUE(collectRecords([](const auto&) { return false; }, 200ms).empty());
}

TEST_F(PipeClientTest, PlainNamesLiveInTheRuntimeDirectory)
{
    // Later tests share the environment, so the old value is put back at the end. A null value
    // means the variable was not set, which differs from set but empty.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    // The prefix is recognised in any letter case.
    EXPECT_EQ(PipeClient::socketPath("\\\\.\\PIPE\\MyPipe"), socketPath("MyPipe"));
    EXPECT_EQ(PipeClient::socketPath("MyPipe"), socketPath("MyPipe"));
    EXPECT_EQ(PipeClient::socketPath("/run/x.sock"), "/run/x.sock");
    // An empty result marks an unusable name: a relative name with a slash, nothing after the
    // prefix, or 200 characters, which exceed the 108 bytes Linux has for a socket path.
    EXPECT_EQ(PipeClient::socketPath("a/b"), "");
    EXPECT_EQ(PipeClient::socketPath("\\\\.\\pipe\\"), "");
    EXPECT_EQ(PipeClient::socketPath(std::string(200, 'n')), "");

    PipeServer server(socketPath("named"));
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(HelperLibrary::instance().libInitPipeClient("\\\\.\\pipe\\named", kQueue, 0, 14), 0);
    EXPECT_TRUE(server.accept());

    qunsetenv("XDG_RUNTIME_DIR");
    // Without a runtime directory, plain names fall back to /tmp.
    EXPECT_EQ(PipeClient::socketPath("MyPipe"), "/tmp/MyPipe");
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST_F(PipeClientTest, MissingServerFailsClearly)
{
    EXPECT_EQ(HelperLibrary::instance().libInitPipeClient(socketPath("absent"), kQueue, 0, 14), LIB_SYSTEMERROR);
    char text[120];
    EXPECT_EQ(HelperLibrary::instance().SioSystemError(text, sizeof text), ENOENT);
    EXPECT_LT(send("x"), 0) << "nothing is open under the queue";

    {
        PipeServer gone(socketPath("gone")); // the socket file stays, nobody listens
    }
    // Binding creates the socket file, and closing the descriptor does not remove it. Connecting
    // then finds a file with no listener and gives ECONNREFUSED, where the missing file above gave
    // ENOENT.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string stale = socketPath("stale");
    std::strncpy(addr.sun_path, stale.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    EXPECT_EQ(HelperLibrary::instance().libInitPipeClient(stale, kQueue, 0, 14), LIB_SYSTEMERROR);
    EXPECT_EQ(HelperLibrary::instance().SioSystemError(text, sizeof text), ECONNREFUSED);

    // These are refused for their arguments, each with its own code: a name that yields no path, a
    // mode beyond 0 to 2, and queue number 0.
    EXPECT_EQ(HelperLibrary::instance().libInitPipeClient("bad/name", kQueue, 0, 14), SIO_BADPORT);
    EXPECT_EQ(HelperLibrary::instance().libInitPipeClient(stale, kQueue, 3, 14), LIB_RANGE);
    EXPECT_EQ(HelperLibrary::instance().libInitPipeClient(stale, 0, 0, 14), LIB_RANGE);
}

TEST_F(PipeClientTest, ServerClosingGivesTheIoErrorStatusOnce)
{
    PipeServer server(socketPath("closing"));
    ASSERT_TRUE(server.ok());
    ASSERT_EQ(HelperLibrary::instance().libInitPipeClient(socketPath("closing"), kQueue, 0, 14), 0);
    ASSERT_TRUE(server.accept());
    server.send("last");
    server.closeConnection();
    // Waits for the error record rather than for a number of records, since the text before it may
    // come in more than one piece.
    const auto records = collectRecords(
        [](const auto& r) { return !r.empty() && r.back().lineStatus == RXLS_IO_ERROR; }, 5s);
    ASSERT_FALSE(records.empty());
    // Data sent before the close still arrives, and the exact match shows that the error record
    // carries no data of its own.
    EXPECT_EQ(dataText(records), "last");
    EXPECT_EQ(records.back().lineStatus, RXLS_IO_ERROR);
    EXPECT_EQ(records.back().source, kQueue);
    // A lost connection refuses further writes but still occupies its queue. The client has to be
    // closed explicitly, which succeeds once; the second close finds nothing.
    EXPECT_LT(send("x"), 0);
    EXPECT_EQ(HelperLibrary::instance().libClosePipeClient(kQueue), 0);
    EXPECT_LT(HelperLibrary::instance().libClosePipeClient(kQueue), 0);
}
