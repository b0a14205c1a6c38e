#pragma once
// ICO pictures: the directory, and the entry nearest a wanted size decoded with its transparency
// (the AND mask, or the alpha of 32-bit entries). Entries stored as PNG are not read.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/result.h"
#include "picture/surface.h"

namespace rova {

struct IconPicture {
    std::unique_ptr<Surface> pixels; // 24 bits
    std::vector<std::uint8_t> alpha; // one byte per pixel, row by row: 0 transparent, 255 opaque
};

// The entry whose size is nearest to width x height (the deeper one among equals).
Result<IconPicture> decode_ico(std::span<const std::uint8_t> bytes, int width, int height);

// Draws the icon at (x, y) over the rows, mixing by its alpha; clipped.
void draw_icon(const PixelRows& target, std::int64_t x, std::int64_t y, IconPicture& icon);

} // namespace rova
