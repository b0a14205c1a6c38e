#include "picture/quarter_turn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rova {
namespace {

// Tiles keep both the rows read and the rows written in cache.
constexpr int kTile = 64;

template <int SourceBytes, int DestinationBytes>
void turn(const PixelRows& source, const PixelRows& destination, TurnDirection direction) {
    const int width = source.width;
    const int height = source.height;
    for (int tile_y = 0; tile_y < height; tile_y += kTile) {
        const int y_end = std::min(height, tile_y + kTile);
        for (int tile_x = 0; tile_x < width; tile_x += kTile) {
            const int x_end = std::min(width, tile_x + kTile);
            for (int y = tile_y; y < y_end; ++y) {
                const std::uint8_t* from = source.row(y);
                for (int x = tile_x; x < x_end; ++x) {
                    std::int64_t to_x, to_y;
                    if (direction == TurnDirection::CounterClockwise) {
                        to_x = y;
                        to_y = static_cast<std::int64_t>(width) - 1 - x;
                    } else {
                        to_x = static_cast<std::int64_t>(height) - 1 - y;
                        to_y = x;
                    }
                    if (!destination.contains(to_x, to_y)) continue;
                    std::uint8_t* to = destination.row(static_cast<int>(to_y)) + to_x * DestinationBytes;
                    const std::uint8_t* pixel = from + static_cast<std::int64_t>(x) * SourceBytes;
                    if constexpr (SourceBytes == 4 && DestinationBytes == 4) {
                        std::memcpy(to, pixel, 4);
                    } else {
                        to[0] = pixel[0];
                        to[1] = pixel[1];
                        to[2] = pixel[2];
                    }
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
