/*
 * Checks how ScriptImage::from_text and load_file turn image text into numbered statements,
 * assignment targets and event and function tables, using lines built by test::image_line and
 * test::image_text. Lines holding only spaces or backspaces are dropped, and CR LF, LF or a lone
 * CR each end a line. Files on disk are stored complemented. A target without '=', a single
 * oversized line and too many events each fail to load with an error message.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "image_builder.h"
#include "script/script_image.h"

namespace rova {
namespace {

using test::image_line;

// A load error counts as a test failure but still returns an empty image, so the caller's checks
// fail instead of crashing.
ScriptImage loaded(std::string_view text) {
    auto image = ScriptImage::from_text(text);
    EXPECT_FALSE(image.is_error());
    return image.is_error() ? ScriptImage() : image.release_value();
}

TEST(ScriptImage, BlankLinesAndIndentationGiveNoLines) {
    // Spaces, backspaces and every line ending kind alone give no statements, events or functions.
    ScriptImage image = loaded("   \r\n\x08\x08\n\n  \r");
    EXPECT_EQ(image.line_count(), 0);
    EXPECT_TRUE(image.events().empty());
    EXPECT_TRUE(image.functions().empty());
    EXPECT_EQ(image.event_name_list(), "");
}

// The text holds extra empty lines and leading spaces and a backspace, yet line_count is 4.
// statement(2) is s(3), so indices count statements only.
TEST(ScriptImage, EveryLineEndingEndsALineAndNumbersCountOnlyStatements) {
    std::string text = "  " + image_line("s(1)") + "\r\n\n" + image_line("s(2)") + "\r" + "\x08 " +
                       image_line("s(3)") + "\n" + image_line("s(4)");
    ScriptImage image = loaded(text);
    ASSERT_EQ(image.line_count(), 4);
    EXPECT_EQ(image.statement(2), image_line("s(3)"));
    EXPECT_EQ(image.statement(3), image_line("s(4)"));
}

TEST(ScriptImage, AssignmentTargetIsSplitOff) {
    ScriptImage image = loaded(image_line("&x=s(5)"));
    ASSERT_EQ(image.line_count(), 1);
    EXPECT_EQ(image.target(0), "x");
    EXPECT_EQ(image.statement(0), image_line("s(5)"));
}

// events() lists each event line by its statement index, 0 for the first load and 6 for the
// second. event_name_list puts "--" after every name, and handlers_of finds both load handlers.
// End and exit lines are not counted as events.
TEST(ScriptImage, BuildsEventAndFunctionTablesInImageOrder) {
    ScriptImage image = loaded(test::image_text({"event.load()", "event.end()", "event.window:timer()",
                                                 "event.exit()", "function.f(a,b)", "function.end()",
                                                 "event.load()", "function.f()", "function.exit()"}));
    ASSERT_EQ(image.events().size(), 3u);
    EXPECT_EQ(image.events()[0].name, "load");
    EXPECT_EQ(image.events()[0].line, 0);
    EXPECT_EQ(image.events()[2].line, 6);
    EXPECT_EQ(image.event_name_list(), "load--window:timer--load--");
    EXPECT_EQ(image.handlers_of("load").size(), 2u);
    ASSERT_EQ(image.functions().size(), 2u);
    EXPECT_EQ(image.function_index("f"), 0); // the first of a repeated name wins
}

TEST(ScriptImage, FileIsStoredComplemented) {
    std::string text = test::image_text({"event.load()", "&a=s(1)", "event.end()"});
    std::string stored = text;
    // The file on disk holds the complemented text; load_file must undo it to find three lines and
    // the target "a".
    ScriptImage::complement(stored);
    std::string path = testing::TempDir() + "/image.zexe";
    std::ofstream(path, std::ios::binary) << stored;
    auto image = ScriptImage::load_file(path);
    ASSERT_FALSE(image.is_error());
    EXPECT_EQ(image.value().line_count(), 3);
    EXPECT_EQ(image.value().target(1), "a");
    EXPECT_TRUE(ScriptImage::load_file(testing::TempDir() + "/missing.zexe").is_error());
}

// The 600000-character single line is refused, and so are 5001 events, with a message that names
// 5000.
TEST(ScriptImage, BrokenImagesFailToLoadWithAMessage) {
    EXPECT_TRUE(ScriptImage::from_text("&x s(1)").is_error()); // no '=' after the target
    std::string huge(600000, 'a');
    EXPECT_TRUE(ScriptImage::from_text(huge).is_error());
    std::string many;
    for (int i = 0; i <= 5000; ++i)
        many += image_line("event.e" + std::to_string(i) + "()") + "\n";
    auto image = ScriptImage::from_text(many);
    ASSERT_TRUE(image.is_error());
    EXPECT_NE(image.error().message.find("5000"), std::string::npos);
}

} // namespace
} // namespace rova
