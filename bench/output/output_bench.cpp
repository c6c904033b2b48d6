// Logging keeps up with the traffic: the cost of one text written to the log files
// of all four representations, per format, into real files in a temporary folder.
#include "output/commlogfiles.h"
#include "settings/optiongroups.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The argument picks the log format. Each iteration writes a stamp and a piece of data for each of
// the four representations, eight calls in all, while opening and closing the files stay outside
// the timed loop.
void logTexts(benchmark::State& state)
{
    // Declared before the log, so it is destroyed after it and the folder outlives the object that
    // writes into it.
    QTemporaryDir dir;
    UserOptions options;
    setDefaultHtmlTemplates(options.logFile);
    options.textSetup.CommTextBold = {false, true, false};
    Tweaks tweaks;
    LogFileHost host;
    CommLogFiles log(options, tweaks, &host);
    const int format = int(state.range(0));
    if (!log.startLoggingFromScript(dir.filePath(QStringLiteral("bench")), false, QStringLiteral("AHDB"), format, true,
                                    false)) {
        state.SkipWithError("log files could not be opened");
        return;
    }
    // The same eight bytes (AT+CSQ, CR, LF) as ASCII, hex, decimal and binary; the index is the
    // representation passed to writeToLogFile.
    const QString data[] = {QStringLiteral("AT+CSQ<CR><LF>"), QStringLiteral("41 54 2B 43 53 51 0D 0A "),
                            QStringLiteral("065 084 043 067 083 081 013 010 "),
                            QStringLiteral("01000001 01010100 00101011 01000011 01010011 01010001 00001101 00001010 ")};
    qint64 bytes = 0;
    for (auto _ : state) {
        for (int r = 0; r < 4; ++r) {
            log.writeToLogFile(r, 0, QStringLiteral("\r\n12:00:00.000 [TX] - "));
            log.writeToLogFile(r, 1, data[r]);
            // 22 is the length of the stamp text; ASCII thus adds 14 + 22 = 36.
            bytes += data[r].size() + 22;
        }
    }
    log.stopLogging(true);
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(logTexts)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"format"});

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
