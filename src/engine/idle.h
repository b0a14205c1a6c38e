// The application idle handler: windows to their stored places, then at most one due pending event.
#pragma once

namespace rova {

class Engine;

// Returns how long the loop may wait before the next call: 0 at once (booster, or another event is
// due), the time to the next delayed event, or -1 when only a new message can bring work.
long run_idle_handler(Engine& engine);

} // namespace rova
