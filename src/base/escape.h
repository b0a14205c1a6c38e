// Literal texts inside a statement: a marker byte (or the escape byte) that stands for itself is
// written as the escape byte followed by it. Escaping and unescaping are the only places that know this.
#pragma once

#include <array>
#include <cstddef>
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

// True when the text holds a byte that must be escaped.
inline bool has_escapable_byte(std::string_view text) {
    for (char c : text) {
        if (needs_escape(c)) return true;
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
