/*
 * Checks the script's integer evaluation, its test for numeric-looking text, integer formatting
 * and condition outcomes. Most cases sit in parameter tables whose readable text goes through
 * image_line before evaluation, so the checks run on image bytes. The tables pin down edge
 * results: a fallback for text that is not a number, division that truncates toward zero, zero on
 * division by zero, and rounding of large literals, so that 16777217 reads as 16777216.
 */
#include <gtest/gtest.h>

#include "image_builder.h"
#include "script/expressions.h"

namespace rova {
namespace {

using test::image_line;

struct IntegerCase {
    const char* readable; // parentheses written as ( ) become the parenthesis bytes
    std::int32_t expected;
};

// No table expects this value from real arithmetic, so a case that falls back shows up plainly.
constexpr std::int32_t kFallback = -777;

class EvaluateInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(EvaluateInteger, GivesTheDocumentedValue) {
    const IntegerCase& c = GetParam();
    EXPECT_EQ(evaluate_integer(image_line(c.readable), kFallback), c.expected) << c.readable;
}

// 8/2*2 gives 2 but 8*2/2 gives 8, so multiplication is done before division. 7/2+7/2 gives 7
// while (7/2)+(7/2) gives 6, because the halves are kept until the sum but cut inside parentheses.
// Odd shapes still give fixed answers: "*5" gives 0, "5+" gives 5 and "(2+3" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, EvaluateInteger,
    testing::Values(IntegerCase{"", kFallback}, IntegerCase{"12", 12}, IntegerCase{"-5", -5},
                    IntegerCase{"3*-2", -6}, IntegerCase{"5--3", 8}, IntegerCase{"--5", -5},
                    IntegerCase{"2+3*4", 14}, IntegerCase{"8/2*2", 2}, IntegerCase{"8*2/2", 8},
                    IntegerCase{"7/0", 0}, IntegerCase{"7/2", 3}, IntegerCase{"-7/2", -3},
                    IntegerCase{"1\\.5", kFallback}, IntegerCase{"1 + 2", 3}, IntegerCase{"(1+2)*3", 9},
                    IntegerCase{"*5", 0}, IntegerCase{"5+", 5}, IntegerCase{"16777217", 16777216},
                    IntegerCase{"123456789", 123456792}, IntegerCase{"7/2+7/2", 7},
                    IntegerCase{"(7/2)+(7/2)", 6}, IntegerCase{"10-2-3", 5}, IntegerCase{"abc", kFallback},
                    IntegerCase{"3)", kFallback}, IntegerCase{"(2+3", 0}, IntegerCase{"-(3)", -3},
                    IntegerCase{"((((1))))", 1}, IntegerCase{"-0", 0}));

TEST(EvaluateInteger, WrapsModulo2To32) {
    // Digits accumulate in 32-bit integer arithmetic, so 3,000,000,000 reads as its 32-bit pattern.
    EXPECT_EQ(evaluate_integer("3000000000", 0), -1294967296);
    EXPECT_EQ(evaluate_integer("2147483647+1", 0), std::numeric_limits<std::int32_t>::min());
}

TEST(EvaluateInteger, OverLimitsGivesTheFallbackWithoutCrashing) {
    // 200 plus signs join 201 operands, as in "1+11+11+...+11+1".
    std::string many(3 * 200, '1');
    for (std::size_t i = 1; i < many.size(); i += 3)
        many[i] = '+';
    EXPECT_EQ(evaluate_integer(many, kFallback), kFallback); // more than 100 operands on one level
    // 100,000 bytes on each side of one digit. The result is the fallback and not a crash.
    std::string deep(100000, '\x8F');
    deep += '1';
    deep += std::string(100000, '\x90');
    EXPECT_EQ(evaluate_integer(deep, kFallback), kFallback);
}

TEST(IsNumericExpression, FollowsTheCharacterRule) {
    // Spaces make text non-numeric here, even though evaluate_integer reads "1 + 2" as 3.
    EXPECT_FALSE(is_numeric_expression("1 + 2"));
    EXPECT_TRUE(is_numeric_expression("1+2"));
    EXPECT_FALSE(is_numeric_expression("+"));
    EXPECT_TRUE(is_numeric_expression("-0"));
    EXPECT_FALSE(is_numeric_expression(""));
    EXPECT_TRUE(is_numeric_expression(image_line("(1)")));
}

TEST(IntegerToText, WritesTheOnlyNumberFormat) {
    EXPECT_EQ(integer_to_text(0), "0");
    EXPECT_EQ(integer_to_text(-45), "-45");
    EXPECT_EQ(integer_to_text(2147483647), "2147483647");
    // The lowest 32-bit value is written in full with its sign.
    EXPECT_EQ(integer_to_text(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

struct ConditionCase {
    const char* readable;
    ConditionOutcome expected;
};

class EvaluateCondition : public testing::TestWithParam<ConditionCase> {};

TEST_P(EvaluateCondition, GivesTheDocumentedOutcome) {
    const ConditionCase& c = GetParam();
    EXPECT_EQ(evaluate_condition_outcome(image_line(c.readable)), c.expected) << c.readable;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EvaluateCondition,
    testing::Values(
        ConditionCase{"abc#ABC", ConditionOutcome::True}, ConditionCase{"10<9", ConditionOutcome::False},
        ConditionCase{"10<9a", ConditionOutcome::True}, ConditionCase{"1", ConditionOutcome::True},
        ConditionCase{"yes", ConditionOutcome::False}, ConditionCase{"1|0`0", ConditionOutcome::False},
        ConditionCase{"0`0|1", ConditionOutcome::True}, ConditionCase{"", ConditionOutcome::Empty},
        ConditionCase{"1<2<3", ConditionOutcome::Malformed}, ConditionCase{"5!5", ConditionOutcome::False},
        ConditionCase{"ab<abc", ConditionOutcome::True}, ConditionCase{"2+3>4", ConditionOutcome::True},
        ConditionCase{"12\x06"
                      "10",
                      ConditionOutcome::True},
        ConditionCase{"9\x05"
                      "9",
                      ConditionOutcome::True},
        ConditionCase{"\xE9<\xC9", ConditionOutcome::False}));

TEST(EvaluateCondition, LimitsGiveOverLimit) {
    std::string long_comparison(2500, 'a');
    // A single 2500-byte comparison is over the length limit.
    EXPECT_EQ(evaluate_condition_outcome(long_comparison), ConditionOutcome::OverLimit);
    std::string many;
    // Builds "1" followed by 24 more parts, each a \x08 byte then "1", which makes 25 parts in 49
    // bytes.
    for (int i = 0; i < 25; ++i)
        many += i ? "\x08"
                    "1"
                  : "1";
    EXPECT_EQ(evaluate_condition_outcome(many), ConditionOutcome::OverLimit);
    many.resize(many.size() - 2); // 24 comparisons are fine
    EXPECT_EQ(evaluate_condition_outcome(many), ConditionOutcome::True);
}

} // namespace
} // namespace rova

namespace rova {
namespace {

// Sums of small operands are exact in float arithmetic, so they must equal the integer sum whatever
// the order of the passes.
TEST(EvaluateInteger, SmallSumsAreExactIntegerSums) {
    // A fixed-seed linear congruential generator gives the same 2000 expressions on every run.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        std::int64_t expected = 0;
        // At most six terms, each below 100000, keep any sum under 600000 in size. That is far
        // below 2^24, where float stops holding every integer.
        int terms = 1 + static_cast<int>(next() % 6);
        for (int t = 0; t < terms; ++t) {
            int value = static_cast<int>(next() % 100000);
            bool subtract = t > 0 && next() % 2 == 0;
            bool negative = next() % 3 == 0;
            if (t > 0) text += subtract ? "-" : "+";
            if (negative) text += "-";
            text += std::to_string(value);
            expected += (subtract ? -1 : 1) * (negative ? -1 : 1) * value;
        }
        EXPECT_EQ(evaluate_integer(text, -1), expected) << text;
    }
}

} // namespace
} // namespace rova
