/*
 * Scans the overlap of a source area and the destination, row by row and left to right, and
 * reports the first pixel whose colour differs and is not the ignore colour.
 */
#include "picture/picture_compare.h"

#include <algorithm>

#include "picture/pixel_colour.h"

namespace rova {

std::optional<PictureDifference> first_difference(const PixelRows& source, std::int64_t from_x,
                                                  std::int64_t from_y, const PixelRows& destination,
                                                  const PictureArea& at, std::int32_t ignore_colour) {
    // Missing pixel data counts as no difference.
    if (source.data == nullptr || destination.data == nullptr) return std::nullopt;
    const Bgr ignore = bgr_from_colour(ignore_colour);
    // Clipped like the brush: at.x = -2 starts at j = 2, and the ends stop where either picture
    // ends.
    const std::int64_t j_begin = std::max<std::int64_t>({0, -at.x, -from_x});
    const std::int64_t j_end =
        std::min<std::int64_t>({at.w, destination.width - at.x, source.width - from_x});
    const std::int64_t i_begin = std::max<std::int64_t>({0, -at.y, -from_y});
    const std::int64_t i_end =
        std::min<std::int64_t>({at.h, destination.height - at.y, source.height - from_y});
    const int source_bytes = source.bytes_per_pixel;
    const int destination_bytes = destination.bytes_per_pixel;
    for (std::int64_t i = i_begin; i < i_end; ++i) {
        const std::uint8_t* from =
            source.row(static_cast<int>(from_y + i)) + (from_x + j_begin) * source_bytes;
        const std::uint8_t* to =
            destination.row(static_cast<int>(at.y + i)) + (at.x + j_begin) * destination_bytes;
        for (std::int64_t j = j_begin; j < j_end; ++j, from += source_bytes, to += destination_bytes) {
            // Only the blue, green and red bytes are compared; a fourth byte never counts.
            if (from[0] == ignore.blue && from[1] == ignore.green && from[2] == ignore.red) continue;
            if (from[0] != to[0] || from[1] != to[1] || from[2] != to[2])
                return PictureDifference{j, i, colour_from_bytes(to)};
        }
    }
    return std::nullopt;
}

} // namespace rova
