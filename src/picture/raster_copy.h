#pragma once
// Plain rectangle copies through a copy mode: the raster operation that combines each source pixel
// with the destination pixel (and, for the pattern modes, the destination's brush colour).

#include <cstdint>
#include <optional>
#include <string_view>

#include "picture/picture_area.h"
#include "picture/pixel_rows.h"

namespace rova {

// The standard raster-operation codes of the copy modes.
inline constexpr std::uint32_t kRopDstInvert = 0x00550009;
inline constexpr std::uint32_t kRopPatInvert = 0x005A0049;
inline constexpr std::uint32_t kRopMergeCopy = 0x00C000CA;
inline constexpr std::uint32_t kRopSrcAnd = 0x008800C6;
inline constexpr std::uint32_t kRopMergePaint = 0x00BB0226;
inline constexpr std::uint32_t kRopSrcCopy = 0x00CC0020;
inline constexpr std::uint32_t kRopNotSrcCopy = 0x00330008;
inline constexpr std::uint32_t kRopSrcErase = 0x00440328;
inline constexpr std::uint32_t kRopNotSrcErase = 0x001100A6;
inline constexpr std::uint32_t kRopSrcInvert = 0x00660046;
inline constexpr std::uint32_t kRopPatCopy = 0x00F00021;

// The code of a copy mode's name (exact lower-case words); nothing for any other name.
std::optional<std::uint32_t> raster_op_named(std::string_view name);

// Copies the to.w x to.h pixels at (from_x, from_y) of the source onto to.x, to.y of the destination
// through the raster operation `code`; `pattern` is the destination's brush colour number. A negative
// width or height counts from the other edge, as both rectangles flip together. Pixels whose source
// or destination lies outside its picture are left alone. The pictures must not share memory. An
// unknown code copies as srccopy.
void raster_copy(const PixelRows& source, std::int64_t from_x, std::int64_t from_y,
                 const PixelRows& destination, PictureArea to, std::uint32_t code, std::int32_t pattern);

} // namespace rova
