// Texts are bytes, never re-encoded. A command's result is either no text or a text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rova {

// std::nullopt is "no text" (assigns nothing); "" is the empty text.
using TextResult = std::optional<std::string>;

// The separator that joins array elements and the parts of multi-part results.
inline constexpr std::string_view kArraySeparator = "^^";

// Bytes of the script image grammar.
namespace marker {
inline constexpr char kSeparator = '\x8E';  // between keyword words and between argument fields
inline constexpr char kOpen = '\x8F';       // argument opener, and an opening parenthesis in arithmetic
inline constexpr char kClose = '\x90';      // argument closer, and a closing parenthesis in arithmetic
inline constexpr char kGroupOpen = '\x0E';  // start of a nested group
inline constexpr char kGroupClose = '\x0F'; // end of a nested group
inline constexpr char kCondition = '\x10';  // first byte of a condition group
// Makes the next byte literal text. Quoted source text and every text spliced into a statement carry
// their marker bytes (and this byte) escaped, so that no text ever takes the shape of a statement.
inline constexpr char kEscape = '\x1A';
} // namespace marker

} // namespace rova
