// The script host, each figure next to a baseline measured in the same run:
//   hooks     cost per statement of the stop hooks and the polls the preprocessor adds:
//             loop scripts run by the host (generated text, real TN) and the same loops
//             run bare by the engine, each less the same script without a turn; a loop
//             on one line meets no stop hook, only the engine's polls (loop steps);
//   latency   round trips of a request whose Receive Sequence match TN_OnReceive answers
//             (TN.DirectSend), with the script waiting in TN.Pause 1 or TN.PumpCommData
//             loops; baseline: the same Receive Sequence answering without a script;
//   wait      the processor time of a long TN.Pause with a serial port (a pseudo-
//             terminal) open, next to the same program idle in its main loop without a
//             script; and how exact TN.Pause 10 is: the gaps between the hand-overs of
//             a loop of TN.DirectSend and TN.Pause 10, next to the same loop with precise
//             waits of 10 ms instead of the script.
// Usage: bench_scripting [hooks|latency|wait] [iterations|requests|seconds]
#include "app/headlessprogramwindow.h"
#include "comm/commengine.h"
#include "comm/helperlibrarybinding.h"
#include "comm/localcommchannel.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "model/loggingservices.h"
#include "model/productinfo.h"
#include "model/wildcarddialog.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/vbscript/scriptcontrol.h"
#include "scripting/scripthost.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"
#include "settings/settingsstore.h"
#include "support/loopback.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace benchsupport;

// ---- The program: engine, headless window, options, lists and the script host ------------

struct ScriptProgram {
    explicit ScriptProgram(int port) : ScriptProgram(QStringLiteral("127.0.0.1:%1").arg(port)) {}
    // comPorts: COM numbers of the helper library and their devices; channels: the
    // engine's channel objects (default: the program's).
    explicit ScriptProgram(const QString& channel1, const QMap<int, QString>& comPorts = {},
                           ChannelAccess::ChannelFactory channels = {})
    {
        options.values.comm.CommChannelA = channel1;
        helperLibrary.comPortMap().setOverrides(comPorts);
        library.checkHelperLibrary();
        engine = std::make_unique<CommEngine>(options.values, tweaks, lists, library,
                                              CommEngine::Services{window, host, logging, dialog},
                                              std::move(channels));
        lifecycle = std::make_unique<ProjectLifecycle>(options, lists, window);
        window.attach(ProgramParts{*engine, *engine, product, options, tweaks, *lifecycle, lists, logging, host});
        host.attach(ScriptHost::Parts{*engine, *engine, *engine, window, window, options, tweaks, *lifecycle, lists,
                                      logging});
        engine->applyChannelSettings(options.values.comm);
    }
    ~ScriptProgram()
    {
        engine->requestQuit();
        engine->stopCommunication();
        host.detach();
        window.detach();
    }
    // Runs a script; its time in seconds.
    double run(const QString& script)
    {
        window.setScriptEditorText(script);
        const double start = steadyMilliseconds();
        if (!host.runScript())
            std::printf("  the script failed: %s\n", qPrintable(host.lastRunFailure()));
        return (steadyMilliseconds() - start) / 1000.0;
    }
    void addReceive(const QString& name, const QString& text, int answer = -1)
    {
        ReceiveSequenceRecord record;
        record.name = name;
        record.sequence.parseText(REPR_ASCII, text, 4096);
        record.answerIndex = static_cast<qint16>(answer);
        lists.InsertEvent(record, lists.receiveSeqCount(), false);
    }
    int addSend(const QString& name, const QString& text)
    {
        SendSequenceRecord record;
        record.name = name;
        record.sequence.parseText(REPR_ASCII, text, 4096);
        const int index = lists.sendSeqCount();
        lists.InsertAction(record, index, false);
        return index;
    }

    MemorySettingsStore store;
    ProgramOptions options{store};
    Tweaks tweaks;
    SequenceLists lists;
    HelperLibrary helperLibrary;
    HelperLibraryBinding library{helperLibrary};
    HeadlessProgramWindow window;
    ProductServices product{window};
    LoggingServices logging;
    HeadlessWildcardDialog dialog;
    ScriptHost host;
    std::unique_ptr<CommEngine> engine;
    std::unique_ptr<ProjectLifecycle> lifecycle;
};

// ---- Hooks -----------------------------------------------------------------------------------

double runBare(const QString& code)
{
    vbs::ScriptControl engine;
    const double start = steadyMilliseconds();
    if (!engine.addCode(code))
        std::printf("  the bare script failed: %s\n", qPrintable(engine.error().description));
    return (steadyMilliseconds() - start) / 1000.0;
}

void benchHooks(int iterations)
{
    struct Loop {
        const char* name;
        QString body;
        int statements; // per iteration, Next included
        bool oneLine;   // the loop on one line: no stop hook inside, only the engine's polls
    };
    const Loop loops[] = {
        {"arithmetic (s = s + i)", QStringLiteral("  s = s + i\r\n"), 2, false},
        {"typical (text, If, Mid, array)",
         QStringLiteral("  t = \"item \" & i\r\n  If Len(t) > 6 Then n = n + 1\r\n  v = Mid(t, 2, 3)\r\n"
                        "  a(i Mod 10) = v\r\n"),
         5, false},
        {"arithmetic on one line", QStringLiteral(" : s = s + i :"), 2, true},
    };
    const QString callbacks = QStringLiteral("Sub TN_OnReceive()\r\nEnd Sub\r\nSub TN_OnSend()\r\nEnd Sub\r\n");
    std::printf("Stop hooks and polls, %d iterations per loop (ns per statement; best of 3)\n", iterations);
    int port = 0;
    const int listener = listenLocal(port);
    ScriptProgram program(port);
    for (const Loop& loop : loops) {
        auto loopCode = [&loop](int count) {
            const QString lineEnd = loop.oneLine ? QString() : QStringLiteral("\r\n");
            return QStringLiteral("Dim i, s, t, n, v, a(9)\r\nFor i = 1 To %1").arg(count) + lineEnd + loop.body +
                   QStringLiteral("Next\r\n");
        };
        const QString code = loopCode(iterations);
        // The same script without a turn of the loop: what a run costs besides the
        // statements (the engine, the host's start and end), taken off each figure.
        const QString empty = loopCode(0);
        const double statements = double(iterations) * loop.statements;
        double bare = 1e9, hooked = 1e9, polled = 1e9;
        double bareSetup = 1e9, hookedSetup = 1e9, polledSetup = 1e9;
        for (int round = 0; round < 3; ++round) {
            bare = std::min(bare, runBare(code));
            hooked = std::min(hooked, program.run(code));
            polled = std::min(polled, program.run(code + callbacks));
            bareSetup = std::min(bareSetup, runBare(empty));
            hookedSetup = std::min(hookedSetup, program.run(empty));
            polledSetup = std::min(polledSetup, program.run(empty + callbacks));
        }
        bare -= bareSetup;
        hooked -= hookedSetup;
        polled -= polledSetup;
        const double bareNs = bare / statements * 1e9;
        const double hookedNs = hooked / statements * 1e9;
        const double polledNs = polled / statements * 1e9;
        std::printf("  %-32s bare %6.1f  hooks %6.1f (x%.2f)  hooks+polls %6.1f (x%.2f)\n", loop.name, bareNs,
                    hookedNs, hookedNs / bareNs, polledNs, polledNs / bareNs);
    }
    ::close(listener);
}

// ---- Latency ------------------------------------------------------------------------------

// Accepts the program's connection, then sends "P" and waits for "A", count times,
// with a short irregular gap before each; then "Q", which ends the script's loop. The
// program runs in `serve` until the requests are done.
std::vector<double> roundTrips(int count, const std::function<void(ScriptProgram&, const std::atomic<bool>&)>& serve)
{
    int port = 0;
    const int listener = listenLocal(port);
    std::vector<double> times;
    std::atomic<bool> done{false};
    std::thread requester([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        noDelay(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::mt19937 random(7);
        char answer = 0;
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 2000));
            const double sent = steadyMilliseconds();
            if (!writeAll(fd, "P", 1) || !readExactly(fd, &answer, 1))
                break;
            times.push_back(steadyMilliseconds() - sent);
        }
        writeAll(fd, "Q", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(fd);
        done = true;
    });
    {
        ScriptProgram program(port);
        serve(program, done);
    }
    requester.join();
    ::close(listener);
    return times;
}

void benchLatency(int count)
{
    std::printf("Request to answer over loopback TCP, %d requests\n", count);
    reportSpread("no script: the Receive Sequence answers", roundTrips(count, [](ScriptProgram& program, const auto& done) {
                     const int answer = program.addSend(QStringLiteral("Answer"), QStringLiteral("A"));
                     program.addReceive(QStringLiteral("P"), QStringLiteral("P"), answer);
                     program.engine->startCommunication(false);
                     while (!done)
                         program.engine->processIdleCycle(false, true);
                 }));
    for (const char* wait : {"TN.Pause 1", "TN.PumpCommData"}) {
        const std::vector<double> times = roundTrips(count, [wait](ScriptProgram& program, const auto&) {
            program.addReceive(QStringLiteral("P"), QStringLiteral("P"));
            program.addReceive(QStringLiteral("Q"), QStringLiteral("Q"));
            program.run(QStringLiteral("Sub TN_OnReceive()\r\n"
                                       "  If TN.OnReceive_GetName() = \"P\" Then TN.DirectSend 1, \"A\"\r\n"
                                       "End Sub\r\n"
                                       "TN.StartCommunication\r\n"
                                       "Do\r\n"
                                       "  %1\r\n"
                                       "Loop Until TN.GetReceiveCounter(\"Q\") > 0\r\n")
                            .arg(QString::fromLatin1(wait)));
        });
        reportSpread(qPrintable(QStringLiteral("TN_OnReceive answers, %1 loop").arg(QString::fromLatin1(wait))), times);
    }
}

// ---- Waiting ----------------------------------------------------------------------------

// A pseudo-terminal standing for serial port COM250.
class PtyPort {
public:
    PtyPort()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        ::tcgetattr(m_master, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_master, TCSANOW, &raw);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
    }
    ~PtyPort()
    {
        ::close(m_master);
        ::close(m_slave);
    }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;
    // Takes what arrived at the far end, so the line never fills.
    void drain()
    {
        char buffer[4096];
        while (::read(m_master, buffer, sizeof buffer) > 0) {
        }
    }
    QString path;

private:
    int m_master = -1;
    int m_slave = -1;
};

// The program's serial channel, noting when each piece is handed to the port.
class StampingChannel : public ClLocalCommChannel {
public:
    StampingChannel(ChannelEnvironment& environment, std::vector<double>& stamps)
        : ClLocalCommChannel(environment), m_stamps(stamps)
    {
    }
    bool transmitData(QList<qint16>& newData, std::int32_t startIndex, std::int32_t endIndex) override
    {
        m_stamps.push_back(steadyMilliseconds());
        return ClLocalCommChannel::transmitData(newData, startIndex, endIndex);
    }

private:
    std::vector<double>& m_stamps;
};

// Processor time of the whole process (all its threads) in ms.
double processCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::vector<double> gapErrors(const std::vector<double>& stamps, double interval)
{
    std::vector<double> errors;
    for (size_t i = 1; i < stamps.size(); ++i)
        errors.push_back(stamps[i] - stamps[i - 1] - interval);
    return errors;
}

void benchWait(int seconds)
{
    std::printf("Waiting with serial port COM250 (a pseudo-terminal) open, %d s\n", seconds);
    {
        PtyPort port;
        ScriptProgram program(QStringLiteral("COM250"), {{250, port.path}});
        program.engine->startCommunication(false);
        const double wallStart = steadyMilliseconds();
        const double cpuStart = processCpuMs();
        while (steadyMilliseconds() - wallStart < seconds * 1000.0)
            program.engine->mainLoopStep();
        const double idle = (processCpuMs() - cpuStart) / (steadyMilliseconds() - wallStart) * 100.0;
        program.engine->stopCommunication();
        std::printf("  %-44s %6.2f %% of a core\n", "idle main loop, no script (baseline)", idle);
    }
    {
        PtyPort port;
        ScriptProgram program(QStringLiteral("COM250"), {{250, port.path}});
        const double cpuStart = processCpuMs();
        const double wall = program.run(QStringLiteral("TN.StartCommunication\r\nTN.Pause %1\r\n").arg(seconds * 1000));
        const double busy = (processCpuMs() - cpuStart) / (wall * 1000.0) * 100.0;
        std::printf("  %-44s %6.2f %% of a core\n", qPrintable(QStringLiteral("TN.Pause %1").arg(seconds * 1000)),
                    busy);
    }
    // A byte handed to the port, then a wait of 10 ms, over and over: the gaps between
    // the hand-overs less 10 ms.
    constexpr int kPauses = 500;
    PtyPort port;
    std::vector<double> stamps;
    ScriptProgram program(QStringLiteral("COM250"), {{250, port.path}},
                          [&stamps](ChannelEnvironment& environment) { return std::make_unique<StampingChannel>(environment, stamps); });
    program.engine->startCommunication(false);
    ClSequence byte;
    byte.parseText(REPR_ASCII, QStringLiteral("A"), 1);
    for (int i = 0; i <= kPauses; ++i) {
        program.engine->directSendSequence(0, byte);
        preciseWait(10);
        port.drain();
    }
    program.engine->stopCommunication();
    reportSpread("precise waits of 10 ms (baseline)", gapErrors(stamps, 10));
    stamps.clear();
    program.run(QStringLiteral("TN.StartCommunication\r\nFor i = 0 To %1\r\n  TN.DirectSend 1, \"A\"\r\n"
                               "  TN.Pause 10\r\nNext\r\n")
                    .arg(kPauses));
    reportSpread("TN.Pause 10", gapErrors(stamps, 10));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.size() > 1 ? args[1] : QString();
    const int amount = args.size() > 2 ? args[2].toInt() : 0;
    if (what.isEmpty() || what == QStringLiteral("hooks"))
        benchHooks(amount > 0 ? amount : 2000000);
    if (what.isEmpty() || what == QStringLiteral("latency"))
        benchLatency(amount > 0 ? amount : 2000);
    if (what.isEmpty() || what == QStringLiteral("wait"))
        benchWait(amount > 0 ? amount : 30);
    return 0;
}
