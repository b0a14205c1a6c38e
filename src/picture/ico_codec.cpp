/*
 * Reads an ICO directory, picks the entry nearest a wanted size, and decodes it with
 * decode_icon_bitmap into a 24-bit surface plus one alpha byte per pixel. draw_icon later mixes
 * such an icon over pixel rows by that alpha.
 */
#include "picture/ico_codec.h"

#include <cstdlib>

#include "picture/bmp_codec.h"

namespace rova {

namespace {

// The directory header: reserved word, type word, entry count word.
constexpr std::size_t kDirectory = 6;
// Each entry: width byte, height byte, bit count at 6, data size at 8, data offset at 12.
constexpr std::size_t kEntry = 16;

// Little-endian reads; callers check the bounds first.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

} // namespace

Result<IconPicture> decode_ico(std::span<const std::uint8_t> bytes, int width, int height) {
    if (bytes.size() < kDirectory || u16(bytes, 0) != 0 || (u16(bytes, 2) != 1 && u16(bytes, 2) != 2))
        return Error{"not an icon file", 0};
    const std::size_t count = u16(bytes, 4);
    // The whole directory must fit before any entry is read; count is at most 65535, so the
    // product cannot overflow.
    if (count == 0 || kDirectory + count * kEntry > bytes.size()) return Error{"truncated directory", 0};
    std::size_t best = 0;
    std::int64_t best_distance = -1;
    std::uint32_t best_bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = kDirectory + i * kEntry;
        // A width or height byte of 0 stands for 256.
        const std::int64_t w = bytes[e] == 0 ? 256 : bytes[e];
        const std::int64_t h = bytes[e + 1] == 0 ? 256 : bytes[e + 1];
        const std::uint32_t bits = u16(bytes, e + 6);
        // Distance is |w - width| + |h - height|. Wanting 32 x 32, entries of 16 x 16 and 48 x 48
        // both score 32; the deeper one wins, and at equal depth the earlier entry stays.
        const std::int64_t distance = std::llabs(w - width) + std::llabs(h - height);
        if (best_distance < 0 || distance < best_distance ||
            (distance == best_distance && bits > best_bits)) {
            best = e;
            best_distance = distance;
            best_bits = bits;
        }
    }
    const std::size_t size = u32(bytes, best + 8);
    const std::size_t offset = u32(bytes, best + 12);
    // Comparing size with the bytes left after offset avoids computing offset + size, which could
    // wrap.
    if (offset > bytes.size() || size > bytes.size() - offset) return Error{"truncated entry", 0};
    const std::span<const std::uint8_t> data = bytes.subspan(offset, size);
    if (data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return Error{"PNG icon entries are not read", 0};
    IconPicture icon;
    // decode_icon_bitmap fills icon.alpha as it decodes the pixels.
    Result<std::unique_ptr<Surface>> pixels = decode_icon_bitmap(data, icon.alpha);
    if (pixels.is_error()) return pixels.error();
    icon.pixels = pixels.release_value();
    return icon;
}

void draw_icon(const PixelRows& target, std::int64_t x, std::int64_t y, IconPicture& icon) {
    // icon.pixels must be set; its rows are read as 3 bytes per pixel, and icon.alpha must hold
    // width x height bytes.
    const PixelRows source = icon.pixels->rows();
    for (int sy = 0; sy < source.height; ++sy) {
        // Whole rows outside the target are skipped before any column test.
        if (!target.contains(0, y + sy)) continue;
        const std::uint8_t* s = source.row(sy);
        std::uint8_t* t = target.row(static_cast<int>(y + sy));
        for (int sx = 0; sx < source.width; ++sx) {
            if (!target.contains(x + sx, y + sy)) continue;
            const std::uint32_t a =
                icon.alpha[static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.width) +
                           static_cast<std::size_t>(sx)];
            std::uint8_t* d = t + (x + sx) * target.bytes_per_pixel;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<std::uint8_t>((s[sx * 3 + c] * a + d[c] * (255 - a) + 127) / 255);
        }
    }
}

} // namespace rova
