// Reading argument fields: every domain converts its arguments here, with the documented fallbacks.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/expressions.h"
#include "script/runtime.h"

namespace rova {

// Argument field n as a number; the fallback stands for a missing or invalid value.
inline std::int32_t int_arg(const Runtime& engine, int n, std::int32_t fallback) {
    return evaluate_integer(engine.argument(n), fallback);
}

// Argument field n as a flag: true when it begins with '1'.
inline bool truth_arg(const Runtime& engine, int n) {
    std::string_view text = engine.argument(n);
    return !text.empty() && text[0] == '1';
}

inline std::string number_text(std::int32_t value) {
    return integer_to_text(value);
}
inline std::string truth(bool value) {
    return std::string(truth_text(value));
}

} // namespace rova
