/*
 * Decodes BMP files and icon bitmaps into surfaces of blue, green, red bytes, and encodes a
 * surface back into a BMP file. Reader gives little-endian reads that answer 0 past the end;
 * read_layout turns the info header, masks and palette into a checked Layout, and read_rows or
 * read_rle then fill a surface made by new_surface. decode_icon_bitmap uses the same layout and
 * row reader on a bitmap without a file header, and takes an alpha plane from 32-bit pixels or
 * else from the AND mask. Colours pass between these steps packed as 0x00BBGGRR.
 */
#include "picture/bmp_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "picture/palette.h"
#include "picture/surface_limits.h"

namespace rova {

namespace {

// The file header's length; the info header starts right after it, and byte 10 holds the pixel
// data offset.
constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

// Little-endian reads that answer 0 past the end; callers check sizes before they rely on a value.
struct Reader {
    std::span<const std::uint8_t> bytes;
    // A byte past the end reads as 0, so a multi-byte value that runs over the end gets high bytes
    // of 0 instead of failing.
    std::uint32_t u8(std::size_t at) const { return at < bytes.size() ? bytes[at] : 0; }
    std::uint32_t u16(std::size_t at) const { return u8(at) | (u8(at + 1) << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (u16(at + 2) << 16); }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
};

Error bad(const char* why) {
    return Error{why, 0};
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    // shift is the mask's trailing zero count and max the mask moved down to bit 0: mask 0x03E0
    // gives shift 5 and max 31.
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        max = mask >> shift;
    }
    std::uint8_t of(std::uint32_t pixel) const {
        if (max == 0) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        // Scales with rounding: 16 of 31 gives (4080 + 15) / 31 = 132, and 31 of 31 gives 255; a
        // zero mask yields 0.
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// height is stored positive, with its sign kept in top_down; the palette stays empty for depths
// above 8.
struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0; // rows of colour pixels
    bool top_down = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    Channel red, green, blue, alpha;
    std::vector<std::uint32_t> palette; // 0x00BBGGRR
};

// Drops writes outside the surface, so run-length runs and deltas that overshoot a row or the top
// are clipped here.
void put(const PixelRows& rows, std::int64_t x, std::int64_t y, std::uint32_t colour) {
    if (!rows.contains(x, y)) return;
    std::uint8_t* p = rows.row(static_cast<int>(y)) + x * 3;
    p[0] = static_cast<std::uint8_t>(colour >> 16);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour);
}

std::uint32_t palette_colour(const Layout& layout, std::uint32_t index) {
    return index < layout.palette.size() ? layout.palette[index] : 0;
}

// Reads the info header at `at` (after the file header, or at 0 inside an icon) and the palette.
Result<Layout> read_layout(const Reader& in, std::size_t at, bool icon) {
    Layout layout;
    const std::uint32_t header = in.u32(at);
    // The header size field must be at least a core header's 12 bytes, and the whole header must
    // lie inside the data.
    if (header < 12 || at + header > in.bytes.size()) return bad("truncated header");
    std::size_t palette_at = at + header;
    int entry_bytes = 4;
    // A 12-byte core header: 16-bit unsigned width and height, so never top-down, no compression
    // field, and 3-byte palette entries.
    if (header == 12) {
        layout.width = in.u16(at + 4);
        layout.height = in.u16(at + 6);
        layout.bits = static_cast<int>(in.u16(at + 10));
        entry_bytes = 3;
    } else {
        if (header < 40) return bad("unknown header");
        layout.width = in.i32(at + 4);
        // Read into 64 bits so that negating the most negative 32-bit height cannot overflow.
        std::int64_t height = in.i32(at + 8);
        layout.top_down = height < 0;
        layout.height = height < 0 ? -height : height;
        layout.bits = static_cast<int>(in.u16(at + 14));
        layout.compression = in.u32(at + 16);
        if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
            std::size_t masks = at + 40;
            // A 40-byte header is followed by 3 or 4 masks, so the palette start moves past them;
            // headers of 52 bytes and more hold the masks inside, at offset 40.
            if (header == 40) {
                // The masks follow the header.
                const std::size_t count = layout.compression == kAlphaBitFields ? 4 : 3;
                if (masks + count * 4 > in.bytes.size()) return bad("truncated masks");
                palette_at += count * 4;
            } else if (header < 52) {
                return bad("truncated masks");
            }
            layout.red = Channel(in.u32(masks));
            layout.green = Channel(in.u32(masks + 4));
            layout.blue = Channel(in.u32(masks + 8));
            // A fourth mask is read for alpha bit fields or for headers of 56 bytes and more.
            if (layout.compression == kAlphaBitFields || header >= 56)
                layout.alpha = Channel(in.u32(masks + 12));
        }
        // The used-colour count: 0 or more than 2^bits means a full palette, so 8 bits with 16
        // used gives 16 entries and with 0 gives 256.
        const std::uint32_t used = in.u32(at + 32);
        if (layout.bits <= 8) {
            const std::uint32_t most = 1u << layout.bits;
            layout.palette.resize(used == 0 || used > most ? most : used);
        }
    }
    // An icon's height counts the colour rows plus as many AND-mask rows: 64 becomes 32.
    if (icon) layout.height /= 2;
    // Gives a core header, which has no used-colour count, its full palette.
    if (layout.bits <= 8 && layout.palette.empty()) layout.palette.resize(std::size_t{1} << layout.bits);
    if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16 && layout.bits != 24 &&
        layout.bits != 32)
        return bad("unsupported depth");
    const bool rle = layout.compression == kRle8 || layout.compression == kRle4;
    if (layout.compression != kRgb && !rle && layout.compression != kBitFields &&
        layout.compression != kAlphaBitFields)
        return bad("unsupported compression");
    if ((layout.compression == kRle8 && layout.bits != 8) ||
        (layout.compression == kRle4 && layout.bits != 4))
        return bad("bad compression");
    if ((layout.compression == kBitFields || layout.compression == kAlphaBitFields) && layout.bits != 16 &&
        layout.bits != 32)
        return bad("bad bit fields");
    // read_rle fills rows only bottom-up.
    if (rle && layout.top_down) return bad("top-down compressed rows");
    if (!surface_size_allowed(layout.width, layout.height)) return bad("size beyond the limit");
    // The palette must fit entirely before any entry is read; entries are 3 bytes after a core
    // header and 4 otherwise.
    if (layout.bits <= 8) {
        if (palette_at + layout.palette.size() * static_cast<std::size_t>(entry_bytes) > in.bytes.size())
            return bad("truncated palette");
        for (std::size_t i = 0; i < layout.palette.size(); ++i) {
            const std::size_t e = palette_at + i * static_cast<std::size_t>(entry_bytes);
            // Entry bytes come blue, green, red; they are packed as 0x00BBGGRR and any fourth byte
            // is ignored.
            layout.palette[i] = in.u8(e + 2) | (in.u8(e + 1) << 8) | (in.u8(e) << 16);
        }
    }
    // Uncompressed 16-bit data gets the 5-5-5 masks; bit-field files already set theirs above.
    if (layout.compression == kRgb && layout.bits == 16) {
        layout.red = Channel(0x7C00);
        layout.green = Channel(0x03E0);
        layout.blue = Channel(0x001F);
    }
    return layout;
}

// Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits need 9 bytes and take 12; 10
// pixels at 1 bit take 4.
std::int64_t row_bytes(std::int64_t width, int bits) {
    return (width * bits + 31) / 32 * 4;
}

// Uncompressed rows from `at`; false when they are not all there.
bool read_rows(const Reader& in, std::size_t at, const Layout& layout, const PixelRows& rows,
               std::vector<std::uint8_t>* alpha) {
    const std::int64_t stride = row_bytes(layout.width, layout.bits);
    // at is compared with the size first so that size - at cannot wrap, then all rows must fit in
    // what remains.
    if (static_cast<std::int64_t>(at) > static_cast<std::int64_t>(in.bytes.size()) ||
        stride * layout.height > static_cast<std::int64_t>(in.bytes.size() - at))
        return false;
    const bool fields = layout.compression == kBitFields || layout.compression == kAlphaBitFields;
    for (std::int64_t r = 0; r < layout.height; ++r) {
        const std::uint8_t* src = in.bytes.data() + at + r * stride;
        // Bottom-up files store the lowest row first, so file row 0 fills the surface's last row.
        const std::int64_t y = layout.top_down ? r : layout.height - 1 - r;
        std::uint8_t* dst = rows.row(static_cast<int>(y));
        for (std::int64_t x = 0; x < layout.width; ++x) {
            std::uint32_t colour = 0;
            int a = -1;
            switch (layout.bits) {
            case 1:
                // The highest bit is the leftmost pixel: x 9 reads bit 6 of byte 1.
                colour = palette_colour(layout, (src[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                // The high nibble is the left pixel of each pair.
                colour = palette_colour(layout, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
                break;
            case 8:
                colour = palette_colour(layout, src[x]);
                break;
            case 16: {
                const std::uint32_t v = src[x * 2] | (src[x * 2 + 1] << 8);
                colour = layout.red.of(v) | (layout.green.of(v) << 8) |
                         (static_cast<std::uint32_t>(layout.blue.of(v)) << 16);
                break;
            }
            case 24:
                colour = src[x * 3 + 2] | (src[x * 3 + 1] << 8) | (src[x * 3] << 16);
                break;
            default: {
                const std::uint8_t* p = src + x * 4;
                if (fields) {
                    const std::uint32_t v =
                        p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
                    colour = layout.red.of(v) | (layout.green.of(v) << 8) |
                             (static_cast<std::uint32_t>(layout.blue.of(v)) << 16);
                    // a stays -1 without an alpha mask, and then no alpha byte is written.
                    if (layout.alpha.mask != 0) a = layout.alpha.of(v);
                } else {
                    colour = p[2] | (p[1] << 8) | (p[0] << 16);
                    // Without bit fields the fourth byte is taken as alpha.
                    a = p[3];
                }
            }
            }
            std::uint8_t* d = dst + x * 3;
            d[0] = static_cast<std::uint8_t>(colour >> 16);
            d[1] = static_cast<std::uint8_t>(colour >> 8);
            d[2] = static_cast<std::uint8_t>(colour);
            // Alpha is indexed in surface order, top row first, whatever order the file uses.
            if (alpha != nullptr && a >= 0)
                (*alpha)[static_cast<std::size_t>(y * layout.width + x)] = static_cast<std::uint8_t>(a);
        }
    }
    return true;
}

// Run-length rows (RLE8, RLE4), bottom-up; pixels the runs skip stay black. False when the data ends
// before the end-of-picture mark.
bool read_rle(const Reader& in, std::size_t at, const Layout& layout, const PixelRows& rows) {
    // Reads (count, value) pairs; a zero count turns value into an escape code.
    std::size_t i = at;
    std::int64_t x = 0;
    std::int64_t r = 0; // file row: 0 is the bottom one
    const bool four = layout.compression == kRle4;
    const auto y_of = [&](std::int64_t row) { return layout.height - 1 - row; };
    while (i + 1 < in.bytes.size()) {
        const std::uint32_t count = in.u8(i);
        const std::uint32_t value = in.u8(i + 1);
        i += 2;
        if (count > 0) {
            for (std::uint32_t n = 0; n < count; ++n, ++x) {
                // In RLE4 an encoded run alternates the value's high and low nibbles: count 5 with
                // value 0x12 gives indexes 1, 2, 1, 2, 1.
                const std::uint32_t index = four ? ((n & 1) ? value & 0xF : value >> 4) : value;
                put(rows, x, y_of(r), palette_colour(layout, index));
            }
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++r;
            break;
        case 1: // end of picture
            return true;
        // Moves right by the first byte and up by the second, since file rows count from the
        // bottom.
        case 2: // delta
            if (i + 1 >= in.bytes.size()) return false;
            x += in.u8(i);
            r += in.u8(i + 1);
            i += 2;
            break;
        default: { // absolute run of `value` pixels, padded to a word
            // value pixels take value bytes in RLE8 and half that, rounded up, in RLE4; the run is
            // then padded to an even length: 5 RLE4 pixels use 3 bytes and skip 4.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (i + bytes > in.bytes.size()) return false;
            for (std::uint32_t n = 0; n < value; ++n, ++x) {
                const std::uint32_t index =
                    four ? ((n & 1) ? in.u8(i + n / 2) & 0xF : in.u8(i + n / 2) >> 4) : in.u8(i + n);
                put(rows, x, y_of(r), palette_colour(layout, index));
            }
            i += (bytes + 1) & ~std::size_t{1};
        }
        }
        // Once the row count passes the height, later runs could only fall outside the surface.
        if (r > layout.height) return true; // past the top: nothing more can show
    }
    // Running out of pairs before the end-of-picture mark counts as truncated.
    return false;
}

// Allocates without throwing and gives null on any failure, which the decoders report as out of
// memory.
std::unique_ptr<Surface> new_surface(std::int64_t width, std::int64_t height) {
    std::unique_ptr<Surface> surface(new (std::nothrow) Surface());
    if (!surface || surface->data() == nullptr || !surface->resize(width, height)) return nullptr;
    return surface;
}

} // namespace

Result<std::unique_ptr<Surface>> decode_bmp(std::span<const std::uint8_t> bytes) {
    const Reader in{bytes};
    // At least the file header and a core info header must be there, starting with the letters BM.
    if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M') return bad("not a BMP file");
    Result<Layout> layout = read_layout(in, kFileHeader, false);
    if (layout.is_error()) return layout.error();
    std::unique_ptr<Surface> surface = new_surface(layout.value().width, layout.value().height);
    if (!surface) return bad("out of memory");
    // The pixel data offset from the file header; read_rows rejects one past the end, and read_rle
    // then finds no pairs and reports truncation.
    const std::size_t pixels = in.u32(10);
    const bool rle = layout.value().compression == kRle8 || layout.value().compression == kRle4;
    const bool read = rle ? read_rle(in, pixels, layout.value(), surface->rows())
                          : read_rows(in, pixels, layout.value(), surface->rows(), nullptr);
    if (!read) return bad("truncated pixels");
    return surface;
}

// An icon's bitmap has no file header: the info header starts at byte 0 and the pixels follow the
// header, masks and palette directly.
Result<std::unique_ptr<Surface>> decode_icon_bitmap(std::span<const std::uint8_t> bytes,
                                                    std::vector<std::uint8_t>& alpha) {
    const Reader in{bytes};
    Result<Layout> read = read_layout(in, 0, true);
    if (read.is_error()) return read.error();
    Layout& layout = read.value();
    // Only uncompressed and three-mask bit-field icons are accepted.
    if (layout.compression != kRgb && layout.compression != kBitFields) return bad("compressed icon");
    std::unique_ptr<Surface> surface = new_surface(layout.width, layout.height);
    if (!surface) return bad("out of memory");
    // The pixel start is computed: header size, 4 bytes per palette entry, and 12 more when three
    // masks follow a 40-byte header.
    const std::size_t pixels = in.u32(0) + layout.palette.size() * 4 +
                               (layout.compression == kBitFields && in.u32(0) == 40 ? 12 : 0);
    const std::size_t count = static_cast<std::size_t>(layout.width * layout.height);
    // alpha is sized and zeroed before the pixels are read, so it has the right size even when the
    // read fails.
    alpha.assign(count, 0);
    std::vector<std::uint8_t> own_alpha(count, 0);
    // Only 32-bit pixels can carry their own alpha.
    if (!read_rows(in, pixels, layout, surface->rows(), layout.bits == 32 ? &own_alpha : nullptr))
        return bad("truncated pixels");
    // Any non-zero alpha byte makes the pixels' own alpha win; an all-zero alpha channel falls
    // back to the AND mask below.
    if (std::any_of(own_alpha.begin(), own_alpha.end(), [](std::uint8_t a) { return a != 0; })) {
        alpha = std::move(own_alpha);
        return surface;
    }
    // The AND mask: a set bit is a transparent pixel. Without one the icon is opaque.
    const std::size_t mask_at =
        pixels + static_cast<std::size_t>(row_bytes(layout.width, layout.bits) * layout.height);
    // The mask follows the colour rows at 1 bit a pixel, its rows also padded to 4 bytes.
    const std::int64_t mask_stride = row_bytes(layout.width, 1);
    // A missing or short mask leaves every pixel at 255.
    const bool has_mask = mask_at + static_cast<std::size_t>(mask_stride * layout.height) <= bytes.size();
    for (std::int64_t r = 0; r < layout.height; ++r) {
        // Mask rows follow the same order as the colour rows.
        const std::int64_t y = layout.top_down ? r : layout.height - 1 - r;
        for (std::int64_t x = 0; x < layout.width; ++x) {
            const bool clear =
                has_mask &&
                ((bytes[mask_at + static_cast<std::size_t>(r * mask_stride + (x >> 3))] >> (7 - (x & 7))) &
                 1);
            alpha[static_cast<std::size_t>(y * layout.width + x)] = clear ? 0 : 255;
        }
    }
    return surface;
}

// Depths other than 1, 4, 8, 15, 16, 24 and 32 become 32. Depth 15 is stored as 16 in the 5-5-5
// layout without masks; depth 16 uses bit fields, with 5-6-5 masks right after the info header.
std::vector<std::uint8_t> encode_bmp(Surface& surface, int bits) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        bits = 32;
    const int stored = bits == 15 ? 16 : bits;
    const std::int64_t width = surface.width();
    const std::int64_t height = surface.height();
    const std::int64_t stride = row_bytes(width, stored);
    const std::span<const std::uint32_t> palette = palette_for(bits);
    const std::size_t masks = bits == 16 ? 12 : 0;
    const std::size_t header = kFileHeader + 40 + masks + palette.size() * 4;
    const std::size_t total = header + static_cast<std::size_t>(stride * height);
    std::vector<std::uint8_t> out;
    // The buffer starts zeroed, which the packed-index writes below rely on as they OR bits in,
    // and which leaves row padding at 0; an allocation failure gives an empty result.
    try {
        out.assign(total, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const auto le16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const auto le32 = [&](std::size_t at, std::uint32_t v) {
        le16(at, v & 0xFFFF);
        le16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    le32(2, static_cast<std::uint32_t>(total));
    le32(10, static_cast<std::uint32_t>(header));
    le32(14, 40);
    le32(18, static_cast<std::uint32_t>(width));
    le32(22, static_cast<std::uint32_t>(height));
    le16(26, 1);
    le16(28, static_cast<std::uint32_t>(stored));
    le32(30, bits == 16 ? kBitFields : kRgb);
    le32(34, static_cast<std::uint32_t>(stride * height));
    le32(38, 3780); // 96 dots per inch
    le32(42, 3780);
    le32(46, static_cast<std::uint32_t>(palette.size()));
    if (bits == 16) {
        le32(54, 0xF800);
        le32(58, 0x07E0);
        le32(62, 0x001F);
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::size_t e = kFileHeader + 40 + i * 4;
        // Palette entries are written blue, green, red with the fourth byte left 0.
        out[e] = static_cast<std::uint8_t>(palette[i] >> 16);
        out[e + 1] = static_cast<std::uint8_t>(palette[i] >> 8);
        out[e + 2] = static_cast<std::uint8_t>(palette[i]);
    }
    const PixelRows rows = surface.rows();
    for (std::int64_t r = 0; r < height; ++r) {
        const std::uint8_t* src = rows.row(static_cast<int>(height - 1 - r));
        std::uint8_t* dst = out.data() + header + r * stride;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint8_t* p = src + x * rows.bytes_per_pixel;
            const std::uint32_t b = p[0], g = p[1], red = p[2];
            switch (stored) {
            case 1:
            case 4:
            case 8: {
                // The nearest palette entry for the colour packed as 0x00BBGGRR.
                const auto index =
                    static_cast<std::uint32_t>(nearest_palette_index(red | (g << 8) | (b << 16), bits));
                if (bits == 8)
                    dst[x] = static_cast<std::uint8_t>(index);
                else if (bits == 4)
                    dst[x >> 1] |= static_cast<std::uint8_t>(index << ((x & 1) ? 0 : 4));
                else
                    dst[x >> 3] |= static_cast<std::uint8_t>(index << (7 - (x & 7)));
                break;
            }
            case 16: {
                // Keeps each channel's top bits: red 200 keeps 200 >> 3 = 25; depth 16 keeps 6
                // bits of green.
                const std::uint32_t v = bits == 15 ? ((red >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
                                                   : ((red >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                dst[x * 2] = static_cast<std::uint8_t>(v);
                dst[x * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                std::memcpy(dst + x * 3, p, 3);
                break;
            default:
                std::memcpy(dst + x * 4, p, 3);
                // The fourth byte of each 32-bit pixel is written as 0.
                dst[x * 4 + 3] = 0;
            }
        }
    }
    return out;
}

} // namespace rova
