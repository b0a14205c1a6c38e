#pragma once
// A surface: a picture the engine draws on (a window canvas or an image store entry). It owns its
// pixel rows, stored as blue, green, red bytes (3 per pixel) or blue, green, red, unused (4 per
// pixel), rows padded to 4 bytes. A surface is never empty: it starts at 1 x 1 black. Every size
// change respects surface_size_allowed, and a refused or failed allocation leaves the surface as it
// was.

#include <cstdint>
#include <memory>

#include "picture/drawing_state.h"
#include "picture/pixel_rows.h"

namespace rova {

// A colour as scripts write it: 0x00BBGGRR.
using Colour = std::uint32_t;

class Surface {
  public:
    Surface(); // 1 x 1, 24 bits, black
    Surface(const Surface& other) = delete;
    Surface& operator=(const Surface& other) = delete;
    Surface(Surface&& other) noexcept = default;
    Surface& operator=(Surface&& other) noexcept = default;

    // A copy of the pixels, size and format (not the drawing state); none when memory is short.
    std::unique_ptr<Surface> clone() const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The pixel format as scripts see it: 1, 4, 8, 15, 16, 24 or 32 bits per pixel. Below 24 the
    // pixels are stored at 24 bits, reduced to the colours that depth can hold when it was set.
    int bits() const { return m_bits; }
    int bytes_per_pixel() const { return m_bits == 32 ? 4 : 3; }
    std::ptrdiff_t stride() const { return m_stride; }

    // The raw rows, for the pixel algorithms and the platform's painter. Valid until the next size or
    // format change.
    PixelRows rows() { return {m_pixels.get(), m_width, m_height, m_stride, bytes_per_pixel()}; }
    const std::uint8_t* data() const { return m_pixels.get(); }

    // A new size; what was there stays at the top left, new area is black. False (nothing changed)
    // when the size is beyond the limit or memory is short.
    bool resize(std::int64_t width, std::int64_t height);
    // Grows to at least x by y (never shrinks). False when growing was refused.
    bool grow_to(std::int64_t x, std::int64_t y);
    // Converts the pixels to the format (1, 4, 8, 15, 16, 24, 32); other values change nothing.
    // False when memory is short (nothing changed).
    bool set_bits(int bits);

    // -1 outside the surface.
    std::int64_t pixel(std::int64_t x, std::int64_t y) const;
    // Nothing outside the surface.
    void set_pixel(std::int64_t x, std::int64_t y, Colour colour);
    void fill(Colour colour);

    // Pen, brush, font, copy mode and pen position: they stay with the surface between commands.
    DrawingState drawing;

  private:
    int m_width = 0;
    int m_height = 0;
    int m_bits = 24;
    std::ptrdiff_t m_stride = 0;
    std::unique_ptr<std::uint8_t[]> m_pixels;
};

// Bytes per row for a width at a storage depth: padded to 4 bytes, as the window system needs.
inline std::ptrdiff_t surface_stride(std::int64_t width, int bytes_per_pixel) {
    return static_cast<std::ptrdiff_t>((width * bytes_per_pixel + 3) & ~std::int64_t{3});
}

// Reduces one colour to what a depth below 24 bits can hold (the palettes of palette.h for 1, 4 and
// 8 bits, dropped low bits for 15 and 16); the colour itself at 24 and 32.
Colour reduce_colour(Colour colour, int bits);

} // namespace rova
