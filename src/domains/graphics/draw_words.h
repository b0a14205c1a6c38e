// The `draw` domain's sub-commands, by file. Each works on the current surface: the one keyword field
// 2 of the statement names (an image reference, services/image_references.h), resolved anew for every
// statement.
#pragma once

#include "base/text.h"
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

// draw_paint.cpp: keyword field 2 read as a window.
TextResult draw_paint(Engine& engine);

} // namespace rova
