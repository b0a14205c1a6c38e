#pragma once
// Colour numbers (0x00BBGGRR, red in the low byte) against the blue, green, red bytes of a pixel.

#include <cstdint>

namespace rova {

// Channel indexes in a pixel's bytes: blue, green, red.
inline constexpr int kBlue = 0;
inline constexpr int kGreen = 1;
inline constexpr int kRed = 2;

struct Bgr {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;

    std::uint8_t channel(int index) const { return index == 0 ? blue : index == 1 ? green : red; }
    bool operator==(const Bgr&) const = default;
};

inline Bgr bgr_from_colour(std::int64_t colour) {
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
}

inline std::int32_t colour_from_bytes(const std::uint8_t* pixel) {
    return static_cast<std::int32_t>(pixel[0]) << 16 | static_cast<std::int32_t>(pixel[1]) << 8 | pixel[2];
}

} // namespace rova
