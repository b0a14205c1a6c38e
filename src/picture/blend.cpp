/*
 * Mixes an area of one picture into an area of another, channel by channel. blend gives up on null
 * pixels or a start beyond the source, builds a SamplingGrid from the two areas and steps, then a
 * BlendPlan with each channel's delta table, read offsets, the transparent key and the byte range
 * a pixel's reads cover. blend_mode and blend_rows turn the byte widths (3 or 4) and the effect
 * mode into template arguments. blend_rows walks the grid, skips source pixels whose reads would
 * leave their row or that match the key, and writes each destination byte as its old value plus
 * the channel's share of the difference.
 */
#include "picture/blend.h"

#include <algorithm>
#include <array>

#include "picture/pixel_colour.h"
#include "picture/sampling_grid.h"

namespace rova {
namespace {

// Everything a blend decides once per call.
struct BlendPlan {
    // delta[c][s - d + 255]: what channel c gains, kept in 8 bits (the sum wraps like the result).
    std::array<std::array<std::uint8_t, 511>, 3> delta{};
    // True for a percent above 0; a channel at 0 or less keeps an all-zero delta table and is
    // skipped by the cycle, sampling and doubled-pixel writes.
    std::array<bool, 3> takes_part{};
    std::array<std::int64_t, 3> blend_at{}; // byte of the pixel each channel's blend reads
    std::array<std::int64_t, 3> key_at{};   // byte of the pixel each channel's key test reads
    // Added to a pixel's byte position to reject any source pixel whose reads would leave its row;
    // the start values 0 and 2 cover the pixel's own three bytes.
    std::int64_t lowest = 0;                // lowest and highest byte read, relative to the pixel
    std::int64_t highest = 2;
    bool transparent = false;
    Bgr key;
    std::int32_t mode = kEffectNormal;
    std::int64_t cycle = 2;
};

// Each delta entry is difference times percent over 100, truncated toward zero, then wrapped to a
// byte: at 50 percent, source 200 over destination 100 gives 50 and a result of 150; source 100
// over 200 gives -50, stored as 206, and 200 + 206 wraps to 144.
BlendPlan make_plan(const PixelRows& source, const PictureArea& from, const ColourKey& key,
                    const EffectSettings& effects) {
    BlendPlan plan;
    plan.mode = effects.mode;
    plan.cycle = effects.cycle;
    plan.transparent = key.on;
    for (int c = 0; c < 3; ++c) {
        const std::int64_t percent = effects.percent[c];
        plan.takes_part[c] = percent > 0;
        if (plan.takes_part[c]) {
            for (int difference = -255; difference <= 255; ++difference)
                plan.delta[c][difference + 255] = static_cast<std::uint8_t>(difference * percent / 100);
        }
        // An offset moves a channel's reads to another byte: offset[0] of 2 makes blue read the
        // source pixel's third byte, and a larger or negative offset reaches into a neighbouring
        // pixel.
        const std::int64_t at = c + static_cast<std::int64_t>(effects.offset[c]);
        plan.key_at[c] = at;
        // A channel that takes no part keeps its own byte: its delta is 0 whatever it reads.
        plan.blend_at[c] = plan.takes_part[c] ? at : c;
    }
    if (plan.transparent) {
        // The corner colour comes from that pixel's first three bytes, without the channel offsets
        // that the key test later applies.
        if (key.colour == kKeyFromSourceCorner) {
            if (source.contains(from.x, from.y)) {
                const std::uint8_t* corner =
                    source.row(static_cast<int>(from.y)) + from.x * source.bytes_per_pixel;
                plan.key = {corner[0], corner[1], corner[2]};
            } else {
                plan.transparent = false; // no corner pixel to take the colour from: nothing matches
            }
        } else {
            plan.key = bgr_from_colour(key.colour);
        }
    }
    // Key offsets widen the range only when the key test will run, so a switched-off key does not
    // shrink the set of pixels that can be blended.
    std::int64_t lowest = 0, highest = 2;
    for (int c = 0; c < 3; ++c) {
        lowest = std::min(lowest, plan.blend_at[c]);
        highest = std::max(highest, plan.blend_at[c]);
        if (plan.transparent) {
            lowest = std::min(lowest, plan.key_at[c]);
            highest = std::max(highest, plan.key_at[c]);
        }
    }
    plan.lowest = lowest;
    plan.highest = highest;
    return plan;
}

inline std::uint8_t blended(const BlendPlan& plan, int c, const std::uint8_t* from, std::uint8_t to) {
    return static_cast<std::uint8_t>(to + plan.delta[c][from[plan.blend_at[c]] - to + 255]);
}

// Writes the values to the 2x2 block whose top-left is x, y, cut at the destination's right and
// bottom edges, and only into channels that take part.
template <int DestinationBytes>
inline void write_block(const PixelRows& destination, std::int64_t x, std::int64_t y, const BlendPlan& plan,
                        const std::array<std::uint8_t, 3>& values) {
    for (std::int64_t by = y; by < y + 2 && by < destination.height; ++by) {
        std::uint8_t* row = destination.row(static_cast<int>(by));
        for (std::int64_t bx = x; bx < x + 2 && bx < destination.width; ++bx) {
            std::uint8_t* pixel = row + bx * DestinationBytes;
            for (int c = 0; c < 3; ++c)
                if (plan.takes_part[c]) pixel[c] = values[c];
        }
    }
}

template <int SourceBytes, int DestinationBytes, std::int32_t Mode>
void blend_rows(const PixelRows& source, const PixelRows& destination, const SamplingGrid& grid,
                const BlendPlan& plan, const DeformSettings& deform) {
    const bool deformed = deform.active();
    const std::int64_t row_bytes = static_cast<std::int64_t>(source.width) * SourceBytes;
    std::int64_t counter = 0; // runs on across rows for the whole call
    std::array<std::uint8_t, 3> held{0, 0, 0};
    for (std::int64_t v = grid.v_begin; v < grid.v_end; v += grid.y_step) {
        const std::int64_t source_y = grid.source_row(v);
        if (source_y < 0 || source_y >= source.height) continue;
        const std::uint8_t* from_row = source.row(static_cast<int>(source_y));
        const std::int64_t y = grid.to.y + v;
        std::uint8_t* row = destination.row(static_cast<int>(y));
        // The deformation's column shift for this row, added to each source column below when
        // deformation is active.
        const RowShift shift(deform, grid.to, v);
        ScaledWalk walk = grid.columns();
        for (std::int64_t u = grid.u_begin; u < grid.u_end; u += grid.x_step, walk.advance()) {
            const std::int64_t source_x = grid.from.x + walk.value() + (deformed ? shift.at(u) : 0);
            const std::int64_t at = source_x * SourceBytes;
            // A 3-byte source 10 pixels wide has 30 bytes a row; with no offsets pixel 9 reads
            // bytes 27 to 29 and is blended, but with offset[2] of 3 the highest byte is 5, pixel
            // 9 would read byte 32, and its destination pixel stays as it was.
            if (source_x < 0 || at + plan.lowest < 0 || at + plan.highest >= row_bytes) continue;
            const std::uint8_t* from = from_row + at;
            // The key test reads through the key offsets, which differ from the blend offsets for
            // a channel that takes no part.
            if (plan.transparent && from[plan.key_at[0]] == plan.key.blue &&
                from[plan.key_at[1]] == plan.key.green && from[plan.key_at[2]] == plan.key.red)
                continue;
            const std::int64_t x = grid.to.x + u;
            std::uint8_t* pixel = row + x * DestinationBytes;
            if constexpr (Mode == kEffectNormal) {
                pixel[0] = blended(plan, 0, from, pixel[0]);
                pixel[1] = blended(plan, 1, from, pixel[1]);
                pixel[2] = blended(plan, 2, from, pixel[2]);
            } else if constexpr (Mode == kEffectChannelCycle) {
                // The counter runs 1..cycle then 0, and only values 0, 1 and 2 touch a channel:
                // with cycle 4 successive pixels change channels 1, 2, none, none, 0; with cycle 0
                // every pixel changes channel 0.
                if (++counter > plan.cycle) counter = 0;
                if (counter <= 2 && plan.takes_part[counter]) {
                    const int c = static_cast<int>(counter);
                    pixel[c] = blended(plan, c, from, pixel[c]);
                }
            } else if constexpr (Mode == kEffectSampleAndHold) {
                // A new sample is taken each time the counter wraps to 0, once every cycle + 1
                // pixels; every pixel, sampled or not, is written with all three held bytes.
                if (++counter > plan.cycle) counter = 0;
                if (counter == 0) {
                    for (int c = 0; c < 3; ++c)
                        if (plan.takes_part[c]) held[c] = blended(plan, c, from, pixel[c]);
                }
                pixel[0] = held[0];
                pixel[1] = held[1];
                pixel[2] = held[2];
            } else {
                // Blended against the current destination pixel at x, y, then spread over its 2x2
                // block.
                std::array<std::uint8_t, 3> values{};
                for (int c = 0; c < 3; ++c)
                    values[c] = blended(plan, c, from, pixel[c]);
                write_block<DestinationBytes>(destination, x, y, plan, values);
            }
        }
    }
}

// Turns the run-time mode into a template argument, so the mode test inside blend_rows is settled
// at compile time.
template <int SourceBytes, int DestinationBytes>
void blend_mode(const PixelRows& source, const PixelRows& destination, const SamplingGrid& grid,
                const BlendPlan& plan, const DeformSettings& deform) {
    switch (plan.mode) {
    case kEffectNormal:
        return blend_rows<SourceBytes, DestinationBytes, kEffectNormal>(source, destination, grid, plan,
                                                                        deform);
    case kEffectChannelCycle:
        return blend_rows<SourceBytes, DestinationBytes, kEffectChannelCycle>(source, destination, grid, plan,
                                                                              deform);
    case kEffectSampleAndHold:
        return blend_rows<SourceBytes, DestinationBytes, kEffectSampleAndHold>(source, destination, grid,
                                                                               plan, deform);
    case kEffectDoubledPixels:
        return blend_rows<SourceBytes, DestinationBytes, kEffectDoubledPixels>(source, destination, grid,
                                                                               plan, deform);
    default:
        return; // any other mode writes nothing
    }
}

} // namespace

void blend(const PixelRows& source, const PictureArea& from, const PixelRows& destination,
           const PictureArea& to, const ColourKey& key, const EffectSettings& effects,
           const DeformSettings& deform) {
    if (source.data == nullptr || destination.data == nullptr) return;
    // A start exactly at the width or height passes here and is left to the per-pixel bounds
    // checks.
    if (source.width < from.x || source.height < from.y) return;
    const bool doubled = effects.mode == kEffectDoubledPixels;
    const SamplingGrid grid(from, to, destination, effective_step(effects.x_step, doubled),
                            effective_step(effects.y_step, doubled), false, true);
    // Tested before the plan is made, so an empty grid skips filling the delta tables.
    if (grid.empty()) return;
    const BlendPlan plan = make_plan(source, from, key, effects);
    // Any bytes-per-pixel other than 4 is handled as 3.
    const bool source_wide = source.bytes_per_pixel == 4;
    const bool destination_wide = destination.bytes_per_pixel == 4;
    if (source_wide && destination_wide)
        blend_mode<4, 4>(source, destination, grid, plan, deform);
    else if (source_wide)
        blend_mode<4, 3>(source, destination, grid, plan, deform);
    else if (destination_wide)
        blend_mode<3, 4>(source, destination, grid, plan, deform);
    else
        blend_mode<3, 3>(source, destination, grid, plan, deform);
}

} // namespace rova
