// Shapes and text drawn on a surface's rows by the window system's painter. Every call draws with the
// surface's own drawing state (pen, brush, font) and clips to the surface; nothing grows it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "picture/surface.h"

namespace rova::platform {

struct SurfacePoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

class SurfacePainter {
  public:
    virtual ~SurfacePainter() = default;
    // From the pen position to (x, y) with the pen; the pen position becomes (x, y).
    virtual void line_to(Surface& surface, std::int64_t x, std::int64_t y) = 0;
    // The rounded rectangle (corner ellipse rx by ry; 0: square corners) or the ellipse inscribed in
    // left, top, right, bottom (right and bottom excluded): outline with the pen, inside with the brush.
    virtual void rounded_rect(Surface& surface, SurfacePoint top_left, SurfacePoint bottom_right, int rx, int ry) = 0;
    virtual void ellipse(Surface& surface, SurfacePoint top_left, SurfacePoint bottom_right) = 0;
    // The open line through the points with the pen, or the closed polygon filled with the brush.
    virtual void polyline(Surface& surface, std::span<const SurfacePoint> points) = 0;
    virtual void polygon(Surface& surface, std::span<const SurfacePoint> points) = 0;
    // The text's size in the surface's font (fonts are laid out at 96 dots per inch everywhere).
    virtual TextExtent measure_text(const FontState& font, std::string_view text) = 0;
    // The text in the font's colour, its top-left corner at (x, y), no background.
    virtual void text(Surface& surface, std::int64_t x, std::int64_t y, std::string_view text) = 0;
};

} // namespace rova::platform
