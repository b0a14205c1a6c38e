// Text routines behind the `str` domain that are more than a line: structure-aware search, replacing,
// line-break adjustment and word wrapping. A valid UTF-8 text is counted in characters and every letter
// folds; any other text is counted in bytes and only ASCII letters fold.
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

// How positions, lengths and case folding work for a text: ASCII and invalid UTF-8 texts by byte (only
// ASCII letters fold), other valid UTF-8 texts by character (every letter folds).
enum class Units { Bytes, Characters };

// Characters when every text given is valid UTF-8 and one of them is not ASCII; else bytes.
Units units_of(std::string_view text);
Units units_of(std::string_view text, std::string_view other);

// The length of a text in its units.
std::size_t length_in(std::string_view text, Units units);
// The byte offset of position `index` (in units); the text's size when the text is shorter.
std::size_t byte_offset(std::string_view text, std::size_t index, Units units);
// The position (in units) of a byte offset that starts a unit.
std::int64_t position_of(std::string_view text, std::size_t offset, Units units);

// The text with its letters upper- or lower-cased.
std::string to_upper(std::string_view text, Units units);
std::string to_lower(std::string_view text, Units units);

// The first position at or after start where pattern occurs outside the skipped groups.
// Returns -1 when not found (or start lies outside the text, or the pattern is empty); -a when a quote or
// bracket at position a is not balanced.
// Positions (start and result) are in `units`.
std::int64_t posex(std::string_view text, std::string_view pattern, bool case_sensitive, std::int64_t start,
                   unsigned options, Units units = Units::Bytes);

// The first position at or after start of pattern, or -1; case-insensitive compares lower-cased.
// Positions are in `units`.
std::int64_t find(std::string_view text, std::string_view pattern, bool case_sensitive, std::size_t start,
                  Units units = Units::Bytes);

// Replaces old by replacement, left to right without overlaps; only the first when all is false.
// An empty old text replaces nothing.
std::string replace(std::string_view text, std::string_view old, std::string_view replacement,
                    bool case_sensitive, bool all, Units units = Units::Bytes);

// Every line break (CR, LF, CR LF or LF CR) becomes CR LF.
std::string adjust_line_breaks(std::string_view text);

// Inserts line_break so that lines stay within width where a space, comma, hyphen or period allows a
// break, never inside a quoted part; see the definition for the details.
// The width counts `units`.
std::string wrap_text(std::string_view text, std::string_view line_break, std::int64_t width,
                      Units units = Units::Bytes);

// Without leading and trailing bytes 0..32.
std::string_view trim(std::string_view text);

inline char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace rova::text
