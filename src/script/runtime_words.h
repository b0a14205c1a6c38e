// The words the runtime answers itself: values, choices, control structures, events and functions.
// The engine's dispatch table lists them among the command domains in the documented order.
#pragma once

#include "base/text.h"
#include "script/runtime.h"

namespace rova {

// What `s` gives for its argument (a number's text goes into digits) and what `?` chooses of its three.
std::string_view value_of_s(std::string_view argument, char (&digits)[12]);
std::string_view choice_of(std::string_view first, std::string_view second, std::string_view third);

TextResult s_command(Runtime& runtime);
TextResult choose_command(Runtime& runtime); // `?`
TextResult for_command(Runtime& runtime);
TextResult if_command(Runtime& runtime);
TextResult doevent_command(Runtime& runtime);
TextResult event_command(Runtime& runtime);
TextResult function_command(Runtime& runtime);
TextResult return_command(Runtime& runtime);
TextResult while_command(Runtime& runtime);

// A decoded `for.next` line (LineForm::ForNext): the same as dispatching it, without the walk
// through the dispatch table.
TextResult run_for_next_line(Runtime& runtime, int line);

} // namespace rova
