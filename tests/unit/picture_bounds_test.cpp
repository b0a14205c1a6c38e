/*
 * Fuzzes the picture routines with random pictures, areas and settings. A fixed-seed generator
 * makes every run identical. Each of 3000 rounds builds a source and a destination of 1 to 5
 * pixels per side with 3 or 4 bytes per pixel. It then passes arguments mixing small values with
 * 32-bit extremes to blend, scaled_copy, channel_brush, the raster copy, first_difference,
 * translucent_fill and quarter_turn in turn. Stray memory accesses are caught by the sanitizer
 * build; the only result checked directly is that two exclusive-or copies restore the destination.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "picture/blend.h"
#include "picture/channel_brush.h"
#include "picture/picture_compare.h"
#include "picture/quarter_turn.h"
#include "picture/raster_ops.h"
#include "picture/scaled_copy.h"
#include "picture_test_support.h"

namespace rova {
namespace {

// Values scripts can pass: small ones near the pictures' edges and the extremes of 32 bits.
constexpr std::int32_t kEdges[] = {INT_MIN, INT_MIN + 1, -65536, -7,    -1,          0,      1,
                                   2,       3,           5,      65536, INT_MAX - 1, INT_MAX};

std::int32_t script_value(std::mt19937& random) {
    // On average one draw in three comes from kEdges. The rest fall in -10 to 10, since random() %
    // 21 gives 0 to 20.
    if (random() % 3 == 0) return kEdges[random() % std::size(kEdges)];
    return static_cast<std::int32_t>(random() % 21) - 10;
}

PictureArea script_area(std::mt19937& random) {
    return {script_value(random), script_value(random), script_value(random), script_value(random)};
}

// Every transfer with arbitrary areas and settings on pictures allocated to the byte: the address
// sanitizer build (scripts/test.sh) turns any read or write outside them into a failure.
TEST(PictureBounds, ArbitraryArgumentsStayInsideThePictures) {
    // A failure therefore repeats on every run, and the round number in its message locates it.
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        const int bytes_a = random() % 2 ? 3 : 4;
        const int bytes_b = random() % 2 ? 3 : 4;
        TestPicture source(1 + random() % 5, 1 + random() % 5, 0x808080, bytes_a);
        TestPicture destination(1 + random() % 5, 1 + random() % 5, 0x404040, bytes_b);
        EffectSettings effects;
        // Modes are drawn from 0 to 4.
        effects.mode = static_cast<std::int32_t>(random() % 5);
        effects.x_step = script_value(random);
        effects.y_step = script_value(random);
        for (int c = 0; c < 3; ++c) {
            effects.percent[c] = script_value(random);
            effects.offset[c] = script_value(random);
        }
        effects.cycle = script_value(random);
        DeformSettings deform;
        for (int corner = 0; corner < 4; ++corner)
            deform.corner[corner] = script_value(random);
        const PictureArea from = script_area(random);
        const PictureArea to = script_area(random);
        blend(source.rows(), from, destination.rows(), to, {random() % 2 == 0, script_value(random)}, effects,
              deform);
        scaled_copy(source.rows(), from, destination.rows(), to, effects, deform);
        channel_brush(source.rows(), from.x, from.y, destination.rows(), to,
                      {script_value(random), script_value(random), static_cast<int>(random() % 3)});
        // Exclusive or twice over the same clipped rectangle gives the destination back.
        const TestPicture before = destination;
        // The copied area takes its origin from the source area and its size from the destination
        // area.
        const Area copied{from.x, from.y, to.w, to.h};
        copy_with_raster_op(destination.rows(), to.x, to.y, source.rows(), copied, 0x00660046, 0);
        copy_with_raster_op(destination.rows(), to.x, to.y, source.rows(), copied, 0x00660046, 0);
        for (int y = 0; y < destination.height(); ++y)
            for (int x = 0; x < destination.width(); ++x)
                ASSERT_EQ(destination.at(x, y), before.at(x, y)) << "round " << round;
        (void)first_difference(source.rows(), from.x, from.y, destination.rows(), to, script_value(random));
        translucent_fill(destination.rows(), Area{to.x, to.y, to.w, to.h}, script_value(random),
                         script_value(random));
        quarter_turn(source.rows(), destination.rows(),
                     random() % 2 ? TurnDirection::Clockwise : TurnDirection::CounterClockwise);
    }
}

} // namespace
} // namespace rova
