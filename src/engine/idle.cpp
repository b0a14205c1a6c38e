/*
 * Runs each idle pass in a fixed order (window positions, finished child processes, held browser
 * work, due events) and then reports how long the loop may wait.
 */
#include "engine/idle.h"

#include "domains/ui/windows.h"
#include "domains/web/browser.h"
#include "script/events.h"
#include "state/engine.h"

namespace rova {

long run_idle_handler(Engine& engine) {
    position_sync_pass(engine);
    engine.system_command.processes.reap_finished(); // no finished child stays a zombie
    run_held_browser_work(engine);
    run_due_events(engine);
    if (engine.statement.stop) return -1;
    if (engine.app.booster) return 0;
    return milliseconds_to_next_event(engine);
}

} // namespace rova
