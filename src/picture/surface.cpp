/*
 * Keeps a picture as rows of 3- or 4-byte pixels in one owned buffer, with the row stride from
 * surface_stride and a bit depth in m_bits. resize and set_bits build a new zero-filled buffer,
 * copy the overlapping pixels across with copy_pixels and swap it in only once allocation has
 * succeeded, so a false return leaves the surface unchanged. Below 24 bits each colour written is
 * first passed through reduce_colour, and set_bits reduces every stored pixel when the depth drops
 * there.
 */
#include "picture/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "picture/palette.h"
#include "picture/surface_limits.h"

namespace rova {

namespace {

// Returns null instead of throwing when memory runs out; a new buffer holds only zero bytes.
std::unique_ptr<std::uint8_t[]> allocate_rows(std::int64_t width, std::int64_t height, int bytes_per_pixel) {
    const std::size_t size =
        static_cast<std::size_t>(surface_stride(width, bytes_per_pixel)) * static_cast<std::size_t>(height);
    std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[size]);
    if (rows) std::memset(rows.get(), 0, size);
    return rows;
}

// Copies the overlapping pixels from one storage depth to another (3 or 4 bytes per pixel).
void copy_pixels(const PixelRows& from, const PixelRows& to) {
    // Only the top-left overlap of the two sizes is copied; target rows and columns beyond it keep
    // what they held.
    const int width = std::min(from.width, to.width);
    const int height = std::min(from.height, to.height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = from.row(y);
        std::uint8_t* target = to.row(y);
        if (from.bytes_per_pixel == to.bytes_per_pixel) {
            std::memcpy(target, source,
                        static_cast<std::size_t>(width) * static_cast<std::size_t>(to.bytes_per_pixel));
            continue;
        }
        // Converting copies the first three bytes of each pixel: widening sets the new fourth byte
        // to 0xFF, narrowing drops it.
        for (int x = 0; x < width; ++x) {
            std::memcpy(target + x * to.bytes_per_pixel, source + x * from.bytes_per_pixel, 3);
            if (to.bytes_per_pixel == 4) target[x * 4 + 3] = 0xFF;
        }
    }
}

} // namespace

Colour reduce_colour(Colour colour, int bits) {
    switch (bits) {
    case 1:
    case 4:
    case 8:
        // 1, 4 and 8 bits snap to the nearest entry of that depth's palette.
        return palette_for(bits)[static_cast<std::size_t>(nearest_palette_index(colour, bits))];
    case 15:
        // 15 bits keep the top five bits of each channel byte; 16 bits keep six in the middle
        // byte.
        return colour & 0xF8F8F8;
    case 16:
        return colour & 0xF8FCF8;
    default:
        return colour & 0xFFFFFF;
    }
}

Surface::Surface()
    : m_width(1), m_height(1), m_stride(surface_stride(1, 3)), m_pixels(allocate_rows(1, 1, 3)) {}

std::unique_ptr<Surface> Surface::clone() const {
    // The default constructor allocates a 1 x 1 buffer that may itself fail, hence the second
    // check before that buffer is replaced.
    std::unique_ptr<Surface> copy(new (std::nothrow) Surface());
    if (!copy || !copy->m_pixels) return nullptr;
    auto rows = allocate_rows(m_width, m_height, bytes_per_pixel());
    if (!rows) return nullptr;
    const std::size_t size = static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(m_height);
    std::memcpy(rows.get(), m_pixels.get(), size);
    copy->m_pixels = std::move(rows);
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_bits = m_bits;
    copy->m_stride = m_stride;
    return copy;
}

bool Surface::resize(std::int64_t width, std::int64_t height) {
    // The same size succeeds with no allocation; the size limit is checked before memory is
    // requested.
    if (width == m_width && height == m_height) return true;
    if (!surface_size_allowed(width, height)) return false;
    auto rows = allocate_rows(width, height, bytes_per_pixel());
    if (!rows) return false;
    const PixelRows target{rows.get(), static_cast<int>(width), static_cast<int>(height),
                           surface_stride(width, bytes_per_pixel()), bytes_per_pixel()};
    copy_pixels(this->rows(), target);
    if (bytes_per_pixel() == 4) {
        // The unused byte of new 32-bit pixels is 0xFF like that of every pixel drawn.
        for (int y = 0; y < target.height; ++y)
            for (int x = (y < m_height ? m_width : 0); x < target.width; ++x)
                target.row(y)[x * 4 + 3] = 0xFF;
    }
    // The surface changes only from here on, after allocation and copy, so an earlier false return
    // leaves it as it was.
    m_pixels = std::move(rows);
    m_width = target.width;
    m_height = target.height;
    m_stride = target.stride;
    return true;
}

bool Surface::grow_to(std::int64_t x, std::int64_t y) {
    // Only grows: a 10 x 5 surface asked for 8 x 12 becomes 10 x 12, and one already large enough
    // is left alone.
    if (x <= m_width && y <= m_height) return true;
    return resize(std::max<std::int64_t>(x, m_width), std::max<std::int64_t>(y, m_height));
}

bool Surface::set_bits(int bits) {
    // An unsupported bit count is ignored but reported as success.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return true;
    // Only 32 bits uses 4-byte pixels, so the buffer is rebuilt just when moving between 32 bits
    // and another depth.
    const int bytes = bits == 32 ? 4 : 3;
    if (bytes != bytes_per_pixel()) {
        auto rows = allocate_rows(m_width, m_height, bytes);
        if (!rows) return false;
        const PixelRows target{rows.get(), m_width, m_height, surface_stride(m_width, bytes), bytes};
        copy_pixels(this->rows(), target);
        m_pixels = std::move(rows);
        m_stride = target.stride;
    }
    m_bits = bits;
    // Depths below 24 always use 3-byte pixels, which is why the loop steps by 3.
    if (bits < 24) {
        const PixelRows all = rows();
        for (int y = 0; y < all.height; ++y) {
            std::uint8_t* p = all.row(y);
            for (int x = 0; x < all.width; ++x, p += 3) {
                const Colour reduced =
                    reduce_colour(p[2] | (p[1] << 8) | (static_cast<Colour>(p[0]) << 16), bits);
                p[0] = static_cast<std::uint8_t>(reduced >> 16);
                p[1] = static_cast<std::uint8_t>(reduced >> 8);
                p[2] = static_cast<std::uint8_t>(reduced);
            }
        }
    }
    return true;
}

std::int64_t Surface::pixel(std::int64_t x, std::int64_t y) const {
    // -1 marks a position outside; every colour read lies in 0..0xFFFFFF.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return -1;
    const std::uint8_t* p = m_pixels.get() + y * m_stride + x * bytes_per_pixel();
    return p[2] | (p[1] << 8) | (static_cast<std::int64_t>(p[0]) << 16);
}

void Surface::set_pixel(std::int64_t x, std::int64_t y, Colour colour) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // Reducing on write keeps a low-depth surface holding only colours that depth can show.
    if (m_bits < 24) colour = reduce_colour(colour, m_bits);
    std::uint8_t* p = m_pixels.get() + y * m_stride + x * bytes_per_pixel();
    p[0] = static_cast<std::uint8_t>(colour >> 16);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour);
    if (bytes_per_pixel() == 4) p[3] = 0xFF;
}

void Surface::fill(Colour colour) {
    // Reduced once for the whole fill rather than for each pixel.
    if (m_bits < 24) colour = reduce_colour(colour, m_bits);
    const int bytes = bytes_per_pixel();
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* p = m_pixels.get() + y * m_stride;
        for (int x = 0; x < m_width; ++x, p += bytes) {
            p[0] = static_cast<std::uint8_t>(colour >> 16);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour);
            if (bytes == 4) p[3] = 0xFF;
        }
    }
}

} // namespace rova
