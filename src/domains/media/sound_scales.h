// The scales of the `sound` commands: what a script's numbers become at the player and back.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace rova {

// Channel volume 0..1000 to hundredths of a decibel, -10000 (silence) .. 0.
inline std::int32_t channel_volume_from_script(std::int32_t level) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{level} * 10 - 10000, -10000, 0));
}
inline std::int32_t script_channel_volume(std::int32_t hundredths_db) {
    return 1000 + hundredths_db / 10;
}
// Hundredths of a decibel to the linear factor an audio output takes; -10000 is silence.
inline double linear_volume(std::int32_t hundredths_db) {
    if (hundredths_db <= -10000) return 0.0;
    return std::pow(10.0, hundredths_db / 2000.0);
}

inline std::int32_t balance_from_script(std::int32_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{value} * 10, -10000, 10000));
}

// 250 is normal speed; anything below 1 counts as 1.
inline std::int32_t rate_from_script(std::int32_t value) {
    return std::max<std::int32_t>(value, 1);
}
inline double playback_rate(std::int32_t rate) {
    return rate * 0.004;
}

// A selection in milliseconds as whole seconds: a value of 0 or more is cut to its second, a negative
// one means no bound; an end before the start becomes ten seconds after it. The result in milliseconds,
// -1 for no bound.
inline std::pair<std::int64_t, std::int64_t> selection_ms(std::int32_t start_ms, std::int32_t end_ms) {
    std::int64_t start = start_ms >= 0 ? start_ms / 1000 : start_ms;
    std::int64_t end = end_ms >= 0 ? end_ms / 1000 : end_ms;
    if (start > end) end = start + 10;
    return {start >= 0 ? start * 1000 : -1, end >= 0 ? end * 1000 : -1};
}

// A seek before the start goes to the start.
inline std::int64_t position_ms(std::int32_t ms) {
    return ms > 0 ? ms : 0;
}

// The wave-out level: 0..100 per side, 650 per step in a 16-bit half (low half left, high half right).
// Levels outside 0..100 are held at the nearest end, so no level spills into the other side.
inline std::uint32_t wave_side_from_script(std::int32_t level) {
    return static_cast<std::uint32_t>(std::clamp<std::int32_t>(level, 0, 100)) * 650u;
}
inline std::uint32_t wave_left(std::uint32_t level) {
    return level & 0xFFFFu;
}
inline std::uint32_t wave_right(std::uint32_t level) {
    return level >> 16;
}
inline std::uint32_t wave_level(std::uint32_t left, std::uint32_t right) {
    return (right << 16) | (left & 0xFFFFu);
}
inline std::int32_t script_wave_side(std::uint32_t side) {
    return static_cast<std::int32_t>(side / 650u);
}

// The size of a player's error code, in 64 bits: the most negative code has no 32-bit magnitude.
inline std::int64_t error_magnitude(std::int32_t code) {
    return std::llabs(static_cast<std::int64_t>(code));
}
// Codes of mere notices, kept as the last code but raising no event.
inline bool error_raises_event(std::int64_t magnitude) {
    return magnitude != 0x7FF5FFFB && magnitude != 0x7FFFBFFB;
}

} // namespace rova
