#include "platform/system/userprocess.h"

#include "platform/system/spawnarguments.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace {
// waitid's id type for a process descriptor (linux/wait.h; the C library's headers lack it).
constexpr int kIdTypePidFd = 3;

// The C library's own wrappers of these two calls cannot be linked from C++ in the
// version at hand, so they are called directly.
int openPidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int sendSignal(int pidFd, int signal) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0)); }
} // namespace

std::unique_ptr<UserProcess> UserProcess::start(const QString& program, const QStringList& arguments, int& error)
{
    const SpawnArguments argv(program, arguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // It reads nothing from the program's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    error = ::posix_spawnp(&pid, argv.program(), &actions, &attributes, argv.argv(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return nullptr;
    const int pidFd = openPidFd(pid);
    if (pidFd < 0) {
        // Without a descriptor the child could not be watched; it runs on, and is
        // reaped here once it ends so that no zombie is left.
        error = errno;
        int status = 0;
        (void)::waitpid(pid, &status, WNOHANG);
        return nullptr;
    }
    return std::unique_ptr<UserProcess>(new UserProcess(pid, pidFd));
}

UserProcess::~UserProcess()
{
    // A running program goes on; an ended one is reaped.
    (void)running();
    ::close(m_pidFd);
}

bool UserProcess::running()
{
    if (m_ended)
        return false;
    siginfo_t info{};
    if (::waitid(static_cast<idtype_t>(kIdTypePidFd), static_cast<id_t>(m_pidFd), &info, WEXITED | WNOHANG) == 0 &&
        info.si_pid == 0)
        return true;
    // Ended and reaped now, or not ours to wait for (then it counts as ended).
    m_ended = true;
    return false;
}

bool UserProcess::terminate()
{
    if (!running())
        return false;
    return sendSignal(m_pidFd, SIGTERM) == 0;
}

bool UserProcess::waitEnded(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (running()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{m_pidFd, POLLIN, 0};
        (void)::poll(&fd, 1, static_cast<int>(left));
    }
    return true;
}
