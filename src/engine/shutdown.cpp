
#include "engine/shutdown.h"

#include "domains/ui/windows.h"
#include "script/events.h"
#include "state/engine.h"

namespace rova {

bool run_shutdown(Engine& engine) {
    if (engine.statement.stop) return true;
    engine.app.cancel_close = false;
    raise_event(engine, "unload", RunMode::Now, 0, Scope::Window);
    raise_event(engine, "terminate", RunMode::Now, 0, Scope::Window);
    if (engine.app.cancel_close) {
        // The script refused: whatever `app.close` asked of the running handler no longer holds.
        engine.events.halt = false;
        return false;
    }
    engine.app.shutdown_done = true;
    engine.statement.stop = true;
    // In index order; a window takes its child windows with it.
    for (int i = 1; i < kWindowSlots; ++i)
        unload_window(engine, i);
    unload_window(engine, 0);
    engine.host().request_quit();
    return true;
}

} // namespace rova
