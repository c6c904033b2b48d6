// How fast the communication windows take the rendered text: the transfer of one
// main-loop step into the shown window, with the window growing up to its 128000
// characters and being cut from then on. Traffic as lines (headers break them) and as
// one endless line, in both display formats. Runs on the offscreen platform.
#include "comm/productinfo.h"
#include "comm/commengine.h"
#include "comm/helperlibrarybinding.h"
#include "comm/loggingservices.h"
#include "comm/scriptingservices.h"
#include "comm/wildcarddialog.h"
#include "platform/helperlib/helperlibrary.h"
#include "core/gui/travinelapplication.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "mainwindow/frmmain.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"
#include "settings/settingsstore.h"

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

void measure(const char* name, bool plain, bool lines, int charsPerStep)
{
    Rig rig;
    rig.options.values.textSetup.plainTextDisplay = plain ? 1 : 0;
    rig.window.updateAfterOptionsChanged();
    QString chunk;
    while (chunk.size() < charsPerStep)
        chunk += QStringLiteral("41 42 43 44 45 46 47 48 ");
    chunk.truncate(charsPerStep - (lines ? 2 : 0));
    if (lines)
        chunk += QStringLiteral("\r\n");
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
    return 0;
}
