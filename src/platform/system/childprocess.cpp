/*
 * Starts a child with posix_spawn and later ends and collects it. killChild() only sends the
 * signal; the ended child stays a zombie until reapChild() waits for it.
 */
#include "platform/system/childprocess.h"

#include "platform/system/spawnarguments.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

pid_t spawnChild(const QString& program, const QStringList& arguments, int fd, int childFd, int& error)
{
    const SpawnArguments argv(program, arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 does not carry close-on-exec, so it stays open in the new program.
    posix_spawn_file_actions_adddup2(&actions, fd, childFd);
    // Signals start unblocked and with their default actions.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across an exec, so these are put back to their default
    // explicitly.
    for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 means a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn returns the error number itself; errno is not used.
    error = ::posix_spawn(&pid, argv.program(), &actions, &attributes, argv.argv(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

void killChild(pid_t pid)
{
    // A pid of 0 would signal the caller's own group, and -1 every process it may signal.
    if (pid > 0)
        ::kill(pid, SIGKILL);
}

void reapChild(pid_t pid, int waitMs)
{
    if (pid <= 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // Tested before the deadline, so a child that has already ended is collected without a
        // kill even with waitMs 0. Errors other than EINTR mean there is nothing to wait for.
        if (done == pid || (done < 0 && errno != EINTR))
            return;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this wait without WNOHANG ends once the kernel has torn
            // the child down.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
