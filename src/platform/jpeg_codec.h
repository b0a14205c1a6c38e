// JPEG pictures through libjpeg-turbo, on blue, green, red rows. Errors of the library come back as
// results; nothing here ends the process.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/result.h"
#include "picture/surface.h"

namespace rova::platform {

// A 24-bit surface (grey pictures come out grey in colour); an error for a damaged file, a colour space
// other than grey or colour, or a size beyond the surface limit.
Result<std::unique_ptr<Surface>> decode_jpeg(std::span<const std::uint8_t> bytes);

// The surface as a JPEG file at the quality (1..100), in grey when asked. Empty on failure.
std::vector<std::uint8_t> encode_jpeg(Surface& surface, int quality, bool grey);

} // namespace rova::platform
