// Compress and expand throughput of the package codec on the mixed corpus of make_codec_corpus.sh.
// Set ROVA_CODEC_CORPUS to the corpus folder; without it a synthetic mix of the same shape is used.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "package/codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector rather
// than an error.
Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Text-like words, C-like lines and random binary, a third each.
Bytes synthetic_corpus(std::size_t size) {
    // The fixed seed makes every run build the same corpus, so the throughput and ratio figures of
    // different runs compare.
    std::mt19937 random(7);
    static constexpr const char* kWords[] = {"the ", "of ", "window ", "package ", "and ", "event ", "\n"};
    static constexpr const char* kLines[] = {"    int value = 0;\n", "#include <stdio.h>\n",
                                             "    return 1;\n", "static inline void f(void);\n", "}\n"};
    Bytes bytes;
    // Whole words are appended until a third is reached, so each part can overshoot its boundary
    // by up to one word; for 10,000,000 bytes the words stop at the first size of at least
    // 3,333,333.
    while (bytes.size() < size / 3) {
        std::string word = kWords[random() % 7];
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    while (bytes.size() < 2 * size / 3) {
        std::string line = kLines[random() % 5];
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    // The last part is mostly zero bytes, with about one byte in 64 taken from a random draw cut
    // to 8 bits.
    while (bytes.size() < size)
        bytes.push_back(static_cast<std::uint8_t>(random() % 64 == 0 ? random() : 0));
    return bytes;
}

Bytes load_corpus() {
    const char* folder = std::getenv("ROVA_CODEC_CORPUS");
    if (folder == nullptr) return synthetic_corpus(10'000'000);
    Bytes corpus;
    // The three parts are joined in this fixed order; a missing part adds no bytes.
    for (const char* name : {"text.bin", "source.bin", "binary.bin"}) {
        const Bytes part = read_file(std::filesystem::path(folder) / name);
        corpus.insert(corpus.end(), part.begin(), part.end());
    }
    return corpus;
}

const Bytes& corpus(benchmark::State& state) {
    // The benchmark library calls each function repeatedly; the corpus is read once per function.
    thread_local Bytes loaded = load_corpus();
    // Because loaded is thread_local, both benchmarks share one read when they run on the same
    // thread.
    if (loaded.empty()) state.SkipWithError("empty corpus");
    return loaded;
}

void BM_Compress(benchmark::State& state) {
    const Bytes input = corpus(state);
    std::size_t stream_size = 0;
    for (auto _ : state) {
        Bytes stream = rova::codec::compress(input);
        stream_size = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    // Throughput counts the uncompressed input bytes, so compress and expand report on the same
    // scale.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    // Ratio comes from the last iteration's stream: a 4,000,000-byte stream from a 10,000,000-byte
    // input reports 0.4.
    state.counters["ratio"] = static_cast<double>(stream_size) / static_cast<double>(input.size());
}

void BM_Expand(benchmark::State& state) {
    const Bytes input = corpus(state);
    // The stream is built once outside the timed loop, so only expansion is measured.
    const Bytes stream = rova::codec::compress(input);
    for (auto _ : state) {
        auto expanded = rova::codec::expand(stream);
        if (expanded.is_error() || expanded.value().size() != input.size())
            state.SkipWithError("expansion failed");
        benchmark::DoNotOptimize(expanded.value().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Expand)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
