/*
 * Converts between tree lines and tab-indented text. read splits the bytes into lines and turns
 * each line's leading tabs into its level; write does the reverse, and it blanks any character in
 * a text that would change lines or levels when the file is read back.
 */
#include "domains/ui/tree_text.h"

namespace rova::tree_text {

ReadResult read(std::string_view bytes) {
    ReadResult result;
    int previous_level = -1;
    int line_number = 0;
    std::size_t start = 0;
    // A final LF ends the loop, so "a\n" gives one item and no trailing empty one.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t tabs = line.find_first_not_of('\t');
        // A line of nothing but tabs takes its whole length as its level and has empty text.
        const int level = static_cast<int>(tabs == std::string_view::npos ? line.size() : tabs);
        if (level > previous_level + 1) {
            result.problem = ReadProblem::LevelJump;
            result.line = line_number;
            result.lines.clear();
            return result;
        }
        result.lines.push_back({level, std::string(line.substr(static_cast<std::size_t>(level)))});
        previous_level = level;
    }
    return result;
}

std::string write(const std::vector<platform::TreeLine>& lines) {
    std::size_t size = 0;
    for (const platform::TreeLine& line : lines)
        size += static_cast<std::size_t>(line.level) + line.text.size() + 1;
    std::string bytes;
    bytes.reserve(size);
    for (const platform::TreeLine& line : lines) {
        bytes.append(static_cast<std::size_t>(line.level), '\t');
        bool leading = true;
        for (const char c : line.text) {
            // Tabs after the first other character are kept as they are.
            const bool blank = c == '\r' || c == '\n' || (leading && c == '\t');
            if (c != '\t') leading = false;
            bytes.push_back(blank ? ' ' : c);
        }
        bytes.push_back('\n');
    }
    return bytes;
}

} // namespace rova::tree_text
