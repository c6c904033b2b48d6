#pragma once
// Runs the tap firmware loader and waits for it. The loader is a console program that
// talks to the user: without a terminal of our own it gets one from a terminal
// emulator. Never through a shell: the program and its arguments are passed as a list.
#include <QString>
#include <QStringList>

#include <functional>

class FirmwareLoaderRunner {
public:
    virtual ~FirmwareLoaderRunner() = default;
    // Starts the program in directory and waits up to timeoutMs. 0 when it ended in
    // time, SHELL_WAIT_TIMEDOUT (-2) when it had to be terminated, another non-zero
    // code when it could not be started (2: not found).
    virtual int runAndWait(const QString& programPath, const QString& directory, int timeoutMs) = 0;
};

class ProcessFirmwareLoaderRunner : public FirmwareLoaderRunner {
public:
    enum class Console {
        Auto,    // our terminal when there is one, else a terminal emulator when found
        Inherit, // our standard channels, whatever they are
    };
    explicit ProcessFirmwareLoaderRunner(Console console = Console::Auto) : m_console(console) {}

    int runAndWait(const QString& programPath, const QString& directory, int timeoutMs) override;

    // Program and arguments that start the loader in the chosen console.
    QStringList commandLine(const QString& programPath) const;

    // Called between the polls of the wait (the dialog repaints there).
    std::function<void()> whileWaiting;
    // Poll interval of the wait.
    int pollMs = 2;

private:
    Console m_console;
};
