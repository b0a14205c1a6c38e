// Argument texts that scripts give as one command line (a process's parameters, a shortcut's
// arguments), cut into the words a program receives, with no shell in between.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rova {

// Blanks separate the words, double quotes group blanks into one word and are removed (an empty pair
// is an empty word), a backslash before a double quote makes it a plain quote. An unclosed quote runs
// to the end.
std::vector<std::string> split_command_line(std::string_view line);

} // namespace rova
