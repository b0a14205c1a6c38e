// The two small evaluators that give texts a numeric or truth meaning, and the number format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rova {

// The value of a run of 1 to `most` (at most 9) digits; -1 for any other text.
inline std::int32_t digit_run(std::string_view text, std::size_t most) {
    if (text.empty() || text.size() > most) return -1;
    std::int32_t number = 0;
    for (const char c : text) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit >= 10) return -1;
        number = number * 10 + static_cast<std::int32_t>(digit);
    }
    return number;
}

// The value of a run of 1 to 7 digits, the text most numbers are; -1 for any other text. Every
// evaluator below gives exactly this value for such a run.
inline std::int32_t short_digit_run(std::string_view text) {
    return digit_run(text, 7);
}

// evaluate_integer for any text.
std::int32_t evaluate_arithmetic(std::string_view text, std::int32_t fallback);

// A signed 32-bit value of an arithmetic text (digits, + - * /, spaces, parenthesis bytes 0x8F/0x90).
// Operands and intermediate values are single-precision floats; the result is truncated toward zero and
// reduced modulo 2^32. Anything else (or an empty text) gives the fallback.
inline std::int32_t evaluate_integer(std::string_view text, std::int32_t fallback) {
    const std::int32_t run = short_digit_run(text);
    return run >= 0 ? run : evaluate_arithmetic(text, fallback);
}

// Not empty, only digits, + - * / and parenthesis bytes, and at least one digit. A space makes a text
// not numeric.
bool is_numeric_expression(std::string_view text);

// The value of a numeric expression made only of digits, '+' and '-' whose operands and sum are small
// enough to be exact; nothing for any other text (which then takes the general path).
std::optional<std::int32_t> numeric_small_sum(std::string_view text);

// "0", or the decimal digits with a leading "-" for negatives. Writes into a caller's buffer, which
// receives at most 11 bytes; returns the count.
std::size_t integer_to_chars(std::int32_t value, char* out);
std::string integer_to_text(std::int32_t value);

inline std::string_view truth_text(bool value) {
    return value ? "1" : "0";
}

// Comparison and logical operator bytes of compiled conditions.
namespace condition_op {
inline constexpr char kDifferent = '\x01';
inline constexpr char kLess = '\x02';
inline constexpr char kGreater = '\x03';
inline constexpr char kEqual = '\x04';
inline constexpr char kLessEqual = '\x05';
inline constexpr char kGreaterEqual = '\x06';
inline constexpr char kAnd = '\x08';
inline constexpr char kOr = '\x09';
} // namespace condition_op

inline bool is_condition_operator(char c) {
    return c >= condition_op::kDifferent && c <= condition_op::kGreaterEqual;
}

// An operator or a joiner: a byte a condition reads as its own syntax.
inline bool is_condition_byte(char c) {
    return is_condition_operator(c) || c == condition_op::kAnd || c == condition_op::kOr;
}

// One comparison of a condition, its sides without escapes: numerically when both are numeric
// expressions, else as texts ignoring case.
bool compare_sides(std::string_view left, char op, std::string_view right);

// The outcome of evaluating a condition without reporting.
enum class ConditionOutcome : int {
    False = 0,
    True = 1,
    Empty = -1,     // an empty condition text
    OverLimit = -2, // a comparison too long or too many comparisons
    Malformed = -3, // a comparison with two or more operators
};

// Whether a condition text carries escaped bytes: a condition group inside a statement does (its
// spliced values and quoted texts are escaped there); a text a script hands over as an argument does not.
enum class Escapes { Absent, Honoured };

// Evaluates a compiled condition (the bytes after the condition marker, inner groups already spliced).
ConditionOutcome evaluate_condition_outcome(std::string_view text, Escapes escapes = Escapes::Absent);

// Case-insensitive comparison; a prefix is the smaller. <0, 0, >0. Two valid UTF-8 texts are compared
// by code point with every letter upper-cased; otherwise by unsigned byte with ASCII letters upper-cased.
int compare_texts_ignoring_case(std::string_view a, std::string_view b);

} // namespace rova
