// The translucent `rect` and `ellipse`: the shape is drawn on a picture of its own, whose background is
// a key colour the shape does not use, and that picture is blended onto the surface with the key
// transparent.
#include "domains/graphics/draw_words.h"
#include "platform/platform.h"

namespace rova {

// Side effects: the three channel shares of the effect settings become the opacity, and stay so.
void draw_translucent_shape(Engine& engine, Surface& surface, const TranslucentShape& shape) {
    const std::int64_t w = shape.area.w;
    const std::int64_t h = shape.area.h;
    surface.grow_to(shape.area.x + w, shape.area.y + h);
    platform::SurfacePainter* painter =
        engine.app.platform != nullptr ? engine.app.platform->painter() : nullptr;
    Surface picture;
    if (painter == nullptr || !picture.resize(w, h)) return;
    // The key: red for a black shape, black for any other.
    const Colour key = shape.colour == 0 ? 255 : 0;
    picture.fill(key);
    const bool outline = shape.pen != 0;
    picture.drawing.pen_colour = shape.colour;
    picture.drawing.pen_width = shape.pen;
    picture.drawing.brush_style = outline ? BrushStyle::Clear : BrushStyle::Solid;
    picture.drawing.brush_colour = outline && shape.ellipse ? key : shape.colour;
    const std::int64_t half = shape.pen / 2;
    if (shape.ellipse)
        painter->ellipse(picture, {half, half}, {w - half, h - half});
    else
        painter->rounded_rect(picture, {half, half}, {w - half, h - half}, shape.rx, shape.ry);
    blend_translucent_shape(engine, surface, picture, shape.area, shape.opacity, key);
}

} // namespace rova
