// A script window's motion: the motion timer's step, the throw at the end of a drag, and starting
// and stopping the timer. The arithmetic is motion.h's; this file feeds it a window's numbers and
// raises the events it gives.
#pragma once

#include "platform/platform.h"
#include "state/engine.h"

namespace rova {

// Starts the window's motion timer (already running: nothing changes).
void start_window_motion(Engine& engine, int index);

// Stops the motion timer of the window; its speed stays as it is.
void stop_window_motion(Engine& engine, int index);

// One step of the window's motion timer: moves the stored position and raises `anim:move`, the
// `hit:screenborder` events and, once the speed is 0, `anim:end` (the timer stops). Side effects:
// raises events whose handlers may close the window.
void step_window_motion(Engine& engine, int index);

// The left button went up after a drag moved the window: throws it when the last cursor motion and
// the sensibility allow (`anim:start`, timer on). `release` is the cursor on the screen now.
void throw_window(Engine& engine, int index, platform::Point release);

} // namespace rova
