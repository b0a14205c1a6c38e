// Overwrites a string's bytes without the aliasing checks of assign(): the hot paths rewrite the same
// few buffers all the time, and a reused buffer keeps its capacity.
#pragma once

#include <string>
#include <string_view>

namespace rova {

// `text` must not point into `into`.
inline void overwrite(std::string& into, std::string_view text) {
    into.clear();
    into.append(text.data(), text.size());
}

} // namespace rova
