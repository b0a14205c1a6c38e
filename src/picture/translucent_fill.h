#pragma once
// A rectangle filled half-way (or any share of the way) towards a colour.

#include <cstdint>

#include "picture/picture_area.h"
#include "picture/pixel_rows.h"

namespace rova {

// Every channel of every pixel of the area moves opacity percent towards the colour's channel:
// c + opacity x (colour - c) / 100, truncated, kept in 8 bits. The area is clipped to the picture on
// all four sides (a part left or above the picture shortens it); nothing happens when the picture is
// narrower than area.x or lower than area.y.
void translucent_fill(const PixelRows& picture, PictureArea area, std::int32_t colour, std::int32_t opacity);

} // namespace rova
