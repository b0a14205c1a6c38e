// The words the runtime answers itself: values, choices, control structures, events and functions.
// The engine's dispatch table lists them among the command domains in the documented order.
#pragma once

#include "base/text.h"
#include "script/runtime.h"

namespace rova {

TextResult s_command(Runtime& runtime);
TextResult choose_command(Runtime& runtime); // `?`
TextResult for_command(Runtime& runtime);
TextResult if_command(Runtime& runtime);
TextResult doevent_command(Runtime& runtime);
TextResult event_command(Runtime& runtime);
TextResult function_command(Runtime& runtime);
TextResult return_command(Runtime& runtime);
TextResult while_command(Runtime& runtime);

// A decoded `for.next` line (ScriptImage::is_for_next): the same as dispatching it, without the walk
// through the dispatch table.
TextResult run_for_next_line(Runtime& runtime, int line);

} // namespace rova
