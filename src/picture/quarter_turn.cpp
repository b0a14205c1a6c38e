#include "picture/quarter_turn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "picture/pixel_copy.h"

namespace rova {
namespace {

// Tiles keep both the rows read and the rows written in cache.
constexpr int kTile = 64;

// Walks the destination row by row inside each tile, so writes run along a row and the tile's source
// rows stay in cache. Only source pixels whose turned place lies inside the destination are visited.
template <int SourceBytes, int DestinationBytes>
void turn(const PixelRows& source, const PixelRows& destination, TurnDirection direction) {
    const std::int64_t width = source.width;
    const std::int64_t height = source.height;
    const bool clockwise = direction == TurnDirection::Clockwise;
    // Source columns x and rows y that land inside: counter-clockwise (y, W - 1 - x), clockwise (H - 1 - y,
    // x).
    const std::int64_t x_begin = clockwise ? 0 : std::max<std::int64_t>(0, width - destination.height);
    const std::int64_t x_end = clockwise ? std::min<std::int64_t>(width, destination.height) : width;
    const std::int64_t y_begin = clockwise ? std::max<std::int64_t>(0, height - destination.width) : 0;
    const std::int64_t y_end = clockwise ? height : std::min<std::int64_t>(height, destination.width);
    const std::ptrdiff_t stride = source.stride;
    for (std::int64_t tile_x = x_begin; tile_x < x_end; tile_x += kTile) {
        const std::int64_t tile_x_end = std::min(x_end, tile_x + kTile);
        for (std::int64_t tile_y = y_begin; tile_y < y_end; tile_y += kTile) {
            const std::int64_t tile_y_end = std::min(y_end, tile_y + kTile);
            for (std::int64_t x = tile_x; x < tile_x_end; ++x) {
                // Source column x is one destination row; its pixels run along that row.
                const std::int64_t to_y = clockwise ? x : width - 1 - x;
                std::uint8_t* row = destination.row(static_cast<int>(to_y));
                const std::uint8_t* from = source.row(static_cast<int>(tile_y)) + x * SourceBytes;
                if (clockwise) {
                    std::uint8_t* to = row + (height - 1 - tile_y) * DestinationBytes;
                    for (std::int64_t y = tile_y; y < tile_y_end; ++y, from += stride, to -= DestinationBytes)
                        put_pixel<SourceBytes, DestinationBytes>(to, from);
                } else {
                    std::uint8_t* to = row + tile_y * DestinationBytes;
                    for (std::int64_t y = tile_y; y < tile_y_end; ++y, from += stride, to += DestinationBytes)
                        put_pixel<SourceBytes, DestinationBytes>(to, from);
                }
            }
        }
    }
}

} // namespace

void quarter_turn(const PixelRows& source, const PixelRows& destination, TurnDirection direction) {
    if (source.data == nullptr || destination.data == nullptr) return;
    const bool source_wide = source.bytes_per_pixel == 4;
    const bool destination_wide = destination.bytes_per_pixel == 4;
    if (source_wide && destination_wide)
        turn<4, 4>(source, destination, direction);
    else if (source_wide)
        turn<4, 3>(source, destination, direction);
    else if (destination_wide)
        turn<3, 4>(source, destination, direction);
    else
        turn<3, 3>(source, destination, direction);
}

} // namespace rova
