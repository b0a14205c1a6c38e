#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "picture/window_outline.h"
#include "picture_test_support.h"

namespace rova {
namespace {

constexpr std::int32_t kMagenta = 0xFF00FF;
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kWhite = 0xFFFFFF;

// A 6 x 4 magenta picture with a white figure: row 0 empty, row 1 one run, row 2 two runs, row 3 the
// whole row.
TestPicture figure(int bytes_per_pixel = 3) {
    TestPicture picture(6, 4, kMagenta, bytes_per_pixel);
    for (int x = 1; x <= 3; ++x)
        picture.set(x, 1, kWhite);
    picture.set(0, 2, kWhite);
    picture.set(4, 2, kWhite);
    picture.set(5, 2, kWhite);
    for (int x = 0; x < 6; ++x)
        picture.set(x, 3, kWhite);
    return picture;
}

std::vector<std::array<int, 4>> boxes(const RunOutline& built) {
    std::vector<std::array<int, 4>> out;
    for (const OutlineRect& r : built.outline.runs)
        out.push_back({r.x, r.y, r.width, r.height});
    return out;
}

RunRequest whole(const TestPicture& picture, std::int64_t key = -1) {
    RunRequest request;
    request.area = {0, 0, picture.width(), picture.height()};
    request.key = key;
    return request;
}

TEST(WindowOutline, RunsFollowTheFigureAtBothDepths) {
    for (int bytes : {3, 4}) {
        TestPicture picture = figure(bytes);
        const auto built = build_run_outline(picture.rows(), whole(picture));
        ASSERT_TRUE(built);
        const std::vector<std::array<int, 4>> expected = {
            {1, 1, 3, 1}, {0, 2, 1, 1}, {4, 2, 2, 1}, {0, 3, 6, 1}};
        EXPECT_EQ(boxes(*built), expected) << bytes;
        EXPECT_EQ(built->width, 6);
        EXPECT_EQ(built->height, 4);
    }
}

TEST(WindowOutline, AKeyThatIsNotInThePictureLeavesItWhole) {
    TestPicture picture = figure();
    const auto built = build_run_outline(picture.rows(), whole(picture, kRed));
    ASSERT_TRUE(built);
    ASSERT_EQ(built->outline.runs.size(), 4u);
    for (const OutlineRect& r : built->outline.runs) {
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.width, 6);
    }
}

TEST(WindowOutline, StartAndOffsetMoveTheAreaIntoTheWindow) {
    TestPicture picture = figure();
    RunRequest request;
    request.area = {1, 1, 4, 3}; // key: pixel (1, 1), white: the magenta becomes the figure
    request.offset_x = 10;
    request.offset_y = 20;
    const auto built = build_run_outline(picture.rows(), request);
    ASSERT_TRUE(built);
    // Row 1 columns 1..4: white white white magenta -> run at x 3 (window 13); row 2: magenta at 1..3,
    // white at 4; row 3: all white.
    const std::vector<std::array<int, 4>> expected = {{13, 20, 1, 1}, {10, 21, 3, 1}};
    EXPECT_EQ(boxes(*built), expected);
}

// Negative starts skip rows and columns alike; the key pixel is read clamped into the picture.
TEST(WindowOutline, AreasBeforeThePictureAreSkipped) {
    TestPicture picture = figure();
    RunRequest request;
    request.area = {-2, -1, 8, 5};
    const auto built = build_run_outline(picture.rows(), request);
    ASSERT_TRUE(built);
    // The key comes from (0, 0), magenta; everything lands 2 right and 1 down.
    const std::vector<std::array<int, 4>> expected = {{3, 2, 3, 1}, {2, 3, 1, 1}, {6, 3, 2, 1}, {2, 4, 6, 1}};
    EXPECT_EQ(boxes(*built), expected);
}

// Beyond the picture's right and bottom edges the area reads as black, as the grown picture will be.
TEST(WindowOutline, AreasAfterThePictureReadAsBlack) {
    TestPicture picture = figure();
    RunRequest request;
    request.area = {0, 2, 8, 3};
    request.key = kMagenta;
    const auto built = build_run_outline(picture.rows(), request);
    ASSERT_TRUE(built);
    const std::vector<std::array<int, 4>> expected = {{0, 0, 1, 1}, {4, 0, 4, 1}, {0, 1, 8, 1}, {0, 2, 8, 1}};
    EXPECT_EQ(boxes(*built), expected);
    request.key = 0; // black is the key: the area past the picture is cut away, magenta stays
    const auto black = build_run_outline(picture.rows(), request);
    ASSERT_TRUE(black);
    const std::vector<std::array<int, 4>> cut = {{0, 0, 6, 1}, {0, 1, 6, 1}};
    EXPECT_EQ(boxes(*black), cut);
}

TEST(WindowOutline, KeyPixelIsClampedIntoThePicture) {
    TestPicture picture = figure();
    picture.set(5, 3, kRed);
    for (const PictureArea area : {PictureArea{100, 100, 1, 1}, PictureArea{INT_MAX, INT_MAX, 1, 1}}) {
        RunRequest request;
        request.area = area;
        EXPECT_EQ(outline_key_colour(picture.rows(), request), static_cast<std::uint32_t>(kRed));
    }
    RunRequest request;
    request.area = {-5, -5, 1, 1};
    EXPECT_EQ(outline_key_colour(picture.rows(), request), static_cast<std::uint32_t>(kMagenta));
}

TEST(WindowOutline, PolygonPointsWidenTheWindowWithoutOffset) {
    TestPicture picture = figure();
    RunRequest request = whole(picture);
    request.offset_x = 3;
    request.polygon = {{0, 0}, {100, 0}, {50, 80}};
    const auto built = build_run_outline(picture.rows(), request);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->width, 100);
    EXPECT_EQ(built->height, 80);
    ASSERT_EQ(built->outline.polygon.size(), 3u);
    EXPECT_EQ(built->outline.polygon[2].x, 50);
}

// Sizes a script can ask for that no window can take: the build fails instead of wrapping around or
// allocating without end.
TEST(WindowOutline, OutOfRangeRequestsFail) {
    TestPicture picture = figure();
    struct Case {
        const char* name;
        PictureArea area;
        std::int64_t dx;
        std::vector<OutlinePoint> polygon;
    };
    const Case cases[] = {
        {"empty width", {0, 0, 0, 4}, 0, {}},
        {"negative height", {0, 0, 6, -1}, 0, {}},
        {"area wider than a window", {0, 0, 100000, 1}, 0, {}},
        {"area 100000 x 100000", {0, 0, 100000, 100000}, 0, {}},
        {"offset beyond 16 bits", {0, 0, 6, 4}, INT_MAX, {}},
        {"offset plus width beyond", {0, 0, 6, 4}, 32765, {}},
        {"point two billion away", {0, 0, 6, 4}, 0, {{0, 0}, {2000000000, 5}}},
        {"point far negative", {0, 0, 6, 4}, 0, {{-2000000000, 5}}},
    };
    for (const Case& c : cases) {
        RunRequest request;
        request.area = c.area;
        request.offset_x = c.dx;
        request.polygon = c.polygon;
        EXPECT_FALSE(build_run_outline(picture.rows(), request)) << c.name;
    }
}

TEST(WindowOutline, KeyColourRunsCutOnlyTheKey) {
    TestPicture picture = figure();
    const auto runs = key_colour_runs(picture.rows(), kMagenta);
    ASSERT_TRUE(runs);
    // Row 0 whole, row 1 columns 0 and 4..5, row 2 columns 1..3.
    ASSERT_EQ(runs->size(), 4u);
    EXPECT_EQ((*runs)[0].width, 6);
    EXPECT_EQ((*runs)[1].x, 0);
    EXPECT_EQ((*runs)[2].x, 4);
    EXPECT_EQ((*runs)[3].width, 3);
}

} // namespace
} // namespace rova
