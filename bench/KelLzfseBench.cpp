// Decoding the compressed catalogs the localization store loads at start-up: throughput in bytes
// of decoded output per second.
#include "KelKit/Localization/KelLzfseDecoder.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> readVector(const std::string& name) {
    std::ifstream file(std::string(TILARY_TEST_FIXTURES) + "/lzfse/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void decode(benchmark::State& state, const std::string& name) {
    const std::vector<std::uint8_t> input = readVector(name);
    const auto first = kel::kelLzfseDecode(input);
    if (!first.ok()) {
        state.SkipWithError((name + ": " + first.error).c_str());
        return;
    }
    for (auto _ : state) {
        auto result = kel::kelLzfseDecode(input);
        benchmark::DoNotOptimize(result.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(first.bytes.size()));
    state.counters["ratio"] = static_cast<double>(first.bytes.size()) / static_cast<double>(input.size());
}

// 350 000 bytes of one short phrase repeated: long overlapping matches (one LZFSE block).
void BM_LzfseDecodeRepetitive(benchmark::State& state) {
    decode(state, "repeat.txt.lzfse");
}
// A 61 KB translation catalog (one LZFSE block): many short matches and literals.
void BM_LzfseDecodeCatalog(benchmark::State& state) {
    decode(state, "pt-PT-large.json.lzfse");
}

} // namespace

BENCHMARK(BM_LzfseDecodeRepetitive);
BENCHMARK(BM_LzfseDecodeCatalog);
