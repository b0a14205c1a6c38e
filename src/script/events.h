// Raising events, the handler loop, the pending event list.
#pragma once

#include <string_view>

#include "script/runtime.h"

namespace rova {

enum class RunMode { Queued, Now };
enum class Scope { Global, Window };

// The one entry point for starting handlers. True when a handler was started (or the name passed the
// quick filter while no exact handler exists).
// Side effects: runs handlers at once or fills a pending slot.
bool raise_event(Runtime& engine, std::string_view name, RunMode mode, int window, Scope scope);

// Executes lines from the line cursor until it becomes -1 (or the halt flag stops it).
void run_handler_loop(Runtime& engine);

// Starts at most one pending event that is due. The idle handler calls it.
void run_due_events(Runtime& engine);

// Milliseconds until the first pending event is due (0 when one is due now), or -1 when none waits.
long milliseconds_to_next_event(Runtime& engine);

// Appends a pending slot (name, due, window) unless two copies already wait or the list is full.
void queue_event(Runtime& engine, std::string_view name, std::uint32_t due, int window);

} // namespace rova
