// The per-window words of the `window` domain, shared by the files that implement them. Each handler
// acts on a resolved window index (its slot is filled) and reads the statement's argument fields.
#pragma once

#include "base/text.h"
#include "state/engine.h"

namespace rova::window_words {

using Handler = TextResult (*)(Engine&, int window);

struct Word {
    std::string_view keyword;
    Handler handler;
};

// Geometry and placing (window_placement.cpp).
TextResult state(Engine&, int);
TextResult left(Engine&, int);
TextResult top(Engine&, int);
TextResult width(Engine&, int);
TextResult height(Engine&, int);
TextResult border(Engine&, int);
TextResult clientwidth(Engine&, int);
TextResult clientheight(Engine&, int);
TextResult clientarea(Engine&, int);
TextResult monitor(Engine&, int);
TextResult pos(Engine&, int);
TextResult parent(Engine&, int);

// Stacking (window_stacking.cpp).
TextResult zorder(Engine&, int);
TextResult formstyle(Engine&, int);
TextResult stayontop(Engine&, int);
TextResult zinsertafter(Engine&, int);
TextResult setforegroundwindow(Engine&, int);
TextResult bringtofront(Engine&, int);
TextResult sendtoback(Engine&, int);

// Outline, background picture and translucency (window_shape.cpp).
TextResult shape(Engine&, int);
TextResult image(Engine&, int);
TextResult transparency(Engine&, int);

// Status icon and desktop bar (window_status_bar.cpp).
TextResult statusicon(Engine&, int);
TextResult appbar(Engine&, int);

} // namespace rova::window_words
