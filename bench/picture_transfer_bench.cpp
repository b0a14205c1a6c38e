// The pixel transfers on their own, over the same 1920 x 1080 pictures as bench/pillow_pictures.py:
// each run 20 times between two clock reads, printed as NAME MILLISECONDS (for the 20).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "picture/blend.h"
#include "picture/channel_brush.h"
#include "picture/quarter_turn.h"
#include "picture/raster_ops.h"
#include "picture/scaled_copy.h"

namespace {

constexpr int kRuns = 20;

// rows points into bytes, with a stride of width × bytes per pixel and no padding, so the view is
// valid only while this object's buffer lives where it was built.
struct OwnedPicture {
    std::vector<std::uint8_t> bytes;
    rova::PixelRows rows;
    OwnedPicture(int width, int height, int bytes_per_pixel)
        : bytes(static_cast<std::size_t>(width) * height * bytes_per_pixel) {
        rows = {bytes.data(), width, height, static_cast<std::ptrdiff_t>(width) * bytes_per_pixel,
                bytes_per_pixel};
    }
};

template <typename Action>
void timed(const char* name, Action action) {
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < kRuns; ++run)
        action();
    // spent covers all 20 runs together, not one run.
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    std::printf("%s %.1f\n", name, spent.count());
}

} // namespace

int main() {
    using namespace rova;
    const int width = 1920, height = 1080;
    OwnedPicture a(width, height, 3), b(width, height, 3);
    // The two pictures get different byte patterns, so a blend mixes unequal values.
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        a.bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
        b.bytes[i] = static_cast<std::uint8_t>(i * 13 + 91);
    }
    // large is twice the size in each direction, so scaled_copy enlarges 2×; turned swaps width
    // and height to receive the quarter turn.
    OwnedPicture large(3840, 2160, 3), turned(height, width, 3);
    EffectSettings half;
    // Sets the blend to 50 percent.
    half.set_percentages(50);
    const PictureArea whole{0, 0, width, height};
    timed("blend", [&] { blend(b.rows, whole, a.rows, whole, {}, half, {}); });
    timed("translucent_fill", [&] { translucent_fill(a.rows, Area{0, 0, width, height}, 0x336699, 50); });
    timed("scaled_copy", [&] { scaled_copy(a.rows, whole, large.rows, {0, 0, 3840, 2160}, {}, {}); });
    timed("quarter_turn", [&] { quarter_turn(a.rows, turned.rows, TurnDirection::Clockwise); });
    timed("channel_brush", [&] { channel_brush(b.rows, 0, 0, a.rows, whole, {0xFFFFFF, 100, kRed}); });
    return 0;
}
