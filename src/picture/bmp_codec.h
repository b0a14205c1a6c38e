#pragma once
// BMP pictures: a bounds-checked decoder (1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, bit fields,
// bottom-up and top-down rows) and a writer at each depth (1, 4, 8, 15, 16, 24, 32 bits).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/result.h"
#include "picture/surface.h"

namespace rova {

// A 24-bit surface with the picture; an error for anything that is no complete, sane BMP, or whose
// size the surface limit refuses.
Result<std::unique_ptr<Surface>> decode_bmp(std::span<const std::uint8_t> bytes);

// The same for the headerless form inside icons: the info header, palette and rows; the height field
// counts the colour rows and the mask rows together. `alpha` receives one byte per pixel (255 opaque)
// from the AND mask, or from the pixels' own alpha at 32 bits when any is set.
Result<std::unique_ptr<Surface>> decode_icon_bitmap(std::span<const std::uint8_t> bytes,
                                                    std::vector<std::uint8_t>& alpha);

// The surface as a BMP file at the depth (1, 4, 8, 15, 16, 24 or 32; others give 32). Paletted
// depths use the fixed palettes of palette.h. Empty when memory is short.
std::vector<std::uint8_t> encode_bmp(Surface& surface, int bits);

} // namespace rova
