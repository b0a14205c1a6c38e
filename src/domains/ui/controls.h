// The tree view and the input box of a script window, made at the first command that needs them (both
// start hidden and empty, so making them late changes nothing a script sees).
#pragma once

#include "platform/input_box.h"
#include "platform/tree_view.h"
#include "state/engine.h"

namespace rova {

// None without a window system.
platform::TreeView* tree_view_of(Engine& engine, int window);
platform::InputBox* input_box_of(Engine& engine, int window);

// Before the window's form goes: its controls report nothing more and the engine forgets them. The
// tree's level styles stay with the slot.
void release_window_controls(Engine& engine, int window);

} // namespace rova
