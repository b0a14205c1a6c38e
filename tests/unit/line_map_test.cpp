// Source lines for image lines: what the compiler records, the map file's form, the engine's map of a
// merged image, and image lines shown in source form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/line_map_format.h"
#include "compiler/compiler.h"
#include "script/events.h"
#include "script/line_map.h"
#include "script/script_image.h"
#include "script/source_form.h"
#include "state/engine.h"

namespace {

using Lines = std::vector<std::uint32_t>;

TEST(LineMap, CompilerRecordsTheSourceLineOfEachImageLine) {
    // A byte order mark, blank and comment lines, CR LF, CR and LF line ends.
    const std::string source = "\xEF\xBB\xBF// head\r\nevent.load()\r\n\r\n   \n  &x = 1 // one\r  // only\n"
                               "  system.message(&x)\nevent.end()";
    const rova::compiler::CompiledSource compiled = rova::compiler::compile_source(source);
    ASSERT_TRUE(compiled.errors.empty());
    EXPECT_EQ(compiled.source_lines, (Lines{2, 5, 7, 8}));
    EXPECT_EQ(compiled.source_lines.size(), compiled.image_lines);
    EXPECT_EQ(rova::ScriptImage::count_stored_lines(compiled.image), 4);
}

TEST(LineMap, FileFormRoundTrips) {
    const Lines lines{3, 4, 9, 120000};
    const std::string text = rova::line_map::format("objects/clock/identity.z", lines);
    auto parsed = rova::line_map::parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->source, "objects/clock/identity.z");
    EXPECT_EQ(parsed->lines, lines);
    // A line break in the path cannot end the field early.
    auto odd = rova::line_map::parse(rova::line_map::format("a\nb.z", lines));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->source, "a?b.z");
}

TEST(LineMap, DamagedFilesAreRefused) {
    const std::string good = rova::line_map::format("x.z", Lines{1, 2});
    const std::string damaged[] = {
        "",
        "rovavudar line map 2\nsource x.z\nlines 2\n1\n2\n",  // another version
        "rovavudar line map 1\nsource x.z\nlines 3\n1\n2\n",  // fewer lines than announced
        good + "3\n",                                         // more lines than announced
        good.substr(0, good.size() - 1),                      // no final line end
        "rovavudar line map 1\nsource x.z\nlines 2\n1\n0\n",  // line 0 does not exist
        "rovavudar line map 1\nsource x.z\nlines 2\n1\n-2\n", // not a number
        "rovavudar line map 1\nsource x.z\nlines 1\n99999999999\n",
        "rovavudar line map 1\nsource x.z\nlines 4000000000\n1\n", // a count the text cannot hold
        "rovavudar line map 1\nlines 1\n1\n",
    };
    for (const std::string& text : damaged)
        EXPECT_FALSE(rova::line_map::parse(text)) << text;
}

TEST(LineMap, MergedPartsAreNamedByTheirOwnFiles) {
    rova::LineMap map;
    map.add_part("obj/identity.z", 3, Lines{2, 5, 9});
    map.add_part("_identity.lib", 2, {});        // a library without a map: its own image lines
    map.add_part("lib/extra.z", 2, Lines{4, 6}); // a second library with one
    map.add_part("stale.z", 2, Lines{1});        // a map that does not fit its image is not used
    EXPECT_EQ(map.line_count(), 9);
    struct Expected {
        int image_line;
        std::string_view file;
        std::uint32_t line;
    };
    const Expected cases[] = {
        {0, "obj/identity.z", 2}, {2, "obj/identity.z", 9}, {3, "_identity.lib", 1}, {4, "_identity.lib", 2},
        {5, "lib/extra.z", 4},    {6, "lib/extra.z", 6},    {7, "stale.z", 1},       {8, "stale.z", 2},
        {9, "identity.zexe", 10}, {-1, "identity.zexe", 0},
    };
    for (const Expected& c : cases) {
        const rova::SourcePlace place = map.place_of(c.image_line);
        EXPECT_EQ(place.file, c.file) << c.image_line;
        EXPECT_EQ(place.line, c.line) << c.image_line;
    }
}

// The image line of one source line, shown again in source form.
std::string shown(std::string_view source) {
    rova::compiler::CompiledLine line = rova::compiler::compile_line(source);
    EXPECT_TRUE(line.image) << source;
    if (!line.image) return {};
    auto image = rova::ScriptImage::from_text(*line.image);
    EXPECT_FALSE(image.is_error());
    if (image.is_error() || image.value().line_count() != 1) return {};
    return rova::source_form(image.value().target(0), image.value().statement(0));
}

TEST(LineMap, ImageLinesShowInSourceForm) {
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"system.message(a, b, c)", "system.message(a,b,c)"},
        {"&x = str.len(&name)", "&x=str.len(&name)"},
        {"if(&a >= 5 && &b <> 2 || &c < 1)", "if(&a>=5&&&b<>2||&c<1)"},
        {"&r = ?(&a = 1, yes, no)", "&r=?(&a=1,yes,no)"},
        {"&list[&i] = num.compute((&i + 1) * 2)", "&list[&i]=num.compute((&i+1)*2)"},
        {"window.&w.title(\"a\tb\")", "window.&w.title(a\tb)"}, // a tab in a text is no operator
        {"event.load()", "event.load()"},
        {"system.message(\"я ю, А\")", "system.message(я ю, А)"}, // escaped marker bytes show as text
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.source), c.expected) << c.source;
}

} // namespace

namespace rova {
namespace {

class RecordingHost final : public EngineHost {
  public:
    std::vector<std::string> lines;
    std::uint32_t tick_ms() override { return 1000; }
    void request_quit() override {}
    void fatal_message_box(std::string_view) override {}
    void trace_statement(int, std::string_view text) override { lines.push_back("  " + std::string(text)); }
    void show_author_line(std::string_view text) override { lines.emplace_back(text); }
};

// Loads the source into the engine with its line map as start-up makes it, and raises `go`.
void run_source(Engine& engine, std::string_view source) {
    compiler::CompiledSource compiled = compiler::compile_source(source);
    ASSERT_TRUE(compiled.errors.empty());
    const int lines = static_cast<int>(compiled.image_lines);
    engine.line_map.add_part("obj/identity.z", lines, compiled.source_lines);
    compiler::complement(compiled.image);
    auto image = ScriptImage::from_text(compiled.image);
    ASSERT_FALSE(image.is_error());
    engine.image = image.release_value();
    raise_event(engine, "go", RunMode::Now, 0, Scope::Global);
}

constexpr std::string_view kFailing = "event.go()\n\n  // the handler goes on after the error\n"
                                      "  &a = str.nosuch(1)\n  &b = 2\nevent.end()\n";

TEST(ErrorLines, NameSourceLinesAndLeaveTheReportAsItWas) {
    RecordingHost shown_host;
    Engine shown{&shown_host};
    shown.show_errors = true;
    run_source(shown, kFailing);
    EXPECT_EQ(shown_host.lines,
              (std::vector<std::string>{
                  "obj/identity.z:4: Syntax Error or Unknown keyword or function: &a=str.nosuch(1)",
              }));

    // The report scripts read is the same whether or not the author sees the lines.
    RecordingHost quiet_host;
    Engine quiet{&quiet_host};
    run_source(quiet, kFailing);
    EXPECT_TRUE(quiet_host.lines.empty());
    EXPECT_NE(quiet.error_report.find("Syntax Error"), std::string::npos);
    EXPECT_EQ(quiet.error_report, shown.error_report);
}

TEST(ErrorLines, TraceNamesHandlersAndMarksTheFailure) {
    RecordingHost host;
    Engine engine{&host};
    engine.tracing = true;
    run_source(engine, "event.go()\n  &a = 1\n\n  nosuch(&a, 2)\nevent.end()\n");
    EXPECT_EQ(host.lines, (std::vector<std::string>{
                              "event go", "  obj/identity.z:2: &a=1", "  obj/identity.z:4: nosuch(&a,2)",
                              "! obj/identity.z:4: Syntax Error or Unknown keyword or function: nosuch(&a,2)",
                              "  obj/identity.z:5: event.end()", // no error handler: the handler goes on
                          }));
}

} // namespace
} // namespace rova
