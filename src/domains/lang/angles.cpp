// Angle arithmetic of the `num` domain.
#include "domains/lang/angles.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace rova::angles {

namespace {

// Truncates toward zero into the 32-bit range (NaN gives 0).
std::int32_t truncate_to_int(long double value) {
    // The range checks run before the cast, because converting a value outside the int32 range is
    // undefined; 3e9 gives INT32_MAX, -3e9 gives INT32_MIN, 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0L) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0L) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

long double radians(std::int32_t degrees) {
    return static_cast<long double>(degrees) * std::numbers::pi_v<long double> / 180.0L;
}

} // namespace

// C++ % keeps the dividend's sign, so a negative remainder is moved up by 360: -90 gives 270 and
// 725 gives 5. The remainder always fits in int32.
std::int32_t normalise(std::int64_t degrees) {
    std::int64_t r = degrees % 360;
    return static_cast<std::int32_t>(r < 0 ? r + 360 : r);
}

// A gap of up to 180 adds the step and a larger gap subtracts it. For example, current 350 and
// target 10 give a gap of 20, so next is 350 + step. Current 10 and target 350 give a gap of 340,
// so next is 10 - step. A step larger than the gap passes the target.
std::int32_t change_angle(std::int32_t current, std::int32_t target, std::int32_t step) {
    std::int32_t difference = normalise(static_cast<std::int64_t>(target) - current);
    std::int64_t next = difference < 181 ? static_cast<std::int64_t>(current) + step
                                         : static_cast<std::int64_t>(current) - step;
    return normalise(next);
}

std::int32_t angle_between(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (x1 == x2 || y1 == y2) return 180;
    auto dx = static_cast<double>(static_cast<std::int64_t>(x1) - x2);
    auto dy = static_cast<double>(static_cast<std::int64_t>(y1) - y2);
    // atan2 of point 1 minus point 2 lies in -180..180, and +90 moves it to -90..270. The
    // float-then-int cast truncates before normalising. For (0,0) to (10,10), atan2 is -135, so g
    // is -45, n is 315, and the result is 270 - 315 + 360 = 315.
    auto g = static_cast<float>(std::atan2(dy, dx) * 180.0 / std::numbers::pi + 90.0);
    std::int32_t n = normalise(static_cast<std::int64_t>(g)); // |g| <= 270: the cast cannot overflow
    // With n in 0..359, 270 - n lies in -89..270, so a single +360 brings it into 0..359.
    std::int32_t result = 270 - n;
    return result < 0 ? result + 360 : result;
}

std::int32_t distance_between(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // The squares are summed in extended precision: in 32 bits points more than 46,340 apart would wrap into
    // a negative sum and no distance at all.
    std::int64_t dx = static_cast<std::int64_t>(x2) - x1;
    std::int64_t dy = static_cast<std::int64_t>(y2) - y1;
    auto wide_dx = static_cast<long double>(dx);
    auto wide_dy = static_cast<long double>(dy);
    long double sum = wide_dx * wide_dx + wide_dy * wide_dy;
    // The root is narrowed to float before truncating. (0,0) to (3,4) gives 5, and (0,0) to (1,1)
    // gives 1.414..., truncated to 1.
    auto distance = static_cast<float>(std::sqrt(sum));
    return truncate_to_int(distance);
}

// The product is truncated, not rounded: 90 degrees with radius 100 gives 100, while the tiny
// residue of sin(180) times the radius truncates to 0.
std::int32_t scaled_sine(std::int32_t degrees, std::int32_t radius) {
    return truncate_to_int(std::sin(radians(degrees)) * radius);
}

std::int32_t scaled_cosine(std::int32_t degrees, std::int32_t radius) {
    return truncate_to_int(std::cos(radians(degrees)) * radius);
}

} // namespace rova::angles
