/*
 * Moves destination pixels towards the brush colour by amounts read from one byte of each mask
 * pixel. channel_brush rejects missing pixel data or a channel outside 0..2. It then picks one of
 * four brush_rows instantiations by whether each picture has 4 bytes per pixel, so the inner loop
 * runs with fixed strides; any other byte count is treated as 3.
 */
#include "picture/channel_brush.h"

#include <algorithm>
#include <array>

#include "picture/pixel_colour.h"

namespace rova {
namespace {

// Mask and destination byte counts are template arguments, so the pointer steps are constants
// inside the loops.
template <int MaskBytes, int DestinationBytes>
void brush_rows(const PixelRows& mask, std::int64_t from_x, std::int64_t from_y, const PixelRows& destination,
                const PictureArea& to, const ChannelBrush& brush) {
    // The share g for each mask value: strength x (m x 100 / 255) / 100.
    std::array<std::int64_t, 256> share{};
    // Integer division at both steps: m = 128 gives 12800 / 255 = 50, and a strength of 80 then
    // gives 80 x 50 / 100 = 40.
    for (int m = 0; m < 256; ++m)
        share[m] = static_cast<std::int64_t>(brush.strength) * (m * 100 / 255) / 100;
    const Bgr target = bgr_from_colour(brush.colour);
    // Ordered blue, green, red so that goal[c] lines up with pixel byte c.
    const std::array<std::int64_t, 3> goal{target.blue, target.green, target.red};
    // Columns j where both the mask and the destination pixel exist.
    const std::int64_t j_begin = std::max<std::int64_t>({0, -to.x, -from_x});
    // Example: to.x = -3 gives j_begin = 3, so the first destination column written is 0; the ends
    // stop at whichever picture runs out first.
    const std::int64_t j_end = std::min<std::int64_t>({to.w, destination.width - to.x, mask.width - from_x});
    const std::int64_t i_begin = std::max<std::int64_t>({0, -to.y, -from_y});
    const std::int64_t i_end =
        std::min<std::int64_t>({to.h, destination.height - to.y, mask.height - from_y});
    for (std::int64_t i = i_begin; i < i_end; ++i) {
        const std::uint8_t* mask_pixel =
            mask.row(static_cast<int>(from_y + i)) + (from_x + j_begin) * MaskBytes + brush.channel;
        std::uint8_t* pixel =
            destination.row(static_cast<int>(to.y + i)) + (to.x + j_begin) * DestinationBytes;
        for (std::int64_t j = j_begin; j < j_end; ++j, mask_pixel += MaskBytes, pixel += DestinationBytes) {
            const std::int64_t g = share[*mask_pixel];
            // A zero share leaves the pixel exactly as it was.
            if (g == 0) continue;
            // The step truncates towards zero: a byte of 200 with goal 0 and g 40 becomes 200 + 40
            // x -200 / 100 = 120.
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(pixel[c] + g * (goal[c] - pixel[c]) / 100);
        }
    }
}

} // namespace

void channel_brush(const PixelRows& mask, std::int64_t from_x, std::int64_t from_y,
                   const PixelRows& destination, const PictureArea& to, const ChannelBrush& brush) {
    if (mask.data == nullptr || destination.data == nullptr) return;
    if (brush.channel < 0 || brush.channel > 2) return;
    const bool mask_wide = mask.bytes_per_pixel == 4;
    const bool destination_wide = destination.bytes_per_pixel == 4;
    if (mask_wide && destination_wide)
        brush_rows<4, 4>(mask, from_x, from_y, destination, to, brush);
    else if (mask_wide)
        brush_rows<4, 3>(mask, from_x, from_y, destination, to, brush);
    else if (destination_wide)
        brush_rows<3, 4>(mask, from_x, from_y, destination, to, brush);
    else
        brush_rows<3, 3>(mask, from_x, from_y, destination, to, brush);
}

} // namespace rova
