// The script image of a working folder: the main image with the libraries merged after it, and the line
// map that names each of its lines in the author's source.
#pragma once

#include <filesystem>

#include "script/line_map.h"

namespace rova {

// Appends `_identity.lib` and `_identity2.lib` (when present) to `identity.zexe` in the folder, and
// returns the line map of the whole: each part by its own `.map` file, or by its image lines when the
// map is missing, damaged or made for other image bytes.
LineMap merge_image_parts(const std::filesystem::path& folder);

} // namespace rova
