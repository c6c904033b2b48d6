// Cost of the high-priority driver mode's calls into the channel host: the time of one
// call across the process boundary, and the receive path's record reads and the send
// path's transmits with their data. The host is the real program.
#include "comm/remotechannelhost.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<RemoteLibWrapper> startHost()
{
    auto host = RemoteLibWrapper::create(QStringLiteral(TRAVINEL_CHANNEL_HOST));
    if (host->srvInit() != 0)
        return nullptr;
    return host;
}

// One small call and its answer.
void BM_CallRoundTrip(benchmark::State& state)
{
    auto host = startHost();
    for (auto _ : state)
        benchmark::DoNotOptimize(host->srvRXQueueStatus());
}
BENCHMARK(BM_CallRoundTrip);

// The clock read that stamps every transmission and header.
void BM_GetHiresTime(benchmark::State& state)
{
    auto host = startHost();
    LibSystemTime time;
    for (auto _ : state)
        benchmark::DoNotOptimize(host->srvGetHiresTime(time));
}
BENCHMARK(BM_GetHiresTime);

// A record of n data codes written into the host's queue and read back: the read is
// what the receive loop does per record.
void BM_QueueRecordRead(benchmark::State& state)
{
    auto host = startHost();
    const int n = int(state.range(0));
    QList<qint16> words{2026, 1, 1, 12, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i)
        words.append(qint16(i & 0xFF));
    words.append(-1);
    QList<qint16> record;
    for (auto _ : state) {
        state.PauseTiming();
        host->srvRXQueueWriteWordsAndTime(words, n, 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(host->srvRXQueueRead(record));
    }
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_QueueRecordRead)->Arg(1)->Arg(64)->Arg(4096);

// An empty poll: what each main-loop step costs when nothing arrived.
void BM_EmptyQueuePoll(benchmark::State& state)
{
    auto host = startHost();
    QList<qint16> record;
    for (auto _ : state)
        benchmark::DoNotOptimize(host->srvRXQueueRead(record));
}
BENCHMARK(BM_EmptyQueuePoll);

// A transmit on a closed channel: the data cross, the host refuses at once.
void BM_TransmitData(benchmark::State& state)
{
    auto host = startHost();
    std::unique_ptr<ClCommChannelSrv> channel;
    host->srvCreateCommChannel(channel);
    const int n = int(state.range(0));
    for (auto _ : state) {
        QList<qint16> data(n, 0x41);
        data.append(-1);
        benchmark::DoNotOptimize(channel->srvTransmitData(data));
    }
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_TransmitData)->Arg(16)->Arg(4096);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
