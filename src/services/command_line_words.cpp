/*
 * Cuts a command line into words in one pass, tracking whether quotes are open and whether a word
 * has begun. Any quote marks a word as begun, so `a "b c" ""` gives "a", "b c" and an empty word.
 */
#include "services/command_line_words.h"

namespace rova {

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> arguments;
    std::string current;
    bool in_argument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // An escaped quote adds a plain quote and leaves the quote state unchanged.
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
            current += '"';
            in_argument = true;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            in_argument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument) arguments.push_back(std::move(current));
            current.clear();
            in_argument = false;
        } else {
            current += c;
            in_argument = true;
        }
    }
    if (in_argument) arguments.push_back(std::move(current));
    return arguments;
}

} // namespace rova
