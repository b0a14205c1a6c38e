// The surface painter on QPainter, drawing straight into the surface's rows.
#pragma once

#include "platform/surface_painter.h"

namespace rova::platform {

// Every method paints through a fresh QPainter on the surface's rows, so the surface must keep its
// size and format during a call. line_to also moves the surface's pen position, and measure_text
// needs only the font state.
class QtSurfacePainter final : public SurfacePainter {
  public:
    void line_to(Surface& surface, std::int64_t x, std::int64_t y) override;
    void rounded_rect(Surface& surface, SurfacePoint top_left, SurfacePoint bottom_right, int rx, int ry) override;
    void ellipse(Surface& surface, SurfacePoint top_left, SurfacePoint bottom_right) override;
    void polyline(Surface& surface, std::span<const SurfacePoint> points) override;
    void polygon(Surface& surface, std::span<const SurfacePoint> points) override;
    TextExtent measure_text(const FontState& font, std::string_view text) override;
    void text(Surface& surface, std::int64_t x, std::int64_t y, std::string_view text) override;
};

} // namespace rova::platform
