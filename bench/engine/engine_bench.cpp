// Timing of the engine on a serial port (a pseudo-terminal mapped as COM250, no line
// settings, so no transmitter-drain waits): how soon a step sees a received byte, how
// exact pauses are, and how regular periodic sends are; with the steps of the script's
// waits (a 1 ms idle wait) and with the main loop's (waiting for events and for what is
// due). Prints the figures.
#include "comm/commengine.h"
#include "comm/headlessmainwindow.h"
#include "comm/helperlibrarybinding.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "model/loggingservices.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/helperlibrary.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Arrival {
    std::uint8_t byte;
    double atMs;
};

// Reads the far end of the port and stamps every byte.
class FarEnd {
public:
    explicit FarEnd(int master) : m_master(master), m_thread([this] { run(); }) {}
    ~FarEnd()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<Arrival> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_arrivals, {});
    }

private:
    void run()
    {
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            std::uint8_t buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            const double now = steadyMilliseconds();
            std::lock_guard lock(m_mutex);
            for (ssize_t i = 0; i < n; ++i)
                m_arrivals.push_back({buffer[i], now});
        }
    }
    int m_master;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
    std::thread m_thread;
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5))];
}

void report(const char* what, const std::vector<double>& values)
{
    std::printf("%-59s n=%4zu  p50 %8.3f  p99 %8.3f  max %8.3f ms\n", what, values.size(), percentile(values, 0.5),
                percentile(values, 0.99), *std::max_element(values.begin(), values.end()));
}

ClSequence hex(const char* text)
{
    ClSequence sequence;
    sequence.parseText(REPR_HEX, QString::fromLatin1(text), 100);
    return sequence;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return 1;
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    // The engine on a helper library of its own.
    HelperLibrary helperLibrary;
    helperLibrary.comPortMap().setOverrides({{250, QString::fromLatin1(name)}});

    UserOptions options;
    options.comm.CommChannelA = QStringLiteral("COM250");
    options.comm.CommSpeed = 0;
    Tweaks tweaks;
    SequenceLists lists;
    HelperLibraryBinding library(helperLibrary);
    library.checkHelperLibrary();
    HeadlessMainWindow window;
    HeadlessScripting scripting(window);
    LoggingServices logging;
    HeadlessWildcardDialog dialog;
    CommEngine engine(options, tweaks, lists, library, {window, scripting, logging, dialog});
    window.setEngine(&engine);
    engine.applyChannelSettings(options.comm);
    engine.startCommunication(false);
    if (engine.runFlags().commStopped != 0) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(engine.runFlags().lastCommErrorText));
        return 1;
    }
    FarEnd farEnd(master);

    // The same measurements with the steps of the script's waits (the classic 1 ms idle
    // wait) and with the main loop's steps (waiting for events and what is due).
    std::mt19937 random(7);
    for (const bool mainLoop : {false, true}) {
        const auto step = [&] {
            if (mainLoop)
                engine.mainLoopStep();
            else
                engine.processIdleCycle(false, true);
        };
        const auto label = [&](const char* what) {
            return std::string(mainLoop ? "main loop  " : "1 ms steps ") + what;
        };
        engine.stopCommunication();
        engine.startCommunication(false);
        // 1. From a byte written at the far end (by another thread, 0 to 3 ms after the
        // engine saw the last one, while it steps or waits) to the step that has it.
        std::vector<double> latency;
        std::atomic<int> seen{0};
        std::atomic<double> written{0};
        std::thread writer([&] {
            for (int i = 0; i < 2000; ++i) {
                while (seen.load() < i)
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
                const std::uint8_t byte = 0x55;
                written = steadyMilliseconds();
                if (::write(master, &byte, 1) != 1)
                    return;
            }
        });
        for (int i = 0; i < 2000; ++i) {
            while (!engine.runFlags().commActivity[1])
                step();
            latency.push_back(steadyMilliseconds() - written.load());
            engine.clearCommActivity(1);
            seen = i + 1;
        }
        writer.join();
        report(label("receive: far-end write to step").c_str(), latency);

        // 2. Pauses: the gap between the bytes around them at the far end.
        for (const auto& [text, length] : {std::pair{"41 && 02 42", 20.0}, std::pair{"41 && 32 42", 500.0}}) {
            std::vector<double> deviation;
            const ClSequence sequence = hex(text);
            for (int i = 0; i < (length > 100 ? 20 : 100); ++i) {
                farEnd.take();
                engine.queueSendSequence(-1, &sequence);
                std::vector<Arrival> got;
                while (got.size() < 2) {
                    step();
                    auto more = farEnd.take();
                    got.insert(got.end(), more.begin(), more.end());
                }
                deviation.push_back(got[1].atMs - got[0].atMs - length);
            }
            report(label(length > 100 ? "pause 500 ms: gap minus 500 at the far end"
                                      : "pause 20 ms: gap minus 20 at the far end")
                       .c_str(),
                   deviation);
        }

        // 3. Periodic sends at 100 ms for 5 s.
        SendSequenceRecord record;
        record.name = QStringLiteral("P");
        record.sequence = hex("50");
        record.repeat = 1;
        record.repeatIntervalMs = 100;
        lists.InsertAction(record, 0, false);
        engine.stopCommunication();
        engine.startCommunication(false);
        farEnd.take();
        engine.sendSequenceFromList(0, SENDBUTTON_PERIODIC_PRESSED);
        const double until = steadyMilliseconds() + 5000;
        std::vector<Arrival> periodic;
        while (steadyMilliseconds() < until) {
            step();
            auto more = farEnd.take();
            periodic.insert(periodic.end(), more.begin(), more.end());
        }
        std::vector<double> intervals;
        for (size_t i = 1; i < periodic.size(); ++i)
            intervals.push_back(periodic[i].atMs - periodic[i - 1].atMs - 100.0);
        report(label("periodic 100 ms: interval minus 100").c_str(), intervals);
        engine.sendSequenceFromList(0, SENDBUTTON_PERIODIC_RELEASED);
        lists.DeleteAction(0, false);
    }

    // Baseline: the same with a plain 1 ms sleep between looks at the queue.
    std::vector<double> baseline;
    for (int i = 0; i < 2000; ++i) {
        const double idleUntil = steadyMilliseconds() + (random() % 3000) / 1000.0;
        while (steadyMilliseconds() < idleUntil) {
        }
        const std::uint8_t byte = 0x55;
        const double written = steadyMilliseconds();
        if (::write(master, &byte, 1) != 1)
            return 1;
        while (helperLibrary.libRXQueueStatus() == 0) {
            timespec ms{0, 1000000};
            nanosleep(&ms, nullptr);
        }
        baseline.push_back(steadyMilliseconds() - written);
        helperLibrary.libRXQueueErase();
    }
    report("baseline: far-end write to a 1 ms sleeper", baseline);

    engine.requestQuit();
    engine.stopCommunication();
    ::close(slave);
    ::close(master);
    return 0;
}
