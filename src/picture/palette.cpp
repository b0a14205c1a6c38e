/*
 * Builds the fixed 1-, 4- and 8-bit palettes at compile time and maps a colour to its nearest
 * entry by squared RGB distance. The 1- and 4-bit palettes are searched entry by entry. At 8 bits
 * the cube entry comes from rounding each channel, and only the 40 greys are searched.
 */
#include "picture/palette.h"

#include <array>
#include <cstdlib>

namespace rova {

namespace {

// Packs as 0x00BBGGRR, red in the low byte.
constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | (g << 8) | (b << 16);
}

constexpr std::array<std::uint32_t, 2> kTwo = {rgb(0, 0, 0), rgb(255, 255, 255)};

constexpr std::array<std::uint32_t, 16> kSixteen = {
    rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
    rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};

constexpr int kCubeLevels = 6;
constexpr int kCubeStep = 51;
// Levels 0, 51, ... 255, giving 216 cube entries and leaving 40 slots.
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;

constexpr std::array<std::uint32_t, 256> make_cube() {
    std::array<std::uint32_t, 256> colours{};
    // Index i = r + 6g + 36b in levels: i = 7 gives red 51, green 51, blue 0.
    for (int i = 0; i < kCubeSize; ++i) {
        const std::uint32_t r = static_cast<std::uint32_t>(i % kCubeLevels * kCubeStep);
        const std::uint32_t g = static_cast<std::uint32_t>(i / kCubeLevels % kCubeLevels * kCubeStep);
        const std::uint32_t b = static_cast<std::uint32_t>(i / (kCubeLevels * kCubeLevels) * kCubeStep);
        colours[static_cast<std::size_t>(i)] = rgb(r, g, b);
    }
    // 40 greys between the cube's own greys: 6, 12, ... 240 less the multiples of 51 they skip.
    for (int i = 0; i < 256 - kCubeSize; ++i) {
        // Entries 216..255: i = 0 gives 255 / 41 = 6, i = 19 gives 5100 / 41 = 124.
        const std::uint32_t v = static_cast<std::uint32_t>((i + 1) * 255 / 41);
        colours[static_cast<std::size_t>(kCubeSize + i)] = rgb(v, v, v);
    }
    return colours;
}

constexpr std::array<std::uint32_t, 256> kCube = make_cube();

// Squared distance, at most 3 x 255 x 255 = 195075, which fits an int.
int distance(std::uint32_t a, std::uint32_t b) {
    const int dr = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// colours must not be empty; on ties the lowest index wins, since only a strictly smaller distance
// replaces it.
int nearest_in(std::span<const std::uint32_t> colours, std::uint32_t colour) {
    int best = 0;
    int best_distance = distance(colours[0], colour);
    for (std::size_t i = 1; i < colours.size(); ++i) {
        const int d = distance(colours[i], colour);
        if (d < best_distance) {
            best_distance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace

std::span<const std::uint32_t> palette_for(int bits) {
    switch (bits) {
    case 1:
        return kTwo;
    case 4:
        return kSixteen;
    case 8:
        return kCube;
    default:
        // Every other depth has no palette.
        return {};
    }
}

int nearest_palette_index(std::uint32_t colour, int bits) {
    if (bits != 8) {
        std::span<const std::uint32_t> colours = palette_for(bits);
        // Depths without a palette give index 0.
        return colours.empty() ? 0 : nearest_in(colours, colour);
    }
    // The cube's nearest entry by rounding each channel, then the nearest grey; the closer one wins.
    const auto level = [](std::uint32_t channel) {
        // Rounds to the nearest level: 25 maps to 0, 26 to 1, and 200 to 4, which is 204.
        return static_cast<int>((channel + kCubeStep / 2) / kCubeStep);
    };
    // The same r + 6g + 36b layout that make_cube uses.
    const int cube = level(colour & 0xFF) + level((colour >> 8) & 0xFF) * kCubeLevels +
                     level((colour >> 16) & 0xFF) * kCubeLevels * kCubeLevels;
    const int grey = kCubeSize + nearest_in(std::span(kCube).subspan(kCubeSize), colour);
    // Strict comparison: when the grey and the cube entry are equally near, the cube entry wins.
    return distance(kCube[static_cast<std::size_t>(grey)], colour) <
                   distance(kCube[static_cast<std::size_t>(cube)], colour)
               ? grey
               : cube;
}

} // namespace rova
