// The statement loop against Tcl: 3,000,000 iterations of `&s = &s + 1` inside a for loop, and the
// same loop in tclsh at global level, measured in the same run. A second loop does string work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/events.h"
#include "script/script_image.h"
#include "state/engine.h"

namespace {

// Image lines in their text form (markers written as bytes).
std::string image_of(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        for (char c : line) {
            switch (c) {
            case '(':
                text += '\x8F';
                break;
            case ')':
                text += '\x90';
                break;
            case ',':
            case '.':
                text += '\x8E';
                break;
            case '{':
                text += '\x0E';
                break;
            case '}':
                text += '\x0F';
                break;
            case '~':
                text += '\x10';
                break;
            case '#':
                text += '\x04';
                break;
            default:
                text += c;
            }
        }
        text += '\n';
    }
    return text;
}

void run_image(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        rova::Engine engine;
        engine.image = rova::ScriptImage::from_text(text).release_value();
        rova::raise_event(engine, "go", rova::RunMode::Now, 0, rova::Scope::Global);
        benchmark::DoNotOptimize(engine.variables.count());
    }
}

void BM_EngineCountingLoop(benchmark::State& state) {
    run_image(state, image_of({"event.go()", "&s=s(0)", "for(i,0,3000000)", "&s=s({&s}+1)", "for.next()",
                               "event.end()"}));
}
BENCHMARK(BM_EngineCountingLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Runs a Tcl script the two usual ways: as a script file (`tclsh FILE`) and fed on standard input,
// which tclsh evaluates command by command and runs markedly faster.
void run_tcl(benchmark::State& state, const char* script, bool from_file) {
    std::string path = "/tmp/rova_bench_" + std::to_string(reinterpret_cast<std::uintptr_t>(&state)) + ".tcl";
    if (FILE* out = std::fopen(path.c_str(), "w")) {
        std::fputs(script, out);
        std::fclose(out);
    }
    std::string command = from_file ? "tclsh " + path : "tclsh < " + path;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("tclsh failed");
            break;
        }
    }
    std::remove(path.c_str());
}

constexpr const char* kTclCounting =
    "set s 0\nfor {set i 0} {$i < 3000000} {incr i} { set s [expr {$s + 1}] }\n";

void BM_TclCountingLoopFile(benchmark::State& state) {
    run_tcl(state, kTclCounting, true);
}
BENCHMARK(BM_TclCountingLoopFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
void BM_TclCountingLoopStdin(benchmark::State& state) {
    run_tcl(state, kTclCounting, false);
}
BENCHMARK(BM_TclCountingLoopStdin)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// String work without the str domain: array elements, `s`, `?` and variable reads.
void BM_EngineStringLoop(benchmark::State& state) {
    run_image(state,
              image_of({"event.go()", "&w[]=s(alpha^^beta^^gamma^^delta)", "&out=s()", "for(i,0,1000000)",
                        "&k=s({&i}/250000)", "&word=s({&w[{&k}]})", "&tag=?({~{&word}#beta},B,x)",
                        "&out=s({&word}-{&tag})", "for.next()", "event.end()"}));
}
BENCHMARK(BM_EngineStringLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

constexpr const char* kTclString =
    "set w {alpha beta gamma delta}\nfor {set i 0} {$i < 1000000} {incr i} { set k [expr {$i / 250000}]; "
    "set word [lindex $w $k]; set tag [expr {$word eq {beta} ? {B} : {x}}]; set out \"$word-$tag\" }\n";

void BM_TclStringLoopFile(benchmark::State& state) {
    run_tcl(state, kTclString, true);
}
BENCHMARK(BM_TclStringLoopFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
void BM_TclStringLoopStdin(benchmark::State& state) {
    run_tcl(state, kTclString, false);
}
BENCHMARK(BM_TclStringLoopStdin)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The decoded fields of a 20,000-line image against the image's own size (the counters, in bytes).
void BM_DecodedFormMemory(benchmark::State& state) {
    std::initializer_list<std::string_view> kinds = {
        "for(i,0,10)", "&s=s({&s}+1)", "var.inc(s)", "&a[{&k}]=s(x{&i})", "&u=s({&a[{&k}]})",
        "&k=s({?({~{&k}#9},{&k}+1,0)})", "for.next()", "system.message(hello,world)"};
    std::string text;
    for (int line = 0; line < 20000; line += static_cast<int>(kinds.size()))
        text += image_of(kinds);
    std::size_t decoded = 0;
    for (auto _ : state) {
        rova::ScriptImage image = rova::ScriptImage::from_text(text).release_value();
        decoded = image.decoded_bytes();
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["image_bytes"] = static_cast<double>(text.size());
    state.counters["decoded_bytes"] = static_cast<double>(decoded);
    state.counters["decoded_per_image_byte"] = static_cast<double>(decoded) / static_cast<double>(text.size());
}
BENCHMARK(BM_DecodedFormMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
