// Packing and unpacking a folder of 200 files (20 MB) against the codec alone on the same bytes, so the
// report shows how much of a pack or unpack is file handling. Run: build/bin/package_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package/codec.h"
#include "package/package.h"

namespace {

// 200 files of 102,400 bytes give 20,480,000 bytes in all.
constexpr int kFiles = 200;
constexpr std::size_t kFileSize = 100 * 1024; // 200 × 100 KiB = 20 MB

// Holds the temporary folders, the original bytes of each file and its codec stream at the same
// index, and the sum of all original sizes.
struct Workload {
    std::filesystem::path root;
    std::filesystem::path text_folder;  // compressed members (.txt)
    std::filesystem::path media_folder; // stored members (.jpg)
    std::vector<std::vector<std::uint8_t>> contents;
    std::vector<std::vector<std::uint8_t>> streams;
    std::uint64_t total_bytes = 0;
};

// Word salad: compresses roughly like script sources and web pages.
std::vector<std::uint8_t> make_text(rova::RandomGenerator& random) {
    constexpr const char* kWords[] = {"window",  "event",       "load",      "the",   "object",
                                      "desktop", "&x",          "draw.text", "(",     ")",
                                      "100",     "mouse:enter", "\n",        "sound", "if"};
    std::vector<std::uint8_t> text;
    text.reserve(kFileSize);
    // Words are cut at kFileSize and a space follows a word only while there is room, so every
    // file is exactly kFileSize bytes.
    while (text.size() < kFileSize) {
        const char* word = kWords[random.below(std::size(kWords))];
        for (; *word && text.size() < kFileSize; ++word)
            text.push_back(static_cast<std::uint8_t>(*word));
        if (text.size() < kFileSize) text.push_back(' ');
    }
    return text;
}

Workload make_workload() {
    Workload work;
    // mkdtemp fills in the XXXXXX of the writable buffer in place and returns that path.
    std::string pattern = (std::filesystem::temp_directory_path() / "rova-package-bench-XXXXXX").string();
    work.root = mkdtemp(pattern.data());
    work.text_folder = work.root / "text";
    work.media_folder = work.root / "media";
    std::filesystem::create_directories(work.text_folder);
    std::filesystem::create_directories(work.media_folder);
    // A fixed seed gives the same file contents on every run.
    rova::RandomGenerator random(304);
    for (int i = 0; i < kFiles; ++i) {
        std::vector<std::uint8_t> bytes = make_text(random);
        // The same bytes are written once as .txt and once as .jpg, so the compressed and stored
        // packings work on identical data and differ only in how members are handled.
        for (const auto& folder : {work.text_folder / ("f" + std::to_string(i) + ".txt"),
                                   work.media_folder / ("f" + std::to_string(i) + ".jpg")}) {
            std::ofstream(folder, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        work.total_bytes += bytes.size();
        // The stream is made before the bytes are moved, and outside any timing, so the codec-only
        // benchmarks work on exactly the files being packed.
        work.streams.push_back(rova::codec::compress(bytes));
        work.contents.push_back(std::move(bytes));
    }
    return work;
}

void set_counters(benchmark::State& state, const Workload& work) {
    // Every benchmark counts the original bytes, so the pack, unpack and codec rows report
    // comparable throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * work.total_bytes));
}

void pack(benchmark::State& state, const Workload& work, const std::filesystem::path& folder) {
    rova::PackageState package_state;
    const std::filesystem::path package = work.root / "bench.vop";
    // Each iteration writes the same package path again.
    for (auto _ : state) {
        const auto outcome =
            rova::package::build_package(package_state, {.folder = folder, .package = package});
        if (outcome.code != rova::package::kBuildDone) state.SkipWithError(outcome.detail.c_str());
    }
    set_counters(state, work);
}

void unpack(benchmark::State& state, const Workload& work, const std::filesystem::path& folder) {
    rova::PackageState package_state;
    const std::filesystem::path package = work.root / "bench.vop";
    const std::filesystem::path out = work.root / "out";
    (void)rova::package::build_package(package_state, {.folder = folder, .package = package});
    std::filesystem::create_directories(out);
    for (auto _ : state) {
        // Every iteration extracts into the same out folder.
        if (!rova::package::extract_package(package_state, {.package = package, .target = out}).done)
            state.SkipWithError("extraction failed");
    }
    set_counters(state, work);
}

void compress_only(benchmark::State& state, const Workload& work) {
    for (auto _ : state) {
        for (const auto& bytes : work.contents)
            benchmark::DoNotOptimize(rova::codec::compress(bytes));
    }
    set_counters(state, work);
}

void expand_only(benchmark::State& state, const Workload& work) {
    for (auto _ : state) {
        for (const auto& stream : work.streams)
            benchmark::DoNotOptimize(rova::codec::expand(stream));
    }
    set_counters(state, work);
}

} // namespace

int main(int argc, char** argv) {
    const Workload work = make_workload();
    // std::cref hands the one workload to every benchmark by reference; the registration order
    // puts each pack or unpack row beside its codec-only counterpart in the report.
    benchmark::RegisterBenchmark("pack/compressed_members", pack, std::cref(work), work.text_folder)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("codec/compress_same_files", compress_only, std::cref(work))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("unpack/compressed_members", unpack, std::cref(work), work.text_folder)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("codec/expand_same_files", expand_only, std::cref(work))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("pack/stored_members", pack, std::cref(work), work.media_folder)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("unpack/stored_members", unpack, std::cref(work), work.media_folder)
        ->Unit(benchmark::kMillisecond);
    // Initialize runs after registration so that command-line filters apply to the benchmarks just
    // registered.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // The error_code form keeps a failed cleanup from throwing at exit.
    std::filesystem::remove_all(work.root, ignored);
    return 0;
}
