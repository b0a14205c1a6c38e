/*
 * Gives each Engine the full dispatch table and the shutdown sequence.
 */
#include "state/engine.h"
#include "engine/dispatch_table.h"
#include "engine/shutdown.h"

namespace rova {

Engine::Engine(EngineHost* host) : Runtime(host) {
    words = domain_table();
    shutdown_handler = run_shutdown;
}

} // namespace rova
