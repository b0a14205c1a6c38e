#pragma once
// The comparison of a source area with the destination pixels under it: where they first differ.

#include <cstdint>
#include <optional>

#include "picture/picture_area.h"
#include "picture/pixel_rows.h"

namespace rova {

struct PictureDifference {
    std::int64_t x = 0;      // column j within the area
    std::int64_t y = 0;      // row i within the area
    std::int32_t colour = 0; // the destination's colour number there
};

// Scans rows i < at.h and columns j < at.w, comparing source pixel (from_x + j, from_y + i) with
// destination pixel (at.x + j, at.y + i). Source pixels of the ignore colour are skipped, and so are
// positions where either pixel lies outside its picture. Returns the first difference, if any.
std::optional<PictureDifference> first_difference(const PixelRows& source, std::int64_t from_x,
                                                  std::int64_t from_y, const PixelRows& destination,
                                                  const PictureArea& at, std::int32_t ignore_colour);

} // namespace rova
