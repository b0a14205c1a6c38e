#pragma once
// How large a picture may become. The limit is on the pixel count, not on each side, so long strips
// (70,000 x 1) stay possible while a script's 100,000 x 100,000 never reaches the allocator.

#include <cstdint>

namespace rova {

inline constexpr std::int64_t kMaxSurfacePixels = std::int64_t{1} << 27;

// True when a width x height picture may be made: both sides at least 1 and the count within the limit.
bool surface_size_allowed(std::int64_t width, std::int64_t height);

} // namespace rova
