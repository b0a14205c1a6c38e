// Literal texts inside a statement: a marker byte (or the escape byte) that stands for itself is
// written as the escape byte followed by it. Escaping and unescaping are the only places that know this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/text.h"

namespace rova {

namespace detail {
constexpr std::array<bool, 256> make_escaped_bytes() {
    std::array<bool, 256> bytes{};
    for (char c : {marker::kSeparator, marker::kOpen, marker::kClose, marker::kGroupOpen, marker::kGroupClose,
                   marker::kCondition, marker::kEscape})
        bytes[static_cast<unsigned char>(c)] = true;
    return bytes;
}
inline constexpr std::array<bool, 256> kEscapedBytes = make_escaped_bytes();
} // namespace detail

// True for the bytes a literal text must escape: the six markers and the escape byte.
inline bool needs_escape(char c) {
    return detail::kEscapedBytes[static_cast<unsigned char>(c)];
}

namespace detail {
// Whether all the bytes of a word are printable ASCII (0x20 to 0x7F), none of which is escaped: a byte
// below 0x20 borrows into its top bit when 0x20 is taken off it, and a byte from 0x80 has it already.
inline bool all_printable_ascii(std::uint64_t word) {
    constexpr std::uint64_t kEach = 0x0101010101010101u;
    return ((word | (word - 0x20 * kEach)) & (0x80 * kEach)) == 0;
}
} // namespace detail

// True when the text holds a byte that must be escaped.
inline bool has_escapable_byte(std::string_view text) {
    // Most texts are printable ASCII: they are passed eight bytes at a time, a text of 4 to 8 bytes in
    // two overlapping halves.
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (!detail::all_printable_ascii(word)) break;
    }
    if (n >= 4 && n < 8) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        if (detail::all_printable_ascii(first | (std::uint64_t{last} << 32))) return false;
    }
    for (; n > 0; ++p, --n) {
        if (needs_escape(*p)) return true;
    }
    return false;
}

// True when the text holds the escape byte (it then needs unescaping before use).
inline bool has_escape(std::string_view text) {
    return text.find(marker::kEscape) != std::string_view::npos;
}

// Appends the text, escaping every marker byte and escape byte in it. True when it escaped one.
inline bool append_escaped(std::string& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!needs_escape(text[i])) continue;
        out.append(text.data() + from, i - from);
        out += marker::kEscape;
        out += text[i];
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
    return from != 0;
}

// Removes the escapes from data[0..size) in place; returns the new size. An escape byte at the very
// end (only a damaged image has one) is dropped.
inline std::size_t unescape_in_place(char* data, std::size_t size) {
    std::size_t write = 0;
    for (std::size_t read = 0; read < size; ++read) {
        char c = data[read];
        if (c == marker::kEscape) {
            if (++read == size) break;
            c = data[read];
        }
        data[write++] = c;
    }
    return write;
}

inline void unescape(std::string& text) {
    if (has_escape(text)) text.resize(unescape_in_place(text.data(), text.size()));
}

// Index of the first unescaped `byte` at or after from, or npos. `byte` must not be the escape byte.
inline std::size_t find_unescaped(std::string_view text, char byte, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == marker::kEscape)
            ++i;
        else if (text[i] == byte)
            return i;
    }
    return std::string_view::npos;
}

} // namespace rova
