// Cost of the checksum algorithms on the sizes the send and receive paths see.
#include "core/checksum.h"
#include "core/checksumcalc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<qint16> bytes(int n)
{
    std::vector<qint16> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<qint16>((i * 37 + 11) & 0xFF);
    return v;
}

void CalcBySpecifier(benchmark::State& state, const char* spec)
{
    const auto data = bytes(static_cast<int>(state.range(0)));
    const QString s = QString::fromLatin1(spec);
    for (auto _ : state)
        benchmark::DoNotOptimize(checksum::calc(data, 0, -1, s, false, true));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void CrcRaw(benchmark::State& state)
{
    const auto data = bytes(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            calcCRC(32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, true, data.data(), 0, int(data.size()) - 1));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// More parameter sets in turn than the table cache holds: every call builds a table.
void CrcTableRebuild(benchmark::State& state)
{
    const auto data = bytes(8);
    quint32 poly = 1;
    for (auto _ : state) {
        poly = (poly + 2) & 0xFFFF;
        benchmark::DoNotOptimize(calcCRC(16, poly, 0, 0, false, false, data.data(), 0, 7));
    }
}

// Analysing one specification line, as every record gets at each communication start.
void SetChecksumSpec(benchmark::State& state)
{
    ClChecksumCalc calc;
    for (auto _ : state) {
        QString line = QStringLiteral(" (2, -5) LRC-ASCII A @ -4 # MODBUS ASCII ");
        benchmark::DoNotOptimize(calc.setChecksumSpec(line));
    }
}

// Checking the checksum of a received frame, as the matcher does after each match.
void CalcFromSpec(benchmark::State& state, const char* spec)
{
    ClChecksumCalc calc;
    QString line = QString::fromLatin1(spec);
    calc.setChecksumSpec(line);
    ClSequence frame;
    for (int i = 0; i < state.range(0); ++i)
        frame.appendCharacter((i * 37 + 11) & 0xFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(calc.calcFromSpec(frame, false));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(SetChecksumSpec);
BENCHMARK_CAPTURE(CalcFromSpec, CRC_MODBUS_L, "CRC-MODBUS L")->Arg(8)->Arg(256);
BENCHMARK_CAPTURE(CalcFromSpec, MOD256, "MOD256")->Arg(8)->Arg(256);

BENCHMARK_CAPTURE(CalcBySpecifier, MOD256, "MOD256")->Arg(8)->Arg(1024);
BENCHMARK_CAPTURE(CalcBySpecifier, XOR, "XOR")->Arg(8)->Arg(1024);
BENCHMARK_CAPTURE(CalcBySpecifier, CRC_MODBUS, "CRC-MODBUS")->Arg(8)->Arg(1024);
BENCHMARK_CAPTURE(CalcBySpecifier, CRC_32, "CRC-32")->Arg(8)->Arg(1024)->Arg(65536);
BENCHMARK_CAPTURE(CalcBySpecifier, CRC_12_custom, "CRC:12,80F,000,000,No,Yes")->Arg(1024);
BENCHMARK(CrcRaw)->Arg(1024)->Arg(65536);
BENCHMARK(CrcTableRebuild);
