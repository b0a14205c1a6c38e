// Surfaces, rectangle work on rows and the BMP codec, on small pictures checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "picture/bmp_codec.h"
#include "picture/ico_codec.h"
#include "picture/raster_ops.h"
#include "picture/surface.h"
#include "picture/surface_limits.h"
#include "platform/jpeg_codec.h"

namespace rova {
namespace {

// Colour numbers keep red in the low byte and blue in the high byte, as these four constants show.
constexpr Colour kRed = 0x0000FF;
constexpr Colour kGreen = 0x00FF00;
constexpr Colour kBlue = 0xFF0000;
constexpr Colour kWhite = 0xFFFFFF;

// Builds a surface of the given size in one colour; a refused resize is recorded as a test
// failure, but the surface is still filled and returned.
Surface filled(int width, int height, Colour colour) {
    Surface surface;
    EXPECT_TRUE(surface.resize(width, height));
    surface.fill(colour);
    return surface;
}

TEST(Surface, SizesRespectThePixelCountNotEachSide) {
    Surface surface;
    EXPECT_EQ(surface.width(), 1);
    EXPECT_EQ(surface.pixel(0, 0), 0);
    surface.set_pixel(0, 0, kRed);
    EXPECT_TRUE(surface.resize(70000, 1));
    EXPECT_FALSE(surface.resize(100000, 100000));
    EXPECT_FALSE(surface.resize(0, 5));
    EXPECT_FALSE(surface.grow_to(70000, 100000));
    EXPECT_EQ(surface.width(), 70000);
    EXPECT_EQ(surface.height(), 1);
    EXPECT_EQ(surface.pixel(0, 0), kRed);  // kept through growing
    EXPECT_EQ(surface.pixel(69999, 0), 0); // new area is black
    // Coordinates outside the surface on either side read as -1 instead of a colour.
    EXPECT_EQ(surface.pixel(70000, 0), -1);
    EXPECT_EQ(surface.pixel(-1, 0), -1);
}

TEST(Surface, ThirtyTwoBitFormKeepsColoursInBlueGreenRedOrder) {
    Surface surface = filled(3, 2, kBlue);
    surface.set_pixel(2, 1, kRed);
    // Changing depth converts the stored pixels: the same colours read back at four bytes per
    // pixel, again after a resize at that depth, and again after returning to 24 bits.
    ASSERT_TRUE(surface.set_bits(32));
    EXPECT_EQ(surface.bytes_per_pixel(), 4);
    EXPECT_EQ(surface.pixel(2, 1), kRed);
    EXPECT_EQ(surface.rows().row(0)[0], 0xFF); // blue first
    ASSERT_TRUE(surface.resize(4, 2));
    EXPECT_EQ(surface.pixel(3, 0), 0);
    ASSERT_TRUE(surface.set_bits(24));
    EXPECT_EQ(surface.pixel(2, 1), kRed);
}

TEST(RasterOps, TranslucentFillClipsAtEveryEdge) {
    struct Case {
        Area area;
        std::vector<std::pair<int, int>> changed;
    };
    const Case cases[] = {
        {{-2, -2, 4, 4}, {{0, 0}, {1, 1}}}, // across the left and top: only what lies inside
        {{2, 2, 10, 10}, {{2, 2}, {3, 3}}}, // across the right and bottom
        {{1, 3, 2, 5}, {{1, 3}, {2, 3}}},   // across the bottom only: full width kept
    };
    // Each case fills a white 4 x 4 with black at level 50. It expects exactly the rectangle
    // between the two listed corners to change, all to 0x808080. For area {1, 3, 2, 5} that is
    // columns 1 and 2 of row 3, 2 x 1 = 2 pixels.
    for (const Case& c : cases) {
        Surface surface = filled(4, 4, kWhite);
        translucent_fill(surface.rows(), c.area, 0, 50);
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (surface.pixel(x, y) != kWhite) {
                    ++changed;
                    EXPECT_EQ(surface.pixel(x, y), 0x808080) << x << "," << y;
                }
        const auto [first, last] = std::pair(c.changed[0], c.changed[1]);
        EXPECT_EQ(changed, (last.first - first.first + 1) * (last.second - first.second + 1));
        EXPECT_NE(surface.pixel(first.first, first.second), kWhite);
        EXPECT_NE(surface.pixel(last.first, last.second), kWhite);
    }
    // Neither call may fault: one has a level near the int limit, and the other has an area that
    // starts at x = 3 on a 2-wide surface. Afterwards the surface must still answer with a colour.
    Surface surface = filled(2, 2, kWhite);
    translucent_fill(surface.rows(), {0, 0, 2, 2}, kRed, 2'000'000'000); // no overflow: 64-bit steps
    translucent_fill(surface.rows(), {3, 0, 2, 2}, kRed, 50);            // beyond the right edge
    EXPECT_NE(surface.pixel(0, 0), -1);
}

TEST(RasterOps, CopiesClipSourceAndTargetAndApplyTheMode) {
    Surface source = filled(4, 4, kGreen);
    source.set_pixel(0, 0, kRed);
    Surface target = filled(3, 3, kBlue);
    // Source (-1, -1) lands on target (0, 0): a target pixel whose source lies outside stays.
    copy_with_raster_op(target.rows(), 0, 0, source.rows(), {-1, -1, 100, 100}, 0x00CC0020, 0);
    // With source origin (-1, -1), target (1, 1) takes source (0, 0), which is the red pixel, and
    // target (2, 2) takes source (1, 1). The 100 x 100 area is cut to the 3 x 3 target.
    EXPECT_EQ(target.pixel(0, 0), kBlue);
    EXPECT_EQ(target.pixel(1, 1), kRed);
    EXPECT_EQ(target.pixel(2, 2), kGreen);
    copy_with_raster_op(target.rows(), 2, 2, source.rows(), {0, 0, 1, 1}, 0x00660046, 0); // srcinvert
    EXPECT_EQ(target.pixel(2, 2), kRed ^ kGreen);
    copy_with_raster_op(target.rows(), 0, 0, source.rows(), {0, 0, -3, 2}, 0x00CC0020, 0); // nothing
    // Target offsets of plus and minus 2^40 lie far outside the target, so these calls must leave
    // it unchanged, and (1, 1) is still red afterwards.
    copy_with_raster_op(target.rows(), std::int64_t{1} << 40, 0, source.rows(), {0, 0, 4, 4}, 0x00CC0020, 0);
    copy_with_raster_op(target.rows(), -(std::int64_t{1} << 40), 0, source.rows(), {0, 0, 4, 4}, 0x00CC0020,
                        0);
    EXPECT_EQ(target.pixel(1, 1), kRed);
}

TEST(BmpCodec, EveryDepthRoundTripsTheColoursItHolds) {
    Surface picture = filled(5, 3, kWhite);
    picture.set_pixel(0, 0, kRed);
    picture.set_pixel(4, 0, kGreen);
    picture.set_pixel(2, 2, kBlue);
    picture.set_pixel(1, 1, 0);
    // Depth 99 is not a real BMP depth; the expected colours treat it as 32 bits.
    for (int bits : {1, 4, 8, 15, 16, 24, 32, 99}) {
        SCOPED_TRACE(bits);
        // Each depth is encoded and then decoded again. The expected value is the original colour
        // passed through reduce_colour for that depth, so each depth is compared only with what it
        // can hold.
        const std::vector<std::uint8_t> file = encode_bmp(picture, bits);
        auto decoded = decode_bmp(file);
        ASSERT_FALSE(decoded.is_error()) << decoded.error().message;
        Surface& back = *decoded.value();
        ASSERT_EQ(back.width(), 5);
        ASSERT_EQ(back.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const Colour want =
                    reduce_colour(static_cast<Colour>(picture.pixel(x, y)), bits == 99 ? 32 : bits);
                const Colour got = static_cast<Colour>(back.pixel(x, y));
                if (bits == 15 || bits == 16) // 5 and 6 bit channels come back scaled up to 8 bits
                    EXPECT_EQ(got & want, want) << x << "," << y;
                else
                    EXPECT_EQ(got, want) << x << "," << y;
            }
    }
}

// A 24-bit BMP header for width x height with `pixels` bytes of rows after it.
std::vector<std::uint8_t> bmp_header(std::int32_t width, std::int32_t height, int bits,
                                     std::uint32_t compression) {
    // Builds the 14-byte file header and the 40-byte info header: data offset 54, header size 40,
    // width, height, one plane, bit count and compression, all little-endian. Every other field
    // stays zero. A negative width or height is written as its two's complement.
    std::vector<std::uint8_t> b(54, 0);
    const auto le32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    le32(10, 54);
    le32(14, 40);
    le32(18, static_cast<std::uint32_t>(width));
    le32(22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    le32(30, compression);
    return b;
}

TEST(BmpCodec, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Four 24-bit rows of 4 pixels need 4 x 12 = 48 bytes, but only 10 follow the header.
    std::vector<std::uint8_t> truncated = bmp_header(4, 4, 24, 0);
    truncated.resize(54 + 10);
    // This is an 8-bit file with compression 1. The data offset is raised to 54 + 1024 = 1078,
    // written into its low two bytes, so that a zeroed palette of 256 four-byte entries fits
    // before the run data.
    std::vector<std::uint8_t> rle_runs_off = bmp_header(4, 2, 8, 1);
    rle_runs_off[10] = static_cast<std::uint8_t>(54 + 1024);
    rle_runs_off[11] = static_cast<std::uint8_t>((54 + 1024) >> 8);
    rle_runs_off.resize(54 + 1024, 0);
    rle_runs_off.insert(rle_runs_off.end(), {0, 3, 1}); // an absolute run of 3 with 1 byte left
    const Case cases[] = {
        {"empty", {}},
        {"no signature", std::vector<std::uint8_t>(60, 0)},
        {"rows missing", truncated},
        {"beyond the limit", bmp_header(100000, 100000, 24, 0)},
        {"negative width", bmp_header(-4, 4, 24, 0)},
        {"unknown depth", bmp_header(4, 4, 7, 0)},
        {"top-down run lengths", bmp_header(4, -4, 8, 1)},
        {"run past the data", rle_runs_off},
    };
    // Every damaged input must come back as an error, not as a partial picture.
    for (const Case& c : cases)
        EXPECT_TRUE(decode_bmp(c.bytes).is_error()) << c.what;
    // Top-down rows: the first row in the file is the top one.
    std::vector<std::uint8_t> top_down = bmp_header(1, -2, 24, 0);
    // Negative height marks the rows as top-down. Each row is 3 bytes in blue, green, red order
    // plus 1 byte of padding up to a multiple of 4, so the first row is red and the second is
    // green.
    top_down.insert(top_down.end(), {0, 0, 255, 0, 0, 255, 0, 0});
    auto decoded = decode_bmp(top_down);
    ASSERT_FALSE(decoded.is_error());
    EXPECT_EQ(decoded.value()->pixel(0, 0), kRed);
    EXPECT_EQ(decoded.value()->pixel(0, 1), kGreen);
}

TEST(IcoCodec, DamagedDirectoriesAreRefused) {
    const std::vector<std::uint8_t> cases[] = {
        {},
        {0, 0, 1, 0, 1, 0}, // entry missing
        {0, 0,  1, 0,    1,    0,    16,   16, 0, 0, 1,
         0, 32, 0, 0xFF, 0xFF, 0xFF, 0x7F, 22, 0, 0, 0}, // size past the end
    };
    for (const auto& bytes : cases)
        EXPECT_TRUE(decode_ico(bytes, 32, 32).is_error());
}

} // namespace
} // namespace rova

// Inputs the fuzzer found, kept: each once made a decoder crash or leak. They must decode or be refused
// cleanly (the sanitizer build sees any leak or bad read).
TEST(PictureDecoders, KeptFuzzFindsDecodeOrAreRefusedCleanly) {
    // ROVA_TEST_SOURCE_DIR comes from the build. If the folder is missing, directory_iterator
    // throws, and the test fails.
    const std::filesystem::path folder =
        std::filesystem::path(ROVA_TEST_SOURCE_DIR) / "tests/fuzz/picture_finds";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());
        // An empty file would exercise nothing, so it fails the test.
        ASSERT_FALSE(bytes.empty()) << entry.path();
        const std::span<const std::uint8_t> input(bytes);
        // Every input goes through all three decoders. Only a successful JPEG decode is checked
        // further, against the surface size limit; the BMP and ICO results only have to return
        // without a fault.
        auto bmp = rova::decode_bmp(input);
        auto icon = rova::decode_ico(input, 32, 32);
        auto jpeg = rova::platform::decode_jpeg(input);
        if (!jpeg.is_error()) {
            EXPECT_TRUE(rova::surface_size_allowed(jpeg.value()->width(), jpeg.value()->height()))
                << entry.path();
        }
        ++seen;
    }
    // At least one file must have been read, so an empty folder fails the test.
    EXPECT_GE(seen, 1);
}
