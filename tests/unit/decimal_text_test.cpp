/*
 * Tests two helpers together. is_plain_decimal accepts only digit strings with no sign, no space,
 * no other byte and no leading zero, except for a lone "0". add_to_plain_decimal adds an unsigned
 * amount to such digits in place, in a caller's buffer, and returns the new length. Its results
 * are checked against hand-written sums and against std::to_string over a counted range, where
 * each add's output is the input to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "base/decimal_text.h"

namespace rova {
namespace {

// Accepted texts run up to ten digits. The rejects sit at each edge: leading zeros, signs, spaces
// on either side, the bytes '/' and ':' just outside the digit range, high bytes, and an embedded
// NUL that stays in the text only because the string_view is given an explicit length of 3.
TEST(PlainDecimal, OnlyTheTextsTheEngineWritesForNonNegativeNumbers) {
    struct Case {
        std::string_view text;
        bool plain;
    };
    const Case cases[] = {
        {"0", true},
        {"7", true},
        {"10", true},
        {"999", true},
        {"1234", true},
        {"12345678", true},
        {"123456789", true},
        {"2147483647", true},
        {"", false},
        {"00", false},
        {"099", false},
        {"0123456", false},
        {"-1", false},
        {"-0", false},
        {"+1", false},
        {"1 ", false},
        {" 1", false},
        {"1a", false},
        {"12:4", false},
        {"1234567/", false},
        {"/234", false},
        {"123456789x", false},
        {"1.5", false},
        {"1e3", false},
        {"\xb1", false},
        {"1\xb1"
         "23",
         false},
        {std::string_view("1\0"
                          "2",
                          3),
         false},
    };
    // The text is printed between quotes so that an empty case or one with a space shows clearly
    // in a failure message.
    for (const Case& c : cases)
        EXPECT_EQ(is_plain_decimal(c.text), c.plain) << '"' << c.text << '"';
}

// Every byte in every place of the word checks: a non-digit anywhere in a text of 1 to 12 bytes.
TEST(PlainDecimal, FindsANonDigitAtAnyPlace) {
    for (std::size_t size = 1; size <= 12; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            for (const char bad : {'/', ':', 'a', ' ', '\0', '\x80', '\xb9', '\xff'}) {
                // The filler is the digit '5', so only the planted byte can make the check fail.
                std::string text(size, '5');
                text[at] = bad;
                EXPECT_FALSE(is_plain_decimal(text)) << size << ' ' << at << ' ' << int(bad);
            }
        }
        // An all-nines text of the same size must pass, which shows the rejections above come from
        // the planted byte and not from the length.
        EXPECT_TRUE(is_plain_decimal(std::string(size, '9'))) << size;
    }
}

// The cases include a carry running through every digit, as in 9999999 + 1, where seven nines turn
// to zeros and a new leading 1 makes the text eight digits long. Others add amounts much longer
// than the text they start from.
TEST(PlainDecimal, AddsInPlaceWithCarries) {
    struct Case {
        std::string_view before;
        std::uint32_t amount;
        std::string_view after;
    };
    const Case cases[] = {
        {"0", 0, "0"},
        {"0", 1, "1"},
        {"8", 1, "9"},
        {"9", 1, "10"},
        {"99", 1, "100"},
        {"199", 1, "200"},
        {"1099", 1, "1100"},
        {"9999999", 1, "10000000"},
        {"5", 5, "10"},
        {"1", 999, "1000"},
        {"123", 877, "1000"},
        {"9", 6777215, "6777224"},
        {"9999999", 6777216, "16777215"},
        {"0", 2147483647, "2147483647"},
        {"2147483646", 1, "2147483647"},
        {"999999999", 1, "1000000000"},
        {"1", 1000000000, "1000000001"},
    };
    for (const Case& c : cases) {
        // The zeroed 12-byte buffer leaves room for the carry to add digits; the longest result
        // here, 2147483647, needs ten.
        char digits[12] = {};
        std::memcpy(digits, c.before.data(), c.before.size());
        // The returned size is the new digit count: "99" + 1 rewrites the buffer to "100" and
        // returns 3.
        const std::size_t size = add_to_plain_decimal(digits, c.before.size(), c.amount);
        EXPECT_EQ(std::string_view(digits, size), c.after) << c.before << " + " << c.amount;
    }
}

// A loop value counted by adding to its digits, against the number written out, step by step.
TEST(PlainDecimal, CountingUpMatchesTheNumbersWrittenOut) {
    for (const std::uint32_t step : {1u, 3u, 7u, 10u, 99u, 1000u}) {
        // Starts from "0" with size 1, the only accepted form of zero, and keeps adding step into
        // the same buffer.
        char digits[12] = {'0'};
        std::size_t size = 1;
        // The comparison runs before each add, so digits and value agree at every point up to
        // 120000; with a step of 1000 that makes 121 comparisons.
        for (std::uint32_t value = 0; value <= 120000; value += step) {
            ASSERT_EQ(std::string_view(digits, size), std::to_string(value)) << step;
            size = add_to_plain_decimal(digits, size, step);
        }
    }
}

} // namespace
} // namespace rova
