#pragma once
// The fixed palettes of the paletted pixel formats: 2 colours at 1 bit, the 16 standard colours at 4
// bits, and at 8 bits a 6 x 6 x 6 colour cube followed by 40 greys.

#include <cstdint>
#include <span>

namespace rova {

// Colours as scripts write them (0x00BBGGRR); an empty span for depths without a palette.
std::span<const std::uint32_t> palette_for(int bits);

// The index of the palette colour nearest to the colour (0 for depths without a palette).
int nearest_palette_index(std::uint32_t colour, int bits);

} // namespace rova
