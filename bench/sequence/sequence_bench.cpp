// Throughput of the streaming matcher: received codes per second fed to one and to
// a hundred Receive Sequences, as the receive loop does for every code of a side.
#include "core/sequence.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Deterministic traffic: pseudo-random bytes with the first pattern's data embedded
// now and then, so partial matches, fallbacks and completions all occur.
std::vector<qint16> traffic(size_t length, const std::vector<qint16>& embed)
{
    std::vector<qint16> out;
    out.reserve(length);
    std::uint32_t x = 2463534242u;
    while (out.size() < length) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if ((x & 0x3F) == 0) {
            for (qint16 c : embed)
                out.push_back(c);
        } else {
            out.push_back(static_cast<qint16>(x >> 24));
        }
    }
    out.resize(length);
    return out;
}

// A family of typical protocol patterns: literal frames, '?' and '#' runs, masks, exclusions.
ClSequence pattern(int i)
{
    const qint16 b = static_cast<qint16>(i & 0xFF);
    switch (i % 5) {
    case 0:
        return ClSequence::fromCodes({0x02, b, SEQ_WILDCARD, SEQ_WILDCARD, 0x03});
    case 1:
        return ClSequence::fromCodes({'O', 'K', SEQ_OPTIONAL, SEQ_OPTIONAL, 0x0D, 0x0A});
    case 2:
        return ClSequence::fromCodes({0x10, SEQ_BITMASK, 0xF0, 0x30, b, SEQ_OPTIONAL, 0x10, 0x03});
    case 3:
        return ClSequence::fromCodes({b, SEQ_EXCEPT, 0x0D, SEQ_EXCEPT, 0x0D, 0x0D});
    default:
        return ClSequence::fromCodes({'A', 'T', '+', b, SEQ_OPTIONAL, SEQ_OPTIONAL, SEQ_OPTIONAL, '\r'});
    }
}

void feedAll(benchmark::State& state, int sequences)
{
    std::vector<ClSequence> seqs;
    for (int i = 0; i < sequences; ++i) {
        seqs.push_back(pattern(i));
        seqs.back().setNumOfCursors(2); // one cursor per side
    }
    const std::vector<qint16> first(seqs[0].codes().begin(), seqs[0].codes().end());
    std::vector<qint16> embed;
    for (qint16 c : first)
        embed.push_back(c < 0 ? qint16('x') : c); // a concrete instance of the pattern
    const std::vector<qint16> data = traffic(1 << 16, embed);
    std::int64_t matches = 0;
    for (auto _ : state) {
        for (qint16 code : data) {
            for (ClSequence& s : seqs) {
                if (s.characterMatching(1, code)) {
                    ++matches;
                    s.setCursors(1, 0);
                }
            }
        }
    }
    benchmark::DoNotOptimize(matches);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
    state.counters["matcher_calls_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(data.size()) * sequences,
        benchmark::Counter::kIsRate);
    state.counters["matches"] = static_cast<double>(matches);
}

void BM_CharacterMatching_1(benchmark::State& state) { feedAll(state, 1); }
void BM_CharacterMatching_100(benchmark::State& state) { feedAll(state, 100); }

// Worst case for one sequence: a long '#' run that every code has to step over.
void BM_CharacterMatching_LongOptionalRun(benchmark::State& state)
{
    ClSequence s;
    s.appendCharacter('A');
    for (int i = 0; i < 64; ++i)
        s.appendCharacter(SEQ_OPTIONAL);
    s.appendCharacter('B');
    s.setNumOfCursors(1);
    const std::vector<qint16> data = traffic(1 << 16, {'A'});
    for (auto _ : state) {
        for (qint16 code : data)
            if (s.characterMatching(0, code))
                s.setCursors(0, 0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

} // namespace

BENCHMARK(BM_CharacterMatching_1);
BENCHMARK(BM_CharacterMatching_100);
BENCHMARK(BM_CharacterMatching_LongOptionalRun);
BENCHMARK_MAIN();
