/*
 * Holds a small picture in one contiguous byte buffer of width x height x bytes per pixel, with
 * rows packed and no padding, and lends it to the pixel algorithms as a PixelRows view. set writes
 * blue, green and red into each pixel's first three bytes, and at reads them back through
 * colour_from_bytes.
 */
#pragma once
// Small pictures for the pixel algorithm tests: owned bytes, lent out as PixelRows.

#include <cstdint>
#include <vector>

#include "picture/pixel_colour.h"
#include "picture/pixel_rows.h"

namespace rova {

class TestPicture {
  public:
    // With four bytes per pixel, the fourth byte starts at zero from the vector and set never
    // writes it.
    TestPicture(int width, int height, std::int32_t colour = 0, int bytes_per_pixel = 3)
        : m_width(width), m_height(height), m_bytes(bytes_per_pixel),
          m_data(static_cast<std::size_t>(width) * height * bytes_per_pixel) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                set(x, y, colour);
    }

    PixelRows rows() {
        // The stride is width x bytes per pixel. The view points into m_data, so it is valid only
        // while this picture lives.
        return {m_data.data(), m_width, m_height, static_cast<std::ptrdiff_t>(m_width) * m_bytes, m_bytes};
    }
    void set(int x, int y, std::int32_t colour) {
        const Bgr bgr = bgr_from_colour(colour);
        std::uint8_t* p = pixel(x, y);
        p[0] = bgr.blue;
        p[1] = bgr.green;
        p[2] = bgr.red;
    }
    std::int32_t at(int x, int y) const { return colour_from_bytes(pixel(x, y)); }
    std::uint8_t* pixel(int x, int y) {
        // There is no bounds check here: x and y must lie inside the picture.
        return m_data.data() + (static_cast<std::size_t>(y) * m_width + x) * m_bytes;
    }
    const std::uint8_t* pixel(int x, int y) const {
        return m_data.data() + (static_cast<std::size_t>(y) * m_width + x) * m_bytes;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

  private:
    int m_width;
    int m_height;
    int m_bytes;
    std::vector<std::uint8_t> m_data;
};

// A grey colour number of the given level in every channel.
inline std::int32_t grey(int level) {
    return level << 16 | level << 8 | level;
}

} // namespace rova
