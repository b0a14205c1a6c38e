// Compiling a 20,000-line source file, the size of a large object's script.
#include "compiler/compiler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A mix of the statement shapes real scripts are made of, repeated to the wanted line count.
constexpr const char* kShapes[] = {
    "event.window:timer",
    "    &count = &count + 1   // tick",
    "    if(&count >= 10 && &running = true)",
    "        window.&w.pos(&x + str.len(&name), num.abs(&y - 20))",
    "        &label = ?(str.len(&s) > 3, \"long text, here.\", \"short\")",
    "        draw.text(\"Score: \", &score[&i], 10, 20)",
    "    if.end",
    "    for(&i, 0, var.array.count(items), 1)",
    "        &items[&i] = str.upper(str.mid(&items[&i], 1, 5))",
    "    for.next",
    "",
    "event.end",
};

std::string make_source(int lines) {
    std::string source;
    for (int i = 0; i < lines; ++i) {
        source += kShapes[i % (sizeof(kShapes) / sizeof(kShapes[0]))];
        source += "\r\n";
    }
    return source;
}

void BM_CompileSource20000Lines(benchmark::State& state) {
    std::string source = make_source(20'000);
    for (auto _ : state) {
        auto compiled = rova::compiler::compile_source(source);
        if (!compiled.errors.empty()) state.SkipWithError("the benchmark source does not compile");
        benchmark::DoNotOptimize(compiled.image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_CompileSource20000Lines)->Unit(benchmark::kMillisecond);

// The worst single line the limits allow: 511,999 bytes of alternating words and operators.
void BM_CompileLongestLine(benchmark::State& state) {
    std::string line = "s(";
    while (line.size() + 4 < rova::compiler::kMaxLineLength)
        line += "ab+c";
    line += ")";
    for (auto _ : state) {
        auto compiled = rova::compiler::compile_line(line);
        benchmark::DoNotOptimize(compiled.image);
    }
}
BENCHMARK(BM_CompileLongestLine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
