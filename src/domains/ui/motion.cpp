/*
 * Turns a window's motion numbers into new ones without touching any window: step advances a
 * gliding window by one tick, throw_motion derives a direction and speed from the last drag
 * samples, and moved_by shifts a stored position. All three share heading, which maps a stored
 * direction to a unit step, and saturate_stored, which keeps positions within the stored limit so
 * the pixel conversion stays defined. The caller keeps MotionState between ticks, and step
 * rewrites its speed, direction and position in place.
 */
#include "domains/ui/motion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace rova::motion {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// A cap on each part of a throw's speed, far above any speed it can keep (2^31 × 1000).
constexpr double kPartCap = 1e15;

// The window's step along its direction, per hundredth of speed: (-sin d, cos d).
void heading(std::int32_t direction, double& dx, double& dy) {
    // Direction 0 gives (0, 1), straight down; 90 gives (-1, 0), left; 270 gives (1, 0), right,
    // which matches the compass in the header.
    const double radians = static_cast<double>(direction) * kRadiansPerDegree;
    dx = -std::sin(radians);
    dy = std::cos(radians);
}

} // namespace

std::int32_t wrap_direction(std::int64_t degrees) {
    // In C++ the remainder takes the dividend's sign, so -90 % 360 is -90, and the next line lifts
    // it to 270.
    std::int64_t wrapped = degrees % kFullTurn;
    if (wrapped < 0) wrapped += kFullTurn;
    return static_cast<std::int32_t>(wrapped);
}

std::int32_t direction_from_script(std::int32_t degrees) {
    // Script 0 (east) becomes 270, stored right; script 90 (north) becomes 180, stored up.
    // Subtracting in 64 bits keeps the most negative int32 from overflowing.
    return wrap_direction(270 - static_cast<std::int64_t>(degrees));
}

std::int32_t saturate32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

float saturate_stored(double hundredths) {
    // clamp cannot order NaN, so a NaN is mapped to 0 before the clamp.
    if (std::isnan(hundredths)) return 0.0f;
    return static_cast<float>(std::clamp(hundredths, -kStoredLimit, kStoredLimit));
}

int stored_to_pixels(float hundredths) {
    const double clamped = saturate_stored(hundredths);
    // Both the truncation and the integer division round towards zero: 250.7 gives 250 and then 2
    // pixels; -150 gives -1 pixel.
    return static_cast<int>(std::trunc(clamped)) / 100;
}

StepOutcome step(MotionState& state, const MotionLimits& limits) {
    StepOutcome out;
    // Nothing is raised and the position stays untouched, because every flag in out is still
    // false.
    if (state.sensibility <= 0 || state.dragging) return out;
    out.ran = true;
    const double max_x = limits.max_x;
    const double max_y = limits.max_y;
    // Clamps the position to 0..max in hundredths, and compares it in pixels against the limits.
    auto keep_inside = [&] {
        if (state.can_go_out) return;
        if (state.x < 0.0f) state.x = 0.0f;
        if (state.y < 0.0f) state.y = 0.0f;
        if (state.x * 0.01 > max_x) state.x = saturate_stored(max_x * 100.0);
        if (state.y * 0.01 > max_y) state.y = saturate_stored(max_y * 100.0);
    };
    // A stopped window is clamped once and reported as ended, and it does not move.
    if (state.speed <= 0) {
        keep_inside();
        out.ended = true;
        return out;
    }
    // Friction is in tenths and speed in hundredths, hence the ×10: speed 500 with friction 3
    // becomes 470. The result never goes below 0.
    const std::int64_t slowed =
        static_cast<std::int64_t>(state.speed) - static_cast<std::int64_t>(state.friction) * 10;
    state.speed = saturate32(std::max<std::int64_t>(slowed, 0));
    double dx = 0;
    double dy = 0;
    heading(state.direction, dx, dy);
    // The window moves by the speed after friction, not before.
    const double speed = state.speed;
    state.x = saturate_stored(static_cast<double>(state.x) + dx * speed);
    state.y = saturate_stored(static_cast<double>(state.y) + dy * speed);
    keep_inside();
    out.moved = true;
    // The edges mirror the motion whether or not the window may go out; the horizontal ones mirror
    // its horizontal part, the vertical ones its vertical part.
    if (state.x * 0.01 >= max_x) {
        // Negating the direction flips its horizontal part: 90 (left) becomes 270 (right), and 45
        // (down-left) becomes 315 (down-right).
        state.direction = wrap_direction(-static_cast<std::int64_t>(state.direction));
        out.hit_right = true;
    }
    if (state.x * 0.01 <= 0.0) {
        state.direction = wrap_direction(-static_cast<std::int64_t>(state.direction));
        out.hit_left = true;
    }
    if (state.y * 0.01 >= max_y) {
        // 180 − d flips the vertical part: 0 (down) becomes 180 (up), and 45 becomes 135
        // (up-left). At a corner both flips apply in turn.
        state.direction = wrap_direction(-static_cast<std::int64_t>(state.direction) - 180);
        out.hit_bottom = true;
    }
    if (state.y * 0.01 <= 0.0) {
        state.direction = wrap_direction(-static_cast<std::int64_t>(state.direction) - 180);
        out.hit_top = true;
    }
    return out;
}

std::optional<Throw> throw_motion(const ThrowSamples& samples, const ThrowSetting& setting) {
    const double dx = static_cast<double>(samples.before_x) - static_cast<double>(samples.now_x);
    const double dy = static_cast<double>(samples.before_y) - static_cast<double>(samples.now_y);
    // When the last motion has no change on one of its axes, there is no throw.
    if (dx == 0.0 || dy == 0.0) return std::nullopt;
    if (setting.sensibility <= 0) return std::nullopt;
    // dx and dy point from the release back to the earlier sample. Moving right and down gives dx
    // = dy = -10, so atan2 is -135° and adding 90 gives -45, which wraps to 315 (down-right).
    const double degrees = std::atan2(dy, dx) / kRadiansPerDegree + 90.0;
    std::int32_t direction = wrap_direction(static_cast<std::int64_t>(std::trunc(degrees)));
    // With the parts capped, the sum and the product below never leave 64 bits; a larger throw
    // saturates.
    const auto part = [](int size, double delta) {
        return static_cast<std::int64_t>(
            std::min(std::fabs(std::trunc(static_cast<double>(size) * delta)), kPartCap));
    };
    // Screen 1000×800 with dx = dy = -10 gives 10000 + 8000 = 18000; with sensibility 50 that is
    // 900000, and divided by 1000 the speed is 900. The earlier check makes the divisor at least
    // 1.
    const std::int64_t sum = part(setting.screen_width, dx) + part(setting.screen_height, dy);
    const std::int64_t sensibility = setting.sensibility;
    const std::int64_t product = sum > std::numeric_limits<std::int64_t>::max() / sensibility
                                     ? std::numeric_limits<std::int64_t>::max()
                                     : sum * sensibility;
    const std::int32_t speed = saturate32(product / 1000);
    if (speed <= 0) return std::nullopt;
    // On axis 1, directions below 180 snap to 90 (left) and the rest to 270 (right). On axis 2,
    // only directions strictly between 90 and 270 snap to 180 (up), so 90 itself goes to 0 (down).
    if (setting.move_axis == 1) direction = direction < 180 ? 90 : 270;
    if (setting.move_axis == 2) direction = (direction > 90 && direction < 270) ? 180 : 0;
    return Throw{direction, speed};
}

StoredPoint moved_by(StoredPoint from, std::int32_t direction, std::int32_t distance, bool along) {
    double dx = 0;
    double dy = 0;
    heading(direction, dx, dy);
    const double sign = along ? 1.0 : -1.0;
    // The distance is added directly to the stored hundredths; with along false the move runs
    // against the direction.
    const double d = static_cast<double>(distance) * sign;
    return {saturate_stored(static_cast<double>(from.x) + dx * d),
            saturate_stored(static_cast<double>(from.y) + dy * d)};
}

} // namespace rova::motion
