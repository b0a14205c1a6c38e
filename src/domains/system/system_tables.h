// The fixed tables of the `system` command (operating-system version names, language names) and its
// reading of script paths.
#pragma once

#include <string>
#include <string_view>

namespace rova {

// The version name for the numbers: each rule that matches replaces the name, so the last one wins.
std::string_view version_name(int major, int minor, int platform);

// The upper-case English name of a primary language number (its low 10 bits count); "unknown" else.
std::string_view language_name(int language_id);

// A path from a script with each '\' read as '/'.
std::string script_path(std::string_view path);

} // namespace rova
