// The two commands the dispatcher runs itself: `s` (a value) and `?` (a choice).
#include "script/expressions.h"
#include "script/runtime_words.h"

namespace rova {

TextResult s_command(Runtime& engine) {
    std::string_view value = engine.argument(1);
    if (auto sum = numeric_small_sum(value)) {
        char digits[12];
        return TextResult(std::in_place, digits, integer_to_chars(*sum, digits));
    }
    if (is_numeric_expression(value)) return integer_to_text(evaluate_integer(value, 0));
    return std::string(value);
}

TextResult choose_command(Runtime& engine) {
    if (engine.argument(2).empty() && engine.argument(3).empty()) return std::string(engine.argument(1));
    bool yes = !engine.argument(1).empty() && engine.argument(1)[0] == '1';
    return std::string(engine.argument(yes ? 2 : 3));
}

} // namespace rova
