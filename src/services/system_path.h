// A path as a script wrote it, as the system takes it: `\` and `/` separate, a drive letter stands
// for its mount point (`C:\x` is `/x`), and a relative path starts at the working folder.
#pragma once

#include <string>
#include <string_view>

#include "state/engine.h"

namespace rova {

std::string system_path(const Engine& engine, std::string_view text);

} // namespace rova
