// The sub-commands of the author's tool `vop`; each takes the arguments after its own name.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace rova::vop {

using SubCommand = int (*)(std::span<const std::string_view> args);

// The overview of every sub-command; the help of one (empty: the overview, "all": every text).
void print_overview(std::FILE* out);
int print_help(std::string_view name);

// Prints "vop: <message>" on standard error and returns the failure exit code 1.
int fail(std::string_view message);
// The same for a command line the tool did not understand: exit code 2.
int usage_error(std::string_view message);

} // namespace rova::vop
