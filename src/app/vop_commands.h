// The sub-commands of the author's tool `vop`; each takes the arguments after its own name.
#pragma once

#include <span>
#include <string_view>

namespace rova::vop {

using SubCommand = int (*)(std::span<const std::string_view> args);

struct SubCommandEntry {
    std::string_view name;
    SubCommand run;
    std::string_view usage;
};

// Prints "vop: <message>" on standard error and returns the failure exit code 1.
int fail(std::string_view message);

} // namespace rova::vop
