// Text routines of the `str` domain: structure-aware search, replace, line breaks and word wrapping.
#include "domains/lang/text_functions.h"

#include "base/utf8.h"

namespace rova::text {

Units units_of(std::string_view text) {
    return !utf8::is_ascii(text) && utf8::is_valid(text) ? Units::Characters : Units::Bytes;
}

Units units_of(std::string_view text, std::string_view other) {
    if (utf8::is_ascii(text) && utf8::is_ascii(other)) return Units::Bytes;
    return utf8::is_valid(text) && utf8::is_valid(other) ? Units::Characters : Units::Bytes;
}

std::size_t length_in(std::string_view text, Units units) {
    return units == Units::Characters ? utf8::count(text) : text.size();
}

std::size_t byte_offset(std::string_view text, std::size_t index, Units units) {
    if (units == Units::Characters) return utf8::offset_of(text, index);
    return index < text.size() ? index : text.size();
}

std::int64_t position_of(std::string_view text, std::size_t offset, Units units) {
    if (units == Units::Characters) return static_cast<std::int64_t>(utf8::count(text.substr(0, offset)));
    return static_cast<std::int64_t>(offset);
}

std::string to_upper(std::string_view text, Units units) {
    if (units == Units::Characters) return utf8::convert_case(text, utf8::Case::Upper);
    std::string out(text);
    for (char& c : out)
        c = upper_ascii(c);
    return out;
}

std::string to_lower(std::string_view text, Units units) {
    if (units == Units::Characters) return utf8::convert_case(text, utf8::Case::Lower);
    std::string out(text);
    for (char& c : out)
        c = lower_ascii(c);
    return out;
}

namespace {

constexpr std::size_t kNoMatch = std::string_view::npos;

// The byte length of the occurrence of pattern in text at `at`, or kNoMatch. Case-insensitive
// character matching lower-cases both sides letter by letter, so the occurrence may differ from the
// pattern in length.
std::size_t match_at(std::string_view text, std::string_view pattern, bool case_sensitive, std::size_t at,
                     Units units) {
    if (pattern.empty() || at > text.size()) return kNoMatch;
    if (case_sensitive || units == Units::Bytes) {
        if (text.size() - at < pattern.size()) return kNoMatch;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            char a = text[at + i];
            char b = pattern[i];
            if (case_sensitive ? a != b : lower_ascii(a) != lower_ascii(b)) return kNoMatch;
        }
        return pattern.size();
    }
    if (at < text.size() && utf8::is_continuation(text[at])) return kNoMatch;
    std::size_t i = at;
    std::size_t j = 0;
    while (j < pattern.size()) {
        if (i >= text.size()) return kNoMatch;
        if (utf8::to_lower(utf8::decode(text, i)) != utf8::to_lower(utf8::decode(pattern, j)))
            return kNoMatch;
    }
    return i - at;
}

bool occurs_at(std::string_view text, std::string_view pattern, bool case_sensitive, std::size_t at,
               Units units = Units::Bytes) {
    return match_at(text, pattern, case_sensitive, at, units) != kNoMatch;
}

struct BracketPair {
    char open;
    char close;
    PosexOption option;
};

// In the order the search tries them.
constexpr BracketPair kBracketPairs[] = {
    {'(', ')', kSkipParentheses},
    {'{', '}', kSkipBraces},
    {'[', ']', kSkipBrackets},
    {'<', '>', kSkipAngles},
};

std::int64_t posex_bytes(std::string_view text, std::string_view pattern, bool case_sensitive,
                         std::int64_t start, unsigned options, Units units);

// The next one-byte occurrence from start, with the option being resolved switched off. Each level
// switches one more option off, so sub-searches nest at most six deep.
std::int64_t sub_search(std::string_view text, char byte, std::int64_t start, unsigned options,
                        PosexOption resolving) {
    return posex_bytes(text, std::string_view(&byte, 1), true, start,
                       options & ~static_cast<unsigned>(resolving), Units::Bytes);
}

// The search itself, on byte offsets; `units` only says how the pattern matches. Quotes and brackets
// are ASCII, so in a UTF-8 text they never stand inside a character.
std::int64_t posex_bytes(std::string_view text, std::string_view pattern, bool case_sensitive,
                         std::int64_t start, unsigned options, Units units) {
    const auto length = static_cast<std::int64_t>(text.size());
    if (start < 0 || start > length) return -1;
    for (std::int64_t a = start; a < length; ++a) {
        // 1. The pattern itself, before anything at a is read as structure.
        if (occurs_at(text, pattern, case_sensitive, static_cast<std::size_t>(a), units)) return a;
        // 2. Quoted parts: jump to the closing quote.
        if ((options & kSkipDoubleQuoted) && text[static_cast<std::size_t>(a)] == '"') {
            std::int64_t m = sub_search(text, '"', a + 1, options, kSkipDoubleQuoted);
            if (m < 0) return -a;
            a = m;
        }
        if ((options & kSkipSingleQuoted) && text[static_cast<std::size_t>(a)] == '\'') {
            std::int64_t m = sub_search(text, '\'', a + 1, options, kSkipSingleQuoted);
            if (m < 0) return -a;
            a = m;
        }
        // 3. Bracket groups: follow openings and closings until the group's own closing bracket.
        for (const BracketPair& pair : kBracketPairs) {
            if (!(options & pair.option)) continue;
            char here = text[static_cast<std::size_t>(a)];
            if (here == pair.close) return -a;
            if (here != pair.open) continue;
            int depth = 1;
            while (depth > 0 && a < length) {
                std::int64_t opening = sub_search(text, pair.open, a + 1, options, pair.option);
                std::int64_t closing = sub_search(text, pair.close, a + 1, options, pair.option);
                if (opening >= 0 && (closing < 0 || opening < closing)) {
                    ++depth;
                    a = opening;
                    if (pair.option == kSkipAngles) return -a; // angle groups may not nest
                } else if (closing >= 0) {
                    --depth;
                    a = closing;
                } else {
                    return -a;
                }
            }
        }
    }
    return -1;
}

// The first byte offset at or after start where pattern occurs, with its byte length; -1 when none.
std::int64_t find_bytes(std::string_view text, std::string_view pattern, bool case_sensitive,
                        std::size_t start, Units units, std::size_t& matched) {
    if (pattern.empty()) return -1;
    for (std::size_t at = start; at < text.size(); ++at) {
        matched = match_at(text, pattern, case_sensitive, at, units);
        if (matched != kNoMatch) return static_cast<std::int64_t>(at);
    }
    return -1;
}

} // namespace

std::int64_t posex(std::string_view text, std::string_view pattern, bool case_sensitive, std::int64_t start,
                   unsigned options, Units units) {
    if (units == Units::Bytes) return posex_bytes(text, pattern, case_sensitive, start, options, units);
    if (start < 0 || static_cast<std::size_t>(start) > utf8::count(text)) return -1;
    std::int64_t at = posex_bytes(
        text, pattern, case_sensitive,
        static_cast<std::int64_t>(utf8::offset_of(text, static_cast<std::size_t>(start))), options, units);
    if (at == -1) return -1;
    std::int64_t position = position_of(text, static_cast<std::size_t>(at < 0 ? -at : at), units);
    return at < 0 ? -position : position;
}

std::int64_t find(std::string_view text, std::string_view pattern, bool case_sensitive, std::size_t start,
                  Units units) {
    if (units == Units::Characters && start > utf8::count(text)) return -1;
    std::size_t matched = 0;
    std::int64_t at =
        find_bytes(text, pattern, case_sensitive, byte_offset(text, start, units), units, matched);
    return at < 0 ? -1 : position_of(text, static_cast<std::size_t>(at), units);
}

std::string replace(std::string_view text, std::string_view old, std::string_view replacement,
                    bool case_sensitive, bool all, Units units) {
    if (old.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t matched = 0;
        std::int64_t at = find_bytes(text, old, case_sensitive, from, units, matched);
        if (at < 0) break;
        out.append(text, from, static_cast<std::size_t>(at) - from);
        out += replacement;
        from = static_cast<std::size_t>(at) + matched;
        if (!all) break;
    }
    out.append(text.substr(from));
    return out;
}

std::string adjust_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        // A CR LF or LF CR pair is one break; a lone CR or LF is one too.
        char partner = c == '\r' ? '\n' : '\r';
        if (i + 1 < text.size() && text[i + 1] == partner) ++i;
        out += "\r\n";
    }
    return out;
}

namespace {

bool is_break_character(char c) {
    return c == ' ' || c == ',' || c == '-' || c == '.';
}

} // namespace

// Walks the text keeping the start of the current line and the last place a break may follow. A line
// that grows past width (outside quotes) is cut after that place, the break text goes in, and the break
// characters and line ends that would start the next line are dropped. A break text already in the text
// ends the current line as it is.
std::string wrap_text(std::string_view text, std::string_view line_break, std::int64_t width, Units units) {
    auto units_between = [&](std::size_t from, std::size_t to) {
        return static_cast<std::int64_t>(length_in(text.substr(from, to - from), units));
    };
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t line_start = 0;
    std::int64_t break_after = -1; // last break character of the current line, outside quotes
    char quote = 0;
    std::size_t pos = 0;
    std::int64_t line_length = 0; // in units, from line_start to pos
    while (pos < text.size()) {
        if (quote == 0 && occurs_at(text, line_break, true, pos)) {
            pos += line_break.size();
            out.append(text, line_start, pos - line_start);
            line_start = pos;
            line_length = 0;
            break_after = -1;
            continue;
        }
        char c = text[pos];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (is_break_character(c)) {
            break_after = static_cast<std::int64_t>(pos);
        } else if (c == '"' || c == '\'') {
            quote = c;
        }
        ++pos;
        if (units == Units::Bytes || !utf8::is_continuation(c)) ++line_length;
        if (quote == 0 && line_length > width && break_after >= static_cast<std::int64_t>(line_start)) {
            auto cut = static_cast<std::size_t>(break_after) + 1;
            out.append(text, line_start, cut - line_start);
            std::size_t next = cut;
            while (next < text.size() &&
                   (is_break_character(text[next]) || text[next] == '\r' || text[next] == '\n'))
                ++next;
            if (next < text.size()) out += line_break;
            line_start = next;
            if (pos < next) pos = next;
            line_length = units_between(line_start, pos);
            break_after = -1;
        }
    }
    out.append(text.substr(line_start));
    return out;
}

std::string_view trim(std::string_view text) {
    auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    while (first < text.size() && is_blank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && is_blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace rova::text
