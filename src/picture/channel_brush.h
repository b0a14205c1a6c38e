#pragma once
// The channel-mask brush: one channel of a source picture says, pixel by pixel, how far the
// destination moves towards a colour (0 not at all, 255 the full strength).

#include <cstdint>

#include "picture/picture_area.h"
#include "picture/pixel_colour.h"
#include "picture/pixel_rows.h"

namespace rova {

struct ChannelBrush {
    std::int32_t colour = 0;     // colour number moved towards
    std::int32_t strength = 100; // percent at a mask value of 255
    int channel = kRed;          // the mask's channel
};

// The mask is read at (from_x + j, from_y + i) for the destination pixel (to.x + j, to.y + i), for
// j < to.w and i < to.h. Pixels whose mask or destination lies outside its picture are left alone.
// The two pictures must not share memory.
void channel_brush(const PixelRows& mask, std::int64_t from_x, std::int64_t from_y,
                   const PixelRows& destination, const PictureArea& to, const ChannelBrush& brush);

} // namespace rova
