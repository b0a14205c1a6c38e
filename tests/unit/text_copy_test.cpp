/*
 * Checks two byte helpers. `copy_bytes` is tried for every count from 0 to 40 into a buffer at
 * offset two, and must change exactly that many bytes while the guard bytes before and after stay
 * intact. `overwrite` must leave the target equal to each next text, whether it shrinks, empties
 * or grows.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/text_copy.h"

namespace rova {
namespace {

// Every length the small-copy paths handle, and past them: exactly `count` bytes change.
TEST(CopyBytes, CopiesExactlyTheGivenBytes) {
    for (std::size_t count = 0; count <= 40; ++count) {
        std::string from(48, '\0');
        for (std::size_t i = 0; i < from.size(); ++i)
            from[i] = static_cast<char>('a' + i % 26);
        std::string to(48, '#');
        copy_bytes(to.data() + 2, from.data(), count);
        EXPECT_EQ(to.substr(0, 2), "##") << count;
        EXPECT_EQ(to.substr(2, count), from.substr(0, count)) << count;
        EXPECT_EQ(to.substr(2 + count), std::string(46 - count, '#')) << count;
    }
}

TEST(Overwrite, ReplacesTheWholeText) {
    std::string text = "a longer text than the next";
    for (std::string_view next : {"short", "", "a text longer than anything before it was", "x"}) {
        overwrite(text, next);
        EXPECT_EQ(text, next);
    }
}

} // namespace
} // namespace rova
