// Image references: the texts scripts name pictures with, and the window canvases they reach. Every
// domain that names a picture (drawing, the clipboard, the screen, window shapes) resolves it here.
#pragma once

#include <string_view>

#include "picture/surface.h"
#include "state/engine.h"

namespace rova {

// What an image reference text names:
// - a text beginning with `m`: the main window's canvas;
// - a number 0..254 naming an existing window: that window's canvas (made black at the window's size
//   when it has none yet);
// - -1 .. -256: image store entry 0 .. 255, created 1 x 1 black when empty;
// - anything else (other numbers, texts that are no number): nothing.
// None also when memory for a new canvas or entry is short.
Surface* resolve_image_reference(Engine& engine, std::string_view reference);

// The window's canvas, made black at the window's client size when it has none. None when the window
// does not exist.
Surface* ensure_window_canvas(Engine& engine, int index);

// Grows the window's canvas to at least the window's size and schedules its repaint.
void repaint_from_canvas(Engine& engine, int index);

// Takes the canvas away from its form and frees it (the window is being unloaded).
void release_window_canvas(Engine& engine, int index);

// Image store entry `entry` (0..255): a new 1 x 1 black surface, replacing what was there. None when
// memory is short or the entry is out of range.
Surface* create_store_entry(Engine& engine, int entry);

} // namespace rova
