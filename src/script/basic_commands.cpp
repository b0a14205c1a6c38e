// The two commands the dispatcher runs itself: `s` (a value) and `?` (a choice).
#include "script/expressions.h"
#include "script/runtime_words.h"

namespace rova {

namespace {

// Whether a numeric text can begin with the byte: a digit, an operator or a parenthesis byte. Any
// other text is no number, and `s` gives it as it is.
bool may_begin_number(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '*' || c == '/' || c == marker::kOpen ||
           c == marker::kClose;
}

} // namespace

std::string_view value_of_s(std::string_view argument, char (&digits)[12]) {
    if (argument.empty() || !may_begin_number(argument[0])) return argument;
    // A short run of digits without a leading zero is already the number's own text.
    if (argument[0] != '0' && short_digit_run(argument) >= 0) return argument;
    if (auto sum = numeric_small_sum(argument))
        return std::string_view(digits, integer_to_chars(*sum, digits));
    if (is_numeric_expression(argument))
        return std::string_view(digits, integer_to_chars(evaluate_integer(argument, 0), digits));
    return argument;
}

std::string_view choice_of(std::string_view first, std::string_view second, std::string_view third) {
    if (second.empty() && third.empty()) return first;
    const bool yes = !first.empty() && first[0] == '1';
    return yes ? second : third;
}

TextResult s_command(Runtime& engine) {
    char digits[12];
    return std::string(value_of_s(engine.argument(1), digits));
}

TextResult choose_command(Runtime& engine) {
    return std::string(choice_of(engine.argument(1), engine.argument(2), engine.argument(3)));
}

} // namespace rova
