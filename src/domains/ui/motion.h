// Window motion as pure arithmetic: the 20 ms step of a gliding window, the throw at the end of a
// drag, and the direction and position arithmetic both share. Nothing here knows windows or events;
// the window code feeds a window's numbers in and raises what comes out.
#pragma once

#include <cstdint>
#include <optional>

namespace rova::motion {

// Directions are degrees in 0..359, 0 down, 90 left, 180 up, 270 right (y grows downwards).
inline constexpr std::int64_t kFullTurn = 360;

// Any amount reduced into 0..359 by modulo.
std::int32_t wrap_direction(std::int64_t degrees);

// A script's direction (0 east, 90 north) as stored: 270 minus it, wrapped.
std::int32_t direction_from_script(std::int32_t degrees);

// A 64-bit amount saturated to the signed 32-bit range.
std::int32_t saturate32(std::int64_t value);

// Stored positions are hundredths of a pixel. They stay within what a window position can be on
// the screen (X coordinates are 16-bit), so converting them to pixels is always defined.
inline constexpr double kStoredLimit = 32767.0 * 100.0;
float saturate_stored(double hundredths);
// Whole pixels of a stored position, truncated towards zero.
int stored_to_pixels(float hundredths);

struct MotionState {
    std::int32_t direction = 0;
    std::int32_t speed = 0; // hundredths of a pixel per step
    std::int32_t sensibility = -1;
    std::int32_t friction = -1; // tenths of a pixel lost per step
    float x = 0;                // stored position, hundredths of a pixel
    float y = 0;
    bool can_go_out = false;
    bool dragging = false;
};

// The largest left and top the window may take: its parent's (or the screen's) size minus its own.
struct MotionLimits {
    int max_x = 0;
    int max_y = 0;
};

// What one step did, in the order the events are raised.
struct StepOutcome {
    bool ran = false;   // false: the step did nothing (no sensibility, or a drag holds the window)
    bool ended = false; // the speed was 0: the timer stops, `anim:end`
    bool moved = false; // `anim:move`
    bool hit_right = false;
    bool hit_left = false;
    bool hit_bottom = false;
    bool hit_top = false;
};

// One step of a window's motion: slows by friction, moves along the direction, keeps the window
// inside the limits unless it may go out, and turns it back at the edges it touches.
StepOutcome step(MotionState& state, const MotionLimits& limits);

// The cursor two pointer events before the release, and at the release, in screen pixels.
struct ThrowSamples {
    int before_x = 0;
    int before_y = 0;
    int now_x = 0;
    int now_y = 0;
};

struct ThrowSetting {
    std::int32_t sensibility = -1;
    int move_axis = 0; // 0 both axes, 1 horizontal only, 2 vertical only
    int screen_width = 0;
    int screen_height = 0;
};

struct Throw {
    std::int32_t direction = 0;
    std::int32_t speed = 0;
};

// The motion a drag release gives the window, or none (a purely horizontal or vertical last motion,
// no sensibility, or no speed).
std::optional<Throw> throw_motion(const ThrowSamples& samples, const ThrowSetting& setting);

// Where `move(distance)` puts a stored position: along the direction of travel, or against it.
struct StoredPoint {
    float x = 0;
    float y = 0;
};
StoredPoint moved_by(StoredPoint from, std::int32_t direction, std::int32_t distance, bool along);

} // namespace rova::motion
