#include <gtest/gtest.h>

#include <climits>

#include "picture/scaled_copy.h"
#include "picture_test_support.h"

namespace rova {
namespace {

// A source whose every pixel tells where it is: colour = y * 1000 + x.
TestPicture numbered(int width, int height, int bytes = 4) {
    TestPicture picture(width, height, 0, bytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.set(x, y, y * 1000 + x);
    return picture;
}

TEST(ScaledCopy, NearestSourcePixel) {
    TestPicture source = numbered(2, 2);
    TestPicture destination(5, 4, 0xFFFFFF, 4);
    scaled_copy(source.rows(), {0, 0, 2, 2}, destination.rows(), {1, 0, 4, 4}, {}, {});
    // Source column u x 2 / 4: 0, 0, 1, 1; the same for rows.
    const int expected[4][5] = {{0xFFFFFF, 0, 0, 1, 1},
                                {0xFFFFFF, 0, 0, 1, 1},
                                {0xFFFFFF, 1000, 1000, 1001, 1001},
                                {0xFFFFFF, 1000, 1000, 1001, 1001}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(destination.at(x, y), expected[y][x]) << x << "," << y;
}

TEST(ScaledCopy, ShrinksAndMixesPixelSizes) {
    TestPicture source = numbered(6, 3, 3);
    TestPicture destination(3, 1, 0, 4);
    scaled_copy(source.rows(), {0, 0, 6, 3}, destination.rows(), {0, 0, 3, 1}, {}, {});
    EXPECT_EQ(destination.at(0, 0), 0);
    EXPECT_EQ(destination.at(1, 0), 2);
    EXPECT_EQ(destination.at(2, 0), 4);
}

// A shift at the top-left corner moves the sampling right there and fades to nothing along the
// bottom and right edges.
TEST(ScaledCopy, CornerDeformation) {
    TestPicture source = numbered(200, 100);
    TestPicture destination(100, 100, 0, 4);
    DeformSettings deform;
    deform.corner = {10, 0, 0, 0};
    scaled_copy(source.rows(), {0, 0, 100, 100}, destination.rows(), {0, 0, 100, 100}, {}, deform);
    EXPECT_EQ(destination.at(0, 0), 10);
    EXPECT_EQ(destination.at(50, 50), 50 * 1000 + 50 + 2); // 50 x (50 x 10) / 10000 = 2.5 -> 2
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(destination.at(i, 99), 99 * 1000 + i) << i;
        EXPECT_EQ(destination.at(99, i), i * 1000 + 99) << i;
    }
    // Shifts to the left at the right corners; the left edge keeps its columns.
    deform.corner = {0, 20, 0, 20};
    TestPicture left(100, 100, 0, 4);
    scaled_copy(source.rows(), {0, 0, 100, 100}, left.rows(), {0, 0, 100, 100}, {}, deform);
    EXPECT_EQ(left.at(0, 0), 0);
    EXPECT_EQ(left.at(50, 0), 50 - 10);
}

// A shift that points outside the source leaves those destination pixels alone.
TEST(ScaledCopy, DeformationNeverReadsOutsideTheSource) {
    TestPicture source = numbered(10, 10);
    TestPicture destination(10, 10, 0xABCDEF, 4);
    DeformSettings deform;
    deform.corner = {INT_MAX, 0, INT_MAX, 0};
    scaled_copy(source.rows(), {0, 0, 10, 10}, destination.rows(), {0, 0, 10, 10}, {}, deform);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(destination.at(x, y), 0xABCDEF) << x << "," << y;
}

// Any mode other than normal doubles pixels: steps of 2, each sample filling a 2 x 2 block, and a
// block may start one pixel left of the destination.
TEST(ScaledCopy, DoubledPixels) {
    TestPicture source = numbered(4, 4);
    TestPicture destination(3, 3, 0xFFFFFF, 4);
    EffectSettings effects;
    effects.mode = 7;
    scaled_copy(source.rows(), {0, 0, 4, 4}, destination.rows(), {-1, 0, 4, 4}, effects, {});
    // u = 0 writes columns -1 and 0 (only 0 exists); u = 2 writes 1 and 2.
    const int expected[3][3] = {{0, 2, 2}, {0, 2, 2}, {2000, 2002, 2002}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(destination.at(x, y), expected[y][x]) << x << "," << y;
}

TEST(ScaledCopy, BoundsAndStepsOfAnySize) {
    TestPicture source = numbered(4, 4);
    struct Case {
        PictureArea from, to;
        int x_step, y_step;
        int changed;
    } cases[] = {
        {{0, 0, 4, 4}, {0, 0, 8, 8}, 1, 1, 64},
        {{0, 0, 4, 4}, {0, 0, 8, 8}, 0, -3, 64},            // steps below 1 count as 1
        {{0, 0, 4, 4}, {0, 0, 8, 8}, 3, 4, 6},              // columns 0, 3, 6; rows 0, 4
        {{0, 0, 4, 4}, {-4, -4, 8, 8}, 1, 1, 16},           // destination partly outside
        {{2, 0, 4, 4}, {0, 0, 8, 8}, 1, 1, 32},             // source area runs off the right
        {{4, 4, 4, 4}, {0, 0, 8, 8}, 1, 1, 0},              // starts at the corner: nothing to read
        {{5, 0, 4, 4}, {0, 0, 8, 8}, 1, 1, 0},              // starts beyond the source
        {{0, 0, 4, 4}, {0, 0, INT_MAX, INT_MAX}, 1, 1, 64}, // only the destination's pixels are visited
        {{0, 0, INT_MIN, 4}, {0, 0, 8, 8}, 1, 1, 8},        // only column 0 of the source is inside
    };
    for (const Case& c : cases) {
        TestPicture destination(8, 8, 0xFFFFFF, 4);
        EffectSettings effects;
        effects.x_step = c.x_step;
        effects.y_step = c.y_step;
        scaled_copy(source.rows(), c.from, destination.rows(), c.to, effects, {});
        int changed = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                changed += destination.at(x, y) != 0xFFFFFF;
        EXPECT_EQ(changed, c.changed) << c.from.x << " " << c.from.w << " -> " << c.to.x << " " << c.to.w
                                      << " steps " << c.x_step << " " << c.y_step;
    }
}

} // namespace
} // namespace rova
