#include "picture/surface_limits.h"

namespace rova {

bool surface_size_allowed(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1) return false;
    // Both sides are positive, so the division cannot overflow and width * height is never formed.
    return width <= kMaxSurfacePixels / height;
}

} // namespace rova
