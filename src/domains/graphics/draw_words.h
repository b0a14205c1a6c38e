// The `draw` domain's sub-commands, by file. Each works on the current surface: the one keyword field
// 2 of the statement names (an image reference, services/image_references.h), resolved anew for every
// statement.
#pragma once

#include "base/text.h"
#include "picture/picture_area.h"
#include "picture/surface.h"
#include "state/engine.h"

namespace rova {

// A word of `draw.<img>.<word>`: the first entry whose keyword equals keyword field 3 runs.
struct SurfaceWord {
    std::string_view keyword;
    TextResult (*handler)(Engine&, Surface&);
};

// draw_shapes.cpp
TextResult draw_line(Engine& engine, Surface& surface);
TextResult draw_rect(Engine& engine, Surface& surface);
TextResult draw_ellipse(Engine& engine, Surface& surface);
TextResult draw_polygon(Engine& engine, Surface& surface);

// draw_text.cpp: `text`, `text.<word>` and `text.ex`.
TextResult draw_text(Engine& engine, Surface& surface);

// draw_files.cpp
TextResult draw_load(Engine& engine, Surface& surface);
TextResult draw_save(Engine& engine, Surface& surface);

// draw_transfers.cpp, with its own word table: `draw.<img>.<word>.<src>` (copyfrom, brushfrom,
// rotate, isegual) and `draw.mx.<word>` (effects, deform). None for any other word.
const SurfaceWord* find_transfer_word(std::string_view keyword);
TextResult (*find_mx_word(std::string_view keyword))(Engine&);
// A shape drawn on a picture of its own (its background the key colour) blended onto the surface at
// to.x, to.y with the key transparent. Side effects: the three channel shares of the effect settings
// become the opacity, and stay so.
void blend_translucent_shape(Engine& engine, Surface& surface, Surface& shape, const PictureArea& to,
                             std::int32_t opacity, std::uint32_t key);

// draw_translucent.cpp: `rect` with a pen or corners and `ellipse`, at an opacity other than 100.
struct TranslucentShape {
    PictureArea area;
    Colour colour = 0;
    int pen = 0;
    int rx = 0;
    int ry = 0;
    std::int32_t opacity = 100;
    bool ellipse = false;
};
void draw_translucent_shape(Engine& engine, Surface& surface, const TranslucentShape& shape);

// draw_paint.cpp: keyword field 2 read as a window.
TextResult draw_paint(Engine& engine);

} // namespace rova
