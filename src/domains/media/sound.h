// What the engine floor asks of the `sound` domain beyond its statements.
#pragma once

#include "state/engine.h"

namespace rova {

// At engine exit: every channel is closed, the simple player stops and the wave-out level is full again.
void close_all_sound(Engine& engine);

} // namespace rova
