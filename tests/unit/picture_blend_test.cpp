#include <gtest/gtest.h>

#include <climits>

#include "picture/blend.h"
#include "picture_test_support.h"

namespace rova {
namespace {

// One channel value blended: D + (S - D) x percentage / 100, truncated, kept in 8 bits.
TEST(Blend, ChannelArithmetic) {
    struct Case {
        int source, destination, percent, expected;
    } cases[] = {
        {0, 255, 50, 128},  // 255 + (0 - 255) x 50 / 100 = 255 - 127
        {255, 0, 50, 127},  // truncation towards zero
        {100, 0, 250, 250}, // above 100 applied as given
        {0, 200, 150, 156}, // 200 - 300 = -100, wrapped to 8 bits
        {255, 0, 100, 255}, //
        {10, 20, 0, 20},    // 0 leaves the channel alone
        {10, 20, -50, 20},  // so does a negative share: the channel takes no part
        {255, 0, INT_MAX, static_cast<std::uint8_t>(255LL * INT_MAX / 100)}, // no 32-bit overflow
    };
    for (const Case& c : cases) {
        TestPicture source(1, 1, grey(c.source));
        TestPicture destination(1, 1, grey(c.destination));
        EffectSettings effects;
        effects.set_percentages(c.percent);
        blend(source.rows(), {0, 0, 1, 1}, destination.rows(), {0, 0, 1, 1}, {}, effects, {});
        EXPECT_EQ(destination.at(0, 0), grey(c.expected))
            << c.source << " " << c.destination << " " << c.percent;
    }
}

TEST(Blend, ChannelsHaveTheirOwnShares) {
    TestPicture source(1, 1, 0xFFFFFF);
    TestPicture destination(1, 1, 0);
    EffectSettings effects;
    effects.percent = {100, 50, 0}; // blue, green, red
    blend(source.rows(), {0, 0, 1, 1}, destination.rows(), {0, 0, 1, 1}, {}, effects, {});
    EXPECT_EQ(destination.at(0, 0), 0xFF7F00);
}

TEST(Blend, TransparentColourFromTheSourceCorner) {
    TestPicture source(3, 1, 0x123456);
    source.set(1, 0, 0x0000FF);
    TestPicture destination(3, 1, 0xFFFFFF);
    EffectSettings effects;
    effects.set_percentages(100);
    blend(source.rows(), {0, 0, 3, 1}, destination.rows(), {0, 0, 3, 1}, {true, kKeyFromSourceCorner},
          effects, {});
    EXPECT_EQ(destination.at(0, 0), 0xFFFFFF);
    EXPECT_EQ(destination.at(1, 0), 0x0000FF);
    EXPECT_EQ(destination.at(2, 0), 0xFFFFFF);
    // A colour number as key: red (255) is skipped, the rest is copied.
    TestPicture other(3, 1, 0xFFFFFF);
    blend(source.rows(), {0, 0, 3, 1}, other.rows(), {0, 0, 3, 1}, {true, 255}, effects, {});
    EXPECT_EQ(other.at(0, 0), 0x123456);
    EXPECT_EQ(other.at(1, 0), 0xFFFFFF);
}

// Channel cycle with the default cycle length: green, red, blue, green, ...
TEST(Blend, ChannelCycleMode) {
    TestPicture source(4, 1, 0xFFFFFF);
    TestPicture destination(4, 1, grey(128));
    EffectSettings effects;
    effects.mode = kEffectChannelCycle;
    blend(source.rows(), {0, 0, 4, 1}, destination.rows(), {0, 0, 4, 1}, {}, effects, {});
    EXPECT_EQ(destination.at(0, 0), 0x80FF80); // green
    EXPECT_EQ(destination.at(1, 0), 0x8080FF); // red
    EXPECT_EQ(destination.at(2, 0), 0xFF8080); // blue
    EXPECT_EQ(destination.at(3, 0), 0x80FF80); // green again
}

// Sample and hold: the held values start at 0 and change on every pixel where the counter is 0.
TEST(Blend, SampleAndHoldMode) {
    TestPicture source(4, 1, 0xFFFFFF);
    source.set(2, 0, 0x102030);
    TestPicture destination(4, 1, grey(128));
    EffectSettings effects;
    effects.mode = kEffectSampleAndHold;
    blend(source.rows(), {0, 0, 4, 1}, destination.rows(), {0, 0, 4, 1}, {}, effects, {});
    EXPECT_EQ(destination.at(0, 0), 0);
    EXPECT_EQ(destination.at(1, 0), 0);
    EXPECT_EQ(destination.at(2, 0), 0x102030);
    EXPECT_EQ(destination.at(3, 0), 0x102030);
}

// Doubled pixels: steps of 2, each sample filling a 2 x 2 block, clipped at the destination's edge.
TEST(Blend, DoubledPixelsMode) {
    TestPicture source(3, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            source.set(x, y, y * 3 + x + 1);
    TestPicture destination(3, 3, 0xFFFFFF);
    EffectSettings effects;
    effects.mode = kEffectDoubledPixels;
    blend(source.rows(), {0, 0, 3, 3}, destination.rows(), {0, 0, 3, 3}, {}, effects, {});
    const int expected[3][3] = {{1, 1, 3}, {1, 1, 3}, {7, 7, 9}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(destination.at(x, y), expected[y][x]) << x << "," << y;
}

// Channel offsets read other bytes of the source row; a read that would leave the row leaves the
// destination pixel alone.
TEST(Blend, ChannelOffsetsStayInsideTheSourceRow) {
    TestPicture source(2, 2, 0);
    source.set(0, 0, 0x000000);
    source.set(1, 0, 0x0A0B0C); // bytes 3, 4, 5 of the row: blue 0x0A, green 0x0B, red 0x0C
    TestPicture destination(2, 1, 0x777777);
    EffectSettings effects;
    effects.offset = {3, 3, 3}; // every channel read one pixel to the right
    blend(source.rows(), {0, 0, 2, 1}, destination.rows(), {0, 0, 2, 1}, {}, effects, {});
    EXPECT_EQ(destination.at(0, 0), 0x0A0B0C);
    EXPECT_EQ(destination.at(1, 0), 0x777777); // its reads would fall past the row's end
    effects.offset = {-3, 0, 0};
    TestPicture left(2, 1, 0x777777);
    blend(source.rows(), {0, 0, 2, 1}, left.rows(), {0, 0, 2, 1}, {}, effects, {});
    EXPECT_EQ(left.at(0, 0), 0x777777); // before the row's start
    EXPECT_EQ(left.at(1, 0), 0x000B0C); // blue from the pixel on the left
}

// Areas reaching outside either picture, negative sizes and huge sizes: only pixels whose source
// exists change, and the call ends at once.
TEST(Blend, ClipsEveryRead) {
    TestPicture source(4, 4, 0xFFFFFF);
    EffectSettings effects;
    effects.set_percentages(100);
    struct Case {
        PictureArea from, to;
        int changed; // pixels of the 4 x 4 destination expected white
    } cases[] = {
        {{0, 0, 4, 4}, {0, 0, 4, 4}, 16},
        {{2, 2, 4, 4}, {0, 0, 4, 4}, 4},              // source area runs off the source
        {{-2, 0, 4, 4}, {0, 0, 4, 4}, 8},             // columns with a negative source x are skipped
        {{0, 0, 4, 4}, {-2, -2, 4, 4}, 4},            // destination partly above and left
        {{3, 0, -4, 4}, {0, 0, 4, 4}, 16},            // mirrored read from a negative width
        {{0, 0, -40, 4}, {0, 0, 4, 4}, 4},            // negative width running off the source: column 0 only
        {{0, 0, 4, 4}, {0, 0, INT_MAX, INT_MAX}, 16}, // huge destination: only what exists is visited
        {{5, 0, 4, 4}, {0, 0, 4, 4}, 0},              // area starts beyond the source
        {{0, 0, 4, 4}, {0, 0, -4, 4}, 0},             // negative destination size
    };
    for (const Case& c : cases) {
        TestPicture destination(4, 4, 0);
        blend(source.rows(), c.from, destination.rows(), c.to, {}, effects, {});
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                changed += destination.at(x, y) == 0xFFFFFF;
        EXPECT_EQ(changed, c.changed) << c.from.x << "," << c.from.y << " " << c.from.w << " -> " << c.to.x
                                      << "," << c.to.y << " " << c.to.w;
    }
}

// Steps of 0 or below count as 1; steps thin out rows and columns.
TEST(Blend, Steps) {
    TestPicture source(4, 4, 0xFFFFFF);
    struct Case {
        int x_step, y_step, changed;
    } cases[] = {{0, 0, 16}, {-5, INT_MIN, 16}, {2, 1, 8}, {2, 2, 4}, {INT_MAX, INT_MAX, 1}};
    for (const Case& c : cases) {
        EffectSettings effects;
        effects.x_step = c.x_step;
        effects.y_step = c.y_step;
        TestPicture destination(4, 4, 0);
        blend(source.rows(), {0, 0, 4, 4}, destination.rows(), {0, 0, 4, 4}, {}, effects, {});
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                changed += destination.at(x, y) == 0xFFFFFF;
        EXPECT_EQ(changed, c.changed) << c.x_step << " " << c.y_step;
    }
}

} // namespace
} // namespace rova
