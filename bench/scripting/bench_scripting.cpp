// The script host, each figure next to a baseline measured in the same run:
//   hooks     cost per statement of the stop hooks and the polls the preprocessor adds:
//             loop scripts run by the host (generated text, real TN) and the same loops
//             run bare by the engine, each less the same script without a turn; a loop
//             on one line meets no stop hook, only the engine's polls (loop steps);
//   latency   round trips of a request whose Receive Sequence match TN_OnReceive answers
//             (TN.DirectSend), with the script waiting in TN.Pause 1 or TN.PumpCommData
//             loops; baseline: the same Receive Sequence answering without a script.
// Usage: bench_scripting [hooks|latency] [iterations|requests]
#include "app/headlessprogramwindow.h"
#include "comm/commengine.h"
#include "comm/helperlibrarybinding.h"
#include "comm/loggingservices.h"
#include "comm/productinfo.h"
#include "comm/wildcarddialog.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/vbscript/scriptcontrol.h"
#include "scripting/scripthost.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"
#include "settings/settingsstore.h"
#include "support/loopback.h"

#include <QCoreApplication>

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
    explicit ScriptProgram(int port)
    {
        options.values.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(port);
        library.checkHelperLibrary();
        engine = std::make_unique<CommEngine>(options.values, tweaks, lists, library,
                                              CommEngine::Services{window, host, logging, dialog});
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
    return 0;
}
