/*
 * Blends a rectangle of a 3- or 4-byte-per-pixel picture towards one colour. The area is clipped
 * first; then one 256-entry table per channel maps every possible old byte to its blended value,
 * so the per-pixel work is three lookups. Byte c of each pixel goes through the table for channel
 * c of the target. The fourth byte of 4-byte pixels is never touched.
 */
#include "picture/translucent_fill.h"

#include <array>

#include "picture/pixel_colour.h"

namespace rova {

void translucent_fill(const PixelRows& picture, PictureArea area, std::int32_t colour, std::int32_t opacity) {
    if (picture.data == nullptr) return;
    // An area starting exactly at the right or bottom edge passes this test, but the clipping
    // below leaves it zero wide or high, so the function returns there.
    if (picture.width < area.x || picture.height < area.y) return;
    // A negative start shortens the area by the part outside: x = -10, w = 50 becomes x = 0, w =
    // 40.
    if (area.x < 0) {
        area.w += area.x;
        area.x = 0;
    }
    if (area.y < 0) {
        area.h += area.y;
        area.y = 0;
    }
    if (area.x + area.w > picture.width) area.w = picture.width - area.x;
    if (area.y + area.h > picture.height) area.h = picture.height - area.y;
    if (area.w <= 0 || area.h <= 0) return;
    // What each channel value becomes, once per call.
    const Bgr target = bgr_from_colour(colour);
    std::array<std::array<std::uint8_t, 256>, 3> result{};
    for (int c = 0; c < 3; ++c) {
        const std::int64_t goal = target.channel(c);
        // Worked values: value 100, goal 200, opacity 50 gives 100 + 50 * 100 / 100 = 150; value
        // 200, goal 100 gives 200 - 50 = 150; value 0, goal 1 gives 0, because the division
        // truncates towards zero.
        for (std::int64_t value = 0; value < 256; ++value)
            result[c][value] = static_cast<std::uint8_t>(value + opacity * (goal - value) / 100);
    }
    const int bytes = picture.bytes_per_pixel;
    for (std::int64_t y = area.y; y < area.y + area.h; ++y) {
        std::uint8_t* pixel = picture.row(static_cast<int>(y)) + area.x * bytes;
        for (std::int64_t x = 0; x < area.w; ++x, pixel += bytes) {
            pixel[0] = result[0][pixel[0]];
            pixel[1] = result[1][pixel[1]];
            pixel[2] = result[2][pixel[2]];
        }
    }
}

} // namespace rova
