#pragma once
// The engine-wide settings that shape every scaled copy and blend: effect mode, steps, channel shares
// and read offsets, and the four corner shifts of the deformation. Scripts set them; they stay set.

#include <array>
#include <cstdint>

namespace rova {

// Effect modes as scripts number them.
inline constexpr std::int32_t kEffectNormal = 0;
inline constexpr std::int32_t kEffectChannelCycle = 1;
inline constexpr std::int32_t kEffectSampleAndHold = 2;
inline constexpr std::int32_t kEffectDoubledPixels = 3;

struct EffectSettings {
    std::int32_t mode = kEffectNormal;
    std::int32_t x_step = 1;
    std::int32_t y_step = 1;
    std::array<std::int32_t, 3> percent{100, 100, 100}; // blue, green, red; 0 leaves the channel alone
    std::array<std::int32_t, 3> offset{0, 0, 0};        // raw bytes added when each channel is read
    std::int32_t cycle = 2;                             // counter limit of the cycle and hold modes

    void set_percentages(std::int32_t value) { percent = {value, value, value}; }
};

// Corner shifts in source pixels: top-left and bottom-left move the sampling right, top-right and
// bottom-right move it left; only positive values act.
struct DeformSettings {
    std::array<std::int32_t, 4> corner{0, 0, 0, 0}; // top-left, top-right, bottom-left, bottom-right

    bool active() const { return corner[0] > 0 || corner[1] > 0 || corner[2] > 0 || corner[3] > 0; }
};

} // namespace rova
