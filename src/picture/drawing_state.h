#pragma once
// What a surface remembers between drawing commands: pen, brush, font, copy mode and pen position.

#include <cstdint>
#include <string>

namespace rova {

// The raster operation codes of the copy modes scripts name.
inline constexpr std::uint32_t kCopySource = 0x00CC0020; // srccopy: a new surface copies plainly

enum class BrushStyle { Solid, Clear };

struct FontState {
    std::string face = "Sans Serif";
    // Size in points when positive; `pixel_height` wins when it is positive.
    int points = 10;
    int pixel_height = 0;
    int charset = 1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int weight = 0;        // 0: from `bold`; else 1..1000
    int average_width = 0; // 0: the face's own
    int angle_tenths = 0;  // escapement, tenths of a degree counter-clockwise
    std::uint32_t colour = 0;
};

struct DrawingState {
    std::uint32_t pen_colour = 0;
    int pen_width = 1;
    std::uint32_t brush_colour = 0xFFFFFF;
    BrushStyle brush_style = BrushStyle::Solid;
    FontState font;
    std::uint32_t copy_mode = kCopySource;
    std::int64_t pen_x = 0;
    std::int64_t pen_y = 0;
};

} // namespace rova
