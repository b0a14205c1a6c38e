// The single way out of a run: `unload` and `terminate`, which may cancel, then every window goes.
#pragma once

#include "state/engine.h"

namespace rova {

// What shutdown(Engine&) runs. Does nothing once the stop flag is set. Returns true when the engine is
// now stopping, false when a handler cancelled the close (the engine keeps running).
bool run_shutdown(Engine& engine);

} // namespace rova
