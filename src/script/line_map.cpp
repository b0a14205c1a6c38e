/*
 * Maps each 0-based image line to a file and 1-based line. add_part appends consecutive ranges,
 * and place_of scans them in order to find the range holding the line.
 */
#include "script/line_map.h"

namespace rova {

namespace {

constexpr std::string_view kImageName = "identity.zexe";

} // namespace

void LineMap::add_part(std::string file, int image_lines, std::vector<std::uint32_t> source_lines) {
    if (image_lines <= 0) return;
    // A source list whose length differs from the part's line count is dropped, so that part is
    // numbered by its own lines instead.
    if (source_lines.size() != static_cast<std::size_t>(image_lines)) source_lines.clear();
    m_parts.push_back({m_line_count, image_lines, std::move(file), std::move(source_lines)});
    m_line_count += image_lines;
}

SourcePlace LineMap::place_of(int image_line) const {
    for (const Part& part : m_parts) {
        if (image_line < part.first || image_line >= part.first + part.count) continue;
        const int local = image_line - part.first;
        if (part.source_lines.empty()) return {part.file, static_cast<std::uint32_t>(local + 1)};
        return {part.file, part.source_lines[static_cast<std::size_t>(local)]};
    }
    return {kImageName, static_cast<std::uint32_t>(image_line < 0 ? 0 : image_line + 1)};
}

} // namespace rova
