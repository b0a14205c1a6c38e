// Paths as scripts and authors write them: both '\' and '/' separate folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rova {

// Reads every '\' as '/'.
std::filesystem::path path_from_script(std::string_view text);

// The folder's path as the engine returns it: ending with '/'.
std::string folder_text(const std::filesystem::path& folder);

} // namespace rova
