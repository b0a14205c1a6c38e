// Argument texts cut into a program's words without a shell, as processes and shortcuts receive them.
#include <gtest/gtest.h>

#include "services/command_line_words.h"

namespace rova {
namespace {

TEST(CommandLineWords, SplitWithoutAShell) {
    using Words = std::vector<std::string>;
    struct Case {
        std::string_view line;
        Words words;
    };
    const Case cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"sh -c \"exit 7\"", {"sh", "-c", "exit 7"}},
        {R"(--name "two words" "")", {"--name", "two words", ""}},
        {"x \"\" y", {"x", "", "y"}},
        {R"(say \"hi\")", {"say", "\"hi\""}},
        {R"(x"y z"w)", {"xy zw"}},
        {"a;rm -rf $HOME|b", {"a;rm", "-rf", "$HOME|b"}},
        {"\"unclosed quote", {"unclosed quote"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_command_line(c.line), c.words) << c.line;
}

} // namespace
} // namespace rova
