// How fast the communication windows take the rendered text: the transfer of one
// main-loop step into the shown window, with the window growing up to its 128000
// characters and being cut from then on. Traffic as lines (headers break them) and as
// one endless line, in both display formats. Then streams offered at a fixed rate while
// communication runs (the shown window takes its text at its own pace): the window's
// share of the time and the longest step. Runs on the offscreen platform.
#include "model/productinfo.h"
#include "comm/commengine.h"
#include "comm/helperlibrarybinding.h"
#include "model/loggingservices.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "platform/helperlib/helperlibrary.h"
#include "core/gui/travinelapplication.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "mainwindow/frmmain.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"
#include "settings/settingsstore.h"

#include <QTcpServer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Rig {
    MemorySettingsStore store;
    HelperLibrary helperLibrary;
    HelperLibraryBinding library{helperLibrary};
    ProgramOptions options{store};
    Tweaks tweaks;
    SequenceLists lists;
    LoggingServices logging;
    frmMain window;
    ProductServices product{window};
    HeadlessScripting scripting{window};
    HeadlessWildcardDialog wildcard;
    std::unique_ptr<CommEngine> engine;
    std::unique_ptr<ProjectLifecycle> lifecycle;

    Rig()
    {
        library.checkHelperLibrary();
        options.setHost(&window.optionsHost());
        lists.setHost(&window.projectHost());
        engine = std::make_unique<CommEngine>(options.values, tweaks, lists, library,
                                              CommEngine::Services{window, scripting, logging, wildcard});
        lifecycle = std::make_unique<ProjectLifecycle>(options, lists, window.projectHost());
        window.attach(ProgramParts{*engine, *engine, product, options, tweaks, *lifecycle, lists, logging, scripting});
        window.setMessageBoxAnswer([](const MessageBoxRequest&) { return MessageAnswer::Ok; });
        window.loadMainWindow();
        window.showMainWindow();
        window.resize(1280, 800);
    }
    ~Rig()
    {
        window.unloadMainWindow();
        engine->releaseCommChannelObjects();
        window.detach();
    }
};

// A piece of HEX traffic of `chars` characters, ending in CR LF for lines.
QString trafficPiece(int chars, bool lines)
{
    QString piece;
    while (piece.size() < chars)
        piece += QStringLiteral("41 42 43 44 45 46 47 48 ");
    piece.truncate(chars - (lines ? 2 : 0));
    if (lines)
        piece += QStringLiteral("\r\n");
    return piece;
}

void measure(const char* name, bool plain, bool lines, int charsPerStep)
{
    Rig rig;
    rig.options.values.textSetup.plainTextDisplay = plain ? 1 : 0;
    rig.window.updateAfterOptionsChanged();
    const QString chunk = trafficPiece(charsPerStep, lines);
    const int steps = 600; // about 4.5 windows full
    std::vector<double> times;
    times.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        rig.engine->views().outputToView(0, false, i % 2 ? STYLE_SIDE1 : STYLE_SIDE0, chunk);
        const double start = steadyMilliseconds();
        rig.window.copyCommWindowBuffers();
        QCoreApplication::processEvents(); // the repaint belongs to the cost
        times.push_back(steadyMilliseconds() - start);
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("%-34s %6d chars/step  mean %7.2f ms  median %7.2f ms  p95 %7.2f ms  max %7.2f ms  %8.0f kchars/s\n",
                name, charsPerStep, sum / steps, times[steps / 2], times[steps * 95 / 100], times.back(),
                charsPerStep * steps / sum);
}

// Communication runs (a listening server channel); a stream is offered at a fixed rate
// for 3 s in pieces every millisecond, and the window takes it at its own pace. All of
// the window's work is counted: its share of the time says whether it keeps up.
void measureStream(const char* name, bool plain, bool lines, double charsPerSecond)
{
    Rig rig;
    rig.options.values.textSetup.plainTextDisplay = plain ? 1 : 0;
    rig.window.updateAfterOptionsChanged();
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    rig.options.values.comm.CommChannelA = QStringLiteral("SERVER:%1").arg(port);
    rig.engine->applyChannelSettings(rig.options.values.comm);
    rig.engine->startCommunication(false);
    if (rig.engine->runFlags().commStopped != 0) {
        std::printf("%-34s cannot start: %s\n", name, qPrintable(rig.engine->runFlags().lastCommErrorText));
        return;
    }
    const int piece = static_cast<int>(charsPerSecond / 1000);
    const QString chunk = trafficPiece(piece, lines);
    constexpr double kSeconds = 3.0;
    double work = 0;
    double longest = 0;
    const double begin = steadyMilliseconds();
    for (int i = 0; i < kSeconds * 1000; ++i) {
        while (steadyMilliseconds() < begin + i)
            ;
        rig.engine->views().outputToView(0, false, i % 2 ? STYLE_SIDE1 : STYLE_SIDE0, chunk);
        const double start = steadyMilliseconds();
        rig.window.copyCommWindowBuffers();
        QCoreApplication::processEvents();
        const double step = steadyMilliseconds() - start;
        work += step;
        longest = std::max(longest, step);
    }
    rig.engine->stopCommunication();
    std::printf("%-34s %6.0f kchars/s offered  window work %5.1f%% of the time  longest step %6.2f ms\n", name,
                charsPerSecond / 1000, 100.0 * work / (kSeconds * 1000), longest);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TravinelApplication app(argc, argv);
    for (int chars : {200, 1000}) {
        measure("formatted, lines of traffic", false, true, chars);
        measure("plain text, lines of traffic", true, true, chars);
        measure("formatted, one endless line", false, false, chars);
        measure("plain text, one endless line", true, false, chars);
    }
    for (double rate : {500e3, 2e6}) {
        measureStream("running, formatted, lines", false, true, rate);
        measureStream("running, formatted, endless line", false, false, rate);
        measureStream("running, plain text, endless line", true, false, rate);
    }
    return 0;
}
