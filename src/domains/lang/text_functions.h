// Text routines behind the `str` domain that are more than a line: structure-aware search, replacing,
// line-break adjustment and word wrapping. Texts are bytes; case folding touches ASCII letters only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rova::text {

// The groups a structure-aware search steps over, each a bit.
enum PosexOption : unsigned {
    kSkipDoubleQuoted = 1u << 0,
    kSkipSingleQuoted = 1u << 1,
    kSkipParentheses = 1u << 2, // ( )
    kSkipBraces = 1u << 3,      // { }
    kSkipBrackets = 1u << 4,    // [ ]
    kSkipAngles = 1u << 5,      // < >, which may not nest
};

// The first position at or after start where pattern occurs outside the skipped groups.
// Returns -1 when not found (or start lies outside the text, or the pattern is empty); -a when a quote or
// bracket at position a is not balanced.
std::int64_t posex(std::string_view text, std::string_view pattern, bool case_sensitive, std::int64_t start,
                   unsigned options);

// The first position at or after start of pattern, or -1; case-insensitive compares ASCII-lower-cased.
std::int64_t find(std::string_view text, std::string_view pattern, bool case_sensitive, std::size_t start);

// Replaces old by replacement, left to right without overlaps; only the first when all is false.
// An empty old text replaces nothing.
std::string replace(std::string_view text, std::string_view old, std::string_view replacement,
                    bool case_sensitive, bool all);

// Every line break (CR, LF, CR LF or LF CR) becomes CR LF.
std::string adjust_line_breaks(std::string_view text);

// Inserts line_break so that lines stay within width where a space, comma, hyphen or period allows a
// break, never inside a quoted part; see the definition for the details.
std::string wrap_text(std::string_view text, std::string_view line_break, std::int64_t width);

// Without leading and trailing bytes 0..32.
std::string_view trim(std::string_view text);

inline char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace rova::text
