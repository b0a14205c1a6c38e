/*
 * Checks the pixel algorithms that work across two pictures (channel brush, quarter turn,
 * comparison, raster copies and translucent fill) on TestPicture buffers, against worked values
 * pixel by pixel. Each case builds fresh pictures and runs one call, often with areas or origins
 * that cross or miss the picture edges. It then reads back or counts the changed pixels.
 */
#include <gtest/gtest.h>

#include <climits>

#include "picture/channel_brush.h"
#include "picture/picture_compare.h"
#include "picture/quarter_turn.h"
#include "picture/raster_ops.h"
#include "picture_test_support.h"

namespace rova {
namespace {

// The mask's channel gives g = strength x (m x 100 / 255) / 100 percent of the way to the colour.
TEST(ChannelBrush, MovesTowardsTheColourByTheMask) {
    struct Case {
        int mask_level, strength, destination, expected;
    } cases[] = {
        {255, 100, 0, 200},  // g = 100: the colour itself
        {128, 100, 0, 100},  // 128 x 100 / 255 = 50
        {0, 100, 50, 50},    // no mask, no change
        {255, 50, 100, 150}, // 100 + 50 x 100 / 100
        {255, 300, 0, 88},   // 600 wrapped to 8 bits
        {255, INT_MAX, 0, static_cast<std::uint8_t>(static_cast<std::int64_t>(INT_MAX) * 200 / 100)},
    };
    // In the last case, INT_MAX x 200 would overflow an int. The expected value is that product
    // taken in 64 bits, divided by 100 and cut to 8 bits.
    for (const Case& c : cases) {
        // A bare level lands in the low byte, which is the red channel, the one this brush reads.
        TestPicture mask(1, 1, c.mask_level); // red channel
        TestPicture destination(1, 1, grey(c.destination));
        channel_brush(mask.rows(), 0, 0, destination.rows(), {0, 0, 1, 1}, {grey(200), c.strength, kRed});
        EXPECT_EQ(destination.at(0, 0), grey(c.expected)) << c.mask_level << " " << c.strength;
    }
}

TEST(ChannelBrush, ReadsTheChosenChannelAndOnlyInsideTheMask) {
    TestPicture mask(2, 2, 0xFF0000); // blue full, red empty
    TestPicture destination(4, 4, 0);
    channel_brush(mask.rows(), 1, 0, destination.rows(), {0, 0, 4, 4}, {0xFFFFFF, 100, kBlue});
    // Mask columns 1, 2, 3: only 1 exists; rows 0 and 1.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(destination.at(x, y), x == 0 && y < 2 ? 0xFFFFFF : 0) << x << "," << y;
    TestPicture untouched(4, 4, 0);
    channel_brush(mask.rows(), 0, 0, untouched.rows(), {0, 0, 4, 4}, {0xFFFFFF, 100, kRed});
    EXPECT_EQ(untouched.at(0, 0), 0);
    // With both the mask origin and the area at (-1, -1), destination (x, y) reads mask (x, y), so
    // the 2 x 2 mask fills only (0, 0) to (1, 1). The INT_MAX width and height must clip without
    // overflowing.
    channel_brush(mask.rows(), -1, -1, untouched.rows(), {-1, -1, INT_MAX, INT_MAX}, {0xFFFFFF, 100, kBlue});
    EXPECT_EQ(untouched.at(0, 0), 0xFFFFFF);
    EXPECT_EQ(untouched.at(1, 1), 0xFFFFFF);
    EXPECT_EQ(untouched.at(2, 2), 0); // past the mask
}

TEST(QuarterTurn, BothDirections) {
    // A 3 x 2 source: (x, y) numbered y * 10 + x + 1.
    TestPicture source(3, 2, 0, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.set(x, y, y * 10 + x + 1);
    TestPicture left(3, 4, 0xFFFFFF, 4);
    // Turning counterclockwise puts source column 2 in destination row 0: (0, 0) takes source (2,
    // 0) = 3 and (1, 0) takes source (2, 1) = 13. The third column and the fourth row lie outside
    // the 2 x 3 turned picture and stay white.
    quarter_turn(source.rows(), left.rows(), TurnDirection::CounterClockwise);
    const int expected_left[4][3] = {
        {3, 13, 0xFFFFFF}, {2, 12, 0xFFFFFF}, {1, 11, 0xFFFFFF}, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}};
    TestPicture right(2, 3, 0xFFFFFF, 3);
    // Turning clockwise, destination (0, 0) takes source (0, 1) = 11. This destination has 3 bytes
    // per pixel against the source's 4, so the call has to work across the two pixel sizes.
    quarter_turn(source.rows(), right.rows(), TurnDirection::Clockwise);
    const int expected_right[3][2] = {{11, 1}, {12, 2}, {13, 3}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(left.at(x, y), expected_left[y][x]) << x << "," << y;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(right.at(x, y), expected_right[y][x]) << x << "," << y;
    // A destination too small for the turned picture takes what fits.
    TestPicture small(1, 1, 0xFFFFFF, 4);
    quarter_turn(source.rows(), small.rows(), TurnDirection::CounterClockwise);
    EXPECT_EQ(small.at(0, 0), 3);
    quarter_turn(source.rows(), small.rows(), TurnDirection::Clockwise);
    EXPECT_EQ(small.at(0, 0), 11);
}

TEST(Compare, FirstDifferenceAndIgnoredColour) {
    TestPicture source(3, 3, 0x101010);
    TestPicture destination(5, 5, 0x101010);
    // The source is laid over the area whose corner is destination (1, 1). All pixels are equal,
    // so nothing is found.
    EXPECT_FALSE(first_difference(source.rows(), 0, 0, destination.rows(), {1, 1, 3, 3}, 0));
    // A difference under a source pixel of the ignore colour does not count.
    source.set(1, 1, 0x00FF00);
    destination.set(2, 2, 0x123456);
    EXPECT_FALSE(first_difference(source.rows(), 0, 0, destination.rows(), {1, 1, 3, 3}, 0x00FF00));
    const auto found = first_difference(source.rows(), 0, 0, destination.rows(), {1, 1, 3, 3}, 0);
    ASSERT_TRUE(found);
    // The difference at destination (2, 2) is reported as (1, 1), relative to the area's corner,
    // together with the destination's colour.
    EXPECT_EQ(found->x, 1);
    EXPECT_EQ(found->y, 1);
    EXPECT_EQ(found->colour, 0x123456);
    // Row by row: a difference in row 0 further right comes before one in row 1.
    destination.set(3, 1, 0x0000FF);
    const auto first = first_difference(source.rows(), 0, 0, destination.rows(), {1, 1, 3, 3}, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, 2);
    EXPECT_EQ(first->y, 0);
    // Destination (3, 1) holds 0x0000FF = 255, and relative to the corner (1, 1) it sits at (2,
    // 0).
    EXPECT_EQ(first->colour, 255);
    // Areas running off either picture compare only what exists on both sides.
    EXPECT_FALSE(first_difference(source.rows(), 3, 3, destination.rows(), {0, 0, INT_MAX, INT_MAX}, 0));
    EXPECT_FALSE(first_difference(source.rows(), -5, 0, destination.rows(), {0, 0, 5, 5}, 0));
}

TEST(RasterCopy, EveryCopyMode) {
    const std::uint8_t s = 0xCA, d = 0x5C, p = 0x0F;
    struct Case {
        const char* name;
        std::uint32_t code;
        std::uint8_t expected;
    } cases[] = {
        {"srccopy", 0x00CC0020, s},
        {"notsrccopy", 0x00330008, static_cast<std::uint8_t>(~s)},
        {"srcand", 0x008800C6, s & d},
        {"srcinvert", 0x00660046, s ^ d},
        {"srcerase", 0x00440328, static_cast<std::uint8_t>(s & ~d)},
        {"notsrcerase", 0x001100A6, static_cast<std::uint8_t>(~(s | d))},
        {"mergecopy", 0x00C000CA, s & p},
        {"mergepaint", 0x00BB0226, static_cast<std::uint8_t>(~s | d)},
        {"dstinvert", 0x00550009, static_cast<std::uint8_t>(~d)},
        {"patcopy", 0x00F00021, p},
        {"patinvert", 0x005A0049, p ^ d},
    };
    for (const Case& c : cases) {
        TestPicture source(1, 1, grey(s));
        TestPicture destination(1, 1, grey(d));
        // Every channel holds the same byte, so one 8-bit expected value checks the mode on all
        // three channels. The pattern colour is grey(p).
        copy_with_raster_op(destination.rows(), 0, 0, source.rows(), {0, 0, 1, 1}, c.code, grey(p));
        EXPECT_EQ(destination.at(0, 0), grey(c.expected)) << c.name;
    }
}

TEST(RasterCopy, ClipsToBothPictures) {
    TestPicture source(3, 3, 0xFFFFFF);
    struct Case {
        std::int64_t from_x, from_y;
        PictureArea to;
        int changed;
    } cases[] = {
        {0, 0, {0, 0, 3, 3}, 9},   {1, 1, {0, 0, 3, 3}, 4},  {-1, 0, {0, 0, 3, 3}, 6},
        {0, 0, {2, 2, 3, 3}, 4},   {0, 0, {-2, 0, 3, 3}, 3}, {0, 0, {0, 0, INT_MAX, INT_MAX}, 9},
        {3, 3, {0, 0, -2, -2}, 0}, {0, 0, {0, 0, 0, 3}, 0},
    };
    // Each case copies white onto a black 4 x 4 and counts the white pixels. For source origin
    // (-1, 0), only source columns 0 and 1 exist, giving 2 x 3 = 6. For destination x = -2, only
    // destination column 0 exists and takes source column 2, giving 3. A zero or negative size
    // copies nothing.
    for (const Case& c : cases) {
        TestPicture destination(4, 4, 0);
        copy_with_raster_op(destination.rows(), c.to.x, c.to.y, source.rows(),
                            {c.from_x, c.from_y, c.to.w, c.to.h}, 0x00CC0020, 0);
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                changed += destination.at(x, y) == 0xFFFFFF;
        EXPECT_EQ(changed, c.changed)
            << c.from_x << "," << c.from_y << " -> " << c.to.x << "," << c.to.y << " " << c.to.w;
    }
}

TEST(TranslucentFill, MixesAndClipsOnEverySide) {
    TestPicture picture(4, 4, 0xFFFFFF);
    translucent_fill(picture.rows(), Area{-2, -2, 4, 4}, 0, 50); // crosses the left and top edges
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(picture.at(x, y), x < 2 && y < 2 ? grey(128) : 0xFFFFFF) << x << "," << y;
    TestPicture bottom(4, 4, 0);
    // Red at level 50 on black raises red by 255 x 50 / 100, cut to 127, so the colour number is
    // 127. In the same way, white drops by 127 to 128 above.
    translucent_fill(bottom.rows(), {1, 2, 2, 10}, 0x0000FF, 50); // crosses the bottom: full width kept
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bottom.at(x, y), x >= 1 && x < 3 && y >= 2 ? 127 : 0) << x << "," << y;
    TestPicture beyond(4, 4, 0);
    translucent_fill(beyond.rows(), {5, 0, 2, 2}, 0xFFFFFF, 50);
    translucent_fill(beyond.rows(), {0, 0, INT_MAX, INT_MAX}, 0xFFFFFF, 200); // 0 + 510 -> 254
    EXPECT_EQ(beyond.at(3, 3), grey(254));
}

} // namespace
} // namespace rova
