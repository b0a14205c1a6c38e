#pragma once
// The engine's heavy parts (sound, network, editor, browser) are modules beside the program, opened at
// their first use, so an object that never needs one never maps it.

#include <string>

namespace rova::platform {

// The module at `relative` from the program's own folder, found the same way in the build tree and in
// the install tree; empty when the program's place is unknown.
std::string module_path(const char* relative);

// Opens the module at `path` and gives its entry point named `entry`. Modules are never closed: what
// they make stays in use until the process ends. Null, with the reason in `problem`, on failure.
void* open_module_entry(const std::string& path, const char* entry, std::string& problem);

} // namespace rova::platform
