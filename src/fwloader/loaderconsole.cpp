#include "fwloader/loaderconsole.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

void TerminalConsole::print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int TerminalConsole::waitForKey()
{
    termios saved{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    unsigned char key = 0;
    ssize_t got;
    do {
        got = ::read(STDIN_FILENO, &key, 1);
    } while (got < 0 && errno == EINTR);
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // Input that has ended counts as a key, so the program never hangs on it.
    return got == 1 ? key : -1;
}

void TerminalConsole::waitMs(int milliseconds)
{
    // The USB port settles meanwhile; nothing needs the processor.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
