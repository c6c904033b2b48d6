// One rescan of the Project Settings dialog's device lists on this machine (it runs on
// the UI thread every 4 s), and the cost of checking a settings text.
#include "comm/devicediscovery.h"
#include "comm/libraryftdilister.h"
#include "comm/portenumeration.h"
#include "model/channelsettings.h"

#include "platform/helperlib/helperlibrary.h"

#include <benchmark/benchmark.h>

static void BM_RescanSystemDevices(benchmark::State& state)
{
    HelperLibrary library;
    LibraryFtdiLister ftdi(library);
    ClDeviceDiscovery discovery(systemSerialPorts(), library.comPortMap(), ftdi);
    for (auto _ : state)
        benchmark::DoNotOptimize(discovery.rescan());
    state.SetLabel(QStringLiteral("%1 serial ports, %2 FTDI entries")
                       .arg(discovery.serialPortLines().size())
                       .arg(discovery.ftdi().deviceCount())
                       .toStdString());
}
BENCHMARK(BM_RescanSystemDevices)->Unit(benchmark::kMillisecond);

static void BM_CheckSettingsText(benchmark::State& state)
{
    const QString texts[] = {QStringLiteral("com3:19200,even,7,1"), QStringLiteral("10.0.0.1:3001"),
                             QStringLiteral("UDP:10.0.0.1:3001:3002"), QStringLiteral("usbhid:0x04d8:003fh:p,5,7")};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(checkChannelSettings(texts[i++ % 4]).accepted);
}
BENCHMARK(BM_CheckSettingsText);

BENCHMARK_MAIN();
