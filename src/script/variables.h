// Variable references: `name`, `name[expr]`, `name[]` and dynamic names `_rest`.
#pragma once

#include <string>
#include <string_view>

#include "script/runtime.h"

namespace rova {

// Reads a reference (without the leading '&') into out. False is "no value" (a missing variable, an
// emptied array read whole, a bad index or dynamic name, which report their messages).
bool read_variable(Runtime& engine, std::string_view reference, std::string& out);

// Stores value under a reference. Returns the variable index, or -1 after an error (already reported).
// value must not point into the variable store.
int set_variable(Runtime& engine, std::string_view reference, std::string_view value);

} // namespace rova
