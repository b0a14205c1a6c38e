// The warnings of the compiler: each typo an author makes gives one warning on its line, and correct
// scripts give none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "compiler/compiler.h"
#include "compiler/warnings.h"

namespace {

using rova::compiler::find_warnings;
using rova::compiler::LineWarning;
using rova::compiler::WarningKind;

// One typo script: the source, the line (counting from 1) where the first warning must land, its
// kind, and the text that warning must name.
struct Case {
    const char* source;
    std::size_t line;
    WarningKind kind;
    const char* subject;
};

TEST(CompilerWarnings, EachTypoGivesItsWarning) {
    const Case cases[] = {
        {"event.load()\n  sytem.message(hi)\nevent.end()\n", 2, WarningKind::UnknownWord, "sytem.message"},
        {"event.load()\n  system.mesage(hi)\nevent.end()\n", 2, WarningKind::UnknownSubWord, "system.mesage"},
        {"event.laod()\nevent.end()\n", 1, WarningKind::UnraisedEvent, "laod"},
        {"event.load()\n\n  system.message(in it was)\nevent.end()\n", 3, WarningKind::BlanksJoinWords,
         "in it"},
        {"event.load()\n  &v = &a b\nevent.end()\n", 2, WarningKind::BlanksJoinWords, "a b"},
        {"event.load()\n  app.title\"x\"\nevent.end()\n", 2, WarningKind::QuoteInKeywordPart,
         "app.title\"x\""},
        // A call inside an argument is a statement too.
        {"event.load()\n  system.message(str.lenn(abc))\nevent.end()\n", 2, WarningKind::UnknownSubWord,
         "str.lenn"},
        // The event names of the engine with a window's group are fine, with dots they are not.
        {"event.mouse.click()\nevent.end()\n", 1, WarningKind::UnraisedEvent, "mouse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Warnings come from the whole script at once, not line by line, so handlers and doevent
        // calls are matched across lines.
        const std::vector<LineWarning> warnings = find_warnings(c.source);
        // A quote in the keyword part also makes an unknown word of the joined words: the first says why.
        ASSERT_EQ(warnings.size(), c.kind == WarningKind::QuoteInKeywordPart ? 2u : 1u);
        EXPECT_EQ(warnings[0].line_number, c.line);
        EXPECT_EQ(warnings[0].kind, c.kind);
        EXPECT_EQ(warnings[0].subject, c.subject);
        // The description must contain the subject, so the message quotes the very words
        // concerned.
        EXPECT_NE(rova::compiler::describe(warnings[0]).find(c.subject), std::string::npos);
    }
}

TEST(CompilerWarnings, CorrectScriptGivesNone) {
    // Each line is a form some row above would flag if mistyped. doevent.tick matches event.tick,
    // and the handlers mouse:click:main and window:close use colons. Functions twice and
    // tools:show are called as twice(4) and tools.show(1), and the quoted "in it was" gives no
    // BlanksJoinWords warning.
    const char* source = "// every form a correct object uses\n"
                         "event.initialize()\n"
                         "  &count = 0\n"
                         "  &name = \"in it was\"\n"
                         "  if(&count = 0 && str.len(&name) > 2)\n"
                         "    system.message(\"count \" &count, twice(4))\n"
                         "  if.else()\n"
                         "    tools.show(1)\n"
                         "  if.end()\n"
                         "  &w = window.create(1)\n"
                         "  window.&w.title(\"x y\")\n"
                         "  keyboard.&w.code()\n"
                         "  var.array.count(list)\n"
                         "  &x = ?(&count > 1, yes, no)\n"
                         "  doevent.tick(100)\n"
                         "  doevent.&name(100)\n"
                         "event.end()\n"
                         "event.tick()\n"
                         "event.end()\n"
                         "event.mouse:click:main()\n"
                         "event.end()\n"
                         "event.window:close()\n"
                         "event.end()\n"
                         "function.twice(n)\n"
                         "  return(num.compute(&n * 2))\n"
                         "function.end()\n"
                         "function.tools:show(a)\n"
                         "function.end()\n";
    // Each warning is reported with its line and description rather than just counted.
    for (const LineWarning& warning : find_warnings(source))
        ADD_FAILURE() << warning.line_number << ": " << rova::compiler::describe(warning);
}

TEST(CompilerWarnings, DynamicDoeventNameSilencesHandlerChecks) {
    // Once a doevent uses a variable name, event.custom is not flagged. The next line shows the
    // same handler gives one warning without it.
    EXPECT_TRUE(find_warnings("event.load()\n  doevent.&which(1)\nevent.end()\nevent.custom()\nevent.end()\n")
                    .empty());
    EXPECT_EQ(find_warnings("event.load()\nevent.end()\nevent.custom()\nevent.end()\n").size(), 1u);
}

TEST(CompilerWarnings, NamesOfTheObjectsOtherImagesCount) {
    const char* library = "function.twice(n)\n  return(num.compute(&n*2))\nfunction.end()\n"
                          "function.tools:show()\n  doevent.ping(1)\nfunction.end()\n";
    const char* main = "event.load()\n  twice(2)\n  tools.show()\nevent.end()\nevent.ping()\nevent.end()\n";
    // Alone, main gives three warnings: nothing in it defines twice or tools:show, or raises ping.
    EXPECT_EQ(find_warnings(main).size(), 3u);

    rova::compiler::ObjectNames names;
    // Reads names from a complemented compile_source image and appends them in definition order:
    // the functions twice and tools:show, and the doevent ping.
    rova::compiler::add_image_names(rova::compiler::compile_source(library).image, names);
    EXPECT_EQ(names.functions, (std::vector<std::string>{"twice", "tools:show"}));
    EXPECT_EQ(names.doevents, (std::vector<std::string>{"ping"}));
    // With the library's names added, main gives no warnings.
    for (const LineWarning& warning : find_warnings(main, names))
        ADD_FAILURE() << warning.line_number << ": " << rova::compiler::describe(warning);
    // Any bytes as an image: no crash.
    rova::compiler::add_image_names(std::string("\0\xFF\x71\x8E\r\r\n", 7), names);
}

TEST(CompilerWarnings, LinesThatDoNotCompileGiveNone) {
    // An unclosed quote and unbalanced parentheses are errors already; stray bytes never crash.
    EXPECT_TRUE(find_warnings("sytem.message(\"open\n").empty());
    EXPECT_TRUE(find_warnings("sytem.message((x)\n").empty());
    // Eleven bytes, NUL included through the length constructor.
    EXPECT_EQ(find_warnings(std::string("\xFF\xFE\x01 \x02\0 ()\n", 11)).size(), 0u);
}

TEST(CompilerWarnings, ExamplesGiveNone) {
    namespace fs = std::filesystem;
    int seen = 0;
    // Walks every .z file under examples, subfolders included.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ROVA_TEST_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() != ".z") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const LineWarning& warning : find_warnings(source))
            ADD_FAILURE() << entry.path() << ":" << warning.line_number << ": "
                          << rova::compiler::describe(warning);
        ++seen;
    }
    // At least one file must be found, so a missing or empty folder fails instead of passing with
    // nothing checked.
    EXPECT_GT(seen, 0);
}

} // namespace
