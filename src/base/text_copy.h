// Overwrites a string's bytes without the aliasing checks of assign(): the hot paths rewrite the same
// few buffers all the time, and a reused buffer keeps its capacity.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rova {

// Copies a few bytes in place: the statement loop copies short texts all the time, and a call into
// the library's memcpy costs more than the copy itself there.
inline void copy_bytes(char* to, const char* from, std::size_t count) {
    // Fixed-size copies compile to plain loads and stores; two overlapping ones cover every length in
    // their range. The shortest texts are the most common, so they are tried first.
    if (count < 4) {
        if (count == 0) return;
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    } else if (count < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count < 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + count - 16, from + count - 16, 16);
    } else {
        std::memcpy(to, from, count);
    }
}

// Compares two texts for equality the way copy_bytes copies them: variable names are short, and a call
// into the library's memcmp costs more than the comparison there.
inline bool same_bytes(std::string_view a, std::string_view b) {
    const std::size_t count = a.size();
    if (count != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (count >= 4) {
        if (count > 8) return std::memcmp(x, y, count) == 0;
        std::uint32_t u[2];
        std::uint32_t v[2];
        std::memcpy(&u[0], x, 4);
        std::memcpy(&u[1], x + count - 4, 4);
        std::memcpy(&v[0], y, 4);
        std::memcpy(&v[1], y + count - 4, 4);
        return u[0] == v[0] && u[1] == v[1];
    }
    // The first, middle and last bytes cover every length below 4.
    return count == 0 || (x[0] == y[0] && x[count / 2] == y[count / 2] && x[count - 1] == y[count - 1]);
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
