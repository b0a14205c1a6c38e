/*
 * Turns pixel rows into outline data for a window. The run builder checks every size, offset and
 * polygon point against the signed 16-bit range before it stores anything. It then scans the area
 * row by row, closing a one-pixel-high rectangle at each change between opaque and key-coloured
 * pixels, and shifts it to window coordinates. The columns and rows that lie past the picture
 * count as black. The polygon-only builder and the key-colour scan share the same range test and
 * pixel reader. Every builder turns a failed allocation into an empty result instead of an
 * exception.
 */
#include "picture/window_outline.h"

#include <algorithm>
#include <new>

#include "picture/pixel_colour.h"

namespace rova {

namespace {

constexpr std::uint32_t kBlack = 0;

// Accepts -32768 to 32767, the signed 16-bit range; used for both x and y values.
bool within_x_range(std::int64_t value) {
    return value >= -kMaxOutlineCoordinate - 1 && value <= kMaxOutlineCoordinate;
}

// Does no bounds check: callers keep x and y inside the picture.
std::uint32_t colour_at(const PixelRows& picture, int x, int y) {
    const std::uint8_t* p = picture.row(y) + static_cast<std::ptrdiff_t>(x) * picture.bytes_per_pixel;
    return static_cast<std::uint32_t>(colour_from_bytes(p));
}

} // namespace

std::uint32_t outline_key_colour(const PixelRows& picture, const RunRequest& request) {
    // An explicit key keeps only its low 24 bits: 0x01FF0000 compares as 0xFF0000.
    if (request.key != -1) return static_cast<std::uint32_t>(request.key) & 0xFFFFFF;
    if (picture.width <= 0 || picture.height <= 0) return kBlack;
    // An area start outside the picture is clamped onto its edge: x = -5 reads column 0, x = 250
    // on a 100-wide picture reads column 99.
    const auto x = static_cast<int>(std::clamp<std::int64_t>(request.area.x, 0, picture.width - 1));
    const auto y = static_cast<int>(std::clamp<std::int64_t>(request.area.y, 0, picture.height - 1));
    return colour_at(picture, x, y);
}

std::optional<RunOutline> build_run_outline(const PixelRows& picture, const RunRequest& request) {
    const PictureArea& area = request.area;
    if (area.w <= 0 || area.h <= 0) return std::nullopt;
    RunOutline result;
    result.width = area.w;
    result.height = area.h;
    // Points only widen the size: with a 100 x 50 area and a point (120, 10), the size becomes 120
    // x 50; negative points change nothing.
    for (const OutlinePoint& point : request.polygon) {
        result.width = std::max<std::int64_t>(result.width, point.x);
        result.height = std::max<std::int64_t>(result.height, point.y);
    }
    if (result.width > kMaxOutlineCoordinate || result.height > kMaxOutlineCoordinate) return std::nullopt;
    // The area's corners in the window: every rectangle lies between them.
    const std::int64_t left = request.offset_x;
    const std::int64_t top = request.offset_y;
    // The far edges are checked too: offset_x 32700 with a width of 100 reaches 32800 and is
    // refused.
    if (!within_x_range(left) || !within_x_range(top) || !within_x_range(left + area.w) ||
        !within_x_range(top + area.h))
        return std::nullopt;
    for (const OutlinePoint& point : request.polygon) {
        if (!within_x_range(point.x) || !within_x_range(point.y)) return std::nullopt;
    }

    const std::uint32_t key = outline_key_colour(picture, request);
    // Rows and columns before the picture are skipped; the end values may lie past the picture and
    // are handled below.
    const std::int64_t first_row = std::max<std::int64_t>(area.y, 0);
    const std::int64_t first_column = std::max<std::int64_t>(area.x, 0);
    const std::int64_t end_row = area.y + area.h;
    const std::int64_t end_column = area.x + area.w;
    // Past the picture's right edge (up to the area's end) the pixels read as black.
    const std::int64_t picture_end = std::min<std::int64_t>(end_column, picture.width);
    // Pixels past the picture read as black, so they belong to the outline only when the key is
    // some other colour.
    const bool black_is_opaque = key != kBlack;
    try {
        result.outline.polygon = request.polygon;
        for (std::int64_t y = first_row; y < end_row; ++y) {
            const int window_y = static_cast<int>(y - area.y + top);
            auto add_run = [&](std::int64_t x0, std::int64_t x1) {
                result.outline.runs.push_back(
                    {static_cast<int>(x0 - area.x + left), window_y, static_cast<int>(x1 - x0), 1});
            };
            // A row below the picture is all black: it becomes a single run across the area, or
            // nothing.
            if (y >= picture.height) {
                if (black_is_opaque && first_column < end_column) add_run(first_column, end_column);
                continue;
            }
            // -1 means no run is open in this row.
            std::int64_t run_start = -1;
            for (std::int64_t x = first_column; x < picture_end; ++x) {
                const bool opaque = colour_at(picture, static_cast<int>(x), static_cast<int>(y)) != key;
                if (opaque && run_start < 0) run_start = x;
                if (!opaque && run_start >= 0) {
                    add_run(run_start, x);
                    run_start = -1;
                }
            }
            // The black part after the picture continues or ends the last run.
            const std::int64_t tail_start = std::max(picture_end, first_column);
            if (black_is_opaque && tail_start < end_column) {
                add_run(run_start >= 0 ? run_start : tail_start, end_column);
            } else if (run_start >= 0) {
                add_run(run_start, picture_end);
            }
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return result;
}

// The size starts at 0, so points with negative coordinates leave it at 0.
std::optional<RunOutline> build_polygon_outline(const std::vector<OutlinePoint>& polygon) {
    RunOutline result;
    for (const OutlinePoint& point : polygon) {
        if (!within_x_range(point.x) || !within_x_range(point.y)) return std::nullopt;
        result.width = std::max<std::int64_t>(result.width, point.x);
        result.height = std::max<std::int64_t>(result.height, point.y);
    }
    try {
        result.outline.polygon = polygon;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return result;
}

// Runs are in the picture's own coordinates, with no offset, and only the low 24 bits of the key
// are compared.
std::optional<std::vector<OutlineRect>> key_colour_runs(const PixelRows& picture, std::uint32_t key) {
    std::vector<OutlineRect> runs;
    key &= 0xFFFFFF;
    try {
        for (int y = 0; y < picture.height; ++y) {
            int run_start = -1;
            for (int x = 0; x < picture.width; ++x) {
                const bool keyed = colour_at(picture, x, y) == key;
                if (keyed && run_start < 0) run_start = x;
                if (!keyed && run_start >= 0) {
                    runs.push_back({run_start, y, x - run_start, 1});
                    run_start = -1;
                }
            }
            // A run still open at the row's end closes at the picture's width.
            if (run_start >= 0) runs.push_back({run_start, y, picture.width - run_start, 1});
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return runs;
}

} // namespace rova
