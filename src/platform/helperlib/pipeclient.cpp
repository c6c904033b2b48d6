/*
 * Connects to a Unix-domain stream socket named by a pipe name and moves bytes between it and the
 * library's queues. connect() resolves the name, opens the socket, shuts down the direction the
 * mode leaves out and starts a reader thread, a writer thread or both. The reader turns received
 * chunks into records in the shared receive queue; transmit() feeds the inherited transmit queue,
 * whose writer thread comes back through writePiece(). close() joins the threads before it gives
 * up the descriptor they use.
 */
#include "pipeclient.h"

#include "libresult.h"
#include "syserror.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

std::string PipeClient::socketPath(const std::string& pipeName)
{
    std::string name = pipeName;
    static const char kPrefix[] = "\\\\.\\pipe\\";
    const std::size_t prefixLength = sizeof kPrefix - 1;
    if (name.size() >= prefixLength && ::strncasecmp(name.c_str(), kPrefix, prefixLength) == 0)
        name.erase(0, prefixLength);
    if (name.empty())
        return {};
    std::string path;
    if (name.front() == '/') {
        path = name;
    } else {
        if (name.find('/') != std::string::npos)
            return {};
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        path = std::string(runtime && *runtime ? runtime : "/tmp") + "/" + name;
    }
    // sun_path must also hold the closing NUL, so a path as long as the array is refused; with the
    // 108 bytes of Linux the longest path taken has 107.
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return {};
    return path;
}

PipeClient::PipeClient(int fd, int queueId, std::int32_t mode, RxQueue& rx, const HiresClock& clock)
    : LibDevice(rx, clock), m_fd(fd), m_mode(mode)
{
    setQueueId(queueId);
}

PipeClient::~PipeClient() { close(); }

std::int32_t PipeClient::connect(const std::string& pipeName, int queueId, std::int32_t mode, RxQueue& rx,
                                 const HiresClock& clock, std::unique_ptr<PipeClient>& client)
{
    // The id becomes the signed 16-bit source word of the records, hence the upper limit of 32767.
    if (queueId <= 0 || queueId > 32767 || mode < ReadWrite || mode > WriteOnly)
        return LIB_RANGE;
    const std::string path = socketPath(pipeName);
    if (path.empty())
        return SIO_BADPORT;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return systemErrorResult(errno);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) < 0) {
        const int err = errno;
        ::close(fd);
        return systemErrorResult(err);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (mode == ReadOnly)
        ::shutdown(fd, SHUT_WR);
    else if (mode == WriteOnly)
        ::shutdown(fd, SHUT_RD);
    // From here the object owns the descriptor: an early return destroys it, and its destructor
    // ends a reader already running before it closes the socket.
    std::unique_ptr<PipeClient> c(new PipeClient(fd, queueId, mode, rx, clock));
    try {
        if (mode != WriteOnly)
            c->addThread(std::thread([p = c.get()] { p->readerLoop(); }));
        if (mode != ReadOnly)
            c->startWriter(true);
    } catch (const std::system_error&) {
        return LIB_NOTHREAD;
    }
    client = std::move(c);
    return LIB_OK;
}

void PipeClient::close()
{
    if (m_fd < 0)
        return;
    // Threads first: a reader still polling a closed descriptor could meet another file that was
    // given the same number.
    stopThreads();
    ::close(m_fd);
    m_fd = -1;
}

std::int32_t PipeClient::transmit(const std::int16_t* codes, std::int32_t count)
{
    if (m_mode == ReadOnly)
        return systemErrorResult(EBADF);
    return LibDevice::transmit(codes, count);
}

bool PipeClient::writePiece(const std::uint8_t* data, std::size_t count)
{
    return writeAllTo(m_fd, data, count, true);
}

void PipeClient::readerLoop()
{
    std::uint8_t buffer[kRxRecordMaxData];
    while (!stopping()) {
        // After a wait the loop condition is checked again, since the stop signal may have ended
        // it.
        if (holdWhileQueueFull(-1))
            continue;
        pollfd p[2] = {{m_fd, POLLIN, 0}, {stopDescriptor(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            break;
        if (stopping())
            break;
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            pushRecord(0, buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // The server closed the pipe or the connection broke.
        m_failedErrno.store(n < 0 ? errno : EPIPE);
        reportFailure();
        break;
    }
}
