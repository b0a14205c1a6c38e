// Overwrites a string's bytes without the aliasing checks of assign(): the hot paths rewrite the same
// few buffers all the time, and a reused buffer keeps its capacity.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace rova {

// Copies a few bytes in place: the statement loop copies short texts all the time, and a call into
// the library's memcpy costs more than the copy itself there.
inline void copy_bytes(char* to, const char* from, std::size_t count) {
    // Fixed-size copies compile to plain loads and stores; two overlapping ones cover every length in
    // their range.
    if (count > 32) {
        std::memcpy(to, from, count);
    } else if (count >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

// `text` must not point into `into`.
inline void overwrite(std::string& into, std::string_view text) {
    if (text.size() <= into.size()) {
        copy_bytes(into.data(), text.data(), text.size());
        into.resize(text.size()); // shrinking only sets the length
        return;
    }
    into.clear();
    into.append(text.data(), text.size());
}

} // namespace rova
