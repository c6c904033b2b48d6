// fake_script_editor --report <base> [--launcher] <arguments...> <file>
//
// Stands in for an external editor. It writes its arguments (NUL-separated) to
// <base>.args and then waits, checking for trigger files every few milliseconds:
//   <base>.save1  its content is saved to <file>, just after a whole second begins;
//   <base>.save2  its content is saved to <file>, and the file's time is set to half a
//                 second after save 1: both saves within the same whole second;
//   <base>.saveN  (N = 3..9) its content is saved to <file>;
//   <base>.quit   ends it.
// Every process of it adds its id to <base>.pids.
// Each save removes its trigger and is logged in <base>.log; so is SIGTERM, which
// ends it. --launcher: like an editor that hands the file to another instance, the
// started process ends at once and a child of its own does the editing.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_terminated = 0;

void onTerm(int) { g_terminated = 1; }

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void log(const std::string& base, const std::string& line)
{
    std::ofstream out(base + ".log", std::ios::app);
    out << line << '\n';
}

void sleepMs(long ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    ::nanosleep(&t, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    std::string base;
    bool launcher = false;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
        if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc)
            base = argv[i + 1];
        if (std::strcmp(argv[i], "--launcher") == 0)
            launcher = true;
    }
    if (base.empty() || arguments.empty())
        return 2;
    const std::string file = arguments.back();
    {
        std::string joined;
        for (const std::string& a : arguments)
            joined += a + '\0';
        writeAll(base + ".args.tmp", joined);
        ::rename((base + ".args.tmp").c_str(), (base + ".args").c_str());
    }
    if (launcher) {
        const pid_t child = ::fork();
        if (child != 0)
            return child > 0 ? 0 : 3;
        ::setsid();
    }
    {
        std::ofstream pids(base + ".pids", std::ios::app);
        pids << ::getpid() << '\n';
    }
    struct sigaction action{};
    action.sa_handler = onTerm;
    ::sigaction(SIGTERM, &action, nullptr);

    timespec firstSave{};
    // A forgotten stand-in ends on its own.
    for (int round = 0; round < 60 * 200; ++round) {
        if (g_terminated) {
            log(base, "SIGTERM");
            return 0;
        }
        if (exists(base + ".quit"))
            return 0;
        for (int n = 1; n <= 9; ++n) {
            const std::string trigger = base + ".save" + std::to_string(n);
            if (!exists(trigger))
                continue;
            const std::string content = readAll(trigger);
            if (n == 1) {
                timespec now{};
                ::clock_gettime(CLOCK_REALTIME, &now);
                sleepMs((1000000000L - now.tv_nsec) / 1000000L + 20);
            }
            writeAll(file, content);
            struct stat st{};
            ::stat(file.c_str(), &st);
            if (n == 1)
                firstSave = st.st_mtim;
            if (n == 2) {
                timespec times[2] = {{0, UTIME_OMIT}, firstSave};
                times[1].tv_nsec += 500000000L;
                ::utimensat(AT_FDCWD, file.c_str(), times, 0);
                ::stat(file.c_str(), &st);
            }
            log(base, "saved" + std::to_string(n) + " " + std::to_string(st.st_mtim.tv_sec) + " " +
                          std::to_string(st.st_mtim.tv_nsec));
            ::unlink(trigger.c_str());
        }
        sleepMs(5);
    }
    return 0;
}
