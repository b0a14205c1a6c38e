// The tree view's text files: what reads as a tree, what does not, and that every text written reads
// back as the same tree shape.
#include <gtest/gtest.h>

#include "domains/ui/tree_text.h"

namespace rova {
namespace {

using platform::TreeLine;

// Flattens lines into "level:text|" so a whole tree compares as one string; {0,"a"},{1,"b"} gives
// "0:a|1:b|".
std::string shape(const std::vector<TreeLine>& lines) {
    std::string text;
    for (const TreeLine& line : lines)
        text += std::to_string(line.level) + ":" + line.text + "|";
    return text;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::string expected; // the shape, or "jump@N"
};

// The first line must be at level 0, and each line may go at most one level deeper than the one
// before. A deeper jump fails the whole read, reports the 1-based line, and returns no lines.
TEST(TreeText, ReadsTreesAndRefusesLevelJumps) {
    const ReadCase cases[] = {
        {"lf", "a\n\tb\n\t\tc\nd\n", "0:a|1:b|2:c|0:d|"},
        {"crlf", "a\r\n\tb\r\n", "0:a|1:b|"},
        {"no last line end", "a\n\tb", "0:a|1:b|"},
        {"empty line is an empty item", "a\n\nb\n", "0:a|0:|0:b|"},
        {"tabs inside stay", "a\tb\n", "0:a\tb|"},
        {"back up several levels", "a\n\tb\n\t\tc\n\t\t\td\ne\n", "0:a|1:b|2:c|3:d|0:e|"},
        {"empty file", "", ""},
        {"jump", "a\n\t\tb\n", "jump@2"},
        {"first line too deep", "\ta\n", "jump@1"},
        {"jump after crlf lines", "a\r\n\tb\r\n\t\t\tc\r\n", "jump@3"},
    };
    for (const ReadCase& c : cases) {
        const tree_text::ReadResult read = tree_text::read(c.bytes);
        const std::string got = read.problem == tree_text::ReadProblem::None
                                    ? shape(read.lines)
                                    : "jump@" + std::to_string(read.line);
        EXPECT_EQ(got, c.expected) << c.name;
        if (read.problem != tree_text::ReadProblem::None) EXPECT_TRUE(read.lines.empty()) << c.name;
    }
}

// Each CR, each LF and each leading tab inside a text is written as one blank. Tabs further in and
// non-UTF-8 bytes pass through unchanged. The level is written as that many tabs.
TEST(TreeText, BreaksAndLeadingTabsAreWrittenAsBlanksSoTheFileReadsBack) {
    const std::vector<TreeLine> lines = {
        {0, "\t\tlead\r\nCR LF\rCR\nLF"}, {1, "in\tside"}, {1, ""}, {0, ""}, {0, "\xE9t\xE9"},
    };
    const std::string bytes = tree_text::write(lines);
    EXPECT_EQ(bytes, "  lead  CR LF CR LF\n\tin\tside\n\t\n\n\xE9t\xE9\n");
    const tree_text::ReadResult read = tree_text::read(bytes);
    ASSERT_EQ(read.problem, tree_text::ReadProblem::None);
    EXPECT_EQ(shape(read.lines), "0:  lead  CR LF CR LF|1:in\tside|1:|0:|0:\xE9t\xE9|");
}

} // namespace
} // namespace rova
