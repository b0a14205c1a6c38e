#pragma once
// A view of a picture's raw pixel rows: what every pixel algorithm works on. The view owns nothing;
// the surface that lends it keeps the bytes alive for as long as the algorithm runs.

#include <cstddef>
#include <cstdint>

namespace rova {

struct PixelRows {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0; // bytes from the start of one row to the start of the next
    int bytes_per_pixel = 3;   // 3: blue, green, red; 4: blue, green, red, unused

    std::uint8_t* row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
    bool contains(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
};

} // namespace rova
