// `draw.<img>.line`, `rect`, `ellipse` and `polygon`. Shapes grow the surface to what they reach
// (as far as the size limit allows; beyond it they are clipped) and draw through the platform's
// painter; plain fills and the translucent fill work on the rows directly.
#include <vector>

#include "domains/graphics/draw_words.h"
#include "picture/raster_ops.h"
#include "platform/platform.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

platform::SurfacePainter* painter_of(Engine& engine) {
    return engine.app.platform != nullptr ? engine.app.platform->painter() : nullptr;
}

std::int64_t arg64(Engine& engine, int n, std::int32_t fallback) {
    return int_arg(engine, n, fallback);
}

// Pen and brush for a shape at full opacity: an outline for a positive pen, filled otherwise.
void set_shape_pen(Surface& surface, Colour colour, int pen) {
    surface.drawing.pen_colour = colour;
    surface.drawing.brush_colour = colour;
    surface.drawing.pen_width = pen;
    surface.drawing.brush_style = pen != 0 ? BrushStyle::Clear : BrushStyle::Solid;
}

} // namespace

// A line from the pen position (or from (x1, y1) when x1 is given) to (x2, y2); empty x1 continues the
// previous line, so a sequence of calls draws a polyline.
TextResult draw_line(Engine& engine, Surface& surface) {
    const std::int64_t x2 = arg64(engine, 3, 0);
    const std::int64_t y2 = arg64(engine, 4, 0);
    surface.grow_to(x2, y2);
    surface.drawing.pen_colour = static_cast<Colour>(int_arg(engine, 6, 0));
    surface.drawing.pen_width = int_arg(engine, 5, 1);
    if (!engine.argument(1).empty()) {
        surface.drawing.pen_x = arg64(engine, 1, 0);
        surface.drawing.pen_y = arg64(engine, 2, 0);
    }
    if (platform::SurfacePainter* painter = painter_of(engine)) {
        painter->line_to(surface, x2, y2);
    } else {
        surface.drawing.pen_x = x2;
        surface.drawing.pen_y = y2;
    }
    return std::nullopt;
}

TextResult draw_rect(Engine& engine, Surface& surface) {
    const std::int64_t x = arg64(engine, 1, 0);
    const std::int64_t y = arg64(engine, 2, 0);
    const std::int64_t w = arg64(engine, 3, 50);
    const std::int64_t h = arg64(engine, 4, 50);
    const Colour colour = static_cast<Colour>(int_arg(engine, 5, 0));
    const int pen = int_arg(engine, 6, 0);
    const int opacity = int_arg(engine, 7, 100);
    const bool outlined = pen != 0 || !engine.argument(8).empty();
    if (opacity != 100) {
        if (outlined) {
            draw_translucent_shape(engine, surface,
                                   {{x, y, w, h}, colour, pen, int_arg(engine, 8, 0), int_arg(engine, 9, 0), opacity});
            return std::nullopt;
        }
        surface.grow_to(x + w, y + h);
        translucent_fill(surface.rows(), {x, y, w, h}, colour, opacity);
        return std::nullopt;
    }
    surface.grow_to(x + w, y + h);
    set_shape_pen(surface, colour, pen);
    if (!outlined) {
        fill_area(surface.rows(), {x, y, w, h},
                  surface.bits() < 24 ? reduce_colour(colour, surface.bits()) : colour);
        return std::nullopt;
    }
    const std::int64_t half = pen / 2;
    if (platform::SurfacePainter* painter = painter_of(engine))
        painter->rounded_rect(surface, {x + half, y + half}, {x + w - half, y + h - half},
                              int_arg(engine, 8, 0), int_arg(engine, 9, 0));
    return std::nullopt;
}

TextResult draw_ellipse(Engine& engine, Surface& surface) {
    const std::int64_t x = arg64(engine, 1, 0);
    const std::int64_t y = arg64(engine, 2, 0);
    const std::int64_t w = arg64(engine, 3, 50);
    const std::int64_t h = arg64(engine, 4, 50);
    const int pen = int_arg(engine, 6, 0);
    const int opacity = int_arg(engine, 7, 100);
    if (opacity != 100) {
        draw_translucent_shape(engine, surface,
                               {{x, y, w, h}, static_cast<Colour>(int_arg(engine, 5, 0)), pen, 0, 0, opacity, true});
        return std::nullopt;
    }
    surface.grow_to(x + w, y + h);
    set_shape_pen(surface, static_cast<Colour>(int_arg(engine, 5, 0)), pen);
    const std::int64_t half = pen / 2;
    if (platform::SurfacePainter* painter = painter_of(engine))
        painter->ellipse(surface, {x + half, y + half}, {x + w - half, y + h - half});
    return std::nullopt;
}

// The points are the array's elements in pairs, offset by (x, y) and scaled by scale / 100; an
// unpaired last element is ignored. The surface does not grow for polygons.
TextResult draw_polygon(Engine& engine, Surface& surface) {
    const std::int64_t x = arg64(engine, 1, 0);
    const std::int64_t y = arg64(engine, 2, 0);
    const Colour colour = static_cast<Colour>(int_arg(engine, 4, 0));
    const int pen = int_arg(engine, 5, 0);
    const std::int64_t scale = arg64(engine, 6, 100);
    const Variable& array = engine.variables.at(engine.variables.find_or_create(engine.argument(3)));
    std::vector<platform::SurfacePoint> points;
    const std::size_t count = array.last < 0 ? 0 : static_cast<std::size_t>(array.last) + 1;
    points.reserve(count / 2);
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        const std::int64_t px = evaluate_integer(array.elements[i], 0);
        const std::int64_t py = evaluate_integer(array.elements[i + 1], 0);
        points.push_back({x + scale * px / 100, y + scale * py / 100});
    }
    platform::SurfacePainter* painter = painter_of(engine);
    surface.drawing.pen_colour = colour;
    if (pen != 0) {
        surface.drawing.brush_style = BrushStyle::Clear;
        surface.drawing.pen_width = pen;
        if (painter != nullptr) painter->polyline(surface, points);
    } else {
        surface.drawing.brush_style = BrushStyle::Solid;
        surface.drawing.brush_colour = colour;
        surface.drawing.pen_width = 0;
        if (painter != nullptr) painter->polygon(surface, points);
    }
    return std::nullopt;
}

} // namespace rova
