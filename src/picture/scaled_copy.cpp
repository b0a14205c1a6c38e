/*
 * Stretches or shrinks a source area onto a destination area. scaled_copy rejects missing pictures
 * and source areas that start beyond the source, builds a SamplingGrid that decides which
 * destination rows and columns are visited, then picks a copy_rows instance by pixel sizes and by
 * whether each sample fills a 2 x 2 block. copy_rows maps each visited row to a source row, walks
 * the columns with ScaledWalk, adds the deformation shift when one is active, and writes only
 * samples whose source pixel exists.
 */
#include "picture/scaled_copy.h"

#include <cstring>

#include "picture/pixel_copy.h"
#include "picture/sampling_grid.h"

namespace rova {
namespace {

// True when the first and the last column sampled lie inside the source: the mapping is monotonic,
// so every column between them does too.
bool columns_inside(const PixelRows& source, const SamplingGrid& grid) {
    // An empty grid has no last visited column, so u_end - 1 would not be one.
    if (grid.empty()) return false;
    // The same truncated formula ScaledWalk steps through, worked out directly for the two ends.
    const std::int64_t first = grid.from.x + grid.u_begin * grid.from.w / grid.to.w;
    const std::int64_t last = grid.from.x + (grid.u_end - 1) * grid.from.w / grid.to.w;
    return first >= 0 && first < source.width && last >= 0 && last < source.width;
}

template <int SourceBytes, int DestinationBytes, bool Doubled>
void copy_rows(const PixelRows& source, const PixelRows& destination, const SamplingGrid& grid,
               const DeformSettings& deform) {
    const bool deformed = deform.active();
    // When every column of a row samples inside the source, a row that samples the same source row as
    // the row just written is a copy of it (rows grown by scaling up).
    const bool whole_rows =
        !Doubled && !deformed && grid.x_step == 1 && grid.y_step == 1 && columns_inside(source, grid);
    // -1 never equals a used source row, since negative rows are skipped before the comparison.
    std::int64_t last_source_y = -1;
    std::uint8_t* last_row = nullptr;
    const std::size_t span_bytes = static_cast<std::size_t>(grid.u_end - grid.u_begin) * DestinationBytes;
    for (std::int64_t v = grid.v_begin; v < grid.v_end; v += grid.y_step) {
        const std::int64_t source_y = grid.source_row(v);
        // Rows sampling outside the source are skipped, leaving their destination row as it was.
        if (source_y < 0 || source_y >= source.height) continue;
        // Scaling 2 rows from from.y 0 to 6 rows maps v 0-2 to source row 0 and v 3-5 to row 1, so
        // rows 1, 2, 4 and 5 are byte copies of the row above.
        if (whole_rows && source_y == last_source_y) {
            std::uint8_t* row = destination.row(static_cast<int>(grid.to.y + v)) +
                                (grid.to.x + grid.u_begin) * DestinationBytes;
            std::memcpy(row, last_row, span_bytes);
            continue;
        }
        last_source_y = source_y;
        last_row =
            destination.row(static_cast<int>(grid.to.y + v)) + (grid.to.x + grid.u_begin) * DestinationBytes;
        const std::uint8_t* from_row = source.row(static_cast<int>(source_y));
        const std::int64_t y = grid.to.y + v;
        std::uint8_t* row = destination.row(static_cast<int>(y));
        std::uint8_t* next_row =
            Doubled && y + 1 < destination.height ? destination.row(static_cast<int>(y + 1)) : nullptr;
        // Built for every row but read only when deformed.
        const RowShift shift(deform, grid.to, v);
        ScaledWalk walk = grid.columns();
        for (std::int64_t u = grid.u_begin; u < grid.u_end; u += grid.x_step, walk.advance()) {
            const std::int64_t source_x = grid.from.x + walk.value() + (deformed ? shift.at(u) : 0);
            // Casting to unsigned turns a negative source_x into a huge value, so one comparison
            // rejects both sides.
            if (static_cast<std::uint64_t>(source_x) >= static_cast<std::uint64_t>(source.width)) continue;
            const std::uint8_t* pixel = from_row + source_x * SourceBytes;
            const std::int64_t x = grid.to.x + u;
            if constexpr (Doubled) {
                // In doubled mode the grid may start one column left of the destination, so x can
                // be -1 and only the right half of the block is written; next_row is null on the
                // last destination row, so the block loses its bottom half there.
                const bool left = x >= 0;
                const bool right = x + 1 < destination.width;
                if (left) put_pixel<SourceBytes, DestinationBytes>(row + x * DestinationBytes, pixel);
                if (right) put_pixel<SourceBytes, DestinationBytes>(row + (x + 1) * DestinationBytes, pixel);
                if (next_row != nullptr) {
                    if (left)
                        put_pixel<SourceBytes, DestinationBytes>(next_row + x * DestinationBytes, pixel);
                    if (right)
                        put_pixel<SourceBytes, DestinationBytes>(next_row + (x + 1) * DestinationBytes,
                                                                 pixel);
                }
            } else {
                put_pixel<SourceBytes, DestinationBytes>(row + x * DestinationBytes, pixel);
            }
        }
    }
}

// Picks the instance by pixel size so put_pixel's byte counts are compile-time constants.
template <bool Doubled>
void copy_rows_for(const PixelRows& source, const PixelRows& destination, const SamplingGrid& grid,
                   const DeformSettings& deform) {
    const bool source_wide = source.bytes_per_pixel == 4;
    const bool destination_wide = destination.bytes_per_pixel == 4;
    if (source_wide && destination_wide)
        copy_rows<4, 4, Doubled>(source, destination, grid, deform);
    else if (source_wide)
        copy_rows<4, 3, Doubled>(source, destination, grid, deform);
    else if (destination_wide)
        copy_rows<3, 4, Doubled>(source, destination, grid, deform);
    else
        copy_rows<3, 3, Doubled>(source, destination, grid, deform);
}

} // namespace

void scaled_copy(const PixelRows& source, const PictureArea& from, const PixelRows& destination,
                 const PictureArea& to, const EffectSettings& effects, const DeformSettings& deform) {
    if (source.data == nullptr || destination.data == nullptr) return;
    // A source area starting exactly at the right or bottom edge still passes here; its samples
    // then fall outside the source and are skipped.
    if (source.width < from.x || source.height < from.y) return;
    // Any mode other than normal doubles pixels and widens both steps by one; negative columns are
    // then kept so a block straddling the left edge still shows its right half.
    const bool doubled = effects.mode != kEffectNormal;
    const SamplingGrid grid(from, to, destination, effective_step(effects.x_step, doubled),
                            effective_step(effects.y_step, doubled), doubled, !doubled);
    if (grid.empty()) return;
    if (doubled)
        copy_rows_for<true>(source, destination, grid, deform);
    else
        copy_rows_for<false>(source, destination, grid, deform);
}

} // namespace rova
