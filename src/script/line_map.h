// Where each line of the loaded image came from, so that error lines and the trace name the author's
// file and line. The image may be the main image with libraries merged after it: each part has its own
// file and, when its line map came along, its source lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rova {

struct SourcePlace {
    std::string_view file;
    std::uint32_t line = 0; // 1-based
};

class LineMap {
  public:
    // Appends the next `image_lines` lines of the image. With `source_lines` (one per image line) they
    // are named by those lines of `file`; with an empty list by their own place in `file` (an image).
    void add_part(std::string file, int image_lines, std::vector<std::uint32_t> source_lines);
    // The place of a 0-based image line; a line outside every part is named by its place in the image.
    SourcePlace place_of(int image_line) const;
    int line_count() const { return m_line_count; }
    void clear() {
        m_parts.clear();
        m_line_count = 0;
    }

  private:
    struct Part {
        int first = 0;
        int count = 0;
        std::string file;
        std::vector<std::uint32_t> source_lines;
    };
    std::vector<Part> m_parts;
    int m_line_count = 0;
};

} // namespace rova
