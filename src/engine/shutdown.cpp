
#include "engine/shutdown.h"

#include "domains/media/sound.h"
#include "domains/ui/windows.h"
#include "script/events.h"
#include "state/engine.h"

namespace rova {

bool run_shutdown(Engine& engine) {
    if (engine.statement.stop) return true;
    // A close asked for by the shutdown's own handlers (an `error` handler that calls `app.close`
    // while `unload` fails, say) joins the one under way: the outer call decides, once its handlers
    // are done. Entering again would start them again, without end.
    if (engine.app.shutdown_running) return false;
    engine.app.cancel_close = false;
    engine.app.shutdown_running = true;
    raise_event(engine, "unload", RunMode::Now, 0, Scope::Window);
    raise_event(engine, "terminate", RunMode::Now, 0, Scope::Window);
    engine.app.shutdown_running = false;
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
    close_all_sound(engine);
    engine.host().request_quit();
    return true;
}

} // namespace rova
