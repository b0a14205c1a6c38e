/*
 * Copies a clipped rectangle of one picture onto another through a copy mode, and maps a mode's
 * lower-case name to its code. raster_copy first turns a negative width or height into a positive
 * one by moving both rectangles back together. It then clips the rectangle against both pictures
 * into a CopySpan and switches on the code to a copy_span instance whose combine<Code> is fixed at
 * compile time, so no per-byte branch on the mode remains. Codes not in the switch fall to the
 * srccopy instance.
 */
#include "picture/raster_copy.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "picture/pixel_colour.h"

namespace rova {
namespace {

// Pairs a copy mode's name with its code; raster_op_named searches these in table order.
struct NamedRasterOp {
    std::string_view name;
    std::uint32_t code;
};

constexpr std::array kRasterOps{
    NamedRasterOp{"dstinvert", kRopDstInvert},     NamedRasterOp{"patinvert", kRopPatInvert},
    NamedRasterOp{"mergecopy", kRopMergeCopy},     NamedRasterOp{"srcand", kRopSrcAnd},
    NamedRasterOp{"mergepaint", kRopMergePaint},   NamedRasterOp{"srccopy", kRopSrcCopy},
    NamedRasterOp{"notsrccopy", kRopNotSrcCopy},   NamedRasterOp{"srcerase", kRopSrcErase},
    NamedRasterOp{"notsrcerase", kRopNotSrcErase}, NamedRasterOp{"srcinvert", kRopSrcInvert},
    NamedRasterOp{"patcopy", kRopPatCopy},
};

// One byte of the result: s source, d destination, p pattern.
template <std::uint32_t Code>
inline std::uint8_t combine(std::uint8_t s, std::uint8_t d, std::uint8_t p) {
    // Each branch is chosen at compile time; a Code not listed, srccopy among them, returns the
    // source byte unchanged.
    if constexpr (Code == kRopDstInvert)
        return static_cast<std::uint8_t>(~d);
    else if constexpr (Code == kRopPatInvert)
        return static_cast<std::uint8_t>(p ^ d);
    else if constexpr (Code == kRopMergeCopy)
        return static_cast<std::uint8_t>(p & s);
    else if constexpr (Code == kRopSrcAnd)
        return static_cast<std::uint8_t>(s & d);
    else if constexpr (Code == kRopMergePaint)
        return static_cast<std::uint8_t>(~s | d);
    else if constexpr (Code == kRopNotSrcCopy)
        return static_cast<std::uint8_t>(~s);
    else if constexpr (Code == kRopSrcErase)
        return static_cast<std::uint8_t>(s & ~d);
    else if constexpr (Code == kRopNotSrcErase)
        return static_cast<std::uint8_t>(~(s | d));
    else if constexpr (Code == kRopSrcInvert)
        return static_cast<std::uint8_t>(s ^ d);
    else if constexpr (Code == kRopPatCopy)
        return p;
    else
        return s;
}

// A clipped rectangle: its top-left in the source and in the destination, and its size in columns
// and rows, each at least 1 once raster_copy builds it.
struct CopySpan {
    std::int64_t from_x, from_y, to_x, to_y, columns, rows;
};

template <std::uint32_t Code>
void copy_span(const PixelRows& source, const PixelRows& destination, const CopySpan& span,
               const Bgr& pattern) {
    const int source_bytes = source.bytes_per_pixel;
    const int destination_bytes = destination.bytes_per_pixel;
    // Pattern bytes in the same blue, green, red order as the pixel bytes, so p[c] meets channel
    // c.
    const std::array<std::uint8_t, 3> p{pattern.blue, pattern.green, pattern.red};
    for (std::int64_t i = 0; i < span.rows; ++i) {
        const std::uint8_t* from = source.row(static_cast<int>(span.from_y + i)) + span.from_x * source_bytes;
        std::uint8_t* to = destination.row(static_cast<int>(span.to_y + i)) + span.to_x * destination_bytes;
        // Only srccopy with equal pixel sizes copies a row as raw bytes; srccopy between 3- and
        // 4-byte pixels still takes the per-pixel loop below.
        if constexpr (Code == kRopSrcCopy) {
            if (source_bytes == destination_bytes) {
                std::memcpy(to, from, static_cast<std::size_t>(span.columns * source_bytes));
                continue;
            }
        }
        // Only the first three bytes of each pixel are combined; the fourth byte of a 4-byte
        // destination pixel keeps what it held.
        for (std::int64_t j = 0; j < span.columns; ++j, from += source_bytes, to += destination_bytes) {
            to[0] = combine<Code>(from[0], to[0], p[0]);
            to[1] = combine<Code>(from[1], to[1], p[1]);
            to[2] = combine<Code>(from[2], to[2], p[2]);
        }
    }
}

} // namespace

// Linear search over the table with an exact comparison, so a name in other letter case or with
// spaces gives nothing.
std::optional<std::uint32_t> raster_op_named(std::string_view name) {
    for (const NamedRasterOp& op : kRasterOps)
        if (op.name == name) return op.code;
    return std::nullopt;
}

void raster_copy(const PixelRows& source, std::int64_t from_x, std::int64_t from_y,
                 const PixelRows& destination, PictureArea to, std::uint32_t code, std::int32_t pattern) {
    if (source.data == nullptr || destination.data == nullptr) return;
    // A width of -5 at to.x 10 becomes width 5 at to.x 5, and from_x moves back by the same 5 so
    // the source rectangle flips with it.
    if (to.w < 0) {
        to.w = -to.w;
        to.x -= to.w;
        from_x -= to.w;
    }
    if (to.h < 0) {
        to.h = -to.h;
        to.y -= to.h;
        from_y -= to.h;
    }
    // Clip the rectangle so that both its source and its destination pixels exist.
    const std::int64_t j_begin = std::max<std::int64_t>({0, -to.x, -from_x});
    const std::int64_t j_end =
        std::min<std::int64_t>({to.w, destination.width - to.x, source.width - from_x});
    const std::int64_t i_begin = std::max<std::int64_t>({0, -to.y, -from_y});
    const std::int64_t i_end =
        std::min<std::int64_t>({to.h, destination.height - to.y, source.height - from_y});
    // Nothing of the rectangle lies in both pictures, which also covers a zero width or height.
    if (j_begin >= j_end || i_begin >= i_end) return;
    const CopySpan span{from_x + j_begin, from_y + i_begin, to.x + j_begin,
                        to.y + i_begin,   j_end - j_begin,  i_end - i_begin};
    const Bgr p = bgr_from_colour(pattern);
    // Each case calls a separately compiled copy_span; any code outside the list takes the default
    // srccopy path.
    switch (code) {
    case kRopDstInvert:
        return copy_span<kRopDstInvert>(source, destination, span, p);
    case kRopPatInvert:
        return copy_span<kRopPatInvert>(source, destination, span, p);
    case kRopMergeCopy:
        return copy_span<kRopMergeCopy>(source, destination, span, p);
    case kRopSrcAnd:
        return copy_span<kRopSrcAnd>(source, destination, span, p);
    case kRopMergePaint:
        return copy_span<kRopMergePaint>(source, destination, span, p);
    case kRopNotSrcCopy:
        return copy_span<kRopNotSrcCopy>(source, destination, span, p);
    case kRopSrcErase:
        return copy_span<kRopSrcErase>(source, destination, span, p);
    case kRopNotSrcErase:
        return copy_span<kRopNotSrcErase>(source, destination, span, p);
    case kRopSrcInvert:
        return copy_span<kRopSrcInvert>(source, destination, span, p);
    case kRopPatCopy:
        return copy_span<kRopPatCopy>(source, destination, span, p);
    default:
        return copy_span<kRopSrcCopy>(source, destination, span, p);
    }
}

} // namespace rova
