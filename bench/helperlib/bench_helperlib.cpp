// Throughput of the receive path: records and bytes per second through the receive
// queue, alone and fed by a serial port on a pseudo-terminal; and the time from a byte
// written at the far end to its record being readable (wake-up descriptor).
#include "platform/helperlib/comportmap.h"
#include "platform/helperlib/rxqueue.h"
#include "platform/helperlib/helperlibrary.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCom = 255;
constexpr int kPort = kCom - 1;
constexpr int kQueue = 2;

// The queue alone: one record of `size` bytes written and read per iteration.
void BM_ReceiveQueueWriteRead(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    RxQueue queue;
    std::vector<std::uint8_t> data(size, 0x55);
    std::vector<std::int16_t> record(kRxRecordMaxWords);
    LibSystemTime t;
    for (auto _ : state) {
        queue.pushBytes(1, t, 0, data.data(), size);
        benchmark::DoNotOptimize(queue.read(record.data()));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_ReceiveQueueWriteRead)->Arg(1)->Arg(64)->Arg(4096);

struct Pty {
    int master = -1;
    int slave = -1;
    Pty()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        ::tcgetattr(master, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(master, TCSANOW, &t);
        HelperLibrary::instance().comPortMap().setOverrides({{kCom, QString::fromLatin1(name)}});
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
};

bool openPort()
{
    HelperLibrary::instance().libRXQueueErase();
    return HelperLibrary::instance().SioResetExt(kPort, 4096, 4096, 115200, 0, 0, 8, 63, 0) == 0 && HelperLibrary::instance().libInitQueueing(kPort, kQueue, 0, 14, 20) == 0;
}

// The far end writes `chunk`-byte pieces (4 MiB per iteration); the reader takes
// records as they come, waking on the queue's descriptor.
void BM_PtyToReceiveQueue(benchmark::State& state)
{
    const auto chunk = static_cast<std::size_t>(state.range(0));
    constexpr std::size_t kTotal = 4u << 20;
    Pty pty;
    if (!openPort()) {
        state.SkipWithError("cannot open the pseudo-terminal as a serial port");
        return;
    }
    std::vector<std::uint8_t> data(chunk);
    for (std::size_t i = 0; i < chunk; ++i)
        data[i] = static_cast<std::uint8_t>(i % 251); // no 0xFF: one byte on the wire per data byte
    std::vector<std::int16_t> record(kRxRecordMaxWords);
    std::int64_t records = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::thread writer([&] {
            std::size_t sent = 0;
            while (sent < kTotal) {
                const ssize_t n = ::write(pty.master, data.data(), std::min(chunk, kTotal - sent));
                if (n > 0)
                    sent += static_cast<std::size_t>(n);
                else if (n < 0 && errno != EINTR && errno != EAGAIN)
                    break;
            }
        });
        std::size_t received = 0;
        while (received < kTotal) {
            const std::int32_t n = HelperLibrary::instance().libRXQueueRead(record.data());
            if (n >= 0) {
                received += static_cast<std::size_t>(n);
                ++records;
                continue;
            }
            pollfd p{HelperLibrary::instance().libRXQueueWakeHandle(), POLLIN, 0};
            ::poll(&p, 1, 1000);
        }
        writer.join();
        bytes += static_cast<std::int64_t>(received);
    }
    HelperLibrary::instance().SioDone(kPort);
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(records);
    state.counters["bytes/record"] = static_cast<double>(bytes) / static_cast<double>(records ? records : 1);
}
BENCHMARK(BM_PtyToReceiveQueue)->Arg(1)->Arg(64)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);

// One byte from the far end until its record has been read by a thread that sleeps
// on the wake-up descriptor.
void BM_PtyByteToRecordLatency(benchmark::State& state)
{
    Pty pty;
    if (!openPort()) {
        state.SkipWithError("cannot open the pseudo-terminal as a serial port");
        return;
    }
    std::vector<std::int16_t> record(kRxRecordMaxWords);
    const std::uint8_t byte = 'x';
    for (auto _ : state) {
        [[maybe_unused]] auto w = ::write(pty.master, &byte, 1);
        for (;;) {
            pollfd p{HelperLibrary::instance().libRXQueueWakeHandle(), POLLIN, 0};
            ::poll(&p, 1, 1000);
            if (HelperLibrary::instance().libRXQueueRead(record.data()) >= 0)
                break;
        }
    }
    HelperLibrary::instance().SioDone(kPort);
}
BENCHMARK(BM_PtyByteToRecordLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
