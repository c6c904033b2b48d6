#pragma once
// The loader's console: text out, single keys in (no echo, no Enter), and waits.
#include <string>

class LoaderConsole {
public:
    virtual ~LoaderConsole() = default;
    virtual void print(const std::string& text) = 0;
    // The next key pressed; any value when the input has ended.
    virtual int waitForKey() = 0;
    virtual void waitMs(int milliseconds) = 0;
};

// Standard output and input. A terminal gives keys without echo and without Enter;
// other input is read byte by byte.
class TerminalConsole : public LoaderConsole {
public:
    void print(const std::string& text) override;
    int waitForKey() override;
    void waitMs(int milliseconds) override;
};
