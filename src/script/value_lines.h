// Assignments whose value is `s(...)` or `?(...)` put together straight from the variables
// (ScriptImage::value_line): no group is expanded one by one and nothing is dispatched.
#pragma once

#include "script/runtime.h"

namespace rova {

// For a line with a value form: puts the statement together, sets the fields as its split sets them,
// works out what the command gives and stores it in the target, as the dispatch and the assignment after
// it would. False, with nothing stored and the fields untouched, whenever the general path could do
// anything else (a value with marker bytes, an index that is not one element, a malformed condition, a
// statement or target too long, a stopped or interrupted engine): the line then takes that path.
bool assign_value_line(Runtime& engine, int line);

} // namespace rova
