/*
 * Matches file names against wildcard patterns without regard to letter case, trying the whole
 * pattern first and then, for a name with no dot, the pattern without its final `.*`.
 */
#include "domains/disk/name_pattern.h"

namespace rova {

namespace {

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Greedy matching that backs up to the last `*`: linear in practice, never recursive.
bool matches(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || folded(pattern[p]) == folded(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The position of the star and the name byte it began at are kept, so a later mismatch
            // lets it take one more byte: `a*c` on `abbc` retries at bytes 2 and 3 before `c`
            // matches.
            star = p++;
            star_name = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool name_matches(std::string_view pattern, std::string_view name) {
    if (matches(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.ends_with(".*") && name.find('.') == std::string_view::npos)
        return matches(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

} // namespace rova
