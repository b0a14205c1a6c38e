// What the window table does: creating, closing and placing script windows. The table's data is the
// Engine's (state/window_table.h).
#pragma once

#include <string_view>

#include "base/text.h"
#include "services/image_references.h"
#include "state/engine.h"

namespace rova {

// "main" is 0; other texts are integers in 0..254 naming a filled slot; anything else is -1.
inline int resolve_window_name(const Engine& engine, std::string_view name) {
    return resolve_window_name(engine.window_table, name);
}

// Slot 0 at start-up. False without a platform.
bool create_main_window(Engine& engine);

// `window.create` / `window.<w>.create`: reads arguments 1..7 (and keyword field 2 for a child).
TextResult create_window(Engine& engine, bool child);

// Closes and frees one window: its child windows first, deepest first, then its own `unload` event
// (windows above 0) and `window:close`. Does nothing while an unload of the window is under way.
// Side effects: raises events that may re-enter the window table.
void unload_window(Engine& engine, int index);

// True when `index` is `ancestor` or one of its child windows at any depth.
bool is_window_within(const Engine& engine, int index, int ancestor);

// Mode "1" or empty: movable, both axes; "xonly" / "yonly": one axis; anything else: not movable.
void apply_movable_rule(WindowRecord& record, std::string_view mode);

// Escape or right-click closing: the main window shuts the engine down, another window is unloaded.
void close_window_by_user(Engine& engine, int index);

// Moves every synced window to its stored position (the idle handler runs it on each call).
void position_sync_pass(Engine& engine);

// The main window's first turn of the loop: shows it and raises `load`.
void finish_main_window_load(Engine& engine);

} // namespace rova
