#pragma once
// Rectangle work on raw rows: solid fills, the translucent fill, and copies through a raster
// operation (the copy modes). Everything is clipped to both pictures; coordinates are 64-bit so no
// sum a script can pass overflows.

#include <cstdint>

#include "picture/pixel_rows.h"

namespace rova {

struct Area {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Fills the area (clipped) with the colour (0x00BBGGRR).
void fill_area(const PixelRows& rows, Area area, std::uint32_t colour);

// channel += opacity * (colour's channel - channel) / 100 over the clipped area, truncating towards
// zero, kept in 8 bits. Nothing when the area starts beyond the right or bottom edge.
void translucent_fill(const PixelRows& rows, Area area, std::uint32_t colour, std::int64_t opacity);

// Copies the source area to (x, y) of the target through the raster operation `code` (srccopy,
// srcand, srcinvert, ...; unknown codes copy plainly). `pattern` is the target's brush colour, for the
// operations that use it. Source and target may be the same picture only when the areas do not
// overlap.
void copy_with_raster_op(const PixelRows& target, std::int64_t x, std::int64_t y, const PixelRows& source,
                         Area from, std::uint32_t code, std::uint32_t pattern);

} // namespace rova
