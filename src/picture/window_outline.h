#pragma once
// A window's outline as the window system takes it: horizontal runs of opaque pixels (one rectangle
// per run, ordered by row then column), one polygon filled by the winding rule, or a rounded
// rectangle. The run builder is pure: it reads pixel rows and writes rectangles, nothing else.

#include <cstdint>
#include <optional>
#include <vector>

#include "picture/picture_area.h"
#include "picture/pixel_rows.h"

namespace rova {

// X windows and their shape rectangles hold 16-bit coordinates: nothing of an outline may lie
// further out, and no window side may be longer.
inline constexpr std::int64_t kMaxOutlineCoordinate = 32767;

struct OutlineRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct OutlinePoint {
    int x = 0;
    int y = 0;
};

struct WindowOutline {
    enum class Kind { Runs, Ellipse, RoundedRect };
    Kind kind = Kind::Runs;
    std::vector<OutlineRect> runs;     // Runs: banded by row, then column
    std::vector<OutlinePoint> polygon; // Runs: one more polygon (winding fill); empty: none
    OutlineRect bounds;                // Ellipse, RoundedRect: the rectangle the figure fills
    int corner_width = 0;              // RoundedRect: the corner ellipse's full width and height
    int corner_height = 0;
};

// What a run build is asked for. The area may reach beyond the picture on any side: rows and
// columns before the picture are skipped, and the part after it reads as black (the picture is
// grown to the area's end by the caller once the build succeeded).
struct RunRequest {
    PictureArea area;          // sx, sy, w, h in the picture
    std::int64_t offset_x = 0; // where the area's top left lands in the window
    std::int64_t offset_y = 0;
    std::int64_t key = -1;             // 0x00BBGGRR; -1: the pixel at (sx, sy), clamped into the picture
    std::vector<OutlinePoint> polygon; // added as it is, without the offset
};

struct RunOutline {
    WindowOutline outline;
    std::int64_t width = 0; // the area's width and height, widened by the polygon's points
    std::int64_t height = 0;
};

// The key colour a request compares with: its own, or the (clamped) pixel at the area's start;
// black for an empty picture.
std::uint32_t outline_key_colour(const PixelRows& picture, const RunRequest& request);

// Builds the runs of every pixel that differs from the key. None when the area is empty, when a
// rectangle, point or the window size would leave the 16-bit range, or when memory is short.
std::optional<RunOutline> build_run_outline(const PixelRows& picture, const RunRequest& request);

// An outline of the polygon alone (no picture); the size is the largest x and y of its points, at
// least 0. None when a point lies outside the 16-bit range or memory is short.
std::optional<RunOutline> build_polygon_outline(const std::vector<OutlinePoint>& polygon);

// The runs of the picture's pixels that equal the key (blue, green, red compared exactly), as
// rectangles at the picture's own coordinates; none when memory is short.
std::optional<std::vector<OutlineRect>> key_colour_runs(const PixelRows& picture, std::uint32_t key);

} // namespace rova
