// Arithmetic and conditions over texts; both work in fixed scratch space and allocate nothing.
#include "script/expressions.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "base/escape.h"
#include "base/limits.h"
#include "base/text.h"
#include "base/text_copy.h"
#include "base/utf8.h"

namespace rova {

namespace {

constexpr float kNoValue = 0.0f;

struct Operand {
    float value;
    char op; // '*', '/', '-', '+', or 0 for the last operand
};

// Truncates toward zero and reduces modulo 2^32 to a signed 32-bit value.
std::int32_t to_int32(float value) {
    if (value > -2147483648.0f && value < 2147483648.0f)
        return static_cast<std::int32_t>(value); // truncates toward zero
    if (!std::isfinite(value)) return 0;
    double truncated = std::trunc(static_cast<double>(value));
    double reduced = std::fmod(truncated, 4294967296.0);
    if (reduced < 0) reduced += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reduced));
}

// Combines, left to right, every operand whose operator is `op` with the one that follows it.
void reduce_pass(Operand* operands, int& count, char op) {
    int i = 0;
    while (i + 1 < count) {
        if (operands[i].op != op) {
            ++i;
            continue;
        }
        float a = operands[i].value;
        float b = operands[i + 1].value;
        float combined = kNoValue;
        switch (op) {
        case '*':
            combined = a * b;
            break;
        case '/':
            combined = b == 0.0f ? 0.0f : a / b;
            break;
        case '-':
            combined = a - b;
            break;
        default:
            combined = a + b;
            break;
        }
        operands[i].value = combined;
        operands[i].op = operands[i + 1].op;
        std::memmove(&operands[i + 1], &operands[i + 2], sizeof(Operand) * (count - i - 2));
        --count;
    }
}

// Returns false when the text is not a valid expression at this level.
bool evaluate_level(std::string_view text, std::int32_t fallback, int depth, std::int32_t& result) {
    Operand operands[limits::kExpressionOperands];
    int count = 0;
    std::uint32_t number = 0; // 32-bit integer arithmetic, wrapping
    int digits = 0;
    float sign = 1.0f;

    auto push = [&](char op) -> bool {
        if (count == limits::kExpressionOperands) return false;
        operands[count++] = {static_cast<float>(static_cast<std::int32_t>(number)) * sign, op};
        number = 0;
        digits = 0;
        sign = 1.0f;
        return true;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            number = number * 10u + static_cast<std::uint32_t>(c - '0');
            ++digits;
        } else if (c == ' ') {
            continue;
        } else if (c == '-' && digits == 0) {
            sign = -1.0f;
        } else if (c == '*' || c == '/' || c == '+' || c == '-') {
            if (!push(c)) return false;
        } else if (c == marker::kOpen) {
            int level = 1;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j) {
                if (text[j] == marker::kOpen)
                    ++level;
                else if (text[j] == marker::kClose && --level == 0)
                    break;
            }
            if (j >= text.size()) // the group never closes: it is ignored
                break;
            if (depth + 1 >= limits::kExpressionNesting) return false;
            std::int32_t inner = fallback;
            if (!evaluate_level(text.substr(i + 1, j - i - 1), fallback, depth + 1, inner)) inner = fallback;
            number = static_cast<std::uint32_t>(inner);
            digits = 1;
            i = j;
        } else {
            return false;
        }
    }
    if (!push(0)) return false;
    for (char op : {'*', '/', '-', '+'}) {
        if (count == 1) break;
        reduce_pass(operands, count, op);
    }
    result = to_int32(operands[0].value);
    return true;
}

} // namespace

bool compare_sides(std::string_view left, char op, std::string_view right) {
    int order;
    const std::int32_t left_run = short_digit_run(left);
    const std::int32_t right_run = short_digit_run(right);
    if (left_run >= 0 && right_run >= 0) {
        order = left_run < right_run ? -1 : (left_run > right_run ? 1 : 0);
    } else if (is_numeric_expression(left) && is_numeric_expression(right)) {
        std::int32_t a = evaluate_integer(left, 0);
        std::int32_t b = evaluate_integer(right, 0);
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        order = compare_texts_ignoring_case(left, right);
    }
    switch (op) {
    case condition_op::kDifferent:
        return order != 0;
    case condition_op::kLess:
        return order < 0;
    case condition_op::kGreater:
        return order > 0;
    case condition_op::kEqual:
        return order == 0;
    case condition_op::kLessEqual:
        return order <= 0;
    default:
        return order >= 0;
    }
}

namespace {

// The common case in one pass: digits, spaces, '+' and '-' only, with every operand and every partial
// sum small enough (below 2^24) that float arithmetic is exact, so the order of the passes cannot
// change the result and it is the plain integer sum. Anything else returns nothing and takes the
// general path.
enum class Spaces { Skipped, Refused };

std::optional<std::int32_t> evaluate_small_sum(std::string_view text, Spaces spaces) {
    constexpr std::int64_t kExact = 1 << 24;
    bool any_digit = false;
    std::int64_t sum = 0;
    std::int64_t magnitude_total = 0;
    std::int64_t number = 0;
    int digits = 0;
    int sign = 1;          // the unary sign of the operand being read
    int operator_sign = 1; // -1 when the operand follows a subtraction
    int operands = 1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (++digits > 8) return std::nullopt;
            number = number * 10 + (c - '0');
            any_digit = true;
        } else if (c == ' ') {
            if (spaces == Spaces::Refused) return std::nullopt;
        } else if (c == '-' && digits == 0) {
            sign = -1;
        } else if (c == '+' || c == '-') {
            if (number >= kExact || ++operands > limits::kExpressionOperands) return std::nullopt;
            sum += operator_sign * sign * number;
            magnitude_total += number;
            operator_sign = c == '-' ? -1 : 1;
            number = 0;
            digits = 0;
            sign = 1;
        } else {
            return std::nullopt;
        }
    }
    if (number >= kExact) return std::nullopt;
    sum += operator_sign * sign * number;
    magnitude_total += number;
    if (magnitude_total >= kExact) return std::nullopt;
    if (spaces == Spaces::Refused && !any_digit) return std::nullopt; // not a numeric expression
    return static_cast<std::int32_t>(sum);
}

// The shape met most, decided in one tight pass: unsigned operands of at most 8 digits joined by '+'
// and '-' ("7", "12+1", "3-10+2"), the sum of those evaluate_small_sum gives. Any other text (signs,
// spaces, other operators, operands or sums beyond its limits) gives nothing and takes that path.
std::optional<std::int32_t> plain_sum(std::string_view text) {
    constexpr std::int64_t kExact = 1 << 24;
    const char* p = text.data();
    const char* const end = p + text.size();
    std::int64_t sum = 0;
    std::int64_t magnitude_total = 0;
    bool negative = false;
    int operands = 0;
    for (;;) {
        const char* const start = p;
        std::uint32_t number = 0; // wraps on a long run of digits, which is refused below anyway
        while (p < end) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (digit >= 10) break;
            number = number * 10 + digit;
            ++p;
        }
        if (p == start || p - start > 8 || ++operands > limits::kExpressionOperands) return std::nullopt;
        sum += negative ? -std::int64_t{number} : std::int64_t{number};
        magnitude_total += number;
        if (p == end) break;
        if (*p != '+' && *p != '-') return std::nullopt;
        negative = *p == '-';
        ++p;
    }
    if (magnitude_total >= kExact) return std::nullopt;
    return static_cast<std::int32_t>(sum);
}

} // namespace

std::optional<std::int32_t> numeric_small_sum(std::string_view text) {
    if (auto sum = plain_sum(text)) return sum;
    // A numeric expression has no spaces and at least one digit.
    return evaluate_small_sum(text, Spaces::Refused);
}

std::int32_t evaluate_arithmetic(std::string_view text, std::int32_t fallback) {
    if (text.empty()) return fallback;
    if (auto sum = plain_sum(text)) return *sum;
    if (auto exact = evaluate_small_sum(text, Spaces::Skipped)) return *exact;
    std::int32_t result = fallback;
    if (!evaluate_level(text, fallback, 0, result)) return fallback;
    return result;
}

bool is_numeric_expression(std::string_view text) {
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '+' && c != '-' && c != '*' && c != '/' && c != marker::kOpen && c != marker::kClose)
            return false;
    }
    return digit;
}

std::size_t integer_to_chars(std::int32_t value, char* out) {
    // Two digits at a time from a table, written backwards straight into place.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    const std::uint32_t m = magnitude;
    const std::size_t digits =
        m < 100000 ? (m < 100 ? (m < 10 ? 1 : 2) : (m < 1000 ? 3 : (m < 10000 ? 4 : 5)))
                   : (m < 10000000 ? (m < 1000000 ? 6 : 7) : (m < 100000000 ? 8 : (m < 1000000000 ? 9 : 10)));
    const std::size_t length = digits + (value < 0 ? 1 : 0);
    if (value < 0) out[0] = '-';
    char* p = out + length;
    while (magnitude >= 100) {
        const std::uint32_t pair = (magnitude % 100) * 2;
        magnitude /= 100;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    }
    if (magnitude >= 10) {
        *--p = kPairs[magnitude * 2 + 1];
        *--p = kPairs[magnitude * 2];
    } else {
        *--p = static_cast<char>('0' + magnitude);
    }
    return length;
}

std::string integer_to_text(std::int32_t value) {
    char buffer[12];
    return std::string(buffer, integer_to_chars(value, buffer));
}

namespace {

// From `at` on (a character boundary of both), the two valid texts compared by upper-cased code point.
int compare_characters_ignoring_case(std::string_view a, std::string_view b, std::size_t at) {
    std::size_t i = at;
    std::size_t j = at;
    while (i < a.size() && j < b.size()) {
        char32_t x = utf8::to_upper(utf8::decode(a, i));
        char32_t y = utf8::to_upper(utf8::decode(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    if (i == a.size() && j == b.size()) return 0;
    return i == a.size() ? -1 : 1;
}

} // namespace

int compare_texts_ignoring_case(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Letters beyond ASCII: two UTF-8 texts go on by character, anything else by byte.
        if (((x | y) & 0x80u) && utf8::is_valid(a) && utf8::is_valid(b))
            return compare_characters_ignoring_case(a, b, i);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {

// A side of a comparison without its escapes, in a caller's buffer of kComparisonBytes bytes (the
// comparison's length without escapes is within that limit).
std::string_view unescaped_side(std::string_view side, char* buffer) {
    if (side.find(marker::kEscape) == std::string_view::npos) return side;
    std::size_t length = 0;
    for (std::size_t i = 0; i < side.size(); ++i) {
        if (side[i] == marker::kEscape && ++i == side.size()) break;
        buffer[length++] = side[i];
    }
    return std::string_view(buffer, length);
}

} // namespace

ConditionOutcome evaluate_condition_outcome(std::string_view text, Escapes escapes) {
    if (text.empty()) return ConditionOutcome::Empty;
    const bool honoured = escapes == Escapes::Honoured;
    bool result = false;
    char joiner = 0; // the separator before the comparison being read; 0 for the first
    int comparisons = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        // One comparison: up to the next joiner; an escaped byte is never a joiner or an operator.
        std::size_t end = start;
        std::size_t escaped = 0;
        std::size_t op_at = std::string_view::npos;
        int operators = 0;
        while (end < text.size()) {
            char c = text[end];
            if (honoured && c == marker::kEscape) {
                ++escaped;
                end = end + 2 < text.size() ? end + 2 : text.size();
                continue;
            }
            if (c == condition_op::kAnd || c == condition_op::kOr) break;
            if (is_condition_operator(c)) {
                ++operators;
                op_at = end;
            }
            ++end;
        }
        std::string_view comparison = text.substr(start, end - start);
        if (comparison.size() - escaped > limits::kComparisonBytes || ++comparisons > limits::kComparisons)
            return ConditionOutcome::OverLimit;

        bool value;
        if (operators > 1) return ConditionOutcome::Malformed;
        if (escaped == 0) {
            value = operators == 0 ? comparison == "1"
                                   : compare_sides(text.substr(start, op_at - start), text[op_at],
                                                   text.substr(op_at + 1, end - op_at - 1));
        } else {
            char left[limits::kComparisonBytes];
            char right[limits::kComparisonBytes];
            if (operators == 0) {
                value = unescaped_side(comparison, left) == "1";
            } else {
                value = compare_sides(unescaped_side(text.substr(start, op_at - start), left), text[op_at],
                                      unescaped_side(text.substr(op_at + 1, end - op_at - 1), right));
            }
        }

        if (joiner == 0)
            result = value;
        else if (joiner == condition_op::kAnd)
            result = result && value;
        else
            result = result || value;

        if (end >= text.size()) break;
        joiner = text[end];
        start = end + 1;
    }
    return result ? ConditionOutcome::True : ConditionOutcome::False;
}

} // namespace rova
