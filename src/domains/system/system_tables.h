// The fixed tables of the `system` command: operating-system version names, language names, and the
// command-line splitting of the process commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rova {

// The version name for the numbers: each rule that matches replaces the name, so the last one wins.
std::string_view version_name(int major, int minor, int platform);

// The upper-case English name of a primary language number (its low 10 bits count); "unknown" else.
std::string_view language_name(int language_id);

// Splits a command line into arguments: blanks separate them, double quotes group blanks into one
// argument and are removed, a backslash before a double quote makes it a plain quote.
std::vector<std::string> split_command_line(std::string_view line);

// A path from a script with each '\' read as '/'.
std::string script_path(std::string_view path);

} // namespace rova
