// Whole-degree angles and distances between screen points, for motion scripts.
#pragma once

#include <cstdint>

namespace rova::angles {

// Into 0..359.
std::int32_t normalise(std::int64_t degrees);

// One step of size step from current toward target, the short way round; normalised.
std::int32_t change_angle(std::int32_t current, std::int32_t target, std::int32_t step);

// The direction from point 1 to point 2 (0 along +x, 90 up on a y-down screen); 180 when the points
// share a row or a column.
std::int32_t angle_between(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// The distance between the points, truncated toward zero.
std::int32_t distance_between(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// radius x sine (or cosine) of the angle in degrees, truncated toward zero.
std::int32_t scaled_sine(std::int32_t degrees, std::int32_t radius);
std::int32_t scaled_cosine(std::int32_t degrees, std::int32_t radius);

} // namespace rova::angles
