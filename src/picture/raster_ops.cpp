/*
 * Fills and copies rectangles of raw pixel rows, clipping every area with clipped before touching
 * memory. fill_area and translucent_fill write a colour number's three bytes into each pixel; only
 * the solid fill sets the fourth byte of 4-byte pixels. copy_with_raster_op clips the source and
 * then the target, moving the two areas together, and combines each channel through raster_byte,
 * which picks the operation at run time for every byte.
 */
#include "picture/raster_ops.h"

#include <algorithm>
#include <cstring>

namespace rova {

namespace {

// The area clipped to the rows; width or height 0 when nothing is left.
Area clipped(const PixelRows& rows, Area area) {
    // A negative width or height counts as 0. Example: x -5, width 10 on rows 3 wide gives left 0
    // and right min(5, 3) = 3, so width 3.
    const std::int64_t left = std::max<std::int64_t>(area.x, 0);
    const std::int64_t top = std::max<std::int64_t>(area.y, 0);
    const std::int64_t right =
        std::min<std::int64_t>(area.x + std::max<std::int64_t>(area.width, 0), rows.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(area.y + std::max<std::int64_t>(area.height, 0), rows.height);
    // left and top are not limited to the rows, so an empty result may lie outside them; the
    // callers look only at its width and height.
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

// One byte of the raster operation: source s, destination d, pattern p.
std::uint8_t raster_byte(std::uint32_t code, std::uint8_t s, std::uint8_t d, std::uint8_t p) {
    // Chosen at run time for each byte; any code not listed returns the source byte, as srccopy
    // does.
    switch (code) {
    case 0x00550009:
        return static_cast<std::uint8_t>(~d); // dstinvert
    case 0x00C000CA:
        return static_cast<std::uint8_t>(p & s); // mergecopy
    case 0x00BB0226:
        return static_cast<std::uint8_t>(~s | d); // mergepaint
    case 0x00330008:
        return static_cast<std::uint8_t>(~s); // notsrccopy
    case 0x001100A6:
        return static_cast<std::uint8_t>(~(s | d)); // notsrcerase
    case 0x00F00021:
        return p; // patcopy
    case 0x005A0049:
        return static_cast<std::uint8_t>(p ^ d); // patinvert
    case 0x008800C6:
        return static_cast<std::uint8_t>(s & d); // srcand
    case 0x00440328:
        return static_cast<std::uint8_t>(s & ~d); // srcerase
    case 0x00660046:
        return static_cast<std::uint8_t>(s ^ d); // srcinvert
    case 0x00EE0086:
        return static_cast<std::uint8_t>(s | d); // srcpaint
    default:
        return s; // srccopy
    }
}

} // namespace

void fill_area(const PixelRows& rows, Area area, std::uint32_t colour) {
    const Area a = clipped(rows, area);
    // The colour's top byte goes to the first pixel byte and its low byte to the third, so
    // 0x00BBGGRR lands in memory as B, G, R.
    const std::uint8_t b = static_cast<std::uint8_t>(colour >> 16);
    const std::uint8_t g = static_cast<std::uint8_t>(colour >> 8);
    const std::uint8_t r = static_cast<std::uint8_t>(colour);
    const int bytes = rows.bytes_per_pixel;
    for (std::int64_t y = a.y; y < a.y + a.height; ++y) {
        std::uint8_t* p = rows.row(static_cast<int>(y)) + a.x * bytes;
        for (std::int64_t x = 0; x < a.width; ++x, p += bytes) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
            // 4-byte pixels get 0xFF in their fourth byte on every solid fill.
            if (bytes == 4) p[3] = 0xFF;
        }
    }
}

void translucent_fill(const PixelRows& rows, Area area, std::uint32_t colour, std::int64_t opacity) {
    // An area starting exactly at the right or bottom edge passes this check but clips to nothing
    // below.
    if (area.x > rows.width || area.y > rows.height) return;
    const Area a = clipped(rows, area);
    const std::int64_t target[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
    const int bytes = rows.bytes_per_pixel;
    for (std::int64_t y = a.y; y < a.y + a.height; ++y) {
        std::uint8_t* p = rows.row(static_cast<int>(y)) + a.x * bytes;
        for (std::int64_t x = 0; x < a.width; ++x, p += bytes) {
            for (int c = 0; c < 3; ++c) {
                const std::int64_t channel = p[c];
                // Integer division truncates toward zero: channel 200, target 100, opacity 50
                // gives 200 + 50 * -100 / 100 = 150. The fourth byte is left as it was.
                p[c] = static_cast<std::uint8_t>(channel + opacity * (target[c] - channel) / 100);
            }
        }
    }
}

void copy_with_raster_op(const PixelRows& target, std::int64_t x, std::int64_t y, const PixelRows& source,
                         Area from, std::uint32_t code, std::uint32_t pattern) {
    // Clip the source area to the source, then the placed area to the target, moving both alike.
    Area s = clipped(source, from);
    // Moving the placement by the amount the source was clipped keeps each source pixel paired
    // with its target position: from.x -2 at x 10 becomes source x 0 at target x 12.
    x += s.x - from.x;
    y += s.y - from.y;
    const Area placed = clipped(target, {x, y, s.width, s.height});
    if (placed.width == 0 || placed.height == 0) return;
    // Target clipping moves the source start by the same offset, so clipping on either side never
    // shifts the image.
    const std::int64_t sx = s.x + (placed.x - x);
    const std::int64_t sy = s.y + (placed.y - y);
    const std::uint8_t pat[3] = {static_cast<std::uint8_t>(pattern >> 16),
                                 static_cast<std::uint8_t>(pattern >> 8), static_cast<std::uint8_t>(pattern)};
    const int tb = target.bytes_per_pixel;
    const int sb = source.bytes_per_pixel;
    for (std::int64_t row = 0; row < placed.height; ++row) {
        std::uint8_t* t = target.row(static_cast<int>(placed.y + row)) + placed.x * tb;
        const std::uint8_t* f = source.row(static_cast<int>(sy + row)) + sx * sb;
        // Only srccopy between equal pixel sizes skips the per-byte work; that path copies the
        // fourth byte from the source as it is.
        if (code == 0x00CC0020 && tb == sb) {
            std::memcpy(t, f, static_cast<std::size_t>(placed.width * tb));
            continue;
        }
        for (std::int64_t col = 0; col < placed.width; ++col, t += tb, f += sb) {
            for (int c = 0; c < 3; ++c)
                t[c] = raster_byte(code, f[c], t[c], pat[c]);
            // The per-byte path sets a 4-byte target's fourth byte to 0xFF whatever the operation.
            if (tb == 4) t[3] = 0xFF;
        }
    }
}

} // namespace rova
